/*
 * Loads each dialog library's test build with dlopen once per process and binds its exports into
 * an OsdApi table, cached in a map that a mutex guards. The first load also registers a gtest
 * listener that calls every cached library's reset export after each test case, so a library
 * loaded by one case is reset for the next. Load picks the path from build macros and records a
 * non-fatal failure for each missing required export. The skin and strings helpers write under a
 * root taken from VXT_ROOT or the temp directory, numbering each call so every file or folder is
 * new.
 */
#include "osd_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/paths.h"

namespace osd_test {

namespace {

// Read on every call, so a change to VXT_ROOT applies to files written afterwards.
std::filesystem::path TestRoot() {
    const char* root = std::getenv("VXT_ROOT");
    return root != nullptr ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
}

template <typename Fn>
void Bind(void* library, const char* name, Fn& target, bool required) {
    // The dlsym result is stored even when null, so an absent optional export leaves nullptr; a
    // missing required one adds a non-fatal failure and binding carries on with the rest.
    target = reinterpret_cast<Fn>(dlsym(library, name));
    if (required) {
        EXPECT_NE(target, nullptr) << "missing export " << name;
    }
}

OsdApi Load(Build build) {
    OsdApi api;
    const char* path = build == Build::Panelkit ? PANELKIT_TESTING_PATH : PANELWATCH_TESTING_PATH;
    // RTLD_NOW resolves every symbol here rather than mid-test, RTLD_LOCAL keeps the two builds'
    // symbols apart, and RTLD_NODELETE keeps the code mapped for windows that may outlive any test
    // object; the handle is never closed.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) {
        ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
        // The all-null table is still cached by LoadOsd, so a failed load is not retried in this
        // process.
        return api;
    }
    const bool watch = build == Build::Panelwatch;
    Bind(library, "PanelkitInit", api.Init, true);
    Bind(library, "PanelkitRegisterCallBackOSDResult", api.RegisterResult, true);
    Bind(library, "PanelkitRegisterCallBackSetChecked", api.RegisterSetChecked, true);
    Bind(library, "PanelkitRegisterCallBackGetChecked", api.RegisterGetChecked, true);
    Bind(library, "PanelkitCreate", api.Create, true);
    Bind(library, "PanelkitSetTitle", api.SetTitle, true);
    Bind(library, "PanelkitSetMessage", api.SetMessage, true);
    Bind(library, "PanelkitSetProcess", api.SetProcess, true);
    Bind(library, "PanelkitSetOKVisible", api.SetOKVisible, true);
    Bind(library, "PanelkitSetCancelVisible", api.SetCancelVisible, true);
    Bind(library, "PanelkitSetCheckBoxVisible", api.SetCheckBoxVisible, true);
    Bind(library, "PanelkitSetCheckBox", api.SetCheckBox, true);
    Bind(library, "PanelkitGetCheckBox", api.GetCheckBox, true);
    Bind(library, "PanelkitShowWindow", api.ShowWindow, true);
    Bind(library, "PanelkitHide", api.Hide, true);
    Bind(library, "PanelkitMinimize", api.Minimize, true);
    Bind(library, "PanelkitMessageLoop", api.MessageLoop, true);
    Bind(library, "PanelkitMessageLoopStop", api.MessageLoopStop, true);
    Bind(library, "PanelkitClose", api.Close, true);
    Bind(library, "nsqdebug", api.NsqDebug, true);
    // These three are required only in the Panelwatch build; in Panelkit they are bound if present
    // and otherwise stay nullptr.
    Bind(library, "PanelkitInit2", api.Init2, watch);
    Bind(library, "GetMainHwnd", api.MainHwnd, watch);
    Bind(library, "PanelkitHideMainW", api.HideMainW, watch);
    Bind(library, "OsdResetForTesting", api.ResetForTesting, true);
    return api;
}

std::mutex& LoadedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<Build, OsdApi>& Loaded() {
    static std::map<Build, OsdApi> loaded;
    return loaded;
}

// Each test case ends by putting every loaded library back as a process
// loads it (after the fixture is gone, on the thread that ran the case).
class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        // The lock keeps a concurrent LoadOsd from changing the map during the loop; a build whose
        // load failed has no reset and is skipped.
        std::lock_guard lock(LoadedMutex());
        for (auto& [build, api] : Loaded()) {
            if (api.ResetForTesting != nullptr) {
                api.ResetForTesting();
            }
        }
    }
};

}  // namespace

const char* LibraryPath(Build build) {
    return build == Build::Panelkit ? PANELKIT_PATH : PANELWATCH_PATH;
}

const OsdApi& LoadOsd(Build build) {
    std::lock_guard lock(LoadedMutex());
    auto& loaded = Loaded();
    // An empty map means this is the first load, so the listener is appended once; gtest owns it
    // from then on.
    if (loaded.empty()) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
    }
    auto found = loaded.find(build);
    if (found == loaded.end()) {
        // std::map nodes stay put when later builds are inserted, so the returned reference stays
        // valid for the whole process.
        found = loaded.emplace(build, Load(build)).first;
    }
    return found->second;
}

std::string PaintTestSkin() {
    osd_skin::SkinOptions options;
    options.look = osd_skin::SkinLook::Flat;
    return PaintTestSkin(options);
}

std::string PaintTestSkin(osd_skin::SkinOptions options) {
    // The atomic increment gives each call its own number even across threads, e.g. skin-1, then
    // skin-2.
    static std::atomic<int> counter{0};
    const std::filesystem::path folder = TestRoot() / ("skin-" + std::to_string(++counter));
    options.folder = folder.string();
    // A failed paint only marks the test failed; the folder path is returned anyway.
    EXPECT_TRUE(osd_skin::PaintSkin(options));
    return plat::ToWindowsPathUtf8(folder.string());
}

std::string WriteStringsFile(const std::string& content) {
    static std::atomic<int> counter{0};
    const std::filesystem::path path =
        TestRoot() / ("strings-" + std::to_string(++counter) + ".xml");
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned; an open failure is not reported.
    std::ofstream(path) << content;
    return plat::ToWindowsPathUtf8(path.string());
}

}  // namespace osd_test
