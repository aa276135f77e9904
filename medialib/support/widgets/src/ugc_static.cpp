/*
 * A static control that tells its optional observer its control id on each resize, after the base
 * class handles the size.
 */
#include "mls/widgets/ugc_static.h"

using namespace plat::fw;

BEGIN_MESSAGE_MAP(CUGCStatic, CStatic)
ON_WM_SIZE()
END_MESSAGE_MAP()

CUGCStatic::CUGCStatic() = default;
CUGCStatic::~CUGCStatic() = default;

void CUGCStatic::PreSubclassWindow() {}

void CUGCStatic::OnSize(unsigned int type, int cx, int cy) {
    CStatic::OnSize(type, cx, cy);
    if (m_pObserver != nullptr) {
        m_pObserver->OnUGCStaticSize(static_cast<unsigned int>(GetDlgCtrlID()));
    }
}
