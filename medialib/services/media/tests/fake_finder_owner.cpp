/*
 * An in-memory owner for scanner tests. It stores added records by exact path, keeps a lower-cased
 * index of their spellings, counts records per category, and logs info-bar texts, playlist adds
 * and finished scans for tests to read back. One std::mutex guards all of this state: every method
 * apart from the constructor, the destructor and KnownLocked takes it, and KnownLocked expects its
 * caller to hold it. The condition variable is notified on record adds, playlist adds and finished
 * scans, which lets the wait methods block with a timeout.
 */
#include "fake_finder_owner.h"

#include "mlsv/media/media_files.h"

namespace {

// Copies the path and then lowers the copy in place, so the caller's text is left unchanged.
plat::WString Lowered(const plat::WString& path) {
    plat::WString lower = path;
    ToLowerPath(lower);
    return lower;
}

}  // namespace

FakeFinderOwner::FakeFinderOwner()
    : dataFolder(u"C:\\Users\\me\\AppData\\Roaming\\zorbiant\\Reelbox") {}

FakeFinderOwner::~FakeFinderOwner() = default;

bool FakeFinderOwner::IsKnownMediaPath(const plat::WString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return KnownLocked(path);
}

// An exact match is checked first. Otherwise each stored spelling with the same lower-cased form
// counts only when MayNameOneFile accepts it together with this path.
bool FakeFinderOwner::KnownLocked(const plat::WString& path) {
    if (paths_.count(path) != 0) {
        return true;
    }
    const auto variants = spellings_.find(Lowered(path));
    if (variants == spellings_.end()) {
        return false;
    }
    for (const plat::WString& known : variants->second) {
        if (MayNameOneFile(known, path)) {
            return true;
        }
    }
    return false;
}

// The callback runs while the mutex is held, so it must not call back into this owner. Iteration
// stops at the first name for which it returns true.
void FakeFinderOwner::VisitCategories(const std::function<bool(const plat::WString&)>& visit) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [name, count] : categories_) {
        if (visit(name)) {
            return;
        }
    }
}

void FakeFinderOwner::AddLocalMedia(tagLocalMedia* record, int32_t) {
    // Ownership is taken before the duplicate check, so a refused record is freed when the
    // function returns.
    std::unique_ptr<tagLocalMedia> owned(record);
    const plat::WString key = record->path;
    std::lock_guard<std::mutex> lock(mutex_);
    // The window refuses (and frees) a second record of a file.
    if (KnownLocked(key)) {
        return;
    }
    spellings_[Lowered(key)].push_back(key);
    // order_ keeps raw pointers in insertion order. They stay valid because paths_ owns the
    // records until the fake is destroyed.
    order_.push_back(record);
    ++categories_[record->genera];
    paths_[key] = std::move(owned);
    changed_.notify_all();
}

void FakeFinderOwner::AddMediaToPlaylist(const plat::WString& path, MediaTreeItem playlist,
                                         int32_t code) {
    std::lock_guard<std::mutex> lock(mutex_);
    playlistAdds_.push_back({path, playlist, code});
    changed_.notify_all();
}

MediaTreeItem FakeFinderOwner::GetConfigPlaylistItem() {
    std::lock_guard<std::mutex> lock(mutex_);
    return configPlaylist_.get();
}

tagPlaylist* FakeFinderOwner::GetPlaylistOfItem(MediaTreeItem item) {
    std::lock_guard<std::mutex> lock(mutex_);
    return item == configPlaylist_.get() ? configPlaylist_.get() : nullptr;
}

// The callback runs under the lock, so folder-list work done through it is serialised with every
// other call.
void FakeFinderOwner::WithMediaDirs(const std::function<void(CMediaFolderList&)>& use) {
    std::lock_guard<std::mutex> lock(mutex_);
    use(dirs_);
}

void FakeFinderOwner::LoadMediaDirs() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the live folder list with storedDirs. The counter lets tests check how many loads
    // happened.
    dirs_.Assign(storedDirs);
    ++loads;
}

void FakeFinderOwner::SaveMediaDirs() {
    std::lock_guard<std::mutex> lock(mutex_);
    savedDirs = dirs_.Folders();
    ++saves;
}

void FakeFinderOwner::PostInfoBarText(const plat::WString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Texts are kept as UTF-8 for easy comparison. No waiter is notified.
    infoTexts_.push_back(plat::Utf16ToUtf8(text));
}

void FakeFinderOwner::PostScanFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++scansFinished_;
    changed_.notify_all();
}

void FakeFinderOwner::AddCategory(const plat::WString& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Adding zero creates the entry at a count of zero, or leaves an existing count unchanged.
    categories_[name] += 0;
}

std::vector<const tagLocalMedia*> FakeFinderOwner::Added() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy of the pointer list. The records themselves stay owned by the fake.
    return order_;
}

std::vector<std::string> FakeFinderOwner::AddedPaths() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> paths;
    for (const tagLocalMedia* record : order_) {
        paths.push_back(plat::Utf16ToUtf8(record->path));
    }
    return paths;
}

std::vector<std::string> FakeFinderOwner::InfoTexts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return infoTexts_;
}

std::vector<FakeFinderOwner::PlaylistAdd> FakeFinderOwner::PlaylistAdds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return playlistAdds_;
}

bool FakeFinderOwner::WaitScanFinished(int count, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns false on timeout. The count is cumulative over the fake's life, so a second scan
    // needs a count of 2.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return scansFinished_ >= count; });
}

bool FakeFinderOwner::WaitPlaylistAdds(size_t count, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return playlistAdds_.size() >= count; });
}

void FakeFinderOwner::SetConfigPlaylist(const plat::WString& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces any earlier playlist, which frees it, so an item returned before this call no
    // longer matches GetPlaylistOfItem.
    configPlaylist_ = std::make_unique<tagPlaylist>();
    configPlaylist_->name = name;
}
