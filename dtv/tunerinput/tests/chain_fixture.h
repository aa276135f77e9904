// The plug-in's chain in one process over the simulated devices: a prompt
// answerer that keeps every message box text, and a module with the
// simulator configured for the case.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/bda/sim_device.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_box.h"

namespace tunerfeed_test {

// Answers every prompt of the process with OK and keeps its text.
class PromptAnswerer {
public:
    PromptAnswerer() {
        m_thread = std::thread([this] {
            auto automation = plat::ui::LocalAutomation();
            std::vector<plat::ui::Hwnd> answered;
            while (!m_stop.load()) {
                for (const auto& prompt : automation->ListPrompts()) {
                    if (std::find(answered.begin(), answered.end(), prompt.window) !=
                        answered.end()) {
                        continue;
                    }
                    answered.push_back(prompt.window);
                    {
                        std::lock_guard lock(m_mutex);
                        m_texts.push_back(prompt.text);
                    }
                    automation->AnswerPrompt(prompt.window, plat::ui::IDOK);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~PromptAnswerer() {
        m_stop = true;
        m_thread.join();
    }
    // The texts shown so far, in order.
    std::vector<std::string> Texts() {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

inline std::string RootPath(const std::string& name) {
    const char* root = std::getenv("VXT_ROOT");
    return (std::filesystem::path(root != nullptr ? root : "/tmp") / name).string();
}

inline std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = RootPath(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The simulator with a cable tuner "Sim Cable" (2 receiver components), a
// terrestrial "Sim Terrestrial" and a satellite "Sim Satellite", plus
// `extra` lines.
inline void ConfigureSim(const std::string& extra = {}) {
    std::string error;
    ASSERT_TRUE(
        plat::bda::sim::Configure("tuner = Sim Cable | dvbc | 2\n"
                                  "tuner = Sim Terrestrial | dvbt | 0\n"
                                  "tuner = Sim Satellite | dvbs | 1\n" +
                                      extra,
                                  &error))
        << error;
}

inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tunerfeed_test
