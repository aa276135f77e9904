// What both bridge benchmarks need: a temporary root for the named objects,
// the stand-in player copied into a working path, and a client opened on it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "swfbridge/swfbridge.h"

class BenchPlayer {
public:
    BenchPlayer() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vxt-swfbridge-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
            setenv("VXT_ROOT", root_.c_str(), 1);
            std::filesystem::create_directories(root_ / "player" / "xulrunner-win32" / "bin");
            std::filesystem::copy_file(FLASH_PLAYER_STANDIN,
                                       root_ / "player" / "duvovuraru-rid32.exe");
        }
    }
    ~BenchPlayer() {
        if (client_ != nullptr) {
            FlashClose(client_);
        }
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Opens a client of `width` x `height` (rows four bytes a pixel) with the
    // stand-in's own options; null when that fails.
    FlashClient* Open(int width, int height,
                      const std::vector<std::pair<std::string, std::string>>& options,
                      FlashClientCallback* callback = nullptr) {
        client_ = FlashCreate(4 * width);
        FlashSetWorkingPath(client_, (root_ / "player").c_str());
        FlashSetCallback(client_, callback);
        std::vector<std::pair<std::string, std::string>> all = {{"width", std::to_string(width)},
                                                                {"height", std::to_string(height)}};
        all.insert(all.end(), options.begin(), options.end());
        std::vector<const char*> names;
        std::vector<const char*> values;
        for (const auto& [name, value] : all) {
            names.push_back(name.c_str());
            values.push_back(value.c_str());
        }
        if (!FlashOpen(client_, static_cast<int>(names.size()), names.data(), values.data())) {
            std::fprintf(stderr, "cannot open the stand-in player\n");
            return nullptr;
        }
        return client_;
    }

private:
    std::filesystem::path root_;
    FlashClient* client_ = nullptr;
};
