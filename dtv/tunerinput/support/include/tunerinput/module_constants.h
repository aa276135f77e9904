// Texts the plug-in reports about itself, and the names of the cable
// modulations (the modulation field of the cable delivery system
// descriptor: codes 0 to 5 defined, 6 to 11 reserved).
#pragma once

#include <array>
#include <string_view>

// What the input module's GetVersion and GetBuildTime answer.
inline constexpr std::u16string_view ModuleVersionText = u"2.01β01";
inline constexpr std::u16string_view ModuleBuildTimeText = u"2006-11-21 16:00:00";

// Indexed by modulation code.
inline constexpr std::array<std::u16string_view, 12> ModulationNames = {
    u"Not Defined", u"16 QAM",   u"32 QAM",   u"64 QAM",   u"128 QAM",  u"256 QAM",
    u"reserved",    u"reserved", u"reserved", u"reserved", u"reserved", u"reserved",
};
