// One run of the stand-in host: an application folder in the test's root
// with dtv_host, Airtuner.dll and the platform library, a PlugIns folder
// with the fake plug-in of a chosen variant (or none, or a file that is not
// a library) and its configuration, and the host's script and answers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace airtuner_test {

// Real: the built Tunerfeed.dll over the simulated broadcast devices.
enum class Plugin { None, Good, NoExport, EmptyList, NoTuner, NotLoadable, Real };

class HostScenario {
public:
    // Lays out the folder `name` under the test's root (anew).
    explicit HostScenario(Plugin plugin, const std::string& name = "app");

    // Lines of fake_tunerfeed.cfg (see fake_plugin.cpp).
    void Configure(const std::vector<std::string>& lines);
    // Lines of the simulated devices' configuration (platform/bda/sim_device.h),
    // which the host's run is pointed at.
    void ConfigureSimulator(const std::vector<std::string>& lines);

    // Runs dtv_host on the script, in the application folder; the answer of
    // each command, in order.
    std::vector<std::string> Run(const std::vector<std::string>& script);

    // The fake plug-in's call log.
    std::vector<std::string> Calls() const;
    // A file the script wrote.
    std::vector<uint8_t> Bytes(const std::string& name) const;
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

}  // namespace airtuner_test
