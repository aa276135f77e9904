/*
 * Binds the tuner plug-in and drives its input module for the host. Init loads the plug-in, or
 * uses the entry given to the constructor, and asks that entry for the DLL descriptor. It takes
 * the module list, creates the input module from the first descriptor and caches the tuner names;
 * every later call goes through that one module. Tune and SendChannelCA publish the module's data
 * reader through an atomic pointer, which Read on the device-read thread loads before each read.
 */
#include "dvb_device_kqz.h"

#include <algorithm>

#include "platform/com/apartment.h"
#include "platform/folders.h"
#include "plugin_path.h"

namespace {

// Every call into the plug-in: an exception it lets out becomes a failure
// here and goes no further.
template <typename Call, typename Result>
Result Guarded(Call call, Result onFailure) {
    // Result is deduced from onFailure, so each lambda returns a type that converts to it: bool
    // where false is passed, int where -1 or 0 is.
    try {
        return call();
    } catch (...) {
        return onFailure;
    }
}

}  // namespace

CDVBDeviceKqz::~CDVBDeviceKqz() {
    // The module goes first, then the descriptors, then the DLL descriptor, which is the reverse
    // of the order Init made them in. Any of them may still be null after an early Init failure,
    // and deleting null does nothing.
    Guarded(
        [&] {
            delete m_inputModule;
            for (CKqzModuleDecriptorBase* descriptor : m_moduleDescriptors) {
                delete descriptor;
            }
            delete m_dllDescriptor;
            return 0;
        },
        0);
}

GetDllDescriptorFunction CDVBDeviceKqz::Bind() {
    // An entry passed to the constructor is used as it is, and no library is loaded.
    if (m_entry != nullptr) {
        return m_entry;
    }
    // The plug-in path is derived from the executable's own file name; without a path, binding
    // yields null.
    const std::optional<std::u16string> path = airtuner::PluginPathFor(plat::GetModuleFileNameW());
    if (!path) {
        return nullptr;
    }
    m_plugin = plat::LoadLibrary(airtuner::NarrowPath(*path));
    if (m_plugin == nullptr) {
        return nullptr;
    }
    // Null when the library lacks the export, which Init turns into -1.
    return reinterpret_cast<GetDllDescriptorFunction>(
        plat::GetProcAddress(m_plugin, kGetDllDescriptorName));
}

int CDVBDeviceKqz::Init() {
    plat::com::CoInitialize();  // for the plug-in's graph; never taken back
    const GetDllDescriptorFunction entry = Bind();
    if (entry == nullptr) {
        return -1;
    }
    const bool bound = Guarded(
        [&] {
            // The entry fills m_dllDescriptor, and that descriptor fills the module list. Only the
            // first descriptor is used to create the input module.
            entry(&m_dllDescriptor);
            if (m_dllDescriptor == nullptr) {
                return false;
            }
            m_dllDescriptor->GetModuleList(&m_moduleDescriptors);
            if (m_moduleDescriptors.empty() || m_moduleDescriptors.front() == nullptr) {
                return false;
            }
            // CreateModule may return null; Init then goes on, and FillDeviceNames returns false,
            // so Init still returns -1.
            m_inputModule = m_moduleDescriptors.front()->CreateModule();
            return true;
        },
        false);
    if (!bound) {
        return -1;
    }
    return FillDeviceNames() ? 0 : -1;
}

bool CDVBDeviceKqz::FillDeviceNames() {
    // Names are read only once, so a second Init keeps the cached list rather than asking the
    // module again.
    if (!m_deviceNames.empty()) {
        return true;
    }
    if (m_inputModule == nullptr) {
        return false;
    }
    return Guarded(
        [&] {
            m_inputModule->SetHost(nullptr);
            m_inputModule->GetInputDeviceList(&m_deviceNames);
            // An empty list counts as failure, so Init returns -1 when the module reports no
            // tuner.
            return !m_deviceNames.empty();
        },
        false);
}

int CDVBDeviceKqz::GetDeviceList(std::vector<std::u16string>* names) {
    // Appends from the cache filled at Init, so nothing is appended before a successful Init.
    // names must not be null.
    for (const std::u16string& name : m_deviceNames) {
        names->push_back(airtuner::TrimmedName(name));
    }
    return 0;
}

int CDVBDeviceKqz::Open(const std::u16string* name) {
    if (name == nullptr) {
        return -1;
    }
    if (m_inputModule == nullptr) {
        return 0;
    }
    return Guarded(
        [&] {
            // A module that does not report its device as removed already holds an open tuner; a
            // second Open keeps that tuner and ignores the name.
            if (!m_inputModule->IsDeviceRemoved()) {
                return 0;  // a tuner is open already
            }
            return m_inputModule->OpenDevice(*name) ? 0 : -1;
        },
        -1);
}

int CDVBDeviceKqz::Close() {
    if (m_inputModule != nullptr) {
        Guarded([&] { return m_inputModule->CloseDevice(); }, false);
    }
    return 0;
}

bool CDVBDeviceKqz::IsRemoved() {
    // With no module, or when the module's check throws, the tuner counts as removed.
    return m_inputModule == nullptr ||
           Guarded([&] { return m_inputModule->IsDeviceRemoved(); }, true);
}

KqzVariantList CDVBDeviceKqz::TuningParameters(int32_t deviceType, int32_t modulation,
                                               int32_t symbolRate) {
    if (deviceType == 6) {
        return {};
    }
    // Example: symbolRate 6875 becomes 6,875,000. The product is formed in 64 bits, so the
    // multiplication itself cannot overflow before the cast.
    return {KqzVariant(static_cast<int32_t>(static_cast<int64_t>(symbolRate) * 1000)),
            KqzVariant(modulation)};
}

int CDVBDeviceKqz::Tune(int32_t frequency, int32_t modulation, int32_t symbolRate) {
    if (IsRemoved()) {
        return -1;
    }
    return Guarded(
        [&] {
            const int32_t type = m_inputModule->GetDeviceType();
            m_inputModule->SetDVBTuner(frequency, TuningParameters(type, modulation, symbolRate),
                                       0);
            m_inputModule->SetFilter({});  // every PID
            // This release store pairs with the acquire load in Read, so the device-read thread
            // sees the reader the tune handed over.
            m_dataBuffer.store(m_inputModule->GetDataBuff(), std::memory_order_release);
            return 0;
        },
        -1);
}

KqzByteList CDVBDeviceKqz::ChannelCaBody(const DVBChannelInfo& channel) {
    // Example: serviceId 0x1234 gives the bytes 0x12 then 0x34. Five words make 10 bytes.
    const uint16_t words[] = {channel.serviceId, channel.transportStreamId, channel.caWordB, 0,
                              channel.caWordA};
    KqzByteList body;
    for (const uint16_t word : words) {
        body.push_back(static_cast<uint8_t>(word >> 8));
        body.push_back(static_cast<uint8_t>(word & 0xFF));
    }
    return body;
}

int CDVBDeviceKqz::SendChannelCA(const DVBChannelInfo& channel) {
    if (IsRemoved()) {
        return -1;
    }
    Guarded(
        [&] {
            // Only a delivered command replaces the data reader. A refused or throwing send still
            // returns 0.
            if (m_inputModule->SendCACmd(kCaCommandTag, ChannelCaBody(channel))) {
                m_dataBuffer.store(m_inputModule->GetDataBuff(), std::memory_order_release);
            }
            return 0;
        },
        0);
    return 0;
}

int CDVBDeviceKqz::DiscardBuffered() {
    if (m_inputModule != nullptr) {
        Guarded([&] { return m_inputModule->ClearSoftBuff(); }, false);
    }
    return 0;
}

int CDVBDeviceKqz::Read(uint8_t* buffer, int length) {
    // Loaded once, so the whole read uses this one reader even if a tune replaces it meanwhile.
    CKqzDataBuff* data = m_dataBuffer.load(std::memory_order_acquire);
    if (m_inputModule == nullptr || data == nullptr) {
        return -1;
    }
    // A throwing read counts as 0 bytes.
    const int count = Guarded([&] { return static_cast<int>(data->Read(buffer, length)); }, 0);
    return std::clamp(count, 0, std::max(length, 0));  // a module that answers nonsense
}
