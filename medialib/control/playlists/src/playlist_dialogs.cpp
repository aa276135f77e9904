// The playlists' file and folder choosers over the common dialogs.
#include "mlc/playlist_dialogs.h"

#include <memory>

#include "platform/debug_output.h"
#include "platform/ui/file_dialog.h"

// Provides the file and folder choosers that the playlist commands use. Files are picked with the
// common open-file dialog in multi-select Explorer mode, and ChosenPaths turns its result into
// full paths. Folders are picked with the shell folder browser. On cancel or failure the file
// chooser returns an empty list and the folder chooser an empty string. The filter below is
// written as description and pattern pairs separated by '|' and ends in "||".
const char16_t kPlaylistFileFilter[] =
    u"多媒体文件(所有支持格式)|*.asf;*.cda;*.flv;*.swf;*.wma;*.wm;*.asx;*.mp3;*.rm;*.ra;*.pls;*."
    u"avi;"
    u"*.wmv;*.mid;*.wav;*.midi;*.mpga;*.au;*.m3u;*.mpg;*.mpeg;*.smi;*.rmm;*.rp;*.rt;*.rmv;*.rmvb;*."
    u"ram;*.smi;*.smil;*.rmj;*.rp;*.ifo;*.vob;*.mp4;*.m4v;*.m4p;*.m4b;*.mov;*.qt;*.amr;*.3gp;*."
    u"3gpp;"
    u"*.3g2;*.3gp2;*.divx;*.snd;*.ac3;*.dts;*.mkv;*.mka;*.mpa;*.mp2;*.m1a;*.m2a;|CD音轨(*.cda)|*."
    u"cda|"
    u"Windows媒体文件(*.wma,*.avi,*.wmv,*.asf,*.asx)|*.wma;*.avi;*.wmv;*.asf;*.asx|MP3文件(*.mp3,*."
    u"mp2,*.mpeg,*.mpg,*.mpga)|*.mp3;*.mp2;*.mpeg;*.mpg;*.mpga|MIDI文件(*.mid,*.rmi,*.midi)|*.mid;*"
    u"."
    u"rmi;*.midi|Real文件(*.rm,*.ram,*.rmvb,*.ra,*.rmm)|*.rm;*.ram;*.rmbv;*.ra;*.rmm|QuickTime文件("
    u"*."
    u"qt,*.mov,*.3gp,*.3gpp,*.3g2,*.3g2,*.3gp2)|*.qt;*.mov;*.3gp;*.3gpp;*.3g2;*.3g2;*.3gp2|"
    u"Torrent文件"
    u"(*.torrent)|*.torrent|DVD文件(*.ifo,*.vob)|*.ifo;*.vob|所有文件(*.*)|*.*||";

// Replaces each '|' with NUL, giving the NUL-separated, double-NUL-terminated list the dialog
// reads. The trailing "||" becomes two embedded NULs, so the string stays whole when read through
// c_str.
plat::WString FilterForDialog(const char16_t* filter) {
    plat::WString out(filter);
    for (char16_t& c : out) {
        if (c == u'|') {
            c = u'\0';
        }
    }
    return out;
}

// Splits the dialog's buffer into NUL-separated parts, stopping at an empty part or at units. One
// part is a single full path. With more parts, the first is the folder and the rest are names:
// "C:\m", "a.mp3", "b.mp3" gives "C:\m\a.mp3" and "C:\m\b.mp3".
std::vector<plat::WString> ChosenPaths(const char16_t* buffer, uint32_t units) {
    std::vector<plat::WString> parts;
    uint32_t at = 0;
    while (at < units && buffer[at] != u'\0') {
        uint32_t end = at;
        while (end < units && buffer[end] != u'\0') {
            ++end;
        }
        parts.emplace_back(buffer + at, end - at);
        at = end + 1;
    }
    if (parts.size() <= 1) {
        return parts;
    }
    std::vector<plat::WString> paths;
    plat::WString folder = parts.front();
    // A root folder such as "C:\" already ends in a backslash, so none is added and no doubled
    // separator appears.
    if (!folder.empty() && folder.back() != u'\\') {
        folder += u'\\';
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        paths.push_back(folder + parts[i]);
    }
    return paths;
}

std::vector<plat::WString> ChoosePlaylistFiles(plat::ui::Hwnd owner, const plat::WString& title) {
    const plat::WString filter = FilterForDialog(kPlaylistFileFilter);
    auto buffer = std::make_unique<char16_t[]>(kPlaylistFileBufferUnits);
    plat::ui::OpenFileName ofn;
    ofn.owner = owner;
    ofn.filter = filter.c_str();
    ofn.file = buffer.get();
    ofn.maxFile = kPlaylistFileBufferUnits;
    ofn.title = title.c_str();
    ofn.flags = plat::ui::OFN_HIDEREADONLY | plat::ui::OFN_OVERWRITEPROMPT |
                plat::ui::OFN_ALLOWMULTISELECT | plat::ui::OFN_EXPLORER;
    if (!plat::ui::GetOpenFileName(&ofn)) {
        // When the selection does not fit the buffer, the failure is only logged and no file is
        // added.
        if (plat::ui::CommDlgExtendedError() == plat::ui::FNERR_BUFFERTOOSMALL) {
            plat::OutputDebugString("playlists: too many files chosen at once; nothing added");
        }
        return {};
    }
    return ChosenPaths(buffer.get(), kPlaylistFileBufferUnits);
}

plat::WString ChoosePlaylistFolder(plat::ui::Hwnd owner, const plat::WString& title) {
    char16_t display[260] = {};
    plat::ui::BrowseInfo info;
    info.owner = owner;
    info.displayName = display;
    info.title = title.c_str();
    info.flags = plat::ui::BIF_RETURNONLYFSDIRS | plat::ui::BIF_NEWDIALOGSTYLE;
    const plat::ui::ItemIdList list = plat::ui::SHBrowseForFolder(&info);
    // A null id list means the browser was cancelled; the caller checks for the empty string this
    // returns.
    if (list == 0) {
        return {};
    }
    char16_t path[260] = {};
    const bool ok = plat::ui::SHGetPathFromIDList(list, path);
    // The id list is freed whether or not the path lookup worked, and a failed lookup yields an
    // empty string.
    plat::ui::CoTaskMemFreeIdList(list);
    return ok ? plat::WString(path) : plat::WString();
}
