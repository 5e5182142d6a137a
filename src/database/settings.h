// The search settings and their lists: which database, what information of
// each match, and where it goes (with the output and merge file names).
#pragma once
#include <cstdint>
#include <string>

#include "database/database_state.h"
#include "shell/shell_state.h"
#include "ui/crt.h"

// The texts of the three lists, entry n at [n - 1].
inline constexpr const char* kInfoKindText[4] = {"Name & Home Address         ", "Name & Washington DC Address",
                                                 "Name, Phone & Fax           ", "Name, State & District      "};
inline constexpr const char* kPlaceKindText[7] = {"View, select, place in letter  ", "View, select, place in file    ",
                                                  "View, select, place in WP - 2nd", "View, select, print out        ",
                                                  "Print all                      ", "Place all in file              ",
                                                  "Place all in WP - Secondary    "};
inline constexpr const char* kFortuneChoice = "Fortune 500     ";
inline constexpr const char* kPersonalChoice = "Personal        ";

// The text of database choice 1 to 3.
std::string DatabaseChoiceText(const DatabaseState& db, uint16_t entry);

// Select Database of Addresses: the list of three databases.
void SelectDatabase(ui::Crt& crt, ShellState& shell, DatabaseState& db);
// Select what Information: the four layouts (Congressional database only).
void SelectInformation(ui::Crt& crt, ShellState& shell, DatabaseState& db);
// Set where to Place info: the seven placements, then the file name that
// the chosen one needs; a name shorter than 3 characters falls back to 1.
void SelectPlacement(ui::Crt& crt, ShellState& shell, DatabaseState& db);
