// Per-site hints for the host's player: seek queries and duration handling,
// keyed by the list type the answers carry.
#include <string>

#include "analysers.h"
#include "resolver_state.h"
#include "text_ops.h"

namespace linkprobe {

int SeekOption(const std::string& listType, int position, const std::string& mediaUrl,
               CallOutput output) {
    // The library-wide result code is left alone: the hints run outside the
    // call queue, beside a resolve that owns it, and every reader of it
    // resets it first.
    std::string parameter = "start=";
    int second = position;
    if (listType == "tencent") {
        parameter = "type=mp4&start=";
    } else if (listType == "tudou") {
        parameter = "video_type=flv&start_time=";
    } else if (listType == "letv") {
        parameter = "begin=";
    } else if (listType == "netease") {
        parameter = "start_time=";
    } else if (listType == "youku") {
        second = 0;
    }
    std::string suffix = Contains(mediaUrl, "?") ? "&" : "?";
    suffix += parameter + std::to_string(position) + ":" + std::to_string(second);
    CopyOut(suffix, output);
    return kOk;
}

bool ReadsDemuxForDuration(const std::string& listType) {
    return listType == "youku" || listType == "m1905";
}

int64_t TotalTimeInMsec(const std::string& listType, int64_t seconds, int64_t milliseconds) {
    if (State().productVersion != 1)
        return milliseconds;
    for (const char* own : {"youkuv2", "letv", "netease", "sohu", "yinyuetai", "vemk"}) {
        if (listType == own)
            return milliseconds;
    }
    // Wrapping arithmetic: a hostile duration must not be undefined behaviour.
    return static_cast<int64_t>(static_cast<uint64_t>(seconds) * 1000u +
                                static_cast<uint64_t>(milliseconds));
}

int DemuxOpenSeekType(int type, const std::string& mediaUrl) {
    switch (State().productVersion) {
        case 1:
            if (Contains(mediaUrl, "m1905") || Contains(mediaUrl, "sohuv"))
                return 2;
            for (const int seekType : {14, 85, 386, 387, 402}) {
                if (type == seekType)
                    return 2;
            }
            return 1;
        case 2:
            return 1;
        default:
            return 0;
    }
}

}  // namespace linkprobe
