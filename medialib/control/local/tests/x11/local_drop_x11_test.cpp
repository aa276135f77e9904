// Files dragged from the desktop's file manager onto the media list of the
// control's host, shown on an X server of the test's own: the list adds
// them as media (the rows appear).
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "helpers/xdnd_source.h"
#include "helpers/xvfb_server.h"
#include "platform/paths.h"

namespace {

// "file://" and the path, every byte outside the unreserved set escaped.
std::string FileUri(const std::string& path) {
    // Keeps letters, digits and / - _ . ~ and writes every other byte as %XX; each byte of a
    // multibyte UTF-8 character is escaped on its own, and a space becomes %20.
    std::string uri = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            // Three characters plus the terminator fit the four-byte buffer.
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

template <typename F>
bool WaitFor(F done, int seconds = 20) {
    // Polls done every 50 ms and returns false once the deadline passes without it becoming true.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST(LocalDropX11, FilesDraggedFromTheDesktopBecomeRows) {
    ui_test::XvfbServer server;
    // Stops the test when the server has no display name.
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    server.UseForThisProcess();
    ui_test::XClient client(server.display());

    const std::string song = "邓丽君 - 月亮代表我的心.mp3";
    const std::string show = "Heroes S01E01.rm";
    std::vector<std::string> log;
    int status = -1;
    std::thread host([&] {
        // The host gets the media folder and both file names to wait for as rows, and is then
        // asked to print its drawn rows; 2>&1 keeps its error output in the log as well.
        std::string line = std::string("'") + REELBOX_HOST +
                           "' 'mediafolder:C:\\Media' 'waitrow:" + song + "' 'waitrow:" + show +
                           "' drawnrows 2>&1";
        FILE* out = popen(line.c_str(), "r");
        // A failed popen leaves status at -1, which fails the check after the join.
        if (out == nullptr) {
            return;
        }
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), out) != nullptr) {
            log.emplace_back(buffer.data());
        }
        status = pclose(out);
    });

    // The host's files written and its window on the server.
    const std::string folder = plat::ToNativePathUtf8("C:\\Media").value_or("");
    xcb_window_t window = 0;
    const bool ready = WaitFor([&] {
        window = client.FindByTitle("Reelbox host");
        return window != 0 && std::filesystem::exists(folder + "/" + song) &&
               std::filesystem::exists(folder + "/" + show);
    });
    EXPECT_TRUE(ready);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The window's origin in root coordinates; the drop point is 60,120 inside the window, or
    // 60,120 on the root if the reply fails.
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        client.get(), xcb_translate_coordinates(client.get(), window, client.root(), 0, 0),
        nullptr);
    const int x = place != nullptr ? place->dst_x + 60 : 60;
    const int y = place != nullptr ? place->dst_y + 120 : 120;
    std::free(place);

    // A text/uri-list with one URI per line, each line ended by CRLF.
    const std::string list =
        FileUri(folder + "/" + song) + "\r\n" + FileUri(folder + "/" + show) + "\r\n";
    const ui_test::DragResult drop = ui_test::DragUriList(server.display(), window, x, y, list);
    EXPECT_TRUE(drop.accepted);
    EXPECT_TRUE(drop.finishedAccepted);
    // Waits for the host to exit, so that status and log are complete.
    host.join();
    EXPECT_EQ(status, 0) << "the dropped files never became rows";
    std::string rows;
    for (const std::string& line : log) {
        // When several lines start with "drawnrows", the last one wins.
        if (line.rfind("drawnrows", 0) == 0) {
            rows = line;
        }
    }
    EXPECT_NE(rows.find(song), std::string::npos) << rows;
    EXPECT_NE(rows.find(show), std::string::npos) << rows;
}

}  // namespace
