// CPropertyArchive: a typed key-value store of the plug-in's module model.
// Named values of ten kinds, one map per kind, saved to and loaded from a
// file or a byte array, and nested as a byte-array value inside another
// archive. The byte form is described under "File formats" in
// docs/architecture.md.
//
// Loading checks every count and length against the bytes left, so a
// damaged file ends the load with false; values loaded before the damage
// stay. LoadFile also shows the reason in a message box (ReportError).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/codepage.h"
#include "platform/ui/types.h"

namespace tunerinput_detail {
class ArchiveReader;
class ArchiveWriter;
}  // namespace tunerinput_detail

class CPropertyArchive {
public:
    using ByteArray = std::vector<uint8_t>;
    using Rect = plat::ui::Rect;    // left, top, right, bottom
    using Point = plat::ui::Point;  // x, y

    CPropertyArchive();
    virtual ~CPropertyArchive();

    // Removes every value.
    void Clear();

    // Clears, then loads the file; false when it cannot be opened or read.
    bool LoadFile(plat::WStringView path);
    // Creates the file (emptying an existing one) and stores the archive.
    bool SaveFile(plat::WStringView path) const;
    // The archive's byte form; on failure `bytes` is left empty.
    bool SaveToBytes(ByteArray& bytes) const;
    // Loads from a byte form, over what the archive holds already.
    bool LoadFromBytes(const ByteArray& bytes);

    // Loads `archive` from the byte-array value under `key`.
    bool GetArchive(plat::WStringView key, CPropertyArchive& archive) const;
    // Stores `archive` as the byte-array value under `key`.
    bool SetArchive(plat::WStringView key, const CPropertyArchive& archive);

    // One overload per kind: true, with the value copied out, when the key
    // has a value of that kind. The byte-array and text getters empty their
    // output first; the others leave it alone when the key is missing.
    bool GetValue(plat::WStringView key, ByteArray& value) const;
    bool GetValue(plat::WStringView key, plat::WString& value) const;
    bool GetValue(plat::WStringView key, int32_t& value) const;
    bool GetValue(plat::WStringView key, Rect& value) const;
    bool GetValue(plat::WStringView key, Point& value) const;
    bool GetValue(plat::WStringView key, bool& value) const;
    bool GetValue(plat::WStringView key, uint32_t& value) const;  // word
    bool GetValue(plat::WStringView key, char& value) const;      // character
    bool GetValue(plat::WStringView key, uint8_t& value) const;   // byte
    bool GetValue(plat::WStringView key, int16_t& value) const;   // short

    // Replaces the value under the key, or adds it; always true.
    bool SetValue(plat::WStringView key, const ByteArray& value);
    bool SetValue(plat::WStringView key, plat::WStringView value);
    bool SetValue(plat::WStringView key, const char16_t* value);  // text, not a flag
    bool SetValue(plat::WStringView key, int32_t value);
    bool SetValue(plat::WStringView key, const Rect& value);
    bool SetValue(plat::WStringView key, const Point& value);
    bool SetValue(plat::WStringView key, bool value);
    bool SetValue(plat::WStringView key, uint32_t value);
    bool SetValue(plat::WStringView key, char value);
    bool SetValue(plat::WStringView key, uint8_t value);
    bool SetValue(plat::WStringView key, int16_t value);

    // The maps, in the order of the byte form.
    template <typename T>
    using ValueMap = std::map<plat::WString, T, std::less<>>;
    using Maps = std::tuple<ValueMap<ByteArray>, ValueMap<plat::WString>, ValueMap<int32_t>,
                            ValueMap<Rect>, ValueMap<Point>, ValueMap<bool>, ValueMap<uint32_t>,
                            ValueMap<char>, ValueMap<uint8_t>, ValueMap<int16_t>>;

private:
    // The byte form: for each kind in order, the entry count, then key and
    // value per entry. Loading replaces values under keys the maps hold and
    // stops at the first error, keeping what was loaded before it.
    void Serialize(tunerinput_detail::ArchiveWriter& archive) const;
    bool Serialize(tunerinput_detail::ArchiveReader& archive);

    template <typename T>
    bool Get(plat::WStringView key, T& value) const;
    template <typename T>
    bool Set(plat::WStringView key, T value);

    Maps m_maps;
};
