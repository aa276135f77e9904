// Queue messages through the update manager's dispatch: any sequence of
// 20-byte events, in any stage, with plans whose actions start or refuse,
// must leave the manager's plan index and outcome in range.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/log.h"
#include "manager_states.h"
#include "support/fuzz_files.h"
#include "update_manager.h"
#include "updater/action_base.h"

namespace {

// An action whose Start returns -1 when built to refuse and 0 otherwise, and whose Process does
// nothing, so the dispatch sees only the start outcome.
class StubAction : public CActionBase {
public:
    explicit StubAction(bool refuses) : CActionBase("stub"), refuses_(refuses) {}
    int32_t Start() override { return refuses_ ? -1 : 0; }
    int32_t Stop() override { return 0; }

protected:
    void Process() override {}

private:
    bool refuses_;
};

}  // namespace

struct UpdateManagerProbe {
    static void Run(const uint8_t* data, size_t size) {
        if (size < 3) {
            return;
        }
        CUpdateManager& manager = CUpdateManager::GetInstance();
        static constexpr int32_t kStatuses[] = {STATUS_NONE, STATUS_UPDATE_DOWNLOAD_UPDATE_XML,
                                                STATUS_UPDATE_COMPARE_XML, STATUS_UPDATE_ACTIONS};
        std::vector<StubAction*> stubs;
        // The plan is cleared first so it holds only this input's stubs; the stubs vector owns
        // them until the end of Run.
        manager.m_plan.clear();
        // data[1] % 9 gives 0 to 8 stubs, and bit i of data[2] makes stub i refuse: data[1] = 12
        // and data[2] = 0b101 give three stubs, of which the first and third refuse.
        for (int i = 0; i < data[1] % 9; ++i) {
            stubs.push_back(new StubAction(((data[2] >> i) & 1) != 0));
            manager.m_plan.push_back(stubs.back());
        }
        manager.m_status = kStatuses[data[0] % 4];
        manager.m_actionIndex = 0;
        manager.m_result = 0;
        manager.m_quit = 0;
        // Events follow the three header bytes, and a trailing partial event is dropped: size 45
        // reads events at 3 and 23, then 43 + 20 exceeds 45.
        for (size_t at = 3; at + sizeof(QueueMsg) <= size; at += sizeof(QueueMsg)) {
            std::memcpy(&manager.m_event, data + at, sizeof(QueueMsg));
            manager.Dispatch("update.xml", "Fuzz");
            if (manager.m_actionIndex > manager.m_plan.size() + 1 || manager.m_result < -2 ||
                manager.m_result > 1) {
                std::abort();
            }
            if (manager.m_result != 0 || manager.m_quit != 0) {
                break;  // the stage loop ends here
            }
        }
        // The plan is emptied before the deletes so the singleton keeps no pointer to a freed
        // stub.
        manager.m_plan.clear();
        for (StubAction* stub : stubs) {
            delete stub;
        }
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Calling Folder first creates the private folder and sets VXT_ROOT before the manager touches
    // any file.
    fuzz_support::Folder();
    g_logThreshold = LOG_NONE + 1;
    UpdateManagerProbe::Run(data, size);
    return 0;
}
