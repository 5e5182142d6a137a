// Showing a topic of the built-in help, and the help routine handed to the
// pick lists, the entry screen and the editor.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "shell/shell_state.h"
#include "ui/crt.h"

// Written on row 1 in yellow on red whenever a topic is shown.
inline constexpr std::string_view HelpKeyLine =
    "<ESC>- exit   <F1>- help index  <ALT F1>- previous help                         ";
inline constexpr uint8_t kHelpKeyLineAttr = 0x4E;

// Unit codes of the callers of HelpHook.
inline constexpr uint8_t kHelpFromPickList = 1;
inline constexpr uint8_t kHelpFromEntryScreen = 4;
inline constexpr uint8_t kHelpFromEditor = 6;

void WriteHelpKeyLine(ui::Crt& crt);
// Shows one topic, from the page whose first line starts with lead when one
// does; beeps when it cannot be shown. Row 1 is left as it is.
void ShowHelpTopic(ui::Crt& crt, ShellState& shell, uint16_t topic, std::string_view lead = {});
void HelpHook(ui::Crt& crt, ShellState& shell, uint8_t unit_code, const void* requester, uint16_t help_index);

// HelpHook as the help routine of a pick list (ui::PickOptions::help).
std::function<void(ui::Crt&, uint8_t, const void*, uint16_t)> PickListHelp(ShellState& shell);
