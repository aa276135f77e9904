// The property archive: values by kind, and their byte form through the
// archive streams.
#include "tunerinput/property_archive.h"

#include <new>
#include <string>

#include "archive_stream.h"
#include "platform/file_handle.h"
#include "platform/ui/message_box.h"

using tunerinput_detail::ArchiveError;
using tunerinput_detail::ArchiveReader;
using tunerinput_detail::ArchiveWriter;
namespace fs = plat::fs;

namespace {

// One value of each kind in its byte form.
void Put(ArchiveWriter& w, const CPropertyArchive::ByteArray& v) {
    // Each Put overload has a Take twin below that reads the same fields in the same order and
    // widths. Changing one side alone means archives written by one side no longer read back with
    // the other.
    w.WriteByteArray(v);
}
void Put(ArchiveWriter& w, const plat::WString& v) {
    w.WriteText(v);
}
void Put(ArchiveWriter& w, int32_t v) {
    w.WriteI32(v);
}
void Put(ArchiveWriter& w, const CPropertyArchive::Rect& v) {
    // A Rect is four 32-bit values in left, top, right, bottom order, 16 bytes in all.
    w.WriteI32(v.left);
    w.WriteI32(v.top);
    w.WriteI32(v.right);
    w.WriteI32(v.bottom);
}
void Put(ArchiveWriter& w, const CPropertyArchive::Point& v) {
    w.WriteI32(v.x);
    w.WriteI32(v.y);
}
void Put(ArchiveWriter& w, bool v) {
    // A bool takes a full 32-bit word, 1 for true and 0 for false, not a single byte.
    w.WriteU32(v ? 1 : 0);
}
void Put(ArchiveWriter& w, uint32_t v) {
    w.WriteU32(v);
}
void Put(ArchiveWriter& w, char v) {
    // Casting to uint8_t writes exactly one byte whatever the signedness of char; a char of -1 is
    // written as 255.
    w.WriteU8(static_cast<uint8_t>(v));
}
void Put(ArchiveWriter& w, uint8_t v) {
    w.WriteU8(v);
}
void Put(ArchiveWriter& w, int16_t v) {
    // The int16_t goes out as its unsigned bit pattern, so -2 is written as 65534 and turned back
    // into -2 by Take.
    w.WriteU16(static_cast<uint16_t>(v));
}

bool Take(ArchiveReader& r, CPropertyArchive::ByteArray& v) {
    return r.ReadByteArray(v);
}
bool Take(ArchiveReader& r, plat::WString& v) {
    return r.ReadText(v);
}
bool Take(ArchiveReader& r, int32_t& v) {
    return r.ReadI32(v);
}
bool Take(ArchiveReader& r, CPropertyArchive::Rect& v) {
    // The && chain stops at the first failed read, so the fields after it are not read.
    return r.ReadI32(v.left) && r.ReadI32(v.top) && r.ReadI32(v.right) && r.ReadI32(v.bottom);
}
bool Take(ArchiveReader& r, CPropertyArchive::Point& v) {
    return r.ReadI32(v.x) && r.ReadI32(v.y);
}
bool Take(ArchiveReader& r, bool& v) {
    uint32_t raw = 0;
    // The value is assigned even when the read fails; callers check the returned flag and drop the
    // value on failure.
    const bool ok = r.ReadU32(raw);
    // Any nonzero word reads as true, so a stored 2 also gives true.
    v = raw != 0;
    return ok;
}
bool Take(ArchiveReader& r, uint32_t& v) {
    return r.ReadU32(v);
}
bool Take(ArchiveReader& r, char& v) {
    uint8_t raw = 0;
    const bool ok = r.ReadU8(raw);
    v = static_cast<char>(raw);
    return ok;
}
bool Take(ArchiveReader& r, uint8_t& v) {
    return r.ReadU8(v);
}
bool Take(ArchiveReader& r, int16_t& v) {
    uint16_t raw = 0;
    const bool ok = r.ReadU16(raw);
    v = static_cast<int16_t>(raw);
    return ok;
}

std::string ErrorText(ArchiveError error, plat::WStringView path) {
    const std::string file = plat::Utf16ToUtf8(path);
    // Only ReadFailed gets the read message; every other error gets the damaged-file wording.
    if (error == ArchiveError::ReadFailed) {
        return "The property file " + file + " could not be read.";
    }
    return "The property file " + file + " ends before its data: it is damaged or was not " +
           "written by this program.";
}

// Shows why a load failed, as the exception's own report would.
void ReportError(ArchiveError error, plat::WStringView path) {
    // The box has a single OK button and blocks the loading thread until the user closes it.
    plat::ui::MessageBoxOptions box;
    box.text = ErrorText(error, path);
    box.caption = "Tunerfeed";
    box.type = plat::ui::MB_OK;
    plat::ui::MessageBox(box);
}

}  // namespace

CPropertyArchive::CPropertyArchive() = default;
CPropertyArchive::~CPropertyArchive() = default;

void CPropertyArchive::Serialize(ArchiveWriter& w) const {
    // The comma fold runs over the maps in tuple order. For each kind it writes a 32-bit count and
    // then key text plus value per entry. The tuple order is therefore the file layout.
    std::apply(
        [&w](const auto&... map) {
            (
                [&w](const auto& m) {
                    w.WriteU32(static_cast<uint32_t>(m.size()));
                    for (const auto& [key, value] : m) {
                        w.WriteText(key);
                        Put(w, value);
                    }
                }(map),
                ...);
        },
        m_maps);
}

bool CPropertyArchive::Serialize(ArchiveReader& r) {
    return std::apply(
        [&r](auto&... map) {
            // The && fold reads the maps left to right and stops at the first map that fails,
            // leaving the later maps as they were.
            return ([&r](auto& m) {
                uint32_t count = 0;
                if (!r.ReadU32(count)) {
                    return false;
                }
                for (uint32_t i = 0; i < count; ++i) {
                    plat::WString key;
                    // The map's mapped_type chooses which Take overload reads the value.
                    typename std::decay_t<decltype(m)>::mapped_type value{};
                    if (!r.ReadText(key) || !Take(r, value)) {
                        return false;
                    }
                    // Reading does not clear the maps first. A key already present, or repeated in
                    // the input, takes the last value read.
                    m.insert_or_assign(std::move(key), std::move(value));
                }
                return true;
            }(map) &&
                    ...);
        },
        m_maps);
}

void CPropertyArchive::Clear() {
    std::apply([](auto&... map) { (map.clear(), ...); }, m_maps);
}

bool CPropertyArchive::LoadFile(plat::WStringView path) {
    // Clearing before the open means a load that fails, even on open, leaves the archive empty or
    // holding only what was read before the failure.
    Clear();
    const fs::FileHandle file = fs::OpenFileHandle(
        path, {fs::FileAccess::Read, fs::FileCreation::OpenExisting, fs::kShareRead});
    if (file == fs::kInvalidFileHandle) {
        return false;
    }
    // If the size is unknown, the reader gets 0 and the && below skips reading altogether.
    const auto size = fs::GetFileHandleSize(file);
    ArchiveReader reader(file, size.value_or(0));
    bool loaded = false;
    try {
        loaded = size.has_value() && Serialize(reader);
    } catch (const std::bad_alloc&) {
    }
    fs::CloseFileHandle(file);
    if (!loaded) {
        // When the reader recorded no error (unknown size or out of memory), the failure is
        // reported as ReadFailed.
        const ArchiveError error =
            reader.Error() == ArchiveError::None ? ArchiveError::ReadFailed : reader.Error();
        // The box appears only for failures after the file opened; a failed open returns false
        // silently.
        ReportError(error, path);
    }
    return loaded;
}

bool CPropertyArchive::SaveFile(plat::WStringView path) const {
    const fs::FileHandle file = fs::OpenFileHandle(
        path, {fs::FileAccess::ReadWrite, fs::FileCreation::CreateAlways, fs::kShareRead});
    if (file == fs::kInvalidFileHandle) {
        return false;
    }
    bool stored = false;
    try {
        ArchiveWriter writer(file);
        Serialize(writer);
        // Serialize reports nothing itself, so success rests on Flush alone.
        stored = writer.Flush();
    } catch (const std::bad_alloc&) {
    }
    // CloseFileHandle runs first, so the handle is closed even when storing failed.
    return fs::CloseFileHandle(file) && stored;
}

bool CPropertyArchive::SaveToBytes(ByteArray& bytes) const {
    bytes.clear();
    try {
        ArchiveWriter writer(bytes);
        Serialize(writer);
        return true;
    } catch (const std::bad_alloc&) {
        // On failure the caller gets an empty array, never half an archive.
        bytes.clear();
        return false;
    }
}

bool CPropertyArchive::LoadFromBytes(const ByteArray& bytes) {
    // Like the reader Serialize, this merges into the current maps without clearing them first.
    ArchiveReader reader(bytes);
    try {
        return Serialize(reader);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CPropertyArchive::GetArchive(plat::WStringView key, CPropertyArchive& archive) const {
    ByteArray bytes;
    // A missing key leaves bytes empty, and that empty array is still passed to LoadFromBytes. The
    // target archive is not cleared, so loaded entries merge into it.
    GetValue(key, bytes);
    return archive.LoadFromBytes(bytes);
}

bool CPropertyArchive::SetArchive(plat::WStringView key, const CPropertyArchive& archive) {
    ByteArray bytes;
    // A nested archive is stored under the key as its byte form, in the ByteArray map.
    if (!archive.SaveToBytes(bytes)) {
        return false;
    }
    return SetValue(key, bytes);
}

template <typename T>
bool CPropertyArchive::Get(plat::WStringView key, T& value) const {
    // std::get by type needs exactly one ValueMap<T> in m_maps, so each kind has its own map and
    // the same key may exist in several kinds.
    const auto& map = std::get<ValueMap<T>>(m_maps);
    const auto it = map.find(key);
    if (it == map.end()) {
        return false;
    }
    // On a miss the caller's value is left as it was.
    value = it->second;
    return true;
}

template <typename T>
bool CPropertyArchive::Set(plat::WStringView key, T value) {
    auto& map = std::get<ValueMap<T>>(m_maps);
    const auto it = map.find(key);
    if (it != map.end()) {
        it->second = std::move(value);
    } else {
        map.emplace(plat::WString(key), std::move(value));
    }
    // Set cannot report failure; it either overwrites or adds an entry.
    return true;
}

bool CPropertyArchive::GetValue(plat::WStringView key, ByteArray& value) const {
    // The string kinds clear first, so a missing key yields empty, not stale, contents.
    value.clear();
    return Get(key, value);
}
bool CPropertyArchive::GetValue(plat::WStringView key, plat::WString& value) const {
    value.clear();
    return Get(key, value);
}
bool CPropertyArchive::GetValue(plat::WStringView key, int32_t& value) const {
    return Get(key, value);
}
bool CPropertyArchive::GetValue(plat::WStringView key, Rect& value) const {
    return Get(key, value);
}
bool CPropertyArchive::GetValue(plat::WStringView key, Point& value) const {
    return Get(key, value);
}
bool CPropertyArchive::GetValue(plat::WStringView key, bool& value) const {
    return Get(key, value);
}
bool CPropertyArchive::GetValue(plat::WStringView key, uint32_t& value) const {
    return Get(key, value);
}
bool CPropertyArchive::GetValue(plat::WStringView key, char& value) const {
    return Get(key, value);
}
bool CPropertyArchive::GetValue(plat::WStringView key, uint8_t& value) const {
    return Get(key, value);
}
bool CPropertyArchive::GetValue(plat::WStringView key, int16_t& value) const {
    return Get(key, value);
}

bool CPropertyArchive::SetValue(plat::WStringView key, const ByteArray& value) {
    return Set(key, value);
}
bool CPropertyArchive::SetValue(plat::WStringView key, plat::WStringView value) {
    return Set(key, plat::WString(value));
}
bool CPropertyArchive::SetValue(plat::WStringView key, const char16_t* value) {
    // A null pointer is stored as an empty string.
    return Set(key, plat::WString(value != nullptr ? value : u""));
}
bool CPropertyArchive::SetValue(plat::WStringView key, int32_t value) {
    return Set(key, value);
}
bool CPropertyArchive::SetValue(plat::WStringView key, const Rect& value) {
    return Set(key, value);
}
bool CPropertyArchive::SetValue(plat::WStringView key, const Point& value) {
    return Set(key, value);
}
bool CPropertyArchive::SetValue(plat::WStringView key, bool value) {
    return Set(key, value);
}
bool CPropertyArchive::SetValue(plat::WStringView key, uint32_t value) {
    return Set(key, value);
}
bool CPropertyArchive::SetValue(plat::WStringView key, char value) {
    return Set(key, value);
}
bool CPropertyArchive::SetValue(plat::WStringView key, uint8_t value) {
    return Set(key, value);
}
bool CPropertyArchive::SetValue(plat::WStringView key, int16_t value) {
    return Set(key, value);
}
