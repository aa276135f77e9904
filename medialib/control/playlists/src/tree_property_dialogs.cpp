// The property dialogs of a playlist entry and of a song.
#include "mlc/property_dialogs.h"
#include "mlc/tree_branch_window.h"

void CTreeBranchWindow::ShowLocalMediaProperties(tagLocalMedia* media) {
    CDlgPropertyLocalMedia dialog;
    // DoModal blocks until the dialog closes, so the media record must stay alive until this
    // method returns.
    dialog.m_pLocalMedia = media;
    dialog.DoModal();
}

void CTreeBranchWindow::ShowSongProperties(const plat::WString& title, const plat::WString& size,
                                           const plat::WString& artist) {
    CDlgPropertyMusicFile dialog;
    // The three strings are set before DoModal so that the dialog shows them when it opens.
    dialog.m_strFileName = title.c_str();
    dialog.m_strFileSize = size.c_str();
    dialog.m_strArtist = artist.c_str();
    dialog.DoModal();
}
