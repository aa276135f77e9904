// The registry calls: handles, roots, rights and the narrow conversions, over
// the two file-backed hives.
#include "platform/registry.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "le_bytes.h"
#include "platform/folders.h"
#include "registry_hive.h"
#include "registry_store.h"

namespace plat {
namespace {

using reg::HiveKey;
using reg::HiveStore;
using reg::HiveValue;
using reg::KeyPath;

// Names which of the two hive files a key lives in; HKEY_CLASSES_ROOT belongs to Machine.
enum class HiveId { Machine, User };

// Where a handle points: a hive and the folded key names from its root.
struct KeyRef {
    HiveId hive = HiveId::Machine;
    // These are folded (upper-cased) names from the hive root, matched against HiveKey::folded by
    // Walk and FindSubkey.
    std::vector<WString> path;
    // Holds the rights the handle was opened with, as checked by KeyCall::Allowed; a predefined
    // root gets KEY_ALL_ACCESS.
    RegSam access = 0;
    // How a root's own path is spelt when it has to be created.
    std::vector<WString> rootNames;
    // A root (or a handle opened on one with an empty path): its key counts
    // as existing and empty while the file lacks it (HKEY_CLASSES_ROOT
    // before anything was written under SOFTWARE\Classes).
    bool isRoot = false;
};

// The one process-wide table of open handles, together with the two HiveStores. Its members are
// used while `mutex` is held, which KeyCall and RegCloseKey take.
class Registry {
public:
    static Registry& Get() {
        // Never destroyed: calls from other threads' tear-down stay valid.
        static auto* registry = new Registry;
        return *registry;
    }

    std::mutex mutex;

    // The hives are those of the current system root: like every folder
    // call, the registry follows a changed root (VXT_ROOT, VXT_SYSTEM_ROOT),
    // checked once at the start of each call.
    void FollowSystemRoot() {
        std::string root = NativeSystemRoot();
        // Both stores are rebuilt on the first call and whenever the root has changed. Handles
        // keep only a hive id and a path, so they stay valid and then resolve inside the new
        // hives.
        if (machine_ && root == systemRoot_) {
            return;
        }
        // The file mode is passed on to each store: 0644 for the machine hive, and 0600 for the
        // hive in the user's own profile folder.
        machine_ =
            std::make_unique<HiveStore>(root + "/Windows/system32/config/machine.hive", 0644);
        user_ = std::make_unique<HiveStore>(NativeUserProfileFolder() + "/user.hive", 0600);
        systemRoot_ = std::move(root);
    }

    HiveStore& Store(HiveId id) { return id == HiveId::Machine ? *machine_ : *user_; }

    // The handle's target; false for an unknown handle.
    bool Find(HKey key, KeyRef* ref) const {
        // The three predefined roots never enter handles_; they are resolved afresh on each call
        // with full rights. HKEY_CLASSES_ROOT is the machine key SOFTWARE\Classes: its path is
        // held folded, and rootNames holds the spelling used if it must be created.
        if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT) {
            ref->hive = key == HKEY_CURRENT_USER ? HiveId::User : HiveId::Machine;
            ref->path.clear();
            ref->rootNames.clear();
            if (key == HKEY_CLASSES_ROOT) {
                ref->path = {u"SOFTWARE", u"CLASSES"};
                ref->rootNames = {u"SOFTWARE", u"Classes"};
            }
            ref->access = KEY_ALL_ACCESS;
            ref->isRoot = true;
            return true;
        }
        // Any other handle is a copy of the KeyRef stored when it was opened, so later changes to
        // the table do not reach `ref`.
        const auto it = handles_.find(key.value);
        if (it == handles_.end()) {
            return false;
        }
        *ref = it->second;
        return true;
    }

    LStatus Add(KeyRef ref, HKey* result) {
        // Handle numbers start at 1 and are never reused. They stop before HKEY_CLASSES_ROOT's
        // value, so a handle can never equal that root.
        if (nextHandle_ >= HKEY_CLASSES_ROOT.value) {
            return ERROR_NOT_ENOUGH_MEMORY;  // every number was given out once
        }
        const uint32_t handle = nextHandle_++;
        handles_.emplace(handle, std::move(ref));
        *result = HKey{handle};
        return ERROR_SUCCESS;
    }

    // Returns false for an unknown handle, including one that was already closed.
    bool Remove(HKey key) { return handles_.erase(key.value) != 0; }

private:
    Registry() = default;

    std::string systemRoot_;
    std::unique_ptr<HiveStore> machine_;
    std::unique_ptr<HiveStore> user_;
    std::unordered_map<uint32_t, KeyRef> handles_;
    uint32_t nextHandle_ = 1;
};

// Follows the folded `path` down from `root`, returning nullptr at the first missing name; an
// empty path gives `root` itself.
HiveKey* Walk(HiveKey& root, const std::vector<WString>& path) {
    HiveKey* key = &root;
    for (const WString& name : path) {
        key = key->FindSubkey(name);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

bool IsStringType(uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// UTF-16LE bytes <-> units; an odd last byte is not a unit and is dropped.
WString UnitsOf(std::string_view bytes) {
    // For example, 5 bytes give 2 units.
    return le::Reader(bytes).Units(bytes.size() / 2);
}

std::string BytesOf(WStringView units) {
    std::string bytes;
    le::AppendUnits(bytes, units);
    return bytes;
}

// Bytes a buffer needs after `bytes` so that string data end in a zero unit
// of `unit` bytes at a unit boundary.
size_t TerminatorBytes(std::string_view bytes, size_t unit) {
    // With `unit` 2: 4 bytes whose last two are zero need 0 more. 4 bytes ending in a non-zero
    // unit need 2. 3 bytes need 3, one to reach the unit boundary and two for the zero unit. Empty
    // data need one whole unit.
    if (bytes.size() >= unit && bytes.size() % unit == 0 &&
        bytes.find_first_not_of('\0', bytes.size() - unit) == std::string_view::npos) {
        return 0;
    }
    return (unit - bytes.size() % unit) % unit + unit;
}

// A call on a key: the handle's target, its hive brought up to date, with
// the registry's lock held for the whole call.
class KeyCall {
public:
    // The lock is taken before FollowSystemRoot and Find, so the root, the stores and the handle
    // table stay fixed for the whole call. A bad handle, or the status from Refresh, is kept in
    // status_ and reported later by Allowed and Below.
    explicit KeyCall(HKey key) : registry_(Registry::Get()), lock_(registry_.mutex) {
        registry_.FollowSystemRoot();
        if (!registry_.Find(key, &ref_)) {
            status_ = ERROR_INVALID_HANDLE;
            return;
        }
        status_ = Store().Refresh();
    }

    const KeyRef& ref() const { return ref_; }
    HiveStore& Store() { return registry_.Store(ref_.hive); }
    Registry& registry() { return registry_; }

    // Whether the call can go on with the handle's `rights`.
    LStatus Allowed(RegSam rights) const {
        if (status_ != ERROR_SUCCESS) {
            return status_;
        }
        // Every bit of `rights` must be in the handle's access, so rights of 0 pass whenever the
        // handle resolved.
        return (ref_.access & rights) == rights ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }

    // The handle's key in `root`, or the reason it is not there.
    LStatus Base(HiveKey& root, HiveKey** base) const {
        *base = Walk(root, ref_.path);
        if (*base != nullptr) {
            return ERROR_SUCCESS;
        }
        // A root whose key the file still lacks counts as not found. A missing key behind an
        // opened handle means it was deleted after the handle was opened.
        return ref_.isRoot ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    }

    // The handle's key as the hive is now, when the handle has `rights`.
    LStatus Current(RegSam rights, HiveKey** key) {
        const LStatus status = Allowed(rights);
        return status != ERROR_SUCCESS ? status : Base(Store().Root(), key);
    }

    // Where `subKey` below the handle's key is (`sub`: its names), within
    // the depth limit; `target` gets the rights `access`.
    LStatus Below(WStringView subKey, RegSam access, KeyRef* target, KeyPath* sub) const {
        if (status_ != ERROR_SUCCESS) {
            return status_;
        }
        if (const LStatus status = reg::SplitKeyPath(subKey, sub); status != ERROR_SUCCESS) {
            return status;
        }
        // For example, a handle 3 deep plus a subKey of 2 names makes depth 5, which must not
        // exceed kMaxKeyDepth.
        if (ref_.path.size() + sub->folded.size() > kMaxKeyDepth) {
            return ERROR_INVALID_PARAMETER;
        }
        *target = ref_;
        target->path.insert(target->path.end(), sub->folded.begin(), sub->folded.end());
        target->access = access;
        // Only an empty subKey keeps root status, as when opening "" under HKEY_CLASSES_ROOT.
        target->isRoot = ref_.isRoot && sub->folded.empty();
        return ERROR_SUCCESS;
    }

private:
    // Declared before lock_ because lock_ is built from registry_.mutex, and members are built in
    // declaration order.
    Registry& registry_;
    std::lock_guard<std::mutex> lock_;
    KeyRef ref_;
    LStatus status_ = ERROR_SUCCESS;
};

// Opens `subKey` below `parent`; with `create`, makes what is missing.
LStatus OpenKey(HKey parent, WStringView subKey, RegSam access, bool create, HKey* result,
                uint32_t* disposition) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyCall call(parent);
    KeyRef target;
    KeyPath sub;
    if (const LStatus status = call.Below(subKey, access, &target, &sub); status != ERROR_SUCCESS) {
        return status;
    }
    bool created = false;
    // A root's own key is never made here: it opens even while the file lacks it, and SetValue
    // creates it on the first write.
    if (!target.isRoot && Walk(call.Store().Root(), target.path) == nullptr) {
        if (!create) {
            HiveKey* base = nullptr;
            // Asking for rights 0 tests only whether the parent's key is there. A parent that
            // vanished gives ERROR_KEY_DELETED; any other case gives not found.
            const LStatus baseStatus = call.Current(0, &base);
            return baseStatus == ERROR_KEY_DELETED ? baseStatus : ERROR_FILE_NOT_FOUND;
        }
        // Creating needs KEY_CREATE_SUB_KEY on the parent handle, not the rights asked for the new
        // handle.
        if (const LStatus status = call.Allowed(KEY_CREATE_SUB_KEY); status != ERROR_SUCCESS) {
            return status;
        }
        // The spelling of the parent's path (only a root's may be missing)
        // and then of the new names.
        std::vector<WString> names = call.ref().isRoot ? call.ref().rootNames : call.ref().path;
        names.insert(names.end(), sub.names.begin(), sub.names.end());
        const bool parentIsRoot = call.ref().isRoot;
        const size_t parentDepth = call.ref().path.size();
        // The lookup walks by the folded names in target.path but adds keys with the spellings in
        // `names`. The two line up index by index, because rootNames and path have the same length
        // for every root.
        const LStatus status = call.Store().Modify([&](HiveKey& root) {
            HiveKey* key = &root;
            for (size_t i = 0; i < names.size(); ++i) {
                HiveKey* next = key->FindSubkey(target.path[i]);
                // A missing level inside a non-root parent's own path means the parent was
                // deleted. Under a root, missing levels of the root's own path are simply made.
                if (next == nullptr && i < parentDepth && !parentIsRoot) {
                    return ERROR_KEY_DELETED;  // the parent went away meanwhile
                }
                if (next == nullptr) {
                    bool added = false;
                    next = &key->AddSubkey(names[i], &added);
                    // Only levels at parentDepth or below count toward REG_CREATED_NEW_KEY. Making
                    // HKEY_CLASSES_ROOT's own SOFTWARE\Classes along the way therefore does not
                    // count.
                    created = created || (added && i >= parentDepth);
                }
                key = next;
            }
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS) {
            return status;
        }
    }
    if (disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    // A handle is added whether the key was found or made; every earlier failure leaves `result`
    // untouched.
    return call.registry().Add(std::move(target), result);
}

LStatus QueryValue(HKey key, WStringView name, bool narrow, uint32_t* type, void* data,
                   uint32_t* dataSize) {
    // Only a data buffer without a size is refused. With both null, the call just reports whether
    // the value exists and, if asked, its type.
    if (data != nullptr && dataSize == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyCall call(key);
    HiveKey* base = nullptr;
    if (const LStatus status = call.Current(KEY_QUERY_VALUE, &base); status != ERROR_SUCCESS) {
        return status;
    }
    const HiveValue* value = base->FindValue(name);
    if (value == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    const bool text = IsStringType(value->type);
    std::string converted;
    std::string_view bytes = value->data;
    // Narrow queries convert string data from the stored UTF-16 to the ANSI code page first, so
    // every size below is in ANSI bytes.
    if (narrow && text) {
        converted = Utf16ToAnsi(UnitsOf(bytes));
        bytes = converted;
    }
    // A terminator is added only for string types. For example, a wide REG_SZ stored as the 6
    // bytes of "abc" with no zero unit gets 2 more, so needed is 8.
    const size_t terminator = text ? TerminatorBytes(bytes, narrow ? 1 : 2) : 0;
    const size_t needed = bytes.size() + terminator;
    if (type != nullptr) {
        *type = value->type;
    }
    if (data == nullptr) {
        // With no buffer, only the type and the needed size come back, and the call succeeds.
        if (dataSize != nullptr) {
            *dataSize = static_cast<uint32_t>(needed);
        }
        return ERROR_SUCCESS;
    }
    // When the buffer is too small, nothing is copied and the caller learns the size to retry
    // with.
    if (*dataSize < needed) {
        *dataSize = static_cast<uint32_t>(needed);
        return ERROR_MORE_DATA;
    }
    auto* out = static_cast<char*>(data);
    std::memcpy(out, bytes.data(), bytes.size());
    std::memset(out + bytes.size(), 0, terminator);
    *dataSize = static_cast<uint32_t>(bytes.size());
    return ERROR_SUCCESS;
}

LStatus SetValue(HKey key, WStringView name, uint32_t type, std::string bytes) {
    // The name length and data size are checked before the lock is taken or the hive is touched.
    if (name.size() > kMaxValueNameLength || bytes.size() > kMaxValueBytes) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyCall call(key);
    if (const LStatus status = call.Allowed(KEY_SET_VALUE); status != ERROR_SUCCESS) {
        return status;
    }
    const KeyRef& ref = call.ref();
    return call.Store().Modify([&](HiveKey& root) {
        HiveKey* base = nullptr;
        // Only ERROR_KEY_DELETED stops the call here. ERROR_FILE_NOT_FOUND, which comes only from
        // a root, leaves base null so the root's path is made next.
        if (const LStatus status = call.Base(root, &base); status == ERROR_KEY_DELETED) {
            return status;
        }
        if (base == nullptr) {  // a root whose key the file lacks yet
            base = &root;
            for (size_t i = 0; i < ref.path.size(); ++i) {
                bool added = false;
                HiveKey* next = base->FindSubkey(ref.path[i]);
                // Existing levels are found by folded name, and missing ones are added with the
                // spelling in rootNames. For HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER the path is
                // empty, so the value goes on the hive root itself.
                base = next != nullptr ? next : &base->AddSubkey(ref.rootNames[i], &added);
            }
        }
        base->SetValue(name, type, std::move(bytes));
        return ERROR_SUCCESS;
    });
}

LStatus DeleteValue(HKey key, WStringView name) {
    KeyCall call(key);
    HiveKey* base = nullptr;
    if (const LStatus status = call.Current(KEY_SET_VALUE, &base); status != ERROR_SUCCESS) {
        return status;
    }
    // This check comes before Modify, so a missing value fails without calling it.
    if (base->FindValue(name) == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    return call.Store().Modify([&](HiveKey& root) {
        HiveKey* current = nullptr;
        // The key is looked up again inside Modify, on the root that Modify passes in.
        if (const LStatus status = call.Base(root, &current); status != ERROR_SUCCESS) {
            return status;
        }
        return current->DeleteValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// Deletes `subKey` below `key`: a key without subkeys unless `wholeTree`;
// with `wholeTree` and an empty path, everything inside `key`.
LStatus DeleteKey(HKey key, WStringView subKey, bool wholeTree) {
    KeyCall call(key);
    KeyRef target;
    KeyPath sub;
    if (const LStatus status = call.Below(subKey, 0, &target, &sub); status != ERROR_SUCCESS) {
        return status;
    }
    const std::vector<WString>& full = target.path;
    if (call.ref().isRoot && sub.folded.empty()) {
        return ERROR_ACCESS_DENIED;  // a root stays, and is never emptied at once
    }
    // With wholeTree and an empty subKey, the handle's own key loses all its values and subkeys
    // but stays in place.
    const bool emptiesKey = wholeTree && sub.folded.empty();
    return call.Store().Modify([&](HiveKey& root) {
        HiveKey* base = nullptr;
        if (const LStatus status = call.Base(root, &base); status != ERROR_SUCCESS) {
            return status;
        }
        if (emptiesKey) {
            base->values.clear();
            base->subkeys.clear();
            return ERROR_SUCCESS;
        }
        // With an empty subKey and no wholeTree, this removes the handle's own key from its
        // parent. `full` is never empty here: roots with an empty subKey returned above, and any
        // other handle has at least one name.
        HiveKey* parent = Walk(root, std::vector<WString>(full.begin(), full.end() - 1));
        if (parent == nullptr) {
            return ERROR_FILE_NOT_FOUND;
        }
        HiveKey* target = parent->FindSubkey(full.back());
        if (target == nullptr) {
            return ERROR_FILE_NOT_FOUND;
        }
        // Values alone do not block a plain delete; only subkeys do.
        if (!wholeTree && !target->subkeys.empty()) {
            return ERROR_ACCESS_DENIED;
        }
        parent->RemoveSubkey(full.back());
        return ERROR_SUCCESS;
    });
}

LStatus EnumKey(HKey key, uint32_t index, WString* name) {
    if (name == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyCall call(key);
    HiveKey* base = nullptr;
    if (const LStatus status = call.Current(KEY_ENUMERATE_SUB_KEYS, &base);
        status != ERROR_SUCCESS) {
        // A root that the file still lacks lists as empty instead of failing.
        return status == ERROR_FILE_NOT_FOUND ? ERROR_NO_MORE_ITEMS : status;
    }
    // Subkeys are kept sorted by folded name, so an index walks that order, not the order in which
    // keys were added.
    if (index >= base->subkeys.size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    *name = base->subkeys[index]->name;
    return ERROR_SUCCESS;
}

LStatus EnumValue(HKey key, uint32_t index, WString* name, uint32_t* type) {
    if (name == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyCall call(key);
    HiveKey* base = nullptr;
    if (const LStatus status = call.Current(KEY_QUERY_VALUE, &base); status != ERROR_SUCCESS) {
        return status == ERROR_FILE_NOT_FOUND ? ERROR_NO_MORE_ITEMS : status;
    }
    // Values stay in the order they were first set, so an index counts from the oldest.
    if (index >= base->values.size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    *name = base->values[index].name;
    if (type != nullptr) {
        *type = base->values[index].type;
    }
    return ERROR_SUCCESS;
}

// Data of a narrow set: string data from the ANSI code page to UTF-16.
std::string StoredBytes(uint32_t type, const void* data, uint32_t dataSize, bool narrow) {
    // A null data pointer counts as zero bytes; callers refuse null with a non-zero size before
    // this point.
    const std::string_view bytes(static_cast<const char*>(data), data == nullptr ? 0 : dataSize);
    // Non-string types are stored byte for byte for either width. Narrow string data, including
    // any terminator in them, go through AnsiToUtf16.
    return narrow && IsStringType(type) ? BytesOf(AnsiToUtf16(bytes)) : std::string(bytes);
}

}  // namespace

LStatus RegOpenKeyExA(HKey parent, std::string_view subKey, RegSam access, HKey* result) {
    return OpenKey(parent, AnsiToUtf16(subKey), access, false, result, nullptr);
}
LStatus RegOpenKeyExW(HKey parent, WStringView subKey, RegSam access, HKey* result) {
    return OpenKey(parent, subKey, access, false, result, nullptr);
}

LStatus RegCreateKeyExA(HKey parent, std::string_view subKey, RegSam access, HKey* result,
                        uint32_t* disposition) {
    return OpenKey(parent, AnsiToUtf16(subKey), access, true, result, disposition);
}
LStatus RegCreateKeyExW(HKey parent, WStringView subKey, RegSam access, HKey* result,
                        uint32_t* disposition) {
    return OpenKey(parent, subKey, access, true, result, disposition);
}

LStatus RegCloseKey(HKey key) {
    // Closing a root does nothing and always succeeds, however often it is done.
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT) {
        return ERROR_SUCCESS;
    }
    Registry& registry = Registry::Get();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // A second close of the same handle gives ERROR_INVALID_HANDLE.
    return registry.Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LStatus RegQueryValueExA(HKey key, std::string_view valueName, uint32_t* type, void* data,
                         uint32_t* dataSize) {
    return QueryValue(key, AnsiToUtf16(valueName), true, type, data, dataSize);
}
LStatus RegQueryValueExW(HKey key, WStringView valueName, uint32_t* type, void* data,
                         uint32_t* dataSize) {
    return QueryValue(key, valueName, false, type, data, dataSize);
}

LStatus RegSetValueExA(HKey key, std::string_view valueName, uint32_t type, const void* data,
                       uint32_t dataSize) {
    // Null data is allowed only with a size of 0, which stores empty data.
    if (data == nullptr && dataSize != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    return SetValue(key, AnsiToUtf16(valueName), type, StoredBytes(type, data, dataSize, true));
}
LStatus RegSetValueExW(HKey key, WStringView valueName, uint32_t type, const void* data,
                       uint32_t dataSize) {
    if (data == nullptr && dataSize != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    return SetValue(key, valueName, type, StoredBytes(type, data, dataSize, false));
}

LStatus RegDeleteValueA(HKey key, std::string_view valueName) {
    return DeleteValue(key, AnsiToUtf16(valueName));
}
LStatus RegDeleteValueW(HKey key, WStringView valueName) {
    return DeleteValue(key, valueName);
}

LStatus RegDeleteKeyA(HKey key, std::string_view subKey) {
    return DeleteKey(key, AnsiToUtf16(subKey), false);
}
LStatus RegDeleteKeyW(HKey key, WStringView subKey) {
    return DeleteKey(key, subKey, false);
}

LStatus RegDeleteTreeA(HKey key, std::string_view subKey) {
    return DeleteKey(key, AnsiToUtf16(subKey), true);
}
LStatus RegDeleteTreeW(HKey key, WStringView subKey) {
    return DeleteKey(key, subKey, true);
}

LStatus RegEnumKeyExA(HKey key, uint32_t index, std::string* name) {
    WString wide;
    // A null `name` is passed on as null so that EnumKey reports ERROR_INVALID_PARAMETER; `name`
    // is written only on success.
    const LStatus status = EnumKey(key, index, name != nullptr ? &wide : nullptr);
    if (status == ERROR_SUCCESS) {
        *name = Utf16ToAnsi(wide);
    }
    return status;
}
LStatus RegEnumKeyExW(HKey key, uint32_t index, WString* name) {
    return EnumKey(key, index, name);
}

LStatus RegEnumValueA(HKey key, uint32_t index, std::string* name, uint32_t* type) {
    WString wide;
    const LStatus status = EnumValue(key, index, name != nullptr ? &wide : nullptr, type);
    if (status == ERROR_SUCCESS) {
        *name = Utf16ToAnsi(wide);
    }
    return status;
}
LStatus RegEnumValueW(HKey key, uint32_t index, WString* name, uint32_t* type) {
    return EnumValue(key, index, name, type);
}

}  // namespace plat
