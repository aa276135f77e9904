/*
 * Builds a fresh application folder for one run of dtv_host and then drives that run. The
 * constructor places the host, Airtuner.dll, the support libraries and the chosen Tunerfeed.dll
 * variant. Configure and ConfigureSimulator write configuration files into the folder. Run writes
 * the script, starts dtv_host in the folder through a shell and collects one answer per script
 * line, and Calls and Bytes read back what the run left behind. Configuration has to be written
 * before Run, because Run looks for bda_sim.cfg only when it starts.
 */
#include "host_scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace airtuner_test {
namespace fs = std::filesystem;

namespace {

// A hard link where the file system allows it (fast, and the program still
// sees its own folder as the application folder), else a copy.
void Place(const fs::path& from, const fs::path& to) {
    // With the error_code overload a failed link returns quietly instead of throwing, so the copy
    // can take over; copy_file still throws if it fails.
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (error) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
}

const char* VariantFolder(Plugin plugin) {
    switch (plugin) {
        case Plugin::Good:
            return "good";
        case Plugin::NoExport:
            return "no_export";
        case Plugin::EmptyList:
            return "empty_list";
        case Plugin::NoTuner:
            return "no_tuner";
        // None, Real and NotLoadable have no fake variant folder, and the nullptr sends the
        // constructor to its other branches.
        default:
            return nullptr;
    }
}

}  // namespace

HostScenario::HostScenario(Plugin plugin, const std::string& name) {
    // When VXT_ROOT is set, it replaces the system temporary directory as the parent of the
    // folder.
    const char* root = std::getenv("VXT_ROOT");
    m_folder = fs::path(root != nullptr ? root : fs::temp_directory_path().string()) / name;
    // Removing first gives each scenario an empty folder, even when an earlier run with the same
    // name left files behind.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder / "PlugIns");
    Place(DTV_HOST, m_folder / "dtv_host");
    Place(AIRTUNER_LIBRARY, m_folder / "Airtuner.dll");
    const std::string libraries = SUPPORT_LIBRARIES;
    // SUPPORT_LIBRARIES is split at '|', and the <= lets the entry after the last '|' be placed
    // too. For "a|b": end 1 gives "a" and start 2; then end is npos, taken as 3, giving "b"; start
    // 4 ends the loop.
    for (size_t start = 0; start <= libraries.size();) {
        size_t end = libraries.find('|', start);
        if (end == std::string::npos) {
            end = libraries.size();
        }
        const fs::path library = libraries.substr(start, end - start);
        Place(library, m_folder / library.filename());
        start = end + 1;
    }
    if (const char* variant = VariantFolder(plugin)) {
        Place(fs::path(FAKE_TUNERFEED_FOLDER) / variant / "Tunerfeed.dll",
              m_folder / "PlugIns" / "Tunerfeed.dll");
    } else if (plugin == Plugin::Real) {
#ifdef REAL_TUNERFEED
        Place(REAL_TUNERFEED, m_folder / "PlugIns" / "Tunerfeed.dll");
#endif
    } else if (plugin == Plugin::NotLoadable) {
        // A text file under the library's name gives the host a plug-in file that exists but is
        // not a library.
        std::ofstream(m_folder / "PlugIns" / "Tunerfeed.dll") << "not a library\n";
    }
}

void HostScenario::Configure(const std::vector<std::string>& lines) {
    // ofstream truncates on open, so each call replaces the whole file rather than appending.
    std::ofstream config(m_folder / "PlugIns" / "fake_tunerfeed.cfg");
    for (const std::string& line : lines) {
        config << line << "\n";
    }
}

void HostScenario::ConfigureSimulator(const std::vector<std::string>& lines) {
    std::ofstream config(m_folder / "bda_sim.cfg");
    for (const std::string& line : lines) {
        config << line << "\n";
    }
}

std::vector<std::string> HostScenario::Run(const std::vector<std::string>& script) {
    const fs::path scriptPath = m_folder / "script.txt";
    {
        std::ofstream out(scriptPath);
        for (const std::string& line : script) {
            out << line << "\n";
        }
    }
    // Files the script names land in the application folder.
    std::string command = "cd '" + m_folder.string() + "' && ";
    // bda_sim.cfg exists only after ConfigureSimulator, so other runs get neither variable.
    if (fs::exists(m_folder / "bda_sim.cfg")) {
        // A prompt of the plug-in answers itself rather than wait for nobody.
        command +=
            "VXT_PROMPT_ANSWER_MS=1 VXT_BDA_SIM='" + (m_folder / "bda_sim.cfg").string() + "' ";
    }
    command += "./dtv_host '" + scriptPath.string() + "'";
    std::vector<std::string> answers;
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return answers;
    }
    char line[4096];
    // Each line should read "<command> => <answer>", and the text after the first " => " is kept.
    // Any other line is reported as a failure, but reading goes on. A line longer than 4095
    // characters arrives in pieces, and each piece is judged on its own.
    while (std::fgets(line, sizeof line, output) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        const size_t arrow = text.find(" => ");
        if (arrow != std::string::npos) {
            answers.push_back(text.substr(arrow + 4));
        } else {
            ADD_FAILURE() << "dtv_host: " << text;
        }
    }
    // A non-zero exit status from the shell fails the test, and fewer answers than script lines
    // means dtv_host ended before it answered them all.
    EXPECT_EQ(pclose(output), 0) << command;
    EXPECT_EQ(answers.size(), script.size()) << "dtv_host stopped early";
    return answers;
}

std::vector<std::string> HostScenario::Calls() const {
    std::vector<std::string> calls;
    // If the plug-in wrote no log, the stream fails to open, the loop ends at once and the list is
    // empty.
    std::ifstream log(m_folder / "PlugIns" / "fake_tunerfeed.log");
    std::string line;
    while (std::getline(log, line)) {
        calls.push_back(line);
    }
    return calls;
}

std::vector<uint8_t> HostScenario::Bytes(const std::string& name) const {
    std::ifstream file(m_folder / name, std::ios::binary);
    // A missing file gives an empty vector, because the iterator over a stream that failed to open
    // is already at its end.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace airtuner_test
