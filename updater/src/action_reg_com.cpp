/*
 * Registers each listed library by loading it and calling its exported DllRegisterServer entry, as
 * the action named "register". Process first checks every path against the descriptor-path rules,
 * so a refused path stops the action before any library is loaded. It then registers the paths in
 * order, stopping at the first failure or at a stop request, and sends a percent event after each
 * success. Finish receives the outcome together with the failure report string.
 */
#include "updater/action_reg_com.h"

#include <exception>

#include "action_percent.h"
#include "common/log.h"
#include "local_text.h"
#include "path_guard.h"
#include "platform/library.h"
#include "updater/update_events.h"

namespace {
constexpr const char* kFailureReport =
    "type=func&func=update&act=yse&code=launch_failed&reason=register_error";
using RegisterFunction = int32_t (*)();
}  // namespace

// Returns 0 when the entry was called, 1 when the library does not load or anything throws, and 2
// when the library lacks the export.
int32_t RegisterServer(const CTextString& path) {
    try {
        plat::LibraryHandle library = plat::LoadLibrary(path);
        if (library == nullptr) {
            return 1;
        }
        auto registerServer =
            reinterpret_cast<RegisterFunction>(plat::GetProcAddress(library, "DllRegisterServer"));
        if (registerServer == nullptr) {
            // The library is released here too, so a library without the export is not left
            // loaded.
            plat::FreeLibrary(library);
            return 2;
        }
        registerServer();  // its own result does not decide the action
        plat::FreeLibrary(library);
        return 0;
    } catch (...) {
        return 1;
    }
}

CActionRegCom::CActionRegCom(std::vector<CTextString> paths)
    : CActionBase("register"), m_paths(std::move(paths)) {}

CActionRegCom::~CActionRegCom() {
    ShutDown();
}

void CActionRegCom::Process() {
    m_idle = 0;
    bool ok = true;
    try {
        ok = AllEntriesAllowed(m_paths, "CActionRegCom", [](const CTextString& path) {
            return IsAllowedDescriptorPath(path);
        });
        // Because `ok` is in the loop condition, a refused path from the check above means no
        // entry is registered.
        for (size_t i = 0; ok && i < m_paths.size(); ++i) {
            // A stop request counts as a failure, not as a finished action.
            if (m_stop != 0) {
                ok = false;
                break;
            }
            // Descriptor paths are UTF-8 and are checked in that form; only the loader gets the
            // local-charset form.
            const CTextString path = ToLocal(m_paths[i]);
            WriteLog(LOG_DEBUG, "CActionRegCom::Process - Start Regfile = %s", path.c_str());
            const int32_t result = RegisterServer(path);
            Pause(100);
            if (result != 0) {
                ok = false;
                break;
            }
            // Progress is reported only for an entry that registered, so a failure leaves the last
            // percent sent as it was.
            SendEvent(MSG_EVE_SELF_ACTION_PERCENT, EntryPercent(i, m_paths.size()),
                      EVENT_KIND_OTHER);
        }
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CActionRegCom::Process - Exception = %s", e.what());
        ok = false;
    }
    Finish(ok, "CActionRegCom", kFailureReport);
}
