/*
 * Shows the control's property page as a plain modal dialog from the module's dialog resource.
 */
#include "reelbox_prop_page.h"

#include "mlc/reelbox_ids.h"
#include "platform/framework/fw_dialog.h"
#include "platform/module_resources.h"

int CReelboxPropPage::ShowModal(plat::ui::Hwnd owner) {
    plat::fw::CDialog page(reelbox::kIddPropPage, plat::fw::CWnd::FromHandle(owner));
    return static_cast<int>(page.DoModal());
}
