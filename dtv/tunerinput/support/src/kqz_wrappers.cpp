// The host-command wrappers that follow their group: one line each, the
// record in the command table (kqz_commands.h) says the rest.
#include "kqz_call.h"
#include "tunerinput/kqz_server.h"

using tunerinput_detail::KqzCall;
using Id = tunerinput_detail::KqzCommandId;

// Layout "I" builds one integer slot that starts at 0. Value0 returns the host's integer when its
// status is not negative, so a missing host and a failed call both give 0.
int32_t CKqzServer::SvrGetBuildID() {
    return KqzCall(Host(), Id::SvrGetBuildID).Int();
}

// Under the same Value0 rule, a 0 result cannot tell a real 0 answer from a failed call or a
// missing host.
int32_t CKqzServer::SvrIsVolumeMute() {
    return KqzCall(Host(), Id::SvrIsVolumeMute).Int();
}

int32_t CKqzServer::SvrIsTimeShift() {
    return KqzCall(Host(), Id::SvrIsTimeShift).Int();
}

int32_t CKqzServer::SvrGetVolume() {
    return KqzCall(Host(), Id::SvrGetVolume).Int();
}

int32_t CKqzServer::SvrProgramPlayGetSelItem() {
    return KqzCall(Host(), Id::SvrProgramPlayGetSelItem).Int();
}

// StatusOrValue gives -10 with no host, the host's status when it is negative, and the integer
// answer otherwise. For example, status -2 returns -2, and status 0 with answer 7 returns 7.
int32_t CKqzServer::SvrGetDeviceFreq() {
    return KqzCall(Host(), Id::SvrGetDeviceFreq).Int();
}

int32_t CKqzServer::SvrGetDeviceType() {
    return KqzCall(Host(), Id::SvrGetDeviceType).Int();
}

int32_t CKqzServer::SvrGetSignalStrength() {
    return KqzCall(Host(), Id::SvrGetSignalStrength).Int();
}

int32_t CKqzServer::SvrGetInfraredKeyValue() {
    return KqzCall(Host(), Id::SvrGetInfraredKeyValue).Int();
}

int32_t CKqzServer::SvrGetSignalQuality() {
    return KqzCall(Host(), Id::SvrGetSignalQuality).Int();
}

int32_t CKqzServer::SvrGetErrorRate() {
    return KqzCall(Host(), Id::SvrGetErrorRate).Int();
}

int32_t CKqzServer::SvrGetMaxErrorRate() {
    return KqzCall(Host(), Id::SvrGetMaxErrorRate).Int();
}

int32_t CKqzServer::SvrGetMinErrorRate() {
    return KqzCall(Host(), Id::SvrGetMinErrorRate).Int();
}

// SvrLogMessage calls this before every message and compares the level against its result, so each
// log attempt costs one extra host call.
int32_t CKqzServer::SvrGetLogLevel() {
    return KqzCall(Host(), Id::SvrGetLogLevel).Int();
}

int32_t CKqzServer::SvrGetTimeZone() {
    return KqzCall(Host(), Id::SvrGetTimeZone).Int();
}

int32_t CKqzServer::SvrProgramPlayGetPlayingItem() {
    return KqzCall(Host(), Id::SvrProgramPlayGetPlayingItem).Int();
}

// Uses the SvrSetAudioBalanceQuery record, which sends host command SvrSetAudioBalance with an "I"
// result slot. The one-argument SvrSetAudioBalance below passes an "i" argument under the same
// host name.
int32_t CKqzServer::SvrSetAudioBalance() {
    return KqzCall(Host(), Id::SvrSetAudioBalanceQuery).Int();
}

int32_t CKqzServer::SvrGetPlayPostion() {
    return KqzCall(Host(), Id::SvrGetPlayPostion).Int();
}

int32_t CKqzServer::SvrGetDefaultLanguage() {
    return KqzCall(Host(), Id::SvrGetDefaultLanguage).Int();
}

// Positive is true only when StatusOrValue is above 0, so no host (-10), a negative status or a
// zero answer all give false.
bool CKqzServer::SvrHasCA() {
    return KqzCall(Host(), Id::SvrHasCA).Bool();
}

bool CKqzServer::SvrClearHardBuff() {
    return KqzCall(Host(), Id::SvrClearHardBuff).Bool();
}

bool CKqzServer::SvrClearSoftBuff() {
    return KqzCall(Host(), Id::SvrClearSoftBuff).Bool();
}

bool CKqzServer::SvrIsLocked() {
    return KqzCall(Host(), Id::SvrIsLocked).Bool();
}

bool CKqzServer::SvrStartMoniter() {
    return KqzCall(Host(), Id::SvrStartMoniter).Bool();
}

bool CKqzServer::SvrStartInputRecord() {
    return KqzCall(Host(), Id::SvrStartInputRecord).Bool();
}

bool CKqzServer::SvrIsInputRecording() {
    return KqzCall(Host(), Id::SvrIsInputRecording).Bool();
}

bool CKqzServer::SvrProgramPlayStartRecord() {
    return KqzCall(Host(), Id::SvrProgramPlayStartRecord).Bool();
}

bool CKqzServer::SvrProgramPlayStopRecord() {
    return KqzCall(Host(), Id::SvrProgramPlayStopRecord).Bool();
}

bool CKqzServer::SvrProgramPlayOnlyStopRecord() {
    return KqzCall(Host(), Id::SvrProgramPlayOnlyStopRecord).Bool();
}

bool CKqzServer::SvrProgramPlayIsRecording() {
    return KqzCall(Host(), Id::SvrProgramPlayIsRecording).Bool();
}

bool CKqzServer::SvrProgramPlayIsPlaying() {
    return KqzCall(Host(), Id::SvrProgramPlayIsPlaying).Bool();
}

bool CKqzServer::SvrProgramPlayIsPause() {
    return KqzCall(Host(), Id::SvrProgramPlayIsPause).Bool();
}

bool CKqzServer::SvrProgramPlayIsStop() {
    return KqzCall(Host(), Id::SvrProgramPlayIsStop).Bool();
}

// ValueMinus1 returns the answer when the status is not negative and -1 otherwise, so -1 marks a
// failure or a missing host, while 0 can be a real answer.
int32_t CKqzServer::SvrGetProgListDisplayState() {
    return KqzCall(Host(), Id::SvrGetProgListDisplayState).Int();
}

bool CKqzServer::SvrGetPVRRecordState() {
    return KqzCall(Host(), Id::SvrGetPVRRecordState).Bool();
}

bool CKqzServer::SvrDeletePVR() {
    return KqzCall(Host(), Id::SvrDeletePVR).Bool();
}

bool CKqzServer::SvrGetTVWallMode() {
    return KqzCall(Host(), Id::SvrGetTVWallMode).Bool();
}

// Status returns the host's status, or -10 without a host. The value fills the single i slot,
// which is also the answer slot, but that slot is not read here.
int32_t CKqzServer::SvrSetMPEFilter(int32_t value) {
    return KqzCall(Host(), Id::SvrSetMPEFilter, {value}).Int();
}

int32_t CKqzServer::SvrSetVedioWnd(int32_t value) {
    return KqzCall(Host(), Id::SvrSetVedioWnd, {value}).Int();
}

int32_t CKqzServer::SvrVedioSizeChanged(int32_t value) {
    return KqzCall(Host(), Id::SvrVedioSizeChanged, {value}).Int();
}

int32_t CKqzServer::SvrProgramPlaySetVolume(int32_t value) {
    return KqzCall(Host(), Id::SvrProgramPlaySetVolume, {value}).Int();
}

int32_t CKqzServer::SvrSetAudioLanguage(int32_t value) {
    return KqzCall(Host(), Id::SvrSetAudioLanguage, {value}).Int();
}

int32_t CKqzServer::SvrSetDefaultAudioLanguage(int32_t value) {
    return KqzCall(Host(), Id::SvrSetDefaultAudioLanguage, {value}).Int();
}

int32_t CKqzServer::SvrSetMainWndSize(int32_t value) {
    return KqzCall(Host(), Id::SvrSetMainWndSize, {value}).Int();
}

// Nothing means the call runs only for its effect and its status is dropped. The temporary KqzCall
// is destroyed at the end of the statement, which clears its slots.
void CKqzServer::SvrSetMaxErrorRate(int32_t value) {
    KqzCall(Host(), Id::SvrSetMaxErrorRate, {value});
}

void CKqzServer::SvrSetMinErrorRate(int32_t value) {
    KqzCall(Host(), Id::SvrSetMinErrorRate, {value});
}

void CKqzServer::SvrSetLogLevel(int32_t value) {
    KqzCall(Host(), Id::SvrSetLogLevel, {value});
}

void CKqzServer::SvrSetTimeZone(int32_t value) {
    KqzCall(Host(), Id::SvrSetTimeZone, {value});
}

void CKqzServer::SvrSetAudioBalance(int32_t value) {
    KqzCall(Host(), Id::SvrSetAudioBalance, {value});
}

void CKqzServer::SvrSeekTo(int32_t value) {
    KqzCall(Host(), Id::SvrSeekTo, {value});
}

void CKqzServer::SvrProcessCAMessage(int32_t value) {
    KqzCall(Host(), Id::SvrProcessCAMessage, {value});
}

void CKqzServer::SvrOpenSysHelp(int32_t value) {
    KqzCall(Host(), Id::SvrOpenSysHelp, {value});
}

void CKqzServer::SvrSetvedioScale(int32_t value) {
    KqzCall(Host(), Id::SvrSetvedioScale, {value});
}

void CKqzServer::SvrSetPVRNum(int32_t value) {
    KqzCall(Host(), Id::SvrSetPVRNum, {value});
}

void CKqzServer::SvrSelectProgramItemChange(int32_t value) {
    KqzCall(Host(), Id::SvrSelectProgramItemChange, {value});
}

void CKqzServer::SvrSelDisplayProgramItem(int32_t value) {
    KqzCall(Host(), Id::SvrSelDisplayProgramItem, {value});
}

void CKqzServer::SvrLockPlay(int32_t value) {
    KqzCall(Host(), Id::SvrLockPlay, {value});
}

// Accepted is true when a host ran the command and its status is not negative; this is the same
// test as KqzCall::Answered.
bool CKqzServer::SvrStopMoniter(int32_t value) {
    return KqzCall(Host(), Id::SvrStopMoniter, {value}).Bool();
}

bool CKqzServer::SvrProgramPlaySelectProgram(int32_t value) {
    return KqzCall(Host(), Id::SvrProgramPlaySelectProgram, {value}).Bool();
}

bool CKqzServer::SvrSetProgramDisplayState(int32_t value) {
    return KqzCall(Host(), Id::SvrSetProgramDisplayState, {value}).Bool();
}

// With StatusOrValue on a single i slot, the answer is read from that same slot. If the host
// leaves the slot unchanged and its status is not negative, the result is value itself.
int32_t CKqzServer::SvrSetMainWnd(int32_t value) {
    return KqzCall(Host(), Id::SvrSetMainWnd, {value}).Int();
}

int32_t CKqzServer::SvrSetEPGWnd(int32_t value) {
    return KqzCall(Host(), Id::SvrSetEPGWnd, {value}).Int();
}

int32_t CKqzServer::SvrSetCHList(int32_t value) {
    return KqzCall(Host(), Id::SvrSetCHList, {value}).Int();
}

int32_t CKqzServer::SvrSetTypeAr(int32_t value) {
    return KqzCall(Host(), Id::SvrSetTypeAr, {value}).Int();
}

// NonZero is true when a host ran the command and its status is anything but 0, so negative
// statuses count as true.
bool CKqzServer::SvrSetTVWallChildWndFull(int32_t value) {
    return KqzCall(Host(), Id::SvrSetTVWallChildWndFull, {value}).Bool();
}

// An empty layout builds no slots, so only the host's status exists, and Nothing drops it.
void CKqzServer::SvrTrackRButtonMenu() {
    KqzCall(Host(), Id::SvrTrackRButtonMenu);
}

void CKqzServer::SvrOpenRecordFile() {
    KqzCall(Host(), Id::SvrOpenRecordFile);
}

void CKqzServer::SvrSetOsdFlag() {
    KqzCall(Host(), Id::SvrSetOsdFlag);
}

void CKqzServer::SvrLoaderUSB() {
    KqzCall(Host(), Id::SvrLoaderUSB);
}

void CKqzServer::SvrUninstallDiscardPID() {
    KqzCall(Host(), Id::SvrUninstallDiscardPID);
}

void CKqzServer::SvrProgramRollback() {
    KqzCall(Host(), Id::SvrProgramRollback);
}

void CKqzServer::SvrDeviceRollback() {
    KqzCall(Host(), Id::SvrDeviceRollback);
}

void CKqzServer::SvrClickLeftButton() {
    KqzCall(Host(), Id::SvrClickLeftButton);
}

void CKqzServer::SvrClickRightButton() {
    KqzCall(Host(), Id::SvrClickRightButton);
}

void CKqzServer::SvrTest() {
    KqzCall(Host(), Id::SvrTest);
}

// StatusOrMinus1 returns the status as is, even a negative one, and gives -1 only when there is no
// host. A host status of -1 therefore looks the same as a missing host.
int32_t CKqzServer::SvrSaveDataSaveProxy() {
    return KqzCall(Host(), Id::SvrSaveDataSaveProxy).Int();
}

int32_t CKqzServer::SvrExitSystem() {
    return KqzCall(Host(), Id::SvrExitSystem).Int();
}

bool CKqzServer::SaveProgramInfo() {
    return KqzCall(Host(), Id::SaveProgramInfo).Bool();
}

bool CKqzServer::SvrProgramListChanged() {
    return KqzCall(Host(), Id::SvrProgramListChanged).Bool();
}

bool CKqzServer::SvrProgramPlayPlayProgram() {
    return KqzCall(Host(), Id::SvrProgramPlayPlayProgram).Bool();
}

bool CKqzServer::SvrProgramPlaySetMute() {
    return KqzCall(Host(), Id::SvrProgramPlaySetMute).Bool();
}

// With no slots, Status returns the host's status unchanged, or -10 with no host.
int32_t CKqzServer::SvrProgramPlayStop() {
    return KqzCall(Host(), Id::SvrProgramPlayStop).Int();
}

int32_t CKqzServer::SvrProgramPlayPause() {
    return KqzCall(Host(), Id::SvrProgramPlayPause).Int();
}

int32_t CKqzServer::SvrGrabBitmap() {
    return KqzCall(Host(), Id::SvrGrabBitmap).Int();
}

int32_t CKqzServer::SvrPaintScreen() {
    return KqzCall(Host(), Id::SvrPaintScreen).Int();
}

int32_t CKqzServer::SvrSwitchProgramList() {
    return KqzCall(Host(), Id::SvrSwitchProgramList).Int();
}

int32_t CKqzServer::SvrSetAVFullScreen() {
    return KqzCall(Host(), Id::SvrSetAVFullScreen).Int();
}

// The x slot carries the 0 in and the host's answer out. Value0 returns that answer when the
// status is not negative, and 0 otherwise.
int32_t CKqzServer::SvrGetReferenceServiceList() {
    return KqzCall(Host(), Id::SvrGetReferenceServiceList, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetSaveDataProxy() {
    return KqzCall(Host(), Id::SvrGetSaveDataProxy, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetMainWnd() {
    return KqzCall(Host(), Id::SvrGetMainWnd, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetPVRprogramInfo() {
    return KqzCall(Host(), Id::SvrGetPVRprogramInfo, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetVedioWnd() {
    return KqzCall(Host(), Id::SvrGetVedioWnd, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetContainWnd() {
    return KqzCall(Host(), Id::SvrGetContainWnd, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetProgramInfo() {
    return KqzCall(Host(), Id::SvrGetProgramInfo, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetProgramListGroup() {
    return KqzCall(Host(), Id::SvrGetProgramListGroup, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetProgramTypeInfoList() {
    return KqzCall(Host(), Id::SvrGetProgramTypeInfoList, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetProgramInfoList() {
    return KqzCall(Host(), Id::SvrGetProgramInfoList, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetAdjustList() {
    return KqzCall(Host(), Id::SvrGetAdjustList, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetAdjustAll() {
    return KqzCall(Host(), Id::SvrGetAdjustAll, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetEPGActiveXWnd() {
    return KqzCall(Host(), Id::SvrGetEPGActiveXWnd, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetCHList() {
    return KqzCall(Host(), Id::SvrGetCHList, {int32_t{0}}).Int();
}

int32_t CKqzServer::SvrGetTypeAr() {
    return KqzCall(Host(), Id::SvrGetTypeAr, {int32_t{0}}).Int();
}

// The T slot starts null. Text returns the host's text when the status is not negative and an
// empty string otherwise; the slot is cleared when the call ends.
plat::WString CKqzServer::SvrGetSkinFolder() {
    return KqzCall(Host(), Id::SvrGetSkinFolder).Text();
}

plat::WString CKqzServer::SvrGetVersion() {
    return KqzCall(Host(), Id::SvrGetVersion).Text();
}

plat::WString CKqzServer::SvrGetBuildTime() {
    return KqzCall(Host(), Id::SvrGetBuildTime).Text();
}

plat::WString CKqzServer::SvrGetAppPath() {
    return KqzCall(Host(), Id::SvrGetAppPath).Text();
}

plat::WString CKqzServer::SvrGetStandardFreqFileName() {
    return KqzCall(Host(), Id::SvrGetStandardFreqFileName).Text();
}

plat::WString CKqzServer::SvrGetInputRecordFile() {
    return KqzCall(Host(), Id::SvrGetInputRecordFile).Text();
}

plat::WString CKqzServer::SvrGetRecordPath() {
    return KqzCall(Host(), Id::SvrGetRecordPath).Text();
}

plat::WString CKqzServer::SvrGetSkinFileName() {
    return KqzCall(Host(), Id::SvrGetSkinFileName).Text();
}

plat::WString CKqzServer::SvrGetWebInfo() {
    return KqzCall(Host(), Id::SvrGetWebInfo).Text();
}

plat::WString CKqzServer::SvrGetUsingModuleName() {
    return KqzCall(Host(), Id::SvrGetUsingModuleName).Text();
}

plat::WString CKqzServer::SvrGetUsingDeviceName() {
    return KqzCall(Host(), Id::SvrGetUsingDeviceName).Text();
}

plat::WString CKqzServer::SvrGetMediaState() {
    return KqzCall(Host(), Id::SvrGetMediaState).Text();
}

plat::WString CKqzServer::SvrGetZoneInfo() {
    return KqzCall(Host(), Id::SvrGetZoneInfo).Text();
}

// Layout "iI": value fills slot 0, and slot 1 starts at 0 and holds the answer. For example,
// status 0 with answer 5 returns 5, and status -4 returns -4.
int32_t CKqzServer::SvrAddOutPID(int32_t value) {
    return KqzCall(Host(), Id::SvrAddOutPID, {value}).Int();
}

int32_t CKqzServer::SvrRemoveOutPID(int32_t value) {
    return KqzCall(Host(), Id::SvrRemoveOutPID, {value}).Int();
}

// A negative host status is returned as the result, so callers cannot tell it from a negative
// answer.
int32_t CKqzServer::SvrKeyDown(int32_t value) {
    return KqzCall(Host(), Id::SvrKeyDown, {value}).Int();
}

int32_t CKqzServer::SvrKeyUp(int32_t value) {
    return KqzCall(Host(), Id::SvrKeyUp, {value}).Int();
}

int32_t CKqzServer::SvrGetDeviceOtherParam(int32_t value) {
    return KqzCall(Host(), Id::SvrGetDeviceOtherParam, {value}).Int();
}

int32_t CKqzServer::SvrGetInputModuleList(int32_t value) {
    return KqzCall(Host(), Id::SvrGetInputModuleList, {value}).Int();
}

int32_t CKqzServer::SvrSetVideoRect(int32_t value) {
    return KqzCall(Host(), Id::SvrSetVideoRect, {value}).Int();
}

int32_t CKqzServer::SvrGetModuleMenuList(int32_t value) {
    return KqzCall(Host(), Id::SvrGetModuleMenuList, {value}).Int();
}

int32_t CKqzServer::SvrGetModuleList(int32_t value) {
    return KqzCall(Host(), Id::SvrGetModuleList, {value}).Int();
}

int32_t CKqzServer::SvrBig2SmallNum(int32_t value) {
    return KqzCall(Host(), Id::SvrBig2SmallNum, {value}).Int();
}

int32_t CKqzServer::SvrSmall2BigNum(int32_t value) {
    return KqzCall(Host(), Id::SvrSmall2BigNum, {value}).Int();
}

bool CKqzServer::SvrStopInputRecord(int32_t value) {
    return KqzCall(Host(), Id::SvrStopInputRecord, {value}).Bool();
}

// In layout "t" the text slot is also the answer slot, but Status returns just the host's status.
int32_t CKqzServer::SvrParserMenu(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrParserMenu, {text}).Int();
}

int32_t CKqzServer::SvrSetInputRecordParam(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrSetInputRecordParam, {text}).Int();
}

int32_t CKqzServer::SvrStopSaveFile(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrStopSaveFile, {text}).Int();
}

int32_t CKqzServer::SvrPlayFile(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrPlayFile, {text}).Int();
}

// Accepted returns true when the host's status is not negative, whatever the host does with the
// text.
bool CKqzServer::SvrProgramPlaySetRecordFile(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrProgramPlaySetRecordFile, {text}).Bool();
}

bool CKqzServer::SvrSetMainWndZOrder(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrSetMainWndZOrder, {text}).Bool();
}

// AlwaysTrue returns true whether or not a host exists or the call succeeds.
bool CKqzServer::SvrPlayASF(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrPlayASF, {text}).Bool();
}

int32_t CKqzServer::SvrAddSystemMenu(plat::WStringView text, int32_t value) {
    return KqzCall(Host(), Id::SvrAddSystemMenu, {text, value}).Int();
}

int32_t CKqzServer::SvrRemoveSystemMenu(plat::WStringView text, int32_t value) {
    return KqzCall(Host(), Id::SvrRemoveSystemMenu, {text, value}).Int();
}

int32_t CKqzServer::SvrGetInputDeviceList(plat::WStringView text, int32_t value) {
    return KqzCall(Host(), Id::SvrGetInputDeviceList, {text, value}).Int();
}

int32_t CKqzServer::SvrGetDataBuff(plat::WStringView text, int32_t value) {
    return KqzCall(Host(), Id::SvrGetDataBuff, {text, value}).Int();
}

int32_t CKqzServer::SvrSetDataBuff(plat::WStringView text, int32_t value) {
    return KqzCall(Host(), Id::SvrSetDataBuff, {text, value}).Int();
}

// value1 and value2 fill slots 0 and 1, and slot 2 holds the answer read by StatusOrValue.
int32_t CKqzServer::SvrAddTSPIDFilter(int32_t value1, int32_t value2) {
    return KqzCall(Host(), Id::SvrAddTSPIDFilter, {value1, value2}).Int();
}

int32_t CKqzServer::SvrRemoveTSPIDFilter(int32_t value1, int32_t value2) {
    return KqzCall(Host(), Id::SvrRemoveTSPIDFilter, {value1, value2}).Int();
}

int32_t CKqzServer::SvrSetTunerDevice(int32_t value1, int32_t value2) {
    return KqzCall(Host(), Id::SvrSetTunerDevice, {value1, value2}).Int();
}

int32_t CKqzServer::SvrSendNotifyMessage(int32_t value1, int32_t value2) {
    return KqzCall(Host(), Id::SvrSendNotifyMessage, {value1, value2}).Int();
}

// Positive on "iiI" is true only when the status is not negative and the answer in slot 2 is above
// 0; with no host it is false.
bool CKqzServer::SvrSendCACmd(int32_t value1, int32_t value2) {
    return KqzCall(Host(), Id::SvrSendCACmd, {value1, value2}).Bool();
}

// Flag on a B slot is true when the host leaves that boolean slot non-zero.
bool CKqzServer::SvrGetPlayFlag() {
    return KqzCall(Host(), Id::SvrGetPlayFlag).Bool();
}

bool CKqzServer::SvrStartTimeShift() {
    return KqzCall(Host(), Id::SvrStartTimeShift).Bool();
}

bool CKqzServer::SvrStopTimeShift() {
    return KqzCall(Host(), Id::SvrStopTimeShift).Bool();
}

bool CKqzServer::SvrProgramIsTimeShift() {
    return KqzCall(Host(), Id::SvrProgramIsTimeShift).Bool();
}

int32_t CKqzServer::SvrSystemSetting(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrSystemSetting, {text}).Int();
}

int32_t CKqzServer::SvrLoadSkin(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrLoadSkin, {text}).Int();
}

bool CKqzServer::SvrLoadModuleFromFile(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrLoadModuleFromFile, {text}).Bool();
}

bool CKqzServer::SvrLoadModuleFromDir(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrLoadModuleFromDir, {text}).Bool();
}

// The bool fills the b slot; Accepted looks only at the status.
bool CKqzServer::SvrSendFullScreen(bool flag) {
    return KqzCall(Host(), Id::SvrSendFullScreen, {flag}).Bool();
}

bool CKqzServer::SvrSetFullScreenZOrder(bool flag) {
    return KqzCall(Host(), Id::SvrSetFullScreenZOrder, {flag}).Bool();
}

// Texts fill slots 0 to 2 and value fills slot 3, which uses all four slots KqzCall holds
// (kMaxSlots).
int32_t CKqzServer::SvrProgramPlayFour(plat::WStringView text1, plat::WStringView text2,
                                       plat::WStringView text3, int32_t value) {
    return KqzCall(Host(), Id::SvrProgramPlayFour, {text1, text2, text3, value}).Int();
}

int32_t CKqzServer::SvrStartSaveFileEX(plat::WStringView text1, plat::WStringView text2,
                                       plat::WStringView text3, int32_t value) {
    return KqzCall(Host(), Id::SvrStartSaveFileEX, {text1, text2, text3, value}).Int();
}

// Three argument slots and no result slot, so Status returns just the host's status.
int32_t CKqzServer::SvrStopSaveFileEX(plat::WStringView text1, plat::WStringView text2,
                                      int32_t value) {
    return KqzCall(Host(), Id::SvrStopSaveFileEX, {text1, text2, value}).Int();
}

int32_t CKqzServer::SvrProgramStopFour(plat::WStringView text1, plat::WStringView text2,
                                       int32_t value) {
    return KqzCall(Host(), Id::SvrProgramStopFour, {text1, text2, value}).Int();
}

// The date fills a d slot, which the host only reads; Status returns its status, or -10 without a
// host.
int32_t CKqzServer::SvrSetSystemTime(plat::com::DATE date) {
    return KqzCall(Host(), Id::SvrSetSystemTime, {date}).Int();
}

// The record sets slot 1, the text slot, as the answer slot, so Positive is computed from that
// slot rather than from the integer in slot 0.
bool CKqzServer::SvrAddSystemHelpID(int32_t value, plat::WStringView text) {
    return KqzCall(Host(), Id::SvrAddSystemHelpID, {value, text}).Bool();
}

bool CKqzServer::SvrRemoveSystemHelpID(int32_t value, plat::WStringView text) {
    return KqzCall(Host(), Id::SvrRemoveSystemHelpID, {value, text}).Bool();
}

int32_t CKqzServer::SvrAddTableIDFilter(int32_t value1, int32_t value2, int32_t value3) {
    return KqzCall(Host(), Id::SvrAddTableIDFilter, {value1, value2, value3}).Int();
}

int32_t CKqzServer::SvrRemoveTableIDFilter(int32_t value1, int32_t value2, int32_t value3) {
    return KqzCall(Host(), Id::SvrRemoveTableIDFilter, {value1, value2, value3}).Int();
}

bool CKqzServer::SvrSetPlayFlag(bool flag) {
    return KqzCall(Host(), Id::SvrSetPlayFlag, {flag}).Bool();
}

bool CKqzServer::SvrSetTVWallMode(bool flag) {
    return KqzCall(Host(), Id::SvrSetTVWallMode, {flag}).Bool();
}

// Layout "tt" has no result slot, so Status returns the host's status, or -10 without a host.
int32_t CKqzServer::SvrStartSaveFile(plat::WStringView text1, plat::WStringView text2) {
    return KqzCall(Host(), Id::SvrStartSaveFile, {text1, text2}).Int();
}

bool CKqzServer::SvrSelectDevice(plat::WStringView text1, plat::WStringView text2) {
    return KqzCall(Host(), Id::SvrSelectDevice, {text1, text2}).Bool();
}

// The text argument fills slot 0 and the T slot at index 1 receives the answer; the result is an
// empty string on failure or with no host.
plat::WString CKqzServer::SvrGetLanguageInfo(plat::WStringView text) {
    return KqzCall(Host(), Id::SvrGetLanguageInfo, {text}).Text();
}

// Three integer argument slots with Status give the host's status, or -10 without a host.
int32_t CKqzServer::SvrCASetProgramPlay(int32_t value1, int32_t value2, int32_t value3) {
    return KqzCall(Host(), Id::SvrCASetProgramPlay, {value1, value2, value3}).Int();
}

int32_t CKqzServer::SvrProgramPlayItemEx(int32_t value) {
    return KqzCall(Host(), Id::SvrProgramPlayItemEx, {value}).Int();
}

// With "Iii", value1 and value2 fill slots 1 and 2, and slot 0 carries the answer, which becomes 0
// on failure or with no host.
int32_t CKqzServer::SvrProgramTVFour(int32_t value1, int32_t value2) {
    return KqzCall(Host(), Id::SvrProgramTVFour, {value1, value2}).Int();
}
