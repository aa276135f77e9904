// CSkinResource and theSkinResource: the control's skin cache (the skin
// library's resource cache) with the control's own loading routine: the
// font "FONTTAHOMA_8" and the PNG resources of its rows and buttons. The
// media tree window loads it when it is created and releases it when it is
// destroyed.
#pragma once

#include "mls/skin/resource_mgr.h"

class CSkinResource : public SkinControl::CResourceMgr {
public:
    CSkinResource() = default;
    ~CSkinResource() = default;

    // Registers the font, then loads the PNG resources in their fixed order
    // from the control's resource module; FALSE at the first that does not
    // load (those after it are not loaded).
    BOOL LoadSkin();
    void Release();

    // The PNG resource ids in loading order.
    static const UINT kPngIds[20];
};

extern CSkinResource theSkinResource;
