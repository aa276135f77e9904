// updatecfg.xml: loading any file, saving it back and loading the saved file
// again gives the same settings.
#include <cstdint>
#include <cstdlib>

#include "common/log.h"
#include "support/fuzz_files.h"
#include "updater/update_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_logThreshold = LOG_NONE + 1;  // the log would only grow
    const std::string path = fuzz_support::WriteInput("updatecfg.xml", data, size);
    CUpdateConfig& config = CUpdateConfig::GetInstance();
    if (config.Init(CTextString(path)) != 0) {
        return 0;
    }
    const CTextString version = config.GetProgramVersion();
    const int32_t autoUpdate = config.GetAutoUpdateFlag();
    const CTextString server = config.GetUpdateServer();
    const CTextString appName = config.GetAppName();
    if (config.Save() != 0) {
        return 0;
    }
    if (config.Init(CTextString(path)) != 0 || config.GetUpdateServer() != server ||
        config.GetAppName() != appName || config.GetProgramVersion() != version ||
        config.GetAutoUpdateFlag() != autoUpdate) {
        std::abort();
    }
    return 0;
}
