// The program as a whole: every subsystem's state, start-up, the main loop
// and shut-down.
#pragma once
#include <string>
#include <vector>

#include "database/database_state.h"
#include "letter/letter_state.h"
#include "shell/menu_commands.h"
#include "shell/shell_state.h"
#include "ui/backend.h"
#include "ui/crt.h"

struct Program {
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;
  DatabaseState Database;
  // Why StartUp failed, for standard error once the terminal is given back
  // ("" when the screen said it).
  std::string StartError;
};

// Brings up every subsystem in its fixed order on the backend. False when
// the search screen cannot be set up or the letter named at start cannot
// be loaded (StartError): the program then ends with code 1.
bool StartUp(Program& program, ui::Backend& backend);
// One menu choice after another until Quit.
void MainLoop(Program& program);
// Runs the command of one menu item.
void Dispatch(Program& program, MenuCommand command);
// Clears the screen in the start-up attribute and restores the cursor.
void ShutDown(Program& program);

// The whole run: the command line (args after the program's name), then
// the terminal; returns the exit code.
int RunProgram(const std::vector<std::string>& args);
