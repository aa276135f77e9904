// Media files are outside input: the Windows Media runtime (over TagLib)
// and the tags reader must read any bytes as ASF, MP3 or RealMedia without
// leaving the file or their buffers.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "medialib_fuzz_file.h"
#include "mlsv/media/media_info.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    // A system folder of our own holding the runtime built beside us.
    const fs::path root = fs::temp_directory_path() / ("vxt-tags-fuzz-" + std::to_string(getpid()));
    setenv("VXT_SYSTEM_ROOT", root.c_str(), 1);
    const fs::path system = plat::fs::Native(plat::GetSystemDirectoryA());
    fs::create_directories(system);
    const fs::path built = fs::canonical("/proc/self/exe").parent_path() / "WMVCORE.DLL";
    std::error_code ec;
    fs::copy_file(built, system / "WMVCORE.DLL", fs::copy_options::overwrite_existing, ec);
    (void)argv;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the name: the reader tries RealMedia by name
    // first, the runtime goes by content.
    const char* names[] = {"wma", "mp3", "rm", "avi"};
    const char* ext = names[size > 0 ? data[0] % 4 : 0];
    const std::string& written = WriteFuzzFile(ext, data, size);
    const std::string path = written + "." + ext;
    std::error_code ec;
    fs::rename(written, path, ec);
    const CGetMediaInfo info(plat::ToWindowsPathW(path));
    volatile size_t sink = info.m_strAuthor.size() + info.m_strTitle.size() +
                           info.m_strAlbum.size() + info.m_strDuration.size();
    (void)sink;
    fs::remove(path, ec);
    return 0;
}
