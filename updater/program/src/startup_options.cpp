/*
 * Parses the updater's startup options from its command line and masks the values that must not be
 * logged. ParseStartupOptions splits the line, matches each token without regard to case against
 * kOptions, and hands the token that follows to Apply, which stores it in StartupOptions. For the
 * user, client id and MAC address options it also records where the value lies in the line.
 * MaskSecrets then rebuilds the line with each recorded span replaced by "***".
 */
#include "startup_options.h"

#include "command_line_split.h"
#include "common/charset.h"

namespace {

enum class Option {
    Mode,
    Help,
    Config,
    FeedbackLevel,
    FeedbackServer,
    User,
    ClientId,
    ClientVersion,
    MacAddr,
};

struct OptionName {
    const char16_t* name;
    Option option;
};

// Table order is the order of comparison.
constexpr OptionName kOptions[] = {
    {u"-mode", Option::Mode},
    {u"-help", Option::Help},
    {u"-config", Option::Config},
    {u"-feedbackLevel", Option::FeedbackLevel},
    {u"-feedbackServer", Option::FeedbackServer},
    {u"-struser", Option::User},
    {u"-strclientid", Option::ClientId},
    {u"-strclientversion", Option::ClientVersion},
    {u"-strmacaddr", Option::MacAddr},
};

std::optional<Option> MatchOption(const std::u16string& token) {
    for (const OptionName& entry : kOptions) {
        if (CompareNoCaseW(token.c_str(), entry.name) == 0) {
            return entry.option;
        }
    }
    return std::nullopt;
}

bool IsSecret(Option option) {
    return option == Option::User || option == Option::ClientId || option == Option::MacAddr;
}

void Apply(Option option, const std::u16string& value, StartupOptions& options) {
    const CTextString narrow = WideToNarrow(value.c_str());
    switch (option) {
        case Option::Mode:
            // Only "0" and "1" are accepted; any other value, such as "2" or an empty token, sets
            // mode to -1.
            options.mode = value == u"0" ? 0 : value == u"1" ? 1 : -1;
            break;
        case Option::Config: {
            CTextString utf8;
            // Only the config path is converted to UTF-8; every other value is stored as
            // WideToNarrow returns it.
            LocalToUtf8(narrow, GetLocalCharsetName(), utf8);
            options.configPath = utf8;
            break;
        }
        case Option::FeedbackLevel:
            options.feedbackLevel = narrow;
            break;
        case Option::FeedbackServer:
            options.feedbackServer = narrow;
            break;
        case Option::User:
            options.user = narrow;
            break;
        case Option::ClientId:
            options.clientId = narrow;
            break;
        case Option::ClientVersion:
            options.clientVersion = narrow;
            break;
        case Option::MacAddr:
            options.macAddr = narrow;
            break;
        case Option::Help:
            break;
    }
}

}  // namespace

StartupOptions ParseStartupOptions(std::u16string_view line, const CTextString& defaultConfigPath) {
    StartupOptions options;
    options.configPath = defaultConfigPath;
    const std::vector<CommandLineToken> tokens = SplitCommandLine(line);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::optional<Option> option = MatchOption(tokens[i].text);
        // Tokens that match no option, the program name among them, are skipped.
        if (!option) {
            continue;
        }
        if (*option == Option::Help) {
            // -help takes no value; each occurrence is counted.
            ++options.helpCount;
            continue;
        }
        if (i + 1 >= tokens.size()) {
            break;  // an option without its value at the end is ignored
        }
        // The next token is taken as the value even when it is itself an option name: -config
        // -help sets the config path to "-help".
        const CommandLineToken& value = tokens[++i];
        Apply(*option, value.text, options);
        if (IsSecret(*option)) {
            // Spans are recorded in line order, which MaskSecrets needs, since it walks the line
            // once from left to right.
            options.secretSpans.emplace_back(value.begin, value.end);
        }
    }
    return options;
}

CTextStringW MaskSecrets(std::u16string_view line, const StartupOptions& options) {
    CTextStringW masked;
    size_t pos = 0;
    for (const auto& [begin, end] : options.secretSpans) {
        // Copies the text between spans unchanged. A span covers the raw token, quotation marks
        // included, so -struser "a b" x becomes -struser *** x.
        masked.append(line.substr(pos, begin - pos));
        masked.append(u"***");
        pos = end;
    }
    masked.append(line.substr(pos));
    return masked;
}
