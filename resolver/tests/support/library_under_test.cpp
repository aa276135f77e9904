#include "library_under_test.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace linkprobe_test {

std::string LibraryPath() {
    return LINKPROBE_LIBRARY_PATH;
}

std::string FixturesDir() {
    return LINKPROBE_FIXTURES;
}

std::string ReadFixture(const std::string& relativePath) {
    std::ifstream in(FixturesDir() + "/" + relativePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Linkprobe& LoadLinkprobe() {
    static Linkprobe library;
    if (library.handle != nullptr)
        return library;
    library.handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.handle == nullptr) {
        ADD_FAILURE() << "dlopen " << LibraryPath() << ": " << dlerror();
        return library;
    }
#define LINKPROBE_EXPORT(name)                                                        \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(library.handle, #name)); \
    if (library.name == nullptr)                                                      \
        ADD_FAILURE() << "missing export " #name;
#include "export_list.inc"
#undef LINKPROBE_EXPORT
    return library;
}

std::string WriteSettingsFile(const std::map<std::string, std::string>& values) {
    const char* root = std::getenv("VXT_ROOT");
    const std::filesystem::path folder =
        root != nullptr ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
    const std::string path = (folder / "Linkprobe.cfg").string();
    std::ofstream out(path, std::ios::trunc);
    out << "# written by the resolver tests\n";
    for (const auto& [key, value] : values)
        out << key << " = " << value << "\n";
    out.close();
    setenv("LINKPROBE_SETTINGS", path.c_str(), 1);
    return path;
}

}  // namespace linkprobe_test
