// File-type icons: one shell query per extension whatever the threads, the
// temporary file for formats, the registry's DefaultIcon, the host's icon
// for music, and keys that must never become file names.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "file_icon_cache.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"

using namespace mlc_local;

namespace {

// Every call is recorded under one mutex because the cache is called from several threads. Each
// icon is a distinct address inside icons, so two icons compare equal only if they are one handle.
class CountingSource : public IFileIconSource {
public:
    void* ShellIcon(const plat::WString& path) override {
        std::lock_guard lock(mutex);
        asked.push_back(path);
        // Records whether the file existed at the moment it was asked about, which shows that the
        // temporary file was made before the query.
        existedWhenAsked.push_back(plat::fs::GetAttributes(plat::WStringView(path)) !=
                                   plat::fs::kInvalidAttributes);
        const plat::WString key = CFileIconCache::IconKey(path);
        // The answer depends only on the path's icon key, so every file of a known extension gets
        // an icon.
        return shellKnows.count(key) != 0 ? Make() : nullptr;
    }
    void* IconAt(const plat::WString& file, int index) override {
        std::lock_guard lock(mutex);
        located.emplace_back(file, index);
        return Make();
    }
    void* HostIcon(uint32_t id) override {
        std::lock_guard lock(mutex);
        hostIds.push_back(id);
        return Make();
    }
    void DestroyIcon(void* icon) override {
        std::lock_guard lock(mutex);
        destroyed.insert(icon);
    }
    void* Make() { return &icons[next++]; }

    std::mutex mutex;
    std::set<plat::WString> shellKnows{u".avi", u".rmvb"};
    std::vector<plat::WString> asked;
    std::vector<bool> existedWhenAsked;
    std::vector<std::pair<plat::WString, int>> located;
    std::vector<uint32_t> hostIds;
    std::set<void*> destroyed;
    char icons[64] = {};
    size_t next = 0;
};

// Both the cache's temporary folder and the place TempEntries counts.
constexpr char16_t kTemp[] = u"C:\\MlcIcons\\Temp";

class FileIcons : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::fs::CreateDirectories(plat::WStringView(kTemp))); }
    size_t TempEntries() {
        const auto found = plat::fs::FindFilesW(plat::WString(kTemp) + u"\\*.*");
        size_t n = 0;
        for (const auto& entry : found.value_or(std::vector<plat::fs::FoundEntryW>{})) {
            // Adds one for each entry other than "." and ".."; a missing folder counts as zero
            // through value_or.
            n += entry.name != u"." && entry.name != u"..";
        }
        return n;
    }
    CountingSource source;
};

TEST_F(FileIcons, OneShellQueryPerExtensionAcrossThreads) {
    {
        CFileIconCache cache(kTemp, source);
        std::vector<std::thread> threads;
        std::atomic<int> nulls{0};
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 250; ++i) {
                    // (i + t) % 2 alternates, so every thread asks for both extensions, in upper
                    // and lower case, and 1000 calls race for two keys.
                    const plat::WString ext = (i + t) % 2 == 0 ? u".AVI" : u".rmvb";
                    if (cache.GetFileIcon(u"F:\\m\\" + plat::Utf8ToUtf16(std::to_string(i)) +
                                          ext) == nullptr) {
                        ++nulls;
                    }
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(nulls.load(), 0);
        // One query per extension, however many threads asked first.
        EXPECT_EQ(source.asked.size(), 2u);
        // Paths that differ only in name and case share an icon without a new query.
        EXPECT_EQ(cache.GetFileIcon(u".avi"), cache.GetFileIcon(u"x.Avi"));
        EXPECT_EQ(source.asked.size(), 2u);
    }
    // After the cache is destroyed, exactly the two cached icons have been destroyed.
    EXPECT_EQ(source.destroyed.size(), 2u) << "the icons live as long as the cache";
}

TEST_F(FileIcons, FormatsGetAShortLivedTemporaryFile) {
    CFileIconCache cache(kTemp, source);
    EXPECT_NE(cache.GetFileIcon(u".rmvb"), nullptr);
    ASSERT_EQ(source.asked.size(), 1u);
    // The query goes to a file named "1" plus the extension inside the temporary folder, not to
    // the caller's path.
    EXPECT_EQ(source.asked[0], plat::WString(kTemp) + u"\\1.rmvb");
    EXPECT_TRUE(source.existedWhenAsked[0]);
    EXPECT_EQ(TempEntries(), 0u) << "deleted again";

    // A file that was there already is used but not deleted.
    const plat::WString own = plat::WString(kTemp) + u"\\1.avi";
    ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::WStringView(own), "keep"));
    // The asked path does not exist; the cache uses the existing "1.avi" in the temporary folder
    // and must leave its contents alone.
    EXPECT_NE(cache.GetFileIcon(u"Q:\\gone\\x.avi"), nullptr);
    EXPECT_EQ(plat::fs::ReadFile(*plat::ToNativePathW(own)), "keep");
    plat::fs::DeleteFile(plat::WStringView(own));
}

TEST_F(FileIcons, FallBacksAndMisses) {
    // A class whose DefaultIcon names a file and an index.
    plat::HKey key{};
    ASSERT_EQ(plat::RegCreateKeyExW(plat::HKEY_CLASSES_ROOT, u".vxq", plat::KEY_ALL_ACCESS, &key,
                                    nullptr),
              plat::ERROR_SUCCESS);
    const plat::WString cls = u"VxqFile";
    // The size in bytes counts UTF-16 code units plus the terminator: (7 + 1) * 2 = 16.
    plat::RegSetValueExW(key, u"", plat::REG_SZ, cls.c_str(),
                         static_cast<uint32_t>((cls.size() + 1) * 2));
    plat::RegCloseKey(key);
    ASSERT_EQ(plat::RegCreateKeyExW(plat::HKEY_CLASSES_ROOT, u"VxqFile\\DefaultIcon",
                                    plat::KEY_ALL_ACCESS, &key, nullptr),
              plat::ERROR_SUCCESS);
    const plat::WString location = u"C:\\Icons\\file.dll,3";
    plat::RegSetValueExW(key, u"", plat::REG_SZ, location.c_str(),
                         static_cast<uint32_t>((location.size() + 1) * 2));
    plat::RegCloseKey(key);

    CFileIconCache cache(kTemp, source);
    EXPECT_NE(cache.GetFileIcon(u"D:\\x.VXQ"), nullptr);
    ASSERT_EQ(source.located.size(), 1u);
    // The DefaultIcon value is split at the comma into a file and an icon index.
    EXPECT_EQ(source.located[0], (std::pair<plat::WString, int>{u"C:\\Icons\\file.dll", 3}));

    EXPECT_NE(cache.GetFileIcon(u"D:\\missing.mp3"), nullptr);
    EXPECT_NE(cache.GetFileIcon(u".wma"), nullptr);
    // Both music types fall back to the host's icon with the same id.
    EXPECT_EQ(source.hostIds, (std::vector<uint32_t>{176, 176}));

    const size_t before = source.asked.size();
    EXPECT_EQ(cache.GetFileIcon(u".xyz"), nullptr);
    EXPECT_EQ(cache.GetFileIcon(u"a.xyz"), nullptr);
    // A miss is not cached: two calls for ".xyz" make two queries.
    EXPECT_EQ(source.asked.size(), before + 2) << "a type without icon is asked again";
    EXPECT_EQ(TempEntries(), 0u);
}

TEST_F(FileIcons, HostileKeysCreateNothing) {
    const plat::WString outside = u"C:\\MlcIcons\\victim";
    ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::WStringView(outside), "data"));
    CFileIconCache cache(kTemp, source);
    // Each key has a path part, a blank, no extension, an alternate stream, or an extension of 17
    // letters, and none may become a file name in the temporary folder.
    const plat::WString keys[] = {
        u"C:\\a.b\\..\\..\\victim", u"http://h/x.b\\file", u".m p3",
        u".abcdefghijklmnopq",      u"noextension",        u".mp3:stream"};
    for (const plat::WString& key : keys) {
        cache.GetFileIcon(key);
    }
    for (const plat::WString& asked : source.asked) {
        EXPECT_EQ(asked.find(kTemp), plat::WString::npos) << "no temporary file for any of them";
    }
    EXPECT_EQ(TempEntries(), 0u);
    EXPECT_EQ(plat::fs::ReadFile(*plat::ToNativePathW(outside)), "data");
    // A dot followed by 16 letters is still a plain extension; 17 letters is not.
    EXPECT_TRUE(CFileIconCache::IsPlainExtension(u".abcdefghijklmnop"));
    EXPECT_FALSE(CFileIconCache::IsPlainExtension(u".abcdefghijklmnopq"));
}

}  // namespace
