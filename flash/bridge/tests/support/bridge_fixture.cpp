#include "bridge_fixture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

void BridgeFixture::SetUp() {
    root_ = fs::path(std::getenv("VXT_ROOT"));
    playerFolder_ = root_ / "player";
    fs::create_directories(playerFolder_ / "xulrunner-win32" / "bin");
    fs::copy_file(FLASH_PLAYER_STANDIN, playerFolder_ / "duvovuraru-rid32.exe");
}

void BridgeFixture::TearDown() {
    for (FlashClient* client : clients_) {
        FlashClose(client);
    }
}

FlashClient* BridgeFixture::NewClient(int destPitch) {
    FlashClient* client = FlashCreate(destPitch);
    FlashSetWorkingPath(client, playerFolder_.c_str());
    clients_.push_back(client);
    return client;
}

bool BridgeFixture::Open(FlashClient* client,
                         std::vector<std::pair<std::string, std::string>> parameters,
                         const std::vector<std::string>& replies,
                         std::vector<std::pair<std::string, std::string>> extra) {
    // Post-increment, so the first Open uses 0 and writes player-0.log and replies-0.txt.
    const int index = opened_++;
    parameters.emplace_back("standin_log",
                            (root_ / ("player-" + std::to_string(index) + ".log")).string());
    if (!replies.empty()) {
        const fs::path script = root_ / ("replies-" + std::to_string(index) + ".txt");
        std::ofstream out(script);
        for (const std::string& line : replies) {
            out << line << "\n";
        }
        parameters.emplace_back("standin_replies", script.string());
    }
    for (auto& option : extra) {
        parameters.push_back(std::move(option));
    }
    // names and values point into the strings of parameters, which is not changed again before
    // FlashOpen returns.
    std::vector<const char*> names;
    std::vector<const char*> values;
    for (const auto& [name, value] : parameters) {
        names.push_back(name.c_str());
        values.push_back(value.c_str());
    }
    return FlashOpen(client, static_cast<int>(names.size()), names.data(), values.data());
}

std::vector<std::string> BridgeFixture::Log(int index) const {
    std::ifstream in(root_ / ("player-" + std::to_string(index) + ".log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool BridgeFixture::WaitForLogLine(const std::string& line, int index, int timeoutMs) const {
    // Polls every 10 ms and re-reads the whole log each round; the default 10000 ms gives 1000
    // rounds.
    for (int i = 0; i < timeoutMs / 10; ++i) {
        for (const std::string& logged : Log(index)) {
            if (logged == line) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<std::string> BridgeFixture::Commands(int index) const {
    std::vector<std::string> commands;
    for (const std::string& line : Log(index)) {
        // rfind from position 0 matches only at the start of the line; substr(8) drops the 8
        // characters of "command ".
        if (line.rfind("command ", 0) == 0) {
            commands.push_back(line.substr(8));
        }
    }
    return commands;
}
