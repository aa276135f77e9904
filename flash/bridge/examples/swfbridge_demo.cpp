// swfbridge_demo FOLDER: opens a 320 x 240 Flash client on the stand-in
// player (copied into FOLDER/player), pulls frames for a second while it
// prints every callback, and writes the last frame as FOLDER/frame.png.
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "swfbridge/swfbridge.h"
#include "text_callback.h"

namespace fs = std::filesystem;

namespace {

// Prints each callback text given to Line and counts NewFrame calls; every callback but OnNewFrame
// comes on the bridge's reply-reader thread, so the mutex keeps printed lines whole.
class PrintingCallback : public TextCallback {
public:
    int frames() const { return frames_; }

protected:
    void Line(const std::string& call) override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::printf("  callback: %s\n", call.c_str());
        std::fflush(stdout);
    }
    // OnNewFrame comes on the thread that calls FlashUpdate.
    void NewFrame() override { ++frames_; }

private:
    std::mutex mutex_;
    // Changed and read only on the main thread that calls FlashUpdate, so it needs no lock.
    int frames_ = 0;
};

// Wraps the copied pixels without copying them; RGB24 reads 32 bits a pixel and ignores the top
// byte. A stride cairo rejects leaves the surface in error, so the write fails and this returns
// false.
bool WritePng(const fs::path& path, const std::vector<unsigned char>& pixels, int width, int height,
              int pitch) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24, width, height, pitch);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: swfbridge_demo FOLDER\n");
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    const fs::path player = folder / "player";
    fs::create_directories(player / "xulrunner-win32" / "bin");
    // Stored under the name the bridge launches, replacing a copy from an earlier run.
    fs::copy_file(FLASH_PLAYER_STANDIN, player / "duvovuraru-rid32.exe",
                  fs::copy_options::overwrite_existing);
    const fs::path script = folder / "replies.txt";
    // Passed to the player as standin_replies; START, DURATION, CONFIG and the like are the reply
    // words the header maps to callback slots.
    std::ofstream(script) << "START\nDURATION 90\nCANPAUSE 1\nCONFIG 320 240\n@sleep 300\n"
                             "TIME 1\nPROGRESS 33\n@sleep 300\nTIME 2\nPROGRESS 66\n"
                             "NOTIFY level clear 1\n@wait STOP\nEND\n";

    PrintingCallback callback;
    // 320 pixels of 4 bytes give a 1280-byte row.
    FlashClient* client = FlashCreate(320 * 4);
    FlashSetWorkingPath(client, player.c_str());
    // Set before FlashOpen so the reply reader has a callback for the first reply instead of
    // waiting.
    FlashSetCallback(client, &callback);
    const std::string replies = script.string();
    const std::string log = (folder / "player.log").string();
    // Every pair goes unquoted onto the player's command line, so these paths must hold no blanks.
    const char* names[] = {"width", "height", "standin_replies", "standin_log"};
    const char* values[] = {"320", "240", replies.c_str(), log.c_str()};
    std::printf("FlashOpen (320 x 240) on %s\n", player.c_str());
    // The bridge prints its reason without a line end, hence the leading line feed.
    if (!FlashOpen(client, 4, names, values)) {
        std::printf("\nFlashOpen failed\n");
        return 1;
    }

    std::vector<unsigned char> frame;
    int width = 0;
    int height = 0;
    int pitch = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
        // Waits up to 50000 µs, 50 ms, for a new frame, then calls OnNewFrame.
        FlashUpdate(client, 50000);
        if (!FlashLockImage(client)) {
            continue;
        }
        width = FlashGetWidth(client);
        height = FlashGetHeight(client);
        pitch = FlashGetPitch(client);
        const auto* pixels = static_cast<const unsigned char*>(FlashGetImage(client));
        // Copies pitch × height bytes, 1280 × 240 = 307200 here, so the frame outlives the unlock
        // and the close.
        frame.assign(pixels, pixels + static_cast<size_t>(pitch) * static_cast<size_t>(height));
        FlashUnlockImage(client);
    }
    FlashClose(client);

    // The first pixel's low 24 bits, its first three bytes taken lowest first; 0 when nothing was
    // copied.
    std::printf("%d frame updates; last frame %d x %d, number %u\n", callback.frames(), width,
                height, frame.size() >= 4 ? (frame[0] | frame[1] << 8 | frame[2] << 16) : 0u);
    const fs::path png = folder / "frame.png";
    if (frame.empty() || !WritePng(png, frame, width, height, pitch)) {
        std::printf("no frame to write\n");
        return 1;
    }
    std::printf("wrote %s\n", png.c_str());
    return 0;
}
