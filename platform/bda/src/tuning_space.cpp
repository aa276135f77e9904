/*
 * Keeps the system's tuning spaces as numbered subkeys of one container key in the machine hive,
 * and turns locators into and out of a semicolon-separated text. Each space lives under a
 * four-digit subkey counted from 0001. The container's methods count those subkeys by enumeration,
 * load a space by opening its subkey and reading text and DWORD values, and write one with
 * StoreSpace. Add appends after the last index, and Remove moves each later space down one slot
 * before deleting the last subkey, so indices stay contiguous from 1. Tune requests and locators
 * first pass through the current device backend's Step, and a failed step's result is returned as
 * is.
 */
#include "platform/bda/tuning_space.h"

#include <cstdio>
#include <sstream>

#include "platform/bda/device_backend.h"
#include "platform/codepage.h"
#include "platform/registry.h"

namespace plat::bda {
namespace {

// Parent of every stored space; each space is a subkey of it, named by KeyName.
constexpr char16_t kContainerKey[] = u"SOFTWARE\\Vextora\\BroadcastDevices\\TuningSpaces";

// Pairs a text name with a pointer to an int32_t member of Locator, so ToText and FromText can
// walk all fourteen numeric fields from one table.
struct LocatorField {
    const char* name;
    int32_t Locator::*field;
};
// The order here is the order of fields in ToText's output. FromText matches entries by name, so
// renaming one makes stored locators lose that field when they are read back.
constexpr LocatorField kLocatorFields[] = {
    {"carrier", &Locator::carrierFrequency},
    {"innerFec", &Locator::innerFec},
    {"innerFecRate", &Locator::innerFecRate},
    {"outerFec", &Locator::outerFec},
    {"outerFecRate", &Locator::outerFecRate},
    {"modulation", &Locator::modulation},
    {"symbolRate", &Locator::symbolRate},
    {"bandwidth", &Locator::bandwidth},
    {"lpInnerFec", &Locator::lowPriorityInnerFec},
    {"lpInnerFecRate", &Locator::lowPriorityInnerFecRate},
    {"hierarchy", &Locator::hierarchyAlpha},
    {"guard", &Locator::guardInterval},
    {"mode", &Locator::transmissionMode},
    {"otherFrequency", &Locator::otherFrequencyInUse},
};

// Cable and Terrestrial get their own names, while Satellite and any value outside the enumerators
// fall through to "satellite". FromText reads any unknown kind text as cable.
const char* KindName(LocatorKind kind) {
    switch (kind) {
        case LocatorKind::Cable:
            return "cable";
        case LocatorKind::Terrestrial:
            return "terrestrial";
        case LocatorKind::Satellite:
            break;
    }
    return "satellite";
}

// Formats an index as a zero-padded, four-digit subkey name, so 1 becomes "0001" and 12 becomes
// "0012"; indices of five digits or more print in full.
WString KeyName(int32_t index) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", index);
    return Utf8ToUtf16(name);
}

// Closes the registry handle when the object leaves scope, so every early return below releases
// what was opened. Copying is deleted so that two Keys cannot close the same handle.
class Key {
public:
    Key() = default;
    ~Key() {
        if (value) {
            RegCloseKey(value);
        }
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKey value;
};

// Reads a REG_SZ value in two calls: the first asks only for its type and size in bytes, and the
// second fills a buffer. It returns false, and leaves text untouched, when the value is absent or
// has another type.
bool ReadText(HKey key, const char16_t* name, WString* text) {
    uint32_t size = 0;
    uint32_t type = 0;
    if (RegQueryValueExW(key, name, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
        return false;
    }
    // The extra unit leaves room for a terminator the stored data may lack. For example, 10 bytes
    // give 6 units, and size is reset to 12 bytes so the second query knows the buffer's capacity.
    WString buffer(size / 2 + 1, u'\0');
    size = static_cast<uint32_t>(buffer.size() * 2);
    if (RegQueryValueExW(key, name, &type, buffer.data(), &size) != ERROR_SUCCESS) {
        return false;
    }
    // Keeps only the units actually returned, then strips the stored terminator and any trailing
    // zeros.
    buffer.resize(size / 2);
    while (!buffer.empty() && buffer.back() == u'\0') {
        buffer.pop_back();
    }
    *text = buffer;
    return true;
}

// Stores text as REG_SZ with its terminating unit counted, so five characters write 12 bytes.
void WriteText(HKey key, const char16_t* name, const WString& text) {
    RegSetValueExW(key, name, REG_SZ, text.c_str(),
                   static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t)));
}

// Counts spaces by enumerating the container's subkeys until enumeration stops, and gives 0 when
// the container cannot be opened. This count equals the highest index only while the subkeys stay
// contiguous from 0001.
int32_t CountSpaces() {
    Key container;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kContainerKey, KEY_READ, &container.value) !=
        ERROR_SUCCESS) {
        return 0;
    }
    int32_t count = 0;
    WString name;
    while (RegEnumKeyExW(container.value, static_cast<uint32_t>(count), &name) == ERROR_SUCCESS) {
        ++count;
    }
    return count;
}

// Builds a space from the subkey of the given index, or returns null when that subkey cannot be
// opened. The Class value picks the type: only the DVB-S class id gives a DvbsTuningSpace, and
// anything else, including a missing Class, gives a DvbTuningSpace. Absent values leave their
// fields at the defaults.
std::shared_ptr<TuningSpace> LoadSpace(int32_t index) {
    Key key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WString(kContainerKey) + u"\\" + KeyName(index), KEY_READ,
                      &key.value) != ERROR_SUCCESS) {
        return nullptr;
    }
    WString classText;
    ReadText(key.value, u"Class", &classText);
    std::shared_ptr<TuningSpace> space;
    if (classText == Utf8ToUtf16(com::GuidToString(CLSID_DVBSTuningSpace))) {
        space = std::make_shared<DvbsTuningSpace>();
    } else {
        space = std::make_shared<DvbTuningSpace>();
    }
    ReadText(key.value, u"UniqueName", &space->uniqueName);
    ReadText(key.value, u"FriendlyName", &space->friendlyName);
    ReadText(key.value, u"NetworkType", &space->networkType);
    ReadText(key.value, u"FrequencyMapping", &space->frequencyMapping);
    uint32_t systemType = 0;
    uint32_t size = sizeof systemType;
    // SystemType is read as a four-byte value; if the read fails, systemType keeps its default.
    if (RegQueryValueExW(key.value, u"SystemType", nullptr, &systemType, &size) == ERROR_SUCCESS) {
        space->systemType = static_cast<int32_t>(systemType);
    }
    WString locator;
    // The locator is stored as Locator::ToText output and rebuilt with FromText. Without this
    // value, defaultLocator stays unset.
    if (ReadText(key.value, u"DefaultLocator", &locator)) {
        space->defaultLocator = Locator::FromText(Utf16ToUtf8(locator));
    }
    return space;
}

// Writes the fields of a space under an open key. The class id is stored in string form, so
// LoadSpace can compare it against the DVB-S class id. DefaultLocator is written only when the
// space has one.
void StoreSpace(HKey key, const TuningSpace& space) {
    WriteText(key, u"Class", Utf8ToUtf16(com::GuidToString(space.ClassId())));
    WriteText(key, u"UniqueName", space.uniqueName);
    WriteText(key, u"FriendlyName", space.friendlyName);
    WriteText(key, u"NetworkType", space.networkType);
    WriteText(key, u"FrequencyMapping", space.frequencyMapping);
    const uint32_t systemType = static_cast<uint32_t>(space.systemType);
    RegSetValueExW(key, u"SystemType", REG_DWORD, &systemType, sizeof systemType);
    if (space.defaultLocator != nullptr) {
        WriteText(key, u"DefaultLocator", Utf8ToUtf16(space.defaultLocator->ToText()));
    }
}

}  // namespace

// Writes the kind first, then every table field as name=value, with the items joined by
// semicolons: "kind=cable;carrier=474000000;innerFec=..." with all fourteen fields present,
// including unset ones.
std::string Locator::ToText() const {
    std::ostringstream text;
    text << "kind=" << KindName(kind);
    for (const auto& field : kLocatorFields) {
        text << ';' << field.name << '=' << this->*field.field;
    }
    return text.str();
}

// Reads items in any order. Items without '=' are skipped, the kind defaults to cable, and unknown
// names are ignored. A later duplicate overwrites an earlier one. std::stoi takes a leading
// number, so "12x" gives 12, and a value it cannot read at all keeps the field's default.
std::shared_ptr<Locator> Locator::FromText(const std::string& text) {
    std::istringstream in(text);
    std::string item;
    auto locator = std::make_shared<Locator>(LocatorKind::Cable);
    while (std::getline(in, item, ';')) {
        const auto equal = item.find('=');
        if (equal == std::string::npos) {
            continue;
        }
        const std::string name = item.substr(0, equal);
        const std::string value = item.substr(equal + 1);
        if (name == "kind") {
            locator->kind = value == "terrestrial" ? LocatorKind::Terrestrial
                            : value == "satellite" ? LocatorKind::Satellite
                                                   : LocatorKind::Cable;
            continue;
        }
        for (const auto& field : kLocatorFields) {
            if (name == field.name) {
                try {
                    locator.get()->*field.field = std::stoi(value);
                } catch (...) {
                    // a damaged value keeps the default
                }
            }
        }
    }
    return locator;
}

// Asks the backend to allow the step before storing the locator; a failed step returns its result
// and leaves the previous locator in place.
HResult TuneRequest::put_Locator(const std::shared_ptr<Locator>& locator) {
    const HResult step = CurrentDeviceBackend()->Step("put_locator");
    if (Failed(step)) {
        return step;
    }
    m_locator = locator;
    return S_OK;
}

// Rejects a null out-pointer before consulting the backend. The new request holds this space
// through shared_from_this, so the space must already be owned by a shared_ptr.
HResult TuningSpace::CreateTuneRequest(std::shared_ptr<TuneRequest>* request) {
    if (request == nullptr) {
        return E_POINTER;
    }
    const HResult step = CurrentDeviceBackend()->Step("create_tune_request");
    if (Failed(step)) {
        return step;
    }
    *request = std::make_shared<TuneRequest>(shared_from_this());
    return S_OK;
}

// The count is read from the registry on each call, so it reflects spaces written through any
// other container object.
HResult TuningSpaceContainer::get_Count(int32_t* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = CountSpaces();
    return S_OK;
}

// Indices are 1-based. Zero, negatives and indices with no subkey give a null space and
// E_INVALIDARG.
HResult TuningSpaceContainer::get_Item(int32_t index, std::shared_ptr<TuningSpace>* space) {
    if (space == nullptr) {
        return E_POINTER;
    }
    *space = index >= 1 ? LoadSpace(index) : nullptr;
    return *space != nullptr ? S_OK : E_INVALIDARG;
}

// Appends a space at index count + 1, after checking that its unique name is non-empty and not
// used by any stored space; each stored space is loaded in full for that comparison. On success,
// index, when given, receives the new 1-based position. Refusals set m_lastError.
HResult TuningSpaceContainer::Add(const std::shared_ptr<TuningSpace>& space, int32_t* index) {
    if (space == nullptr) {
        return E_POINTER;
    }
    if (space->uniqueName.empty()) {
        m_lastError = u"A tuning space needs a unique name.";
        return E_INVALIDARG;
    }
    const int32_t count = CountSpaces();
    for (int32_t i = 1; i <= count; ++i) {
        auto existing = LoadSpace(i);
        if (existing != nullptr && existing->uniqueName == space->uniqueName) {
            m_lastError = u"A tuning space of that unique name exists already.";
            return E_INVALIDARG;
        }
    }
    Key key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, WString(kContainerKey) + u"\\" + KeyName(count + 1),
                        KEY_ALL_ACCESS, &key.value) != ERROR_SUCCESS) {
        m_lastError = u"The tuning-space container cannot be written.";
        return E_FAIL;
    }
    StoreSpace(key.value, *space);
    if (index != nullptr) {
        *index = count + 1;
    }
    return S_OK;
}

// Removes the space at a 1-based index by copying each later space one slot down, then deleting
// the last subkey. For example, with count 3 and index 1, 0001 is rewritten from 0002, 0002 from
// 0003, and then 0003 is deleted, leaving two spaces at 1 and 2.
HResult TuningSpaceContainer::Remove(int32_t index) {
    const int32_t count = CountSpaces();
    if (index < 1 || index > count) {
        return E_INVALIDARG;
    }
    Key container;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kContainerKey, KEY_ALL_ACCESS, &container.value) !=
        ERROR_SUCCESS) {
        return E_FAIL;
    }
    for (int32_t i = index; i < count; ++i) {
        auto next = LoadSpace(i + 1);
        Key key;
        // The slot is deleted as a whole tree and created afresh, so no value of the removed space
        // remains beside the moved one.
        RegDeleteTreeW(container.value, KeyName(i));
        if (next != nullptr && RegCreateKeyExW(container.value, KeyName(i), KEY_ALL_ACCESS,
                                               &key.value) == ERROR_SUCCESS) {
            StoreSpace(key.value, *next);
        }
    }
    RegDeleteTreeW(container.value, KeyName(count));
    return S_OK;
}

}  // namespace plat::bda
