// Test equipment for the store: a fake tree window that keeps what the
// store hands it, a playlist map and nodes as the tree keeps them, and
// helpers to read and write files by their Windows-form paths.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mlc/media_library_store.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_case.h"

namespace mlc_test {

// The declaration with CRLF that starts every file StoreFile builds.
inline constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Returns nullopt when the path has no native form; otherwise whatever ReadFile returns.
inline std::optional<std::string> Bytes(const plat::WString& path) {
    const auto native = plat::ToNativePathW(path);
    return native ? plat::fs::ReadFile(*native) : std::nullopt;
}

// Fails the running test when the path has no native form or the atomic write with mode 0644
// fails.
inline void Write(const plat::WString& path, const std::string& bytes) {
    const auto native = plat::ToNativePathW(path);
    ASSERT_TRUE(native && plat::fs::WriteNativeFileAtomic(*native, bytes, 0644));
}

inline bool Exists(const plat::WString& path) {
    return plat::fs::Stat(path).has_value();
}

// A store file with `second` holding `body` (lines of markup).
inline std::string StoreFile(const std::string& second, const std::string& body) {
    // An empty body gives a self-closing element: StoreFile("X", "") is the declaration +
    // "<Root>\r\n<X/>\r\n</Root>\r\n". A non-empty body must already end its own lines with \r\n.
    if (body.empty()) {
        return std::string(kDeclaration) + "<Root>\r\n<" + second + "/>\r\n</Root>\r\n";
    }
    return std::string(kDeclaration) + "<Root>\r\n<" + second + ">\r\n" + body + "</" + second +
           ">\r\n</Root>\r\n";
}

// Takes ownership of every object the store hands it, so the store's handover can be checked and
// nothing leaks; the public vectors hold them for the test to inspect.
class FakeStoreOwner : public IMediaStoreOwner {
public:
    // The store the playlist adder lets create files (codes other than 0
    // and 1), as the tree window does.
    CMediaLibraryStore* store = nullptr;

    // Every call is expected to come with fromStore == 1.
    void AddLocalMedia(tagLocalMedia* media, int32_t fromStore) override {
        EXPECT_EQ(fromStore, 1);
        media_.emplace_back(media);
    }
    // Every call is expected to come with flags == 1.
    void PostAddDownload(tagChannelDownload* download, int32_t flags) override {
        EXPECT_EQ(flags, 1);
        downloads_.emplace_back(download);
    }

    void AddPlaylist(tagPlaylist* playlist, int32_t code) override {
        // Ownership is taken at once, so a duplicate offer is deleted when the function returns.
        std::unique_ptr<tagPlaylist> owned(playlist);
        CCritSectionLock hold(&playlistLock_);
        // Every offer is recorded here, duplicates included, before the duplicate check.
        added_.emplace_back(playlist->name, code);
        plat::WString key = playlist->name;
        // The map key is the lower-cased name, so names that differ only in case count as the same
        // playlist.
        plat::MakeLowerCase(key);
        if (map_.count(key) != 0) {
            return;
        }
        if (code != 0 && code != 1 && store != nullptr) {
            store->CreatePlaylistFile(playlist);
        }
        // Handles are the node count plus one, so the first node gets 1 and no handle is null.
        nodes_.push_back({reinterpret_cast<MediaTreeItem>(nodes_.size() + 1), playlist});
        map_.emplace(key, std::move(owned));
    }
    plat::WString GetConfigPlaylistName() override {
        CCritSectionLock hold(&playlistLock_);
        return configName_;
    }
    void SetConfigPlaylistName(const plat::WString& name) override {
        CCritSectionLock hold(&playlistLock_);
        configName_ = name;
    }
    CCritSection& PlaylistLock() override { return playlistLock_; }
    bool IsPlaylistMapEmpty() override { return map_.empty(); }
    std::vector<tagPlaylistNodeRef> PlaylistNodes() override {
        CCritSectionLock hold(&playlistLock_);
        return nodes_;
    }
    // Takes ownership of both the block and the record it points to.
    void PostPlaylistEntry(tagPlaylistEntryBlock* block) override {
        entries_.emplace_back(block->record);
        blocks_.emplace_back(block);
    }
    // The name arrives on the heap and belongs to this call: it is copied, then deleted.
    void PostLoadPlaylist(plat::WString* name, MediaTreeItem item) override {
        loadRequests_.emplace_back(*name, item);
        delete name;
    }

    std::vector<std::unique_ptr<tagLocalMedia>> media_;
    std::vector<std::unique_ptr<tagChannelDownload>> downloads_;
    std::vector<std::pair<plat::WString, int32_t>> added_;  // every offer, in order
    std::vector<std::unique_ptr<tagLocalMedia>> entries_;
    std::vector<std::unique_ptr<tagPlaylistEntryBlock>> blocks_;
    std::vector<std::pair<plat::WString, MediaTreeItem>> loadRequests_;
    std::vector<tagPlaylistNodeRef> nodes_;

protected:
    CCritSection playlistLock_;
    std::map<plat::WString, std::unique_ptr<tagPlaylist>> map_;
    plat::WString configName_;
};

}  // namespace mlc_test
