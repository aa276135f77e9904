/*
 * Keeps a name-to-module map under one mutex, each entry listing the threads currently inside a
 * call to its module. Begin records the calling thread and hands out the entry by shared pointer;
 * End removes one record of that thread and wakes waiters. Remove erases the name at once and then
 * blocks until no other thread is listed. Because entries are shared, a call that began before
 * Remove can still End on an entry no longer in the map.
 */
#include "module_table.h"

#include <algorithm>

bool ModuleTable::Add(const std::string& name, IModule* module) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto entry = std::make_shared<Entry>();
    entry->module = module;
    // emplace leaves an existing entry untouched, so a second Add under the same name returns
    // false and the first module stays.
    return m_modules.emplace(name, std::move(entry)).second;
}

IModule* ModuleTable::Remove(const std::string& name) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto it = m_modules.find(name);
    if (it == m_modules.end()) {
        return nullptr;
    }
    // Holding the entry after erasing it keeps its callers list alive for the wait, while new
    // Begin calls can no longer find the name.
    std::shared_ptr<Entry> entry = it->second;
    m_modules.erase(it);
    // A module may unregister itself from inside a call: only the calls of
    // other threads are waited for.
    const std::thread::id self = std::this_thread::get_id();
    // The wait releases the mutex so End can run. The predicate holds at once for an empty list,
    // and also when only this thread's own nested calls remain, e.g. callers {self, self}.
    m_callEnded.wait(lock, [&] {
        return std::all_of(entry->callers.begin(), entry->callers.end(),
                           [&](std::thread::id caller) { return caller == self; });
    });
    return entry->module;
}

bool ModuleTable::Has(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_modules.count(name) != 0;
}

std::shared_ptr<ModuleTable::Entry> ModuleTable::Begin(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_modules.find(name);
    if (it == m_modules.end()) {
        return nullptr;
    }
    it->second->callers.push_back(std::this_thread::get_id());
    return it->second;
}

void ModuleTable::End(const std::shared_ptr<Entry>& entry) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& callers = entry->callers;
        // Only one record of this thread is erased, so nested calls on one thread each need their
        // own End.
        const auto it = std::find(callers.begin(), callers.end(), std::this_thread::get_id());
        if (it != callers.end()) {
            callers.erase(it);
        }
    }
    m_callEnded.notify_all();
}

std::vector<std::string> ModuleTable::Names() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& [name, entry] : m_modules) {
        names.push_back(name);
    }
    return names;
}
