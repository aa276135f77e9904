// What the bus module needs of the media tree window: its handle, to post
// records to, and the two upload options the vendor list control sets.
//
// The media tree window implements it. The bus module calls it on the
// bus's thread, always under its window lock, and only between
// SetListWnd(owner) and SetListWnd(NULL), so the owner must stay alive in
// between.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/types.h"

class IUploadListOwner {
public:
    // The window that receives the records; it may already be destroyed.
    virtual plat::ui::Hwnd GetListWindow() const = 0;
    // The minimum user level for uploads; counts from the next login on.
    virtual void SetUploadMinLevel(int32_t level) = 0;
    // The file types the upload dialog offers (a non-empty text).
    virtual void SetUploadFileTypes(const std::u16string& text) = 0;

protected:
    ~IUploadListOwner() = default;
};
