/*
 * Carries out the restart helper's run. RunRelauncher ends the named program. CopyUpdate then
 * checks the cache folder and copies it over the application folder through CopyTree. A fixed
 * pause and RunCommand start the program again. The copy's outcome becomes the exit code but never
 * stops the restart.
 */
#include "relauncher.h"

#include <filesystem>
#include <optional>

#include "common/process_helpers.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "tree_copy.h"

namespace {

constexpr const char* kHelperName = "Relauncher.exe";
constexpr uint32_t kSettleMs = 1000;

// A path with no native form gives nullopt, which CopyUpdate reports as a failed copy.
std::optional<std::filesystem::path> Native(const std::string& utf8Path) {
    std::optional<std::string> native = plat::ToNativePathUtf8(utf8Path);
    if (!native) {
        return std::nullopt;
    }
    return std::filesystem::path(*native);
}

// Copies the cache over the application folder; the exit code it earns.
int CopyUpdate(const RelaunchFolders& folders) {
    const std::optional<std::filesystem::path> cache = Native(folders.cacheFolder);
    const std::optional<std::filesystem::path> app = Native(folders.appFolder);
    if (!cache || !app) {
        return kRelaunchCopyFailed;
    }
    std::error_code ec;
    if (!std::filesystem::exists(*cache, ec)) {
        return kRelaunchOk;  // nothing downloaded: just restart
    }
    // The ownership check runs only once the cache exists, and it refuses a writable cache before
    // any file is touched.
    if (!plat::IsPrivateFolder(cache->string())) {
        return kRelaunchCacheUnsafe;
    }
    TreeCopyOptions copy;
    copy.source = *cache;
    copy.target = *app;
    // Only the top-level helper is skipped: IsSkipped compares whole paths, so a Relauncher.exe in
    // a subfolder is still copied.
    copy.skip.push_back(*cache / kHelperName);
    return CopyTree(copy) == TreeCopyResult::Failed ? kRelaunchCopyFailed : kRelaunchOk;
}

}  // namespace

std::string BuildRestartCommand(const std::string& appFolder, const std::string& program,
                                const std::string& configPath) {
    // Example: ("C:/Apps/My TV", "Skylift.exe", "C:/Apps/My TV/updatecfg.xml") gives "C:/Apps/My
    // TV/Skylift.exe" and "C:/Apps/My TV/updatecfg.xml", each wrapped in quotes, joined by
    // -config.
    return "\"" + appFolder + "/" + program + "\" -config \"" + configPath + "\"";
}

int RunRelauncher(const RelaunchOptions& options, const RelaunchFolders& folders) {
    if (!options.program.empty()) {
        KillProcess(options.program.c_str());
    }
    const int exitCode = CopyUpdate(folders);
    plat::Sleep(kSettleMs);
    // The restart runs whatever CopyUpdate returned, including after a refused cache or a
    // half-done copy.
    RunCommand(BuildRestartCommand(folders.appFolder, options.program, options.configPath).c_str());
    return exitCode;
}
