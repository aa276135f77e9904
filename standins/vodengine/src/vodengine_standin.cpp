// Stand-in of the download engine. One instance at a time with one engine
// thread: it reports its id to the "BtMsgTID" thread with 1115, logs the
// 1116 blocks it receives, and downloads loopback addresses given to
// PlayURL into SaveDir\SaveFileName, reporting the size (1118) and progress
// (1117) as the engine does. URLAction 51 starts or resumes, 40 pauses.
//
// A build can leave out one entry point (VOD_OMIT_<name>), to show how the
// control treats an engine without it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mlsv/engine/engine_messages.h"
#include "mlsv/engine/vod_engine_exports.h"
#include "platform/files.h"
#include "platform/http_request.h"
#include "platform/process_heap.h"
#include "platform/thread.h"
#include "platform/ui/message.h"
#include "vodengine_standin/vodengine_standin.h"

#define VOD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace ui = plat::ui;
namespace eb = engine_block;

// Private message the engine thread posts to itself to write the next piece.
constexpr uint32_t kStepMessage = 0x8001;  // one more piece of the running downloads
// Each step writes at most 64 KiB of one download.
constexpr size_t kPiece = 64 * 1024;
// The one instance number CreatePublicVodInstance hands out.
constexpr int32_t kInstance = 1;

struct Download {
    std::string address;
    std::string saveDir;
    std::string saveFileName;
    std::string body;
    // Set once the body has been fetched or the address found unusable, so each download is
    // requested at most once.
    bool fetched = false;
    bool unreachable = false;  // not a loopback address: never progresses
    size_t written = 0;
    bool running = false;
    bool finished = false;
};

struct Engine {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> log;
    // Atomic because the posting helpers and test exports read the ids without taking the mutex.
    std::atomic<uint32_t> btThreadId{0};
    std::atomic<uint32_t> engineThreadId{0};
    std::thread thread;
    // Whether the 1115 with the engine thread id has been sent to the current BtMsgTID thread.
    bool reported = false;
    // Entries live until DestroyVodInstance, so a paused download keeps its body and written count
    // for a resume.
    std::map<std::string, Download> downloads;  // by address

    // The library may be unloaded with an instance left: end its thread.
    ~Engine() {
        if (thread.joinable()) {
            ui::PostThreadMessage(engineThreadId, ui::WM_QUIT, 0, 0);
            thread.join();
        }
    }
};

// Destroyed when the library is unloaded.
Engine& TheEngine() {
    static Engine engine;
    return engine;
}

// Notifies waiters so VodStandinWaitFor can recheck the log.
void Log(const std::string& line) {
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.log.push_back(line);
    e.changed.notify_all();
}

void* NewBlock(size_t size) {
    // Zeroed memory, so text copied in by PutText stays null-terminated.
    return plat::HeapAlloc(plat::GetProcessHeap(), plat::HEAP_ZERO_MEMORY, size);
}

bool PostBlock(uint32_t message, void* block, intptr_t lParam) {
    // On success the receiving thread owns the block; when there is no target or the post fails,
    // the block is freed here.
    const uint32_t target = TheEngine().btThreadId.load();
    if (target == 0 ||
        !ui::PostThreadMessage(target, message, reinterpret_cast<ui::WParam>(block), lParam)) {
        plat::HeapFree(plat::GetProcessHeap(), 0, block);
        return false;
    }
    return true;
}

void PutText(void* block, size_t offset, size_t room, const std::string& text) {
    // Copies at most room - 1 bytes and relies on the zeroed block for the terminator: room 260
    // and 300 characters copy 259 bytes.
    std::memcpy(static_cast<char*>(block) + offset, text.data(), std::min(room - 1, text.size()));
}

template <typename T>
void PutNumber(void* block, size_t offset, T value) {
    std::memcpy(static_cast<char*>(block) + offset, &value, sizeof value);
}

// "address?URLAction=n&SaveDir=d&SaveFileName=f"
bool ParseCommand(const std::string& command, std::string* address, int* action, std::string* dir,
                  std::string* file) {
    const size_t query = command.find("?URLAction=");
    const size_t dirAt = command.find("&SaveDir=", query);
    const size_t fileAt = command.find("&SaveFileName=", dirAt);
    if (query == std::string::npos || dirAt == std::string::npos || fileAt == std::string::npos) {
        return false;
    }
    *address = command.substr(0, query);
    *action = std::atoi(command.c_str() + query + 11);
    *dir = command.substr(dirAt + 9, fileAt - dirAt - 9);
    *file = command.substr(fileAt + 14);
    return true;
}

// host and port and target of "http://127.0.0.1:port/path"; only loopback.
bool SplitLoopback(const std::string& address, uint16_t* port, std::string* target) {
    static const std::string kPrefix = "http://127.0.0.1:";
    if (address.compare(0, kPrefix.size(), kPrefix) != 0) {
        return false;
    }
    const size_t slash = address.find('/', kPrefix.size());
    *port = static_cast<uint16_t>(std::atoi(address.c_str() + kPrefix.size()));
    *target = slash == std::string::npos ? "/" : address.substr(slash);
    return *port != 0;
}

void ReportSize(const Download& d) {
    void* block = NewBlock(eb::kSizeBlockBytes);
    PutText(block, eb::kSizeAddress, eb::kSizeAddressRoom, d.address);
    PutText(block, eb::kSizeName, eb::kSizeNameRoom, d.saveFileName);
    const uint64_t size = d.body.size();
    // The 64-bit size goes in two 32-bit halves: 5 GiB gives low 0x40000000 and high 1.
    PutNumber<uint32_t>(block, eb::kSizeLow, static_cast<uint32_t>(size));
    PutNumber<uint32_t>(block, eb::kSizeHigh, static_cast<uint32_t>(size >> 32));
    PostBlock(TM_ENGINE_FILE_SIZE, block, 0);
}

void ReportProgress(const Download& d) {
    void* block = NewBlock(eb::kProgressBlockBytes);
    PutText(block, eb::kProgressAddress, eb::kProgressAddressRoom, d.address);
    PutText(block, eb::kProgressName, eb::kProgressNameRoom, d.saveFileName);
    // An empty body counts as 100 percent; the speed is always 512.
    const float percent =
        d.body.empty() ? 100.0f : 100.0f * static_cast<float>(d.written) / d.body.size();
    PutNumber<float>(block, eb::kProgressPercent, percent);
    PutNumber<float>(block, eb::kProgressSpeed, 512.0f);
    PutNumber<uint8_t>(block, eb::kProgressFinished, d.finished ? 1 : 0);
    PostBlock(TM_ENGINE_PROGRESS, block, 0);
}

// One piece of one running download, on the engine thread.
bool StepDownloads() {
    // Steps only the first eligible download in address order, so running downloads finish one
    // after another rather than interleaving; false means nothing is left to do.
    Engine& e = TheEngine();
    std::unique_lock<std::mutex> lock(e.mutex);
    for (auto& [address, d] : e.downloads) {
        if (!d.running || d.finished || d.unreachable) {
            continue;
        }
        if (!d.fetched) {
            uint16_t port = 0;
            std::string target;
            d.fetched = true;
            if (!SplitLoopback(address, &port, &target)) {
                d.unreachable = true;
                d.running = false;
                continue;
            }
            // The mutex is released for the blocking request so other exports keep working. The
            // reference d stays valid because std::map does not move nodes on insertion, and
            // DestroyVodInstance clears the map only after this thread has ended.
            lock.unlock();
            plat::http::RequestOptions options;
            options.method = plat::http::Method::Get;
            options.host = "127.0.0.1";
            options.port = port;
            options.target = target;
            const plat::http::RequestResult result = plat::http::SendRequest(options);
            lock.lock();
            d.body = result.body;
            // The size report goes out before the first progress report.
            ReportSize(d);
        }
        // A 150000-byte body goes in pieces of 65536, 65536 and 18928, reported as about 43.7,
        // 87.4 and 100 percent, the last marked finished; an empty body finishes on its first step
        // with an empty file.
        const size_t piece = std::min(kPiece, d.body.size() - d.written);
        const std::string path = d.saveDir + "\\" + d.saveFileName;
        // The first piece creates or truncates the file; later pieces append.
        if (FILE* out = plat::fs::Open(path, d.written == 0 ? "wb" : "ab")) {
            std::fwrite(d.body.data() + d.written, 1, piece, out);
            std::fclose(out);
        }
        d.written += piece;
        d.finished = d.written == d.body.size();
        ReportProgress(d);
        return true;
    }
    return false;
}

[[maybe_unused]] void EngineThread() {
    Engine& e = TheEngine();
    ui::Msg msg;
    // Creates this thread's message queue before publishing its id, so posts to the thread don't
    // fail for want of a queue.
    ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_NOREMOVE);
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        e.engineThreadId = plat::GetCurrentThreadId();
        e.changed.notify_all();
    }
    // Runs until WM_QUIT, posted by DestroyVodInstance or the Engine destructor.
    while (ui::GetMessage(&msg)) {
        if (msg.message == TM_ENGINE_DELETE_TASK) {
            // The wParam of 1116 is a process-heap text block this thread now owns; a null block
            // logs as "1116()".
            const char* text = reinterpret_cast<const char*>(msg.wParam);
            Log("1116(" + std::string(text != nullptr ? text : "") + ")");
            plat::HeapFree(plat::GetProcessHeap(), 0, reinterpret_cast<void*>(msg.wParam));
        } else if (msg.message == kStepMessage) {
            // Reposts itself after every step that did work, so one PlayURL drives the download to
            // its end.
            if (StepDownloads()) {
                ui::PostThreadMessage(e.engineThreadId, kStepMessage, 0, 0);
            }
        }
    }
}

[[maybe_unused]] void ReportInstance() {
    Engine& e = TheEngine();
    // Sends 1115 once per BtMsgTID thread, and only when both ids are known; its one caller holds
    // the mutex.
    if (!e.reported && e.btThreadId != 0 && e.engineThreadId != 0) {
        e.reported = true;
        ui::PostThreadMessage(e.btThreadId, TM_ENGINE_INSTANCE, e.engineThreadId.load(), 0);
    }
}

}  // namespace

#ifndef VOD_OMIT_CreateVodInstance
VOD_EXPORT int32_t CreateVodInstance() {
    Log("CreateVodInstance()");
    return 0;
}
#endif

#ifndef VOD_OMIT_DestroyVodInstance
VOD_EXPORT int32_t DestroyVodInstance(int32_t instance) {
    Log("DestroyVodInstance(" + std::to_string(instance) + ")");
    Engine& e = TheEngine();
    // Ends the engine thread before clearing state, so no step runs against the cleared downloads.
    if (e.thread.joinable()) {
        ui::PostThreadMessage(e.engineThreadId, ui::WM_QUIT, 0, 0);
        e.thread.join();
        e.engineThreadId = 0;
    }
    std::lock_guard<std::mutex> lock(e.mutex);
    // A later SetParamEx reports the next instance again; the log is kept.
    e.reported = false;
    e.downloads.clear();
    return 1;
}
#endif

#ifndef VOD_OMIT_StopFile
VOD_EXPORT int32_t StopFile(int32_t instance, const char* command) {
    Log("StopFile(" + std::to_string(instance) + "," + command + ")");
    std::string address, dir, file;
    int action = 0;
    // Only action 40 pauses; an unknown address or any other action is logged and ignored.
    if (ParseCommand(command, &address, &action, &dir, &file) && action == 40) {
        Engine& e = TheEngine();
        std::lock_guard<std::mutex> lock(e.mutex);
        if (const auto it = e.downloads.find(address); it != e.downloads.end()) {
            it->second.running = false;
        }
    }
    return 1;
}
#endif

#ifndef VOD_OMIT_PlayURLForTest
VOD_EXPORT int32_t PlayURLForTest(int32_t instance, const char* command) {
    Log("PlayURLForTest(" + std::to_string(instance) + "," + command + ")");
    return 0;
}
#endif

#ifndef VOD_OMIT_PlayURL
VOD_EXPORT int32_t PlayURL(int32_t instance, const char* command, int32_t flags) {
    Log("PlayURL(" + std::to_string(instance) + "," + command + "," + std::to_string(flags) + ")");
    std::string address, dir, file;
    int action = 0;
    // Only action 51 starts a download; other commands are logged and return 0.
    if (!ParseCommand(command, &address, &action, &dir, &file) || action != 51) {
        return 0;
    }
    Engine& e = TheEngine();
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        // Reuses an existing entry with its body and written count, so a second 51 resumes where
        // the download paused, and a finished download stays finished.
        Download& d = e.downloads[address];
        d.address = address;
        d.saveDir = dir;
        d.saveFileName = file;
        d.running = true;
    }
    // Wakes the engine thread to take the first step.
    ui::PostThreadMessage(e.engineThreadId, kStepMessage, 0, 0);
    return 1;
}
#endif

#ifndef VOD_OMIT_ShowPropertyDlg
VOD_EXPORT int32_t ShowPropertyDlg(int32_t instance, uint32_t window, int32_t mode) {
    Log("ShowPropertyDlg(" + std::to_string(instance) + "," + std::to_string(window) + "," +
        std::to_string(mode) + ")");
    return 1;
}
#endif

#ifndef VOD_OMIT_SetEchoSvr
VOD_EXPORT int32_t SetEchoSvr(int32_t, const char*) {
    Log("SetEchoSvr()");
    return 0;
}
#endif

#ifndef VOD_OMIT_GetPlayingURL
VOD_EXPORT int32_t GetPlayingURL(int32_t, char*, int32_t) {
    Log("GetPlayingURL()");
    return 0;
}
#endif

#ifndef VOD_OMIT_GetHttpURL
VOD_EXPORT int32_t GetHttpURL(int32_t, const char*, char*, int32_t) {
    Log("GetHttpURL()");
    return 0;
}
#endif

#ifndef VOD_OMIT_EventNotify
VOD_EXPORT int32_t EventNotify(int32_t, int32_t, intptr_t) {
    Log("EventNotify()");
    return 0;
}
#endif

#ifndef VOD_OMIT_SetParam
VOD_EXPORT int32_t SetParam(int32_t, const char*, int32_t) {
    Log("SetParam()");
    return 0;
}
#endif

#ifndef VOD_OMIT_SetParamEx
VOD_EXPORT int32_t SetParamEx(int32_t instance, const char* name, const char* value) {
    Log("SetParamEx(" + std::to_string(instance) + "," + name + "," + value + ")");
    Engine& e = TheEngine();
    // Only BtMsgTID is acted on; the value is read as decimal, so non-digits give 0 and no report
    // is sent.
    if (std::strcmp(name, "BtMsgTID") == 0) {
        std::lock_guard<std::mutex> lock(e.mutex);
        const auto id = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        // A new id clears reported so the 1115 goes to the new thread; repeating the same id sends
        // nothing.
        if (id != e.btThreadId) {
            e.btThreadId = id;
            e.reported = false;
        }
        ReportInstance();
    }
    return 1;
}
#endif

#ifndef VOD_OMIT_GetRecvWndMsgThreadID
VOD_EXPORT uint32_t GetRecvWndMsgThreadID(int32_t instance) {
    Log("GetRecvWndMsgThreadID(" + std::to_string(instance) + ")");
    // 0 before CreatePublicVodInstance has started the thread and after DestroyVodInstance.
    return TheEngine().engineThreadId;
}
#endif

#ifndef VOD_OMIT_CreatePublicVodInstance
VOD_EXPORT int32_t CreatePublicVodInstance() {
    Log("CreatePublicVodInstance()");
    Engine& e = TheEngine();
    // Starts the thread only once and waits until it has published its id, so callers can post to
    // it as soon as this returns; every call returns 1.
    if (!e.thread.joinable()) {
        e.thread = std::thread(EngineThread);
        std::unique_lock<std::mutex> lock(e.mutex);
        e.changed.wait(lock, [&] { return e.engineThreadId != 0; });
    }
    return kInstance;
}
#endif

VOD_EXPORT void VodStandinLog(std::string* out) {
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> lock(e.mutex);
    out->clear();
    for (const std::string& line : e.log) {
        *out += line + "\n";
    }
}

VOD_EXPORT void VodStandinClearLog() {
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.log.clear();
}

VOD_EXPORT bool VodStandinSend(uint32_t message, const void* bytes, size_t size, intptr_t lParam) {
    void* block = nullptr;
    // A block is made unless bytes is null and size is 0; the bytes are copied only when both are
    // given, and the block is not zeroed.
    if (bytes != nullptr || size != 0) {
        block = plat::HeapAlloc(plat::GetProcessHeap(), 0, size);
        if (bytes != nullptr && size != 0) {
            std::memcpy(block, bytes, size);
        }
    }
    const uint32_t target = TheEngine().btThreadId.load();
    if (target == 0 ||
        !ui::PostThreadMessage(target, message, reinterpret_cast<ui::WParam>(block), lParam)) {
        if (block != nullptr) {
            plat::HeapFree(plat::GetProcessHeap(), 0, block);
        }
        return false;
    }
    return true;
}

VOD_EXPORT bool VodStandinPost(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const uint32_t target = TheEngine().btThreadId.load();
    return target != 0 && ui::PostThreadMessage(target, message, wParam, lParam);
}

VOD_EXPORT uint32_t VodStandinThreadId() {
    return TheEngine().engineThreadId;
}

VOD_EXPORT bool VodStandinWaitFor(const char* prefix, int timeoutMs) {
    Engine& e = TheEngine();
    std::unique_lock<std::mutex> lock(e.mutex);
    // The predicate is checked before waiting, so a line logged earlier counts; the result is
    // false on timeout.
    return e.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const std::string& line : e.log) {
            if (line.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    });
}
