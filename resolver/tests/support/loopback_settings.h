// Points every host slot at the loopback stand-in: slot "x_host" becomes
// "127.0.0.1:PORT/x_host", so one server tells the hosts apart by path.
#pragma once

#include <map>
#include <string>

#include "library_under_test.h"
#include "page_server.h"
#include "settings.h"

namespace linkprobe_test {

inline std::map<std::string, std::string> LoopbackValues(const PageServer& server) {
    std::map<std::string, std::string> values;
    for (int i = 0; i < static_cast<int>(linkprobe::Slot::Count); ++i) {
        const std::string key = linkprobe::SettingKey(static_cast<linkprobe::Slot>(i));
        if (key.rfind("live_channel", 0) == 0 || key == "partner_code")
            continue;  // not hosts
        values[key] = server.host() + "/" + key;
    }
    values["parse_page"] = server.url("/parse.php");
    return values;
}

// Writes the settings file and loads it into the engine linked into the
// test; a library loaded afterwards reads the same file.
inline void UseLoopbackSettings(const PageServer& server,
                                std::map<std::string, std::string> overrides = {}) {
    auto values = LoopbackValues(server);
    for (auto& [key, value] : overrides)
        values[key] = value;
    linkprobe::LoadSettingsFile(WriteSettingsFile(values));
}

}  // namespace linkprobe_test
