// buspeer's script: what its modules answer and send. One command a line;
// blank lines and lines starting with '#' are skipped.
//
//   module NAME                    a module registered under NAME; the lines
//                                  below, up to the next "module", are its own
//   reply TYPE SUBTYPE PAYLOAD     sends of TYPE get a reply block of SUBTYPE
//   reply TYPE none                sends of TYPE get no reply
//   delay TYPE MS                  wait MS before answering a message of TYPE
//   quiet                          log none of the module's messages and
//                                  replies (benchmarks)
//   post after MS TO TYPE SUBTYPE PAYLOAD
//                                  post to module TO, MS after the start
//   post on TYPE TO TYPE2 SUBTYPE PAYLOAD
//                                  post to TO each time a message of TYPE came
//   send after MS TO TYPE SUBTYPE PAYLOAD
//                                  send to TO, MS after the start; log the reply
//   rawecho PATH REQUEST REPLY     serve a plain socket at PATH answering each
//                                  REQUEST bytes with REPLY bytes (benchmarks)
//
// PAYLOAD as in payload_spec.h; the length field is the payload's bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ScriptMessage {
    std::string to;
    int32_t type = 0;
    int32_t subtype = 0;
    std::vector<uint8_t> payload;
};

struct ScriptReply {
    bool none = false;
    int32_t subtype = 0;
    std::vector<uint8_t> payload;
};

struct TimedMessage {
    int delayMs = 0;
    bool send = false;  // else a post
    ScriptMessage message;
};

struct ModuleScript {
    std::string name;
    bool quiet = false;
    std::map<int32_t, ScriptReply> replies;
    std::map<int32_t, int> delaysMs;
    std::multimap<int32_t, ScriptMessage> postsOn;
    std::vector<TimedMessage> timed;
};

struct RawEcho {
    std::string path;
    size_t requestBytes = 0;
    size_t replyBytes = 0;
};

struct PeerScript {
    std::vector<ModuleScript> modules;
    std::vector<RawEcho> echoes;
};

// The script, or nullopt with `error` naming the bad line.
std::optional<PeerScript> ParsePeerScript(const std::string& text, std::string* error);
