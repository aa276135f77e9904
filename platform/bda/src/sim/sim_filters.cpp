// The simulated receiver components, transport-information filter and
// conditional-access device.
#include <cstdio>
#include <cstring>

#include "../stock_filters.h"
#include "platform/bda/ks_property.h"
#include "platform/bda/object.h"
#include "platform/files.h"
#include "sim_devices.h"

namespace plat::bda::sim::detail {
namespace {

using plat::bda::detail::IsTransportStream;
using plat::bda::detail::TransportStreamType;

// One stage between a tuner and its stream: takes a signal that still needs
// stages and passes it on with one stage fewer.
class SimReceiver final : public BaseFilter, public Object {
public:
    // The two pins are members, so the pointers GetPin returns stay valid for the filter's
    // lifetime.
    SimReceiver() : BaseFilter(plat::com::GUID_NULL), m_input(this), m_output(this) {}
    int GetPinCount() override { return 2; }
    Pin* GetPin(int n) override {
        return n == 0 ? static_cast<Pin*>(&m_input) : n == 1 ? &m_output : nullptr;
    }

private:
    class Input final : public Pin {
    public:
        explicit Input(SimReceiver* owner)
            : Pin(owner, "Input", PinDirection::Input), m_owner(owner) {}
        HResult CheckMediaType(const MediaType& type) override {
            // Accepts only a signal with at least one stage still to go. A transport stream, or a
            // signal with stagesLeft 0, is refused, so no receiver can sit after the last stage.
            return type.subType == MEDIASUBTYPE_BdaSignal && type.stagesLeft > 0
                       ? S_OK
                       : VFW_E_CANNOT_CONNECT;
        }
        // Samples pass through untouched: the output delivers the very sample it was given, so
        // only the media type changes from stage to stage.
        HResult Receive(MediaSample* sample) override { return m_owner->m_output.Deliver(sample); }

    private:
        SimReceiver* m_owner;
    };
    class Output final : public Pin {
    public:
        explicit Output(SimReceiver* owner)
            : Pin(owner, "Output", PinDirection::Output), m_owner(owner) {}
        HResult CheckMediaType(const MediaType& type) override {
            MediaType own;
            // Accepts exactly the one type GetMediaType offers. While the input is unconnected
            // GetMediaType returns VFW_S_NO_MORE_ITEMS rather than S_OK, so the output can only
            // connect after the input.
            return GetMediaType(0, &own) == S_OK && own == type ? S_OK : VFW_E_CANNOT_CONNECT;
        }
        HResult GetMediaType(int position, MediaType* type) override {
            if (position < 0) {
                return E_INVALIDARG;
            }
            if (position > 0 || !m_owner->m_input.IsConnected()) {
                return VFW_S_NO_MORE_ITEMS;
            }
            // Example with a tuner set up for two receivers: the tuner offers stagesLeft 2 and the
            // first receiver's output offers 1. The second receiver computes 0 and offers the
            // transport stream, which is what a transport-information filter accepts.
            const int left = m_owner->m_input.ConnectionMediaType().stagesLeft - 1;
            if (left == 0) {
                *type = TransportStreamType();
            } else {
                *type = m_owner->m_input.ConnectionMediaType();
                type->stagesLeft = left;
            }
            return S_OK;
        }

    private:
        SimReceiver* m_owner;
    };

    Input m_input;
    Output m_output;
};

class SimTif final : public BaseFilter, public Object {
public:
    SimTif() : BaseFilter(plat::com::GUID_NULL), m_input(this) {}
    int GetPinCount() override { return 1; }
    Pin* GetPin(int n) override { return n == 0 ? &m_input : nullptr; }

private:
    class Input final : public Pin {
    public:
        explicit Input(BaseFilter* owner) : Pin(owner, "Input", PinDirection::Input) {}
        HResult CheckMediaType(const MediaType& type) override {
            // This filter only ends the chain: it takes a transport stream and discards each
            // sample with S_OK.
            return IsTransportStream(type) ? S_OK : VFW_E_CANNOT_CONNECT;
        }
        HResult Receive(MediaSample*) override { return S_OK; }
    };
    Input m_input;
};

// Reads four bytes as a little-endian 32-bit value; p must point at four readable bytes.
uint32_t Word(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Writes value as four little-endian bytes, the inverse of Word.
void PutWord(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The CA device: logs every property call, answers reads with the
// configured replies. Property data: tag, length, bytes (little-endian).
class SimCaDevice final : public BaseFilter, public Object, public KsPropertySet {
public:
    explicit SimCaDevice(std::shared_ptr<SimState> state)
        : BaseFilter(plat::com::GUID_NULL), m_state(std::move(state)) {}
    int GetPinCount() override { return 0; }
    Pin* GetPin(int) override { return nullptr; }

    HResult Set(const Guid& set, uint32_t id, const void*, uint32_t, const void* data,
                uint32_t dataLength) override {
        // The configured step runs before any checks, so a failing "ca_set" step fails the call
        // without it being logged or counted.
        const HResult step = m_state->Step("ca_set");
        if (Failed(step)) {
            return step;
        }
        // Needs at least the 8-byte header of tag and length. Shorter data, another property set
        // or an id other than 0 is rejected.
        if (set != KSPROPSETID_CaCommand || id != 0 || data == nullptr || dataLength < 8) {
            return E_INVALIDARG;
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        const uint32_t tag = Word(bytes);
        // The declared length is clipped to the bytes actually present. With dataLength 10 and a
        // declared length of 5, only 2 payload bytes are logged, while the header still shows
        // len=5.
        const uint32_t length = std::min(Word(bytes + 4), dataLength - 8);
        char head[64];
        std::snprintf(head, sizeof head, "set 0 tag=0x%X len=%u", tag, Word(bytes + 4));
        std::string line = head;
        for (uint32_t i = 0; i < length; ++i) {
            char hex[4];
            // Each byte becomes a space and two hex digits, three characters plus the terminator,
            // which fits hex[4].
            std::snprintf(hex, sizeof hex, " %02X", bytes[8 + i]);
            line += hex;
        }
        ++m_state->caCommands;
        Log(line);
        return S_OK;
    }

    HResult Get(const Guid& set, uint32_t id, const void*, uint32_t, void* data,
                uint32_t dataLength, uint32_t* returned) override {
        const HResult step = m_state->Step("ca_get");
        if (Failed(step)) {
            return step;
        }
        // Id 0 reads the reply and id 1 the status; the buffer must have room for the 8-byte
        // header.
        if (set != KSPROPSETID_CaCommand || id > 1 || data == nullptr || dataLength < 8) {
            return E_INVALIDARG;
        }
        // The configuration is copied, so the reply used is fixed for the whole call.
        const SimConfig config = m_state->Config();
        const bool has = id == 0 ? config.hasCaReply : config.hasCaStatus;
        // The read is logged before the check below, so a read with no configured reply still
        // shows in the log.
        Log("get " + std::to_string(id));
        if (!has) {
            return E_FAIL;
        }
        const CaReply& reply = id == 0 ? config.caReply : config.caStatus;
        auto* bytes = static_cast<uint8_t*>(data);
        // Payload is clipped to the buffer. A 20-byte reply in a 16-byte buffer copies 8 bytes and
        // reports 16 returned, while the length field still says 20.
        const uint32_t count =
            std::min<uint32_t>(static_cast<uint32_t>(reply.bytes.size()), dataLength - 8);
        PutWord(bytes, reply.tag);
        // A negative configured length makes the field report the real byte count; a non-negative
        // one is written as given.
        PutWord(bytes + 4, reply.length >= 0 ? static_cast<uint32_t>(reply.length)
                                             : static_cast<uint32_t>(reply.bytes.size()));
        std::memcpy(bytes + 8, reply.bytes.data(), count);
        if (returned != nullptr) {
            *returned = 8 + count;
        }
        return S_OK;
    }

private:
    void Log(const std::string& line) {
        std::lock_guard lock(m_state->mutex);
        m_state->caLog.push_back(line);
        if (!m_state->config.caLogPath.empty()) {
            // The file is opened in append mode for each line and closed at once. When it cannot
            // be opened, the line is kept only in caLog.
            if (FILE* file = plat::fs::Open(m_state->config.caLogPath, "ae")) {
                std::fprintf(file, "%s\n", line.c_str());
                std::fclose(file);
            }
        }
    }

    std::shared_ptr<SimState> m_state;
};

}  // namespace

// The index is not used; every receiver is built alike.
std::shared_ptr<BaseFilter> MakeSimReceiver(int) {
    return std::make_shared<SimReceiver>();
}
std::shared_ptr<BaseFilter> MakeSimTif() {
    return std::make_shared<SimTif>();
}
std::shared_ptr<BaseFilter> MakeSimCaDevice(const std::shared_ptr<SimState>& state) {
    return std::make_shared<SimCaDevice>(state);
}

}  // namespace plat::bda::sim::detail
