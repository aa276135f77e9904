// Tests of the component layer: a thread that started COM, and the probe
// component registered by its own DllRegisterServer (loaded by full path
// from the build's program folder, as the registrar loads components).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "com_probe_ids.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/dispatch.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "platform/ui/message.h"

namespace probe {

// Full Windows-form path of ComProbe.dll beside the test program.
inline std::string ProbePath() {
    const std::string self = plat::GetModuleFileNameA();
    return self.substr(0, self.find_last_of('\\') + 1) + "ComProbe.dll";
}

// Calls one of the probe's registration exports.
inline plat::HResult CallProbeExport(const char* name) {
    plat::LibraryHandle library = plat::LoadLibrary(ProbePath());
    if (library == nullptr) {
        return plat::E_FAIL;
    }
    auto function =
        reinterpret_cast<plat::com::DllRegisterServerFunction>(plat::GetProcAddress(library, name));
    const plat::HResult hr = function != nullptr ? function() : plat::E_FAIL;
    plat::FreeLibrary(library);
    return hr;
}

// Handles every message (and queued call) waiting for this thread.
inline void PumpMessages() {
    plat::ui::Msg msg;
    while (plat::ui::PeekMessage(&msg, plat::ui::kNoWindow, 0, 0, plat::ui::PM_REMOVE)) {
        plat::ui::DispatchMessage(msg);
    }
}

// Registers `clsid` with an in-process server library that does not exist.
inline void RegisterOrphanClass(const plat::com::Clsid& clsid, const std::string& missingPath) {
    plat::HKey key;
    ASSERT_EQ(plat::RegCreateKeyExA(plat::HKEY_CLASSES_ROOT,
                                    "CLSID\\" + plat::com::GuidToString(clsid) + "\\InprocServer32",
                                    plat::KEY_WRITE, &key),
              plat::ERROR_SUCCESS);
    plat::RegSetValueExA(key, "", plat::REG_SZ, missingPath.c_str(),
                         static_cast<uint32_t>(missingPath.size() + 1));
    plat::RegCloseKey(key);
}

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(plat::com::CoInitialize(), plat::S_OK);
        ASSERT_EQ(CallProbeExport("DllRegisterServer"), plat::S_OK);
    }
    void TearDown() override { plat::com::CoUninitialize(); }

    // A new probe object's dispatch interface.
    plat::com::ComPtr<plat::com::IDispatch> NewObject() {
        plat::com::ComPtr<plat::com::IDispatch> object;
        EXPECT_EQ(plat::com::CoCreateInstance(kObjectClsid, &object), plat::S_OK);
        return object;
    }
};

}  // namespace probe
