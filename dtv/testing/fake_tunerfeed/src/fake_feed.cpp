/*
 * Implements a fake tuner input plug-in. A DLL descriptor lists one module descriptor; that
 * descriptor creates input modules, and each module's data buffer reads from a single process-wide
 * Source. Source holds the configuration, the stream position and the pacing counters under one
 * mutex. SetConfig resets all of them, and modules fetch the configuration on every call, so a new
 * one applies to existing modules at once. Non-read calls go to the configuration's log callback.
 * A module serves only while it is open and the global unplug flag is clear.
 */
#include "fake_tunerfeed/fake_feed.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace fake_tunerfeed {
namespace {

// The plug-in's transport-stream buffer holds 79,689 packets.
constexpr uint64_t kBufferBytes = 79689ull * 188;

// Encodes each 16-bit unit as one, two or three UTF-8 bytes for the log lines. For example, 0x3B2
// (below 0x800) becomes 0xCE 0xB2.
std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The stream and its position, shared by every module of the process.
class Source {
public:
    // Zeroes every counter and the position, so the new stream starts at its first byte. A gated
    // config stays closed until Start. A null config makes every Read return 0.
    void Set(std::shared_ptr<FakeFeedConfig> config) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_config = std::move(config);
        m_position = 0;
        m_served = 0;
        m_lost = 0;
        m_dropped = 0;
        m_readIndex = 0;
        m_started = m_config != nullptr && !m_config->gated;
        m_paceStarted = false;
        m_rate = m_config != nullptr ? m_config->bytesPerSecond : 0;
    }

    // Returns a shared_ptr copy, so the caller can keep using the config after the lock is
    // released, even if SetConfig replaces it meanwhile.
    std::shared_ptr<FakeFeedConfig> Config() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_config;
    }

    // The log callback runs without the mutex held. Because std::mutex is not recursive, this lets
    // a callback call back into Source without deadlocking.
    void Log(const std::string& line) {
        std::shared_ptr<FakeFeedConfig> config = Config();
        if (config != nullptr && config->log) {
            config->log(line);
        }
    }

    void Start() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = true;
    }

    // Once pacing has begun, it first banks what the old rate produced up to now and restarts the
    // clock, so the new rate counts only from here. For example, after 2 s at 1,000 B/s from
    // m_produced 0, m_produced becomes 2,000.
    void SetRate(uint64_t rate) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_paceStarted) {
            m_produced = Produced();
            m_paceStart = std::chrono::steady_clock::now();
        }
        m_rate = rate;
    }

    uint64_t Served() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_served;
    }
    uint64_t Lost() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lost;
    }
    int64_t Length() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_config == nullptr) {
            return 0;
        }
        return m_config->loop ? -1 : static_cast<int64_t>(m_config->stream.size());
    }

    // Returns the number of bytes copied. It returns 0 with no config, before Start, for a length
    // of 0 or less, or for an empty stream.
    int Read(uint8_t* buffer, int length) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_config == nullptr || !m_started || length <= 0 || m_config->stream.empty()) {
            return 0;
        }
        const std::vector<uint8_t>& stream = m_config->stream;
        uint64_t want = static_cast<uint64_t>(length);
        if (!m_config->readSizes.empty()) {
            // The sizes cycle through a counter kept across reads, and a negative size counts as
            // 0. With {100, 0}, reads give at most 100 bytes, then 0, then 100 again.
            const int size = m_config->readSizes[m_readIndex++ % m_config->readSizes.size()];
            want = std::min<uint64_t>(want, static_cast<uint64_t>(std::max(size, 0)));
        }
        if (m_rate != 0) {
            if (!m_paceStarted) {
                m_paceStarted = true;
                m_paceStart = std::chrono::steady_clock::now();
                // The first paced read starts the clock with everything already accounted for, so
                // bytes served before pacing do not count as buffered.
                m_produced = m_served + m_lost + m_dropped;
            }
            // Buffered is what has been produced but not yet served, lost or dropped.
            uint64_t buffered = Produced() - m_served - m_lost - m_dropped;
            // For example, at 10,000,000 B/s with nothing read for 2 s, 20,000,000 bytes are
            // produced. The 5,018,468 bytes beyond 14,981,532 are skipped and counted as lost.
            if (buffered > kBufferBytes) {
                // The oldest bytes were overwritten.
                const uint64_t lost = buffered - kBufferBytes;
                Skip(lost);
                m_lost += lost;
                buffered = kBufferBytes;
            }
            want = std::min(want, buffered);
        }
        int copied = 0;
        // A non-looping stream stops at its end and returns fewer bytes than asked. A looping one
        // wraps to byte 0.
        while (want > 0) {
            if (m_position == stream.size()) {
                if (!m_config->loop) {
                    break;
                }
                m_position = 0;
            }
            const size_t piece =
                static_cast<size_t>(std::min<uint64_t>(want, stream.size() - m_position));
            std::memcpy(buffer + copied, stream.data() + m_position, piece);
            m_position += piece;
            copied += static_cast<int>(piece);
            want -= piece;
        }
        m_served += static_cast<uint64_t>(copied);
        return copied;
    }

    // The paced buffer drops what it holds; a stream served as fast as
    // asked holds nothing.
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without pacing, or before the first paced read, nothing is waiting.
        if (m_config == nullptr || m_rate == 0 || !m_paceStarted) {
            return;
        }
        // Bytes already overwritten go with the rest. As the plug-in's
        // buffer holds whole packets, what is left starts a packet.
        const uint64_t waiting = Produced() - m_served - m_lost - m_dropped;
        // For example, with position 100 and 500 bytes waiting, partial is 600 % 188 = 36. That
        // drops 464 bytes and moves the position to 564 = 3 × 188, leaving the last 36 bytes.
        const uint64_t partial = (m_position + waiting) % 188;
        const uint64_t dropped = waiting >= partial ? waiting - partial : 0;
        Skip(dropped);
        m_dropped += dropped;
    }

private:
    // Adds elapsed seconds times the rate, truncated, to m_produced. For example, 1.5 s at 1,000
    // B/s adds 1,500.
    uint64_t Produced() const {
        const auto elapsed = std::chrono::steady_clock::now() - m_paceStart;
        const double seconds = std::chrono::duration<double>(elapsed).count();
        return m_produced + static_cast<uint64_t>(seconds * static_cast<double>(m_rate));
    }

    // Moves the position by count, wrapping modulo the stream size when looping and stopping at
    // the end otherwise.
    void Skip(uint64_t count) {
        const size_t size = m_config->stream.size();
        if (m_config->loop) {
            m_position = static_cast<size_t>((m_position + count) % size);
        } else {
            m_position = static_cast<size_t>(std::min<uint64_t>(m_position + count, size));
        }
    }

    std::mutex m_mutex;
    std::shared_ptr<FakeFeedConfig> m_config;
    // Index of the next byte to serve in the config's stream.
    size_t m_position = 0;
    uint64_t m_served = 0;
    // Bytes skipped because the paced buffer overflowed.
    uint64_t m_lost = 0;
    uint64_t m_dropped = 0;  // by Clear
    size_t m_readIndex = 0;
    // Read serves nothing while this is false.
    bool m_started = false;
    uint64_t m_rate = 0;
    bool m_paceStarted = false;
    std::chrono::steady_clock::time_point m_paceStart;
    uint64_t m_produced = 0;  // at m_paceStart
};

// A single instance for the process, created on first use and never deleted.
Source& TheSource() {
    static Source* source = new Source;  // modules may outlive static destruction
    return *source;
}

void Log(const std::string& line) {
    TheSource().Log(line);
}

// Shared by every module: while it is set, each module reports itself removed and serves nothing,
// whether open or not.
std::atomic<bool> g_unplugged{false};

class FakeInputModule;

// Reads go through the owning module, so a closed or unplugged module serves 0 bytes without
// touching Source.
class FakeDataBuff final : public CKqzDataBuff {
public:
    explicit FakeDataBuff(FakeInputModule& module) : m_module(module) {}
    int32_t Read(uint8_t* buffer, int32_t length) override;

private:
    FakeInputModule& m_module;
};

class FakeInputModule final : public CKqzModuleInputBase {
public:
    FakeInputModule() { Log("CreateModule"); }
    ~FakeInputModule() override { Log("~CKqzModuleInput"); }

    int32_t GetKind() override { return 1; }
    std::u16string GetClassName() override { return u"CKqzModuleInput"; }
    // Only logs whether the host was null; the host is not kept.
    int32_t SetHost(CKqzHost* host) override {
        Log(host == nullptr ? "SetHost null" : "SetHost host");
        return 0;
    }
    std::u16string GetVersion() override { return u"2.01\u03b201"; }
    int32_t GetBuildID() override { return 1001; }
    std::u16string GetBuildTime() override { return u"2006-11-21 16:00:00"; }

    // The name is logged before the config is checked, so a failed open is recorded too.
    bool OpenDevice(const std::u16string& name) override {
        Log("OpenDevice " + Utf8(name));
        const auto config = TheSource().Config();
        if (config == nullptr || !config->openSucceeds) {
            return false;
        }
        m_name = name;
        m_open = true;
        return true;
    }
    bool CloseDevice() override {
        Log("CloseDevice");
        m_open = false;
        m_name.clear();
        return true;
    }
    bool IsDeviceRemoved() override { return !m_open || g_unplugged; }
    // Logs the tag as six hex digits and each body byte as two, so tag 0x123 with body {1, 2} logs
    // "SendCACmd 000123 01 02". It reports delivery only when the module is open, plugged in, and
    // the config has caDelivered set.
    bool SendCACmd(uint32_t tag, const KqzByteList& body) override {
        char text[16];
        std::snprintf(text, sizeof text, "%06x", tag);
        std::string line = std::string("SendCACmd ") + text;
        for (uint8_t byte : body) {
            std::snprintf(text, sizeof text, " %02x", byte);
            line += text;
        }
        Log(line);
        const auto config = TheSource().Config();
        return !IsDeviceRemoved() && config != nullptr && config->caDelivered;
    }
    bool GetCACmd(uint32_t*, KqzByteList*) override { return false; }
    // Logs the frequency, each parameter as an integer, and the flag. It then runs onTune before
    // checking removal, so a test can hold even a closed module's tune. It returns -1 when the
    // module counts as removed; otherwise it keeps the frequency and returns 1.
    int32_t SetDVBTuner(int32_t frequency, const KqzVariantList& parameters,
                        int32_t flag) override {
        std::string line = "SetDVBTuner " + std::to_string(frequency) + " [";
        for (size_t i = 0; i < parameters.size(); ++i) {
            line += (i == 0 ? "" : ",") + std::to_string(KqzVariantToInt32(parameters[i]));
        }
        Log(line + "] " + std::to_string(flag));
        if (const auto config = TheSource().Config(); config != nullptr && config->onTune) {
            config->onTune();
        }
        if (IsDeviceRemoved()) {
            return -1;
        }
        m_frequency = frequency;
        return 1;
    }
    // The last frequency SetDVBTuner accepted, or 0 before any.
    int32_t GetDeviceFreq() override { return m_frequency; }
    int32_t GetDeviceOtherParam(KqzVariantList* parameters) override {
        parameters->clear();
        return 0;
    }
    int32_t GetDeviceType() override {
        Log("GetDeviceType");
        const auto config = TheSource().Config();
        return config != nullptr ? config->deviceType : -1;
    }
    bool HasCA() override { return true; }
    // Empties the paced buffer only while the module is open, and reports success either way.
    bool ClearSoftBuff() override {
        if (m_open) {
            TheSource().Clear();
        }
        return true;
    }
    int32_t GetSignalStatus(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) override {
        return m_open ? 0 : -1;
    }
    int32_t GetPidCount() override { return 0; }
    bool SetFilter(const KqzPidList& pids) override {
        Log("SetFilter " + std::to_string(pids.size()));
        return true;
    }
    // Copies the config's names and returns their count; with no config the list stays empty.
    int32_t GetInputDeviceList(KqzStringList* names) override {
        Log("GetInputDeviceList");
        names->clear();
        if (const auto config = TheSource().Config()) {
            *names = config->names;
        }
        return static_cast<int32_t>(names->size());
    }
    CKqzDataBuff* GetDataBuff() override { return &m_data; }

    bool IsServing() { return !IsDeviceRemoved(); }

private:
    std::atomic<bool> m_open{false};
    std::u16string m_name;
    int32_t m_frequency = 0;
    // Built with the module that holds it as a member, so the module outlives every use of this
    // reference.
    FakeDataBuff m_data{*this};
};

int32_t FakeDataBuff::Read(uint8_t* buffer, int32_t length) {
    return m_module.IsServing() ? TheSource().Read(buffer, length) : 0;
}

class FakeModuleDescriptor final : public CKqzModuleDecriptorBase {
public:
    FakeModuleDescriptor() {
        m_entries = {{2, u"INPUT", u"\u6570\u636e\u6d41\u8f93\u5165\u6a21\u5757"},
                     {6, u"BDA_INPUT", u"BDA_INPUT"}};
    }
    int32_t GetKind() override { return 1; }
    std::u16string GetClassName() override { return u"CKqzModuleDecriptor"; }
    // Each call returns a newly allocated module and keeps no pointer to it.
    CKqzModuleInputBase* CreateModule() override { return new FakeInputModule; }
    bool IsModuleAvailable() override { return true; }
};

class FakeDllDescriptor final : public CKqzDllDecriptor {
public:
    int32_t GetKind() override { return 1; }
    std::u16string GetClassName() override { return u"CKqzDllDecriptorSample"; }
    std::u16string GetBaseClassName() override { return u"CKqzDllDecriptor"; }
    // Always returns 0. It adds one new module descriptor unless the config asks for an empty
    // list; with no config it still adds one.
    int32_t GetModuleList(KqzModuleDescriptorList* list) override {
        Log("GetModuleList");
        list->clear();
        const auto config = TheSource().Config();
        if (config == nullptr || !config->emptyModuleList) {
            list->push_back(new FakeModuleDescriptor);
        }
        return 0;
    }
};

}  // namespace

void SetConfig(std::shared_ptr<FakeFeedConfig> config) {
    TheSource().Set(std::move(config));
}

// Logs first, then hands out a newly allocated descriptor on every call.
int32_t GetDllDescriptor(CKqzDllDecriptor** descriptor) {
    Log("GetDllDescriptor");
    *descriptor = new FakeDllDescriptor;
    return 0;
}

void Start() {
    TheSource().Start();
}

uint64_t Served() {
    return TheSource().Served();
}

int64_t StreamLength() {
    return TheSource().Length();
}

uint64_t Overflows() {
    return TheSource().Lost();
}

void SetRate(uint64_t bytesPerSecond) {
    TheSource().SetRate(bytesPerSecond);
}

// Changes only the flag. Source is untouched, so when the tuner comes back, the stream resumes
// from where it stood.
void SetUnplugged(bool unplugged) {
    g_unplugged = unplugged;
}

}  // namespace fake_tunerfeed
