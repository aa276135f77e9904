// The skin's image loaders: image bytes from a resource, a file or memory
// copied into a movable block and decoded through a stream that frees the
// block with itself; and the conversion to a GDI bitmap.
#include <cstring>

#include "mls/skin/resource_mgr.h"
#include "platform/com/stream.h"
#include "platform/framework/fw_file.h"
#include "platform/global_memory.h"
#include "platform/module_resources.h"

namespace SkinControl {

namespace {

// A stream over a new movable copy of the bytes that frees the copy when it
// goes; null when the copy cannot be made.
plat::com::IStream* StreamOverCopy(const void* data, size_t size) {
    // A movable block has no fixed address, so it must be locked to get a pointer for the copy.
    plat::HGLOBAL block = plat::GlobalAlloc(plat::GMEM_MOVEABLE, size);
    if (block == nullptr) {
        return nullptr;
    }
    void* bytes = plat::GlobalLock(block);
    if (bytes == nullptr) {
        plat::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(bytes, data, size);
    // The block is unlocked before it is handed to the stream.
    plat::GlobalUnlock(block);
    plat::com::IStream* stream = nullptr;
    // Passing true makes the stream free the block when the stream is released. If the stream is
    // not made, the block is freed here instead.
    if (plat::com::CreateStreamOnHGlobal(block, true, &stream) < 0 || stream == nullptr) {
        plat::GlobalFree(block);
        return nullptr;
    }
    return stream;
}

// This function's reference to the stream is dropped as soon as FromStream returns.
Gdiplus::Bitmap* DecodeCopy(const void* data, size_t size, BOOL useIcm) {
    plat::com::IStream* stream = StreamOverCopy(data, size);
    if (stream == nullptr) {
        return nullptr;
    }
    auto* bitmap = Gdiplus::Bitmap::FromStream(stream, useIcm);
    stream->Release();
    return bitmap;
}

}  // namespace

// Only this loader decodes without colour management and deletes a bitmap whose status is not Ok.
// The file and memory loaders return whatever FromStream gives.
Gdiplus::Bitmap* LoadImageFromResource(UINT id, HMODULE module, LPCWSTR type) {
    HRSRC resource = plat::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (resource == nullptr) {
        return nullptr;
    }
    const uint32_t size = plat::SizeofResource(module, resource);
    if (size == 0) {
        return nullptr;
    }
    // The resource's bytes are copied into a movable block because the stream is built over such a
    // block.
    const void* bytes = plat::LockResource(plat::LoadResource(module, resource));
    if (bytes == nullptr) {
        return nullptr;
    }
    Gdiplus::Bitmap* bitmap = DecodeCopy(bytes, size, FALSE);
    if (bitmap != nullptr && bitmap->GetLastStatus() != Gdiplus::Ok) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

Gdiplus::Bitmap* LoadImageFromFile(LPCWSTR path) {
    if (path == nullptr) {
        return nullptr;
    }
    plat::fw::CFile file;
    // shareDenyNone lets other handles keep the file open, even for writing, while it is read.
    if (!file.Open(path, plat::fw::CFile::modeRead | plat::fw::CFile::shareDenyNone)) {
        return nullptr;
    }
    // The length is cut to 32 bits. An empty file, or a read that comes up short, gives null.
    const uint32_t length = static_cast<uint32_t>(file.GetLength());
    if (length == 0) {
        return nullptr;
    }
    std::vector<uint8_t> bytes(length);
    if (file.Read(bytes.data(), length) != length) {
        return nullptr;
    }
    return DecodeCopy(bytes.data(), bytes.size(), TRUE);
}

Gdiplus::Bitmap* LoadImageFromMemory(const void* data, UINT size) {
    if (data == nullptr || size == 0) {
        return nullptr;
    }
    return DecodeCopy(data, size, TRUE);
}

HBITMAP CreateHBitmapFromImage(Gdiplus::Bitmap* bitmap) {
    if (bitmap == nullptr) {
        return nullptr;
    }
    HBITMAP result = nullptr;
    // Transparent pixels are composited over opaque black (alpha 0xFF, black), so they come out
    // black in the GDI bitmap.
    if (bitmap->GetHBITMAP(Gdiplus::Color(0xFF000000u), &result) != Gdiplus::Ok) {
        return nullptr;
    }
    return result;
}

// Returns the index of the first encoder whose MIME type matches exactly, case included, and
// writes its CLSID only when clsid is non-null. Returns -1 for a null type, when there are no
// encoders, or when the list cannot be read.
int GetEncoderClsid(LPCWSTR mimeType, plat::com::Guid* clsid) {
    UINT count = 0;
    UINT bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    if (bytes == 0 || mimeType == nullptr) {
        return -1;
    }
    // The buffer is sized in bytes, since the encoders' strings are stored after the array.
    std::vector<uint8_t> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) {
        return -1;
    }
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType != nullptr &&
            std::u16string_view(codecs[i].MimeType) == std::u16string_view(mimeType)) {
            if (clsid != nullptr) {
                *clsid = codecs[i].Clsid;
            }
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace SkinControl
