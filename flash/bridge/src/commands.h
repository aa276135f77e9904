// The text the bridge writes to the player: the command line that starts
// it, and the one-line commands on its standard input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace swfbridge {

inline constexpr const char* kPlayerProgram = "duvovuraru-rid32.exe";
inline constexpr const char* kPlayerLibraryFolder = "xulrunner-win32\\bin";
// A TEXT command line, line feed included, is at most this long.
inline constexpr size_t kMaxTextCommand = 2047;

struct PlayerNames {
    std::string mutexName;
    std::string mappingName;
    uint32_t mappingSize = 0;
    std::string ipcName;
};

using Parameters = std::vector<std::pair<std::string, std::string>>;

// The player's command line: the program (after the working path and a
// backslash, when there is one), the four names and one word per parameter,
// each followed by one blank. Nothing is quoted: a value with blanks reaches
// the player as several words.
std::string BuildCommandLine(std::string_view workingPath, const PlayerNames& names,
                             const Parameters& parameters);

std::string KeyCommand(uint32_t key);
std::string ClickCommand(int32_t x, int32_t y);
std::string MoveCommand(int32_t x, int32_t y);
std::string StepCommand(uint8_t step);
std::string BigStepCommand(uint8_t step);
std::string VolumeCommand(uint32_t volume);
std::string ExtCommand(uint32_t id);
// nullopt when the line would be longer than kMaxTextCommand, or when the id
// or the text holds a carriage return or a line feed.
std::optional<std::string> TextCommand(std::string_view id, std::string_view text, uint8_t flag);

}  // namespace swfbridge
