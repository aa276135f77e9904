/*
 * Keeps one user's uploads in memory and mirrors them to a text file with one '|'-separated line
 * per upload. Open replaces the list with the file's contents. Add, SetUploaded and Remove change
 * the list and then rewrite the whole file through SaveLocked, all under the one mutex. List
 * converts the entries into the record the bus carries.
 */
#include "upload_store.h"

#include <cstdlib>
#include <fstream>

#include "platform/codepage.h"
#include "standin_support.h"

namespace uservideo_standin {

void UploadStore::Open(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file = file;
    m_uploads.clear();
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> parts = Split(line, '|');
        // Lines with fewer than six fields are skipped. The seventh, statusBits, is optional and
        // parsed with base 0, so "16" and "0x10" both read as 16; atoll turns non-numeric fields
        // into 0.
        if (parts.size() < 6) {
            continue;
        }
        StoredUpload upload;
        upload.id = std::atoll(parts[0].c_str());
        upload.fileSize = std::atoll(parts[1].c_str());
        upload.uploadedBytes = std::atoll(parts[2].c_str());
        upload.urlKey = plat::Utf8ToUtf16(parts[3]);
        upload.title = plat::Utf8ToUtf16(parts[4]);
        upload.path = plat::Utf8ToUtf16(parts[5]);
        if (parts.size() > 6) {
            upload.statusBits = static_cast<int32_t>(std::strtol(parts[6].c_str(), nullptr, 0));
        }
        m_uploads.push_back(upload);
    }
}

StoredUpload UploadStore::Add(const std::u16string& path, const std::u16string& title,
                              int64_t fileSize) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StoredUpload upload;
    // The next id is one past the largest stored one, starting at 1000: ids 1000 and 1005 give
    // 1006, and an empty list gives 1000.
    upload.id = 1000;
    for (const StoredUpload& u : m_uploads) {
        upload.id = std::max(upload.id, u.id + 1);
    }
    upload.fileSize = fileSize;
    // Id 1006 gives the url key "v1006"; uploadedBytes and statusBits start at 0.
    upload.urlKey = plat::Utf8ToUtf16("v" + std::to_string(upload.id));
    upload.title = title;
    upload.path = path;
    m_uploads.push_back(upload);
    SaveLocked();
    return upload;
}

void UploadStore::SetUploaded(int64_t id, int64_t uploadedBytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Updates every entry with the id; an unknown id changes nothing, but the file is still
    // rewritten.
    for (StoredUpload& u : m_uploads) {
        if (u.id == id) {
            u.uploadedBytes = uploadedBytes;
        }
    }
    SaveLocked();
}

bool UploadStore::Remove(const std::u16string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t before = m_uploads.size();
    // Removes every entry with that path and returns true only when at least one was removed.
    std::erase_if(m_uploads, [&](const StoredUpload& u) { return u.path == path; });
    SaveLocked();
    return m_uploads.size() != before;
}

bool UploadStore::Find(const std::u16string& path, StoredUpload* upload) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const StoredUpload& u : m_uploads) {
        // Copies the first match; *upload is left untouched when nothing matches.
        if (u.path == path) {
            *upload = u;
            return true;
        }
    }
    return false;
}

tagUploadFileList UploadStore::List() {
    std::lock_guard<std::mutex> lock(m_mutex);
    tagUploadFileList list;
    for (const StoredUpload& u : m_uploads) {
        tagUploadFileEntry entry;
        entry.uploadId = u.id;
        entry.fileSize = u.fileSize;
        entry.uploadedBytes = u.uploadedBytes;
        entry.urlKey = u.urlKey;
        entry.item.title = u.title;
        entry.item.filePath = u.path;
        entry.item.statusBits = u.statusBits;
        list.entries.push_back(entry);
    }
    list.count = static_cast<int32_t>(list.entries.size());
    return list;
}

void UploadStore::SaveLocked() {
    // The caller holds m_mutex. The file is truncated and rewritten in full, always with all seven
    // fields, so Open reads statusBits back.
    std::ofstream out(m_file, std::ios::trunc);
    for (const StoredUpload& u : m_uploads) {
        out << u.id << '|' << u.fileSize << '|' << u.uploadedBytes << '|'
            << plat::Utf16ToUtf8(u.urlKey) << '|' << plat::Utf16ToUtf8(u.title) << '|'
            << plat::Utf16ToUtf8(u.path) << '|' << u.statusBits << '\n';
    }
}

}  // namespace uservideo_standin
