/*
 * Supplies the stock filters a BDA graph is built from, and the transport-stream media type they
 * agree on. A network provider's output offers a network type naming its own class. A tune request
 * put to it is stored and, when it has a locator, passed to the tuner its output is connected to.
 * The infinite tee hands each sample to all its outputs and adds a free output whenever the last
 * one connects. The demultiplexer swallows its input and offers a transport stream for a
 * transport-information filter.
 */
#include "stock_filters.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/bda/base_filter.h"
#include "platform/bda/device_backend.h"
#include "platform/bda/tuner_control.h"

namespace plat::bda::detail {

bool IsTransportStream(const MediaType& type) {
    return type.majorType == MEDIATYPE_Stream && type.subType == MEDIASUBTYPE_BDA_MPEG2_TRANSPORT;
}

MediaType TransportStreamType() {
    MediaType type;
    type.majorType = MEDIATYPE_Stream;
    type.subType = MEDIASUBTYPE_BDA_MPEG2_TRANSPORT;
    // Samples are fixed at 188 bytes, the size of one transport-stream packet.
    type.fixedSizeSamples = true;
    type.sampleSize = 188;
    return type;
}

namespace {

// An output pin that offers one type.
class OfferingPin final : public Pin {
public:
    OfferingPin(BaseFilter* owner, std::string name, MediaType offer)
        : Pin(owner, std::move(name), PinDirection::Output), m_offer(offer) {}
    HResult CheckMediaType(const MediaType& type) override {
        // Connection needs a type equal to the offer by MediaType's equality.
        return type == m_offer ? S_OK : VFW_E_CANNOT_CONNECT;
    }
    HResult GetMediaType(int position, MediaType* type) override {
        if (position < 0) {
            return E_INVALIDARG;
        }
        if (position > 0) {
            return VFW_S_NO_MORE_ITEMS;
        }
        *type = m_offer;
        return S_OK;
    }

private:
    MediaType m_offer;
};

// An input pin that takes a transport stream and hands each sample to a
// function of its filter.
class StreamInputPin final : public Pin {
public:
    using Sink = std::function<HResult(MediaSample*)>;
    StreamInputPin(BaseFilter* owner, std::string name, Sink sink)
        : Pin(owner, std::move(name), PinDirection::Input), m_sink(std::move(sink)) {}
    HResult CheckMediaType(const MediaType& type) override {
        return IsTransportStream(type) ? S_OK : VFW_E_CANNOT_CONNECT;
    }
    // The sink runs on the delivering thread with the delivered sample.
    HResult Receive(MediaSample* sample) override { return m_sink(sample); }

private:
    Sink m_sink;
};

class NetworkProvider final : public BaseFilter, public NetworkTuner, public Object {
public:
    explicit NetworkProvider(const Guid& classId) : BaseFilter(classId) {
        MediaType offer;
        offer.majorType = MEDIATYPE_BdaNetwork;
        // The offer names the provider's class, which a tuner's input uses to accept only its own
        // kind of provider.
        offer.networkProvider = classId;
        m_output = std::make_unique<OfferingPin>(this, "Antenna Out", offer);
    }
    int GetPinCount() override { return 1; }
    Pin* GetPin(int n) override { return n == 0 ? m_output.get() : nullptr; }

    HResult put_TuningSpace(const std::shared_ptr<TuningSpace>& space) override {
        std::lock_guard lock(m_mutex);
        m_space = space;
        return S_OK;
    }
    HResult get_TuningSpace(std::shared_ptr<TuningSpace>* space) override {
        if (space == nullptr) {
            return E_POINTER;
        }
        std::lock_guard lock(m_mutex);
        *space = m_space;
        // With no tuning space set, *space is null and the call returns S_FALSE rather than an
        // error.
        return m_space != nullptr ? S_OK : S_FALSE;
    }
    HResult put_TuneRequest(const std::shared_ptr<TuneRequest>& request) override {
        if (request == nullptr) {
            return E_POINTER;
        }
        {
            std::lock_guard lock(m_mutex);
            // The request is kept even when forwarding it below fails.
            m_request = request;
        }
        auto locator = request->get_Locator();
        if (locator == nullptr) {
            // With no locator, the call returns S_OK without running the backend step or checking
            // the connection.
            return S_OK;  // kept until the provider is connected and tuned
        }
        // The backend step runs only once a locator is present, and can fail the call before any
        // tuner sees it.
        const HResult step = CurrentDeviceBackend()->Step("tune_request");
        if (Failed(step)) {
            return step;
        }
        Pin* peer = nullptr;
        if (m_output->ConnectedTo(&peer) != S_OK) {
            return VFW_E_NOT_CONNECTED;
        }
        // The connected filter must implement TunerDevice; any other peer gives E_FAIL.
        auto* tuner = dynamic_cast<TunerDevice*>(peer->Filter());
        return tuner != nullptr ? tuner->ApplyTuneRequest(ClassId(), *locator) : E_FAIL;
    }

private:
    std::unique_ptr<OfferingPin> m_output;
    std::mutex m_mutex;
    std::shared_ptr<TuningSpace> m_space;
    std::shared_ptr<TuneRequest> m_request;
};

// One input, and output pins that grow: a new free one appears each time the
// last one is connected. Every sample goes to every connected output.
class InfTee final : public BaseFilter, public Object {
public:
    InfTee() : BaseFilter(CLSID_InfTee) {
        m_input = std::make_unique<StreamInputPin>(this, "Input",
                                                   [this](MediaSample* s) { return Fan(s); });
        // The tee starts with a single free output, Output1.
        AddOutput();
    }
    int GetPinCount() override {
        std::lock_guard lock(m_mutex);
        // One input plus however many outputs exist. They are counted under the lock because a
        // connection can add an output.
        return 1 + static_cast<int>(m_outputs.size());
    }
    Pin* GetPin(int n) override {
        if (n == 0) {
            return m_input.get();
        }
        std::lock_guard lock(m_mutex);
        // Index 0 is the input; 1 to n are the outputs in creation order, Output1 first.
        return n > 0 && n <= static_cast<int>(m_outputs.size()) ? m_outputs[n - 1].get() : nullptr;
    }
    void OnOutputConnected() {
        std::lock_guard lock(m_mutex);
        // m_outputs always holds at least the output the constructor added. Only the last output's
        // connection adds a pin: connecting Output1 adds Output2, while reconnecting Output1 once
        // Output2 exists adds nothing.
        if (m_outputs.back()->IsConnected()) {
            AddOutputLocked();
        }
    }

private:
    class TeeOutput final : public Pin {
    public:
        TeeOutput(InfTee* tee, std::string name)
            : Pin(tee, std::move(name), PinDirection::Output), m_tee(tee) {}
        HResult CheckMediaType(const MediaType& type) override {
            return IsTransportStream(type) ? S_OK : VFW_E_CANNOT_CONNECT;
        }
        HResult GetMediaType(int position, MediaType* type) override {
            if (position < 0) {
                return E_INVALIDARG;
            }
            if (position > 0 || !m_tee->m_input->IsConnected()) {
                return VFW_S_NO_MORE_ITEMS;
            }
            *type = m_tee->m_input->ConnectionMediaType();
            return S_OK;
        }

    protected:
        void OnConnectionChanged() override {
            if (IsConnected()) {
                m_tee->OnOutputConnected();
            }
        }

    private:
        InfTee* m_tee;
    };

    void AddOutput() {
        std::lock_guard lock(m_mutex);
        AddOutputLocked();
    }
    // The caller must hold m_mutex. Names count up from the current size: with two outputs, the
    // new one is Output3.
    void AddOutputLocked() {
        m_outputs.push_back(
            std::make_unique<TeeOutput>(this, "Output" + std::to_string(m_outputs.size() + 1)));
    }
    HResult Fan(MediaSample* sample) {
        // Delivery runs under the tee's lock, so no output is added mid-fan. Fan returns S_OK
        // whatever each output returns.
        std::lock_guard lock(m_mutex);
        for (auto& output : m_outputs) {
            output->Deliver(sample);
        }
        return S_OK;
    }

    std::unique_ptr<StreamInputPin> m_input;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<TeeOutput>> m_outputs;
};

// Takes the stream and keeps nothing of it; its output is where a
// transport-information filter connects.
class Demultiplexer final : public BaseFilter, public Object {
public:
    Demultiplexer() : BaseFilter(CLSID_MPEG2Demultiplexer) {
        m_input = std::make_unique<StreamInputPin>(this, "MPEG-2 Stream",
                                                   [](MediaSample*) { return S_OK; });
        // The output offers the transport-stream type, which a transport-information filter
        // accepts.
        m_output = std::make_unique<OfferingPin>(this, "1", TransportStreamType());
    }
    int GetPinCount() override { return 2; }
    Pin* GetPin(int n) override {
        return n == 0 ? static_cast<Pin*>(m_input.get()) : n == 1 ? m_output.get() : nullptr;
    }

private:
    std::unique_ptr<StreamInputPin> m_input;
    std::unique_ptr<OfferingPin> m_output;
};

}  // namespace

std::shared_ptr<Object> MakeNetworkProvider(const Guid& classId) {
    return std::make_shared<NetworkProvider>(classId);
}
std::shared_ptr<Object> MakeInfTee() {
    return std::make_shared<InfTee>();
}
std::shared_ptr<Object> MakeDemultiplexer() {
    return std::make_shared<Demultiplexer>();
}

}  // namespace plat::bda::detail
