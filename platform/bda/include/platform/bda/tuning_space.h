// Tuning spaces, locators and tune requests, and the system's tuning-space
// container. The container lives in the machine hive of the registry
// (HKEY_LOCAL_MACHINE\SOFTWARE\Vextora\BroadcastDevices\TuningSpaces, one
// key per index from 1), so every process of the machine sees the spaces
// another added. Values are in the units of the tuning model: frequencies in
// kHz, symbol rates in kilosymbols per second, codes of its enumerations.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bda/object.h"

namespace plat::bda {

enum class LocatorKind { Cable, Terrestrial, Satellite };

// Values a locator leaves unset.
inline constexpr int32_t kNotSet = -1;

class Locator : public Object {
public:
    explicit Locator(LocatorKind kind) : kind(kind) {}
    LocatorKind kind;
    int32_t carrierFrequency = kNotSet;  // kHz
    int32_t innerFec = kNotSet;
    int32_t innerFecRate = kNotSet;
    int32_t outerFec = kNotSet;
    int32_t outerFecRate = kNotSet;
    int32_t modulation = kNotSet;
    int32_t symbolRate = kNotSet;  // kilosymbols per second
    // Terrestrial only.
    int32_t bandwidth = kNotSet;  // MHz
    int32_t lowPriorityInnerFec = kNotSet;
    int32_t lowPriorityInnerFecRate = kNotSet;
    int32_t hierarchyAlpha = kNotSet;
    int32_t guardInterval = kNotSet;
    int32_t transmissionMode = kNotSet;
    int32_t otherFrequencyInUse = 0;

    // "key=value;..." and back (the registry's form of a default locator).
    std::string ToText() const;
    static std::shared_ptr<Locator> FromText(const std::string& text);
};

class TuningSpace;

class TuneRequest : public Object {
public:
    explicit TuneRequest(std::shared_ptr<TuningSpace> space) : m_space(std::move(space)) {}
    std::shared_ptr<TuningSpace> Space() const { return m_space; }
    HResult put_Locator(const std::shared_ptr<Locator>& locator);
    std::shared_ptr<Locator> get_Locator() const { return m_locator; }

private:
    std::shared_ptr<TuningSpace> m_space;
    std::shared_ptr<Locator> m_locator;
};

// A tuning space. CLSID_DVBTuningSpace answers DvbTuningSpace (cable and
// terrestrial), CLSID_DVBSTuningSpace DvbsTuningSpace as well.
class TuningSpace : public Object, public std::enable_shared_from_this<TuningSpace> {
public:
    std::u16string uniqueName;
    std::u16string friendlyName;
    std::u16string networkType;  // the network provider's class id as text
    int32_t systemType = 0;      // 0 cable, 1 terrestrial, 2 satellite
    std::shared_ptr<Locator> defaultLocator;
    std::u16string frequencyMapping;

    virtual Guid ClassId() const = 0;
    // A new, empty tune request of this space.
    virtual HResult CreateTuneRequest(std::shared_ptr<TuneRequest>* request);
};

class DvbTuningSpace : public TuningSpace {
public:
    Guid ClassId() const override { return CLSID_DVBTuningSpace; }
};
class DvbsTuningSpace : public DvbTuningSpace {
public:
    Guid ClassId() const override { return CLSID_DVBSTuningSpace; }
};

// The system's container (CreateObject(CLSID_SystemTuningSpaces)).
class TuningSpaceContainer : public Object {
public:
    // Number of spaces; they are numbered 1..Count.
    HResult get_Count(int32_t* count);
    // A copy of the space at `index`; E_INVALIDARG outside 1..Count.
    HResult get_Item(int32_t index, std::shared_ptr<TuningSpace>* space);
    // Adds a space at the next index: S_OK and the index. A unique name in
    // use already is refused (E_INVALIDARG); so is a space without one.
    HResult Add(const std::shared_ptr<TuningSpace>& space, int32_t* index);
    // Takes the space at `index` out; the later ones move down by one.
    HResult Remove(int32_t index);
    // The description of the last error, as the container's error
    // information gives it.
    std::u16string LastErrorDescription() const { return m_lastError; }

private:
    std::u16string m_lastError;
};

}  // namespace plat::bda
