// Opening the built-in help at start-up and closing it at the end.
#pragma once
#include "shell/shell_state.h"

// The help window's place on the screen: columns 10 on, rows 10 to 20.
inline constexpr int kHelpWindowLeft = 10;
inline constexpr int kHelpWindowTop = 10;
inline constexpr int kHelpWindowBottom = 20;

// Opens the built-in help block with the shell's HelpColors and installs its
// viewer as shell.ShowTopic. Returns the viewer's open status, 0 on success;
// on failure ShowTopic stays unset, so every help request beeps.
int OpenHelp(ShellState& shell);
// Uninstalls the viewer and frees its buffer and history.
void CloseHelp(ShellState& shell);
