/*
 * Implements the bus module behind theBusModule: a static table forwards the bus's four calls to
 * the object, OnMessage routes each block by sender name, and the per-sender handlers decode
 * payloads into heap records posted to the list window. DecodeAndPost checks the window before
 * building a record, and PostRecord checks again under the window lock and frees any record it
 * cannot post. Vendor list texts are not posted but handed straight to the owner under the same
 * lock.
 */
#include "mlsv/uservideo/reelbox_module.h"

#include <string_view>

#include "mlsv/bus/bus_block.h"
#include "mlsv/bus/leading_number.h"
#include "mlsv/bus/upload_records.h"
#include "mlsv/uservideo/upload_messages.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

// Static and never deleted, so reaching a count of 0 frees nothing; its constructor installs the
// forwarding table.
ReelboxModuleImpl theBusModule;

namespace {

// The bus calls through the table with the object first.
ReelboxModuleImpl* Self(IModule* module) {
    // Only ReelboxModuleImpl objects get this table, so the cast holds as long as the bus passes
    // back the object it called through.
    return static_cast<ReelboxModuleImpl*>(module);
}
int32_t CallAddRef(IModule* self) {
    return Self(self)->AddRef();
}
int32_t CallRelease(IModule* self) {
    return Self(self)->Release();
}
int32_t CallQueryModule(IModule* self, int32_t id, IModule** module) {
    return Self(self)->QueryModule(id, module);
}
int32_t CallOnMessage(IModule* self, const void* block, void** reply) {
    return Self(self)->OnMessage(block, reply);
}
// Positional initialisation: each function fills the IModuleVtbl slot at the same position, so
// reordering the entries would swap the calls.
const IModuleVtbl kModuleTable = {CallAddRef, CallRelease, CallQueryModule, CallOnMessage};

// Upload result code of a finished upload in the client's unsolicited
// type-2 message.
constexpr int32_t kUploadSucceeded = 8;

// A text of `length` payload bytes, up to its first zero: the length is
// the payload's size, so nothing past it is read, terminated or not.
std::string_view AsciiText(const uint8_t* payload, int32_t length) {
    std::string_view text;
    // A zero or negative length gives an empty view without touching payload.
    if (length > 0) {
        text =
            std::string_view(reinterpret_cast<const char*>(payload), static_cast<size_t>(length));
        // find gives npos when there is no zero and substr clamps it, so an unterminated payload
        // yields all length bytes; "12\0x" with length 4 gives "12".
        text = text.substr(0, text.find('\0'));
    }
    return text;
}
std::u16string Utf16Text(const uint8_t* payload, int32_t length) {
    std::u16string text;
    // Little-endian pairs, so bytes 0x41 0x00 give u'A'; the i + 1 < length test drops a trailing
    // odd byte, so length 5 reads at most two units, and a zero unit ends the text early.
    for (int32_t i = 0; i + 1 < length; i += 2) {
        const char16_t unit = static_cast<char16_t>(payload[i] | (payload[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

// A new record of the kind `message` carries, decoded from the payload;
// fields the decoding does not reach keep their constructed values.
template <typename Record>
plat::ui::WParam Decode(void (*read)(CDataStream&, Record*), const uint8_t* payload,
                        int32_t length) {
    // Ownership of the record passes to the caller, which must post it or free it; PostRecord does
    // one or the other.
    auto* record = new Record();
    CDataStream stream = PayloadStream(payload, length);
    read(stream, record);
    return reinterpret_cast<plat::ui::WParam>(record);
}
// The handlers pass only the four record messages; any other id would fall to the default and
// decode a file list.
plat::ui::WParam DecodeRecord(plat::ui::MessageId message, const uint8_t* payload, int32_t length) {
    switch (message) {
        case WM_MTL_UPLOAD_ADD:
            return Decode(ReadUploadDialogInfo, payload, length);
        case WM_MTL_UPLOAD_STATE:
            return Decode(ReadUploadState, payload, length);
        case WM_MTL_UPLOAD_PROGRESS:
            return Decode(ReadUploadProgress, payload, length);
        default:
            return Decode(ReadUploadFileList, payload, length);
    }
}

}  // namespace

// lpVtbl is the IModule field the bus calls through; the count starts at 1 from its member
// initialiser.
ReelboxModuleImpl::ReelboxModuleImpl() {
    lpVtbl = &kModuleTable;
}

int32_t ReelboxModuleImpl::AddRef() {
    CCritSectionLock lock(&m_moduleLock);
    return ++m_refCount;
}

// Clamped at zero: extra releases leave the count at 0 rather than going negative.
int32_t ReelboxModuleImpl::Release() {
    CCritSectionLock lock(&m_moduleLock);
    if (m_refCount > 0) {
        --m_refCount;
    }
    return m_refCount;
}

int32_t ReelboxModuleImpl::GetRefCount() {
    CCritSectionLock lock(&m_moduleLock);
    return m_refCount;
}

// A NULL module still gets 0 for the module's id, with nothing written.
int32_t ReelboxModuleImpl::QueryModule(int32_t id, IModule** module) {
    if (id != kQueryBusModule) {
        return 1;
    }
    if (module != nullptr) {
        *module = this;
    }
    return 0;
}

// Taking the window lock waits for any handler holding it, so once this returns the previous owner
// is no longer called.
void ReelboxModuleImpl::SetListWnd(IUploadListOwner* owner) {
    CCritSectionLock lock(&m_wndLock);
    m_listWnd = owner;
}

// Both the pointer and its handle are checked: an owner whose window was destroyed counts as gone.
bool ReelboxModuleImpl::WindowAliveLocked() const {
    return m_listWnd != nullptr && plat::ui::IsWindow(m_listWnd->GetListWindow());
}

// A failed PostMessage returns zero and leaves the record here, so in every case the record ends
// up owned by the window or deleted.
void ReelboxModuleImpl::PostRecord(plat::ui::MessageId message, plat::ui::WParam record) {
    CCritSectionLock lock(&m_wndLock);
    if (!WindowAliveLocked() ||
        !plat::ui::PostMessage(m_listWnd->GetListWindow(), message, record, 0)) {
        FreeUploadMessageRecord(message, record);
    }
}

// Checking first avoids allocating and decoding when no window would take the record.
void ReelboxModuleImpl::DecodeAndPost(plat::ui::MessageId message, const uint8_t* payload,
                                      int32_t length) {
    CCritSectionLock lock(&m_wndLock);
    if (WindowAliveLocked()) {
        // The lock is re-entrant: the post is made under the same hold.
        PostRecord(message, DecodeRecord(message, payload, length));
    }
}

// Any non-NULL block gets 0 whether it was handled or not; unknown senders are ignored.
int32_t ReelboxModuleImpl::OnMessage(const void* block, void** /*reply*/) {
    if (block == nullptr) {
        return 1;
    }
    const BusMessageView view = ReadBusMessage(block);
    if (view.sender == "clipsender") {
        OnClipSender(view.type, view.subtype, view.payload, view.length);
    } else if (view.sender == "orvclipcore") {
        OnClipcore(view.type, view.subtype, view.payload, view.length);
    } else if (view.sender == "tessaly") {
        OnVendorList(view.type, view.subtype, view.payload, view.length);
    }
    return 0;
}

void ReelboxModuleImpl::OnClipSender(int32_t type, int32_t subtype, const uint8_t* payload,
                                     int32_t length) {
    // Only data-stream payloads with bytes are decoded; type 0 becomes an add record, type 1 a
    // state record, and other types are dropped.
    if (length <= 0 || subtype != BUS_SUBTYPE_DATA_STREAM) {
        return;
    }
    if (type == 0) {
        DecodeAndPost(WM_MTL_UPLOAD_ADD, payload, length);
    } else if (type == 1) {
        DecodeAndPost(WM_MTL_UPLOAD_STATE, payload, length);
    }
}

void ReelboxModuleImpl::OnClipcore(int32_t type, int32_t subtype, const uint8_t* payload,
                                   int32_t length) {
    // Same guard as the upload dialog's: a non-positive length or any other subtype is dropped
    // before decoding.
    if (length <= 0 || subtype != BUS_SUBTYPE_DATA_STREAM) {
        return;
    }
    switch (type) {
        case 2: {
            // A finished upload command: its state is made whatever the
            // window's, and dropped when nobody takes it.
            tagUploadCommandResult result;
            CDataStream stream = PayloadStream(payload, length);
            ReadUploadCommandResult(stream, &result);
            auto* state = new tagUploadState();
            state->key = std::move(result.key);
            // State 0 for kUploadSucceeded and 1 for any other code; key and message are moved
            // because result is not used afterwards.
            state->state = result.resultCode == kUploadSucceeded ? 0 : 1;
            state->message = std::move(result.message);
            PostRecord(WM_MTL_UPLOAD_STATE, reinterpret_cast<plat::ui::WParam>(state));
            break;
        }
        case 6:
            DecodeAndPost(WM_MTL_UPLOAD_PROGRESS, payload, length);
            break;
        case 8:
            DecodeAndPost(WM_MTL_UPLOAD_LIST, payload, length);
            break;
        default:
            break;  // 9 and anything else: nothing for the control
    }
}

void ReelboxModuleImpl::OnVendorList(int32_t type, int32_t subtype, const uint8_t* payload,
                                     int32_t length) {
    // The level is parsed before the lock is taken; the owner only has to be set, not to have a
    // live window as posts need.
    if (type == 20483 && subtype == BUS_SUBTYPE_ASCII_TEXT) {
        const int32_t level = LeadingNumber(AsciiText(payload, length));
        CCritSectionLock lock(&m_wndLock);
        if (m_listWnd != nullptr) {
            m_listWnd->SetUploadMinLevel(level);
        }
    } else if (type == 20485 && subtype == BUS_SUBTYPE_UNICODE_TEXT && length > 0) {
        // Decoded outside the lock; an empty result, such as a first unit of zero or a lone byte,
        // is dropped, so the owner only gets non-empty text.
        const std::u16string types = Utf16Text(payload, length);
        if (types.empty()) {
            return;
        }
        CCritSectionLock lock(&m_wndLock);
        if (m_listWnd != nullptr) {
            m_listWnd->SetUploadFileTypes(types);
        }
    }
}
