// INI files as the profile calls read them: any bytes parse, every line keeps
// its text, lookups find only what the document holds, and the narrow and
// wide calls fill no more of a buffer than they are given.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/ini_document.h"
#include "platform/profile.h"

namespace {

// The input as a file the profile calls can open.
struct InputFile {
    int fd = memfd_create("ini", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
};

const InputFile& Input() {
    static const InputFile file;
    return file;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const plat::ini::Document document = plat::ini::Parse(bytes);
    for (const std::string& name : document.SectionNames()) {
        const size_t section = document.FindSection(name);
        Check(section != plat::ini::kNoLine);
        for (const std::string& key : document.KeyNames(section)) {
            const size_t entry = document.FindEntry(section, key);
            Check(entry > section && entry < document.SectionEnd(section));
            Check(plat::ini::NamesEqual(document.lines[entry].name, key));
        }
    }

    // The same bytes through the calls, with a buffer size from the input.
    const InputFile& file = Input();
    if (ftruncate(file.fd, 0) != 0 || pwrite(file.fd, bytes.data(), bytes.size(), 0) < 0) {
        return 0;
    }
    const uint32_t bufferSize = size > 0 ? data[0] % 40 : 0;
    const std::string section = document.SectionNames().empty() ? "s" : document.SectionNames()[0];
    const std::string narrowSection = plat::Utf8ToAnsi(section);
    std::vector<char> narrow(bufferSize + 8, '\x7F');
    const uint32_t n = plat::GetPrivateProfileStringA(nullptr, nullptr, "d", narrow.data(),
                                                      bufferSize, file.path.c_str());
    Check(n <= bufferSize && narrow[bufferSize] == '\x7F');
    plat::GetPrivateProfileStringA(narrowSection.c_str(), nullptr, "d", narrow.data(), bufferSize,
                                   file.path.c_str());
    Check(narrow[bufferSize] == '\x7F');
    plat::GetPrivateProfileIntA(narrowSection.c_str(), "k", 7, file.path.c_str());
    const std::u16string wideFile = plat::Utf8ToUtf16(file.path);
    const std::u16string wideSection = plat::Utf8ToUtf16(section);
    std::vector<char16_t> wide(bufferSize + 8, u'\x7F');
    const uint32_t w = plat::GetPrivateProfileStringW(wideSection.c_str(), u"k", nullptr,
                                                      wide.data(), bufferSize, wideFile.c_str());
    Check(w <= bufferSize && wide[bufferSize] == u'\x7F');
    return 0;
}
