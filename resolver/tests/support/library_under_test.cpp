#include "library_under_test.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

namespace {

Linkprobe& Library() {
    static Linkprobe library;
    return library;
}

// Each test meets the library as a freshly started host does: loaded on the
// test's first use, unloaded when the test ends, and the settings file the
// test named forgotten. The library keeps what earlier calls set (product
// version, user agent, time-out, settings) for the rest of its life, so a
// library shared by all tests of a binary would hand one test's state to the
// next.
class OneLibraryPerTest : public ::testing::EmptyTestEventListener {
public:
    OneLibraryPerTest() {
        if (const char* named = std::getenv("LINKPROBE_SETTINGS"); named != nullptr)
            settingsAtStart_ = named;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        Linkprobe& library = Library();
        if (library.handle != nullptr)
            dlclose(library.handle);
        library = Linkprobe{};
        if (settingsAtStart_)
            setenv("LINKPROBE_SETTINGS", settingsAtStart_->c_str(), 1);
        else
            unsetenv("LINKPROBE_SETTINGS");
    }

private:
    std::optional<std::string> settingsAtStart_;
};

void UndoAfterThisTest() {
    static const bool registered = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new OneLibraryPerTest);
        return true;
    }();
    (void)registered;
}

}  // namespace

Linkprobe& LoadLinkprobe() {
    UndoAfterThisTest();
    Linkprobe& library = Library();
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
    UndoAfterThisTest();
    std::ofstream out(path, std::ios::trunc);
    out << "# written by the resolver tests\n";
    for (const auto& [key, value] : values)
        out << key << " = " << value << "\n";
    out.close();
    setenv("LINKPROBE_SETTINGS", path.c_str(), 1);
    return path;
}

}  // namespace linkprobe_test
