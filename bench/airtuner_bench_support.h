// What the tuning library's benchmarks share: a root of their own for the
// pipe, and the host's end of the pipe.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dvb_ts_out.h"
#include "platform/named_pipe.h"

namespace airtuner_bench {

using Clock = std::chrono::steady_clock;

// A temporary VXT_ROOT, so the pipe and its folder belong to this run alone.
class ScopedRoot {
public:
    ScopedRoot() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "airtuner-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_root = pattern;
            setenv("VXT_ROOT", m_root.c_str(), 1);
        }
    }
    ~ScopedRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::string m_root;
};

// The host's end of "\\.\Pipe\vxt_dtv_pipe": reads everything on a thread
// of its own, counts the bytes, and notes when the first packet of a watched
// PID arrives.
class PipeHost {
public:
    explicit PipeHost(CDVBTsOutPipe& output) {
        m_client = plat::NamedPipeClient::Connect("\\\\.\\Pipe\\vxt_dtv_pipe", 2000,
                                                  plat::PipeAccess::Outbound);
        while (m_client && !output.IsConnected()) {
            std::this_thread::yield();
        }
        if (m_client) {
            m_thread = std::thread([this] { Read(); });
        }
    }
    ~PipeHost() {
        if (m_client) {
            m_client->Close();
            m_thread.join();
        }
    }
    bool Ok() const { return m_client != nullptr; }
    uint64_t Bytes() const { return m_bytes; }

    // Notes the arrival of the first packet of `pid` from now on.
    void Watch(uint16_t pid) {
        m_arrived = Clock::time_point{};
        m_watch = pid;
    }
    // Waits for it; its arrival time.
    Clock::time_point Arrival() const {
        while (m_arrived.load() == Clock::time_point{}) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return m_arrived.load();
    }

private:
    void Read() {
        std::vector<uint8_t> buffer(256 * 1024 + 188);
        size_t held = 0;  // a packet that the last read split
        for (;;) {
            size_t read = 0;
            if (m_client->Read(buffer.data() + held, buffer.size() - held, &read) !=
                    plat::PipeStatus::Ok ||
                read == 0) {
                return;
            }
            m_bytes += read;
            const size_t total = held + read;
            size_t at = 0;
            for (; at + 188 <= total; at += 188) {
                const auto pid =
                    static_cast<uint16_t>((buffer[at + 1] & 0x1F) << 8 | buffer[at + 2]);
                if (pid == m_watch.load() && m_arrived.load() == Clock::time_point{}) {
                    m_arrived = Clock::now();
                }
            }
            held = total - at;
            std::memmove(buffer.data(), buffer.data() + at, held);
        }
    }

    std::unique_ptr<plat::NamedPipeClient> m_client;
    std::thread m_thread;
    std::atomic<uint64_t> m_bytes{0};
    std::atomic<uint16_t> m_watch{0xFFFF};
    std::atomic<Clock::time_point> m_arrived{};
};

}  // namespace airtuner_bench
