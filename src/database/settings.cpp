/*
 * Lets the user change the search settings held in DatabaseState, each through a one-column pick
 * list. A Select function pairs a text function with the options from ListOptions, and RunList
 * writes the setting only when an entry was chosen, so leaving a list keeps the old value. Only
 * SelectPlacement goes on from there, to a file-name prompt.
 */
#include "database/settings.h"

#include "help/help_topics.h"
#include "letter/letter_files.h"
#include "shell/help_display.h"
#include "ui/pick_list.h"

namespace {

// Lists of one column with letter search; help as given.
ui::PickOptions ListOptions(ShellState& shell, uint16_t help_base) {
  ui::PickOptions options;
  options.EntriesAcross = 1;
  options.LetterSearch = true;
  if (help_base != 0) {
    options.Help = [&shell, help_base](ui::Crt& crt, uint8_t, const void*, uint16_t entry) {
      // Entries count from 1, so placement entry 7 asks for topic 23 + 7 = 30, the last one. A
      // base of 0 can therefore mean that the list has no topics.
      ShowHelpTopic(crt, shell, static_cast<uint16_t>(help_base + entry));
    };
  } else {
    // The common help routine, which has no topic for these lists.
    options.Help = PickListHelp(shell);
  }
  return options;
}

// Runs one settings list; true with a choice, stored in value.
bool RunList(ui::Crt& crt, ShellState& shell, const ui::PickOptions& options, const ui::PickText& text, uint16_t count,
             ui::Rect rect, const char* title, uint16_t& value) {
  // The list works on a copy, so value keeps its old setting unless the exit is Chosen.
  uint16_t choice = value;
  ui::PickExit exit = ui::PickExit::None;
  if (!ui::PickList(crt, options, text, &text, count, rect, true, shell.PickColors, title, choice, exit)) return false;
  if (exit != ui::PickExit::Chosen) return false;
  value = choice;
  return true;
}

}  // namespace

std::string DatabaseChoiceText(const DatabaseState& db, uint16_t entry) {
  switch (entry) {
    case 1: return db.CongressionalChoice;
    case 2: return kFortuneChoice;
    case 3: return kPersonalChoice;
    default: return {};
  }
}

void SelectDatabase(ui::Crt& crt, ShellState& shell, DatabaseState& db) {
  const ui::PickOptions options = ListOptions(shell, kHelpDatabaseListBase);
  const ui::PickText text = [&db](uint16_t entry) { return DatabaseChoiceText(db, entry); };
  RunList(crt, shell, options, text, 3, ui::Rect{4, 5, 26, 9}, " Select one ", db.DatabaseKind);
}

void SelectInformation(ui::Crt& crt, ShellState& shell, DatabaseState& db) {
  const ui::PickOptions options = ListOptions(shell, 0);
  if (db.DatabaseKind != 1) return;
  const ui::PickText text = [](uint16_t entry) {
    // Entry 1 is at [0]; a number outside the list gives an empty text instead of a read past the
    // table.
    return entry >= 1 && entry <= 4 ? std::string(kInfoKindText[entry - 1]) : std::string();
  };
  RunList(crt, shell, options, text, 4, ui::Rect{3, 7, 33, 13}, " Select one ", db.InfoKind);
}

void SelectPlacement(ui::Crt& crt, ShellState& shell, DatabaseState& db) {
  const ui::PickOptions options = ListOptions(shell, kHelpPlacementListBase);
  const ui::PickText text = [](uint16_t entry) {
    return entry >= 1 && entry <= 7 ? std::string(kPlaceKindText[entry - 1]) : std::string();
  };
  // From here on PlaceKind already holds the new choice.
  if (!RunList(crt, shell, options, text, 7, ui::Rect{1, 8, 33, 16}, " Select One ", db.PlaceKind)) return;
  std::string* name = nullptr;
  switch (db.PlaceKind) {
    case 2:
    case 6: name = &db.OutputFileName; break;
    case 3:
    case 7: name = &db.MergeFileName; break;
    default: return;
  }
  // After Esc or a refused overwrite the name stays as it was, so an earlier name of three or more
  // characters still serves the new placement.
  AskFileName(crt, shell, *name);
  if (name->size() < 3) db.PlaceKind = 1;
}
