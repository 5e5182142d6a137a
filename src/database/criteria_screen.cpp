/*
 * Runs the screen on which the user sets what the database is searched for. SetUpSearchCriteria
 * comes first: it resets the criteria, builds the ten entry fields and locates the data files;
 * EditSearchCriteria then shows the screen and loops until the user is done or escapes. Keys that
 * the field editor does not handle itself come back to that loop as commands, which open the state
 * list, the committee list or the ZIP search. What the user enters ends up in db.Criteria, while
 * db.Entry holds the fields that show it. Code that changes the criteria outside the field being
 * edited must therefore also redraw what it changed.
 */
#include "database/criteria_screen.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "database/data_files.h"
#include "platform/search_path.h"
#include "shell/help_display.h"
#include "database/zip_lookup.h"
#include "shell/messages.h"
#include "shell/popup_window.h"
#include "ui/cp437.h"
#include "ui/pick_list.h"
#include "ui/prompts.h"
#include "ui/window.h"

// A table in columns, kept so.
// clang-format off
const char* const kStateTable[kStateCount] = {
    "AK Alaska",        "AL Alabama",        "AR Arkansas",      "AS American Samoa", "AZ Arizona",
    "CA California",    "CO Colorado",       "CT Connecticut",   "DC Dist of Columbia", "DE Delaware",
    "FL Florida",       "GA Georgia",        "GU Guam",          "HI Hawaii",         "IA Iowa",
    "ID Idaho",         "IL Illinois",       "IN Indiana",       "KS Kansas",         "KY Kentucky",
    "LA Louisiana",     "MA Massachusetts",  "MD Maryland",      "ME Maine",          "MI Michigan",
    "MN Minnesota",     "MO Missouri",       "MP Northern Mariana", "MS Mississippi", "MT Montana",
    "NC North Carolina", "ND North Dakota",  "NE Nebraska",      "NH New Hampshire",  "NJ New Jersey",
    "NM New Mexico",    "NV Nevada",         "NY New York",      "OH Ohio",           "OK Oklahoma",
    "OR Oregon",        "PA Pennsylvania",   "PR Puerto Rico",   "RI Rhode Island",   "SC South Carolina",
    "SD South Dakota",  "TN Tennessee",      "TX Texas",         "UT Utah",           "VA Virginia",
    "VI Virgin Islands", "VT Vermont",       "WA Washington",    "WI Wisconsin",      "WV West Virginia",
    "WY Wyoming",       "NU Not Used"};
// clang-format on

namespace {

// The numbers are left column, top row, right column, bottom row. The frame takes columns 1 and
// 80, which leaves the 78 columns of kNameRowWidth between them.
constexpr ui::Rect kCriteriaRect{1, 6, 80, 22};
constexpr const char* kCriteriaTitle = " Enter the search criteria for the database ";
constexpr ui::Rect kStateListRect{8, 7, 73, 19};
constexpr ui::Rect kCommitteeListRect{3, 2, 79, 23};
constexpr int kNameRowWidth = 78;

// The row just below the third committee's name, which ShowCommitteeNames puts on row 19.
constexpr int kZipKeyRow = 20;
constexpr const char* kZipKeyLine = " <F3> find your members by ZIP code";
constexpr ui::Rect kZipWindowRect{20, 10, 60, 12};
constexpr const char* kZipWindowTitle = " Find by ZIP code ";
constexpr const char* kZipPrompt = "ZIP code: ";
constexpr ui::Rect kZipListRect{29, 9, 52, 20};
// Beside the district field while F3's senators are added to the search.
constexpr int kSenatorsMarkRow = 10;
// The district's two digits stand in columns 25 and 26, so the mark starts after two blank
// columns.
constexpr int kSenatorsMarkCol = 29;
constexpr std::string_view kSenatorsMark = "+ senators";
// The abbreviations of the table that send a delegate and no senators.
constexpr std::string_view kNoSenators[] = {"AS", "DC", "GU", "MP", "PR", "VI"};
// The criteria screen's own topic: that of its menu item. Its fields, the
// district list and the committee list show it from their own page: the
// one whose first line starts with the lead.
constexpr uint16_t kCriteriaHelpTopic = 3;
// By field number.
constexpr std::string_view kFieldHelpLeads[10] = {"First Name", "First Name", "State",     "District",  "Party",
                                                  "Party",      "Party",      "Committee", "Committee", "Committee"};
constexpr std::string_view kZipListHelpLead = "A split ZIP";
constexpr std::string_view kCommitteeListHelpLead = "Committee";
// Names the district list to the help routine.
constexpr char kZipListIdentity = 0;

// The texts of a set are padded to one length, the Width given to the field in AddFields (10 for
// the party, 8 for the others), so that a shorter text covers all of a longer one it replaces.
constexpr const char* kPartyText[3] = {"Not Used  ", "Republican", "Democrat  "};
constexpr const char* kJobText[3] = {"Not Used", "Senate  ", "House   "};
constexpr const char* kMarriedText[3] = {"Not Used", "Single  ", "Married "};
constexpr const char* kUsedText[2] = {"Not Used", "Used    "};

// Indexed by field number, so the order must stay that in which AddFields adds the fields; the
// same holds for kFieldHelpLeads.
constexpr const char* kHints[10] = {"Enter FIRST name - case of type is insignificant. Leave blank if not used.",
                                    "Enter LAST name - case of type is insignificant. Leave blank if not used.",
                                    "Enter state or press <F2> to select from list, NU - means not used.",
                                    "Enter a two digit DISTRICT number - 0 means district not used.",
                                    "Press space bar, \"+\" or \"-\" to select PARTY",
                                    "Press space bar, \"+\" or \"-\" to select JOB",
                                    "Press space bar, \"+\" or \"-\" to select Marital status",
                                    "Press <F2> to select a committee from a list or \"+,-\" to change usage.",
                                    "Press <F2> to select a committee from a list or \"+,-\" to change usage.",
                                    "Press <F2> to select a committee from a list or \"+,-\" to change usage."};

// The three-way choices: 0, 1, 2 in a ring.
uint8_t StepRing(uint8_t value, int step) {
  // A value outside the ring counts as 0 before the step. Stepping back adds 2 instead of
  // subtracting 1, so the sum never goes below zero: 0 becomes 2, and 2 becomes 4 % 3 = 1.
  if (value > 2) value = 0;
  if (step > 0) return static_cast<uint8_t>((value + 1) % 3);
  if (step < 0) return static_cast<uint8_t>((value + 2) % 3);
  return value;
}

// A value above 2 shows the first text, in line with StepRing, which takes it as 0.
const char* RingText(const char* const texts[3], uint8_t value) { return texts[value <= 2 ? value : 0]; }

// Line k of the committee list: a blank, the tag, a blank, the name.
std::string CommitteeLine(const CommitteeRecord& record) {
  // The tag overwrites the middle one of the three blanks, so the name starts in the fourth column
  // whatever the tag is.
  std::string line = "   ";
  line += record.Name();
  line[1] = static_cast<char>(record.Tag());
  return line;
}

// Runs at the start of each set-up, so criteria and file names from an earlier search do not carry
// over into the next one.
void ResetCriteria(DatabaseState& db) {
  db.Criteria = SearchCriteria{};
  db.DatabaseKind = 1;
  db.InfoKind = 1;
  db.PlaceKind = 1;
  db.MergeFileName = "WP2ND.ASC";
  db.OutputFileName = "IPINFO.DAT";
}

// The order of the calls gives the fields their numbers, from 0 for the first name to 9 for the
// third committee. StepChoice, the hints, the help leads and the field constants count on that
// order, so a field put in between shifts them all. After a failed call the rest are skipped, and
// the caller gets false.
bool AddFields(ui::Crt& crt, ShellState& shell, DatabaseState& db) {
  ui::EntryScreen& e = db.Entry;
  SearchCriteria& c = db.Criteria;
  bool ok = true;
  ok = ok && ui::AddTextField(e,
                              {.Prompt = "First Name",
                               .PromptRow = 7,
                               .PromptCol = 13,
                               .Row = 7,
                               .Col = 25,
                               .Width = 25,
                               .HelpTopic = kCriteriaHelpTopic},
                              c.FirstName);
  ok = ok && ui::AddTextField(e,
                              {.Prompt = "Last Name",
                               .PromptRow = 8,
                               .PromptCol = 14,
                               .Row = 8,
                               .Col = 25,
                               .Width = 25,
                               .HelpTopic = kCriteriaHelpTopic},
                              c.LastName);
  ok = ok && ui::AddTextField(e,
                              {.Prompt = "State",
                               .PromptRow = 9,
                               .PromptCol = 18,
                               .Picture = "AA",
                               .Row = 9,
                               .Col = 25,
                               .Width = 2,
                               .HelpTopic = kCriteriaHelpTopic,
                               .Check = CheckStateEntry},
                              c.State);
  ok = ok && ui::AddNumberField(e,
                                {.Prompt = "District",
                                 .PromptRow = 10,
                                 .PromptCol = 15,
                                 .Picture = "99",
                                 .Row = 10,
                                 .Col = 25,
                                 .HelpTopic = kCriteriaHelpTopic,
                                 .Lowest = 0,
                                 .Highest = 0},
                                c.District);
  // One routine serves all six choice fields and tells them apart by field number. It holds
  // references to crt, shell and db, which must outlive the entry screen that keeps it.
  auto step = [&crt, &shell, &db](uint8_t& value, int field, int by) {
    return StepChoice(crt, shell, db, value, field, by);
  };
  ok = ok && ui::AddChoiceField(e,
                                {.Prompt = "Party",
                                 .PromptRow = 11,
                                 .PromptCol = 18,
                                 .Width = 10,
                                 .Row = 11,
                                 .Col = 25,
                                 .HelpTopic = kCriteriaHelpTopic,
                                 .Step = step},
                                c.Party);
  ok = ok && ui::AddChoiceField(e,
                                {.Prompt = "Job",
                                 .PromptRow = 12,
                                 .PromptCol = 20,
                                 .Width = 8,
                                 .Row = 12,
                                 .Col = 25,
                                 .HelpTopic = kCriteriaHelpTopic,
                                 .Step = step},
                                c.Job);
  ok = ok && ui::AddChoiceField(e,
                                {.Prompt = "Married",
                                 .PromptRow = 13,
                                 .PromptCol = 16,
                                 .Width = 8,
                                 .Row = 13,
                                 .Col = 25,
                                 .HelpTopic = kCriteriaHelpTopic,
                                 .Step = step},
                                c.Married);
  ok = ok && ui::AddChoiceField(e,
                                {.Prompt = " Committee 1:",
                                 .PromptRow = 14,
                                 .PromptCol = 2,
                                 .Width = 8,
                                 .Row = 14,
                                 .Col = 17,
                                 .HelpTopic = kCriteriaHelpTopic,
                                 .Step = step},
                                c.CommitteeUsed[0]);
  ok = ok && ui::AddChoiceField(e,
                                {.Prompt = " Committee 2:",
                                 .PromptRow = 16,
                                 .PromptCol = 2,
                                 .Width = 8,
                                 .Row = 16,
                                 .Col = 17,
                                 .HelpTopic = kCriteriaHelpTopic,
                                 .Step = step},
                                c.CommitteeUsed[1]);
  ok = ok && ui::AddChoiceField(e,
                                {.Prompt = " Committee 3:",
                                 .PromptRow = 18,
                                 .PromptCol = 2,
                                 .Width = 8,
                                 .Row = 18,
                                 .Col = 17,
                                 .HelpTopic = kCriteriaHelpTopic,
                                 .Step = step},
                                c.CommitteeUsed[2]);
  // Done only when every field was added, since otherwise the state field may not exist to be
  // indexed.
  if (ok) e.Fields[kStateField].ClickIsCommand = true;
  return ok;
}

// Reads the label of the member file's closing record into the first
// database choice.
void ReadDatabaseLabel(DatabaseState& db) {
  // If the file cannot be opened or its last record cannot be read, the choice keeps the text it
  // had.
  RecordFile file;
  if (!OpenRecordFile(file, db.MemberFilePath, kAddressRecordSize)) return;
  AddressRecord info;
  // The count is tested first because an empty file has no last record, and Count - 1 would not be
  // a record number.
  if (file.Count > 0 && ReadRecord(file, file.Count - 1, info.Bytes.data())) {
    const std::string label = InformationLabel(info);
    // Overwrites the two characters at offset 14 with the label. The choice text must be at least
    // 14 characters long, or replace throws.
    db.CongressionalChoice.replace(14, 2, label);
  }
  CloseRecordFile(file);
}

// The ZIP as typed in the window; false after Esc. A wrong one is told and
// the field opens again with it.
bool AskZipCode(ui::Crt& crt, ShellState& shell, std::string& zip) {
  ui::Window window;
  if (!OpenPopUpWindow(crt, window, kZipWindowRect, kZipWindowTitle)) {
    ui::Sound(crt, kBeepHz, kBeepMs);
    return false;
  }
  // The prompt options belong to the whole screen, not to this window, so they are saved here and
  // put back before the return; otherwise later prompts would inherit the five-column field.
  const ui::PromptOptions saved = crt.PromptOptions;
  crt.PromptOptions = ui::PromptOptions{};
  crt.PromptOptions.FieldWidth = 5;
  // A refused entry comes back to be corrected, the cursor after it.
  crt.PromptOptions.ClearOnFirstChar = false;
  bool escaped = false;
  for (;;) {
    // The prompt goes on the window's single inner row, 10 + 1 = 11, from column 20 + 2 = 22. The
    // variable zip is both the starting text and the result, which is how a refused entry
    // reappears.
    ui::ReadString(crt, kZipPrompt, kZipWindowRect.Top + 1, kZipWindowRect.Left + 2, 5, kPopUpWindowAttr,
                   shell.SelectedFieldColor, shell.CtrlCharColor, escaped, zip);
    // Esc is tested first, so the user can leave with an incomplete ZIP; its text is then of no
    // use to the caller, who gets false.
    if (escaped || IsZipCode(zip)) break;
    PressAnyKey(crt, shell, "A ZIP code has five digits.");
  }
  crt.PromptOptions = saved;
  ClosePopUpWindow(crt, window);
  return !escaped;
}

// District 0 stands for a state with a single seat: "WY at large", against "CA district 12".
std::string DistrictLine(const ZipDistrict& pair) {
  if (pair.District == 0) return pair.State + " at large";
  return pair.State + " district " + std::to_string(pair.District);
}

// Always writes the full ten columns, blanks when the senators are not included, so the same call
// both shows and removes the mark.
void ShowSenatorsMark(ui::Crt& crt, ShellState& shell, const DatabaseState& db) {
  const std::string_view text = db.Criteria.WithSenators ? kSenatorsMark : std::string_view();
  std::string cell(text);
  cell.resize(kSenatorsMark.size(), ' ');
  ui::FastWrite(crt, cell, kSenatorsMarkRow, kSenatorsMarkCol, shell.WindowColor);
}

// The senators go with the state and district F3 set, and end once the
// user has changed either.
void DropSenatorsIfChanged(ui::Crt& crt, ShellState& shell, DatabaseState& db) {
  // Both values must still equal what FindByZip noted. If it set CA and 12 and the user types 13,
  // the senators are dropped; typing 12 again does not bring them back, because the flag is
  // already off and only another F3 sets it.
  SearchCriteria& c = db.Criteria;
  if (!c.WithSenators || (c.State == db.ZipSetState && c.District == db.ZipSetDistrict)) return;
  c.WithSenators = false;
  ShowSenatorsMark(crt, shell, db);
}

// What F3 found, short enough for " Press any key..." to follow.
std::string ZipFoundText(const std::string& zip, const ZipDistrict& pair, bool senators) {
  std::string text = "ZIP " + zip + " is " + DistrictLine(pair);
  return text + (senators ? "; the search adds the senators." : ".");
}

// The one of several districts the user chooses; false after Esc.
bool PickZipDistrict(ui::Crt& crt, ShellState& shell, const std::string& zip, const std::vector<ZipDistrict>& pairs,
                     size_t& chosen) {
  ui::PickOptions options;
  options.EntriesAcross = 1;
  options.LetterSearch = true;
  options.Help = [&shell](ui::Crt& c, uint8_t, const void*, uint16_t) {
    ShowHelpTopic(c, shell, kCriteriaHelpTopic, kZipListHelpLead);
  };
  // The list numbers its entries from 1 and the vector from 0. A number outside the list gives an
  // empty line instead of reading past the vector.
  const ui::PickText text = [&pairs](uint16_t entry) {
    return entry >= 1 && entry <= pairs.size() ? DistrictLine(pairs[entry - 1u]) : std::string();
  };
  uint16_t choice = 1;
  ui::PickExit exit = ui::PickExit::None;
  // A list that could not be shown and one left without a choice end alike: false, with chosen
  // untouched.
  if (!ui::PickList(crt, options, text, &kZipListIdentity, static_cast<uint16_t>(pairs.size()), kZipListRect, true,
                    shell.PickColors, " Districts of " + zip + " ", choice, exit) ||
      exit != ui::PickExit::Chosen)
    return false;
  chosen = choice - 1u;
  return true;
}

}  // namespace

// The loop stops one short of the table's end, so the closing "NU" entry, which means no state, is
// not accepted. The comparison is exact: two capital letters and nothing else.
bool KnownState(std::string_view state) {
  for (int i = 0; i + 1 < kStateCount; ++i)
    if (state == std::string_view(kStateTable[i], 2)) return true;
  return false;
}

// The table is consulted first, so "NU" or an unknown abbreviation gives false instead of passing
// merely because it is absent from kNoSenators.
bool StateHasSenators(std::string_view state) {
  return KnownState(state) && std::find(std::begin(kNoSenators), std::end(kNoSenators), state) == std::end(kNoSenators);
}

// False has two meanings that the caller separates by db.SetUpFailed: true when the window or the
// fields could not be made, still false when only the committee file was not found.
bool SetUpSearchCriteria(ui::Crt& crt, ShellState& shell, DatabaseState& db) {
  ResetCriteria(db);
  db.SetUpFailed = false;
  if (!ui::MakeWindow(db.CriteriaWindow, kCriteriaRect,
                      {.KeepContents = true,
                       .WindowAttr = shell.WindowColor,
                       .FrameAttr = shell.FrameColor,
                       .HeaderAttr = shell.FrameColor,
                       .Header = kCriteriaTitle})) {
    db.SetUpFailed = true;
    return false;
  }

  ui::EntryScreen& e = db.Entry;
  // Starting from an empty screen makes the numbering begin at 0 again when set-up runs a second
  // time. The hooks below keep references to shell and db, so both must live as long as this entry
  // screen is used.
  e = ui::EntryScreen{};
  e.BeforeField = [&shell, &db](ui::Crt& c, ui::EntryScreen& screen) {
    // The committee as it is on entry to its field, for an undo of the field.
    const int i = screen.Current - kFirstCommitteeField;
    // There is one slot for all three committees, refilled on entry to each of their fields;
    // StepChoice reads it when a mark is given back. On the other fields i falls outside 0 to 2
    // and the slot stays as it is.
    if (i >= 0 && i < 3) db.CommitteeOnEntry = db.Criteria.Committees[static_cast<size_t>(i)];
    DropSenatorsIfChanged(c, shell, db);
    ShowFieldHint(c, shell, screen);
  };
  e.Error = [&shell](ui::Crt& c, ui::EntryScreen&, uint8_t code, std::string_view message) {
    EntryErrorHook(c, shell, code, message);
  };
  e.Help = [&shell, &db](ui::Crt& c, uint8_t, const void*, uint16_t topic) {
    const size_t field = static_cast<size_t>(db.Entry.Current);
    // The topic is the same for all fields, and the current field's number picks the page within
    // it. Topic 0 shows nothing, and a field number past the table gives an empty lead.
    if (topic != 0) ShowHelpTopic(c, shell, topic, field < std::size(kFieldHelpLeads) ? kFieldHelpLeads[field] : "");
  };
  // These keys make EditEntryScreen return with Command, and EditSearchCriteria decides what they
  // do from the key and the current field.
  e.CommandKeys = {ui::kKeyF2, ui::kKeyF3};
  e.Wrap = true;
  e.BeepOnError = true;
  e.ClearOnFirstChar = true;
  e.TrimBlanks = true;
  e.AutoAdvance = true;
  e.PromptAttr = shell.PromptColor;
  e.FieldAttr = shell.FieldColor;
  e.SelectedAttr = shell.SelectedFieldColor;
  e.CtrlAttr = shell.CtrlCharColor;
  if (!AddFields(crt, shell, db)) {
    EntryErrorHook(crt, shell, 1, "Insufficient memory");
    db.SetUpFailed = true;
    return false;
  }
  e.Current = 0;
  // PickState hands PickList this same pointer as the list's identity, so the two must stay the
  // same object.
  shell.StateListIdentity = kStateTable;

  db.CommitteeFileFound = platform::LocateDataFile(kCommitteeFileName, db.ProgramDirectory, db.CommitteeFilePath);
  // Without the committee file the set-up ends here, before the member file is looked for, though
  // the window and the fields are already built.
  if (!db.CommitteeFileFound) return false;
  RecordFile committees;
  if (OpenRecordFile(committees, db.CommitteeFilePath, kCommitteeRecordSize)) {
    db.CommitteeCount = committees.Count;
    CloseRecordFile(committees);
  }
  // A missing member file does not make the set-up fail; the database choice just keeps its text
  // without the label.
  if (platform::LocateDataFile(kMemberFileName, db.ProgramDirectory, db.MemberFilePath)) ReadDatabaseLabel(db);
  return true;
}

// If the window cannot be displayed, the routine returns at once and the criteria stay as they
// were.
void EditSearchCriteria(ui::Crt& crt, ShellState& shell, DatabaseState& db) {
  if (!ui::DisplayWindow(crt, db.CriteriaWindow)) return;
  ui::DrawEntryScreen(crt, db.Entry);
  ShowCommitteeNames(crt, shell, db);
  ui::FastWrite(crt, kZipKeyLine, kZipKeyRow, 2, shell.WindowColor);
  ShowSenatorsMark(crt, shell, db);
  for (;;) {
    // Passing the current field back in makes editing resume on the field where the command was
    // given.
    const ui::EntryExit how = ui::EditEntryScreen(crt, db.Entry, db.Entry.Current);
    // Comes before the exit test, so a state or district changed just before leaving also ends the
    // senators. Otherwise the search would add the senators of the state F3 had set.
    DropSenatorsIfChanged(crt, shell, db);
    if (how == ui::EntryExit::Done || how == ui::EntryExit::Escaped) break;
    if (how != ui::EntryExit::Command) continue;
    const int field = db.Entry.Current;
    // F3 is tested before the field, so it works from anywhere on the screen. F2 depends on the
    // field and does nothing outside the state and committee fields.
    if (db.Entry.LastCommandKey == ui::kKeyF3) {
      FindByZip(crt, shell, db);
    } else if (field == kStateField) {
      PickState(crt, shell, db);
    } else if (field >= kFirstCommitteeField && field < kFirstCommitteeField + 3) {
      const size_t i = static_cast<size_t>(field - kFirstCommitteeField);
      const int16_t chosen = PickCommittee(crt, shell, db, db.Criteria.Committees[i]);
      // Leaving the list without a choice keeps the committee and its mark as they were.
      if (chosen != kNoCommittee) {
        db.Criteria.CommitteeUsed[i] = 1;
        db.Criteria.Committees[i] = chosen;
        // The note taken on entry to the field is older than this pick; without the update,
        // StepChoice could bring back the earlier committee.
        db.CommitteeOnEntry = chosen;
        ShowCommitteeNames(crt, shell, db);
      }
    }
  }
  ui::EraseTopWindow(crt);
}

bool CheckStateEntry(const std::string& entry, ui::EntryExit how, uint8_t& code, std::string& message) {
  // A command key is let through whatever the field holds, so F2 or F3 can be pressed over a
  // half-typed state.
  if (how == ui::EntryExit::Command) return true;
  const char first = entry.size() > 0 ? entry[0] : ' ';
  const char second = entry.size() > 1 ? entry[1] : ' ';
  // A single letter gets its own message. Two blanks pass this test but match no table entry, so
  // an empty field is refused below, and "NU" is the way to enter no state.
  if (first != ' ' && second == ' ') {
    code = 8;
    message = "Partial entries not allowed here.";
    return false;
  }
  // Only these copies are put in upper case: "ca" matches "CA", and the entry itself is left
  // alone.
  const auto a = static_cast<char>(ui::UpperCaseCp437(static_cast<uint8_t>(first)));
  const auto b = static_cast<char>(ui::UpperCaseCp437(static_cast<uint8_t>(second)));
  for (const char* state : kStateTable) {
    if (state[0] == a && state[1] == b) return true;
  }
  code = 10;
  message = "Not a valid abbreviation for a state.";
  return false;
}

void PickState(ui::Crt& crt, ShellState& shell, DatabaseState& db) {
  ui::PickOptions options;
  options.EntriesAcross = 3;
  options.LetterSearch = true;
  options.Help = PickListHelp(shell);
  const ui::PickText text = [](uint16_t entry) {
    return entry >= 1 && entry <= kStateCount ? std::string(kStateTable[entry - 1]) : std::string();
  };
  ui::PickExit exit = ui::PickExit::None;
  // The position is kept in db.StateChoice, not in a local variable, so it carries over from one
  // opening of the list to the next.
  if (!ui::PickList(crt, options, text, kStateTable, kStateCount, kStateListRect, true, shell.PickColors,
                    " Abbreviated State Names ", db.StateChoice, exit))
    return;
  // Entry 6 is kStateTable[5], "CA California", of which the first two characters go into the
  // criteria. With another exit the state stays as it was.
  if (exit == ui::PickExit::Chosen) db.Criteria.State = std::string(kStateTable[db.StateChoice - 1], 2);
}

// Returns the record number, counted from 0, or kNoCommittee when the file cannot be opened or is
// empty, the list cannot be shown, or nothing is chosen. Callers treat all of these as no change.
int16_t PickCommittee(ui::Crt& crt, ShellState& shell, DatabaseState& db, int16_t current) {
  RecordFile file;
  if (!OpenRecordFile(file, db.CommitteeFilePath, kCommitteeRecordSize)) return kNoCommittee;
  // The list numbers its entries in 16 bits, so records beyond 65535 are not offered.
  const uint32_t count = std::min<uint32_t>(file.Count, 0xFFFF);
  if (count == 0) {
    CloseRecordFile(file);
    ui::Sound(crt, kBeepHz, kBeepMs);
    return kNoCommittee;
  }
  ui::PickOptions options;
  options.EntriesAcross = 1;
  options.LetterSearch = true;
  options.Help = [&shell](ui::Crt& c, uint8_t, const void*, uint16_t) {
    ShowHelpTopic(c, shell, kCriteriaHelpTopic, kCommitteeListHelpLead);
  };
  // Lines are read from disk when the list asks for them, entry 1 being record 0. The file must
  // therefore stay open until PickList returns, and db.Committee is left holding whichever record
  // was read last.
  const ui::PickText text = [&file, &db](uint16_t entry) {
    // A record that cannot be read shows as an empty line.
    if (!ReadRecord(file, entry - 1u, db.Committee.Bytes.data())) return std::string();
    return CommitteeLine(db.Committee);
  };
  // Opens the list on the committee already set: record 4 is entry 5. A number outside the file,
  // as when none is set, starts at entry 1.
  uint16_t choice = current >= 0 && static_cast<uint32_t>(current) < count ? static_cast<uint16_t>(current + 1) : 1;
  ui::PickExit exit = ui::PickExit::None;
  const bool shown = ui::PickList(crt, options, text, &text, static_cast<uint16_t>(count), kCommitteeListRect, true,
                                  shell.PickColors, "  Committees ", choice, exit);
  CloseRecordFile(file);
  if (!shown || exit != ui::PickExit::Chosen) return kNoCommittee;
  return static_cast<int16_t>(choice - 1);
}

void ShowCommitteeNames(ui::Crt& crt, ShellState& shell, DatabaseState& db) {
  RecordFile file;
  const bool open = OpenRecordFile(file, db.CommitteeFilePath, kCommitteeRecordSize);
  for (int i = 1; i <= 3; ++i) {
    // The names go on rows 15, 17 and 19, each under its committee's mark on row 14, 16 or 18.
    const int row = 13 + 2 * i;
    // The row is blanked before the tests below, so an old name also disappears when the committee
    // was cleared, the file did not open or the record cannot be read.
    ui::FastWrite(crt, std::string(kNameRowWidth, ' '), row, 2, shell.WindowColor);
    const int16_t number = db.Criteria.Committees[static_cast<size_t>(i - 1)];
    if (number == kNoCommittee || !open || number < 0) continue;
    if (!ReadRecord(file, static_cast<uint32_t>(number), db.Committee.Bytes.data())) continue;
    // Kept inside the frame: a name may be two columns longer than the row.
    ui::FastWrite(crt, db.Committee.Name().substr(0, kNameRowWidth), row, 2, shell.WindowColor);
  }
  if (open) CloseRecordFile(file);
}

// Changes the value by the step and returns the text to show for it. A step of 0 moves nothing on
// in the ring fields, but for a committee it brings the mark and the number back into agreement.
// The case numbers are field numbers from AddFields.
std::string StepChoice(ui::Crt& crt, ShellState& shell, DatabaseState& db, uint8_t& value, int field, int step) {
  switch (field) {
    case 4: value = StepRing(value, step); return RingText(kPartyText, value);
    case 5: value = StepRing(value, step); return RingText(kJobText, value);
    case 6: value = StepRing(value, step); return RingText(kMarriedText, value);
    default: break;
  }
  if (field < kFirstCommitteeField || field >= kFirstCommitteeField + 3) return {};
  const size_t i = static_cast<size_t>(field - kFirstCommitteeField);
  int16_t& number = db.Criteria.Committees[i];
  if (step != 0) {
    // From "Not Used", a step in either direction opens the list, and the mark is set only if a
    // committee is chosen. So a committee is not marked as used without a number.
    if (value == 0) {
      const int16_t chosen = PickCommittee(crt, shell, db, number);
      if (chosen != kNoCommittee) {
        value = 1;
        number = chosen;
        ShowCommitteeNames(crt, shell, db);
      }
    } else {
      // From "Used", either direction clears mark and number together, without opening the list.
      value = 0;
      number = kNoCommittee;
      ShowCommitteeNames(crt, shell, db);
    }
  } else if (value == 0 && number != kNoCommittee) {
    // The mark was given back (Esc or restore) after a committee was picked.
    number = kNoCommittee;
    ShowCommitteeNames(crt, shell, db);
  } else if (value != 0 && number == kNoCommittee) {
    // ... or after the committee was cleared: its number comes back too.
    if (db.CommitteeOnEntry != kNoCommittee) {
      number = db.CommitteeOnEntry;
    } else {
      // There is no earlier number to return to, so the mark gives way and the field shows "Not
      // Used".
      value = 0;
    }
    ShowCommitteeNames(crt, shell, db);
  }
  return kUsedText[value != 0 ? 1 : 0];
}

// Nothing in the criteria changes until a single state and district are settled; Esc in the window
// or the list, a missing file or an unknown ZIP leaves them untouched.
void FindByZip(ui::Crt& crt, ShellState& shell, DatabaseState& db) {
  std::string zip;
  if (!AskZipCode(crt, shell, zip)) return;
  std::string path;
  std::vector<ZipDistrict> pairs;
  const bool located = platform::LocateDataFile(kZipFileName, db.ProgramDirectory, path);
  const ZipLookup found = located ? LookUpZip(path, zip, pairs) : ZipLookup::NoFile;
  // A state the criteria cannot hold is no answer.
  std::erase_if(pairs, [](const ZipDistrict& pair) { return !KnownState(pair.State); });
  // Tested before the empty list, which a missing file also produces, so that the user is told
  // about the file and not that the ZIP is unknown.
  if (found == ZipLookup::NoFile) {
    PressAnyKey(crt, shell, std::string(kZipFileName) + " not found.");
    return;
  }
  if (pairs.empty()) {
    PressAnyKey(crt, shell, "ZIP code " + zip + " not found - set the state yourself.");
    return;
  }
  size_t chosen = 0;
  // With one pair no list is opened, and chosen stays 0, the only index.
  if (pairs.size() > 1 && !PickZipDistrict(crt, shell, zip, pairs, chosen)) return;
  const ZipDistrict& pair = pairs[chosen];
  const bool senators = StateHasSenators(pair.State);
  db.Criteria.State = pair.State;
  db.Criteria.District = pair.District;
  // A job left at Senate or House would exclude either the representative or the senators, so it
  // goes back to "Not Used".
  db.Criteria.Job = 0;
  db.Criteria.WithSenators = senators;
  // Must be the same values as those put into the criteria, since DropSenatorsIfChanged compares
  // the two and would otherwise drop the senators at once.
  db.ZipSetState = pair.State;
  db.ZipSetDistrict = pair.District;
  // State, district and job were changed behind the field editor, so the screen still shows the
  // old values until it is redrawn.
  ui::DrawEntryScreen(crt, db.Entry);
  ShowSenatorsMark(crt, shell, db);
  ShowNotice(crt, shell, ZipFoundText(zip, pair, senators));
}

void ShowFieldHint(ui::Crt& crt, ShellState& shell, const ui::EntryScreen& screen) {
  const int field = screen.Current;
  // The bounds are those of kHints; a field number outside 0 to 9 leaves the prompt line as it is.
  if (field < 0 || field > 9) return;
  ShowPromptLine(crt, shell, kHints[field], kPromptRow);
}
