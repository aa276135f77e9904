// The runtime's metadata editor: opens a file read-only, answers its
// attributes, and changes nothing.
#include <cstring>
#include <mutex>

#include "platform/com/object.h"
#include "platform/paths.h"
#include "platform/wmf/metadata_editor.h"
#include "tag_attributes.h"
#include "test_faults.h"

namespace wmvcore {
namespace {

using namespace plat::wmf;
using namespace plat;

// Each editor holds at most one open file, whose attributes are read in full at open. mutex_
// guards open_ and attributes_ across threads. Open and Close must alternate, and the attribute
// getters answer NS_E_INVALID_REQUEST while no file is open.
class MetadataEditor final : public plat::com::ComObject<IWMMetadataEditor2, IWMHeaderInfo3> {
public:
    // With the "no-info3" fault chosen, a request for IWMHeaderInfo3 fails as if the object lacked
    // it. Every other request goes to ComObject.
    HResult QueryInterface(const plat::com::Iid& iid, void** object) override {
        if (Fault("no-info3") && iid == IWMHeaderInfo3::kIid) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return ComObject::QueryInterface(iid, object);
    }

    // Same as OpenEx with read access, except that no fault is checked.
    HResult Open(const char16_t* fileName) override { return OpenFile(fileName, kGenericRead); }

    // The third argument is ignored. The "openex" fault fails before any argument is checked.
    HResult OpenEx(const char16_t* fileName, uint32_t desiredAccess, uint32_t) override {
        if (Fault("openex")) {
            return NS_E_FILE_OPEN_FAILED;
        }
        return OpenFile(fileName, desiredAccess);
    }

    // Either the read or the write access bit is enough. Write access is accepted even though
    // nothing is ever written, because Flush and every setter return E_NOTIMPL.
    HResult OpenFile(const char16_t* fileName, uint32_t desiredAccess) {
        if (fileName == nullptr || (desiredAccess & (kGenericRead | kGenericWrite)) == 0) {
            return plat::E_INVALIDARG;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // A second open without Close fails and keeps the first file's attributes.
        if (open_) {
            return NS_E_INVALID_REQUEST;
        }
        const auto native = plat::ToNativePathW(fileName);
        // A path that cannot be converted gives NS_E_FILE_OPEN_FAILED. A file that cannot be read,
        // or is not ASF or MPEG audio, gives NS_E_INVALID_INPUT_FORMAT. In both cases open_ stays
        // false.
        if (!native) {
            return NS_E_FILE_OPEN_FAILED;
        }
        auto attributes = ReadAttributes(*native);
        if (!attributes) {
            return NS_E_INVALID_INPUT_FORMAT;
        }
        attributes_ = std::move(*attributes);
        // The five-byte Author goes first, ahead of any real one, so GetAttributeByName, which
        // returns the first match, answers with it.
        if (Fault("odd-author")) {
            // An odd length and no terminator.
            attributes_.insert(attributes_.begin(),
                               Attribute{u"Author", WMT_TYPE_STRING, {'A', 0, 'B', 0, 'C'}});
        }
        // open_ is set only once attributes_ is complete.
        open_ = true;
        return S_OK;
    }

    HResult Close() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) {
            return NS_E_INVALID_REQUEST;
        }
        // Clearing the attributes lets a later Open start from an empty list.
        open_ = false;
        attributes_.clear();
        return S_OK;
    }

    // Nothing is ever changed, so there is nothing to write back.
    HResult Flush() override { return E_NOTIMPL; }

    // Only stream 0, the whole file, has attributes. Any other stream reports a count of 0 with
    // S_OK.
    HResult GetAttributeCount(uint16_t streamNum, uint16_t* count) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count == nullptr) {
            return plat::E_POINTER;
        }
        if (!open_) {
            return NS_E_INVALID_REQUEST;
        }
        *count = streamNum == 0 ? static_cast<uint16_t>(attributes_.size()) : 0;
        return S_OK;
    }

    // Callers may first pass a null value to learn the length, then a buffer whose capacity is in
    // *length. For example, a 12-byte value with *length 8 sets *length to 12 and returns
    // NS_E_SDK_BUFFERTOOSMALL with nothing copied.
    HResult GetAttributeByName(uint16_t* streamNum, const char16_t* name, WmtAttrDataType* type,
                               uint8_t* value, uint16_t* length) override {
        if (streamNum == nullptr || name == nullptr || type == nullptr || length == nullptr) {
            return plat::E_INVALIDARG;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) {
            return NS_E_INVALID_REQUEST;
        }
        // Unlike GetAttributeCount, a nonzero stream here is an error.
        if (*streamNum != 0) {
            return ASF_E_NOTFOUND;
        }
        // Names are compared exactly, so case matters, and the first match wins.
        const std::u16string_view wanted(name);
        for (const Attribute& a : attributes_) {
            if (a.name != wanted) {
                continue;
            }
            *type = a.type;
            // Values were capped at 0xFFFE bytes when read, so the size fits uint16_t without
            // wrapping.
            const auto size = static_cast<uint16_t>(a.value.size());
            if (value != nullptr) {
                if (*length < size) {
                    *length = size;
                    return NS_E_SDK_BUFFERTOOSMALL;
                }
                std::memcpy(value, a.value.data(), size);
            }
            *length = size;
            return S_OK;
        }
        return ASF_E_NOTFOUND;
    }

    // Everything below reads nothing a tag reader needs, or would change the file.
    HResult GetAttributeByIndex(uint16_t, uint16_t*, char16_t*, uint16_t*, WmtAttrDataType*,
                                uint8_t*, uint16_t*) override {
        return E_NOTIMPL;
    }
    HResult SetAttribute(uint16_t, const char16_t*, WmtAttrDataType, const uint8_t*,
                         uint16_t) override {
        return E_NOTIMPL;
    }
    // No markers or scripts are reported, so a caller walking them by count finds none.
    HResult GetMarkerCount(uint16_t* markers) override { return Zero(markers); }
    HResult GetMarker(uint16_t, char16_t*, uint16_t*, uint64_t*) override { return E_NOTIMPL; }
    HResult AddMarker(char16_t*, uint64_t) override { return E_NOTIMPL; }
    HResult RemoveMarker(uint16_t) override { return E_NOTIMPL; }
    HResult GetScriptCount(uint16_t* scripts) override { return Zero(scripts); }
    HResult GetScript(uint16_t, char16_t*, uint16_t*, char16_t*, uint16_t*, uint64_t*) override {
        return E_NOTIMPL;
    }
    HResult AddScript(char16_t*, char16_t*, uint64_t) override { return E_NOTIMPL; }
    HResult RemoveScript(uint16_t) override { return E_NOTIMPL; }
    HResult GetCodecInfoCount(uint32_t* codecs) override {
        if (codecs == nullptr) {
            return plat::E_POINTER;
        }
        *codecs = 0;
        return S_OK;
    }
    HResult GetCodecInfo(uint32_t, uint16_t*, char16_t*, uint16_t*, char16_t*, int32_t*, uint16_t*,
                         uint8_t*) override {
        return E_NOTIMPL;
    }
    // Shares the count with GetAttributeCount, since only stream 0 has attributes.
    HResult GetAttributeCountEx(uint16_t streamNum, uint16_t* count) override {
        return GetAttributeCount(streamNum, count);
    }
    HResult GetAttributeIndices(uint16_t, const char16_t*, uint16_t*, uint16_t*,
                                uint16_t*) override {
        return E_NOTIMPL;
    }
    HResult GetAttributeByIndexEx(uint16_t, uint16_t, char16_t*, uint16_t*, WmtAttrDataType*,
                                  uint16_t*, uint8_t*, uint32_t*) override {
        return E_NOTIMPL;
    }
    HResult ModifyAttribute(uint16_t, uint16_t, WmtAttrDataType, uint16_t, const uint8_t*,
                            uint32_t) override {
        return E_NOTIMPL;
    }
    HResult AddAttribute(uint16_t, const char16_t*, uint16_t*, WmtAttrDataType, uint16_t,
                         const uint8_t*, uint32_t) override {
        return E_NOTIMPL;
    }
    HResult DeleteAttribute(uint16_t, uint16_t) override { return E_NOTIMPL; }
    HResult AddCodecInfo(char16_t*, char16_t*, int32_t, uint16_t, uint8_t*) override {
        return E_NOTIMPL;
    }

private:
    // Writes a count of zero, or returns E_POINTER when there is nowhere to write it.
    HResult Zero(uint16_t* out) {
        if (out == nullptr) {
            return plat::E_POINTER;
        }
        *out = 0;
        return S_OK;
    }

    std::mutex mutex_;
    bool open_ = false;
    std::vector<Attribute> attributes_;
};

}  // namespace
}  // namespace wmvcore

// Exported with C linkage. A null out-pointer fails before any object is created, and otherwise
// CreateAndQuery returns the IWMMetadataEditor interface of a new editor.
extern "C" __attribute__((visibility("default"))) plat::HResult WMCreateEditor(
    plat::wmf::IWMMetadataEditor** editor) {
    if (editor == nullptr) {
        return plat::E_POINTER;
    }
    return plat::com::CreateAndQuery(new wmvcore::MetadataEditor,
                                     plat::wmf::IWMMetadataEditor::kIid,
                                     reinterpret_cast<void**>(editor));
}
