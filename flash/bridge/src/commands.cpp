/*
 * Builds the text the bridge sends the player: its command line and one-line commands ending in a
 * line feed. Every number goes out in decimal through Unsigned, and only TextCommand can refuse.
 */
#include "commands.h"

namespace swfbridge {
namespace {

std::string Unsigned(uint32_t value) {
    return std::to_string(value);
}

}  // namespace

std::string BuildCommandLine(std::string_view workingPath, const PlayerNames& names,
                             const Parameters& parameters) {
    std::string line;
    if (!workingPath.empty()) {
        // An empty path leaves the program to be found by name; a path P gives P, a backslash,
        // then the program name.
        line.append(workingPath).append("\\");
    }
    line.append(kPlayerProgram).append(" ");
    // The four names come first, in this fixed order; every word ends with one blank, so the line
    // itself ends in a blank.
    line.append("snm=").append(names.mutexName).append(" ");
    line.append("mm=").append(names.mappingName).append(" ");
    line.append("ms=").append(Unsigned(names.mappingSize)).append(" ");
    line.append("ipc_name=").append(names.ipcName).append(" ");
    for (const auto& [name, value] : parameters) {
        line.append(name).append("=").append(value).append(" ");
    }
    return line;
}

std::string KeyCommand(uint32_t key) {
    return "KEY " + Unsigned(key) + "\n";
}

// Coordinates go out as unsigned 32-bit numbers: -1 is 4294967295.
std::string ClickCommand(int32_t x, int32_t y) {
    return "CLICK " + Unsigned(static_cast<uint32_t>(x)) + "," +
           Unsigned(static_cast<uint32_t>(y)) + "\n";
}

std::string MoveCommand(int32_t x, int32_t y) {
    return "MOVE " + Unsigned(static_cast<uint32_t>(x)) + "," + Unsigned(static_cast<uint32_t>(y)) +
           "\n";
}

std::string StepCommand(uint8_t step) {
    // The uint8_t is widened to a number, not written as a character: step 7 gives "STEP 7" and a
    // line feed.
    return "STEP " + Unsigned(step) + "\n";
}

std::string BigStepCommand(uint8_t step) {
    return "BIGSTEP " + Unsigned(step) + "\n";
}

std::string VolumeCommand(uint32_t volume) {
    return "VOL " + Unsigned(volume) + "\n";
}

std::string ExtCommand(uint32_t id) {
    return "EXT " + Unsigned(id) + "\n";
}

std::optional<std::string> TextCommand(std::string_view id, std::string_view text, uint8_t flag) {
    // A line end inside an argument would start a second command.
    if (id.find_first_of("\r\n") != std::string_view::npos ||
        text.find_first_of("\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    std::string line = "TEXT @";
    // Id "a", text "hi" and flag 1 give "TEXT @a hi 1" and a line feed, 13 characters, the line
    // feed counted by the limit below.
    line.append(id).append(" ").append(text).append(" ").append(std::to_string(flag)).append("\n");
    if (line.size() > kMaxTextCommand) {
        return std::nullopt;
    }
    return line;
}

}  // namespace swfbridge
