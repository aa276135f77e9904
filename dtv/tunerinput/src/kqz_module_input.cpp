/*
 * Adapts the host's input-module calls onto one CBdaInputDevice. It covers opening and closing by
 * tuner name, tuning from a frequency plus variant parameters, PID filtering, CA commands, signal
 * status, and buffer reads through CKqzModuleDataBuff. Open, close, tune, filter, drain and the
 * device list take the module's lock; CA, status and data reads go straight to the device. The
 * stored device name records what is open and gates the buffer drain.
 */
#include "kqz_module_input.h"

#include <algorithm>

#include "platform/ui/message_box.h"
#include "tunerinput/kqz_server.h"
#include "tunerinput/module_constants.h"

namespace {
constexpr uint16_t kFreePmtPid = 8191;
}

int32_t CKqzModuleDataBuff::Read(uint8_t* buffer, int32_t length) {
    if (buffer == nullptr || length <= 0 || m_pModule->m_device.IsRemoved()) {
        return 0;
    }
    return static_cast<int32_t>(m_pModule->m_device.Read(buffer, static_cast<uint32_t>(length)));
}

CKqzModuleInput::CKqzModuleInput() {
    // 8191 marks a free PMT slot.
    std::fill(std::begin(m_pmtPids), std::end(m_pmtPids), kFreePmtPid);
}

CKqzModuleInput::~CKqzModuleInput() {
    // Closes the device, then deletes the server instance.
    CloseDevice();
    CKqzServer::DeleteInstance();
}

int32_t CKqzModuleInput::SetHost(CKqzHost* host) {
    plat::CriticalSectionLock lock(&m_lock);
    m_pHost = host;
    CKqzServer::GetInstance()->SetHost(host);
    return 0;
}

std::u16string CKqzModuleInput::GetVersion() {
    return std::u16string(ModuleVersionText);
}
std::u16string CKqzModuleInput::GetBuildTime() {
    return std::u16string(ModuleBuildTimeText);
}

bool CKqzModuleInput::OpenDevice(const std::u16string& name) {
    plat::CriticalSectionLock lock(&m_lock);
    // The shortcut holds only while the open device still runs: after a loss
    // the same name opens it anew.
    if (name == m_deviceName && !m_device.IsRemoved()) {
        return true;
    }
    // Tuning spaces are listed again before every real open.
    m_device.Graph().ListTuningSpaces();
    if (!m_device.Open(name)) {
        return false;
    }
    // The name is kept only after a successful open; a failure leaves the previous name.
    m_deviceName = name;
    return true;
}

bool CKqzModuleInput::CloseDevice() {
    plat::CriticalSectionLock lock(&m_lock);
    m_device.Close();
    // An empty name makes ClearSoftBuff a no-op until the next open.
    m_deviceName.clear();
    std::fill(std::begin(m_pmtPids), std::end(m_pmtPids), kFreePmtPid);
    return true;
}

bool CKqzModuleInput::SendCACmd(uint32_t tag, const KqzByteList& body) {
    // Oversized commands are refused with a message box before anything is copied into the fixed
    // local array.
    if (body.size() > kMaxCaCommand) {
        plat::ui::MessageBoxOptions box;
        box.text = "支持的最大CA命令为10240长度";
        box.caption = "Tunerfeed";
        plat::ui::MessageBox(box);
        return false;
    }
    uint8_t local[kMaxCaCommand];
    std::copy(body.begin(), body.end(), local);
    if (m_device.IsRemoved()) {
        return false;
    }
    // The tag and the size of body go to the device, whose CA lock orders this with status reads
    // and replies.
    return m_device.SendCA(tag, local, static_cast<uint32_t>(body.size()));
}

bool CKqzModuleInput::GetCACmd(uint32_t* tag, KqzByteList* body) {
    if (m_device.IsRemoved() || tag == nullptr || body == nullptr) {
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!m_device.GetCA(tag, &bytes)) {
        return false;
    }
    *body = std::move(bytes);
    return true;
}

int32_t CKqzModuleInput::SetDVBTuner(int32_t frequency, const KqzVariantList& parameters,
                                     int32_t flag) {
    plat::CriticalSectionLock lock(&m_lock);
    if (m_device.IsRemoved()) {
        return -1;
    }
    // Every parameter is kept for GetDeviceOtherParam, but only the first kMaxTuneParameters
    // follow the frequency to the device; e.g. 474000 with {6875, 3} becomes {474000, 6875, 3}, a
    // cable tune.
    m_lastParameters.clear();
    for (const auto& parameter : parameters) {
        m_lastParameters.push_back(KqzVariantToInt32(parameter));
    }
    std::vector<int32_t> list{frequency};
    for (size_t i = 0; i < m_lastParameters.size() && i < kMaxTuneParameters; ++i) {
        list.push_back(m_lastParameters[i]);
    }
    return m_device.Tune(list.data(), static_cast<int32_t>(list.size()), flag);
}

int32_t CKqzModuleInput::GetDeviceOtherParam(KqzVariantList* parameters) {
    plat::CriticalSectionLock lock(&m_lock);
    if (parameters != nullptr) {
        parameters->assign(m_lastParameters.begin(), m_lastParameters.end());
    }
    return 0;
}

bool CKqzModuleInput::ClearSoftBuff() {
    plat::CriticalSectionLock lock(&m_lock);
    if (!m_deviceName.empty()) {
        // Drains only while a device name is set.
        m_device.Drain();
    }
    return true;
}

int32_t CKqzModuleInput::GetSignalStatus(int32_t* type, int32_t* locked, int32_t* strength,
                                         int32_t* quality, int32_t* caValue) {
    if (m_device.IsRemoved()) {
        // A lost device gives -1 here, where the device's own Status would give 0.
        return -1;
    }
    m_device.Status(type, locked, strength, quality, caValue);
    return 0;
}

bool CKqzModuleInput::SetFilter(const KqzPidList& pids) {
    plat::CriticalSectionLock lock(&m_lock);
    if (pids.empty()) {
        // An empty list switches to pass-all and adds PID 8191 through AddPid, leaving the PIDs
        // already mapped in place.
        m_bPassAll = true;
        m_device.AddPid(8191);
        return true;
    }
    m_bPassAll = false;
    return m_device.SetFilter(std::vector<int32_t>(pids.begin(), pids.end()));
}

int32_t CKqzModuleInput::GetInputDeviceList(KqzStringList* names) {
    plat::CriticalSectionLock lock(&m_lock);
    // Tuners are enumerated on each call, even when names is null; the number of names is
    // returned.
    m_device.Graph().EnumerateTuners();
    if (names == nullptr) {
        return 0;
    }
    *names = m_device.Graph().TunerNames();
    return static_cast<int32_t>(names->size());
}
