// The host-service proxy: its command table, every wrapper without a host,
// the slots and answer slot of one wrapper per group and of every wrapper
// that differs from its group, failing hosts, and logging.
#include "tunerinput/kqz_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kqz_commands.h"

namespace {

using tunerinput_detail::KqzCommands;

// Each Show overload turns one result type into the text the tables compare, so int, bool, text
// and date wrappers share one column; text is quoted, so an empty answer reads as two quote marks.
std::string Show(int32_t value) {
    return std::to_string(value);
}
std::string Show(bool value) {
    return value ? "true" : "false";
}
std::string Show(const plat::WString& text) {
    return "\"" + plat::Utf16ToUtf8(text) + "\"";
}
// %.10g drops trailing zeros, so 25569, 40000.5 and 40000.25 print exactly as the expected strings
// write them.
std::string Show(double date) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", date);
    return text;
}

// One slot as the host sees it: "I4 7", "BSTR \"x\"", "BSTR null",
// "DATE 25569", "BOOL 1", "I8 &" (an address).
std::string Describe(const plat::com::Variant& slot) {
    switch (slot.vt) {
        case plat::com::VT_I4:
            return "I4 " + std::to_string(slot.lVal);
        case plat::com::VT_BSTR:
            // A null string shows as BSTR null, apart from an empty string; text answer slots go
            // out null, as the recorded SvrGetVersion call shows.
            return slot.bstrVal == nullptr
                       ? "BSTR null"
                       : "BSTR " + Show(plat::WString(plat::com::BstrView(slot.bstrVal)));
        case plat::com::VT_DATE:
            return "DATE " + Show(slot.date);
        case plat::com::VT_BOOL:
            // The raw short is shown, so "BOOL 1" in an expected call pins down the value the
            // proxy stores for true.
            return "BOOL " + std::to_string(slot.boolVal);
        case plat::com::VT_I8:
            // Only whether the address is zero is shown, since a real address differs from run to
            // run.
            return slot.llVal != 0 ? "I8 &" : "I8 null";
        default:
            // Any other type prints as its number, so an unexpected slot type makes the comparison
            // fail with a readable message.
            return "vt " + std::to_string(slot.vt);
    }
}

// A host that records each command as "Name(slot, slot)" and answers
// through `answer`, which may write into the slots; its status is `status`.
class FakeHost : public CKqzHost {
public:
    int32_t status = 0;
    // Runs after the call is recorded and may rewrite any slot the proxy later reads back.
    std::function<void(const std::string& name, CKqzArgs& slots)> answer;
    std::vector<std::string> calls;

    // The call is recorded before `answer` runs, so the recorded slots are what the proxy sent,
    // not what the host writes back.
    int32_t RunCommand(const char16_t* name, CKqzArgs* args) override {
        const std::string command = plat::Utf16ToUtf8(name);
        std::string call = command + "(";
        for (size_t i = 0; i < args->size(); ++i) {
            // args holds pointers to the slots, hence the double dereference.
            call += (i > 0 ? ", " : "") + Describe(*(*args)[i]);
        }
        calls.push_back(call + ")");
        if (answer) {
            answer(command, *args);
        }
        // The same status comes back for every command this host runs.
        return status;
    }
};

void SetInt(plat::com::Variant* slot, int32_t value) {
    // Clearing first releases a string the slot may own before its type is changed.
    plat::com::VariantClear(slot);
    slot->vt = plat::com::VT_I4;
    slot->lVal = value;
}

// Checks the shape of the command table that the proxy builds its calls from.
TEST(KqzServer, TheTableHoldsOneRecordPerWrapper) {
    const auto commands = KqzCommands();
    // The count matches the 177 wrapper rows of the next test.
    EXPECT_EQ(commands.size(), 177u);
    std::set<std::u16string> names;
    for (const auto& command : commands) {
        names.insert(command.name);
        // Layouts use only these ten letters, with at most four slots each.
        EXPECT_EQ(command.layout.find_first_not_of("iIxatTdDbB"), std::string_view::npos)
            << plat::Utf16ToUtf8(command.name);
        EXPECT_LE(command.layout.size(), 4u);
        if (!command.layout.empty()) {
            // A non-empty layout must name an answer slot inside itself; an empty layout has none
            // to check.
            EXPECT_LT(command.AnswerIndex(), command.layout.size());
        }
    }
    // One name has two records: SvrSetAudioBalance is both set and asked through the same command,
    // as the wrapper rows show.
    EXPECT_EQ(names.size(), 176u);
}

// Without a host, each wrapper row returns its fixed default at once; afterwards the same rows,
// given a host, must each reach their own command.
TEST(KqzServer, EveryWrapperAnswersAtOnceWithoutAHost) {
    // Values handed to out-parameters; after the host-less calls they must be unchanged.
    plat::ui::Rect rect{1, 2, 3, 4};
    plat::com::DATE date = 5.0;
    int32_t code = 6;
    const struct {
        const char* name;
        std::function<std::string(CKqzServer&)> call;
        const char* noHost;
    } wrappers[] = {
        {"SvrGetBuildID", [&](CKqzServer& s) { return Show(s.SvrGetBuildID()); }, "0"},
        {"SvrIsVolumeMute", [&](CKqzServer& s) { return Show(s.SvrIsVolumeMute()); }, "0"},
        {"SvrIsTimeShift", [&](CKqzServer& s) { return Show(s.SvrIsTimeShift()); }, "0"},
        {"SvrGetVolume", [&](CKqzServer& s) { return Show(s.SvrGetVolume()); }, "0"},
        {"SvrProgramPlayGetSelItem",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlayGetSelItem()); }, "0"},
        {"SvrGetDeviceFreq", [&](CKqzServer& s) { return Show(s.SvrGetDeviceFreq()); }, "-10"},
        {"SvrGetDeviceType", [&](CKqzServer& s) { return Show(s.SvrGetDeviceType()); }, "-10"},
        {"SvrGetSignalStrength", [&](CKqzServer& s) { return Show(s.SvrGetSignalStrength()); },
         "-10"},
        {"SvrGetInfraredKeyValue", [&](CKqzServer& s) { return Show(s.SvrGetInfraredKeyValue()); },
         "-10"},
        {"SvrGetSignalQuality", [&](CKqzServer& s) { return Show(s.SvrGetSignalQuality()); },
         "-10"},
        {"SvrGetErrorRate", [&](CKqzServer& s) { return Show(s.SvrGetErrorRate()); }, "-10"},
        {"SvrGetMaxErrorRate", [&](CKqzServer& s) { return Show(s.SvrGetMaxErrorRate()); }, "-10"},
        {"SvrGetMinErrorRate", [&](CKqzServer& s) { return Show(s.SvrGetMinErrorRate()); }, "-10"},
        {"SvrGetLogLevel", [&](CKqzServer& s) { return Show(s.SvrGetLogLevel()); }, "-10"},
        {"SvrGetTimeZone", [&](CKqzServer& s) { return Show(s.SvrGetTimeZone()); }, "-10"},
        {"SvrProgramPlayGetPlayingItem",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlayGetPlayingItem()); }, "-10"},
        {"SvrSetAudioBalance", [&](CKqzServer& s) { return Show(s.SvrSetAudioBalance()); }, "-10"},
        {"SvrGetPlayPostion", [&](CKqzServer& s) { return Show(s.SvrGetPlayPostion()); }, "-10"},
        {"SvrGetDefaultLanguage", [&](CKqzServer& s) { return Show(s.SvrGetDefaultLanguage()); },
         "-10"},
        {"SvrHasCA", [&](CKqzServer& s) { return Show(s.SvrHasCA()); }, "false"},
        {"SvrClearHardBuff", [&](CKqzServer& s) { return Show(s.SvrClearHardBuff()); }, "false"},
        {"SvrClearSoftBuff", [&](CKqzServer& s) { return Show(s.SvrClearSoftBuff()); }, "false"},
        {"SvrIsLocked", [&](CKqzServer& s) { return Show(s.SvrIsLocked()); }, "false"},
        {"SvrStartMoniter", [&](CKqzServer& s) { return Show(s.SvrStartMoniter()); }, "false"},
        {"SvrStartInputRecord", [&](CKqzServer& s) { return Show(s.SvrStartInputRecord()); },
         "false"},
        {"SvrIsInputRecording", [&](CKqzServer& s) { return Show(s.SvrIsInputRecording()); },
         "false"},
        {"SvrProgramPlayStartRecord",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlayStartRecord()); }, "false"},
        {"SvrProgramPlayStopRecord",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlayStopRecord()); }, "false"},
        {"SvrProgramPlayOnlyStopRecord",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlayOnlyStopRecord()); }, "false"},
        {"SvrProgramPlayIsRecording",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlayIsRecording()); }, "false"},
        {"SvrProgramPlayIsPlaying",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlayIsPlaying()); }, "false"},
        {"SvrProgramPlayIsPause", [&](CKqzServer& s) { return Show(s.SvrProgramPlayIsPause()); },
         "false"},
        {"SvrProgramPlayIsStop", [&](CKqzServer& s) { return Show(s.SvrProgramPlayIsStop()); },
         "false"},
        {"SvrGetProgListDisplayState",
         [&](CKqzServer& s) { return Show(s.SvrGetProgListDisplayState()); }, "-1"},
        {"SvrGetPVRRecordState", [&](CKqzServer& s) { return Show(s.SvrGetPVRRecordState()); },
         "false"},
        {"SvrDeletePVR", [&](CKqzServer& s) { return Show(s.SvrDeletePVR()); }, "false"},
        {"SvrGetTVWallMode", [&](CKqzServer& s) { return Show(s.SvrGetTVWallMode()); }, "false"},
        {"SvrSetMPEFilter", [&](CKqzServer& s) { return Show(s.SvrSetMPEFilter(1)); }, "-10"},
        {"SvrSetVedioWnd", [&](CKqzServer& s) { return Show(s.SvrSetVedioWnd(1)); }, "-10"},
        {"SvrVedioSizeChanged", [&](CKqzServer& s) { return Show(s.SvrVedioSizeChanged(1)); },
         "-10"},
        {"SvrProgramPlaySetVolume",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlaySetVolume(1)); }, "-10"},
        {"SvrSetAudioLanguage", [&](CKqzServer& s) { return Show(s.SvrSetAudioLanguage(1)); },
         "-10"},
        {"SvrSetDefaultAudioLanguage",
         [&](CKqzServer& s) { return Show(s.SvrSetDefaultAudioLanguage(1)); }, "-10"},
        {"SvrSetMainWndSize", [&](CKqzServer& s) { return Show(s.SvrSetMainWndSize(1)); }, "-10"},
        {"SvrGetVideoSize", [&](CKqzServer& s) { return Show(s.SvrGetVideoSize(rect)); }, "-10"},
        {"SvrSetMaxErrorRate",
         [&](CKqzServer& s) {
             // Void wrappers report "none" so they fit the same table; only that the call returns
             // is checked.
             s.SvrSetMaxErrorRate(1);
             return std::string("none");
         },
         "none"},
        {"SvrSetMinErrorRate",
         [&](CKqzServer& s) {
             s.SvrSetMinErrorRate(1);
             return std::string("none");
         },
         "none"},
        {"SvrSetLogLevel",
         [&](CKqzServer& s) {
             s.SvrSetLogLevel(1);
             return std::string("none");
         },
         "none"},
        {"SvrSetTimeZone",
         [&](CKqzServer& s) {
             s.SvrSetTimeZone(1);
             return std::string("none");
         },
         "none"},
        {"SvrSetAudioBalance",
         [&](CKqzServer& s) {
             s.SvrSetAudioBalance(1);
             return std::string("none");
         },
         "none"},
        {"SvrSeekTo",
         [&](CKqzServer& s) {
             s.SvrSeekTo(1);
             return std::string("none");
         },
         "none"},
        {"SvrProcessCAMessage",
         [&](CKqzServer& s) {
             s.SvrProcessCAMessage(1);
             return std::string("none");
         },
         "none"},
        {"SvrOpenSysHelp",
         [&](CKqzServer& s) {
             s.SvrOpenSysHelp(1);
             return std::string("none");
         },
         "none"},
        {"SvrSetvedioScale",
         [&](CKqzServer& s) {
             s.SvrSetvedioScale(1);
             return std::string("none");
         },
         "none"},
        {"SvrSetPVRNum",
         [&](CKqzServer& s) {
             s.SvrSetPVRNum(1);
             return std::string("none");
         },
         "none"},
        {"SvrSelectProgramItemChange",
         [&](CKqzServer& s) {
             s.SvrSelectProgramItemChange(1);
             return std::string("none");
         },
         "none"},
        {"SvrSelDisplayProgramItem",
         [&](CKqzServer& s) {
             s.SvrSelDisplayProgramItem(1);
             return std::string("none");
         },
         "none"},
        {"SvrLockPlay",
         [&](CKqzServer& s) {
             s.SvrLockPlay(1);
             return std::string("none");
         },
         "none"},
        {"SvrStopMoniter", [&](CKqzServer& s) { return Show(s.SvrStopMoniter(1)); }, "false"},
        {"SvrProgramPlaySelectProgram",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlaySelectProgram(1)); }, "false"},
        {"SvrSetProgramDisplayState",
         [&](CKqzServer& s) { return Show(s.SvrSetProgramDisplayState(1)); }, "false"},
        {"SvrSetMainWnd", [&](CKqzServer& s) { return Show(s.SvrSetMainWnd(1)); }, "-10"},
        {"SvrSetEPGWnd", [&](CKqzServer& s) { return Show(s.SvrSetEPGWnd(1)); }, "-10"},
        {"SvrSetCHList", [&](CKqzServer& s) { return Show(s.SvrSetCHList(1)); }, "-10"},
        {"SvrSetTypeAr", [&](CKqzServer& s) { return Show(s.SvrSetTypeAr(1)); }, "-10"},
        {"SvrSetTVWallChildWndFull",
         [&](CKqzServer& s) { return Show(s.SvrSetTVWallChildWndFull(1)); }, "false"},
        {"SvrTrackRButtonMenu",
         [&](CKqzServer& s) {
             s.SvrTrackRButtonMenu();
             return std::string("none");
         },
         "none"},
        {"SvrOpenRecordFile",
         [&](CKqzServer& s) {
             s.SvrOpenRecordFile();
             return std::string("none");
         },
         "none"},
        {"SvrSetOsdFlag",
         [&](CKqzServer& s) {
             s.SvrSetOsdFlag();
             return std::string("none");
         },
         "none"},
        {"SvrLoaderUSB",
         [&](CKqzServer& s) {
             s.SvrLoaderUSB();
             return std::string("none");
         },
         "none"},
        {"SvrUninstallDiscardPID",
         [&](CKqzServer& s) {
             s.SvrUninstallDiscardPID();
             return std::string("none");
         },
         "none"},
        {"SvrProgramRollback",
         [&](CKqzServer& s) {
             s.SvrProgramRollback();
             return std::string("none");
         },
         "none"},
        {"SvrDeviceRollback",
         [&](CKqzServer& s) {
             s.SvrDeviceRollback();
             return std::string("none");
         },
         "none"},
        {"SvrClickLeftButton",
         [&](CKqzServer& s) {
             s.SvrClickLeftButton();
             return std::string("none");
         },
         "none"},
        {"SvrClickRightButton",
         [&](CKqzServer& s) {
             s.SvrClickRightButton();
             return std::string("none");
         },
         "none"},
        {"SvrTest",
         [&](CKqzServer& s) {
             s.SvrTest();
             return std::string("none");
         },
         "none"},
        {"SvrSaveDataSaveProxy", [&](CKqzServer& s) { return Show(s.SvrSaveDataSaveProxy()); },
         "-1"},
        {"SvrExitSystem", [&](CKqzServer& s) { return Show(s.SvrExitSystem()); }, "-1"},
        {"SaveProgramInfo", [&](CKqzServer& s) { return Show(s.SaveProgramInfo()); }, "false"},
        {"SvrProgramListChanged", [&](CKqzServer& s) { return Show(s.SvrProgramListChanged()); },
         "false"},
        {"SvrProgramPlayPlayProgram",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlayPlayProgram()); }, "false"},
        {"SvrProgramPlaySetMute", [&](CKqzServer& s) { return Show(s.SvrProgramPlaySetMute()); },
         "false"},
        {"SvrProgramPlayStop", [&](CKqzServer& s) { return Show(s.SvrProgramPlayStop()); }, "-10"},
        {"SvrProgramPlayPause", [&](CKqzServer& s) { return Show(s.SvrProgramPlayPause()); },
         "-10"},
        {"SvrGrabBitmap", [&](CKqzServer& s) { return Show(s.SvrGrabBitmap()); }, "-10"},
        {"SvrPaintScreen", [&](CKqzServer& s) { return Show(s.SvrPaintScreen()); }, "-10"},
        {"SvrSwitchProgramList", [&](CKqzServer& s) { return Show(s.SvrSwitchProgramList()); },
         "-10"},
        {"SvrSetAVFullScreen", [&](CKqzServer& s) { return Show(s.SvrSetAVFullScreen()); }, "-10"},
        {"SvrGetReferenceServiceList",
         [&](CKqzServer& s) { return Show(s.SvrGetReferenceServiceList()); }, "0"},
        {"SvrGetSaveDataProxy", [&](CKqzServer& s) { return Show(s.SvrGetSaveDataProxy()); }, "0"},
        {"SvrGetMainWnd", [&](CKqzServer& s) { return Show(s.SvrGetMainWnd()); }, "0"},
        {"SvrGetPVRprogramInfo", [&](CKqzServer& s) { return Show(s.SvrGetPVRprogramInfo()); },
         "0"},
        {"SvrGetVedioWnd", [&](CKqzServer& s) { return Show(s.SvrGetVedioWnd()); }, "0"},
        {"SvrGetContainWnd", [&](CKqzServer& s) { return Show(s.SvrGetContainWnd()); }, "0"},
        {"SvrGetProgramInfo", [&](CKqzServer& s) { return Show(s.SvrGetProgramInfo()); }, "0"},
        {"SvrGetProgramListGroup", [&](CKqzServer& s) { return Show(s.SvrGetProgramListGroup()); },
         "0"},
        {"SvrGetProgramTypeInfoList",
         [&](CKqzServer& s) { return Show(s.SvrGetProgramTypeInfoList()); }, "0"},
        {"SvrGetProgramInfoList", [&](CKqzServer& s) { return Show(s.SvrGetProgramInfoList()); },
         "0"},
        {"SvrGetAdjustList", [&](CKqzServer& s) { return Show(s.SvrGetAdjustList()); }, "0"},
        {"SvrGetAdjustAll", [&](CKqzServer& s) { return Show(s.SvrGetAdjustAll()); }, "0"},
        {"SvrGetEPGActiveXWnd", [&](CKqzServer& s) { return Show(s.SvrGetEPGActiveXWnd()); }, "0"},
        {"SvrGetCHList", [&](CKqzServer& s) { return Show(s.SvrGetCHList()); }, "0"},
        {"SvrGetTypeAr", [&](CKqzServer& s) { return Show(s.SvrGetTypeAr()); }, "0"},
        {"SvrDropFiles", [&](CKqzServer& s) { return Show(s.SvrDropFiles(1)); }, "0"},
        {"SvrGetSkinFolder", [&](CKqzServer& s) { return Show(s.SvrGetSkinFolder()); }, "\"\""},
        {"SvrGetVersion", [&](CKqzServer& s) { return Show(s.SvrGetVersion()); }, "\"\""},
        {"SvrGetBuildTime", [&](CKqzServer& s) { return Show(s.SvrGetBuildTime()); }, "\"\""},
        {"SvrGetAppPath", [&](CKqzServer& s) { return Show(s.SvrGetAppPath()); }, "\"\""},
        {"SvrGetStandardFreqFileName",
         [&](CKqzServer& s) { return Show(s.SvrGetStandardFreqFileName()); }, "\"\""},
        {"SvrGetInputRecordFile", [&](CKqzServer& s) { return Show(s.SvrGetInputRecordFile()); },
         "\"\""},
        {"SvrGetRecordPath", [&](CKqzServer& s) { return Show(s.SvrGetRecordPath()); }, "\"\""},
        {"SvrGetSkinFileName", [&](CKqzServer& s) { return Show(s.SvrGetSkinFileName()); }, "\"\""},
        {"SvrGetWebInfo", [&](CKqzServer& s) { return Show(s.SvrGetWebInfo()); }, "\"\""},
        {"SvrGetUsingModuleName", [&](CKqzServer& s) { return Show(s.SvrGetUsingModuleName()); },
         "\"\""},
        {"SvrGetUsingDeviceName", [&](CKqzServer& s) { return Show(s.SvrGetUsingDeviceName()); },
         "\"\""},
        {"SvrGetMediaState", [&](CKqzServer& s) { return Show(s.SvrGetMediaState()); }, "\"\""},
        {"SvrGetZoneInfo", [&](CKqzServer& s) { return Show(s.SvrGetZoneInfo()); }, "\"\""},
        {"SvrAddOutPID", [&](CKqzServer& s) { return Show(s.SvrAddOutPID(1)); }, "-10"},
        {"SvrRemoveOutPID", [&](CKqzServer& s) { return Show(s.SvrRemoveOutPID(1)); }, "-10"},
        {"SvrKeyDown", [&](CKqzServer& s) { return Show(s.SvrKeyDown(1)); }, "-10"},
        {"SvrKeyUp", [&](CKqzServer& s) { return Show(s.SvrKeyUp(1)); }, "-10"},
        {"SvrGetDeviceOtherParam", [&](CKqzServer& s) { return Show(s.SvrGetDeviceOtherParam(1)); },
         "-10"},
        {"SvrGetInputModuleList", [&](CKqzServer& s) { return Show(s.SvrGetInputModuleList(1)); },
         "-10"},
        {"SvrSetVideoRect", [&](CKqzServer& s) { return Show(s.SvrSetVideoRect(1)); }, "-10"},
        {"SvrGetModuleMenuList", [&](CKqzServer& s) { return Show(s.SvrGetModuleMenuList(1)); },
         "-10"},
        {"SvrGetModuleList", [&](CKqzServer& s) { return Show(s.SvrGetModuleList(1)); }, "-10"},
        {"SvrBig2SmallNum", [&](CKqzServer& s) { return Show(s.SvrBig2SmallNum(1)); }, "-10"},
        {"SvrSmall2BigNum", [&](CKqzServer& s) { return Show(s.SvrSmall2BigNum(1)); }, "-10"},
        {"SvrStopInputRecord", [&](CKqzServer& s) { return Show(s.SvrStopInputRecord(1)); },
         "false"},
        {"SvrParserMenu", [&](CKqzServer& s) { return Show(s.SvrParserMenu(u"t")); }, "-10"},
        {"SvrSetInputRecordParam",
         [&](CKqzServer& s) { return Show(s.SvrSetInputRecordParam(u"t")); }, "-10"},
        {"SvrStopSaveFile", [&](CKqzServer& s) { return Show(s.SvrStopSaveFile(u"t")); }, "-10"},
        {"SvrPlayFile", [&](CKqzServer& s) { return Show(s.SvrPlayFile(u"t")); }, "-10"},
        {"SvrProgramPlaySetRecordFile",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlaySetRecordFile(u"t")); }, "false"},
        {"SvrSetMainWndZOrder", [&](CKqzServer& s) { return Show(s.SvrSetMainWndZOrder(u"t")); },
         "false"},
        {"SvrPlayASF", [&](CKqzServer& s) { return Show(s.SvrPlayASF(u"t")); }, "true"},
        {"SvrAddSystemMenu", [&](CKqzServer& s) { return Show(s.SvrAddSystemMenu(u"t", 1)); },
         "-10"},
        {"SvrRemoveSystemMenu", [&](CKqzServer& s) { return Show(s.SvrRemoveSystemMenu(u"t", 1)); },
         "-10"},
        {"SvrGetInputDeviceList",
         [&](CKqzServer& s) { return Show(s.SvrGetInputDeviceList(u"t", 1)); }, "-10"},
        {"SvrGetDataBuff", [&](CKqzServer& s) { return Show(s.SvrGetDataBuff(u"t", 1)); }, "-10"},
        {"SvrSetDataBuff", [&](CKqzServer& s) { return Show(s.SvrSetDataBuff(u"t", 1)); }, "-10"},
        {"SvrAddTSPIDFilter", [&](CKqzServer& s) { return Show(s.SvrAddTSPIDFilter(1, 1)); },
         "-10"},
        {"SvrRemoveTSPIDFilter", [&](CKqzServer& s) { return Show(s.SvrRemoveTSPIDFilter(1, 1)); },
         "-10"},
        {"SvrSetTunerDevice", [&](CKqzServer& s) { return Show(s.SvrSetTunerDevice(1, 1)); },
         "-10"},
        {"SvrSendNotifyMessage", [&](CKqzServer& s) { return Show(s.SvrSendNotifyMessage(1, 1)); },
         "-10"},
        {"SvrSendCACmd", [&](CKqzServer& s) { return Show(s.SvrSendCACmd(1, 1)); }, "false"},
        {"SvrGetPlayFlag", [&](CKqzServer& s) { return Show(s.SvrGetPlayFlag()); }, "false"},
        {"SvrStartTimeShift", [&](CKqzServer& s) { return Show(s.SvrStartTimeShift()); }, "false"},
        {"SvrStopTimeShift", [&](CKqzServer& s) { return Show(s.SvrStopTimeShift()); }, "false"},
        {"SvrProgramIsTimeShift", [&](CKqzServer& s) { return Show(s.SvrProgramIsTimeShift()); },
         "false"},
        {"SvrSystemSetting", [&](CKqzServer& s) { return Show(s.SvrSystemSetting(u"t")); }, "-10"},
        {"SvrLoadSkin", [&](CKqzServer& s) { return Show(s.SvrLoadSkin(u"t")); }, "-10"},
        {"SvrLoadModuleFromFile",
         [&](CKqzServer& s) { return Show(s.SvrLoadModuleFromFile(u"t")); }, "false"},
        {"SvrLoadModuleFromDir", [&](CKqzServer& s) { return Show(s.SvrLoadModuleFromDir(u"t")); },
         "false"},
        {"SvrSendFullScreen", [&](CKqzServer& s) { return Show(s.SvrSendFullScreen(true)); },
         "false"},
        {"SvrSetFullScreenZOrder",
         [&](CKqzServer& s) { return Show(s.SvrSetFullScreenZOrder(true)); }, "false"},
        {"SvrProgramPlayFour",
         [&](CKqzServer& s) { return Show(s.SvrProgramPlayFour(u"t", u"t", u"t", 1)); }, "-10"},
        {"SvrStartSaveFileEX",
         [&](CKqzServer& s) { return Show(s.SvrStartSaveFileEX(u"t", u"t", u"t", 1)); }, "-10"},
        {"SvrStopSaveFileEX",
         [&](CKqzServer& s) { return Show(s.SvrStopSaveFileEX(u"t", u"t", 1)); }, "-10"},
        {"SvrProgramStopFour",
         [&](CKqzServer& s) { return Show(s.SvrProgramStopFour(u"t", u"t", 1)); }, "-10"},
        {"SvrGetSystemTime", [&](CKqzServer& s) { return Show(s.SvrGetSystemTime()); }, "25569"},
        {"SvrSetSystemTime", [&](CKqzServer& s) { return Show(s.SvrSetSystemTime(0.0)); }, "-10"},
        {"SvrAddSystemHelpID", [&](CKqzServer& s) { return Show(s.SvrAddSystemHelpID(1, u"t")); },
         "false"},
        {"SvrRemoveSystemHelpID",
         [&](CKqzServer& s) { return Show(s.SvrRemoveSystemHelpID(1, u"t")); }, "false"},
        {"SvrAddTableIDFilter", [&](CKqzServer& s) { return Show(s.SvrAddTableIDFilter(1, 1, 1)); },
         "-10"},
        {"SvrRemoveTableIDFilter",
         [&](CKqzServer& s) { return Show(s.SvrRemoveTableIDFilter(1, 1, 1)); }, "-10"},
        {"SvrSetPlayFlag", [&](CKqzServer& s) { return Show(s.SvrSetPlayFlag(true)); }, "false"},
        {"SvrSetTVWallMode", [&](CKqzServer& s) { return Show(s.SvrSetTVWallMode(true)); },
         "false"},
        {"SvrStartSaveFile", [&](CKqzServer& s) { return Show(s.SvrStartSaveFile(u"t", u"t")); },
         "-10"},
        {"SvrSelectDevice", [&](CKqzServer& s) { return Show(s.SvrSelectDevice(u"t", u"t")); },
         "false"},
        {"SvrGetLanguageInfo", [&](CKqzServer& s) { return Show(s.SvrGetLanguageInfo(u"t")); },
         "\"\""},
        {"SvrLogMessage",
         [&](CKqzServer& s) {
             // Level 5 with a format and one argument; the host-less call must simply return.
             s.SvrLogMessage(5, L"%d", 1);
             return std::string("none");
         },
         "none"},
        {"SvrGetBeginAndEndTime",
         [&](CKqzServer& s) { return Show(s.SvrGetBeginAndEndTime(date, date)); }, "false"},
        {"SvrCASetProgramPlay", [&](CKqzServer& s) { return Show(s.SvrCASetProgramPlay(1, 1, 1)); },
         "-10"},
        {"SvrProgramPlayItemEx", [&](CKqzServer& s) { return Show(s.SvrProgramPlayItemEx(1)); },
         "0"},
        {"SvrProgramTVFour", [&](CKqzServer& s) { return Show(s.SvrProgramTVFour(1, 1)); }, "0"},
        {"SvrGetCACmd", [&](CKqzServer& s) { return Show(s.SvrGetCACmd(code, 1)); }, "false"},
    };
    // The row count is pinned to the table's 177 records; the multiset check below then matches
    // them name by name.
    ASSERT_EQ(std::size(wrappers), 177u);
    CKqzServer server;
    for (const auto& wrapper : wrappers) {
        // Each result is compared as text with the row's default, and the row name labels a
        // failure.
        EXPECT_EQ(wrapper.call(server), wrapper.noHost) << wrapper.name;
    }
    // None of the host-less calls may write through the references they were given.
    EXPECT_EQ(rect, (plat::ui::Rect{1, 2, 3, 4}));
    EXPECT_EQ(date, 5.0);
    EXPECT_EQ(code, 6);

    // And each row calls the command it is named after (the log message
    // asks for the log level first, and then sends nothing at level 5).
    FakeHost host;
    // The same server now gets a host with no answer, so each slot keeps what the proxy put there
    // and the status is 0.
    server.SetHost(&host);
    // A multiset keeps the two SvrSetAudioBalance rows apart, matching the two table records of
    // that name.
    std::multiset<std::u16string> called;
    for (const auto& wrapper : wrappers) {
        host.calls.clear();
        wrapper.call(server);
        ASSERT_FALSE(host.calls.empty()) << wrapper.name;
        // Only the name of the first recorded call, the text before '(', is compared.
        EXPECT_EQ(host.calls.front().substr(0, host.calls.front().find('(')),
                  std::string(wrapper.name) == "SvrLogMessage" ? "SvrGetLogLevel" : wrapper.name);
        // The row's own name goes in, so the log row counts as SvrLogMessage even though its first
        // call was the level query.
        called.insert(plat::Utf8ToUtf16(wrapper.name));
    }
    std::multiset<std::u16string> recorded;
    for (const auto& command : KqzCommands()) {
        recorded.insert(command.name);
    }
    // Equal multisets tie rows to records one to one, so a record without a wrapper row, or an
    // extra row, fails.
    EXPECT_EQ(called, recorded);
}

// The host's answers in the slots.
void SetText(plat::com::Variant* slot, const char16_t* text) {
    plat::com::VariantClear(slot);
    slot->vt = plat::com::VT_BSTR;
    // The slot owns the new string; a later VariantClear on it releases it.
    slot->bstrVal = plat::com::SysAllocString(text);
}
void SetDate(plat::com::Variant* slot, plat::com::DATE date) {
    plat::com::VariantClear(slot);
    slot->vt = plat::com::VT_DATE;
    slot->date = date;
}
void SetBool(plat::com::Variant* slot, int16_t value) {
    // Stores the raw value given, so a test chooses exactly which number the proxy reads.
    plat::com::VariantClear(slot);
    slot->vt = plat::com::VT_BOOL;
    slot->boolVal = value;
}
std::function<void(const std::string&, CKqzArgs&)> IntInto(size_t slot, int32_t value) {
    // Captured by value, since the answer runs later inside RunCommand, after IntInto has
    // returned.
    return [=](const std::string&, CKqzArgs& slots) { SetInt(slots[slot], value); };
}

// One wrapper call: `what` labels failures, `expectedCall` is the single call the host must
// record, `answer` may be null to leave the slots as sent, and the default status of 1 tells a
// status-returning wrapper apart from 0 defaults and from answers such as 42.
struct SlotCase {
    const char* what;
    std::function<std::string(CKqzServer&)> call;
    std::string expectedCall;
    std::function<void(const std::string&, CKqzArgs&)> answer;
    std::string expectedResult;
    int32_t status = 1;
};

void RunSlotCases(const std::vector<SlotCase>& cases) {
    for (const SlotCase& c : cases) {
        // A new host and server per case, so no calls, answers or status carry over between cases.
        FakeHost host;
        host.status = c.status;
        host.answer = c.answer;
        CKqzServer server;
        server.SetHost(&host);
        // Results are compared as Show prints them, so 42, true and a quoted "2.0" are distinct
        // expectations.
        EXPECT_EQ(c.call(server), c.expectedResult) << c.what;
        // Each wrapper must send exactly one command, in the form given.
        EXPECT_EQ(host.calls, std::vector<std::string>{c.expectedCall}) << c.what;
    }
}

// One wrapper per slot layout: answer slots appear zeroed in the recorded call (I4 0, BSTR null,
// BOOL 0), and the index given to IntInto names the slot the answer is read from.
TEST(KqzServer, OneWrapperOfEachGroupPassesItsSlotsAndReadsItsAnswer) {
    // For SvrAddOutPID(256) the host puts 42 into slot 1 and the wrapper returns 42; setters with
    // no answer slot return the status, 1; for SvrLoadModuleFromFile an integer answer of 42 comes
    // back as true.
    RunSlotCases({
        {"integer result", [](CKqzServer& s) { return Show(s.SvrGetDeviceFreq()); },
         "SvrGetDeviceFreq(I4 0)", IntInto(0, 42), "42"},
        {"integer argument", [](CKqzServer& s) { return Show(s.SvrSetMPEFilter(7)); },
         "SvrSetMPEFilter(I4 7)", nullptr, "1"},
        {"no slots", [](CKqzServer& s) { return Show(s.SvrProgramPlayStop()); },
         "SvrProgramPlayStop()", nullptr, "1"},
        {"value in, answer out", [](CKqzServer& s) { return Show(s.SvrGetMainWnd()); },
         "SvrGetMainWnd(I4 0)", IntInto(0, 42), "42"},
        {"text result", [](CKqzServer& s) { return Show(s.SvrGetVersion()); },
         "SvrGetVersion(BSTR null)",
         [](const std::string&, CKqzArgs& slots) { SetText(slots[0], u"2.0"); }, "\"2.0\""},
        {"integer argument, integer result",
         [](CKqzServer& s) { return Show(s.SvrAddOutPID(256)); }, "SvrAddOutPID(I4 256, I4 0)",
         IntInto(1, 42), "42"},
        {"text argument", [](CKqzServer& s) { return Show(s.SvrPlayFile(u"a.ts")); },
         "SvrPlayFile(BSTR \"a.ts\")", nullptr, "1"},
        {"text, integer, integer result",
         [](CKqzServer& s) { return Show(s.SvrAddSystemMenu(u"m", 3)); },
         "SvrAddSystemMenu(BSTR \"m\", I4 3, I4 0)", IntInto(2, 42), "42"},
        {"two integers, integer result",
         [](CKqzServer& s) { return Show(s.SvrAddTSPIDFilter(7, 8)); },
         "SvrAddTSPIDFilter(I4 7, I4 8, I4 0)", IntInto(2, 42), "42"},
        {"boolean result", [](CKqzServer& s) { return Show(s.SvrGetPlayFlag()); },
         "SvrGetPlayFlag(BOOL 0)",
         [](const std::string&, CKqzArgs& slots) { SetBool(slots[0], 1); }, "true"},
        {"text, integer result", [](CKqzServer& s) { return Show(s.SvrLoadModuleFromFile(u"x")); },
         "SvrLoadModuleFromFile(BSTR \"x\", I4 0)", IntInto(1, 42), "true"},
        {"boolean argument", [](CKqzServer& s) { return Show(s.SvrSendFullScreen(true)); },
         "SvrSendFullScreen(BOOL 1)", nullptr, "true"},
        {"three texts and an integer",
         [](CKqzServer& s) { return Show(s.SvrProgramPlayFour(u"a", u"b", u"c", 4)); },
         "SvrProgramPlayFour(BSTR \"a\", BSTR \"b\", BSTR \"c\", I4 4)", nullptr, "1"},
        {"two texts and an integer",
         [](CKqzServer& s) { return Show(s.SvrStopSaveFileEX(u"a", u"b", 2)); },
         "SvrStopSaveFileEX(BSTR \"a\", BSTR \"b\", I4 2)", nullptr, "1"},
        {"three integers, integer result",
         [](CKqzServer& s) { return Show(s.SvrAddTableIDFilter(1, 2, 3)); },
         "SvrAddTableIDFilter(I4 1, I4 2, I4 3, I4 0)", IntInto(3, 42), "42"},
        {"one boolean argument", [](CKqzServer& s) { return Show(s.SvrSetPlayFlag(false)); },
         "SvrSetPlayFlag(BOOL 0)", nullptr, "true"},
        {"boolean, integer result", [](CKqzServer& s) { return Show(s.SvrSetTVWallMode(true)); },
         "SvrSetTVWallMode(BOOL 1, I4 0)", nullptr, "true"},
        {"two texts", [](CKqzServer& s) { return Show(s.SvrStartSaveFile(u"a", u"b")); },
         "SvrStartSaveFile(BSTR \"a\", BSTR \"b\")", nullptr, "1"},
        {"two texts, integer result",
         [](CKqzServer& s) { return Show(s.SvrSelectDevice(u"a", u"b")); },
         "SvrSelectDevice(BSTR \"a\", BSTR \"b\", I4 0)", IntInto(2, 42), "true"},
        {"three integers", [](CKqzServer& s) { return Show(s.SvrCASetProgramPlay(1, 2, 3)); },
         "SvrCASetProgramPlay(I4 1, I4 2, I4 3)", nullptr, "1"},
    });
}

// Wrappers whose slots or results do not follow their group's pattern, each checked with its own
// slot layout and answer.
TEST(KqzServer, WrappersThatDifferFromTheirGroup) {
    plat::ui::Rect rect{1, 2, 3, 4};
    // Static, so the address the answer hands back stays valid after the answer returns.
    static const plat::ui::Rect hostRect{10, 20, 30, 40};
    // Filled by a host answer with the rectangle the proxy passed, and checked after all cases
    // have run.
    plat::ui::Rect seenByHost;
    int32_t dropped = 0;
    // In-out values: their starting numbers must appear in the recorded calls, and the answers
    // replace them.
    plat::com::DATE begin = 1.5;
    plat::com::DATE end = 2.5;
    int32_t code = 9;
    // Builds an answer that writes the given address into slot 0 as an integer.
    auto answerAddress = [](const void* address) {
        return [address](const std::string&, CKqzArgs& slots) {
            slots[0]->llVal = reinterpret_cast<intptr_t>(address);
        };
    };
    RunSlotCases({
        {"balance set",
         [](CKqzServer& s) {
             // The one-argument form sets the balance; the no-argument form sends the same command
             // with slot 0 at 0 and returns what the host writes there.
             s.SvrSetAudioBalance(30);
             return std::string("none");
         },
         "SvrSetAudioBalance(I4 30)", nullptr, "none"},
        {"balance asked", [](CKqzServer& s) { return Show(s.SvrSetAudioBalance()); },
         "SvrSetAudioBalance(I4 0)", IntInto(0, 42), "42"},
        {"answer in the text slot", [](CKqzServer& s) { return Show(s.SvrSystemSetting(u"s")); },
         "SvrSystemSetting(BSTR \"s\", I4 0)", IntInto(0, 42), "42"},
        {"answer in the text slot", [](CKqzServer& s) { return Show(s.SvrLoadSkin(u"s")); },
         "SvrLoadSkin(BSTR \"s\", I4 0)", IntInto(0, 42), "42"},
        {"help id: answer in the text slot",
         [](CKqzServer& s) { return Show(s.SvrAddSystemHelpID(5, u"h")); },
         "SvrAddSystemHelpID(I4 5, BSTR \"h\")", IntInto(1, 1), "true"},
        {"help id: a text left there is no answer",
         [](CKqzServer& s) { return Show(s.SvrRemoveSystemHelpID(5, u"h")); },
         "SvrRemoveSystemHelpID(I4 5, BSTR \"h\")", nullptr, "false"},
        {"result slot first", [](CKqzServer& s) { return Show(s.SvrProgramPlayItemEx(5)); },
         "SvrProgramPlayItemEx(I4 0, I4 5)", IntInto(0, 42), "42"},
        {"result slot first", [](CKqzServer& s) { return Show(s.SvrProgramTVFour(5, 6)); },
         "SvrProgramTVFour(I4 0, I4 5, I4 6)", IntInto(0, 42), "42"},
        {"system time asked", [](CKqzServer& s) { return Show(s.SvrGetSystemTime()); },
         "SvrGetSystemTime(DATE 25569)",
         [](const std::string&, CKqzArgs& slots) { SetDate(slots[0], 40000.5); }, "40000.5"},
        {"system time set", [](CKqzServer& s) { return Show(s.SvrSetSystemTime(40000.25)); },
         "SvrSetSystemTime(DATE 40000.25)", nullptr, "1"},
        {"dates in and out",
         [&](CKqzServer& s) {
             // The host writes 10 and 20 into the date slots and 1 into the flag slot, so the
             // wrapper returns true and both references end as 10 and 20.
             const bool ok = s.SvrGetBeginAndEndTime(begin, end);
             return Show(ok) + " " + Show(begin) + " " + Show(end);
         },
         "SvrGetBeginAndEndTime(DATE 1.5, DATE 2.5, I4 0)",
         [](const std::string&, CKqzArgs& slots) {
             SetDate(slots[0], 10);
             SetDate(slots[1], 20);
             SetInt(slots[2], 1);
         },
         "true 10 20"},
        {"code in and out",
         [&](CKqzServer& s) {
             // The code goes out as I4 9 beside 4, and the 77 the host leaves in slot 0 comes back
             // through the reference.
             const bool ok = s.SvrGetCACmd(code, 4);
             return Show(ok) + " " + Show(code);
         },
         "SvrGetCACmd(I4 9, I4 4, I4 0)",
         [](const std::string&, CKqzArgs& slots) {
             SetInt(slots[0], 77);
             SetInt(slots[2], 1);
         },
         "true 77"},
        {"video size: the host's rectangle is copied",
         [&](CKqzServer& s) {
             // The proxy sends rect's address as an I8; the host reads {1,2,3,4} there and answers
             // with hostRect's address, so rect becomes left 10, bottom 40, and the status is 1.
             const int32_t status = s.SvrGetVideoSize(rect);
             return Show(status) + " " + std::to_string(rect.left) + "," +
                    std::to_string(rect.bottom);
         },
         "SvrGetVideoSize(I8 &)",
         [&](const std::string&, CKqzArgs& slots) {
             // The slot's integer is turned back into the pointer the proxy stored.
             seenByHost = *reinterpret_cast<const plat::ui::Rect*>(slots[0]->llVal);
             slots[0]->llVal = reinterpret_cast<intptr_t>(&hostRect);
         },
         "1 10,40"},
        {"video size: no address, nothing copied",
         [&](CKqzServer& s) {
             // rect is reset because the case before copied the host's rectangle into it; a null
             // answer address must leave left at 1.
             rect = {1, 2, 3, 4};
             return Show(s.SvrGetVideoSize(rect)) + " " + std::to_string(rect.left);
         },
         "SvrGetVideoSize(I8 &)", answerAddress(nullptr), "1 1"},
        {"dropped files pass their argument's address",
         [](CKqzServer& s) { return Show(s.SvrDropFiles(33)); }, "SvrDropFiles(I8 &)",
         [&](const std::string&, CKqzArgs& slots) {
             // The slot carries the address of the argument, so the host reads 33; the wrapper
             // still returns 0 though the status is 1.
             dropped = *reinterpret_cast<const int32_t*>(slots[0]->llVal);
         },
         "0"},
        {"ASF play is always true", [](CKqzServer& s) { return Show(s.SvrPlayASF(u"x")); },
         "SvrPlayASF(BSTR \"x\")", nullptr, "true", -3},
        {"save proxy: the status", [](CKqzServer& s) { return Show(s.SvrSaveDataSaveProxy()); },
         "SvrSaveDataSaveProxy()", nullptr, "-3", -3},
        {"exit: the status", [](CKqzServer& s) { return Show(s.SvrExitSystem()); },
         "SvrExitSystem()", nullptr, "2", 2},
        {"wall child: any non-zero status",
         [](CKqzServer& s) { return Show(s.SvrSetTVWallChildWndFull(1)); },
         "SvrSetTVWallChildWndFull(I4 1)", nullptr, "true", -2},
        {"wall child: status 0", [](CKqzServer& s) { return Show(s.SvrSetTVWallChildWndFull(1)); },
         "SvrSetTVWallChildWndFull(I4 1)", nullptr, "false", 0},
        {"language info from the second slot",
         [](CKqzServer& s) { return Show(s.SvrGetLanguageInfo(u"zh")); },
         "SvrGetLanguageInfo(BSTR \"zh\", BSTR null)",
         [](const std::string&, CKqzArgs& slots) { SetText(slots[1], u"中文"); }, "\"中文\""},
    });
    // Checked after all cases, since the answers store what they saw in these captured locals.
    EXPECT_EQ(seenByHost, (plat::ui::Rect{1, 2, 3, 4}));
    EXPECT_EQ(dropped, 33);
}

// Every call gets status -3 and, where it has slots, a 1 in its last one; the line comments name
// the rule each wrapper follows.
TEST(KqzServer, AFailingHostFoldsIntoEachConvention) {
    FakeHost host;
    host.status = -3;
    // Writing into the last slot reaches the answer slot wherever it is last, so a wrapper that
    // read it despite the failing status would show 1 or true.
    host.answer = [](const std::string&, CKqzArgs& slots) {
        if (!slots.empty()) {
            SetInt(slots.back(), 1);  // an answer the status makes void
        }
    };
    CKqzServer server;
    server.SetHost(&host);
    EXPECT_EQ(server.SvrGetDeviceFreq(), -3);            // status or value
    EXPECT_EQ(server.SvrSetMPEFilter(1), -3);            // status
    EXPECT_EQ(server.SvrGetBuildID(), 0);                // value (default 0)
    EXPECT_EQ(server.SvrGetProgListDisplayState(), -1);  // value (default -1)
    EXPECT_FALSE(server.SvrHasCA());                     // positive
    EXPECT_FALSE(server.SvrStopMoniter(1));              // accepted
    EXPECT_TRUE(server.SvrGetPVRRecordState());          // flag: the slot alone counts
    EXPECT_EQ(server.SvrGetVersion(), u"");              // text
    EXPECT_EQ(server.SvrGetSystemTime(), 25569.0);       // date
}

// Only messages whose level is below the host's level are sent, each after a level query, with the
// text formatted and cut.
TEST(KqzServer, LogMessagesBelowTheHostsLevelAreSentCut) {
    FakeHost host;
    // The host reports level 5 to every level query; other commands get no answer.
    host.answer = [](const std::string& name, CKqzArgs& slots) {
        if (name == "SvrGetLogLevel") {
            SetInt(slots[0], 5);
        }
    };
    CKqzServer server;
    server.SetHost(&host);
    // Level 5 equals the host's level, so only the level query is recorded.
    server.SvrLogMessage(5, L"not sent %d", 5);
    EXPECT_EQ(host.calls, std::vector<std::string>{"SvrGetLogLevel(I4 0)"});

    host.calls.clear();
    // Level 4 is sent with the format filled in and the level in the second slot.
    server.SvrLogMessage(4, L"InputModule 锁频结束，结果%d", 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "SvrGetLogLevel(I4 0)",
                              "SvrLogMessage(BSTR \"InputModule 锁频结束，结果1\", I4 4)"}));

    host.calls.clear();
    const std::wstring long600(600, L'x');
    // A 600-character message arrives as its first 511 characters.
    server.SvrLogMessage(0, L"%ls", long600.c_str());
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[1], "SvrLogMessage(BSTR \"" + std::string(511, 'x') + "\", I4 0)");
}

// GetInstance returns one shared server until DeleteInstance, after which the next GetInstance
// gives one with no host.
TEST(KqzServer, OneInstancePerProcessUntilTheModuleDeletesIt) {
    CKqzServer* first = CKqzServer::GetInstance();
    EXPECT_EQ(CKqzServer::GetInstance(), first);
    EXPECT_EQ(first->GetHost(), nullptr);
    FakeHost host;
    first->SetHost(&host);
    CKqzServer::DeleteInstance();
    EXPECT_EQ(CKqzServer::GetInstance()->GetHost(), nullptr);  // a new one, without a host
    // Deletes the instance made on the line above, leaving none for later tests.
    CKqzServer::DeleteInstance();
}

}  // namespace
