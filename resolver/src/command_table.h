// The 37 commands of the script language, in the order their names are
// compared.
#pragma once

#include <string>
#include <string_view>

#include "script_engine.h"

namespace linkprobe {

// Commands may move their arguments out: each line gets fresh copies.
using CommandFn = std::string (*)(ArgList& args);

struct Command {
    std::string_view name;
    CommandFn run;
};

// The command named exactly `name`, or nullptr.
const Command* FindCommand(std::string_view name);

}  // namespace linkprobe
