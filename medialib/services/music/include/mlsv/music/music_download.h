// CMusicDownload: the music catalogue of the media tree's music charts. A
// list of genres and, per genre, a list of songs, each kept as an XML file
// in the store's Music folder. A request is answered from the file while it
// is fresh; otherwise the gzip list is fetched from the catalogue host on a
// one-worker task queue, unpacked in memory, written over the file and
// parsed. The lists reach the tree window as posted messages.
//
// LoadGenres and LoadGenreSongs run on the window's thread; the download
// task runs on the queue's worker and reaches the window only through the
// owner (music_download_owner.h). Init before use; Stop (or destruction)
// ends the worker within 300 ms, a stalled transfer included.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mls/threads/task_queue.h"
#include "mlsv/music/music_download_owner.h"
#include "mlsv/music/music_records.h"
#include "platform/codepage.h"

class CMusicDownload {
public:
    enum Kind : int32_t { kGenreList = 0, kGenreSongs = 1 };
    // Longest body and longest unpacked list taken (the window may set its
    // own from the settings).
    static constexpr size_t kDefaultMaxBytes = 64u << 20;
    // Stop()'s wait for the worker.
    static constexpr int32_t kStopWaitMs = 300;

    class CDownloadTask : public CTaskObjectBase {
    public:
        CDownloadTask(CMusicDownload* owner, int32_t kind, plat::WString host, plat::WString path,
                      int64_t genreId);
        void Run() override;
        // A task dropped by a stopping queue ends its download as a run does.
        void Cancel() override;

        int32_t m_nKind;
        plat::WString m_strHost;
        plat::WString m_strPath;
        // The genre served (kind 1): its id only, since the window may delete
        // the record while the task runs.
        int64_t m_nGenreId;
        CMusicDownload* m_pOwner;

    private:
        // Clears the download's running flag through the window.
        void EndDownload() const;
    };

    CMusicDownload() = default;
    ~CMusicDownload();
    CMusicDownload(const CMusicDownload&) = delete;
    CMusicDownload& operator=(const CMusicDownload&) = delete;

    // Sets the window and the music folder and starts the worker.
    void Init(IMusicDownloadOwner* window, const plat::WString& musicFolder);
    void SetMaxBytes(size_t bytes) { m_nMaxBytes = bytes; }
    // Asks the worker to stop and waits for it (up to kStopWaitMs).
    void Stop();

    void LoadGenres();
    void LoadGenreSongs(tagMusicGenera* genre);

    // "<music folder>\MusicInGenera<id>.xml", the id's low 32 bits signed.
    plat::WString GetSongFilePath(int64_t genreId) const;
    const plat::WString& GetGenreFilePath() const { return m_strGenreFile; }

    // Parses the genre file into `list`; a refresh time in the file goes to
    // the window.
    void LoadGenreFile(MusicGeneraList* list);
    // Parses a songs file into `list`; `refreshTime` receives the file's
    // refresh time when it gives one (else stays unchanged).
    void LoadSongFile(const plat::WString& file, MusicChannelList* list, int32_t* refreshTime);
    // Splits an address text on "@@@", skipping empty pieces.
    static void SplitUrls(const plat::WString& text, std::vector<plat::WString>* urls);

    // A downloaded body (on the worker): unpacks it, replaces the file and
    // posts the parsed list. A body that does not unpack and parse whole
    // leaves the file as it was and posts nothing.
    void OnDownloaded(const CDownloadTask& task, const char* body, size_t length);

private:
    // True when the file exists and was written less than `refreshSeconds` ago.
    static bool IsFresh(const plat::WString& file, int64_t refreshSeconds);
    void PostGenres(MusicGeneraList* list);
    void PostSongs(MusicChannelList* list, int64_t genreId);

    IMusicDownloadOwner* m_pWindow = nullptr;
    plat::WString m_strMusicFolder;
    plat::WString m_strGenreFile;
    int32_t m_bGenrePosted = 0;
    size_t m_nMaxBytes = kDefaultMaxBytes;
    CTaskqueue m_TaskQueue;
};

// The request paths: "/xml/music/music.gz" and "/xml/music/genera_<id>.gz".
plat::WString MusicGenreListPath();
plat::WString MusicGenreSongsPath(int64_t genreId);
