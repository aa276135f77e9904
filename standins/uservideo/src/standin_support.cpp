#include "standin_support.h"

#include <filesystem>
#include <fstream>

#include "mlsv/bus/bus_block.h"
#include "platform/library.h"

namespace uservideo_standin {

std::vector<ScriptLine> ReadScript(const std::string& folder) {
    std::vector<ScriptLine> lines;
    std::ifstream file(folder + "/script");
    std::string line;
    while (std::getline(file, line)) {
        // Drops a trailing carriage return so scripts saved with CRLF endings parse the same way.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The command ends at the first space; a line without one, such as "quit", gives an empty
        // rest.
        const size_t space = line.find(' ');
        lines.push_back({line.substr(0, space),
                         space == std::string::npos ? std::string() : line.substr(space + 1)});
    }
    return lines;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Always yields at least one part: "" gives one empty part, and "a||b" gives "a", "" and "b".
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

void StandinLog::Open(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::error_code error;
    // Creation errors are ignored; if the folder can't be made, later appends simply find no file.
    std::filesystem::create_directories(folder, error);
    m_path = folder + "/log";
}

void StandinLog::Line(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_path.empty()) {
        // Opens and closes the file for each line, so the log on disk is complete after every
        // call.
        std::ofstream(m_path, std::ios::app) << text << '\n';
    }
}

IMessageBus* ProcessBus() {
    // The bus library stays loaded for the process: the stand-in bus is one
    // per process, shared with the control that loaded it too.
    static IMessageBus* bus = [] {
        plat::LibraryHandle library = plat::LoadLibrary("deroz.dll");
        auto get = library != nullptr ? reinterpret_cast<DllGetOrvObjectFunc>(
                                            plat::GetProcAddress(library, BUS_EXPORT_NAME))
                                      : nullptr;
        void* object = nullptr;
        if (get != nullptr) {
            get(BUS_OBJECT_MESSAGE_BUS, &object);
        }
        return static_cast<IMessageBus*>(object);
    }();
    return bus;
}

int32_t PostPayload(IMessageBus* bus, const char* sender, const char* receiver, int32_t type,
                    const std::vector<uint8_t>& payload) {
    if (bus == nullptr) {
        return -1;
    }
    BusBlockOptions options;
    options.sender = sender;
    options.type = type;
    options.subtype = BUS_SUBTYPE_DATA_STREAM;
    options.payload = payload.data();
    options.payloadBytes = static_cast<uint32_t>(payload.size());
    options.length = static_cast<int32_t>(payload.size());
    void* block = AllocBusMessage(bus, options);
    // -1 means no bus or a failed block allocation; otherwise the bus's own PostMessage result is
    // returned.
    return block != nullptr ? bus->lpVtbl->PostMessage(bus, receiver, block) : -1;
}

}  // namespace uservideo_standin
