// Builds without the property dialogs (the local media branch brings them)
// show none.
#include "mlc/tree_branch_window.h"

void CTreeBranchWindow::ShowLocalMediaProperties(tagLocalMedia*) {}

void CTreeBranchWindow::ShowSongProperties(const plat::WString&, const plat::WString&,
                                           const plat::WString&) {}
