// The updater's command line: run mode, configuration path and the feedback
// reporter's settings, read in one walk over the tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_string.h"

struct StartupOptions {
    // UTF-8; the caller's default unless "-config" gave one.
    CTextString configPath;
    // -1, 0 or 1; only -1 against any other value matters to the manager.
    int32_t mode = -1;
    // How many "-help" tokens were met (each logs the help text).
    int32_t helpCount = 0;
    // Feedback settings as narrow text in the local charset; unset when the
    // option was not given.
    std::optional<CTextString> feedbackLevel;
    std::optional<CTextString> feedbackServer;
    std::optional<CTextString> user;
    std::optional<CTextString> clientId;
    std::optional<CTextString> clientVersion;
    std::optional<CTextString> macAddr;
    // Spans [begin, end) of the line that hold values not to be logged.
    std::vector<std::pair<size_t, size_t>> secretSpans;
};

// Reads the command line (as received, widened unit per byte) with the options
// compared ignoring case in table order. An option whose value would be the
// missing next token is ignored; a token that matches no option is skipped.
StartupOptions ParseStartupOptions(std::u16string_view line, const CTextString& defaultConfigPath);

// The line with every secret span replaced by "***", for the log.
CTextStringW MaskSecrets(std::u16string_view line, const StartupOptions& options);
