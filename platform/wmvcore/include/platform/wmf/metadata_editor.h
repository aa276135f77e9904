// The metadata editor of the Windows Media runtime ("WMVCORE.DLL"), as a
// component: the interfaces with their published ids and function order,
// the attribute types, and the export that makes an editor.
//
// Our runtime opens ASF files and MPEG audio (with or without an ID3 tag)
// by their content, read-only, and answers the attributes a tag reader
// asks for by name on stream 0: texts as UTF-16 with their terminator,
// "Duration" as a 64-bit count of 100-ns units. Writing is not offered:
// every changing call fails with E_NOTIMPL.
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"
#include "platform/error_codes.h"

namespace plat::wmf {

using com::Iid;
using com::MakeGuid;

// Attribute value types (WMT_ATTR_DATATYPE).
enum WmtAttrDataType : int32_t {
    WMT_TYPE_DWORD = 0,
    WMT_TYPE_STRING = 1,
    WMT_TYPE_BINARY = 2,
    WMT_TYPE_BOOL = 3,
    WMT_TYPE_QWORD = 4,
    WMT_TYPE_WORD = 5,
    WMT_TYPE_GUID = 6,
};

// Access and share modes of OpenEx, with the Windows values.
inline constexpr uint32_t kGenericRead = 0x80000000u;
inline constexpr uint32_t kGenericWrite = 0x40000000u;
inline constexpr uint32_t kFileShareRead = 0x1;

class IWMMetadataEditor : public com::IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("96406BD9-2B2B-11D3-B36B-00C04F6108FF");
    using Base = com::IUnknown;
    virtual HResult Open(const char16_t* fileName) = 0;
    virtual HResult Close() = 0;
    virtual HResult Flush() = 0;

protected:
    ~IWMMetadataEditor() = default;
};

class IWMMetadataEditor2 : public IWMMetadataEditor {
public:
    static constexpr Iid kIid = MakeGuid("203CFFE3-2E18-4FDF-B59D-6E71530534CF");
    using Base = IWMMetadataEditor;
    virtual HResult OpenEx(const char16_t* fileName, uint32_t desiredAccess,
                           uint32_t shareMode) = 0;

protected:
    ~IWMMetadataEditor2() = default;
};

class IWMHeaderInfo : public com::IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("96406BDA-2B2B-11D3-B36B-00C04F6108FF");
    using Base = com::IUnknown;
    virtual HResult GetAttributeCount(uint16_t streamNum, uint16_t* attributes) = 0;
    virtual HResult GetAttributeByIndex(uint16_t index, uint16_t* streamNum, char16_t* name,
                                        uint16_t* nameLength, WmtAttrDataType* type, uint8_t* value,
                                        uint16_t* length) = 0;
    // With no buffer, *length receives the value's size in bytes; with one,
    // *length gives its size and receives the bytes written.
    virtual HResult GetAttributeByName(uint16_t* streamNum, const char16_t* name,
                                       WmtAttrDataType* type, uint8_t* value, uint16_t* length) = 0;
    virtual HResult SetAttribute(uint16_t streamNum, const char16_t* name, WmtAttrDataType type,
                                 const uint8_t* value, uint16_t length) = 0;
    virtual HResult GetMarkerCount(uint16_t* markers) = 0;
    virtual HResult GetMarker(uint16_t index, char16_t* markerName, uint16_t* markerNameLength,
                              uint64_t* markerTime) = 0;
    virtual HResult AddMarker(char16_t* markerName, uint64_t markerTime) = 0;
    virtual HResult RemoveMarker(uint16_t index) = 0;
    virtual HResult GetScriptCount(uint16_t* scripts) = 0;
    virtual HResult GetScript(uint16_t index, char16_t* type, uint16_t* typeLength,
                              char16_t* command, uint16_t* commandLength, uint64_t* scriptTime) = 0;
    virtual HResult AddScript(char16_t* type, char16_t* command, uint64_t scriptTime) = 0;
    virtual HResult RemoveScript(uint16_t index) = 0;

protected:
    ~IWMHeaderInfo() = default;
};

class IWMHeaderInfo2 : public IWMHeaderInfo {
public:
    static constexpr Iid kIid = MakeGuid("15CF9781-454E-482E-B393-85FAE487A810");
    using Base = IWMHeaderInfo;
    virtual HResult GetCodecInfoCount(uint32_t* codecs) = 0;
    virtual HResult GetCodecInfo(uint32_t index, uint16_t* nameLength, char16_t* name,
                                 uint16_t* descriptionLength, char16_t* description,
                                 int32_t* codecType, uint16_t* codecInfoLength,
                                 uint8_t* codecInfo) = 0;

protected:
    ~IWMHeaderInfo2() = default;
};

class IWMHeaderInfo3 : public IWMHeaderInfo2 {
public:
    static constexpr Iid kIid = MakeGuid("15CC68E3-27CC-4ECD-B222-3F5D02D80BD5");
    using Base = IWMHeaderInfo2;
    virtual HResult GetAttributeCountEx(uint16_t streamNum, uint16_t* attributes) = 0;
    virtual HResult GetAttributeIndices(uint16_t streamNum, const char16_t* name,
                                        uint16_t* langIndex, uint16_t* indices,
                                        uint16_t* count) = 0;
    virtual HResult GetAttributeByIndexEx(uint16_t streamNum, uint16_t index, char16_t* name,
                                          uint16_t* nameLength, WmtAttrDataType* type,
                                          uint16_t* langIndex, uint8_t* value,
                                          uint32_t* dataLength) = 0;
    virtual HResult ModifyAttribute(uint16_t streamNum, uint16_t index, WmtAttrDataType type,
                                    uint16_t langIndex, const uint8_t* value, uint32_t length) = 0;
    virtual HResult AddAttribute(uint16_t streamNum, const char16_t* name, uint16_t* index,
                                 WmtAttrDataType type, uint16_t langIndex, const uint8_t* value,
                                 uint32_t length) = 0;
    virtual HResult DeleteAttribute(uint16_t streamNum, uint16_t index) = 0;
    virtual HResult AddCodecInfo(char16_t* name, char16_t* description, int32_t codecType,
                                 uint16_t codecInfoLength, uint8_t* codecInfo) = 0;

protected:
    ~IWMHeaderInfo3() = default;
};

// The export that makes an editor: S_OK with one reference in *editor.
using WMCreateEditorFunction = HResult (*)(IWMMetadataEditor** editor);
inline constexpr const char* kCreateEditorExport = "WMCreateEditor";

}  // namespace plat::wmf
