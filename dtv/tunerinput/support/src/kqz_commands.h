// The host-command table of CKqzServer: one record per wrapper, giving the
// command's name, the slots its wrapper passes, how the wrapper turns the
// answer into its result, and the slot that holds the answer.
//
// Slot layouts are strings, one letter per slot in slot order:
//   i  integer argument (VT_I4)          I  integer result slot, starts at 0
//   x  integer in, answer out            a  address, pointer-sized
//   t  text argument (VT_BSTR)           T  text result slot, starts null
//   d  date argument (VT_DATE)           D  date in, answer out
//   b  boolean argument (VT_BOOL)        B  boolean result slot, starts at 0
// Arguments fill the lower-case slots and D, in slot order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tunerinput_detail {

enum class Convention : uint8_t {
    StatusOrValue,   // -10 without a host; a negative status; else the answer
    Status,          // -10 without a host; else the status
    StatusOrMinus1,  // -1 without a host; else the status
    Value0,          // the answer when the status is not negative; else 0
    ValueMinus1,     // the answer when the status is not negative; else -1
    Positive,        // true when StatusOrValue is above 0
    Accepted,        // true when there is a host and its status is not negative
    Flag,            // true when the answer slot is non-zero after the call
    NonZero,         // true when there is a host and its status is non-zero
    AlwaysTrue,      // true
    AlwaysZero,      // 0
    Text,            // the answer's text when the status is not negative; else empty
    Date,            // the answer's date when the status is not negative; else 1970-01-01
    Nothing,         // no result
};

inline constexpr int8_t kLastSlot = -1;

struct KqzCommand {
    const char16_t* name;
    std::string_view layout;
    Convention convention;
    int8_t answerSlot;  // kLastSlot: the last slot

    size_t AnswerIndex() const {
        return answerSlot == kLastSlot ? layout.size() - 1 : static_cast<size_t>(answerSlot);
    }
};

// X(id, layout, convention, answer slot) for a wrapper named as its command;
// N(id, name, ...) for the one whose name another wrapper has too.
#define KQZ_COMMANDS(X, N)                                                           \
    /* One integer result slot */                                                    \
    X(SvrGetBuildID, "I", Value0, kLastSlot)                                         \
    X(SvrIsVolumeMute, "I", Value0, kLastSlot)                                       \
    X(SvrIsTimeShift, "I", Value0, kLastSlot)                                        \
    X(SvrGetVolume, "I", Value0, kLastSlot)                                          \
    X(SvrProgramPlayGetSelItem, "I", Value0, kLastSlot)                              \
    X(SvrGetDeviceFreq, "I", StatusOrValue, kLastSlot)                               \
    X(SvrGetDeviceType, "I", StatusOrValue, kLastSlot)                               \
    X(SvrGetSignalStrength, "I", StatusOrValue, kLastSlot)                           \
    X(SvrGetInfraredKeyValue, "I", StatusOrValue, kLastSlot)                         \
    X(SvrGetSignalQuality, "I", StatusOrValue, kLastSlot)                            \
    X(SvrGetErrorRate, "I", StatusOrValue, kLastSlot)                                \
    X(SvrGetMaxErrorRate, "I", StatusOrValue, kLastSlot)                             \
    X(SvrGetMinErrorRate, "I", StatusOrValue, kLastSlot)                             \
    X(SvrGetLogLevel, "I", StatusOrValue, kLastSlot)                                 \
    X(SvrGetTimeZone, "I", StatusOrValue, kLastSlot)                                 \
    X(SvrProgramPlayGetPlayingItem, "I", StatusOrValue, kLastSlot)                   \
    N(SvrSetAudioBalanceQuery, u"SvrSetAudioBalance", "I", StatusOrValue, kLastSlot) \
    X(SvrGetPlayPostion, "I", StatusOrValue, kLastSlot)                              \
    X(SvrGetDefaultLanguage, "I", StatusOrValue, kLastSlot)                          \
    X(SvrHasCA, "I", Positive, kLastSlot)                                            \
    X(SvrClearHardBuff, "I", Positive, kLastSlot)                                    \
    X(SvrClearSoftBuff, "I", Positive, kLastSlot)                                    \
    X(SvrIsLocked, "I", Positive, kLastSlot)                                         \
    X(SvrStartMoniter, "I", Positive, kLastSlot)                                     \
    X(SvrStartInputRecord, "I", Positive, kLastSlot)                                 \
    X(SvrIsInputRecording, "I", Positive, kLastSlot)                                 \
    X(SvrProgramPlayStartRecord, "I", Positive, kLastSlot)                           \
    X(SvrProgramPlayStopRecord, "I", Positive, kLastSlot)                            \
    X(SvrProgramPlayOnlyStopRecord, "I", Positive, kLastSlot)                        \
    X(SvrProgramPlayIsRecording, "I", Positive, kLastSlot)                           \
    X(SvrProgramPlayIsPlaying, "I", Positive, kLastSlot)                             \
    X(SvrProgramPlayIsPause, "I", Positive, kLastSlot)                               \
    X(SvrProgramPlayIsStop, "I", Positive, kLastSlot)                                \
    X(SvrGetProgListDisplayState, "I", ValueMinus1, kLastSlot)                       \
    X(SvrGetPVRRecordState, "I", Flag, kLastSlot)                                    \
    X(SvrDeletePVR, "I", Flag, kLastSlot)                                            \
    X(SvrGetTVWallMode, "I", Flag, kLastSlot)                                        \
    /* One integer argument */                                                       \
    X(SvrSetMPEFilter, "i", Status, kLastSlot)                                       \
    X(SvrSetVedioWnd, "i", Status, kLastSlot)                                        \
    X(SvrVedioSizeChanged, "i", Status, kLastSlot)                                   \
    X(SvrProgramPlaySetVolume, "i", Status, kLastSlot)                               \
    X(SvrSetAudioLanguage, "i", Status, kLastSlot)                                   \
    X(SvrSetDefaultAudioLanguage, "i", Status, kLastSlot)                            \
    X(SvrSetMainWndSize, "i", Status, kLastSlot)                                     \
    X(SvrGetVideoSize, "a", Status, 0)                                               \
    X(SvrSetMaxErrorRate, "i", Nothing, kLastSlot)                                   \
    X(SvrSetMinErrorRate, "i", Nothing, kLastSlot)                                   \
    X(SvrSetLogLevel, "i", Nothing, kLastSlot)                                       \
    X(SvrSetTimeZone, "i", Nothing, kLastSlot)                                       \
    X(SvrSetAudioBalance, "i", Nothing, kLastSlot)                                   \
    X(SvrSeekTo, "i", Nothing, kLastSlot)                                            \
    X(SvrProcessCAMessage, "i", Nothing, kLastSlot)                                  \
    X(SvrOpenSysHelp, "i", Nothing, kLastSlot)                                       \
    X(SvrSetvedioScale, "i", Nothing, kLastSlot)                                     \
    X(SvrSetPVRNum, "i", Nothing, kLastSlot)                                         \
    X(SvrSelectProgramItemChange, "i", Nothing, kLastSlot)                           \
    X(SvrSelDisplayProgramItem, "i", Nothing, kLastSlot)                             \
    X(SvrLockPlay, "i", Nothing, kLastSlot)                                          \
    X(SvrStopMoniter, "i", Accepted, kLastSlot)                                      \
    X(SvrProgramPlaySelectProgram, "i", Accepted, kLastSlot)                         \
    X(SvrSetProgramDisplayState, "i", Accepted, kLastSlot)                           \
    X(SvrSetMainWnd, "i", StatusOrValue, kLastSlot)                                  \
    X(SvrSetEPGWnd, "i", StatusOrValue, kLastSlot)                                   \
    X(SvrSetCHList, "i", StatusOrValue, kLastSlot)                                   \
    X(SvrSetTypeAr, "i", StatusOrValue, kLastSlot)                                   \
    X(SvrSetTVWallChildWndFull, "i", NonZero, kLastSlot)                             \
    /* No slots */                                                                   \
    X(SvrTrackRButtonMenu, "", Nothing, kLastSlot)                                   \
    X(SvrOpenRecordFile, "", Nothing, kLastSlot)                                     \
    X(SvrSetOsdFlag, "", Nothing, kLastSlot)                                         \
    X(SvrLoaderUSB, "", Nothing, kLastSlot)                                          \
    X(SvrUninstallDiscardPID, "", Nothing, kLastSlot)                                \
    X(SvrProgramRollback, "", Nothing, kLastSlot)                                    \
    X(SvrDeviceRollback, "", Nothing, kLastSlot)                                     \
    X(SvrClickLeftButton, "", Nothing, kLastSlot)                                    \
    X(SvrClickRightButton, "", Nothing, kLastSlot)                                   \
    X(SvrTest, "", Nothing, kLastSlot)                                               \
    X(SvrSaveDataSaveProxy, "", StatusOrMinus1, kLastSlot)                           \
    X(SvrExitSystem, "", StatusOrMinus1, kLastSlot)                                  \
    X(SaveProgramInfo, "", Accepted, kLastSlot)                                      \
    X(SvrProgramListChanged, "", Accepted, kLastSlot)                                \
    X(SvrProgramPlayPlayProgram, "", Accepted, kLastSlot)                            \
    X(SvrProgramPlaySetMute, "", Accepted, kLastSlot)                                \
    X(SvrProgramPlayStop, "", Status, kLastSlot)                                     \
    X(SvrProgramPlayPause, "", Status, kLastSlot)                                    \
    X(SvrGrabBitmap, "", Status, kLastSlot)                                          \
    X(SvrPaintScreen, "", Status, kLastSlot)                                         \
    X(SvrSwitchProgramList, "", Status, kLastSlot)                                   \
    X(SvrSetAVFullScreen, "", Status, kLastSlot)                                     \
    /* One integer slot carrying the wrapper's value in, the answer out */           \
    X(SvrGetReferenceServiceList, "x", Value0, kLastSlot)                            \
    X(SvrGetSaveDataProxy, "x", Value0, kLastSlot)                                   \
    X(SvrGetMainWnd, "x", Value0, kLastSlot)                                         \
    X(SvrGetPVRprogramInfo, "x", Value0, kLastSlot)                                  \
    X(SvrGetVedioWnd, "x", Value0, kLastSlot)                                        \
    X(SvrGetContainWnd, "x", Value0, kLastSlot)                                      \
    X(SvrGetProgramInfo, "x", Value0, kLastSlot)                                     \
    X(SvrGetProgramListGroup, "x", Value0, kLastSlot)                                \
    X(SvrGetProgramTypeInfoList, "x", Value0, kLastSlot)                             \
    X(SvrGetProgramInfoList, "x", Value0, kLastSlot)                                 \
    X(SvrGetAdjustList, "x", Value0, kLastSlot)                                      \
    X(SvrGetAdjustAll, "x", Value0, kLastSlot)                                       \
    X(SvrGetEPGActiveXWnd, "x", Value0, kLastSlot)                                   \
    X(SvrGetCHList, "x", Value0, kLastSlot)                                          \
    X(SvrGetTypeAr, "x", Value0, kLastSlot)                                          \
    X(SvrDropFiles, "a", AlwaysZero, kLastSlot)                                      \
    /* One text result slot */                                                       \
    X(SvrGetSkinFolder, "T", Text, kLastSlot)                                        \
    X(SvrGetVersion, "T", Text, kLastSlot)                                           \
    X(SvrGetBuildTime, "T", Text, kLastSlot)                                         \
    X(SvrGetAppPath, "T", Text, kLastSlot)                                           \
    X(SvrGetStandardFreqFileName, "T", Text, kLastSlot)                              \
    X(SvrGetInputRecordFile, "T", Text, kLastSlot)                                   \
    X(SvrGetRecordPath, "T", Text, kLastSlot)                                        \
    X(SvrGetSkinFileName, "T", Text, kLastSlot)                                      \
    X(SvrGetWebInfo, "T", Text, kLastSlot)                                           \
    X(SvrGetUsingModuleName, "T", Text, kLastSlot)                                   \
    X(SvrGetUsingDeviceName, "T", Text, kLastSlot)                                   \
    X(SvrGetMediaState, "T", Text, kLastSlot)                                        \
    X(SvrGetZoneInfo, "T", Text, kLastSlot)                                          \
    /* One integer argument, then an integer result slot */                          \
    X(SvrAddOutPID, "iI", StatusOrValue, kLastSlot)                                  \
    X(SvrRemoveOutPID, "iI", StatusOrValue, kLastSlot)                               \
    X(SvrKeyDown, "iI", StatusOrValue, kLastSlot)                                    \
    X(SvrKeyUp, "iI", StatusOrValue, kLastSlot)                                      \
    X(SvrGetDeviceOtherParam, "iI", StatusOrValue, kLastSlot)                        \
    X(SvrGetInputModuleList, "iI", StatusOrValue, kLastSlot)                         \
    X(SvrSetVideoRect, "iI", StatusOrValue, kLastSlot)                               \
    X(SvrGetModuleMenuList, "iI", StatusOrValue, kLastSlot)                          \
    X(SvrGetModuleList, "iI", StatusOrValue, kLastSlot)                              \
    X(SvrBig2SmallNum, "iI", StatusOrValue, kLastSlot)                               \
    X(SvrSmall2BigNum, "iI", StatusOrValue, kLastSlot)                               \
    X(SvrStopInputRecord, "iI", Accepted, kLastSlot)                                 \
    /* One text argument */                                                          \
    X(SvrParserMenu, "t", Status, kLastSlot)                                         \
    X(SvrSetInputRecordParam, "t", Status, kLastSlot)                                \
    X(SvrStopSaveFile, "t", Status, kLastSlot)                                       \
    X(SvrPlayFile, "t", Status, kLastSlot)                                           \
    X(SvrProgramPlaySetRecordFile, "t", Accepted, kLastSlot)                         \
    X(SvrSetMainWndZOrder, "t", Accepted, kLastSlot)                                 \
    X(SvrPlayASF, "t", AlwaysTrue, kLastSlot)                                        \
    /* A text argument, an integer argument, then an integer result slot */          \
    X(SvrAddSystemMenu, "tiI", StatusOrValue, kLastSlot)                             \
    X(SvrRemoveSystemMenu, "tiI", StatusOrValue, kLastSlot)                          \
    X(SvrGetInputDeviceList, "tiI", StatusOrValue, kLastSlot)                        \
    X(SvrGetDataBuff, "tiI", StatusOrValue, kLastSlot)                               \
    X(SvrSetDataBuff, "tiI", StatusOrValue, kLastSlot)                               \
    /* Two integer arguments, then an integer result slot */                         \
    X(SvrAddTSPIDFilter, "iiI", StatusOrValue, kLastSlot)                            \
    X(SvrRemoveTSPIDFilter, "iiI", StatusOrValue, kLastSlot)                         \
    X(SvrSetTunerDevice, "iiI", StatusOrValue, kLastSlot)                            \
    X(SvrSendNotifyMessage, "iiI", StatusOrValue, kLastSlot)                         \
    X(SvrSendCACmd, "iiI", Positive, kLastSlot)                                      \
    /* One boolean result slot */                                                    \
    X(SvrGetPlayFlag, "B", Flag, kLastSlot)                                          \
    X(SvrStartTimeShift, "B", Flag, kLastSlot)                                       \
    X(SvrStopTimeShift, "B", Flag, kLastSlot)                                        \
    X(SvrProgramIsTimeShift, "B", Flag, kLastSlot)                                   \
    /* A text argument, then an integer result slot */                               \
    X(SvrSystemSetting, "tI", StatusOrValue, 0)                                      \
    X(SvrLoadSkin, "tI", StatusOrValue, 0)                                           \
    X(SvrLoadModuleFromFile, "tI", Positive, kLastSlot)                              \
    X(SvrLoadModuleFromDir, "tI", Positive, kLastSlot)                               \
    /* One boolean argument */                                                       \
    X(SvrSendFullScreen, "b", Accepted, kLastSlot)                                   \
    X(SvrSetFullScreenZOrder, "b", Accepted, kLastSlot)                              \
    /* Three text arguments and an integer argument */                               \
    X(SvrProgramPlayFour, "ttti", Status, kLastSlot)                                 \
    X(SvrStartSaveFileEX, "ttti", Status, kLastSlot)                                 \
    /* Two text arguments and an integer argument */                                 \
    X(SvrStopSaveFileEX, "tti", Status, kLastSlot)                                   \
    X(SvrProgramStopFour, "tti", Status, kLastSlot)                                  \
    /* One date slot */                                                              \
    X(SvrGetSystemTime, "D", Date, kLastSlot)                                        \
    X(SvrSetSystemTime, "d", Status, kLastSlot)                                      \
    /* An integer argument and a text argument; the answer in the text slot */       \
    X(SvrAddSystemHelpID, "it", Positive, 1)                                         \
    X(SvrRemoveSystemHelpID, "it", Positive, 1)                                      \
    /* Three integer arguments, then an integer result slot */                       \
    X(SvrAddTableIDFilter, "iiiI", StatusOrValue, kLastSlot)                         \
    X(SvrRemoveTableIDFilter, "iiiI", StatusOrValue, kLastSlot)                      \
    /* The groups of one wrapper each */                                             \
    X(SvrSetPlayFlag, "b", Accepted, kLastSlot)                                      \
    X(SvrSetTVWallMode, "bI", Accepted, kLastSlot)                                   \
    X(SvrStartSaveFile, "tt", Status, kLastSlot)                                     \
    X(SvrSelectDevice, "ttI", Positive, kLastSlot)                                   \
    X(SvrGetLanguageInfo, "tT", Text, kLastSlot)                                     \
    X(SvrLogMessage, "ti", Nothing, kLastSlot)                                       \
    X(SvrGetBeginAndEndTime, "DDI", Positive, kLastSlot)                             \
    X(SvrCASetProgramPlay, "iii", Status, kLastSlot)                                 \
    X(SvrProgramPlayItemEx, "Ii", Value0, 0)                                         \
    X(SvrProgramTVFour, "Iii", Value0, 0)                                            \
    X(SvrGetCACmd, "xiI", Positive, kLastSlot)

enum class KqzCommandId : uint16_t {
#define KQZ_ID(id, ...) id,
    KQZ_COMMANDS(KQZ_ID, KQZ_ID)
#undef KQZ_ID
};

// Every record, in the order of KqzCommandId.
std::span<const KqzCommand> KqzCommands();

inline const KqzCommand& KqzCommandOf(KqzCommandId id) {
    return KqzCommands()[static_cast<size_t>(id)];
}

}  // namespace tunerinput_detail
