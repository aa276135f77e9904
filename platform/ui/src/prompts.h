// The prompt registry: windows that wait for an answer, for automation and
// unattended runs.
#pragma once

#include <optional>

#include "platform/ui/automation.h"

namespace plat::ui::detail {

// Forgets a prompt whose window is gone.
void ForgetPrompt(Hwnd hwnd);
// A window became visible: a prompt starts its unattended answer timer.
void OnPromptShown(Hwnd hwnd);
bool IsPrompt(Hwnd hwnd);
std::optional<PromptInfo> PromptOf(Hwnd hwnd);
std::vector<PromptInfo> AllPrompts();
// Carries out an answer on the prompt's thread; false for an unknown prompt
// or button.
bool AnswerPromptLocal(Hwnd hwnd, int buttonId);
// Saves a snapshot of a window into the unattended snapshot folder.
void SnapshotForUnattended(Hwnd hwnd);
// Forgets the unattended settings: their next use reads the environment
// again, as the first use in a process does. Only while no window is being
// shown (tests use it to start clean).
void ForgetUnattendedSettings();

}  // namespace plat::ui::detail
