// The media tree list's music chart members: the handlers hand their lists
// to the charts branch; the catalogue's calls by genre id are served on the
// window's thread.
#include "mlc/media_tree_list.h"
#include "platform/ui/thread_work.h"
#include "platform/ui/window.h"

namespace {

// Runs `work` on the window's thread: at once when called there, else
// queued; queued work is dropped when the window is gone by then.
template <typename Work>
void RunOnWindowThread(plat::ui::Hwnd window, Work work) {
    const uint32_t thread = plat::ui::GetWindowThreadProcessId(window);
    if (thread == 0) {
        return;
    }
    if (thread == plat::ui::GetCurrentThreadId()) {
        work();
        return;
    }
    plat::ui::PostThreadWork(thread, [window, work] {
        if (plat::ui::IsWindow(window)) {
            work();
        }
    });
}

}  // namespace

void CMediaTreeList::BuildMusicMenu(plat::fw::CMenu& menu, HTREELISTITEM item) {
    for (const auto& [id, text] : m_MusicCharts.MusicMenuLines(item)) {
        menu.AppendMenu(plat::ui::MF_STRING, id, text);
    }
}

void CMediaTreeList::OnMusicCommand(UINT command, HTREELISTITEM item) {
    m_MusicCharts.OnMusicCommand(command, item);
}

plat::WString CMediaTreeList::ChooseSongUrl(HTREELISTITEM song) {
    return m_MusicCharts.ChooseSongUrl(song);
}

void CMediaTreeList::LoadGenreSongs(HTREELISTITEM genre) {
    if (tagMusicGenera* record = m_MusicCharts.GenreOf(genre)) {
        m_MusicDownload.LoadGenreSongs(record);
    }
}

void CMediaTreeList::FreeMusicNodes() {
    m_MusicCharts.FreeAll();
}

LRESULT CMediaTreeList::OnMusicGenres(WPARAM wParam, LPARAM) {
    return m_MusicCharts.OnMusicGenres(reinterpret_cast<MusicGeneraList*>(wParam));
}

LRESULT CMediaTreeList::OnMusicSongs(WPARAM wParam, LPARAM lParam) {
    return m_MusicCharts.OnMusicSongs(reinterpret_cast<MusicChannelList*>(wParam),
                                      reinterpret_cast<int64_t*>(lParam));
}

plat::ui::Hwnd CMediaTreeList::GetMusicWindow() {
    return m_hWnd;
}

bool CMediaTreeList::IsGenreListDownloading() {
    return m_bGenreListDownloading;
}

void CMediaTreeList::SetGenreListDownloading(bool running) {
    m_bGenreListDownloading = running;
}

int32_t CMediaTreeList::GetGenreListRefreshTime() {
    return m_nGenreListRefreshTime;
}

void CMediaTreeList::SetGenreListRefreshTime(int32_t seconds) {
    m_nGenreListRefreshTime = seconds;
}

// The worker reaches genre records only by id, on the window's thread: a
// genre it names may have been removed meanwhile.
void CMediaTreeList::EndGenreSongsDownload(int64_t genreId) {
    RunOnWindowThread(m_hWnd, [this, genreId] { m_MusicCharts.EndGenreSongsDownload(genreId); });
}

void CMediaTreeList::SetGenreRefreshTime(int64_t genreId, int32_t seconds) {
    RunOnWindowThread(
        m_hWnd, [this, genreId, seconds] { m_MusicCharts.SetGenreRefreshTime(genreId, seconds); });
}

int32_t CMediaTreeList::GetFormatIcon(const plat::WString&) {
    // Songs are drawn with the icon of their file type by path (GetFileIcon).
    return 0;
}

plat::WString CMediaTreeList::GetCatalogueHost() {
    return SearchHost();
}
