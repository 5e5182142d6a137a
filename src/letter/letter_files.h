// Loading, starting, saving and naming the letter, and the work directory.
#pragma once
#include <string>
#include <string_view>

#include "letter/letter_state.h"
#include "shell/shell_state.h"
#include "ui/crt.h"

// Asks to save a changed letter, then: NewEdit off, loads a file chosen in
// the directory picker; NewEdit on, reloads LetterFileName (as one step that
// the editor's undo takes back, as after Place in letter), or starts the
// scratch letter when the name is empty. A save asked for that fails stops
// it there, with the changed letter still in the editor (so too New edit).
void OpenLetter(ui::Crt& crt, ShellState& shell, LetterState& letter, bool NewEdit);
// Why the letter named at start (a full path) cannot be loaded, told with
// the name shown (as the user typed it); "" when it can, or is missing from
// a directory that exists. The load's own reading judges it, before the
// terminal is taken.
std::string StartLetterRefusal(const std::string& name, std::string_view shown);
// At start: loads StartLetterName (a missing file starts a new letter of
// that name) or, when it is empty, starts the scratch letter. message: the
// load's, for the caller to show once the screen is set up ("" for none).
// False when the letter named cannot be loaded after all (it changed since
// StartLetterRefusal): message says why, and no file was touched; the
// program ends.
bool StartLetter(ui::Crt& crt, ShellState& shell, LetterState& letter, std::string& message);
// New edit: offers to save a changed letter, then starts the scratch letter.
void NewLetter(ui::Crt& crt, ShellState& shell, LetterState& letter);
// Saves the letter under LetterFileName, keeping the old file as its backup.
void SaveLetter(ui::Crt& crt, ShellState& shell, LetterState& letter);
// Save to...: asks a new name and saves under it.
void SaveLetterAs(ui::Crt& crt, ShellState& shell, LetterState& letter);
// New DIR: asks a directory and makes it the work directory.
void ChangeWorkDrive(ui::Crt& crt, ShellState& shell, LetterState& letter);
// Keeps the temporary files that crashed runs left in the work directory
// (letter text, as a rule) as INKPO.REC, INKPO1.REC... and says so once on
// the message line.
void KeepLeftoverLetters(ui::Crt& crt, const LetterState& letter);
// Asks a file name with name as default; name changes only when confirmed.
void AskFileName(ui::Crt& crt, ShellState& shell, std::string& name);

// The file name with its extension replaced by BAK.
std::string BackupName(std::string_view file_name);
// Everything up to the last '/', without it unless it is the root.
std::string DirectoryPart(std::string_view file_name);
