// Search through Database: scans the member file with the criteria, shows
// each match and hands it to the result action; reloads the letter when a
// placement changed it.
#pragma once
#include "database/database_state.h"
#include "letter/letter_state.h"
#include "shell/shell_state.h"
#include "ui/crt.h"

inline constexpr int kNotFoundMessageMs = 3000;
inline constexpr int kNoMatchesMs = 3000;
// How long the message about data of an ended Congress stays.
inline constexpr int kDataAgeMessageMs = 3000;
inline constexpr uint8_t kSearchingAttr = 0x8F;

void SearchCommand(ui::Crt& crt, ShellState& shell, LetterState& letter, DatabaseState& db);
// The scan itself, for the Congressional database.
void RunSearch(ui::Crt& crt, ShellState& shell, LetterState& letter, DatabaseState& db);
