// Answering the tree's requests from the cache files, and the download task.
#include "mlsv/music/music_download.h"

#include <climits>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "mlr/tree_messages.h"
#include "mls/io/web_request.h"
#include "mls/xml/xml_doc.h"
#include "mlsv/music/gzip_mem_reader.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ui/message.h"

namespace {

constexpr int32_t kHttpOk = 200;

// std::to_string yields only ASCII digits and a minus sign, so copying its chars one by one into
// the wide string keeps the text unchanged.
plat::WString Decimal(int64_t value) {
    const std::string text = std::to_string(value);
    return plat::WString(text.begin(), text.end());
}

// A genre id as the catalogue names it: its low 32 bits, signed.
plat::WString GenreNumber(int64_t genreId) {
    // Example: id (1 << 32) + 5 keeps its low word and reads "5"; 0xFFFFFFFF becomes -1, giving
    // genera_-1.gz.
    return Decimal(static_cast<int32_t>(static_cast<uint32_t>(genreId)));
}

// A downloaded list is taken only when it reads as a whole catalogue file:
// the text parses cleanly and its root is `root`. It is tried as a file
// beside the cache, so it is read exactly as the cache will be.
bool IsWholeCatalogue(const plat::WString& file, std::string_view bytes, const char16_t* root) {
    // The trial name is the cache path plus ".new", for example ...\MusicGenera.xml.new; once
    // written it is deleted whether or not it parses.
    const plat::WString trial = file + u".new";
    if (!plat::fs::WriteFileAtomic(trial, bytes)) {
        return false;
    }
    CXmlDoc doc;
    // The three checks short-circuit: a failed load, a document that is not well formed (such as a
    // list cut between elements) or a missing root element each gives false.
    const bool whole = doc.Load(trial.c_str()) && doc.IsWellFormed() && doc.FindElement(root);
    plat::fs::DeleteFile(trial);
    return whole;
}

}  // namespace

plat::WString MusicGenreListPath() {
    return u"/xml/music/music.gz";
}

plat::WString MusicGenreSongsPath(int64_t genreId) {
    return u"/xml/music/genera_" + GenreNumber(genreId) + u".gz";
}

CMusicDownload::~CMusicDownload() {
    // The destructor stops the queue the same way Stop does, so an owner that never calls Stop
    // still halts the worker.
    Stop();
}

void CMusicDownload::Init(IMusicDownloadOwner* window, const plat::WString& musicFolder) {
    m_pWindow = window;
    m_strMusicFolder = musicFolder;
    // Both cache paths sit under the given folder with backslash separators; GetSongFilePath
    // builds each genre's file the same way.
    m_strGenreFile = musicFolder + u"\\MusicGenera.xml";
    // Every download in this file goes through this queue, and Init also sets the window, so Init
    // must run before LoadGenres or LoadGenreSongs.
    m_TaskQueue.Start(1);
}

void CMusicDownload::Stop() {
    // RequestStop comes first so that a running task's IsThreadExiting checks, including the
    // request's cancel callback, see the stop while Stop waits up to kStopWaitMs.
    m_TaskQueue.RequestStop();
    m_TaskQueue.Stop(TRUE, kStopWaitMs);
}

plat::WString CMusicDownload::GetSongFilePath(int64_t genreId) const {
    return m_strMusicFolder + u"\\MusicInGenera" + GenreNumber(genreId) + u".xml";
}

// Fresh means modified less than refreshSeconds ago: a file 1800 s old with a refresh of 3600
// gives mtime + 3600 > now, so it is fresh; at 7200 s old it is stale. A missing file or a
// directory is never fresh.
bool CMusicDownload::IsFresh(const plat::WString& file, int64_t refreshSeconds) {
    const auto info = plat::fs::Stat(file);
    if (!info || info->isDirectory) {
        return false;
    }
    return info->modifiedUnixSeconds + refreshSeconds > static_cast<int64_t>(std::time(nullptr));
}

void CMusicDownload::PostGenres(MusicGeneraList* list) {
    // The list passes to the window with the message; if the post fails nothing else holds it, so
    // it is freed here.
    if (!plat::ui::PostMessage(m_pWindow->GetMusicWindow(), WM_MTL_MUSIC_GENRES,
                               reinterpret_cast<plat::ui::WParam>(list), 0)) {
        FreeMusicGenres(list);
    }
}

void CMusicDownload::PostSongs(MusicChannelList* list, int64_t genreId) {
    // The id travels as a heap pointer in LParam; the receiver deletes it with the list, as the
    // test owner does, and it is deleted here when the post fails.
    auto* id = new int64_t(genreId);
    if (!plat::ui::PostMessage(m_pWindow->GetMusicWindow(), WM_MTL_MUSIC_SONGS,
                               reinterpret_cast<plat::ui::WParam>(list),
                               reinterpret_cast<plat::ui::LParam>(id))) {
        FreeMusicSongs(list);
        delete id;
    }
}

void CMusicDownload::LoadGenres() {
    // While a list download runs, its task will post the result, so a second request does nothing.
    if (m_pWindow == nullptr || m_pWindow->IsGenreListDownloading()) {
        return;
    }
    if (IsFresh(m_strGenreFile, m_pWindow->GetGenreListRefreshTime())) {
        // m_bGenrePosted keeps one fresh file from being posted twice; the download path sets it
        // too, because OnDownloaded posts the downloaded list itself.
        if (m_bGenrePosted != 0) {
            return;
        }
        m_bGenrePosted = 1;
        auto* list = new MusicGeneraList;
        LoadGenreFile(list);
        PostGenres(list);
        return;
    }
    m_bGenrePosted = 1;
    // The flag is set on the calling thread before the task is queued, so a repeated call sees it
    // at once; the task's EndDownload clears it however the run ends.
    m_pWindow->SetGenreListDownloading(true);
    m_TaskQueue.AddTask(new CDownloadTask(this, kGenreList, m_pWindow->GetCatalogueHost(),
                                          MusicGenreListPath(), 0));
}

void CMusicDownload::LoadGenreSongs(tagMusicGenera* genre) {
    // downloadRunning is cleared only through the owner's EndGenreSongsDownload once the task
    // ends.
    if (m_pWindow == nullptr || genre == nullptr || genre->downloadRunning != 0) {
        return;
    }
    const plat::WString file = GetSongFilePath(genre->ID);
    // Each genre has its own refresh time; LoadSongFile may replace it from the file's UpdateTime.
    if (IsFresh(file, genre->refreshTime)) {
        if (genre->songsPosted != 0) {
            return;
        }
        genre->songsPosted = 1;
        auto* list = new MusicChannelList;
        LoadSongFile(file, list, &genre->refreshTime);
        PostSongs(list, genre->ID);
        return;
    }
    genre->songsPosted = 1;
    genre->downloadRunning = 1;
    m_TaskQueue.AddTask(new CDownloadTask(this, kGenreSongs, m_pWindow->GetCatalogueHost(),
                                          MusicGenreSongsPath(genre->ID), genre->ID));
}

void CMusicDownload::OnDownloaded(const CDownloadTask& task, const char* body, size_t length) {
    // Any other kind returns without touching a file.
    if (task.m_nKind != kGenreList && task.m_nKind != kGenreSongs) {
        return;
    }
    const plat::WString file =
        task.m_nKind == kGenreList ? m_strGenreFile : GetSongFilePath(task.m_nGenreId);
    // The unpacked size is capped at m_nMaxBytes; input without gzip framing is taken as it is, so
    // a plain XML answer is accepted.
    CGzipMemReader reader(body, length, m_nMaxBytes);
    reader.Read();
    // A damaged, oversized or empty body is a failed download: the old copy
    // stays, and the next request fetches again.
    if (reader.IsOverLimit() || reader.HasError() || reader.GetLength() == 0) {
        return;
    }
    const std::string_view bytes(reader.GetData(), reader.GetLength());
    const char16_t* root = task.m_nKind == kGenreList ? u"Channels" : u"Music";
    // The body is tried in the trial file before the cache is replaced, so a rejected body never
    // overwrites the old copy; the required root is Channels for the list and Music for songs.
    if (!IsWholeCatalogue(file, bytes, root) || !plat::fs::WriteFileAtomic(file, bytes)) {
        return;
    }
    if (task.m_nKind == kGenreList) {
        // The posted list is read back from the file just written, so it matches what a later
        // fresh read gives and also passes the file's UpdateTime to the window.
        auto* list = new MusicGeneraList;
        LoadGenreFile(list);
        PostGenres(list);
        return;
    }
    auto* list = new MusicChannelList;
    // INT32_MIN marks "no UpdateTime in the file"; only a value that was found updates the genre,
    // and it goes through the owner because the genre record belongs to the window.
    constexpr int32_t kNone = INT32_MIN;
    int32_t refresh = kNone;
    LoadSongFile(file, list, &refresh);
    if (refresh != kNone) {
        m_pWindow->SetGenreRefreshTime(task.m_nGenreId, refresh);
    }
    PostSongs(list, task.m_nGenreId);
}

CMusicDownload::CDownloadTask::CDownloadTask(CMusicDownload* owner, int32_t kind,
                                             plat::WString host, plat::WString path,
                                             int64_t genreId)
    : m_nKind(kind),
      m_strHost(std::move(host)),
      m_strPath(std::move(path)),
      m_nGenreId(genreId),
      m_pOwner(owner) {
    m_dwDueTick = plat::GetTickCount();
}

void CMusicDownload::CDownloadTask::EndDownload() const {
    // The window is reached through the owner, so the owner must outlive every queued task.
    IMusicDownloadOwner* window = m_pOwner->m_pWindow;
    if (m_nKind == kGenreList) {
        window->SetGenreListDownloading(false);
    } else if (m_nKind == kGenreSongs) {
        window->EndGenreSongsDownload(m_nGenreId);
    }
}

// A task cancelled before it runs still clears its running flag; otherwise LoadGenres or
// LoadGenreSongs would keep refusing new requests.
void CMusicDownload::CDownloadTask::Cancel() {
    EndDownload();
}

void CMusicDownload::CDownloadTask::Run() {
    // The running flag is cleared however the run ends, a stop that
    // terminates the worker included, so a later request tries again.
    struct EndOfRun {
        const CDownloadTask& task;
        ~EndOfRun() { task.EndDownload(); }
    } end{*this};

    // A stop that comes before the task starts skips the request, and the guard above still clears
    // the flag.
    if (IsThreadExiting()) {
        return;
    }
    plat::http::RequestOptions options =
        MakeWebRequest(plat::http::Method::Get, m_strHost, m_strPath);
    // The HTTP layer gets the same cap as the unpacker, so an answer longer than the cap posts
    // nothing, as the tests' "length over the cap" case shows.
    options.maxBodyBytes = m_pOwner->m_nMaxBytes;
    // The cancel callback lets a stalled request end as soon as the queue is told to stop, which
    // is how Stop returns quickly during a stall.
    options.cancel = [this] { return IsThreadExiting() != FALSE; };
    const plat::http::RequestResult result = plat::http::SendRequest(options);
    // A failed request, any status other than 200, or a stop that arrives during the request
    // leaves the cache untouched.
    if (!result || result.status != kHttpOk || IsThreadExiting()) {
        return;
    }
    // The body goes on only when a positive Content-Length matches the bytes received, so chunked
    // answers and answers ended by closing the connection are refused too.
    if (result.contentLength <= 0 ||
        static_cast<uint64_t>(result.contentLength) != result.body.size()) {
        return;  // no length given, or a short body
    }
    m_pOwner->OnDownloaded(*this, result.body.data(), result.body.size());
}
