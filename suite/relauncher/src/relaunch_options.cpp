/*
 * Turns the helper's arguments into RelaunchOptions in one left-to-right pass, where a repeated
 * option overwrites the earlier value.
 */
#include "relaunch_options.h"

#include "common/text_string.h"

RelaunchOptions ParseRelaunchOptions(const std::vector<std::string>& arguments) {
    RelaunchOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const char* argument = arguments[i].c_str();
        // A trailing "-program" or "-config" with no next argument matches no branch and is
        // dropped, so {"-program"} leaves program empty.
        const bool hasValue = i + 1 < arguments.size();
        if (CompareNoCase(argument, "-program") == 0 && hasValue) {
            options.program = arguments[++i];
        } else if (CompareNoCase(argument, "-config") == 0 && hasValue) {
            options.configPath = arguments[++i];
        } else if (CompareNoCase(argument, "-version") == 0) {
            options.showVersion = true;
        }
    }
    return options;
}
