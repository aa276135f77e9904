// Ids and result codes of the broadcast-device layer: device categories,
// object classes, media types, interface ids that topology nodes report, the
// graph's event codes. Written once here with the values callers compare.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/error_codes.h"

namespace plat::bda {

using plat::com::Guid;
using plat::com::MakeGuid;

// Device categories the device enumerator lists.
inline constexpr Guid KSCATEGORY_BDA_NETWORK_TUNER =
    MakeGuid("71985F48-1CA1-11D3-9CC8-00C04F7971E0");
inline constexpr Guid KSCATEGORY_BDA_RECEIVER_COMPONENT =
    MakeGuid("FD0A5AF4-B41D-11D2-9C95-00C04F7971E0");
inline constexpr Guid KSCATEGORY_BDA_TRANSPORT_INFORMATION =
    MakeGuid("A2E3074F-6C3D-11D3-B653-00C04F79498E");
// The category that holds the conditional-access device.
inline constexpr Guid KSCATEGORY_CA_DEVICE = MakeGuid("CC7BFB46-F175-11D1-A392-00E0291F3959");

// Object classes (CreateObject).
inline constexpr Guid CLSID_FilterGraph = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7001");
inline constexpr Guid CLSID_SystemDeviceEnum = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7002");
inline constexpr Guid CLSID_SystemTuningSpaces = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7003");
inline constexpr Guid CLSID_DVBTuningSpace = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7004");
inline constexpr Guid CLSID_DVBSTuningSpace = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7005");
inline constexpr Guid CLSID_DVBCNetworkProvider = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7006");
inline constexpr Guid CLSID_DVBTNetworkProvider = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7007");
inline constexpr Guid CLSID_DVBSNetworkProvider = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7008");
inline constexpr Guid CLSID_MPEG2Demultiplexer = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7009");
inline constexpr Guid CLSID_InfTee = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A700A");
inline constexpr Guid CLSID_DVBCLocator = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A700B");
inline constexpr Guid CLSID_DVBTLocator = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A700C");
inline constexpr Guid CLSID_DVBSLocator = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A700D");

// Media types.
inline constexpr Guid MEDIATYPE_Stream = MakeGuid("E436EB83-524F-11CE-9F53-0020AF0BA770");
inline constexpr Guid MEDIASUBTYPE_BDA_MPEG2_TRANSPORT =
    MakeGuid("F4AEB342-0329-4FDD-A8FD-4AFF4926C978");
// What a network provider offers its tuner, one subtype per network kind.
inline constexpr Guid MEDIATYPE_BdaNetwork = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7010");
// A tuner's signal before its receiver components (MediaType::stagesLeft).
inline constexpr Guid MEDIASUBTYPE_BdaSignal = MakeGuid("5C1A6D20-8E63-4B5F-9A11-0D6B2F4A7011");

// Interfaces a topology node reports (BdaTopology::GetNodeInterfaces).
inline constexpr Guid IID_IBDA_FrequencyFilter = MakeGuid("71985F47-1CA1-11D3-9CC8-00C04F7971E0");
inline constexpr Guid IID_IBDA_SignalStatistics = MakeGuid("1347D106-CF3A-428A-A5CB-AC0D9A2A4338");
inline constexpr Guid IID_IBDA_DigitalDemodulator =
    MakeGuid("EF30F379-985B-4D10-B640-A79D5E04E1E0");

// Graph events.
inline constexpr int32_t EC_DEVICE_LOST = 0x1F;  // 31

// Results beyond the layer's common ones.
inline constexpr HResult VFW_S_NO_MORE_ITEMS = 0x00040103;
inline constexpr HResult VFW_E_NOT_CONNECTED = static_cast<HResult>(0x80040209u);
inline constexpr HResult VFW_E_ALREADY_CONNECTED = static_cast<HResult>(0x80040204u);
inline constexpr HResult VFW_E_CANNOT_CONNECT = static_cast<HResult>(0x80040217u);
inline constexpr HResult VFW_E_NOT_FOUND = static_cast<HResult>(0x80040216u);
inline constexpr HResult E_ABORT = static_cast<HResult>(0x80004004u);

constexpr bool Succeeded(HResult hr) {
    return hr >= 0;
}
constexpr bool Failed(HResult hr) {
    return hr < 0;
}

}  // namespace plat::bda

namespace plat::bda {

// The conditional-access device's property set: property 0 carries CA
// commands (set sends, get reads the reply), property 1 the CA status.
inline constexpr Guid KSPROPSETID_CaCommand = MakeGuid("C6EFE5EB-855A-4F1B-B7AA-87B5E1DC4113");
// The CA device's friendly name in KSCATEGORY_CA_DEVICE.
inline constexpr char16_t kCaDeviceName[] = u"Pelkren DVBC CA Device Control";

}  // namespace plat::bda
