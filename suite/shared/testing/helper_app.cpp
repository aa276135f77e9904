/*
 * Supports end-to-end tests that run the installed helper programs in a temporary application
 * folder under the VXT_ROOT directory, plus registry read and write helpers. SetUp takes the root
 * from the environment, and MakeApp must run before AppFolder, AppFile, Start or RenameApp, since
 * they all build on app_. Start launches a program from app_ with app_ as its working folder, Wait
 * bounds its run and ends it on timeout, and AnswerMessageBox drives a box through UI automation.
 * The narrow registry helpers convert UTF-8 names to the local charset first; the wide ones pass
 * UTF-16 and measure data in bytes, two per unit.
 */
#include "helper_app.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_box.h"

namespace helpers {

namespace {

// One minute for a program to exit; Wait may spend it twice, so a hung program can take up to two
// minutes.
constexpr uint32_t kRunTimeoutMs = 60000;
// Pause between polls for a message box in AnswerMessageBox.
constexpr auto kPoll = std::chrono::milliseconds(50);

}  // namespace

// Narrow registry calls take names in the ANSI code page, so UTF-8 keys and names are converted
// here first.
std::string Local(const std::string& utf8) {
    return plat::Utf8ToAnsi(utf8);
}

void HelperApp::SetUp() {
    root_ = fs::path(std::getenv("VXT_ROOT"));
}

void HelperApp::TearDown() {}

void HelperApp::MakeApp(const std::string& name) {
    // u8path keeps non-ASCII names such as "Vextora电视" intact on the way into the path.
    app_ = root_ / fs::u8path(name);
    fs::create_directories(app_);
    // overwrite_existing lets a copy land on files already there; copy_symlinks copies links as
    // links rather than their targets.
    fs::copy(HELPERS_E2E_TEMPLATE, app_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                 fs::copy_options::copy_symlinks);
}

void HelperApp::RenameApp(const std::string& name) {
    const fs::path moved = root_ / fs::u8path(name);
    fs::create_directories(moved.parent_path());
    // app_ is updated only after the move, so a rename that throws leaves it naming the old
    // folder.
    fs::rename(app_, moved);
    app_ = moved;
}

std::string HelperApp::AppFolder() const {
    // Windows form first, then backslashes become "/" to match the path service: C:\Apps\TV
    // becomes C:/Apps/TV.
    std::string folder = plat::ToWindowsPathUtf8(app_.string());
    for (char& c : folder) {
        if (c == '\\') {
            c = '/';
        }
    }
    return folder;
}

std::string HelperApp::AppFile(const std::string& relative) const {
    // Same result as AppFilePath but in UTF-8: "C:/Apps/TV" and "system/x.dll" give
    // "C:\Apps\TV\system\x.dll".
    std::string path = AppFolder() + "/" + relative;
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

plat::ProcessId HelperApp::Start(const std::string& program, const std::string& parameters) {
    plat::StartOptions options;
    options.program = plat::ToNarrowPath((app_ / program).string());
    options.parameters = parameters;
    options.workingFolder = plat::ToNarrowPath(app_.string());
    const plat::StartResult started = plat::StartProcess(options);
    // A failed start is reported without stopping the test; Run treats a zero pid as not started.
    EXPECT_TRUE(started) << program << ": errno " << started.error;
    return started.pid;
}

std::optional<int> HelperApp::Wait(plat::ProcessId pid) {
    const std::optional<int> code = plat::WaitForProcessExit(pid, kRunTimeoutMs);
    if (!code) {
        // A program past the timeout is ended and waited for again so it does not outlive the
        // case; nullopt is still returned.
        plat::TerminateProcess(pid);
        plat::WaitForProcessExit(pid, kRunTimeoutMs);
    }
    return code;
}

std::optional<int> HelperApp::Run(const std::string& program, const std::string& parameters) {
    const plat::ProcessId pid = Start(program, parameters);
    // A zero pid means Start failed, so there is nothing to wait on.
    return pid == 0 ? std::nullopt : Wait(pid);
}

void HelperApp::AnswerMessageBox(plat::ProcessId pid, const std::string& caption,
                                 const std::string& text, const std::string& name) {
    // Thirty seconds to find the box, apart from the minute Wait later allows for the exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::unique_ptr<plat::ui::Automation> automation;
    std::vector<plat::ui::PromptInfo> prompts;
    while (prompts.empty() && std::chrono::steady_clock::now() < deadline) {
        if (!automation) {
            // Connecting can fail while the process is still starting, so it is retried each round
            // until it succeeds, then kept.
            automation = plat::ui::ConnectAutomation(pid, 2000);
        }
        if (automation) {
            prompts = automation->ListPrompts();
        }
        if (prompts.empty()) {
            std::this_thread::sleep_for(kPoll);
        }
    }
    // Fatal here because prompts[0] and automation are used below; no prompt means the deadline
    // passed, and two or more also fail.
    ASSERT_EQ(prompts.size(), 1u) << "no message box from " << name;
    EXPECT_EQ(prompts[0].caption, caption);
    EXPECT_EQ(prompts[0].text, text);
    const fs::path pictures = root_ / "pictures";
    fs::create_directories(pictures);
    EXPECT_TRUE(
        automation->SaveWindowPng(prompts[0].window, (pictures / (name + ".png")).string()));
    EXPECT_TRUE(automation->AnswerPrompt(prompts[0].window, plat::ui::IDOK));
}

void PrintTo(const StoredValue& value, std::ostream* out) {
    *out << "type " << value.type << " bytes \"" << plat::AnsiToUtf8(value.bytes) << "\" ("
         << value.bytes.size() << ")";
}

std::optional<StoredValue> ReadValue(plat::HKey root, const std::string& key,
                                     const std::string& name) {
    plat::HKey handle;
    if (plat::RegOpenKeyExA(root, Local(key), plat::KEY_READ, &handle) != plat::ERROR_SUCCESS) {
        return std::nullopt;
    }
    StoredValue value;
    // The first query has no buffer; it only fetches the type and the size in bytes.
    uint32_t size = 0;
    std::optional<StoredValue> result;
    if (plat::RegQueryValueExA(handle, Local(name), &value.type, nullptr, &size) ==
        plat::ERROR_SUCCESS) {
        value.bytes.assign(size, '\0');
        if (plat::RegQueryValueExA(handle, Local(name), nullptr, value.bytes.data(), &size) ==
            plat::ERROR_SUCCESS) {
            // Trimmed to the bytes the second query reports, keeping any terminator stored with
            // the value.
            value.bytes.resize(size);
            result = value;
        }
    }
    // Reached on both the success and failure paths after a successful open.
    plat::RegCloseKey(handle);
    return result;
}

void WriteValue(plat::HKey root, const std::string& key, const std::string& name, uint32_t type,
                const std::string& bytes) {
    plat::HKey handle;
    // Creates the key if missing; on failure ASSERT returns from this helper before any handle is
    // used.
    ASSERT_EQ(plat::RegCreateKeyExA(root, Local(key), plat::KEY_ALL_ACCESS, &handle),
              plat::ERROR_SUCCESS);
    // Bytes go in exactly as given, so callers add any terminator themselves.
    EXPECT_EQ(plat::RegSetValueExA(handle, Local(name), type, bytes.data(),
                                   static_cast<uint32_t>(bytes.size())),
              plat::ERROR_SUCCESS);
    plat::RegCloseKey(handle);
}

void PrintTo(const StoredText& value, std::ostream* out) {
    *out << "type " << value.type << " text \"" << plat::Utf16ToUtf8(value.text) << "\" ("
         << value.text.size() << " units)";
}

std::optional<StoredText> ReadTextW(plat::HKey root, const std::string& key,
                                    const std::string& name) {
    plat::HKey handle;
    if (plat::RegOpenKeyExW(root, plat::Utf8ToUtf16(key), plat::KEY_READ, &handle) !=
        plat::ERROR_SUCCESS) {
        return std::nullopt;
    }
    StoredText value;
    uint32_t size = 0;
    std::optional<StoredText> result;
    const plat::WString wideName = plat::Utf8ToUtf16(name);
    if (plat::RegQueryValueExW(handle, wideName, &value.type, nullptr, &size) ==
        plat::ERROR_SUCCESS) {
        // size is in bytes, two per UTF-16 unit: a 10-byte value gives 5 units.
        value.text.assign(size / 2, u'\0');
        if (plat::RegQueryValueExW(handle, wideName, nullptr, value.text.data(), &size) ==
            plat::ERROR_SUCCESS) {
            // Trimmed to the units returned; a stored terminator stays as a trailing u'\0'.
            value.text.resize(size / 2);
            result = value;
        }
    }
    plat::RegCloseKey(handle);
    return result;
}

void WriteTextW(plat::HKey root, const std::string& key, const std::string& name, uint32_t type,
                const std::u16string& text) {
    plat::HKey handle;
    ASSERT_EQ(plat::RegCreateKeyExW(root, plat::Utf8ToUtf16(key), plat::KEY_ALL_ACCESS, &handle),
              plat::ERROR_SUCCESS);
    // Length in bytes, two per unit, with no terminator added.
    EXPECT_EQ(plat::RegSetValueExW(handle, plat::Utf8ToUtf16(name), type, text.data(),
                                   static_cast<uint32_t>(text.size() * 2)),
              plat::ERROR_SUCCESS);
    plat::RegCloseKey(handle);
}

}  // namespace helpers
