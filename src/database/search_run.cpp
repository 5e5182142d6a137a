#include "database/search_run.h"

#include <cstring>
#include <string>
#include <vector>

#include "database/address_block.h"
#include "database/companion_file.h"
#include "database/data_files.h"
#include "database/match.h"
#include "database/placements.h"
#include "letter/letter_files.h"
#include "letter/printing.h"
#include "platform/printer.h"
#include "platform/search_path.h"
#include "shell/messages.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace {

constexpr ui::Rect kInfoWindowRect{1, 15, 60, 24};
constexpr int kInteriorRows = 8;

void ShowSearching(ui::Crt& crt) { ui::FastWriteWindow(crt, "Searching.....", 4, 3, kSearchingAttr); }

void ShowNoMatches(ui::Crt& crt) {
  ui::FastWriteWindow(crt, "No matches found for", 4, 3, kSearchingAttr);
  ui::FastWriteWindow(crt, "your search criteria.", 5, 3, kSearchingAttr);
  ui::Delay(crt, kNoMatchesMs);
}

// Clears the interior for the next match, in the window's colour.
void ClearInterior(ui::Crt& crt, const ui::Window& window) {
  const uint8_t saved = crt.TextAttr;
  crt.TextAttr = window.WindowAttr;
  ui::ScrollWindowUp(crt, kInteriorRows);
  crt.TextAttr = saved;
}

bool IsPlaceAllKind(uint16_t kind) { return kind >= 5 && kind <= 7; }

// Data of an ended Congress is told once a program run, for a while on
// the message line, which then shows again what it showed; the search goes on.
void TellDataAge(ui::Crt& crt, DatabaseState& db) {
  if (db.DataAgeTold || !db.Companion.Loaded || crt.Backend == nullptr) return;
  const ui::CalendarDate today = crt.Backend->Today();
  if (!CongressEnded(db.Companion.Congress, today.Year, today.Month, today.Day)) return;
  db.DataAgeTold = true;
  const ui::Rect message_row{1, kMessageRow, ui::kScreenCols, kMessageRow};
  const std::vector<ui::Cell> saved = ui::SaveRect(crt, message_row);
  const int col = ui::WhereXAbs(crt), row = ui::WhereYAbs(crt);
  ShowTimedMessage(crt, DataAgeMessage(db.Companion.Congress), kDataAgeMessageMs);
  ui::RestoreRect(crt, message_row, saved);
  ui::GotoXY(crt, col, row);
}

}  // namespace

void SearchCommand(ui::Crt& crt, ShellState& shell, LetterState& letter, DatabaseState& db) {
  db.ReloadAfterSearch = false;
  db.FirstPlacement = true;
  if (db.DatabaseKind == 1) RunSearch(crt, shell, letter, db);
  if (db.ReloadAfterSearch) {
    ui::EraseMenuOpenLevel(crt, shell.Menu);
    OpenLetter(crt, shell, letter, true);
  }
}

void RunSearch(ui::Crt& crt, ShellState& shell, LetterState& letter, DatabaseState& db) {
  // RecordExtras is replaced below: nothing may point to it meanwhile.
  db.Extras = nullptr;
  db.Companion = MemberCompanion{};
  if (!platform::LocateDataFile(kMemberFileName, db.ProgramDirectory, db.MemberFilePath)) {
    ShowTimedMessage(crt, std::string("Congressional database file - ") + kMemberFileName + " - not found!",
                     kNotFoundMessageMs);
    return;
  }
  ui::Window window;
  if (!ui::MakeWindow(window, kInfoWindowRect,
                      {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02, .Header = " DataBase Info "}))
    return;
  if (!ui::DisplayWindow(crt, window)) return;

  // A file that cannot be opened or read has no members: a run without matches.
  RecordFile file;
  int32_t members = 0;
  if (OpenRecordFile(file, db.MemberFilePath, kAddressRecordSize) && file.Count > 0)
    members = static_cast<int32_t>(file.Count - 1);
  // The companion of the PASMEN.DAT found, from its directory.
  if (members > 0)
    db.Companion = LoadCompanion(db.MemberFilePath, file.Fd, static_cast<uint32_t>(members), db.CompanionChecked);
  TellDataAge(crt, db);

  // The first block printed starts the run's print job; a run that prints
  // nothing never touches the printer.
  db.PrinterErrorShown = false;

  int32_t position = 0;
  int step = 1;
  bool any_match = false;
  bool stop = false;
  const RecordFilter filter(db.Criteria);
  const ExtrasEntries& entries = db.Companion.Entries;
  const size_t entry_count = entries.size();
  ShowSearching(crt);
  // Only a match draws over the text, so it is written again only after one.
  bool searching_shown = true;
  while (!stop) {
    // The records up to the next match, an end of the file or the end of
    // what can be read: nothing on the screen changes meanwhile.
    const uint8_t* record = nullptr;
    const ExtrasEntries* extras = nullptr;
    size_t entry = 0;
    bool matched = false;
    while (members > 0) {
      record = RecordAt(file, static_cast<uint32_t>(position));
      if (record == nullptr) break;
      entry = static_cast<size_t>(position);
      extras = entry < entry_count ? &entries : nullptr;
      matched = filter.MatchesEntry(record, extras, entry);
      if (matched) break;
      position += step;
      if (position == members || position == -1) break;
    }
    if (record == nullptr) {
      // Nothing (more) to read: the end of the run.
      db.Extras = nullptr;
      if (!any_match) ShowNoMatches(crt);
      break;
    }
    if (matched) {
      // Only the entry of a match is decoded.
      db.Extras = nullptr;
      if (extras != nullptr) {
        db.RecordExtras = entries[entry];
        db.Extras = &db.RecordExtras;
      }
      std::memcpy(db.Record.Bytes.data(), record, db.Record.Bytes.size());
      any_match = true;
      ClearInterior(crt, window);
      ShowAddressBlock(crt, db.Record, db.Extras, db.InfoKind, db.Block);
      stop = ResultAction(crt, shell, letter, db, step);
      ClearInterior(crt, window);
      searching_shown = false;
      if (stop) break;
      position += step;
    }
    if (position == members && !any_match) {
      ShowNoMatches(crt);
      break;
    }
    if (position == members && IsPlaceAllKind(db.PlaceKind)) {
      stop = true;
    } else if (position == members) {
      position = 0;
    } else if (position == -1) {
      position = members - 1;
    }
    if (!stop && !searching_shown) {
      ShowSearching(crt);
      searching_shown = true;
    }
  }
  CloseRecordFile(file);
  ui::EraseTopWindow(crt);
  ui::DisposeWindow(window);

  if (letter.Printer.InJob && !platform::EndPrintJob(letter.Printer) && !db.PrinterErrorShown) {
    db.PrinterErrorShown = true;
    ShowPrinterError(crt, letter.Printer);
  }
}
