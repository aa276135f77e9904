// The host's commands for the local media branch's tests: a folder of real
// media files, clicks on rows by their text, the rows as drawn, and an
// answer for the next pop-up menu.
#include <cstdlib>
#include <memory>

#include "local_media_rows.h"
#include "local_media_setup.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ui/automation.h"
#include "platform/ui/modal_hook.h"
#include "reelbox_host.h"

using namespace plat;

namespace reelbox_host {

std::optional<bool> RunLocalMediaCommand(ReelboxHost& host, const std::string& name,
                                         const std::string& value) {
    if (name == "mediafolder") {
        RegisterMediaTypeIcons();
        return !WriteDemoMedia(Utf8ToUtf16(value)).empty();
    }
    if (name == "deletefile") {
        return fs::DeleteFile(WStringView(Utf8ToUtf16(value)));
    }
    if (name == "click" || name == "dblclick" || name == "rclick") {
        return ClickRow(host, value, name == "dblclick", name == "rclick");
    }
    if (name == "waitrow") {
        return WaitForRow(host, value, 20000);
    }
    if (name == "drawnrows") {
        std::string line = "drawnrows";
        const char* separator = " ";
        for (const std::string& row : DrawnRows(host)) {
            line += separator + row;
            separator = "|";
        }
        host.Log(line);
        return true;
    }
    if (name == "answer") {
        // The next modal window (a menu or a dialog) gets this answer
        // (hex), after its texts are logged.
        char* end = nullptr;
        const long answer = std::strtol(value.c_str(), &end, 16);
        if (value.empty() || *end != '\0' || answer < 0 || answer > 0xFFFFFF) {
            host.Log("error answer needs a hex id: " + value);
            return false;
        }
        auto answered = std::make_shared<bool>(false);
        ui::SetModalHook([&host, answer, answered](const ui::ModalStart& start) {
            if (*answered) {
                return;
            }
            *answered = true;
            auto automation = ui::LocalAutomation();
            for (const ui::PromptInfo& prompt : automation->ListPrompts()) {
                if (prompt.window == start.window) {
                    host.Log("prompt " + prompt.caption + "|" + prompt.text);
                }
            }
            automation->AnswerPrompt(start.window, static_cast<int>(answer));
        });
        return true;
    }
    return std::nullopt;
}

}  // namespace reelbox_host
