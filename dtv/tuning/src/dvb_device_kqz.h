// The tuner device that binds the tuner input plug-in: it loads
// "<folder of the executable>\PlugIns\Tunerfeed.dll", calls its export
// GetDllDescriptor, creates the input module through the first module
// descriptor, and forwards listing, opening, tuning, CA commands, buffer
// drains and data reads to that module.
//
// Threads: the host's threads call Init, Open, Tune, SendChannelCA and
// IsRemoved; the device-read thread calls Read. The device has no lock of
// its own: the module and its data reader are safe to read from one thread
// while another tunes, and the data reader is handed over atomically.
//
// Destroying the device deletes the input module (whose destructor closes
// its tuner) and the descriptors; the plug-in stays loaded, so a later
// device binds a new module that can open the tuner again.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "dtv/kqz_contract.h"
#include "dvb_device.h"
#include "platform/library.h"

class CDVBDeviceKqz final : public CDVBDeviceBase {
public:
    // The CA command the switched channel's record becomes.
    static constexpr uint32_t kCaCommandTag = 0x9FA012;

    // Binds the plug-in beside the executable.
    CDVBDeviceKqz() = default;
    // Binds through an entry point already at hand (tests, measurements).
    explicit CDVBDeviceKqz(GetDllDescriptorFunction entry) : m_entry(entry) {}
    ~CDVBDeviceKqz() override;

    // 0 when the plug-in is bound and reports at least one tuner, else -1.
    int Init() override;
    // Appends each tuner name, trimmed, in the module's order. 0.
    int GetDeviceList(std::vector<std::u16string>* names) override;
    // -1 for no name; 0 without a call when there is no module or a tuner
    // is open already; else 0 when the module opened it, -1 when not.
    int Open(const std::u16string* name) override;
    int Close() override;
    bool IsRemoved() override;
    // Tunes with the parameters of the module's device type, lets every PID
    // through and takes the module's data reader. 0, or -1 without a module
    // or with the tuner removed.
    int Tune(int32_t frequency, int32_t modulation, int32_t symbolRate) override;
    // Sends the channel's CA command (tag 0x9FA012); 0 whether or not it was
    // delivered, -1 without a module or with the tuner removed.
    int SendChannelCA(const DVBChannelInfo& channel) override;
    // Empties the module's stream buffer (its ClearSoftBuff). 0.
    int DiscardBuffered() override;
    int Read(uint8_t* buffer, int length) override;

    // The 10-byte body of the CA command, big-endian: service id, transport
    // stream id, CA word B, 0x0000, CA word A.
    static KqzByteList ChannelCaBody(const DVBChannelInfo& channel);
    // The tuning parameters for a device type: none for type 6 (tuned by
    // frequency alone), else symbols per second and the modulation code.
    static KqzVariantList TuningParameters(int32_t deviceType, int32_t modulation,
                                           int32_t symbolRate);

private:
    GetDllDescriptorFunction Bind();
    bool FillDeviceNames();

    GetDllDescriptorFunction m_entry = nullptr;
    std::vector<std::u16string> m_deviceNames;
    KqzModuleDescriptorList m_moduleDescriptors;
    CKqzDllDecriptor* m_dllDescriptor = nullptr;
    plat::LibraryHandle m_plugin = nullptr;  // never freed
    CKqzModuleInputBase* m_inputModule = nullptr;
    std::atomic<CKqzDataBuff*> m_dataBuffer{nullptr};
};
