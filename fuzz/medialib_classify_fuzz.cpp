// Tags and file names are outside input: classification, the exclusion
// test and the tag cleaning must take any text.
#include <cstdint>
#include <string>

#include "mlsv/media/disk_media_scanner.h"
#include "tag_text.h"

namespace {

// Categories and nothing else of a tree window.
class CategoryOwner : public IMediaFinderOwner {
public:
    // No path counts as already known, so every input is treated as new media.
    bool IsKnownMediaPath(const plat::WString&) override { return false; }
    // Stops at the first name the visitor accepts. The names include a blank, an empty name and
    // non-ASCII text.
    void VisitCategories(const std::function<bool(const plat::WString&)>& visit) override {
        for (const char16_t* name : {u"My Band", u" ", u"", u"罗明", u"a"}) {
            if (visit(name)) {
                return;
            }
        }
    }
    // The scanner hands over the record, and it is deleted at once.
    void AddLocalMedia(tagLocalMedia* record, int32_t) override { delete record; }
    void AddMediaToPlaylist(const plat::WString&, MediaTreeItem, int32_t) override {}
    MediaTreeItem GetConfigPlaylistItem() override { return nullptr; }
    tagPlaylist* GetPlaylistOfItem(MediaTreeItem) override { return nullptr; }
    int32_t GetLocalMediaLoadState() override { return 0; }
    int32_t GetPlaylistsLoadState() override { return 0; }
    // The scanner gets an empty folder list of its own.
    void WithMediaDirs(const std::function<void(CMediaFolderList&)>& use) override { use(dirs_); }
    void LoadMediaDirs() override {}
    void SaveMediaDirs() override {}
    uint32_t GetEngineThreadId() override { return 0; }
    void PostInfoBarText(const plat::WString&) override {}
    void PostScanFinished() override {}
    plat::WString GetDataFolder() override { return u"C:\\data\\zorbiant\\Reelbox"; }

private:
    CMediaFolderList dirs_;
};

// The input as three UTF-16 texts separated by zero units.
std::vector<plat::WString> Split(const uint8_t* data, size_t size) {
    // Starts with one empty part so that the first units have somewhere to go.
    std::vector<plat::WString> parts(1);
    // Units are read little-endian, and an odd last byte is dropped. Example: bytes 41 00 00 00 42
    // 00 give 'A', 0, 'B', so the parts are "A", "B", "".
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        // Once three parts exist, further zero units are kept as text in the last part.
        if (unit == 0 && parts.size() < 3) {
            parts.emplace_back();
        } else {
            parts.back().push_back(unit);
        }
    }
    // Pads to exactly three parts when the input had fewer than two zero units.
    parts.resize(3);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CategoryOwner owner;
    // Static, so the scanner and its owner are built only once.
    static CDiskMediaScanner scanner(&owner, nullptr);
    const std::vector<plat::WString> parts = Split(data, size);
    tagLocalMedia record;
    // The first part serves as both the path and the name.
    record.path = parts[0];
    record.name = parts[0];
    record.author = parts[1];
    record.title = parts[2];
    scanner.ClassifyMedia(&record);
    scanner.IsExcludedPath(parts[0]);
    plat::WString tag = parts[2];
    mlsv::media::CleanTagText(tag);
    return 0;
}
