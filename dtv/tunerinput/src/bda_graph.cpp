// CBdaGraph: construction, tuning spaces, requests and the worker, opening
// (building) and closing the graph, the graph-event thread.
#include "bda_graph.h"

#include <cstdio>

#include <unistd.h>
#include "platform/bda/device_enum.h"
#include "platform/bda/object.h"
#include "platform/bda/running_objects.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/com/apartment.h"
#include "platform/ui/message_box.h"
#include "ts_sink_filter.h"

namespace bda = plat::bda;
using plat::HResult;

namespace {

// FindOrCreateTuningSpace, MakeSpace and ListTuningSpaces all compare against these exact strings,
// so changing one here changes which container entry each of them matches.
constexpr char16_t kSpaceDvbS[] = u"DVB-S";
constexpr char16_t kSpaceDmbTh[] = u"DMB-TH";
constexpr char16_t kSpaceDvbC[] = u"DVB-C";

// A tuning space stores its network type as this text. ListTuningSpaces compares it textually, and
// BuildGraph parses it back into a Guid.
std::u16string ClassText(const bda::Guid& id) {
    return plat::Utf8ToUtf16(plat::com::GuidToString(id));
}

// The spaces the plug-in makes when the container lacks them.
std::shared_ptr<bda::TuningSpace> MakeSpace(const std::u16string& uniqueName) {
    std::shared_ptr<bda::TuningSpace> space;
    // The locator starts as the cable kind. The DMB-TH and satellite branches overwrite the kind,
    // and the DVB-C branch keeps it.
    auto locator = std::make_shared<bda::Locator>(bda::LocatorKind::Cable);
    if (uniqueName == kSpaceDmbTh) {
        space = std::make_shared<bda::DvbTuningSpace>();
        space->friendlyName = u"Local DVBT Tuner";
        space->systemType = 1;
        space->networkType = ClassText(bda::CLSID_DVBTNetworkProvider);
        locator->kind = bda::LocatorKind::Terrestrial;
        locator->carrierFrequency = 314'000;
        locator->bandwidth = 8;
        locator->innerFec = 1;
        locator->innerFecRate = 1;
        locator->outerFec = 1;
        locator->outerFecRate = bda::kNotSet;
        locator->modulation = 3;
        locator->symbolRate = 6'875;
        locator->guardInterval = 1;
        locator->hierarchyAlpha = 0;
        locator->lowPriorityInnerFec = 1;
        locator->lowPriorityInnerFecRate = 1;
        locator->transmissionMode = 1;
        locator->otherFrequencyInUse = 1;
    } else if (uniqueName == kSpaceDvbC) {
        space = std::make_shared<bda::DvbTuningSpace>();
        space->friendlyName = u"Local DVB-C digital antenna";
        space->systemType = 0;
        space->networkType = ClassText(bda::CLSID_DVBCNetworkProvider);
        locator->carrierFrequency = 474'000'000;
        locator->modulation = 3;
        locator->symbolRate = 6'875'000;
    } else {
        space = std::make_shared<bda::DvbsTuningSpace>();
        space->friendlyName = u"Local DVBS Tuner";
        space->systemType = 2;
        space->networkType = ClassText(bda::CLSID_DVBSNetworkProvider);
        locator->kind = bda::LocatorKind::Satellite;
    }
    // Storing the caller's name means the next lookup in FindOrCreateTuningSpace matches this
    // space and adds no second one.
    space->uniqueName = uniqueName;
    space->defaultLocator = locator;
    return space;
}

// Callers treat a null result as no container available and skip their work.
std::shared_ptr<bda::TuningSpaceContainer> OpenContainer() {
    std::shared_ptr<bda::Object> object;
    bda::CreateObject(bda::CLSID_SystemTuningSpaces, &object);
    return bda::Query<bda::TuningSpaceContainer>(object);
}

// Returns null when the class cannot be created. BuildGraph reports a null network provider,
// demultiplexer or tee and abandons the build.
std::shared_ptr<bda::BaseFilter> CreateFilter(const bda::Guid& classId) {
    std::shared_ptr<bda::Object> object;
    if (bda::Failed(bda::CreateObject(classId, &object))) {
        return nullptr;
    }
    return bda::Query<bda::BaseFilter>(object);
}

// Narrow copy of at most 100 bytes, as the graph keeps names.
std::string Narrow100(const std::u16string& text) {
    // The limit counts bytes of the converted text, not characters. A 60-character name whose
    // characters each take two bytes becomes 120 bytes and keeps only the first 100.
    std::string narrow = plat::Utf16ToAnsi(text);
    if (narrow.size() > 100) {
        narrow.resize(100);
    }
    return narrow;
}

// Only the ASCII letters A–Z change. Every other byte, including multibyte code-page characters,
// is left as it is, so BuildGraph's name match ignores only ASCII case.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

// The box is modal and blocks the calling thread. When called on the worker during a build, a
// waiting Post can time out while the box is open.
void CBdaGraph::Report(const char* text) {
    plat::ui::MessageBoxOptions box;
    box.text = text;
    box.caption = "Tunerfeed";
    box.type = plat::ui::MB_OK;
    plat::ui::MessageBox(box);
}

// Creates the three tuning spaces before anything lists them, so ListTuningSpaces can find them.
// If Start fails, m_bExit is set so the destructor skips RequestClose, because no worker would
// serve it and Post would wait out its full 200 × 20 ms = 4 s.
CBdaGraph::CBdaGraph() {
    FindOrCreateTuningSpace(kSpaceDvbS);
    FindOrCreateTuningSpace(kSpaceDmbTh);
    FindOrCreateTuningSpace(kSpaceDvbC);
    m_bRemoved = true;
    m_bRunning = false;
    if (!Start()) {
        m_bExit = true;
    }
}

// The close goes through the worker first, so the graph is torn down on the thread that built it.
// The exit flags then end Run's loop, and the final CloseGraph on this thread releases whatever is
// left, for example when the close request timed out.
CBdaGraph::~CBdaGraph() {
    if (!m_bExit.load()) {
        RequestClose();
    }
    m_bExit = true;
    m_bRun = false;
    Stop(10'000);
    CloseGraph();
}

void CBdaGraph::FindOrCreateTuningSpace(const char16_t* uniqueName) {
    auto container = OpenContainer();
    if (container == nullptr) {
        return;
    }
    int32_t count = 0;
    container->get_Count(&count);
    // Container items are numbered from 1, so the loop runs from 1 to count inclusive. With a
    // count of 0 nothing is read and the space is added.
    for (int32_t i = 1; i <= count; ++i) {
        std::shared_ptr<bda::TuningSpace> space;
        if (bda::Succeeded(container->get_Item(i, &space)) && space->uniqueName == uniqueName) {
            return;
        }
    }
    int32_t index = 0;
    // The space is added only when no item has exactly this uniqueName, so constructing several
    // objects never duplicates a space. A failed Add only shows the container's error text.
    if (bda::Failed(container->Add(MakeSpace(uniqueName), &index))) {
        Report(("BDA错误：" + plat::Utf16ToUtf8(container->LastErrorDescription())).c_str());
    }
}

// ---------------------------------------------------------------------------
// Enumerations, caller's thread.

void CBdaGraph::EnumerateTuners() {
    // The list is built outside the lock and swapped in under m_listLock, so TunerNames never sees
    // a half-filled list. Only S_OK counts as a listing, and names past kMaxTuners are read but
    // dropped.
    std::vector<std::u16string> names;
    auto devices = bda::CreateSystemDeviceEnum();
    bda::DeviceMonikerList list;
    if (devices != nullptr &&
        devices->CreateClassEnumerator(bda::KSCATEGORY_BDA_NETWORK_TUNER, &list) == plat::S_OK) {
        for (const auto& moniker : list) {
            std::u16string name;
            if (bda::Succeeded(moniker->ReadProperty("FriendlyName", &name)) &&
                static_cast<int>(names.size()) < kMaxTuners) {
                names.push_back(name);
            }
        }
    }
    std::lock_guard lock(m_listLock);
    m_tunerNames = std::move(names);
}

// Returns a copy, so the caller can keep using it while another enumeration replaces the list.
std::vector<std::u16string> CBdaGraph::TunerNames() const {
    std::lock_guard lock(m_listLock);
    return m_tunerNames;
}

int CBdaGraph::TuningSpaceCount() const {
    std::lock_guard lock(m_listLock);
    return static_cast<int>(m_spaces.size());
}

// With no container the list is emptied. A following RequestOpen then carries no spaces and builds
// no graph.
void CBdaGraph::ListTuningSpaces() {
    std::vector<TuningSpaceEntry> spaces;
    auto container = OpenContainer();
    if (container == nullptr) {
        std::lock_guard lock(m_listLock);
        m_spaces.clear();
        return;
    }
    int32_t count = 0;
    container->get_Count(&count);
    const struct {
        bda::Guid provider;
        const char16_t* name;
    } usable[] = {{bda::CLSID_DVBSNetworkProvider, kSpaceDvbS},
                  {bda::CLSID_DVBCNetworkProvider, kSpaceDvbC},
                  {bda::CLSID_DVBTNetworkProvider, kSpaceDmbTh}};
    // Each entry keeps its 1-based container index. The list stops at kMaxTuningSpaces entries.
    for (int32_t i = 1; i <= count && static_cast<int>(spaces.size()) < kMaxTuningSpaces; ++i) {
        std::shared_ptr<bda::TuningSpace> space;
        if (bda::Failed(container->get_Item(i, &space))) {
            continue;
        }
        for (const auto& pair : usable) {
            // Both the provider text and the unique name must match the same pair. A space named
            // DVB-S whose network type is the cable provider is therefore skipped.
            if (space->networkType == ClassText(pair.provider) && space->uniqueName == pair.name) {
                spaces.push_back({space->uniqueName, Narrow100(space->uniqueName),
                                  space->friendlyName, Narrow100(space->friendlyName), i});
            }
        }
    }
    std::lock_guard lock(m_listLock);
    m_spaces = std::move(spaces);
}

// ---------------------------------------------------------------------------
// Requests and the worker.

bool CBdaGraph::Post(RequestKind kind, const Request& request) {
    // Callers are serialised here, but a request that timed out may still be running on the
    // worker. Each post raises m_requested[kind], and the wait ends once the worker has marked at
    // least that serial served. For example, with 3 served, this post makes it 4 and waits until
    // m_served reaches 4, for at most 200 × 20 ms = 4 s.
    std::lock_guard serialise(m_requestMutex);
    uint64_t serial = 0;
    {
        std::lock_guard lock(m_inputMutex);
        // An unserved request of the same kind is overwritten, so only the newest input is served.
        // The older caller's serial is still covered, because the worker marks the serial it read
        // before copying.
        m_requests[kind] = request;
        serial = ++m_requested[kind];
    }
    for (int look = 0; look < kPollCount; ++look) {
        if (m_served[kind].load() >= serial) {
            return true;
        }
        plat::Sleep(kPollMs);
    }
    return m_served[kind].load() >= serial;
}

uint32_t CBdaGraph::Run() {
    // COM is initialised multithreaded for the worker's lifetime, and every graph object is
    // created and released inside this apartment.
    plat::com::CoInitializeEx(plat::com::COINIT_MULTITHREADED);
    while (!m_bExit.load() && m_bRun.load()) {
        bool served = false;
        // At most one request is served per pass, and the scan restarts at kOpen. A pending open
        // is therefore served before a pending status, close or tune. The 10 ms sleep happens only
        // when nothing was pending.
        for (int kind = 0; kind < kRequestKinds && !served; ++kind) {
            // The serial is read before the input is copied under m_inputMutex, so the copy is at
            // least as new as the serial later marked served.
            const uint64_t wanted = m_requested[kind].load();
            if (wanted == m_served[kind].load()) {
                continue;
            }
            Request copy;
            {
                std::lock_guard lock(m_inputMutex);
                copy = m_requests[kind];
            }
            Serve(static_cast<RequestKind>(kind), copy);
            // The serial read before serving is stored, not the live counter. A request posted
            // during Serve therefore stays pending and is served on a later pass.
            m_served[kind] = wanted;
            served = true;
        }
        if (!served) {
            plat::Sleep(10);
        }
    }
    plat::com::CoUninitialize();
    return 0;
}

// Results are written under m_inputMutex, where the requesting thread reads them once Post
// returns.
void CBdaGraph::Serve(RequestKind kind, const Request& request) {
    switch (kind) {
        case kOpen: {
            OpenDevice(request);
            const int32_t type = RunningNetworkType();
            std::lock_guard lock(m_inputMutex);
            m_openResult = type;
            break;
        }
        case kStatus: {
            SignalStatusRecord status{};
            const bool read = ReadStatistics(&status);
            std::lock_guard lock(m_inputMutex);
            // A failed read stores a zeroed record, so the caller never receives an earlier
            // reading as current.
            m_statusResult = read ? status : SignalStatusRecord{};
            break;
        }
        case kClose:
            CloseGraph();
            break;
        case kTune:
            Tune(request.hasRecord ? &request.record : nullptr, request.force);
            break;
        default:
            break;
    }
}

// Worker thread: what an open answers for the graph it left.
int32_t CBdaGraph::RunningNetworkType() const {
    // Returns 0 when the build failed or the device was lost. Otherwise the provider class chosen
    // in BuildGraph is tested in the order DVB-T, DVB-C, DVB-S.
    if (!m_bRunning.load() || m_bRemoved.load()) {
        return 0;
    }
    if (IsProvider(bda::CLSID_DVBTNetworkProvider)) {
        return kNetworkDvbT;
    }
    if (IsProvider(bda::CLSID_DVBCNetworkProvider)) {
        return kNetworkDvbC;
    }
    return IsProvider(bda::CLSID_DVBSNetworkProvider) ? kNetworkDvbS : 0;
}

int32_t CBdaGraph::RequestOpen(const std::u16string& name) {
    Request request;
    request.name = name;
    {
        std::lock_guard lock(m_listLock);
        // The open carries a copy of the listed spaces, so the worker tries exactly the list as it
        // stood when the request was posted.
        request.spaces = m_spaces;
    }
    // A timeout answers 0 even though the worker may still finish the open and start the graph
    // later.
    if (!Post(kOpen, request) || !m_bRunning.load() || m_bRemoved.load()) {
        return 0;
    }
    std::lock_guard lock(m_inputMutex);
    return m_openResult;
}

void CBdaGraph::RequestClose() {
    Post(kClose, Request{});
}

bool CBdaGraph::RequestTune(const TuneRecord* record, bool force) {
    // The record is copied into the request because the worker can serve it after this call has
    // returned. The caller's pointer is not kept.
    Request request;
    request.hasRecord = record != nullptr;
    if (record != nullptr) {
        request.record = *record;
    }
    request.force = force;
    return Post(kTune, request);
}

bool CBdaGraph::RequestStatus(SignalStatusRecord* status) {
    // On a timeout `status` is left untouched. A null `status` only waits for the read.
    if (!Post(kStatus, Request{})) {
        return false;
    }
    std::lock_guard lock(m_inputMutex);
    if (status != nullptr) {
        *status = m_statusResult;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Open, build, stop, close (worker thread).

void CBdaGraph::OpenDevice(const Request& request) {
    // Any previous graph is stopped and closed before the new one is built.
    StopGraph();
    CloseGraph();
    m_deviceName = request.name;
    // A successful build leaves m_pGraph set and ends the loop. A failed build is closed, which
    // clears m_pGraph, so the next space is tried. For example, with spaces [DVB-S, DVB-C], a
    // DVB-S build that fails its first tune is closed and DVB-C is attempted.
    for (size_t i = 0; i < request.spaces.size() && m_pGraph == nullptr; ++i) {
        if (!BuildGraph(request.spaces[i], request.name)) {
            CloseGraph();
        }
    }
}

bool CBdaGraph::BuildGraph(const TuningSpaceEntry& space, const std::u16string& name) {
    auto graph = bda::CreateFilterGraph();
    if (graph == nullptr) {
        Report("Create FilterGraph error");
        return false;
    }
    {
        std::lock_guard lock(m_graphLock);
        m_pGraph = graph;
    }
    // The name holds 12 + 8 + 5 + 8 = 33 characters, which fits in 64. The graph is entered in the
    // running-object table under this name, and the cookie is revoked in CloseGraph.
    char item[64];
    std::snprintf(item, sizeof item, "FilterGraph %08x pid %08x",
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(graph.get())),
                  static_cast<uint32_t>(getpid()));
    bda::RegisterRunningObject(item, graph, &m_dwRotCookie);

    // Network provider of the tuning space.
    auto container = OpenContainer();
    std::shared_ptr<bda::TuningSpace> tuningSpace;
    if (container != nullptr) {
        int32_t count = 0;
        container->get_Count(&count);
        // Takes the first container space whose narrowed, ASCII-lowercased unique name equals the
        // entry's; the container index stored in the entry does not select it.
        for (int32_t i = 1; i <= count && tuningSpace == nullptr; ++i) {
            std::shared_ptr<bda::TuningSpace> candidate;
            if (bda::Succeeded(container->get_Item(i, &candidate)) &&
                Lower(Narrow100(candidate->uniqueName)) == Lower(space.uniqueName8)) {
                tuningSpace = candidate;
            }
        }
    }
    if (tuningSpace == nullptr) {
        Report("Could not CoCreate SystemTuningSpaces\n");
        return false;
    }
    m_pTuningSpace = tuningSpace;
    const std::u16string networkType = tuningSpace->networkType;
    if (networkType.empty()) {
        Report("ITuningSpace::Get Network Type failed\n");
        return false;
    }
    const auto provider = plat::com::ParseGuid(plat::Utf16ToUtf8(networkType));
    if (!provider) {
        Report("Couldn't get CLSIDFromString\n");
        return false;
    }
    // The parsed class both creates the network provider and becomes the value IsProvider tests.
    // That choice decides the first tune here and the answer of RunningNetworkType.
    m_clsidNetworkProvider = *provider;
    m_pNetworkProvider = CreateFilter(*provider);
    if (m_pNetworkProvider == nullptr) {
        Report("Couldn't CoCreate Network Provider\n");
        return false;
    }
    if (bda::Failed(graph->AddFilter(m_pNetworkProvider, "Network Provider"))) {
        Report("Couldn't Add Network Provider\n");
        return false;
    }

    // An empty tune request for the space.
    std::shared_ptr<bda::TuneRequest> request;
    // The request is applied only when BuildTuneRequest returns 0 and yields a request and the
    // provider exposes a tuner. Otherwise the build simply continues.
    if (BuildTuneRequest(&request, nullptr) == 0 && request != nullptr) {
        if (auto* tuner = bda::QueryNetworkTuner(m_pNetworkProvider.get())) {
            tuner->put_TuningSpace(tuningSpace);
            tuner->put_TuneRequest(request);
        }
    }

    m_pDemux = CreateFilter(bda::CLSID_MPEG2Demultiplexer);
    if (m_pDemux == nullptr) {
        Report("Could not CoCreateInstance CLSID_MPEG2Demultiplexer\n");
        return false;
    }
    graph->AddFilter(m_pDemux, "Demux");

    // No filter to connect to is given, so LoadFilter returns the first tuner whose friendly name
    // equals `name` exactly. A failure to connect the provider to it ends the build without a box.
    if (bda::Failed(
            LoadFilter(bda::KSCATEGORY_BDA_NETWORK_TUNER, &m_pTuner, nullptr, false, name)) ||
        m_pTuner == nullptr) {
        Report("无法打开设备！\n");
        return false;
    }
    if (bda::Failed(ConnectFilters(m_pNetworkProvider.get(), m_pTuner.get()))) {
        return false;
    }

    m_pInfTee = CreateFilter(bda::CLSID_InfTee);
    if (m_pInfTee == nullptr) {
        Report("无法创建InfTee！\n");
        return false;
    }
    graph->AddFilter(m_pInfTee, "InfTee");

    // The tee is reached either straight from the tuner or through a chain of receiver components.
    // Each pass loads one component downstream of the previous one (the first after the tuner) and
    // then tries component → tee → demultiplexer. For example, a tuner needing one component fails
    // the direct path, and pass 0 completes the chain with m_receivers holding one filter.
    bool teeToDemux = false;
    if (bda::Succeeded(ConnectFilters(m_pTuner.get(), m_pInfTee.get()))) {
        teeToDemux = bda::Succeeded(ConnectFilters(m_pInfTee.get(), m_pDemux.get()));
    }
    for (int i = 0; i < kMaxReceiverComponents && !teeToDemux; ++i) {
        bda::BaseFilter* previous = m_receivers.empty() ? m_pTuner.get() : m_receivers.back().get();
        std::shared_ptr<bda::BaseFilter> component;
        if (bda::Failed(LoadFilter(bda::KSCATEGORY_BDA_RECEIVER_COMPONENT, &component, previous,
                                   true, {})) ||
            component == nullptr) {
            Report("Cannot load filter and connect\n");
            return false;
        }
        m_receivers.push_back(component);
        if (bda::Succeeded(ConnectFilters(component.get(), m_pInfTee.get()))) {
            teeToDemux = bda::Succeeded(ConnectFilters(m_pInfTee.get(), m_pDemux.get()));
        }
    }
    if (!teeToDemux) {
        Report("CaptureDevice connect error created !");
        return false;
    }

    // The transport-information filter is connected downstream of the demultiplexer. It is removed
    // from the graph before the first tune, while m_pTif holds the reference until CloseGraph.
    if (bda::Failed(LoadFilter(bda::KSCATEGORY_BDA_TRANSPORT_INFORMATION, &m_pTif, m_pDemux.get(),
                               true, {})) ||
        m_pTif == nullptr) {
        Report("Connect TIF error!");
        return false;
    }

    m_pSink = std::make_shared<CTsSinkFilter>(&m_sinkLock);
    // This uses a second tee output, since ConnectFilters recounts the tee's pins after the
    // demultiplexer took the first.
    if (bda::Failed(graph->AddFilter(m_pSink, "Dest")) ||
        bda::Failed(ConnectFilters(m_pInfTee.get(), m_pSink.get()))) {
        Report("Connect cupture pins error!");
        return false;
    }
    // The sink gets its buffer and starts receiving before the graph runs, so no early sample
    // finds it unready.
    m_pSink->InputPin().SetBuffer(m_pBuffer);
    m_pSink->InputPin().StartReceiving();

    m_pMediaControl = graph->QueryMediaControl();
    if (m_pMediaControl == nullptr) {
        Report("QueryInterface IMediaControl error!");
        return false;
    }

    FindCaDevice();

    graph->RemoveFilter(m_pTif.get());

    // First tune, forced.
    bool tuned = true;
    // The first tune is forced, with parameters chosen by provider. DVB-S tunes without a record.
    // A failed tune ends the build without a box.
    if (IsProvider(bda::CLSID_DVBCNetworkProvider)) {
        TuneRecord first = MakeTuneRecord(kTuneDvbC);
        first.frequency = 195'000'000;
        first.symbolRate = 6'875'000;
        first.modulationIndex = 3;
        tuned = Tune(&first, true);
    } else if (IsProvider(bda::CLSID_DVBTNetworkProvider)) {
        TuneRecord first = MakeTuneRecord(kTuneDmbTh);
        first.frequency = 666'000'000;
        tuned = Tune(&first, true);
    } else {
        tuned = Tune(nullptr, true);
    }
    if (!tuned) {
        return false;
    }

    // Both controls are needed after the first tune; if either is missing, the build fails
    // silently.
    FindRfNode();
    if (m_pDeviceControl == nullptr || m_pFrequencyFilter == nullptr) {
        return false;
    }

    if (bda::Failed(m_pMediaControl->Run())) {
        Report("Run DBA graph error!");
        return false;
    }
    // Only a graph that started running is marked running and present. RunningNetworkType and
    // RequestOpen read these flags, and the event thread's loop depends on them.
    m_bRunning = true;
    m_bRemoved = false;
    StartEventThread();
    return true;
}

void CBdaGraph::StopGraph() {
    // Only a running graph is paused and stopped. The CloseGraph that OpenDevice calls next then
    // finds the members already reset.
    if (!m_bRunning.load()) {
        return;
    }
    m_bRunning = false;
    m_bRemoved = true;
    if (m_pMediaControl != nullptr) {
        m_pMediaControl->Pause();
        m_pMediaControl->Stop();
    }
    CloseGraph();
}

void CBdaGraph::CloseGraph() {
    // The flags are cleared first, so the event thread's loop ends within one 100 ms wait. It is
    // joined before releasing the graph objects it polls.
    m_bRunning = false;
    m_bRemoved = true;
    if (m_pMediaControl != nullptr) {
        m_pMediaControl->Stop();
    }
    if (m_eventThread.joinable()) {
        m_eventThread.join();
    }
    m_pDeviceControl = nullptr;
    m_pFrequencyFilter = nullptr;
    m_pRfNode.reset();
    m_pTuningSpace.reset();
    {
        // The CA control and device are cleared together under m_caLock, so a CA command on
        // another thread sees either both or neither.
        std::lock_guard lock(m_caLock);
        m_pCaControl = nullptr;
        m_pCaDevice.reset();
    }
    std::shared_ptr<bda::FilterGraph> graph;
    {
        std::lock_guard lock(m_graphLock);
        // The graph pointer is swapped out under m_graphLock, so FilterNames sees null from here
        // on. The filters are then removed through the local copy.
        graph.swap(m_pGraph);
    }
    if (graph != nullptr) {
        for (const auto& filter : graph->Filters()) {
            graph->RemoveFilter(filter.get());
        }
    }
    m_pMediaControl = nullptr;
    m_pNetworkProvider.reset();
    m_pTuner.reset();
    m_receivers.clear();
    m_pInfTee.reset();
    m_pDemux.reset();
    m_pTif.reset();
    m_pSink.reset();
    if (m_dwRotCookie != 0) {
        bda::RevokeRunningObject(m_dwRotCookie);
        m_dwRotCookie = 0;
    }
    graph.reset();
    m_lastTune = MakeTuneRecord(TuneKind{0});
}

void CBdaGraph::StartEventThread() {
    // Assigning to a std::thread that is still joinable calls std::terminate, so any earlier event
    // thread is joined first.
    if (m_eventThread.joinable()) {
        m_eventThread.join();
    }
    m_eventThread = std::thread([this] { EventThread(); });
}

void CBdaGraph::EventThread() {
    // The thread holds its own reference to the graph, so the event interface stays valid while
    // m_pGraph is swapped out.
    std::shared_ptr<bda::FilterGraph> graph;
    {
        std::lock_guard lock(m_graphLock);
        graph = m_pGraph;
    }
    bda::MediaEvent* events = graph != nullptr ? graph->QueryMediaEvent() : nullptr;
    plat::Event* handle = nullptr;
    if (events == nullptr || bda::Failed(events->GetEventHandle(&handle))) {
        return;
    }
    while (m_bRunning.load() && !m_bRemoved.load()) {
        if (!handle->Wait(100)) {
            continue;
        }
        int32_t code = 0;
        intptr_t first = 0;
        intptr_t second = 0;
        // Every queued event is drained with a zero timeout and its parameters freed. A lost
        // device only sets m_bRemoved, which ends this loop and makes IsRemoved true and
        // RunningNetworkType 0; the graph itself keeps running until closed.
        while (events->GetEvent(&code, &first, &second, 0) == plat::S_OK) {
            events->FreeEventParams(code, first, second);
            if (code == bda::EC_DEVICE_LOST) {
                m_bRemoved = true;
            }
        }
    }
}

std::vector<std::string> CBdaGraph::FilterNames() const {
    // The names are copied under m_graphLock, so a concurrent CloseGraph cannot swap the graph out
    // during the walk.
    std::lock_guard lock(m_graphLock);
    std::vector<std::string> names;
    if (m_pGraph != nullptr) {
        for (const auto& filter : m_pGraph->Filters()) {
            names.push_back(filter->Name());
        }
    }
    return names;
}
