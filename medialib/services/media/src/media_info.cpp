/*
 * Reads one file's tags inside CGetMediaInfo's constructor. Files with a RealMedia extension go to
 * the header reader, which supplies only the playing time. Any other file, or a RealMedia file the
 * reader cannot parse, is opened with the runtime's metadata editor. Author, album, title and
 * duration are then read from its header info. The runtime module is loaded once per process and
 * shared by every object; the destructor closes and releases the interfaces but leaves the module
 * loaded.
 */
#include "mlsv/media/media_info.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "mls/text/rm_file_handler.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/wmf/metadata_editor.h"
#include "tag_text.h"

using namespace plat::wmf;

namespace {

std::mutex g_moduleMutex;
// The atomic lets LoadWmvCore return a cached handle without taking the mutex; the mutex
// serialises loading and freeing.
std::atomic<plat::LibraryHandle> g_module{nullptr};

template <typename I>
void ReleaseInterface(I*& p) {
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

template <typename I, typename From>
I* Query(From* from) {
    void* out = nullptr;
    // Only S_OK counts; any other result gives null.
    return from->QueryInterface(I::kIid, &out) == plat::S_OK ? static_cast<I*>(out) : nullptr;
}

// The extension after the last "." (empty without one), lower-cased ASCII.
std::u16string ExtensionOf(const plat::WString& path) {
    const size_t dot = path.rfind(u'.');
    std::u16string ext = dot == plat::WString::npos ? std::u16string() : path.substr(dot + 1);
    for (char16_t& c : ext) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return ext;
}

}  // namespace

plat::LibraryHandle LoadWmvCore() {
    // This is a fast path. The check is repeated under the lock so two threads cannot both load
    // the module, and a failed load leaves null, so the next call tries again.
    if (plat::LibraryHandle module = g_module.load()) {
        return module;
    }
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    if (g_module.load() == nullptr) {
        g_module.store(plat::LoadLibrary(plat::GetSystemDirectoryA() + "\\WMVCORE.DLL"));
    }
    return g_module.load();
}

void FreeWmvCore() {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    // The cache is cleared before the module is freed, so a later LoadWmvCore loads it afresh.
    if (plat::LibraryHandle module = g_module.exchange(nullptr)) {
        plat::FreeLibrary(module);
    }
}

CGetMediaInfo::CGetMediaInfo(const plat::WString& path) : m_strPath(path) {
    // A RealMedia file that parses never touches the editor; a parse failure falls through to the
    // Windows Media path.
    if (ReadRealMedia()) {
        return;
    }
    ReadWindowsMedia();
}

CGetMediaInfo::~CGetMediaInfo() {
    // The editor is closed before its interfaces are released, whenever one is still held.
    if (m_pEditor != nullptr) {
        m_pEditor->Close();
    }
    ReleaseInterface(m_pHeaderInfo);
    ReleaseInterface(m_pHeaderInfo3);
    ReleaseInterface(m_pEditor2);
    ReleaseInterface(m_pEditor);
    m_hModule = nullptr;  // the module stays loaded until FreeWmvCore
}

bool CGetMediaInfo::ReadRealMedia() {
    const std::u16string ext = ExtensionOf(m_strPath);
    if (ext != u"rm" && ext != u"rmvb" && ext != u"ra" && ext != u"ram") {
        return false;
    }
    CRMFileHandler reader;
    if (!reader.ParseFile(plat::ToNarrowPath(plat::Utf16ToUtf8(m_strPath)).c_str())) {
        return false;
    }
    // Divided by 1000 to get seconds, truncating: 215400 gives 215.
    m_nSeconds = static_cast<int32_t>(reader.GetFileProperties().duration / 1000);
    m_strDuration = mlsv::media::FormatDuration(static_cast<uint32_t>(m_nSeconds),
                                                mlsv::media::DurationStyle::RealMedia);
    reader.Close();
    return true;
}

void CGetMediaInfo::ReadWindowsMedia() {
    m_hModule = LoadWmvCore();
    auto create = m_hModule != nullptr ? reinterpret_cast<WMCreateEditorFunction>(
                                             plat::GetProcAddress(m_hModule, kCreateEditorExport))
                                       : nullptr;
    // Without the module, the export or an editor, every field keeps its default.
    if (create == nullptr || create(&m_pEditor) != plat::S_OK || m_pEditor == nullptr) {
        m_pEditor = nullptr;
        return;
    }
    m_pEditor2 = Query<IWMMetadataEditor2>(m_pEditor);
    bool opened = false;
    // OpenEx is tried first, and plain Open is the fallback when OpenEx is missing or fails.
    if (m_pEditor2 != nullptr) {
        opened = m_pEditor2->OpenEx(m_strPath.c_str(), kGenericRead | kGenericWrite,
                                    kFileShareRead) == plat::S_OK;
    }
    if (!opened) {
        opened = m_pEditor->Open(m_strPath.c_str()) == plat::S_OK;
    }
    if (!opened) {
        ReleaseInterface(m_pEditor2);
        ReleaseInterface(m_pEditor);
        return;
    }
    // Header info is required; without it the editor is closed and every field stays at its
    // default.
    m_pHeaderInfo = Query<IWMHeaderInfo>(m_pEditor);
    if (m_pHeaderInfo == nullptr) {
        m_pEditor->Close();
        ReleaseInterface(m_pEditor2);
        ReleaseInterface(m_pEditor);
        return;
    }
    m_pHeaderInfo3 = Query<IWMHeaderInfo3>(m_pEditor);
    if (m_pHeaderInfo3 == nullptr) {
        // As the reader always did: the editor is closed here, so the reads
        // below find nothing and the fields stay empty.
        if (m_pEditor2 != nullptr) {
            m_pEditor2->Close();
        } else {
            m_pEditor->Close();
        }
        ReleaseInterface(m_pEditor2);
        ReleaseInterface(m_pEditor);
    }
    ReadText(u"Author", m_strAuthor);
    ReadText(u"WM/AlbumTitle", m_strAlbum);
    mlsv::media::CleanTagText(m_strAlbum);
    ReadText(u"Title", m_strTitle);
    mlsv::media::CleanTagText(m_strTitle);
    ReadDuration();
}

void CGetMediaInfo::ReadText(const char16_t* name, plat::WString& field) {
    uint16_t stream = 0;
    WmtAttrDataType type = WMT_TYPE_STRING;
    uint16_t length = 0;
    // The first call passes a null buffer to learn the value's size in bytes; a size of zero means
    // there is no value.
    if (m_pHeaderInfo->GetAttributeByName(&stream, name, &type, nullptr, &length) != plat::S_OK ||
        length == 0) {
        return;
    }
    // Two zero bytes past the value: an odd or unterminated value still ends
    // inside the buffer.
    std::vector<uint8_t> buffer(static_cast<size_t>(length) + 2, 0);
    // got carries the value's size, not counting the two extra zero bytes.
    uint16_t got = length;
    stream = 0;
    if (m_pHeaderInfo->GetAttributeByName(&stream, name, &type, buffer.data(), &got) !=
        plat::S_OK) {
        return;
    }
    plat::WString text;
    // Byte pairs are joined little-endian into UTF-16 units, stopping at the first zero unit: 41
    // 00 42 00 00 00 gives "AB".
    for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    field = std::move(text);
}

void CGetMediaInfo::ReadDuration() {
    uint16_t stream = 0;
    WmtAttrDataType type = WMT_TYPE_QWORD;
    // Eight bytes holding a little-endian count of 100 ns units: 2,150,000,000 units are 215
    // seconds.
    uint8_t value[8] = {};
    uint16_t length = sizeof(value);
    if (m_pHeaderInfo->GetAttributeByName(&stream, u"Duration", &type, value, &length) !=
        plat::S_OK) {
        return;
    }
    uint64_t hundredNs = 0;
    for (int i = 7; i >= 0; --i) {
        hundredNs = (hundredNs << 8) | value[i];
    }
    // A zero duration is left as unknown, with seconds at -1 and an empty text.
    if (hundredNs == 0) {
        return;
    }
    const auto seconds = static_cast<uint32_t>(hundredNs / 10000000u);
    m_nSeconds = static_cast<int32_t>(seconds);
    m_strDuration = mlsv::media::FormatDuration(seconds, mlsv::media::DurationStyle::WindowsMedia);
}
