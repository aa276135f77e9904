// theSkinResource's loading routine: the one named font and the PNG images
// of the control's rows and buttons.
#include "mls/settings/skin_resource.h"
#include "platform/module_resources.h"

CSkinResource theSkinResource;

const UINT CSkinResource::kPngIds[20] = {264, 265, 266, 267, 268, 269, 270, 271, 273, 275,
                                         274, 277, 276, 278, 279, 280, 286, 287, 284, 285};

BOOL CSkinResource::LoadSkin() {
    const LPCWSTR families[] = {u"Tahoma"};
    CreateNamedFont(u"FONTTAHOMA_8", families, 1, 8.0f, 1, Gdiplus::FontStyleRegular,
                    Gdiplus::UnitPoint);
    HMODULE module = plat::AfxGetResourceHandle();
    for (UINT id : kPngIds) {
        if (!LoadPngResource(id, module)) {
            return FALSE;
        }
    }
    return TRUE;
}

void CSkinResource::Release() {
    ReleaseAll();
}
