// Update descriptors and server folders the end-to-end cases share.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct DescriptorItem {
    std::string id;
    std::string version;
    std::string mode;
};

// <update> with one <list id="files"> and the given <actions> text.
std::string Descriptor(const std::vector<DescriptorItem>& items, const std::string& actions);

// Actions of a typical main update: download the changed files of the list
// into the cache, copy the cache over the application folder, delete the
// removed files, then run `runProgram` (empty: no run action).
std::string MainUpdateActions(const std::string& runProgram);

// Actions of a self-update: download the changed files of the list from the
// server's "self/" folder into the cache.
std::string SelfUpdateActions();

}  // namespace e2e
