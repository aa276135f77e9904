// Playback from the tree: the address of a node, handing it to the host's
// player window, the playing mark, the play modes and "play next"; the
// play statistics and the debug log.
#include <cmath>
#include <ctime>
#include <vector>

#include "mlc/media_tree_list.h"
#include "mls/settings/profile_write.h"
#include "mlsv/engine/url_encode.h"
#include "mlsv/media/media_files.h"
#include "platform/ansi_code_page_number.h"
#include "platform/multibyte.h"
#include "platform/random.h"
#include "platform/ui/message.h"

using namespace plat;

namespace {

// The shared prefix of every failure line that OnPlayNext writes to the debug log.
constexpr char16_t kPlayNextFailed[] = u"[PLAY_NEXT] OnPlayNext失败， 原因：";

}  // namespace

// Converts to the ANSI code page one character at a time and stops before the next character would
// go past kPlayUrlMaxBytes. An unconvertible character becomes "?". For example, if the limit is
// 10 and 9 bytes are already taken, a 2-byte character ends the loop at 9.
std::string CMediaTreeList::PlayUrlBytes(const WString& url) {
    std::string bytes;
    for (size_t i = 0; i < url.size();) {
        // One character at a time (a surrogate pair stays whole), so the
        // cut never falls inside a double-byte character.
        const size_t units = (url[i] >= 0xD800 && url[i] <= 0xDBFF && i + 1 < url.size()) ? 2 : 1;
        const std::string one =
            WideToMultiByte(kCodePageAnsi, WStringView(url).substr(i, units)).value_or("?");
        if (bytes.size() + one.size() > kPlayUrlMaxBytes) {
            break;
        }
        bytes += one;
        i += units;
    }
    return bytes;
}

// Wraps the code, size and pointer in a WM_COPYDATA block with the tree's window as sender;
// because the send waits for the target, data only has to live for the call. A null target sends
// nothing.
void CMediaTreeList::SendCopyData(HWND target, uint32_t code, const void* data, uint32_t size) {
    if (!target) {
        return;
    }
    ui::CopyData copy;
    copy.data = code;
    copy.size = size;
    copy.bytes = data;
    ui::SendMessage(target, ui::WM_COPYDATA, static_cast<WPARAM>(m_hWnd.value),
                    reinterpret_cast<LPARAM>(&copy));
}

// Only local media and playlist entries carry a playable path in their record; any other type, or
// a missing record, gives an empty string, which callers read as nothing to play.
WString CMediaTreeList::GetPlayUrl(const tagMediaItemData* data) {
    if (data == nullptr || data->record == nullptr) {
        return {};
    }
    if (data->type == kNodeLocalMedia || data->type == kNodePlaylistEntry) {
        return static_cast<const tagLocalMedia*>(data->record)->path;
    }
    return {};
}

void CMediaTreeList::PlayUrl(const WString& url) {
    const std::string bytes = PlayUrlBytes(url);
    // The size includes the terminator. A second, empty message follows to mark the end of the
    // address.
    SendCopyData(m_hPlayerWnd, WM_LIST_PLAY_URL, bytes.c_str(),
                 static_cast<uint32_t>(bytes.size() + 1));
    SendCopyData(m_hPlayerWnd, WM_LIST_PLAY_URL_DONE, nullptr, 0);
}

void CMediaTreeList::StopPlay() {
    SendCopyData(m_hPlayerWnd, WM_LIST_PLAY_STOP, nullptr, 0);
    // Both arguments are null, so the playing mark is cleared but m_LastPlayItem keeps the last
    // node, and play next can still go on from it.
    SetCurrentPlayItem(nullptr, nullptr);
}

void CMediaTreeList::SetCurrentPlayItem(tagMediaItemData* data, HTREELISTITEM item) {
    // The old flag is cleared before the new one is set, so at most one item this method marked is
    // flagged as playing. A null item or data leaves m_LastPlayItem as it was.
    if (m_pCurrentPlayItem != nullptr) {
        m_pCurrentPlayItem->playing = 0;
    }
    m_pCurrentPlayItem = data;
    if (data != nullptr) {
        data->playing = 1;
    }
    if (m_hWnd) {
        Invalidate(TRUE);
    }
    if (item != nullptr) {
        m_LastPlayItem.hLastPlayItem = item;
    }
    if (data != nullptr) {
        m_LastPlayItem.pItemData = data;
    }
}

void CMediaTreeList::SetPlayMode(int32_t mode) {
    m_PlayMode = mode;
    const WString text = Utf8ToUtf16(std::to_string(mode));
    // The mode is stored as decimal text; for example, 20 is written as "20".
    WriteProfileString(mlc::kSectionCommon, u"PlayMode", text.c_str(), mlc::kIniFile);
}

void CMediaTreeList::PlayNode(tagMediaItemData* data, HTREELISTITEM item, const WString& url,
                              BOOL* played) {
    // The order is play, mark, then report play type 1. The flag is set only after all three
    // steps.
    PlayUrl(url);
    SetCurrentPlayItem(data, item);
    ReportLocalPlay(url, 1);
    *played = TRUE;
}

void CMediaTreeList::OnPlayNext() {
    // Fails only when neither a node handle nor its data has been remembered.
    if (m_LastPlayItem.hLastPlayItem == nullptr && m_LastPlayItem.pItemData == nullptr) {
        WriteLog(WString(kPlayNextFailed) +
                 u"!m_LastPlayItem.hLastPlayItem && !m_LastPlayItem.pItemData\n");
        return;
    }
    HTREELISTITEM last = m_LastPlayItem.hLastPlayItem;
    // A stale handle is replaced by searching the tree for the remembered data; if both are gone,
    // nothing is played.
    if (last == nullptr || !IsValidItem(last)) {
        last = m_LastPlayItem.pItemData != nullptr ? FindItemByData(m_LastPlayItem.pItemData)
                                                   : nullptr;
        if (last == nullptr) {
            WriteLog(WString(kPlayNextFailed) + u"hLastItem找不到这个Item\n");
            return;
        }
    }
    BOOL played = FALSE;
    // The mode bits are tested in order 0x01, 0x02, 0x04, 0x08, so the first set bit wins; for
    // example, 0x06 plays single cycle.
    if (m_PlayMode & 0x01) {
        // Single play: nothing follows.
    } else if (m_PlayMode & 0x02) {
        // Single cycle plays the last node's own data: the stored pointer
        // may name a node that is gone.
        tagMediaItemData* data = GetNodeData(last);
        const WString url = GetPlayUrl(data);
        if (url.empty()) {
            WriteLog(WString(kPlayNextFailed) + u"play_mode_singlecycle szUrl为空\n");
        } else {
            PlayNode(data, last, url, &played);
        }
    } else if (m_PlayMode & 0x04) {
        // Order play moves to the next sibling. When it runs off the end and 0x10 is set, it wraps
        // to the parent's first child: the third of three children under mode 0x14 leads to the
        // first, while under 0x04 alone it logs and stops.
        HTREELISTITEM next = GetNextSiblingItem(last);
        if (next == nullptr && (m_PlayMode & 0x10)) {
            next = GetChildItem(GetParentItem(last));
        }
        tagMediaItemData* data = GetNodeData(next);
        if (next == nullptr) {
            WriteLog(WString(kPlayNextFailed) + u"play_mode_orderplay hNextItem==NULL\n");
        } else if (data == nullptr) {
            WriteLog(WString(kPlayNextFailed) + u"play_mode_orderplay pData = NULL\n");
        } else if (const WString url = GetPlayUrl(data); url.empty()) {
            WriteLog(WString(kPlayNextFailed) + u"play_mode_orderplay szUrl为空\n");
        } else {
            PlayNode(data, next, url, &played);
        }
    } else if (m_PlayMode & 0x08) {
        // Random play draws from all children of the last node's parent. A node without a parent
        // yields an empty list.
        std::vector<HTREELISTITEM> items;
        if (HTREELISTITEM parent = GetParentItem(last); parent != nullptr) {
            for (HTREELISTITEM child = GetChildItem(parent); child != nullptr;
                 child = GetNextSiblingItem(child)) {
                items.push_back(child);
            }
        }
        if (items.empty()) {
            WriteLog(WString(kPlayNextFailed) + u"play_mode_randomplay vItems.size() == 0\n");
        } else {
            // The generator is reseeded from the current time on each call.
            Srand(static_cast<uint32_t>(std::time(nullptr)));
            HTREELISTITEM pick = items[static_cast<size_t>(Rand()) % items.size()];
            // With another child to choose, the last played one is drawn
            // again; an only child is played again.
            while (items.size() > 1 && pick == m_LastPlayItem.hLastPlayItem) {
                pick = items[static_cast<size_t>(Rand()) % items.size()];
            }
            tagMediaItemData* data = GetNodeData(pick);
            if (data == nullptr) {
                WriteLog(WString(kPlayNextFailed) + u"play_mode_randomplay pData == NULL \n");
            } else if (const WString url = GetPlayUrl(data); url.empty()) {
                WriteLog(WString(kPlayNextFailed) + u"play_mode_randomplay szUrl为空\n");
            } else {
                PlayNode(data, pick, url, &played);
            }
        }
    }
    WriteLog(u"[PLAY_NEXT] OnPlayNext\tbSucceedPlayed:" + Utf8ToUtf16(std::to_string(played)) +
             u" m_PlayMode:" + Utf8ToUtf16(std::to_string(m_PlayMode)) + u"\n");
    // Every failure path leaves the flag FALSE, so the playing mark is cleared while
    // m_LastPlayItem keeps the position.
    if (!played) {
        SetCurrentPlayItem(nullptr, nullptr);
    }
}

// Plays the address ChooseSongUrl picks and reports play type 5. When there is no data, record or
// address, the current mark is left untouched.
void CMediaTreeList::PlaySong(HTREELISTITEM song) {
    tagMediaItemData* data = GetNodeData(song);
    if (data == nullptr || data->record == nullptr) {
        return;
    }
    const WString url = ChooseSongUrl(song);
    if (url.empty()) {
        return;
    }
    PlayUrl(url);
    SetCurrentPlayItem(data, song);
    ReportLocalPlay(url, 5);
}

void CMediaTreeList::ReportLocalPlay(const WString& path, int32_t playType) {
    // Only the part after the last backslash is reported; for example, "C:\music\a.mp3" gives
    // "a.mp3", and a path with no backslash is used whole.
    const size_t slash = path.rfind(u'\\');
    WString name = slash == WString::npos ? path : path.substr(slash + 1);
    // The file type is decided on the raw name, before encoding changes it.
    const int32_t fileType = IsMusicFile(name) ? 1 : 0;
    UrlEncode(name);
    const WString request = u"/action/local_play.php?cid=" + GetClientId() + u"&clt=" +
                            GetClientName() + u"&ftype=" + Utf8ToUtf16(std::to_string(fileType)) +
                            u"&fname=" + name + u"&ptype=" + Utf8ToUtf16(std::to_string(playType)) +
                            u"&acp=" + Utf8ToUtf16(std::to_string(GetACP()));
    m_PostTask.Post(StatisticsHost().c_str(), request.c_str());
}

void CMediaTreeList::WriteLog(const WString& text) {
    // Log lines are dropped while no log is attached.
    if (m_pLog != nullptr) {
        m_pLog->Write(text.c_str());
    }
}
