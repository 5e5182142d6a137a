// The search criteria screen: ten fields for names, state, district, party,
// job, marital status and three committees, with the state and committee
// lists to choose from, and F3 to set state and district from a ZIP code.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "database/database_state.h"
#include "shell/shell_state.h"
#include "ui/crt.h"
#include "ui/entry_screen.h"

inline constexpr int kStateCount = 57;
// "AK Alaska" to "NU Not Used": the abbreviation, a blank and the name, at
// most 19 characters (an entry of the state list).
extern const char* const kStateTable[kStateCount];
// One of the table's states; "NU", its last entry, is none.
bool KnownState(std::string_view state);
// The states of the table that have senators: all but DC and the
// territories, which send one delegate each.
bool StateHasSenators(std::string_view state);

// Field numbers of the criteria screen.
inline constexpr int kStateField = 2;
inline constexpr int kFirstCommitteeField = 7;

// Makes the screen (once), sets the criteria and settings to their starting
// values, finds the committee file and reads the database's label. Returns
// whether PASCOM.DAT was found (also kept in db.CommitteeFileFound); sets
// db.SetUpFailed when the screen cannot be made.
bool SetUpSearchCriteria(ui::Crt& crt, ShellState& shell, DatabaseState& db);
// Set How to search: edits the criteria until the user leaves the screen.
void EditSearchCriteria(ui::Crt& crt, ShellState& shell, DatabaseState& db);

// The state field's check: entry is its two positions, blanks included.
bool CheckStateEntry(const std::string& entry, ui::EntryExit how, uint8_t& code, std::string& message);
// The state list; a choice becomes the state criterion.
void PickState(ui::Crt& crt, ShellState& shell, DatabaseState& db);
// The committee list, opened at current (-1: the first); the chosen
// committee's number, or -1 when none was chosen.
int16_t PickCommittee(ui::Crt& crt, ShellState& shell, DatabaseState& db, int16_t current);
// Rows 15, 17 and 19: the names of the committees in use.
void ShowCommitteeNames(ui::Crt& crt, ShellState& shell, DatabaseState& db);
// A choice field's text, stepping its value first by step (-1, 0, +1).
std::string StepChoice(ui::Crt& crt, ShellState& shell, DatabaseState& db, uint8_t& value, int field, int step);
// F3: asks for a ZIP code and looks it up in PASZIP.DAT; a district found
// (or chosen from several) becomes the state and district criteria, the
// state's senators are found with it (shown beside the district) and the
// job criterion is no longer used. Changing the state or the district
// afterwards drops the senators again.
void FindByZip(ui::Crt& crt, ShellState& shell, DatabaseState& db);
// The hint of the current field on the prompt row.
void ShowFieldHint(ui::Crt& crt, ShellState& shell, const ui::EntryScreen& screen);
