// A small fixture for the layer's tests: a transport-stream file with clock
// references at a known rate, a sink filter that keeps what it receives,
// and a graph built by hand (provider, tuner, receiver components, tee,
// demultiplexer, sink) on the simulated devices.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bda/base_filter.h"
#include "platform/bda/device_enum.h"
#include "platform/bda/filter_graph.h"
#include "platform/bda/object.h"
#include "platform/bda/sim_device.h"
#include "platform/bda/tuner_control.h"

namespace bda_test {

namespace bda = plat::bda;

// `packets` packets of PID 0x100, a clock reference every 10 packets, timed
// so the stream plays at `rate` bytes per second. Byte 4 onwards of a packet
// without a reference holds its index.
inline std::vector<uint8_t> ClockedStream(int packets, double rate) {
    // Each packet is 188 bytes. The buffer is filled with 0xFF first, so bytes not written below,
    // such as the rest of a packet carrying a clock reference, keep that value.
    std::vector<uint8_t> stream(static_cast<size_t>(packets) * 188, 0xFF);
    for (int i = 0; i < packets; ++i) {
        uint8_t* p = stream.data() + static_cast<size_t>(i) * 188;
        // Sync byte 0x47, then PID 0x100 spread over bytes 1 and 2 with the flag bits above it
        // clear.
        p[0] = 0x47;
        p[1] = 0x01;
        p[2] = 0x00;
        if (i % 10 == 0) {
            // The reference is the packet's byte offset over the rate, in 27 MHz ticks. At 500 000
            // B/s, packet 10 sits at 1880 bytes, which is 3.76 ms or 101 520 ticks, giving base
            // 338 and extension 120.
            const uint64_t ticks = static_cast<uint64_t>(i * 188.0 / rate * 27'000'000.0);
            const uint64_t base = ticks / 300;
            const uint64_t extension = ticks % 300;
            // 0x30 marks an adaptation field plus payload, and 0x10 marks payload only. The low
            // four bits are a continuity counter equal to the packet index modulo 16.
            p[3] = 0x30 | (i & 0x0F);
            // An adaptation field length of 7 covers the flags byte and the six reference bytes;
            // flag 0x10 says a clock reference is present.
            p[4] = 7;
            p[5] = 0x10;
            // The 33-bit base fills bytes 6 to 9 and the top bit of byte 10. 0x7E sets the six
            // reserved bits, and the 9-bit extension takes the low bit of byte 10 and all of byte
            // 11.
            p[6] = static_cast<uint8_t>(base >> 25);
            p[7] = static_cast<uint8_t>(base >> 17);
            p[8] = static_cast<uint8_t>(base >> 9);
            p[9] = static_cast<uint8_t>(base >> 1);
            p[10] = static_cast<uint8_t>(((base & 1) << 7) | 0x7E | (extension >> 8));
            p[11] = static_cast<uint8_t>(extension);
        } else {
            p[3] = 0x10 | (i & 0x0F);
            // The index is copied in the host's byte order, so a reader can check the packet's
            // position by reading it back the same way.
            std::memcpy(p + 4, &i, sizeof i);
        }
    }
    return stream;
}

// Writes the file under the directory named by VXT_ROOT, or under /tmp when that is unset,
// replacing any existing file, and returns the full path.
inline std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const char* root = std::getenv("VXT_ROOT");
    const auto path = std::filesystem::path(root != nullptr ? root : "/tmp") / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// Keeps every byte it receives.
class KeepingSink final : public bda::BaseFilter {
public:
    KeepingSink() : BaseFilter(plat::com::GUID_NULL), m_pin(this) {}
    int GetPinCount() override { return 1; }
    // Any index but 0 gives null; ConnectFirst only asks for indices below GetPinCount.
    bda::Pin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
    // Both readers take the mutex because Receive appends from whichever thread delivers samples.
    // Bytes returns a copy, so a caller can compare it while streaming continues.
    std::vector<uint8_t> Bytes() {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    size_t Count() {
        std::lock_guard lock(m_mutex);
        return m_bytes.size();
    }

private:
    class Input final : public bda::Pin {
    public:
        explicit Input(KeepingSink* owner)
            : Pin(owner, "Input", bda::PinDirection::Input), m_owner(owner) {}
        // Accepts only the MPEG-2 transport subtype, so connecting this sink to a pin offering any
        // other type fails.
        plat::HResult CheckMediaType(const bda::MediaType& type) override {
            return type.subType == bda::MEDIASUBTYPE_BDA_MPEG2_TRANSPORT ? plat::S_OK
                                                                         : plat::E_FAIL;
        }
        // Copies the sample's valid bytes under the owner's mutex, appending them in arrival
        // order.
        plat::HResult Receive(bda::MediaSample* sample) override {
            uint8_t* data = nullptr;
            sample->GetPointer(&data);
            std::lock_guard lock(m_owner->m_mutex);
            m_owner->m_bytes.insert(m_owner->m_bytes.end(), data,
                                    data + sample->GetActualDataLength());
            return plat::S_OK;
        }

    private:
        KeepingSink* m_owner;
    };
    Input m_pin;
    std::mutex m_mutex;
    std::vector<uint8_t> m_bytes;
};

// Creates an object by class id and asks it for its BaseFilter. The tests treat a null result as
// the creation step failing.
inline std::shared_ptr<bda::BaseFilter> Make(const bda::Guid& classId) {
    std::shared_ptr<bda::Object> object;
    bda::CreateObject(classId, &object);
    return bda::Query<bda::BaseFilter>(object);
}

// The first device of a category (by name when given), bound.
inline std::shared_ptr<bda::BaseFilter> Device(const bda::Guid& category,
                                               const std::u16string& name = {}) {
    // Gives null when the enumerator cannot be made, or when listing the category returns anything
    // but S_OK.
    auto devices = bda::CreateSystemDeviceEnum();
    bda::DeviceMonikerList list;
    if (devices == nullptr || devices->CreateClassEnumerator(category, &list) != plat::S_OK) {
        return nullptr;
    }
    for (const auto& moniker : list) {
        std::u16string friendly;
        moniker->ReadProperty("FriendlyName", &friendly);
        std::shared_ptr<bda::BaseFilter> filter;
        // The first moniker whose friendly name matches wins, or the first one that binds when no
        // name is given. A match that fails to bind is passed over for later monikers.
        if ((name.empty() || friendly == name) && moniker->BindToObject(&filter) == plat::S_OK) {
            return filter;
        }
    }
    return nullptr;
}

// Joins the first free output of up to the first free input of down that the graph accepts, trying
// the pairs in pin order, and gives E_FAIL when none connects. Connected pins are skipped, so a
// second call from the same filter uses another free output, if it has one.
inline plat::HResult ConnectFirst(bda::FilterGraph& graph, bda::BaseFilter& up,
                                  bda::BaseFilter& down) {
    for (int i = 0; i < up.GetPinCount(); ++i) {
        bda::Pin* out = up.GetPin(i);
        if (out->Direction() != bda::PinDirection::Output || out->IsConnected()) {
            continue;
        }
        for (int j = 0; j < down.GetPinCount(); ++j) {
            bda::Pin* in = down.GetPin(j);
            if (in->Direction() == bda::PinDirection::Input && !in->IsConnected() &&
                graph.Connect(out, in) == plat::S_OK) {
                return plat::S_OK;
            }
        }
    }
    return plat::E_FAIL;
}

// A cable graph: provider, the named tuner, `receivers` components, tee,
// demultiplexer and a keeping sink, tuned to `kilohertz`.
struct HandBuiltGraph {
    std::shared_ptr<bda::FilterGraph> graph;
    std::shared_ptr<bda::BaseFilter> provider;
    std::shared_ptr<bda::BaseFilter> tuner;
    // The sink exists before Build runs, so a test can read its counts whatever step Build stops
    // at.
    std::shared_ptr<KeepingSink> sink = std::make_shared<KeepingSink>();

    // Returns the step that failed, empty when all went well.
    std::string Build(const std::u16string& tunerName, int receivers, int32_t kilohertz) {
        graph = bda::CreateFilterGraph();
        if (graph == nullptr) {
            return "graph";
        }
        provider = Make(bda::CLSID_DVBCNetworkProvider);
        tuner = Device(bda::KSCATEGORY_BDA_NETWORK_TUNER, tunerName);
        auto tee = Make(bda::CLSID_InfTee);
        auto demux = Make(bda::CLSID_MPEG2Demultiplexer);
        if (provider == nullptr || tuner == nullptr || tee == nullptr || demux == nullptr) {
            return "objects";
        }
        graph->AddFilter(provider, "Network Provider");
        graph->AddFilter(tuner, "Tuner");
        graph->AddFilter(tee, "InfTee");
        graph->AddFilter(demux, "Demux");
        graph->AddFilter(sink, "Sink");
        // The chain runs provider, tuner, receivers and tee, then tee to demultiplexer and tee to
        // sink. A refused provider-to-tuner connection is reported as "provider".
        if (ConnectFirst(*graph, *provider, *tuner) != plat::S_OK) {
            return "provider";
        }
        // Tracks the last filter in the chain, so the tee joins after the final receiver, or
        // straight after the tuner when receivers is zero.
        std::shared_ptr<bda::BaseFilter> previous = tuner;
        for (int i = 0; i < receivers; ++i) {
            auto receiver = Device(bda::KSCATEGORY_BDA_RECEIVER_COMPONENT);
            if (receiver == nullptr) {
                return "receiver";
            }
            graph->AddFilter(receiver, "Receiver");
            if (ConnectFirst(*graph, *previous, *receiver) != plat::S_OK) {
                return "receiver";
            }
            previous = receiver;
        }
        // A failure in any connection from the last receiver through to the sink is reported as
        // "tee".
        if (ConnectFirst(*graph, *previous, *tee) != plat::S_OK ||
            ConnectFirst(*graph, *tee, *demux) != plat::S_OK ||
            ConnectFirst(*graph, *tee, *sink) != plat::S_OK) {
            return "tee";
        }
        if (Tune(kilohertz) != plat::S_OK) {
            return "tune";
        }
        // Tuning comes after all connections and before Run; an empty string means every step
        // passed.
        return graph->Run() == plat::S_OK ? "" : "run";
    }

    // Each call makes a fresh DVB tuning space, creates a request from it, sets a cable locator
    // carrying only the carrier frequency, and hands the request to the provider's tuner
    // interface. It gives E_FAIL when the request cannot be created or cannot take its locator,
    // and otherwise returns the provider's own result.
    plat::HResult Tune(int32_t kilohertz) {
        auto space = std::make_shared<bda::DvbTuningSpace>();
        std::shared_ptr<bda::TuneRequest> request;
        // The result is not checked here; a failure shows up as a null request below.
        space->CreateTuneRequest(&request);
        auto locator = std::make_shared<bda::Locator>(bda::LocatorKind::Cable);
        locator->carrierFrequency = kilohertz;
        if (request == nullptr || request->put_Locator(locator) != plat::S_OK) {
            return plat::E_FAIL;
        }
        return bda::QueryNetworkTuner(provider.get())->put_TuneRequest(request);
    }
};

}  // namespace bda_test
