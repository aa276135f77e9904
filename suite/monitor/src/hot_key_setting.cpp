/*
 * Reads the hot-key entry from the settings file through the profile call and splits its value
 * into two modifier names, which ModifierFlag turns into MOD_* flags.
 */
#include "hot_key_setting.h"

#include <string>

#include "mornitor_defs.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/ui/input.h"

namespace {

constexpr uint32_t kSettingBufferSize = 256;

}  // namespace

HotKeyModifiers ParseHotKeySetting(const CTextString& value) {
    HotKeyModifiers modifiers;
    // Only the exact default text keeps the struct's defaults, Shift and Alt; any other value is
    // parsed, even one that differs from the default only in case.
    if (value == kDefaultHotKey) {
        return modifiers;
    }
    std::string compact = value;
    std::erase_if(compact, [](char c) { return c == ' ' || c == '\t'; });
    const size_t firstPlus = compact.find('+');
    modifiers.first = compact.substr(0, firstPlus);
    modifiers.second.clear();
    if (firstPlus != std::string::npos) {
        const size_t secondPlus = compact.find('+', firstPlus + 1);
        // Example: "ctrl + win + F5" becomes "ctrl+win+F5"; firstPlus is 4 and secondPlus is 8, so
        // second takes 8 - 4 - 1 = 3 characters, "win". A value without "+" leaves second empty.
        modifiers.second = compact.substr(firstPlus + 1, secondPlus == std::string::npos
                                                             ? std::string::npos
                                                             : secondPlus - firstPlus - 1);
    }
    return modifiers;
}

HotKeyModifiers ReadHotKeySetting(const CTextString& settingsPath) {
    // The buffer is zero-filled and the profile call is given its full size, so a longer value
    // comes back cut to fit.
    char value[kSettingBufferSize] = {};
    plat::GetPrivateProfileStringA(kHotKeySection, kHotKeyEntry, kDefaultHotKey, value,
                                   sizeof value, plat::ToNarrowPath(settingsPath).c_str());
    return ParseHotKeySetting(CTextString(value));
}

uint32_t ModifierFlag(const CTextString& name) {
    if (name == "ctrl") {
        return plat::ui::MOD_CONTROL;
    }
    if (name == "alt") {
        return plat::ui::MOD_ALT;
    }
    if (name == "shift") {
        return plat::ui::MOD_SHIFT;
    }
    if (name == "win") {
        return plat::ui::MOD_WIN;
    }
    return 0;
}
