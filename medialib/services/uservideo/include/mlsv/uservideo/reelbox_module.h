// The control's module on the player package's message bus, "reelbox":
// it hears the upload dialog ("clipsender"), the user-video client
// ("orvclipcore") and the vendor list control ("tessaly"), decodes each
// payload into its record and posts the record to the media tree window
// (upload_messages.h), which owns it from then on. It never replies.
//
// Threads. The bus may call AddRef, Release and OnMessage on any thread.
// The reference count is read and changed only under the module lock, the
// list window only under the window lock; the check that the window is
// alive and the post happen under the window lock too, so once
// SetListWnd(NULL) returns nothing reaches the old owner any more. The two
// locks are never held together.
//
// Blocks belong to the bus; the module reads a payload only within the
// length the block states.
#pragma once

#include <cstdint>

#include "mls/threads/crit_section.h"
#include "mlsv/bus/message_bus.h"
#include "mlsv/uservideo/upload_list_owner.h"

// The bus's id for asking a module for itself.
inline constexpr int32_t kQueryBusModule = 65;

class ReelboxModuleImpl : public IModule {
public:
    // A count of 1 (the object's own reference) and no window.
    ReelboxModuleImpl();
    ReelboxModuleImpl(const ReelboxModuleImpl&) = delete;
    ReelboxModuleImpl& operator=(const ReelboxModuleImpl&) = delete;

    // The new count.
    int32_t AddRef();
    // The new count. The one object is static and is never deleted: a
    // count at 0 stays at 0.
    int32_t Release();
    // 0 with the module in *module (no AddRef) for kQueryBusModule; 1 for
    // any other id, *module untouched.
    int32_t QueryModule(int32_t id, IModule** module);
    // 1 for a NULL block, else 0 after routing it; `reply` is not used.
    int32_t OnMessage(const void* block, void** reply);

    // The window that gets the records from now on, or NULL for none. Waits
    // for a message being handled on another thread.
    void SetListWnd(IUploadListOwner* owner);

    int32_t GetRefCount();

private:
    // Under the window lock: whether the window is set and still a window.
    bool WindowAliveLocked() const;
    // Posts the record `message` carries when the window is alive, else
    // (or when the post fails) deletes it. Takes the window lock.
    void PostRecord(plat::ui::MessageId message, plat::ui::WParam record);
    // Decodes `payload` into a new record of `message` and posts it, only
    // while the window is alive (no record is made otherwise).
    void DecodeAndPost(plat::ui::MessageId message, const uint8_t* payload, int32_t length);

    void OnClipSender(int32_t type, int32_t subtype, const uint8_t* payload, int32_t length);
    void OnClipcore(int32_t type, int32_t subtype, const uint8_t* payload, int32_t length);
    void OnVendorList(int32_t type, int32_t subtype, const uint8_t* payload, int32_t length);

    int32_t m_refCount = 1;
    CCritSection m_moduleLock;
    IUploadListOwner* m_listWnd = nullptr;
    CCritSection m_wndLock;
};

// The one module object, registered as "reelbox" by the media tree window.
extern ReelboxModuleImpl theBusModule;
