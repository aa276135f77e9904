// Where the plug-in is looked for, and how tuner names are trimmed.
#include <gtest/gtest.h>

#include <string>

#include "plugin_path.h"

namespace {

using airtuner::PluginPathFor;

TEST(PluginPath, TheFolderOfTheExecutableWithPlugInsTunerfeed) {
    // A folder of 300 characters is longer than 256, so this case shows that the folder is not cut
    // at that length.
    const std::u16string deep = u"D:\\" + std::u16string(300, u'x') + u"\\VextoraTV.exe";
    // The folder alone already has kMaxExecutablePath characters, and the drive and file name come
    // on top, so no plug-in path can be formed.
    const std::u16string tooLong =
        u"D:\\" + std::u16string(airtuner::kMaxExecutablePath, u'y') + u"\\VextoraTV.exe";
    const struct {
        const char* what;
        std::u16string executable;
        // nullopt stands for an executable for which no plug-in path is produced: the path is too
        // long, or it has no folder part.
        std::optional<std::u16string> plugin;
    } cases[] = {
        {"plain", u"C:\\Vextora\\VextoraTV.exe", u"C:\\Vextora\\PlugIns\\Tunerfeed.dll"},
        {"blanks and Chinese", u"Z:\\tmp\\\u7535\u89c6 app\\dtv_host",
         u"Z:\\tmp\\\u7535\u89c6 app\\PlugIns\\Tunerfeed.dll"},
        // Beyond 256 characters the folder is still the whole folder.
        {"longer than 256", deep,
         u"D:\\" + std::u16string(300, u'x') + u"\\PlugIns\\Tunerfeed.dll"},
        {"longer than any path", tooLong, std::nullopt},
        {"no folder", u"VextoraTV.exe", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PluginPathFor(c.executable), c.plugin);
    }
}

TEST(PluginPath, TunerNamesLoseWhiteSpaceAtBothEnds) {
    EXPECT_EQ(airtuner::TrimmedName(u"  DVB-C Tuner \t\r\n"), u"DVB-C Tuner");
    // Only the ends are trimmed, so the two blanks inside the name stay; a name of nothing but
    // white space becomes empty.
    EXPECT_EQ(airtuner::TrimmedName(u"Tuner  A"), u"Tuner  A");
    EXPECT_EQ(airtuner::TrimmedName(u" \t "), u"");
}

}  // namespace
