// Builders that talk to the site again: the sohu two-call exchange, the
// sohu live stream and the live partner's channels.
#pragma once

#include <string>
#include <string_view>

namespace linkprobe {

std::string GetResultForSohu(std::string_view document);

// Second call of the sohu exchange: the items of one definition, from what
// the first call left in the script table.
std::string SohuDefinitionAnswer(std::string_view definition);

std::string GetResultForSohuLive(std::string_view reply);
std::string GetResultForIfengTV(std::string_view unused);

}  // namespace linkprobe
