/*
 * Expands KQZ_COMMANDS into one constant array, so each record sits at its KqzCommandId's index. X
 * records take the id itself as the host command name; N records take their given name.
 */
#include "kqz_commands.h"

#include <algorithm>

namespace tunerinput_detail {
namespace {

#define KQZ_RECORD(id, layout, convention, answer) \
    KqzCommand{u"" #id, layout, Convention::convention, answer},
#define KQZ_NAMED(id, name, layout, convention, answer) \
    KqzCommand{name, layout, Convention::convention, answer},
constexpr KqzCommand kCommands[] = {KQZ_COMMANDS(KQZ_RECORD, KQZ_NAMED)};
#undef KQZ_RECORD
#undef KQZ_NAMED

}  // namespace

std::span<const KqzCommand> KqzCommands() {
    return kCommands;
}

}  // namespace tunerinput_detail
