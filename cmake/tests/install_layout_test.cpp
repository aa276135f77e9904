// What `cmake --install` lays out: the sixteen deliverables at the paths the
// media center's folder has them, each finding every library it needs
// inside that folder; the media-library control registered and created from
// there; and WMVCORE.DLL, the platform's, not among them but installed by
// the component `system` into the system folder the deliverables load it
// from.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "mlc/reelbox_ids.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/dispatch.h"
#include "platform/folders.h"
#include "platform/library.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDeliverables[] = {
    "Skylift.exe",
    "Watchpost.exe",
    "Relauncher.exe",
    "Linksmith.exe",
    "Decksetup.exe",
    "Bootguard.exe",
    "Panelkit.dll",
    "Panelwatch.dll",
    "Tunedeck.dll",
    "Castdeck.dll",
    "Linkprobe.dll",
    "Airtuner.dll",
    "PlugIns/Tunerfeed.dll",
    "Swfbridge.dll",
    "system/players/tunedeck/Glintcast.dll",
    "system/players/tunedeck/Reelbox.OCX",
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Standard output of a command, or nullopt when it failed.
std::optional<std::string> Output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        return std::nullopt;
    }
    std::string out;
    std::array<char, 4096> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
        out.append(buffer.data(), n);
    }
    if (pclose(pipe.release()) != 0) {
        return std::nullopt;
    }
    return out;
}

class InstallLayout : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = fs::path(std::getenv("VXT_ROOT")) / "app";
        system32_ = fs::path(plat::NativeSystemRoot()) / "Windows" / "system32";
        Install("", app_);
        Install("--component system", plat::NativeSystemRoot());
    }

    static void Install(const std::string& options, const fs::path& prefix) {
        const std::string command = Quoted(INSTALL_CMAKE_COMMAND) + " --install " +
                                    Quoted(INSTALL_BUILD_DIR) + " " + options + " --prefix " +
                                    Quoted(prefix.string()) + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    fs::path app_;
    fs::path system32_;
};

TEST_F(InstallLayout, EveryDeliverableAtItsPathWithWhatItLoads) {
    for (const char* deliverable : kDeliverables) {
        SCOPED_TRACE(deliverable);
        const fs::path file = app_ / deliverable;
        ASSERT_TRUE(fs::is_regular_file(file));
        // Every library it needs is found: ours in the folder, the rest on
        // the system.
        const std::optional<std::string> needed =
            Output("env -u LD_LIBRARY_PATH ldd " + Quoted(file.string()));
        ASSERT_TRUE(needed.has_value());
        EXPECT_EQ(needed->find("not found"), std::string::npos) << *needed;
        size_t at = 0;
        while ((at = needed->find("libvxt", at)) != std::string::npos) {
            const size_t arrow = needed->find("=> ", at);
            const size_t end = needed->find(" (", arrow);
            ASSERT_NE(end, std::string::npos) << *needed;
            const fs::path found(needed->substr(arrow + 3, end - arrow - 3));
            EXPECT_EQ(fs::canonical(found).parent_path(), fs::canonical(app_)) << *needed;
            at = end;
        }
    }
    // The platform's media runtime is no deliverable: it is in the system
    // folder only.
    EXPECT_FALSE(fs::exists(app_ / "WMVCORE.DLL"));
    EXPECT_TRUE(fs::is_regular_file(system32_ / "WMVCORE.DLL"));
}

TEST_F(InstallLayout, TheControlRegistersAndLoadsFromTheInstalledFolder) {
    using namespace plat;
    using namespace plat::com;
    const fs::path ocx = app_ / "system/players/tunedeck/Reelbox.OCX";
    plat::LibraryHandle library = plat::LoadLibrary(ocx.string());
    ASSERT_NE(library, nullptr) << plat::LastLibraryError();
    auto doRegister = reinterpret_cast<DllRegisterServerFunction>(
        plat::GetProcAddress(library, "DllRegisterServer"));
    ASSERT_NE(doRegister, nullptr);
    EXPECT_EQ(doRegister(), S_OK);
    plat::FreeLibrary(library);

    ASSERT_EQ(CoInitialize(), S_OK);
    {
        Clsid clsid{};
        ASSERT_EQ(CLSIDFromProgIDA(reelbox::kControlProgId, &clsid), S_OK);
        EXPECT_EQ(clsid, reelbox::kControlClsid);
        ComPtr<IDispatch> control;
        ASSERT_EQ(CoCreateInstance(clsid, &control), S_OK);
        // The object's code is the installed control's.
        const void* code = *reinterpret_cast<void* const*>(control.Get());
        EXPECT_EQ(fs::canonical(plat::ModulePathOfAddress(code)), fs::canonical(ocx));
        // It has loaded the media runtime from the system folder.
        const std::string runtime = (system32_ / "WMVCORE.DLL").string();
        void* loaded = dlopen(runtime.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(loaded, nullptr) << runtime;
        if (loaded != nullptr) {
            dlclose(loaded);
        }
    }
    CoUninitialize();
}

}  // namespace
