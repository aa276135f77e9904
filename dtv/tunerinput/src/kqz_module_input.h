// CKqzModuleInput: the plug-in's input module, the one object of the plug-in
// the tuning library talks to after binding. It keeps the device name and
// the last tuning parameters and forwards everything else to its capture
// device (CBdaInputDevice), whose graph fills the transport-stream buffer
// that the data reader reads.
//
// Threads: any number may call the module. What changes the device or the
// module's own record of it (open, close, tune, filter, drain, listing, the
// last parameters) runs whole under the module's lock, one call at a time;
// the removed state, the device type and the data reader take no lock, so
// the reading thread never waits for a tune (contract: dtv/kqz_contract.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bda_input_device.h"
#include "dtv/kqz_contract.h"
#include "platform/critical_section.h"

class CKqzModuleInput;

// The data reader embedded in the module.
class CKqzModuleDataBuff final : public CKqzDataBuff {
public:
    explicit CKqzModuleDataBuff(CKqzModuleInput* module) : m_pModule(module) {}
    int32_t Read(uint8_t* buffer, int32_t length) override;

private:
    CKqzModuleInput* m_pModule;
};

class CKqzModuleInput final : public CKqzModuleInputBase {
public:
    static constexpr uint32_t kMaxCaCommand = 10'240;
    static constexpr int kPmtSlots = 32;
    static constexpr int kMaxTuneParameters = 63;

    CKqzModuleInput();
    ~CKqzModuleInput() override;

    int32_t GetKind() override { return 1; }
    std::u16string GetClassName() override { return u"CKqzModuleInput"; }

    int32_t SetHost(CKqzHost* host) override;
    std::u16string GetVersion() override;
    int32_t GetBuildID() override { return 1001; }
    std::u16string GetBuildTime() override;

    bool OpenDevice(const std::u16string& name) override;
    bool CloseDevice() override;
    bool IsDeviceRemoved() override { return m_device.IsRemoved(); }
    bool SendCACmd(uint32_t tag, const KqzByteList& body) override;
    bool GetCACmd(uint32_t* tag, KqzByteList* body) override;
    int32_t SetDVBTuner(int32_t frequency, const KqzVariantList& parameters, int32_t flag) override;
    int32_t GetDeviceFreq() override { return m_device.LastFrequency(); }
    int32_t GetDeviceOtherParam(KqzVariantList* parameters) override;
    int32_t GetDeviceType() override { return m_device.DeviceType(); }
    bool HasCA() override { return true; }
    bool ClearSoftBuff() override;
    int32_t GetSignalStatus(int32_t* type, int32_t* locked, int32_t* strength, int32_t* quality,
                            int32_t* caValue) override;
    int32_t GetPidCount() override { return m_device.PidCount(); }
    bool SetFilter(const KqzPidList& pids) override;
    int32_t GetInputDeviceList(KqzStringList* names) override;
    CKqzDataBuff* GetDataBuff() override { return &m_dataBuff; }

    CBdaInputDevice& Device() { return m_device; }

private:
    friend class CKqzModuleDataBuff;

    // Held for the whole of each operation that changes the device or one of
    // the fields below.
    plat::CriticalSection m_lock;
    CKqzHost* m_pHost = nullptr;
    CKqzModuleDataBuff m_dataBuff{this};
    CBdaInputDevice m_device;
    // PSI tracking: nothing attaches a decoder, so these stay as made.
    uint16_t m_pmtPids[kPmtSlots];
    std::u16string m_deviceName;
    std::vector<int32_t> m_lastParameters;
    bool m_bPassAll = false;
};
