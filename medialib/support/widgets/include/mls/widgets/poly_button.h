// CPolyButton: an owner-drawn push button drawn only from up to four skin
// images (normal, hover, pressed, disabled), with its own hover tracking.
// A state whose image is missing draws nothing (there is no fall-back to
// another image). The parent never gets a double-click notification from
// it: a quick second click is taken and ignored.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/framework/fw_controls.h"
#include "platform/framework/fw_string.h"

class CSkinImage;

class CPolyButton : public plat::fw::CButton {
public:
    // The hover timer's id: while the pointer is over the button it checks
    // every 50 ms whether it has left.
    static constexpr plat::fw::UINT_PTR kHoverTimer = 1;
    static constexpr unsigned int kHoverCheckMs = 50;

    CPolyButton();
    ~CPolyButton() override;

    // Loads the images of type "IMAGE" from the skin's resource module, in
    // the order normal, hover, pressed, disabled; an id of 0 keeps the
    // slot's image, an image that fails to load empties its slot. A text id
    // other than 0 loads the (undrawn) text from the string table. TRUE.
    plat::fw::BOOL LoadImages(unsigned int normalId, unsigned int pressedId, unsigned int hoverId,
                              unsigned int disabledId, unsigned int textId);
    // The same from image files, where a null or empty path keeps the
    // slot's image; but the first image that fails to load empties its slot
    // and ends the loading: FALSE.
    plat::fw::BOOL LoadImageFiles(plat::fw::LPCWSTR normalPath, plat::fw::LPCWSTR pressedPath,
                                  plat::fw::LPCWSTR hoverPath, plat::fw::LPCWSTR disabledPath,
                                  unsigned int textId);
    // The normal image's size in the DC's pixels; 0 x 0 without one.
    plat::fw::SIZE GetImageSize(plat::fw::CDC* dc);
    // Shapes the button after a bitmap laid over it from its top-left
    // corner: the window rectangle less the pixels of the transparent
    // colour. The bitmap must not be selected into another DC.
    void SetRegionFromBitmap(plat::fw::CDC* dc, plat::fw::HBITMAP bitmap,
                             plat::fw::COLORREF transparent);
    // FALSE: images at their own size at (0, 0); TRUE: stretched over the
    // button.
    void SetStretch(plat::fw::BOOL stretch) { m_bStretch = stretch; }
    // A flag callers may keep on the button; the button does not read it.
    void SetFurtherFlag(int flag) { m_nFurther = flag; }

    // The images (null when not loaded); the header and the bars size the
    // button by its normal image.
    CSkinImage* GetNormalImage() const { return m_pNormal; }
    CSkinImage* GetHoverImage() const { return m_pHover; }
    CSkinImage* GetPressedImage() const { return m_pPressed; }
    CSkinImage* GetDisabledImage() const { return m_pDisabled; }
    plat::fw::BOOL IsHovering() const { return m_bHovering; }
    const plat::fw::CString& GetText() const { return m_strText; }

    void PreSubclassWindow() override;
    void DrawItem(plat::fw::LPDRAWITEMSTRUCT item) override;

protected:
    plat::fw::BOOL OnEraseBkgnd(plat::fw::CDC* dc);
    void OnMouseMove(unsigned int flags, plat::fw::CPoint point);
    void OnTimer(plat::fw::UINT_PTR id);
    void OnDestroy();
    void OnDoubleClicked();

private:
    void LoadText(unsigned int textId);
    void FreeImages();
    bool CursorInside() const;

    int m_nFurther = 1;
    plat::fw::BOOL m_bStretch = 0;
    plat::fw::UINT_PTR m_nHoverTimer = 0;
    plat::fw::CString m_strText;
    CSkinImage* m_pNormal = nullptr;
    CSkinImage* m_pHover = nullptr;
    CSkinImage* m_pPressed = nullptr;
    CSkinImage* m_pDisabled = nullptr;
    plat::fw::BOOL m_bHovering = 0;

    DECLARE_MESSAGE_MAP()
};
