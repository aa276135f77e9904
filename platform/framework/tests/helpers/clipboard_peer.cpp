// A second process for the clipboard tests:
//   clipboard_peer set <text>        puts the text and a registered format on
//                                    the clipboard
//   clipboard_peer hold <marker> <ms> holds the clipboard, creates <marker>,
//                                    waits, then lets it go
//   clipboard_peer get               prints the clipboard's text
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ui/clipboard.h"

namespace ui = plat::ui;

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "set") == 0) {
        // A name registered first, so this process's numbers differ from the test's.
        ui::RegisterClipboardFormat("PeerOnlyFormat");
        const uint32_t custom = ui::RegisterClipboardFormat("CF_TREELISTITEM");
        if (!ui::OpenClipboard(ui::kNoWindow)) {
            return 2;
        }
        ui::EmptyClipboard();
        const std::u16string text = plat::Utf8ToUtf16(argv[2]);
        const ui::HGlobal block = ui::GlobalAlloc(ui::GHND, (text.size() + 1) * 2);
        std::memcpy(ui::GlobalLock(block), text.data(), text.size() * 2);
        ui::SetClipboardData(ui::CF_UNICODETEXT, block);
        const uint32_t marker = 0xC0FFEE;
        ui::SetClipboardData(custom, ui::GlobalFromBytes(&marker, sizeof marker));
        ui::CloseClipboard();
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "hold") == 0) {
        if (!ui::OpenClipboard(ui::kNoWindow)) {
            return 2;
        }
        std::ofstream(argv[2]) << "held";
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
        ui::CloseClipboard();
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "get") == 0) {
        const auto text = ui::GetClipboardText(ui::kNoWindow);
        if (!text) {
            return 3;
        }
        std::printf("%s", plat::Utf16ToUtf8(*text).c_str());
        return 0;
    }
    return 1;
}
