// What both user-video stand-ins share: their script lines, their log and
// the stand-in bus of the process.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "mlsv/bus/message_bus.h"

namespace uservideo_standin {

// A script line: its command and the rest of the line.
struct ScriptLine {
    std::string command;
    std::string rest;
};
std::vector<ScriptLine> ReadScript(const std::string& folder);
// `text` cut at every `separator`.
std::vector<std::string> Split(const std::string& text, char separator);

// Appends whole lines to the folder's log.
class StandinLog {
public:
    void Open(const std::string& folder);
    void Line(const std::string& text);

private:
    std::mutex m_mutex;
    std::string m_path;
};

// The process's bus: deroz.dll as the program finds it; NULL without one.
IMessageBus* ProcessBus();

// Posts `payload` as a data-stream message from `sender`.
int32_t PostPayload(IMessageBus* bus, const char* sender, const char* receiver, int32_t type,
                    const std::vector<uint8_t>& payload);

}  // namespace uservideo_standin
