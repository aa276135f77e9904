// clipcore.dll's upload list of one user, kept in the file
// "uploads-<user>" of its folder: one upload a line,
// id|file size|uploaded bytes|url key|title|path (UTF-8).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "mlsv/bus/upload_records.h"

namespace uservideo_standin {

struct StoredUpload {
    int64_t id = 0;
    int64_t fileSize = 0;
    int64_t uploadedBytes = 0;
    std::u16string urlKey;
    std::u16string title;
    std::u16string path;
    int32_t statusBits = 0;  // the listed state (optional 7th field of a line)
};

class UploadStore {
public:
    void Open(const std::string& file);
    // A new upload with the next id.
    StoredUpload Add(const std::u16string& path, const std::u16string& title, int64_t fileSize);
    void SetUploaded(int64_t id, int64_t uploadedBytes);
    bool Remove(const std::u16string& path);
    bool Find(const std::u16string& path, StoredUpload* upload);
    // The list as the client posts it (type 8).
    tagUploadFileList List();

private:
    void SaveLocked();

    std::mutex m_mutex;
    std::string m_file;
    std::vector<StoredUpload> m_uploads;
};

}  // namespace uservideo_standin
