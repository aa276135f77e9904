// Test access to the process's one logger: a case that opens or closes it
// gives it back as a process first makes it, writing to standard error.
#pragma once

#include <cstdio>
#include <mutex>

#include "fw_log.h"

namespace swfbridge {

struct FWLogProbe {
    static void Reset() {
        FWLog& log = FWLog::Instance();
        log.Close();
        std::lock_guard<std::mutex> lock(log.mutex_);
        log.stream_ = stderr;
    }
};

}  // namespace swfbridge
