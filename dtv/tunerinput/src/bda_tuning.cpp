// CBdaGraph on a built graph: tuning (quick RF retune or a full tune
// request), tune requests for the three tuning spaces, the RF node, signal
// statistics and the CA command exchange.
#include <cstring>

#include "bda_graph.h"
#include "ca_buffer.h"
#include "platform/bda/object.h"

namespace bda = plat::bda;
using plat::HResult;

namespace {

// Cable modulation index of the delivery descriptor to the tuning model's
// code; 0 and anything above 5 become 32-QAM.
int32_t CableModulation(uint8_t index) {
    // Indexed by the delivery descriptor's modulation index; e.g. index 3 gives 3 and index 4
    // gives 7.
    static constexpr int32_t kCodes[] = {2, 1, 2, 3, 7, 11};
    return index <= 5 ? kCodes[index] : 2;
}

// Null when the object cannot be created; otherwise whatever the locator query yields for the new
// object.
std::shared_ptr<bda::Locator> CreateLocator(const bda::Guid& classId) {
    std::shared_ptr<bda::Object> object;
    if (bda::Failed(bda::CreateObject(classId, &object))) {
        return nullptr;
    }
    return bda::Query<bda::Locator>(object);
}

}  // namespace

bool CBdaGraph::Tune(const TuneRecord* record, bool force) {
    // A null record asks for nothing and counts as success.
    if (record == nullptr) {
        return true;
    }
    // A record identical to the last one is not sent again.
    if (SameTuneRecord(*record, m_lastTune)) {
        return true;
    }
    // Without force, a quick frequency change is enough when the carrier settings match. For a
    // cable provider that means symbol rate and modulation, and for a terrestrial provider the
    // terrestrial bytes; any other provider always qualifies.
    if (!force) {
        const bool sameCarrier = !IsProvider(bda::CLSID_DVBCNetworkProvider) ||
                                 (record->symbolRate == m_lastTune.symbolRate &&
                                  record->modulationIndex == m_lastTune.modulationIndex);
        const bool sameTerrestrial = !IsProvider(bda::CLSID_DVBTNetworkProvider) ||
                                     SameTerrestrialBytes(*record, m_lastTune);
        if (sameCarrier && sameTerrestrial) {
            // The record frequency divided by 1000, e.g. 474000000 becomes 474000 kilohertz; the
            // retune's result is not checked and this path reports success.
            RetuneFrequency(record->frequency / 1000);
            m_lastTune = *record;
            return true;
        }
    }
    std::shared_ptr<bda::TuneRequest> request;
    if (BuildTuneRequest(&request, record) != 0 || request == nullptr) {
        return false;
    }
    HResult put = plat::E_FAIL;
    HResult run = plat::E_FAIL;
    try {
        if (m_pMediaControl != nullptr) {
            // The full tune stops the graph, then adds the tif filter and connects the
            // demultiplexer to it. It then puts the request through the provider's tuner
            // interface, removes that filter again and runs the graph. Success needs both put and
            // run to succeed.
            m_pMediaControl->Stop();
        }
        if (m_pTif != nullptr && bda::Succeeded(m_pGraph->AddFilter(m_pTif, "tif"))) {
            ConnectFilters(m_pDemux.get(), m_pTif.get());
        }
        if (auto* tuner = bda::QueryNetworkTuner(m_pNetworkProvider.get())) {
            put = tuner->put_TuneRequest(request);
        }
        if (m_pTif != nullptr) {
            m_pGraph->RemoveFilter(m_pTif.get());
        }
        if (m_pMediaControl != nullptr) {
            run = m_pMediaControl->Run();
        }
    } catch (...) {
        // the graph's exceptions end the step; the results stay failures
    }
    // The record is stored as the last tune whatever the outcome.
    m_lastTune = *record;
    return bda::Succeeded(put) && bda::Succeeded(run);
}

int32_t CBdaGraph::BuildTuneRequest(std::shared_ptr<bda::TuneRequest>* out,
                                    const TuneRecord* record) {
    // Returns 0 with the request in out. A bad argument, a missing or wrong tuning space, or no
    // request gives 1; any other failure gives the failing result code.
    if (out == nullptr) {
        Report("Invalid pointer\n");
        return 1;
    }
    if (m_pTuningSpace == nullptr) {
        Report("Tuning Space is NULL\n");
        return 1;
    }
    std::shared_ptr<bda::TuneRequest> request;
    if (IsProvider(bda::CLSID_DVBSNetworkProvider)) {
        if (std::dynamic_pointer_cast<bda::DvbsTuningSpace>(m_pTuningSpace) == nullptr) {
            return 1;
        }
        if (record != nullptr) {
            // A satellite provider reports a message when given a record but still builds the
            // request.
            Report("暂时不支持DVBS！");
        }
        m_pTuningSpace->CreateTuneRequest(&request);
    } else {
        if (std::dynamic_pointer_cast<bda::DvbTuningSpace>(m_pTuningSpace) == nullptr) {
            return 1;
        }
        const HResult hr = m_pTuningSpace->CreateTuneRequest(&request);
        if (bda::Failed(hr)) {
            Report("Cannot CreateTuneRequest\n");
            return hr;
        }
    }
    if (request == nullptr) {
        return 1;
    }

    std::shared_ptr<bda::Locator> locator;
    // The messages are chosen along with the locator so a failure names the provider's type; cable
    // is the default for any provider that is neither satellite nor terrestrial.
    const char* createText = "Cannot create the DVBC locator failed\n";
    const char* putText = "Cannot put_Locator DVBC locator failed\n";
    if (IsProvider(bda::CLSID_DVBSNetworkProvider)) {
        createText = "Cannot create the DVBS locator failed\n";
        putText = "Cannot put_Locator DVBS locator failed\n";
        locator = CreateLocator(bda::CLSID_DVBSLocator);
    } else if (IsProvider(bda::CLSID_DVBTNetworkProvider)) {
        createText = "Cannot create the DVBT locator failed\n";
        putText = "Cannot put_Locator the DVBT locator failed\n";
        locator = CreateLocator(bda::CLSID_DVBTLocator);
    } else {
        locator = CreateLocator(bda::CLSID_DVBCLocator);
    }
    if (locator == nullptr) {
        Report(createText);
        return plat::E_FAIL;
    }
    if (record != nullptr) {
        locator->outerFec = 1;
        locator->outerFecRate = 0;
        // Record frequency and symbol rate are divided by 1000 before going into the locator.
        locator->carrierFrequency = static_cast<int32_t>(record->frequency / 1000);
        if (IsProvider(bda::CLSID_DVBTNetworkProvider)) {
            // The record's low-priority code rate, guard interval and transmission mode are each
            // raised by 1; e.g. a guard interval of 0 becomes 1.
            locator->lowPriorityInnerFecRate = record->lowPriorityCodeRate + 1;
            locator->modulation = record->modulationCode;
            locator->hierarchyAlpha = record->hierarchyAlpha;
            locator->guardInterval = record->guardInterval + 1;
            locator->transmissionMode = record->transmissionMode + 1;
            locator->otherFrequencyInUse = record->otherFrequencyInUse;
            locator->bandwidth = record->bandwidth;
        } else {
            // Satellite and cable both take the symbol rate; only cable also sets a modulation.
            locator->symbolRate = static_cast<int32_t>(record->symbolRate / 1000);
            if (IsProvider(bda::CLSID_DVBCNetworkProvider)) {
                locator->modulation = CableModulation(record->modulationIndex);
            }
        }
    }
    // For a cable tune, the demodulator on control node type 1 is set to inverted spectrum before
    // the locator is put; a failure at any step just skips the setting.
    if (IsProvider(bda::CLSID_DVBCNetworkProvider) && record != nullptr && m_pTuner != nullptr) {
        if (auto* topology = bda::QueryTopology(m_pTuner.get())) {
            std::shared_ptr<bda::ControlNode> node;
            if (bda::Succeeded(topology->GetControlNode(0, 1, 1, &node))) {
                if (auto* demodulator = bda::QueryDigitalDemodulator(node.get())) {
                    demodulator->put_SpectralInversion(bda::BDA_SPECTRAL_INVERSION_INVERTED);
                }
            }
        }
    }
    // out is set only when the locator is accepted.
    const HResult put = request->put_Locator(locator);
    if (bda::Failed(put)) {
        Report(putText);
        return put;
    }
    *out = request;
    return 0;
}

void CBdaGraph::FindRfNode() {
    // Clears previous findings first, so a failed search leaves no stale RF node.
    m_pDeviceControl = nullptr;
    m_pFrequencyFilter = nullptr;
    m_pRfNode.reset();
    if (m_pTuner == nullptr) {
        return;
    }
    m_pDeviceControl = bda::QueryDeviceControl(m_pTuner.get());
    auto* topology = bda::QueryTopology(m_pTuner.get());
    // If either is missing, the search stops with the filter null, and RetuneFrequency then does
    // nothing.
    if (m_pDeviceControl == nullptr || topology == nullptr) {
        return;
    }
    // Looks at up to 32 node types and up to 32 interfaces each. The first node type that exposes
    // the frequency filter interface, and whose control node yields a frequency filter, becomes
    // the RF node.
    std::vector<uint32_t> types;
    if (bda::Failed(topology->GetNodeTypes(32, &types))) {
        return;
    }
    for (uint32_t type : types) {
        std::vector<bda::Guid> interfaces;
        if (bda::Failed(topology->GetNodeInterfaces(type, 32, &interfaces))) {
            continue;
        }
        for (const auto& id : interfaces) {
            if (id != bda::IID_IBDA_FrequencyFilter) {
                continue;
            }
            std::shared_ptr<bda::ControlNode> node;
            if (bda::Succeeded(topology->GetControlNode(0, 1, type, &node))) {
                m_pFrequencyFilter = bda::QueryFrequencyFilter(node.get());
                if (m_pFrequencyFilter != nullptr) {
                    m_pRfNode = node;
                    return;
                }
            }
        }
    }
}

HResult CBdaGraph::RetuneFrequency(uint32_t kilohertz) {
    // With no RF node the retune is skipped and reported as success.
    if (m_pDeviceControl == nullptr || m_pFrequencyFilter == nullptr) {
        return plat::S_OK;
    }
    // The frequency goes in between starting and committing the changes; only the commit's result
    // is returned.
    m_pDeviceControl->StartChanges();
    m_pFrequencyFilter->put_Frequency(kilohertz);
    m_pDeviceControl->CheckChanges();
    return m_pDeviceControl->CommitChanges();
}

bool CBdaGraph::ReadStatistics(SignalStatusRecord* status) {
    // False before the graph runs, without a tuner, or with a null status; the record is then left
    // unchanged.
    if (!m_bRunning.load() || m_pTuner == nullptr || status == nullptr) {
        return false;
    }
    auto* topology = bda::QueryTopology(m_pTuner.get());
    std::shared_ptr<bda::ControlNode> node;
    if (topology == nullptr || bda::Failed(topology->GetControlNode(0, 1, 0, &node))) {
        return false;
    }
    auto* statistics = bda::QuerySignalStatistics(node.get());
    if (statistics == nullptr) {
        return false;
    }
    int32_t quality = 0;
    const bool qualityRead = bda::Succeeded(statistics->get_SignalQuality(&quality));
    // Strength and lock are taken from the driver only when quality was read; a strength of 255 is
    // reported as 0.
    if (qualityRead) {
        status->quality = quality;
    }
    int32_t strength = 0;
    if (bda::Succeeded(statistics->get_SignalStrength(&strength)) && qualityRead) {
        status->strength = strength == 255 ? 0 : strength;
    }
    uint8_t locked = 0;
    const bool lockedRead = bda::Succeeded(statistics->get_SignalLocked(&locked));
    if (qualityRead) {
        status->locked = lockedRead ? locked : 0;
    } else {
        // Without a quality reading, lock is derived from the quality already in the record;
        // Status zeroes that record first, so it sees 0.
        status->locked = status->quality != 0 ? 1 : 0;
    }
    // A locked tuner that reports no strength is given 100.
    if (lockedRead && locked != 0 && status->strength == 0) {
        status->strength = 100;
    }
    status->caValue = 0;
    // The CA lock keeps this status query from interleaving with commands and replies on the same
    // control.
    std::lock_guard lock(m_caLock);
    if (m_pCaControl != nullptr) {
        std::vector<uint8_t> block(kCaReplyBlock, 0);
        const uint32_t preset = kCaReplyPreset;
        // The reply block's length word is preset at offset 4, as in GetCAReply; this read passes
        // 1 where GetCAReply passes 0. A reply that is not a status reply leaves caValue at 0.
        std::memcpy(block.data() + 4, &preset, 4);
        uint32_t returned = 0;
        if (bda::Succeeded(m_pCaControl->Get(bda::KSPROPSETID_CaCommand, 1, nullptr, 0,
                                             block.data(), kCaPropertyLength, &returned))) {
            if (auto value = ParseCaStatus(block.data(), kCaReplyBlock)) {
                status->caValue = *value;
            }
        }
    }
    // True once statistics were read, whether or not the CA value was.
    return true;
}

bool CBdaGraph::SendCACommand(uint32_t tag, const uint8_t* bytes, uint32_t length) {
    std::lock_guard lock(m_caLock);
    if (m_pCaControl == nullptr) {
        return false;
    }
    const auto block = BuildCaCommand(tag, bytes, length);
    // The block holds length + kCaPropertyLength bytes, but the call passes kCaPropertyLength as
    // its size.
    return bda::Succeeded(m_pCaControl->Set(bda::KSPROPSETID_CaCommand, 0, nullptr, 0, block.data(),
                                            kCaPropertyLength));
}

bool CBdaGraph::GetCAReply(uint32_t* tag, std::vector<uint8_t>* bytes) {
    std::lock_guard lock(m_caLock);
    if (m_pCaControl == nullptr || tag == nullptr || bytes == nullptr) {
        return false;
    }
    std::vector<uint8_t> block(kCaReplyBlock, 0);
    const uint32_t preset = kCaReplyPreset;
    std::memcpy(block.data() + 4, &preset, 4);
    uint32_t returned = 0;
    // Reads into a kCaReplyBlock block with kCaPropertyLength given as the size; ParseCaReply then
    // caps the length word to the block.
    if (bda::Failed(m_pCaControl->Get(bda::KSPROPSETID_CaCommand, 0, nullptr, 0, block.data(),
                                      kCaPropertyLength, &returned))) {
        return false;
    }
    auto reply = ParseCaReply(block.data(), kCaReplyBlock);
    if (!reply) {
        return false;
    }
    *tag = reply->tag;
    *bytes = std::move(reply->bytes);
    return true;
}
