// CKqzServer: the plug-in's host-service proxy and its only logging path.
// It holds the host's command object (kqz_host.h) and offers one wrapper
// per host command: the wrapper packs its arguments into variant slots,
// runs the command by name and turns the answer into its result. There are
// 177 wrappers for 176 command names ("SvrSetAudioBalance" twice: with an
// argument it sets the balance, without one it asks for it).
//
// Without a host every wrapper returns at once with its no-host result:
// -10 for a status, the default of a value (0, or -1), false, an empty
// text, 1970-01-01 for a date. In this system the tuning library passes no
// host, so no command ever leaves the plug-in.
//
// One instance per process: GetInstance makes it on first use, the input
// module stores the host with SetHost before any command and deletes the
// instance with DeleteInstance when it goes. The wrappers take no lock and
// run on whichever thread calls them.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/codepage.h"
#include "platform/ui/types.h"
#include "tunerinput/kqz_host.h"

class CKqzServer {
public:
    // The status a wrapper reports when there is no host.
    static constexpr int32_t kNoHost = -10;

    CKqzServer();
    virtual ~CKqzServer();
    CKqzServer(const CKqzServer&) = delete;
    CKqzServer& operator=(const CKqzServer&) = delete;

    static CKqzServer* GetInstance();
    static void DeleteInstance();

    // Not owned; null until the module receives a host.
    void SetHost(CKqzHost* host) { m_pHost = host; }
    CKqzHost* GetHost() const { return m_pHost; }

    // One integer result slot.
    int32_t SvrGetBuildID();
    int32_t SvrIsVolumeMute();
    int32_t SvrIsTimeShift();
    int32_t SvrGetVolume();
    int32_t SvrProgramPlayGetSelItem();
    int32_t SvrGetDeviceFreq();
    int32_t SvrGetDeviceType();
    int32_t SvrGetSignalStrength();
    int32_t SvrGetInfraredKeyValue();
    int32_t SvrGetSignalQuality();
    int32_t SvrGetErrorRate();
    int32_t SvrGetMaxErrorRate();
    int32_t SvrGetMinErrorRate();
    int32_t SvrGetLogLevel();
    int32_t SvrGetTimeZone();
    int32_t SvrProgramPlayGetPlayingItem();
    int32_t SvrSetAudioBalance();
    int32_t SvrGetPlayPostion();
    int32_t SvrGetDefaultLanguage();
    bool SvrHasCA();
    bool SvrClearHardBuff();
    bool SvrClearSoftBuff();
    bool SvrIsLocked();
    bool SvrStartMoniter();
    bool SvrStartInputRecord();
    bool SvrIsInputRecording();
    bool SvrProgramPlayStartRecord();
    bool SvrProgramPlayStopRecord();
    bool SvrProgramPlayOnlyStopRecord();
    bool SvrProgramPlayIsRecording();
    bool SvrProgramPlayIsPlaying();
    bool SvrProgramPlayIsPause();
    bool SvrProgramPlayIsStop();
    int32_t SvrGetProgListDisplayState();
    bool SvrGetPVRRecordState();
    bool SvrDeletePVR();
    bool SvrGetTVWallMode();

    // One integer argument.
    int32_t SvrSetMPEFilter(int32_t value);
    int32_t SvrSetVedioWnd(int32_t value);
    int32_t SvrVedioSizeChanged(int32_t value);
    int32_t SvrProgramPlaySetVolume(int32_t value);
    int32_t SvrSetAudioLanguage(int32_t value);
    int32_t SvrSetDefaultAudioLanguage(int32_t value);
    int32_t SvrSetMainWndSize(int32_t value);
    // The host answers with the address of its rectangle, which is copied.
    int32_t SvrGetVideoSize(plat::ui::Rect& rect);
    void SvrSetMaxErrorRate(int32_t value);
    void SvrSetMinErrorRate(int32_t value);
    void SvrSetLogLevel(int32_t value);
    void SvrSetTimeZone(int32_t value);
    void SvrSetAudioBalance(int32_t value);
    void SvrSeekTo(int32_t value);
    void SvrProcessCAMessage(int32_t value);
    void SvrOpenSysHelp(int32_t value);
    void SvrSetvedioScale(int32_t value);
    void SvrSetPVRNum(int32_t value);
    void SvrSelectProgramItemChange(int32_t value);
    void SvrSelDisplayProgramItem(int32_t value);
    void SvrLockPlay(int32_t value);
    bool SvrStopMoniter(int32_t value);
    bool SvrProgramPlaySelectProgram(int32_t value);
    bool SvrSetProgramDisplayState(int32_t value);
    int32_t SvrSetMainWnd(int32_t value);
    int32_t SvrSetEPGWnd(int32_t value);
    int32_t SvrSetCHList(int32_t value);
    int32_t SvrSetTypeAr(int32_t value);
    bool SvrSetTVWallChildWndFull(int32_t value);

    // No slots.
    void SvrTrackRButtonMenu();
    void SvrOpenRecordFile();
    void SvrSetOsdFlag();
    void SvrLoaderUSB();
    void SvrUninstallDiscardPID();
    void SvrProgramRollback();
    void SvrDeviceRollback();
    void SvrClickLeftButton();
    void SvrClickRightButton();
    void SvrTest();
    int32_t SvrSaveDataSaveProxy();
    int32_t SvrExitSystem();
    bool SaveProgramInfo();
    bool SvrProgramListChanged();
    bool SvrProgramPlayPlayProgram();
    bool SvrProgramPlaySetMute();
    int32_t SvrProgramPlayStop();
    int32_t SvrProgramPlayPause();
    int32_t SvrGrabBitmap();
    int32_t SvrPaintScreen();
    int32_t SvrSwitchProgramList();
    int32_t SvrSetAVFullScreen();

    // One integer slot carrying the wrapper's value in, the answer out.
    int32_t SvrGetReferenceServiceList();
    int32_t SvrGetSaveDataProxy();
    int32_t SvrGetMainWnd();
    int32_t SvrGetPVRprogramInfo();
    int32_t SvrGetVedioWnd();
    int32_t SvrGetContainWnd();
    int32_t SvrGetProgramInfo();
    int32_t SvrGetProgramListGroup();
    int32_t SvrGetProgramTypeInfoList();
    int32_t SvrGetProgramInfoList();
    int32_t SvrGetAdjustList();
    int32_t SvrGetAdjustAll();
    int32_t SvrGetEPGActiveXWnd();
    int32_t SvrGetCHList();
    int32_t SvrGetTypeAr();
    // Passes the address of its argument; always 0.
    int32_t SvrDropFiles(int32_t value);

    // One text result slot.
    plat::WString SvrGetSkinFolder();
    plat::WString SvrGetVersion();
    plat::WString SvrGetBuildTime();
    plat::WString SvrGetAppPath();
    plat::WString SvrGetStandardFreqFileName();
    plat::WString SvrGetInputRecordFile();
    plat::WString SvrGetRecordPath();
    plat::WString SvrGetSkinFileName();
    plat::WString SvrGetWebInfo();
    plat::WString SvrGetUsingModuleName();
    plat::WString SvrGetUsingDeviceName();
    plat::WString SvrGetMediaState();
    plat::WString SvrGetZoneInfo();

    // One integer argument, then an integer result slot.
    int32_t SvrAddOutPID(int32_t value);
    int32_t SvrRemoveOutPID(int32_t value);
    int32_t SvrKeyDown(int32_t value);
    int32_t SvrKeyUp(int32_t value);
    int32_t SvrGetDeviceOtherParam(int32_t value);
    int32_t SvrGetInputModuleList(int32_t value);
    int32_t SvrSetVideoRect(int32_t value);
    int32_t SvrGetModuleMenuList(int32_t value);
    int32_t SvrGetModuleList(int32_t value);
    int32_t SvrBig2SmallNum(int32_t value);
    int32_t SvrSmall2BigNum(int32_t value);
    bool SvrStopInputRecord(int32_t value);

    // One text argument.
    int32_t SvrParserMenu(plat::WStringView text);
    int32_t SvrSetInputRecordParam(plat::WStringView text);
    int32_t SvrStopSaveFile(plat::WStringView text);
    int32_t SvrPlayFile(plat::WStringView text);
    bool SvrProgramPlaySetRecordFile(plat::WStringView text);
    bool SvrSetMainWndZOrder(plat::WStringView text);
    bool SvrPlayASF(plat::WStringView text);

    // A text argument, an integer argument, then an integer result slot.
    int32_t SvrAddSystemMenu(plat::WStringView text, int32_t value);
    int32_t SvrRemoveSystemMenu(plat::WStringView text, int32_t value);
    int32_t SvrGetInputDeviceList(plat::WStringView text, int32_t value);
    int32_t SvrGetDataBuff(plat::WStringView text, int32_t value);
    int32_t SvrSetDataBuff(plat::WStringView text, int32_t value);

    // Two integer arguments, then an integer result slot.
    int32_t SvrAddTSPIDFilter(int32_t value1, int32_t value2);
    int32_t SvrRemoveTSPIDFilter(int32_t value1, int32_t value2);
    int32_t SvrSetTunerDevice(int32_t value1, int32_t value2);
    int32_t SvrSendNotifyMessage(int32_t value1, int32_t value2);
    bool SvrSendCACmd(int32_t value1, int32_t value2);

    // One boolean result slot.
    bool SvrGetPlayFlag();
    bool SvrStartTimeShift();
    bool SvrStopTimeShift();
    bool SvrProgramIsTimeShift();

    // A text argument, then an integer result slot.
    int32_t SvrSystemSetting(plat::WStringView text);
    int32_t SvrLoadSkin(plat::WStringView text);
    bool SvrLoadModuleFromFile(plat::WStringView text);
    bool SvrLoadModuleFromDir(plat::WStringView text);

    // One boolean argument.
    bool SvrSendFullScreen(bool flag);
    bool SvrSetFullScreenZOrder(bool flag);

    // Three text arguments and an integer argument.
    int32_t SvrProgramPlayFour(plat::WStringView text1, plat::WStringView text2,
                               plat::WStringView text3, int32_t value);
    int32_t SvrStartSaveFileEX(plat::WStringView text1, plat::WStringView text2,
                               plat::WStringView text3, int32_t value);

    // Two text arguments and an integer argument.
    int32_t SvrStopSaveFileEX(plat::WStringView text1, plat::WStringView text2, int32_t value);
    int32_t SvrProgramStopFour(plat::WStringView text1, plat::WStringView text2, int32_t value);

    // One date slot.
    // The host's date, else 1970-01-01 00:00:00.
    plat::com::DATE SvrGetSystemTime();
    int32_t SvrSetSystemTime(plat::com::DATE date);

    // An integer argument and a text argument; the answer in the text slot.
    bool SvrAddSystemHelpID(int32_t value, plat::WStringView text);
    bool SvrRemoveSystemHelpID(int32_t value, plat::WStringView text);

    // Three integer arguments, then an integer result slot.
    int32_t SvrAddTableIDFilter(int32_t value1, int32_t value2, int32_t value3);
    int32_t SvrRemoveTableIDFilter(int32_t value1, int32_t value2, int32_t value3);

    // The groups of one wrapper each.
    bool SvrSetPlayFlag(bool flag);
    bool SvrSetTVWallMode(bool flag);
    int32_t SvrStartSaveFile(plat::WStringView text1, plat::WStringView text2);
    bool SvrSelectDevice(plat::WStringView text1, plat::WStringView text2);
    plat::WString SvrGetLanguageInfo(plat::WStringView text);
    // Sends a message whose level is below the host's log level: formatted
    // with glibc's wide printf (%ls for wide texts, %s for narrow ones), cut
    // to 511 characters. Without a host nothing is formatted.
    void SvrLogMessage(int32_t level, const wchar_t* format, ...);
    // Both dates go in and are replaced by the answer.
    bool SvrGetBeginAndEndTime(plat::com::DATE& begin, plat::com::DATE& end);
    int32_t SvrCASetProgramPlay(int32_t value1, int32_t value2, int32_t value3);
    int32_t SvrProgramPlayItemEx(int32_t value);
    int32_t SvrProgramTVFour(int32_t value1, int32_t value2);
    // The code goes in and is replaced by the answer.
    bool SvrGetCACmd(int32_t& code, int32_t value);

private:
    CKqzHost* Host() const { return m_pHost.load(); }

    std::atomic<CKqzHost*> m_pHost{nullptr};
};
