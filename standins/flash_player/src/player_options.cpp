/*
 * Reads the name=value words that follow the program name into PlayerOptions, leaving the defaults
 * for anything absent.
 */
#include "player_options.h"

#include <cstdlib>
#include <string_view>

namespace flash_player {

PlayerOptions ParseOptions(int argc, char** argv) {
    PlayerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // Words without '=' are skipped; the split is at the first '=', so values may themselves
        // contain '='.
        const size_t equals = word.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view name = word.substr(0, equals);
        const std::string value(word.substr(equals + 1));
        // atoi gives 0 for non-numeric text, so standin_fps=abc means no frames and
        // standin_stamp=x means off.
        const int number = std::atoi(value.c_str());
        // Unknown names are ignored, and a repeated name keeps its last value.
        if (name == "snm") {
            options.mutexName = value;
        } else if (name == "mm") {
            options.mappingName = value;
        } else if (name == "ms") {
            options.mappingSize = value;
        } else if (name == "ipc_name") {
            options.ipcName = value;
        } else if (name == "standin_replies") {
            options.replies = value;
        } else if (name == "standin_log") {
            options.log = value;
        } else if (name == "standin_ignore_stop") {
            options.ignoreStop = number != 0;
        } else if (name == "standin_hold_ms") {
            options.holdMs = number;
        } else if (name == "standin_die_holding_ms") {
            options.dieHoldingMs = number;
        } else if (name == "standin_fps") {
            options.fps = number;
        } else if (name == "standin_stamp") {
            options.stamp = number != 0;
        }
    }
    return options;
}

}  // namespace flash_player
