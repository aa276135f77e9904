/*
 * Hands out theSkin's normal and header fonts and paints the bars' background. The font handles
 * stay theSkin's own.
 */
#include "kit_skin.h"

#include "mls/settings/skin.h"

using namespace plat::fw;

HFONT KitNormalFont() {
    return static_cast<HFONT>(theSkin.m_fontNormal.GetSafeHandle());
}

HFONT KitHeaderFont() {
    return static_cast<HFONT>(theSkin.m_fontHeader.GetSafeHandle());
}

void PaintBarBackground(CDC* dc, const CRect& client) {
    dc->FillSolidRect(&client, theSkin.m_clrListBackground);
    CPen pen;
    pen.CreatePen(plat::ui::PS_SOLID, 1, theSkin.m_clrThinBorder);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(client.left, client.top);
    dc->LineTo(client.right, client.top);
    // Puts the old pen back before pen goes out of scope, so the DC is not left holding it.
    dc->SelectObject(old);
}
