// The update server's answer to a version query, in its XML and text forms:
// any reply must be read or refused cleanly.
#include <cstdint>

#include "common/log.h"
#include "updater/update_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_logThreshold = LOG_NONE + 1;  // the log would only grow
    const CTextString reply(reinterpret_cast<const char*>(data), size);
    CTextString version;
    CTextString flag;
    if (CUpdateConfig::ParseXmlReply(reply, version, flag) != 0) {
        CUpdateConfig::ParseTextReply(reply, version, flag);
    }
    return 0;
}
