// Named positions of a CXmlDoc: a map of buckets chosen by the sum of the
// name's characters.
#pragma once

#include <array>
#include <vector>

#include "mls/xml/xml_doc.h"

struct CXmlDoc::SavedPosMap {
    // What an entry recorded.
    static constexpr int32_t kCurrent = 1;  // the current element
    static constexpr int32_t kChild = 2;    // the child; neither: the parent

    struct Entry {
        plat::WString name;
        int32_t element = 0;
        int32_t flags = 0;
    };

    static constexpr size_t kBuckets = 7;
    std::array<std::vector<Entry>, kBuckets> buckets;

    std::vector<Entry>& BucketOf(const char16_t* name) {
        uint32_t sum = 0;
        for (const char16_t* c = name; *c != u'\0'; ++c) {
            sum += *c;
        }
        return buckets[sum % kBuckets];
    }
};
