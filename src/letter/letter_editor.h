// The letter editor: its one-time set-up and the Write command.
#pragma once
#include "letter/letter_state.h"
#include "shell/shell_state.h"
#include "ui/crt.h"

// Takes the letter buffer, installs the status and error routines, binds the
// program's keys and sets up the memo.
void SetUpLetterEditor(ui::Crt& crt, ShellState& shell, LetterState& letter);
// Write: edits the letter until the user leaves the editor.
void EditLetter(ui::Crt& crt, ShellState& shell, LetterState& letter);
// The status row for the letter (outside the editor with the short form).
void DrawLetterStatus(ui::Crt& crt, const ShellState& shell, const LetterState& letter, bool short_form);
