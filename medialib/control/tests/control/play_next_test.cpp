// "Play next" by play mode and position, with the exact log lines, what
// the player window receives and where the playing mark ends.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "mlc/media_tree_list.h"
#include "mls/settings/profile_write.h"
#include "mls/settings/setting.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/ui/message.h"
#include "platform/ui/message_ids.h"
#include "platform/ui/window.h"

using namespace plat;

namespace {

// One WM_COPYDATA message the fake player window got: its data code and a copy of its payload, or
// an empty string when the payload pointer is null.
struct Received {
    uint32_t code;
    std::string bytes;
};
// Global because the window procedure is a plain function with no object to write to; SetUp and
// every case clear it, so only the messages of the current OnPlayNext call are checked.
std::vector<Received> g_received;

// Records each WM_COPYDATA and answers it with 1; every other message goes to the default
// procedure.
ui::LResult PlayerProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam, ui::LParam lParam) {
    if (message == ui::WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const ui::CopyData*>(lParam);
        g_received.push_back({static_cast<uint32_t>(copy->data),
                              copy->bytes != nullptr
                                  ? std::string(static_cast<const char*>(copy->bytes), copy->size)
                                  : std::string()});
        return 1;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

// Builds Root > list > three playlist entries, logs to a file in the data folder, starts the
// tree's post thread and points the tree at a hidden player window whose messages land in
// g_received.
class PlayNext : public ::testing::Test {
protected:
    void SetUp() override {
        theSetting.Init();
        // Statistics go to a closed loopback port.
        WriteProfileString(u"Hosts", u"StatisticsHost", u"127.0.0.1:9", mlc::kIniFile);
        // The log is opened before SetLog hands it to the tree, so the tree writes to an open file
        // from its first line.
        tree_ = std::make_unique<CMediaTreeList>();
        logPath_ = Utf16ToUtf8(theSetting.m_strDataFolder) + "\\play_next_log.txt";
        log_.Open(Utf8ToUtf16(logPath_).c_str());
        tree_->SetLog(&log_);
        tree_->m_PostTask.StartThread(nullptr);

        ui::WindowClassOptions options;
        options.name = "PlayNextPlayer";
        options.procedure = &PlayerProc;
        ui::RegisterClass(options);
        ui::CreateWindowOptions window;
        window.className = "PlayNextPlayer";
        window.style = ui::WS_POPUP;
        // WS_POPUP without WS_VISIBLE: the window is never shown and serves only as the target of
        // the tree's messages.
        player_ = ui::CreateWindowEx(window);
        tree_->SetPlayerWnd(player_);
        g_received.clear();

        root_ = tree_->InsertItem(u"Root", nullptr, nullptr, nullptr, TRUE, FALSE);
        list_ = tree_->InsertNode(u"list", kNodePlaylist, nullptr, root_);
        // entries_[0], [1] and [2] hold C:\m\1.mp3, 2.mp3 and 3.mp3 in that order; the cases below
        // index them this way.
        for (int i = 1; i <= 3; ++i) {
            entries_.push_back(AddEntry(list_, i));
        }
    }
    void TearDown() override {
        // Clears the random source the random-play test sets, so it does not carry into later
        // tests.
        SetRandomSource({});
        // The post thread is asked to exit and waited for, up to 1000 ms, before the nodes are
        // freed and the tree is destroyed.
        tree_->m_PostTask.RequestExit();
        tree_->m_PostTask.StopThread(nullptr, 1000);
        FreeAll(root_);
        tree_.reset();
        log_.Close();
        ui::DestroyWindow(player_);
    }

    // The media record is owned by records_ for the fixture's lifetime; the node gets the raw
    // pointer. For n = 2 the path is C:\m\2.mp3.
    HTREELISTITEM AddEntry(HTREELISTITEM parent, int n) {
        auto* media = new tagLocalMedia;
        media->path = u"C:\\m\\" + Utf8ToUtf16(std::to_string(n)) + u".mp3";
        records_.emplace_back(media);
        return tree_->InsertNode(u"entry", kNodePlaylistEntry, media, parent);
    }
    // Depth first: every child's data is freed before the data of the item itself.
    void FreeAll(HTREELISTITEM item) {
        for (HTREELISTITEM child = tree_->GetChildItem(item); child != nullptr;
             child = tree_->GetNextSiblingItem(child)) {
            FreeAll(child);
        }
        tree_->FreeItemData(tree_->GetNodeData(item));
    }
    // Plays `item` as the host's double click would have.
    void Played(HTREELISTITEM item) { tree_->SetCurrentPlayItem(tree_->GetNodeData(item), item); }
    // Reads the whole log as bytes, converts it from the ANSI code page to UTF-8 and splits it on
    // '\n'. A file "a\r\nb\r\n" gives {"a", "b"}.
    std::vector<std::string> LogLines() {
        std::ifstream in(*ToNativePathUtf8(logPath_), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::vector<std::string> lines;
        std::string line;
        std::istringstream split(AnsiToUtf8(all.str()));
        while (std::getline(split, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();  // the log file ends its lines as text files do
            }
            lines.push_back(line);
        }
        return lines;
    }
    // The payload of the first WM_LIST_PLAY_URL with its last byte dropped, so it compares to the
    // plain path; empty when no such message arrived.
    std::string PlayedPath() {
        for (const Received& r : g_received) {
            if (r.code == WM_LIST_PLAY_URL) {
                return r.bytes.substr(0, r.bytes.size() - 1);
            }
        }
        return {};
    }

    std::unique_ptr<CMediaTreeList> tree_;
    CLogFile log_;
    std::string logPath_;
    ui::Hwnd player_{};
    HTREELISTITEM root_ = nullptr;
    HTREELISTITEM list_ = nullptr;
    std::vector<HTREELISTITEM> entries_;
    std::vector<std::unique_ptr<tagLocalMedia>> records_;
};

// The prefix every failure line in the log starts with; the reason follows it.
const std::string kFailed = "[PLAY_NEXT] OnPlayNext失败， 原因：";

// Each case gives the mode, the index of the entry played last, the path expected to play (empty
// for none) and the exact log. For example, mode 20 after the last entry plays the first one,
// while mode 4 after the last entry finds no next item and logs a reason before its summary line.
TEST_F(PlayNext, ModeAndPositionDecideWhatPlaysAndWhatIsLogged) {
    const struct {
        int32_t mode;
        int last;  // index into the entries
        const char* playedPath;
        std::vector<std::string> log;
    } cases[] = {
        {20, 2, "C:\\m\\1.mp3", {"[PLAY_NEXT] OnPlayNext\tbSucceedPlayed:1 m_PlayMode:20"}},
        {4, 0, "C:\\m\\2.mp3", {"[PLAY_NEXT] OnPlayNext\tbSucceedPlayed:1 m_PlayMode:4"}},
        {4,
         2,
         "",
         {kFailed + "play_mode_orderplay hNextItem==NULL",
          "[PLAY_NEXT] OnPlayNext\tbSucceedPlayed:0 m_PlayMode:4"}},
        {2, 1, "C:\\m\\2.mp3", {"[PLAY_NEXT] OnPlayNext\tbSucceedPlayed:1 m_PlayMode:2"}},
        {1 | 4, 0, "", {"[PLAY_NEXT] OnPlayNext\tbSucceedPlayed:0 m_PlayMode:5"}},
        {0x10, 0, "", {"[PLAY_NEXT] OnPlayNext\tbSucceedPlayed:0 m_PlayMode:16"}},
    };
    for (const auto& c : cases) {
        // Each case reopens the log, so that case's own lines are the ones compared.
        log_.Open(Utf8ToUtf16(logPath_).c_str());
        g_received.clear();
        // The combined mode 1 | 4 is logged as 5 and 0x10 as 16; neither plays anything here.
        tree_->m_PlayMode = c.mode;
        Played(entries_[c.last]);
        tree_->OnPlayNext();
        EXPECT_EQ(LogLines(), c.log) << "mode " << c.mode;
        EXPECT_EQ(PlayedPath(), c.playedPath) << "mode " << c.mode;
        // A played case expects exactly two messages, the address and then WM_LIST_PLAY_URL_DONE,
        // with the new current item marked playing = 1. A failed case expects no message and no
        // current item.
        if (*c.playedPath != '\0') {
            ASSERT_EQ(g_received.size(), 2u);
            EXPECT_EQ(g_received[1].code, WM_LIST_PLAY_URL_DONE);
            ASSERT_NE(tree_->GetCurrentPlayItem(), nullptr);
            EXPECT_EQ(tree_->GetCurrentPlayItem()->playing, 1);
        } else {
            EXPECT_TRUE(g_received.empty());
            EXPECT_EQ(tree_->GetCurrentPlayItem(), nullptr) << "the playing mark is cleared";
        }
    }
}

// In mode 8, starting from entries_[0], the draws 0 and 0 name the entry just played and are drawn
// again; the draw 2 picks 3.mp3. Exactly three draws are taken.
TEST_F(PlayNext, RandomPlayDrawsAgainOnTheLastItemAndReplaysAnOnlyChild) {
    tree_->m_PlayMode = 8;
    // The source answers the last played entry twice before the third.
    std::vector<int> draws{0, 0, 2};
    size_t next = 0;
    // Draws are read modulo the list's size, so an extra draw repeats the list instead of reading
    // past its end.
    SetRandomSource([&] { return draws[next++ % draws.size()]; });
    Played(entries_[0]);
    tree_->OnPlayNext();
    EXPECT_EQ(PlayedPath(), "C:\\m\\3.mp3");
    EXPECT_EQ(next, 3u);

    // A playlist with one entry: playing next from it plays that same entry again instead of
    // drawing without end.
    HTREELISTITEM single = tree_->InsertNode(u"single", kNodePlaylist, nullptr, root_);
    HTREELISTITEM only = AddEntry(single, 9);
    g_received.clear();
    Played(only);
    tree_->OnPlayNext();
    EXPECT_EQ(PlayedPath(), "C:\\m\\9.mp3") << "an only child plays again, the draw ends";
}

TEST_F(PlayNext, FailuresOfTheLastItemAreLoggedAndFreedDataIsForgotten) {
    // Nothing has been played yet, so the log gives as its reason that neither the last item nor
    // its data is held.
    tree_->OnPlayNext();
    EXPECT_EQ(LogLines(), std::vector<std::string>{kFailed + "!m_LastPlayItem.hLastPlayItem && "
                                                             "!m_LastPlayItem.pItemData"});

    // A song has no address of its own here: single cycle logs it.
    log_.Open(Utf8ToUtf16(logPath_).c_str());
    // A song node with null data under Root; in mode 2 the reason is the empty address, and the
    // playing mark is cleared.
    HTREELISTITEM song = tree_->InsertNode(u"song", kNodeSong, nullptr, root_);
    tree_->m_PlayMode = 2;
    Played(song);
    tree_->OnPlayNext();
    EXPECT_EQ(LogLines()[0], kFailed + "play_mode_singlecycle szUrl为空");
    EXPECT_EQ(tree_->GetCurrentPlayItem(), nullptr);

    // Freeing the last played node's data forgets it (no dangling pointer).
    Played(entries_[1]);
    // The data is detached from the node with SetItemData before it is freed. Freeing it must
    // clear both fields of m_LastPlayItem, so the next OnPlayNext logs the same reason as with
    // nothing played.
    tagMediaItemData* data = tree_->GetNodeData(entries_[1]);
    tree_->SetItemData(entries_[1], nullptr, FALSE);
    tree_->FreeItemData(data);
    EXPECT_EQ(tree_->GetCurrentPlayItem(), nullptr);
    EXPECT_EQ(tree_->m_LastPlayItem.pItemData, nullptr);
    EXPECT_EQ(tree_->m_LastPlayItem.hLastPlayItem, nullptr);
    log_.Open(Utf8ToUtf16(logPath_).c_str());
    tree_->OnPlayNext();
    EXPECT_EQ(LogLines()[0], kFailed +
                                 "!m_LastPlayItem.hLastPlayItem && "
                                 "!m_LastPlayItem.pItemData");
}

}  // namespace
