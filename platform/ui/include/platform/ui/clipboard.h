// The clipboard: one per user, kept in a file of the runtime folder (0600),
// so the user's processes share it. Opening takes it for the caller until
// CloseClipboard; while one caller (of any process) holds it, opening fails.
// Formats: the standard numbers (CF_TEXT, CF_UNICODETEXT, ...) and formats
// registered by name (numbers from 0xC000, given per process; the file keeps
// their names, so another process finds them under its own numbers). Only
// in-process: the X11 display's selection is not connected.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/global_memory.h"
#include "platform/ui/types.h"

namespace plat::ui {

// Global blocks (platform/global_memory.h) as the clipboard and drags pass them.
using HGlobal = plat::HGLOBAL;
using plat::GHND;
using plat::GlobalAlloc;
using plat::GlobalFree;
using plat::GlobalLock;
using plat::GlobalSize;
using plat::GlobalUnlock;
using plat::GMEM_MOVEABLE;
using plat::GMEM_ZEROINIT;
// A new block holding a copy of `size` bytes; null when memory runs out.
HGlobal GlobalFromBytes(const void* bytes, size_t size);
// A new block with a copy of a block's bytes; null for a bad handle.
HGlobal GlobalDuplicate(HGlobal block);

inline constexpr uint32_t kErrorInvalidHandle = 6;

inline constexpr uint32_t CF_TEXT = 1;
inline constexpr uint32_t CF_UNICODETEXT = 13;
inline constexpr uint32_t CF_HDROP = 15;
inline constexpr uint32_t kFirstRegisteredFormat = 0xC000;

inline constexpr uint32_t kErrorClipboardNotOpen = 1418;

// Takes the clipboard (false with kErrorAccessDenied while another holds it,
// also another caller of this process).
bool OpenClipboard(Hwnd owner);
// Gives it back, writing what was set since it was emptied.
bool CloseClipboard();
// Clears it; the opener becomes its owner.
bool EmptyClipboard();
// Puts a block under a format; the clipboard takes the block (do not free
// it). Returns the block, 0 when the clipboard is not open or the handle is
// not a live block.
HGlobal SetClipboardData(uint32_t format, HGlobal data);
// The block of a format, owned by the clipboard and valid until it is
// closed; 0 when the format is absent or the clipboard is not open.
HGlobal GetClipboardData(uint32_t format);
// Whether a format is there (the clipboard need not be open).
bool IsClipboardFormatAvailable(uint32_t format);
// A number for a format name (the same number for the same name, compared
// ignoring ASCII case); 0 for an empty name.
uint32_t RegisterClipboardFormat(std::string_view name);
// The name of a registered format ("" for others).
std::string GetClipboardFormatName(uint32_t format);
Hwnd GetClipboardOwner();

// Text helpers (open, write or read CF_UNICODETEXT, close); false / nullopt
// when the clipboard is busy or holds no text.
bool SetClipboardText(Hwnd owner, WStringView text);
std::optional<WString> GetClipboardText(Hwnd owner);

}  // namespace plat::ui
