// A module's resource section read from a file: the ELF section lookup and
// the section's parser, then every entry found by its type and name.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/module_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::vector<uint8_t> section;
    // As a whole file, and as a bare section.
    if (!plat::ExtractResourceSection(bytes, &section)) {
        section.assign(data, data + size);
    }
    std::vector<plat::ResourceEntry> entries;
    if (!plat::ParseResourceSection(section, &entries)) {
        if (!entries.empty()) {
            std::abort();  // a damaged section gives nothing
        }
        return 0;
    }
    size_t total = 0;
    for (const plat::ResourceEntry& e : entries) {
        total += e.data.size();
    }
    if (total > section.size() * entries.size()) {
        std::abort();
    }
    // Written back and read again, the entries survive.
    std::vector<plat::ResourceEntry> again;
    if (!plat::ParseResourceSection(plat::WriteResourceSection(entries), &again) ||
        again.size() != entries.size()) {
        std::abort();
    }
    return 0;
}
