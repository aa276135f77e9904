/*
 * Keeps a table of named filter graphs under numeric cookies. Register hands out the cookie,
 * Revoke removes the entry, and RunningObjectNames lists the names currently stored.
 */
#include "platform/bda/running_objects.h"

#include <map>
#include <mutex>

#include "platform/bda/filter_graph.h"

namespace plat::bda {
namespace {

struct Table {
    std::mutex mutex;
    uint32_t next = 1;
    // Graphs are held weakly, so registration does not keep a graph alive, and a destroyed graph's
    // name stays listed until it is revoked.
    std::map<uint32_t, std::pair<std::string, std::weak_ptr<FilterGraph>>> entries;
};

Table& TheTable() {
    static Table* table = new Table;  // outlives every static graph holder
    return *table;
}

}  // namespace

HResult RegisterRunningObject(const std::string& itemName,
                              const std::shared_ptr<FilterGraph>& graph, uint32_t* cookie) {
    if (cookie == nullptr || graph == nullptr) {
        return E_POINTER;
    }
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    *cookie = table.next++;
    // The stored name is the item name with a leading "!".
    table.entries[*cookie] = {"!" + itemName, graph};
    return S_OK;
}

HResult RevokeRunningObject(uint32_t cookie) {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    // Revoking an unknown or already revoked cookie returns E_INVALIDARG.
    return table.entries.erase(cookie) == 1 ? S_OK : E_INVALIDARG;
}

std::vector<std::string> RunningObjectNames() {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    std::vector<std::string> names;
    for (const auto& [cookie, entry] : table.entries) {
        names.push_back(entry.first);
    }
    return names;
}

}  // namespace plat::bda
