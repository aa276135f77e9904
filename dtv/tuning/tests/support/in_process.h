// The tuning library's state block in the test's own process, bound to the
// fake plug-in's module without loading a library, with the fake's calls
// recorded in memory.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dvb_context.h"
#include "dvb_device_kqz.h"
#include "fake_tunerfeed/fake_feed.h"

namespace airtuner_test {

class InProcess {
public:
    explicit InProcess(std::shared_ptr<fake_tunerfeed::FakeFeedConfig> config =
                           std::make_shared<fake_tunerfeed::FakeFeedConfig>())
        : m_config(std::move(config)) {
        m_config->log = [this](const std::string& call) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(call);
        };
        fake_tunerfeed::SetConfig(m_config);
        context = std::make_unique<CDVBContext>(
            [] { return std::make_unique<CDVBDeviceKqz>(&fake_tunerfeed::GetDllDescriptor); });
    }
    ~InProcess() {
        context.reset();  // before the log goes
        fake_tunerfeed::SetConfig(nullptr);
    }

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    fake_tunerfeed::FakeFeedConfig& Config() { return *m_config; }

    std::unique_ptr<CDVBContext> context;

private:
    std::shared_ptr<fake_tunerfeed::FakeFeedConfig> m_config;
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

}  // namespace airtuner_test
