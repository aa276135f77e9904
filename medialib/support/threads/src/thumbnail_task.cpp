// The thumbnail task: the grabber, the shell's picture and the BMP writer.
#include "mls/threads/thumbnail_task.h"

#include <exception>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/com/apartment.h"
#include "platform/com/shell_thumbnail.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/multibyte.h"
#include "platform/ui/dib.h"

namespace {

namespace ui = plat::ui;

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

bool Exists(const plat::WString& path) {
    return plat::fs::Stat(path).has_value();
}

std::string ToAnsi(const plat::WString& text) {
    return plat::WideToMultiByte(plat::kCodePageAnsi, text).value_or(std::string());
}

void Put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

// Pictures are written at 24 bits whatever the display's depth: a display
// of 8 bits or fewer would call for a palette depth, whose pixels mean
// nothing without the colour table the file does not carry.
constexpr uint16_t kFileBitCount = 24;

// Starts COM for the thread and takes its start back at the end, also when
// the run ends by an exception.
class ComScope {
public:
    ComScope() { plat::com::CoInitialize(); }
    ~ComScope() { plat::com::CoUninitialize(); }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
};

}  // namespace

CThumbNailTask::CThumbNailTask() {
    m_dwDueTick = plat::GetTickCount();
}

void CThumbNailTask::Run() {
    if (m_strVideoPath.empty() || m_strPicturePath.empty() || !Exists(m_strVideoPath) ||
        Exists(m_strPicturePath)) {
        return;
    }
    try {
        if (m_pfnCapture != nullptr && m_pfnCapture(ToAnsi(m_strVideoPath).c_str(), 0.5f,
                                                    ToAnsi(m_strPicturePath).c_str()) != 0) {
            return;
        }
        ComScope com;
        ui::BitmapPtr bitmap;
        if (plat::Succeeded(GetShellThumbnail(m_strVideoPath, &bitmap))) {
            SaveBitmap(bitmap, m_strPicturePath);
        }
    } catch (const std::exception&) {
        // A picture that cannot be made is simply missing.
    }
}

plat::HResult CThumbNailTask::GetShellThumbnail(const plat::WString& videoPath,
                                                ui::BitmapPtr* bitmap) {
    const size_t cut = videoPath.rfind(u'\\');
    const plat::WString folder =
        cut == plat::WString::npos ? plat::WString() : videoPath.substr(0, cut + 1);
    const plat::WString name = cut == plat::WString::npos ? videoPath : videoPath.substr(cut + 1);
    plat::com::ThumbnailOptions options;
    options.size = ui::Size{200, 150};
    options.colorDepth = 32;
    options.flags = plat::com::IEIFLAG_ASPECT;
    options.priority = 0;
    return plat::com::ExtractShellThumbnail(folder, name, options, bitmap);
}

BOOL CThumbNailTask::SaveBitmap(const ui::BitmapPtr& bitmap, const plat::WString& picturePath) {
    if (!bitmap || picturePath.empty()) {
        return FALSE;
    }
    const uint16_t bitCount = kFileBitCount;
    const std::vector<uint8_t> pixels =
        ui::GetDibRows(*bitmap, bitCount).value_or(std::vector<uint8_t>());
    const auto pixelBytes = static_cast<uint32_t>(pixels.size());

    std::string headers;
    headers += "BM";
    Put32(headers, kFileHeaderSize + kInfoHeaderSize + pixelBytes);
    Put16(headers, 0);
    Put16(headers, 0);
    Put32(headers, kFileHeaderSize + kInfoHeaderSize);
    Put32(headers, kInfoHeaderSize);
    Put32(headers, static_cast<uint32_t>(bitmap->Width()));
    Put32(headers, static_cast<uint32_t>(bitmap->Height()));
    Put16(headers, 1);  // planes
    Put16(headers, bitCount);
    for (int field = 0; field < 6; ++field) {
        Put32(headers, 0);  // uncompressed; sizes, resolution and colours unset
    }

    plat::fs::FileOpenOptions open;
    open.access = plat::fs::FileAccess::ReadWrite;
    open.creation = plat::fs::FileCreation::CreateAlways;
    open.shareMode = 0;
    const plat::fs::FileHandle file = plat::fs::OpenFileHandle(picturePath, open);
    if (file == plat::fs::kInvalidFileHandle) {
        return FALSE;
    }
    plat::fs::WriteFileHandle(file, headers.data(), headers.size());
    plat::fs::WriteFileHandle(file, pixels.data(), pixels.size());
    plat::fs::CloseFileHandle(file);
    return TRUE;
}
