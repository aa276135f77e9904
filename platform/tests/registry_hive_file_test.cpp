// The hive file's key records: what a reader accepts beyond a clean round
// trip (subkeys out of order), and what it refuses as damaged.
#include "registry_hive_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "le_bytes.h"
#include "platform/registry.h"

namespace {

using namespace plat;
using namespace plat::reg;

std::unique_ptr<HiveKey> Key(const std::u16string& name) {
    auto key = std::make_unique<HiveKey>();
    key->name = name;
    key->folded = FoldName(name);
    return key;
}

// A chain of `depth` keys below the root.
HiveKey Chain(size_t depth) {
    HiveKey root;
    HiveKey* key = &root;
    for (size_t i = 0; i < depth; ++i) {
        key->subkeys.push_back(Key(u"k"));
        key = key->subkeys.back().get();
    }
    return root;
}

TEST(HiveFile, KeyRecordsAreCheckedBeyondTheChecksum) {
    std::unique_ptr<HiveKey> read;

    // Subkeys another system's case rules ordered otherwise are sorted.
    HiveKey unordered;
    unordered.subkeys.push_back(Key(u"beta"));
    unordered.subkeys.push_back(Key(u"Alpha"));
    ASSERT_EQ(DecodeHive(EncodeHive(unordered), &read), ERROR_SUCCESS);
    ASSERT_EQ(read->subkeys.size(), 2u);
    EXPECT_EQ(read->subkeys[0]->name, u"Alpha");
    EXPECT_EQ(read->FindSubkey(u"BETA")->name, u"beta");

    HiveKey twoKeys;
    twoKeys.subkeys.push_back(Key(u"Same"));
    twoKeys.subkeys.push_back(Key(u"SAME"));
    HiveKey twoValues;
    twoValues.values.push_back({u"v", REG_SZ, "a"});
    twoValues.values.push_back({u"V", REG_SZ, "b"});
    HiveKey badName;
    badName.subkeys.push_back(Key(u"a\\b"));
    HiveKey namedRoot;
    namedRoot.name = u"root";
    // A sound header over an empty body: nothing to copy a name from.
    std::string emptyBody = EncodeHive(HiveKey());
    emptyBody.resize(kHiveHeaderSize);
    le::PutU32(emptyBody, 16, 0);
    le::PutU32(emptyBody, 20, HiveChecksum({}));
    const struct {
        const char* name;
        std::string file;
        LStatus status;
    } cases[] = {
        {"deepest", EncodeHive(Chain(kMaxKeyDepth)), ERROR_SUCCESS},
        {"too deep", EncodeHive(Chain(kMaxKeyDepth + 1)), ERROR_BADDB},
        {"two keys of one name", EncodeHive(twoKeys), ERROR_BADDB},
        {"two values of one name", EncodeHive(twoValues), ERROR_BADDB},
        {"backslash in a name", EncodeHive(badName), ERROR_BADDB},
        {"root with a name", EncodeHive(namedRoot), ERROR_BADDB},
        {"header with an empty body", emptyBody, ERROR_BADDB},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeHive(c.file, &read), c.status) << c.name;
    }
}

}  // namespace
