// The program's menu bar and its four sub-menus.
#pragma once
#include "shell/shell_state.h"

// Builds the tree into shell.Menu in MenuColors, every level reset to its first item.
void BuildMenu(ShellState& shell);
