// Stand-in for the user-video client clipcore.dll. "initialize" registers
// "orvclipcore" on the process's bus, "uninitialize" ends its uploads and
// unregisters. It keeps a user's upload list in a file, answers the
// control's requests and sends added files in chunks, at a set rate, to
// the stand-in user-video server, posting progress (type 6) and a result
// (type 2) to "reelbox". Its script (standin_files.h) chooses replies,
// delays, refusals and failures; every message goes to its log.
#include <dlfcn.h>
#include <httplib.h>
#include <link.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "mlsv/bus/bus_block.h"
#include "mlsv/bus/upload_records.h"
#include "mlsv/uservideo/user_video_exports.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "standin_support.h"
#include "upload_store.h"
#include "uservideo_standin/standin_files.h"

using namespace uservideo_standin;

namespace {

// The HTTP library stays loaded when this stand-in is unloaded: the thread
// sanitizer ends a process that unloads a library its suppressions name,
// and a host that loads the stand-in again gains nothing from a reload.
[[gnu::constructor]] void PinHttpLibrary() {
    // Walks the loaded objects. dlopen with RTLD_NOLOAD | RTLD_NODELETE on an already-loaded
    // library marks it never to be unloaded, without loading anything new. Returning 1 stops the
    // walk at the first match.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr &&
                std::strstr(info->dlpi_name, "libcpp-httplib") != nullptr) {
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                return 1;
            }
            return 0;
        },
        nullptr);
}

// These defaults apply to any command the script leaves out: 4 << 20 = 4194304 bytes per second,
// and 64 << 10 = 65536 bytes per request.
struct ClipcoreScript {
    std::string user = "user";
    std::string server;
    int64_t rate = 4 << 20;
    int64_t chunk = 64 << 10;
    int initializeDelayMs = 0;
    std::set<int32_t> noReply;
    std::map<int32_t, int> delaysMs;
    bool refuseAdd = false;
    bool fail = false;
    int32_t resultCode = 8;   // type 2
    int32_t commandCode = 0;  // replies to type 3
    std::map<std::u16string, float> values;
    std::set<std::u16string> complete;  // progress replies report these finished
};

// Unknown commands are ignored, and missing numbers read as 0 through number(i). "rate" and
// "chunk" are clamped to at least 1 because Send divides by rate and sizes its buffer by chunk.
// "code 3 N" sets commandCode and any other type sets resultCode, so "code 2 7" gives resultCode
// 7. "user" and "server" take the whole rest of the line.
ClipcoreScript ParseScript(const std::string& folder) {
    ClipcoreScript script;
    for (const ScriptLine& line : ReadScript(folder)) {
        const std::vector<std::string> words = Split(line.rest, ' ');
        const auto number = [&](size_t i) {
            return i < words.size() ? std::atoll(words[i].c_str()) : 0;
        };
        if (line.command == "user") {
            script.user = line.rest;
        } else if (line.command == "server") {
            script.server = line.rest;
        } else if (line.command == "rate") {
            script.rate = std::max<int64_t>(1, number(0));
        } else if (line.command == "chunk") {
            script.chunk = std::max<int64_t>(1, number(0));
        } else if (line.command == "initialize-delay") {
            script.initializeDelayMs = static_cast<int>(number(0));
        } else if (line.command == "no-reply") {
            script.noReply.insert(static_cast<int32_t>(number(0)));
        } else if (line.command == "delay") {
            script.delaysMs[static_cast<int32_t>(number(0))] = static_cast<int>(number(1));
        } else if (line.command == "refuse-add") {
            script.refuseAdd = true;
        } else if (line.command == "fail") {
            script.fail = true;
        } else if (line.command == "code") {
            (number(0) == 3 ? script.commandCode : script.resultCode) =
                static_cast<int32_t>(number(1));
        } else if (line.command == "complete" && !words.empty()) {
            script.complete.insert(plat::Utf8ToUtf16(words[0]));
        } else if (line.command == "value" && words.size() >= 2) {
            script.values[plat::Utf8ToUtf16(words[0])] = std::strtof(words[1].c_str(), nullptr);
        }
    }
    return script;
}

class Clipcore {
public:
    Clipcore() {
        // The vtable is static and shared. owner lets the static Dispatch get back from the
        // IModule pointer to this object, which relies on base being Object's first member.
        static const IModuleVtbl table = {AddRef, Release, QueryModule, Dispatch};
        m_module.base.lpVtbl = &table;
        m_module.owner = this;
    }
    // Joining the upload threads here keeps them from touching members after destruction.
    ~Clipcore() { StopUploads(); }

    // The log opens before the script is parsed, so "initialize begin" is logged even if parsing
    // misbehaves. The store path needs the script's user. m_stopping is cleared before
    // registering, so uploads can run again after an earlier Uninitialize. The log records -1 when
    // there is no bus.
    void Initialize() {
        const std::string folder = StandinFolder("clipcore");
        std::filesystem::create_directories(folder);
        m_log.Open(folder);
        m_log.Line("initialize begin");
        m_script = ParseScript(folder);
        // initialize-delay blocks whoever called initialize.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_script.initializeDelayMs));
        m_store.Open(folder + "/uploads-" + m_script.user);
        m_bus = ProcessBus();
        m_stopping = false;
        const int32_t registered =
            m_bus != nullptr ? m_bus->lpVtbl->RegisterModule(m_bus, "orvclipcore", &m_module.base)
                             : -1;
        m_log.Line("initialize end registered " + std::to_string(registered));
    }

    // Uploads are stopped and joined before the module unregisters from the bus.
    void Uninitialize() {
        m_log.Line("uninitialize");
        StopUploads();
        if (m_bus != nullptr) {
            m_bus->lpVtbl->UnregisterModule(m_bus, "orvclipcore");
        }
    }

private:
    struct Object {
        IModule base;
        Clipcore* owner;
    };
    // Reference counting does nothing; the object lives as long as the global.
    static int32_t AddRef(IModule*) { return 1; }
    static int32_t Release(IModule*) { return 1; }
    static int32_t QueryModule(IModule*, int32_t, IModule**) { return 1; }
    // A null block returns 1. Otherwise the message is handled and 0 is returned.
    static int32_t Dispatch(IModule* self, const void* block, void** reply) {
        if (block == nullptr) {
            return 1;
        }
        reinterpret_cast<Object*>(self)->owner->OnMessage(ReadBusMessage(block), reply);
        return 0;
    }

    // The log line ends "sent" when the caller expects an answer (reply is non-null) and "posted"
    // otherwise. A scripted delay runs before the no-reply check, so a muted type still waits.
    void OnMessage(const BusMessageView& message, void** reply) {
        m_log.Line("message " + std::string(message.sender) + " type " +
                   std::to_string(message.type) + " subtype " + std::to_string(message.subtype) +
                   " length " + std::to_string(message.length) + (reply ? " sent" : " posted"));
        if (const auto delay = m_script.delaysMs.find(message.type);
            delay != m_script.delaysMs.end()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay->second));
        }
        // no-reply skips all handling, not only the answer. For example, "no-reply 1" means adds
        // are ignored.
        if (m_script.noReply.count(message.type) != 0) {
            return;
        }
        CDataStream stream = PayloadStream(message.payload, std::max(0, message.length));
        switch (message.type) {
            case 1: {
                tagUploadRequestList request;
                ReadUploadRequestList(stream, &request);
                for (const tagUploadRequestItem& item : request.items) {
                    AddUpload(item);
                }
                break;
            }
            case 3: {
                tagUploadCommand command;
                ReadUploadCommand(stream, &command);
                // Command 32768 removes the upload from the store only while the scripted command
                // code is 0, so a scripted failure code leaves the list as it was. An answer is
                // sent either way.
                if (command.command == 32768 && m_script.commandCode == 0) {
                    m_store.Remove(command.key);
                }
                m_log.Line("command " + std::to_string(command.command) + " " +
                           plat::Utf16ToUtf8(command.key));
                tagUploadCommandResult result;
                result.key = command.key;
                result.resultCode = m_script.commandCode;
                Reply(reply, message.type, EncodeRecord(WriteUploadCommandResult, result));
                break;
            }
            case 5: {
                tagOptionalText key;
                ReadOptionalText(stream, &key);
                StoredUpload upload;
                tagUploadProgress progress;
                progress.key = key.key;
                // An unknown key gets a progress record with only its key set. A key named by
                // "complete" reports sent = fileSize, so its progress is 1.0.
                if (m_store.Find(key.key, &upload)) {
                    progress = ProgressOf(upload, m_script.complete.count(key.key) != 0
                                                      ? upload.fileSize
                                                      : upload.uploadedBytes);
                }
                Reply(reply, message.type, EncodeRecord(WriteUploadProgress, progress));
                break;
            }
            // Type 7 gets no direct answer; the whole upload list is posted to reelbox as a type 8
            // message.
            case 7:
                PostPayload(m_bus, "orvclipcore", "reelbox", 8,
                            EncodeRecord(WriteUploadFileList, m_store.List(), 1 << 22));
                break;
            case 16: {
                tagOptionalText key;
                ReadOptionalText(stream, &key);
                tagOptionalTextValue value;
                value.flags = 1;
                value.key = key.key;
                const auto found = m_script.values.find(key.key);
                // Keys the script does not list answer 0.
                value.value = found != m_script.values.end() ? found->second : 0.0f;
                Reply(reply, message.type, EncodeRecord(WriteOptionalTextValue, value));
                break;
            }
            case 32: {
                tagUploadSetting setting;
                ReadUploadSetting(stream, &setting);
                m_log.Line("setting " + setting.name + " bytes " +
                           std::to_string(setting.data.size()));
                break;
            }
            default:
                break;
        }
    }

    // A posted message (reply is null) gets no answer. Otherwise a data-stream block is built
    // around the payload and handed back through *reply.
    void Reply(void** reply, int32_t type, const std::vector<uint8_t>& payload) {
        if (reply == nullptr) {
            return;
        }
        BusBlockOptions options;
        options.sender = "orvclipcore";
        options.type = type;
        options.subtype = BUS_SUBTYPE_DATA_STREAM;
        options.payload = payload.data();
        options.payloadBytes = static_cast<uint32_t>(payload.size());
        options.length = static_cast<int32_t>(payload.size());
        *reply = AllocBusReply(m_bus, options);
    }

    tagUploadProgress ProgressOf(const StoredUpload& upload, int64_t sent) const {
        tagUploadProgress progress;
        progress.key = upload.path;
        progress.uploadId = upload.id;
        progress.uploadedBytes = sent;
        progress.fileSize = upload.fileSize;
        // For example, 32768 of 131072 bytes gives 0.25. A zero-size file gives 0 rather than
        // dividing by zero.
        progress.progress = upload.fileSize > 0
                                ? static_cast<float>(sent) / static_cast<float>(upload.fileSize)
                                : 0.0f;
        return progress;
    }

    void PostResult(const std::u16string& key, int32_t code, const std::u16string& text) {
        tagUploadCommandResult result;
        result.key = key;
        result.resultCode = code;
        result.message = text;
        // The result goes to reelbox as type 2, and the return value of the post is logged.
        const int32_t posted = PostPayload(m_bus, "orvclipcore", "reelbox", 2,
                                           EncodeRecord(WriteUploadCommandResult, result));
        m_log.Line("result " + plat::Utf16ToUtf8(key) + " code " + std::to_string(code) +
                   " posted " + std::to_string(posted));
    }

    // A scripted refusal posts result 3 at once. A path that cannot be converted, or whose size
    // cannot be read, posts result 4. Otherwise the upload is stored and a new thread sends it.
    // Threads collect in m_threads until StopUploads joins them.
    void AddUpload(const tagUploadRequestItem& item) {
        m_log.Line("add " + plat::Utf16ToUtf8(item.filePath));
        if (m_script.refuseAdd) {
            PostResult(item.filePath, 3, u"refused");
            return;
        }
        const auto native = plat::ToNativePathW(item.filePath);
        std::error_code error;
        const auto size = native ? std::filesystem::file_size(*native, error) : 0;
        if (!native || error) {
            PostResult(item.filePath, 4, u"no such file");
            return;
        }
        const StoredUpload upload =
            m_store.Add(item.filePath, item.title, static_cast<int64_t>(size));
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        // The upload and native path are copied into the thread, so it doesn't depend on item
        // after AddUpload returns.
        m_threads.emplace_back([this, upload, path = *native] { Send(upload, path); });
    }

    // One upload's thread: chunks to the server at the script's rate.
    void Send(const StoredUpload& upload, const std::string& path) {
        // Each chunk is POSTed to /upload?id=ID&offset=SENT. After each success the store and a
        // type 6 progress message are updated.
        httplib::Client client(m_script.server);
        client.set_connection_timeout(5);
        std::ifstream file(path, std::ios::binary);
        std::vector<char> chunk(static_cast<size_t>(m_script.chunk));
        int64_t sent = 0;
        while (!m_stopping && sent < upload.fileSize) {
            file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            const auto got = file.gcount();
            // A file that turns out shorter than its recorded size ends the loop early; the final
            // result is still posted.
            if (got <= 0) {
                break;
            }
            const std::string target =
                "/upload?id=" + std::to_string(upload.id) + "&offset=" + std::to_string(sent);
            const auto response = client.Post(target, chunk.data(), static_cast<size_t>(got),
                                              "application/octet-stream");
            // A failed request or any status other than 200 ends the upload with result 5.
            if (!response || response->status != 200) {
                m_log.Line("server refused " + target);
                PostResult(upload.path, 5, u"server error");
                return;
            }
            sent += got;
            m_store.SetUploaded(upload.id, sent);
            tagUploadProgress progress = ProgressOf(upload, sent);
            // With "fail", the first chunk's progress is marked failed, result 9 follows, and the
            // thread ends.
            if (m_script.fail) {
                progress.failed = 1;
                progress.failureMessage = u"stand-in failure";
            }
            PostPayload(m_bus, "orvclipcore", "reelbox", 6,
                        EncodeRecord(WriteUploadProgress, progress));
            if (m_script.fail) {
                PostResult(upload.path, 9, u"stand-in failure");
                return;
            }
            // Sleeping got / rate seconds keeps throughput near rate. 65536 bytes at 4194304 bytes
            // per second gives 15625 µs.
            std::this_thread::sleep_for(std::chrono::microseconds(got * 1000000 / m_script.rate));
        }
        // An upload stopped midway posts no result.
        if (!m_stopping) {
            PostResult(upload.path, m_script.resultCode, u"");
        }
    }

    // m_stopping is set first so the threads leave their loops. The list is swapped out under the
    // lock and joined outside it, so the lock isn't held while waiting.
    void StopUploads() {
        m_stopping = true;
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_threadsMutex);
            threads.swap(m_threads);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }

    Object m_module;
    IMessageBus* m_bus = nullptr;
    ClipcoreScript m_script;
    UploadStore m_store;
    StandinLog m_log;
    std::atomic<bool> m_stopping{false};
    std::mutex m_threadsMutex;
    std::vector<std::thread> m_threads;
};

// The single instance that initialize and uninitialize act on. Its destructor joins any remaining
// upload threads when it is destroyed.
Clipcore g_clipcore;

}  // namespace

extern "C" {

// Returns 0 whether or not registration on the bus succeeded.
__attribute__((visibility("default"))) int32_t initialize() {
    g_clipcore.Initialize();
    return 0;
}

__attribute__((visibility("default"))) int32_t uninitialize() {
    g_clipcore.Uninitialize();
    return 0;
}

}  // extern "C"

// These checks make the build fail if an exported function's type drifts from the declared
// function-pointer type.
static_assert(std::is_same_v<decltype(&initialize), ClipcoreInitializeFunc>);
static_assert(std::is_same_v<decltype(&uninitialize), ClipcoreUninitializeFunc>);
