// The modules registered on the bus within this process. A call into a
// module is bracketed by Begin and End, and unregistering a module waits
// until the calls other threads make into it have returned, so a module
// may go away as soon as UnregisterModule returns.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mlsv/bus/message_bus.h"

class ModuleTable {
public:
    struct Entry {
        IModule* module = nullptr;
        std::vector<std::thread::id> callers;  // threads inside a call
    };

    // False when the name is taken.
    bool Add(const std::string& name, IModule* module);
    // The module that was removed, or null; waits for calls of other
    // threads into it to return.
    IModule* Remove(const std::string& name);
    bool Has(const std::string& name) const;

    // The module to call, marked as called by this thread; null when none.
    std::shared_ptr<Entry> Begin(const std::string& name);
    void End(const std::shared_ptr<Entry>& entry);

    std::vector<std::string> Names() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_callEnded;
    std::map<std::string, std::shared_ptr<Entry>> m_modules;
};
