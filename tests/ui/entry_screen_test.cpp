/*
 * Runs whole editing sessions on an entry screen from scripted keys and mouse clicks, and checks
 * how they end, what is stored and what is shown. The fixture builds a screen of four fields that
 * edit its own variables, with callbacks that log hints, checks, errors, help calls and steps.
 * Edit queues a script, draws the screen and runs EditEntryScreen until it returns, so a script
 * has to finish with a key that ends the edit. Sessions that differ in data only are rows of
 * tables; other tests look at the screens the backend kept from each wait for a key.
 */
#include "ui/entry_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ui/memory_backend.h"

namespace ui {
namespace {

// A key script: typed text, single keys and mouse buttons in order.
struct Input {
  // Col and Row have a meaning for mouse keys only; other keys leave them 0.
  KeyCode Key;
  int Col = 0, Row = 0;
};

// Builds a script step by step. Each call appends to the same object and returns it, so calls can
// be chained: Keys("Jo").Ctrl('j') holds three keys.
struct Keys {
  std::vector<Input> Inputs;
  Keys() = default;
  Keys(std::string_view text) { Text(text); }
  Keys& Text(std::string_view text) {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    for (char ch : text) Inputs.push_back({CharKey(static_cast<uint8_t>(ch))});
    return *this;
  }
  Keys& Key(KeyCode k) {
    Inputs.push_back({k});
    return *this;
  }
  Keys& Ctrl(char letter) { return Key(CtrlKey(letter)); }
  Keys& Click(KeyCode button, int col, int row) {
    Inputs.push_back({button, col, row});
    return *this;
  }
};

// Gives a script as text for failure messages. A key is four hex digits and a blank, so kCtrlEnter
// is "1C0A "; a mouse button has its place added, as in "@70,20".
std::string Printable(const Keys& keys) {
  std::string out;
  char buf[24];
  for (const Input& in : keys.Inputs) {
    if (IsMouseKey(in.Key)) {
      snprintf(buf, sizeof buf, "%04X@%d,%d ", in.Key, in.Col, in.Row);
    } else {
      snprintf(buf, sizeof buf, "%04X ", in.Key);
    }
    out += buf;
  }
  return out;
}

// Indexed by the field's value. The texts are padded to ten characters, the width of the party
// field, so a shorter one wipes out a longer one.
const char* const kPartyTexts[] = {"Not Used  ", "Republican", "Democrat  "};

// Four fields as the criteria screen has them: a name, a two-letter state
// with a check, a two-digit number and a choice.
//   row 2: "Name"     at 2, field at 10, width 8, topic 1
//   row 3: "State"    at 2, field at 10, "AA", topic 4, click is command
//   row 4: "District" at 2, field at 12, "99", topic 5
//   row 5: "Party"    at 2, field at 10, width 10, no topic
class EntryScreenTest : public ::testing::Test {
 protected:
  // The log entries hold copies of the text they were given, so they can be compared after the
  // edit has ended.
  struct CheckCall {
    std::string Entry;
    EntryExit How;
  };
  struct ErrorCall {
    uint8_t Code;
    std::string Message;
  };
  struct HelpCall {
    uint8_t Unit;
    // Compared by address with the fixture's own Screen.
    const void* Screen;
    uint16_t Topic;
  };
  struct StepCall {
    int Field;
    // What the step routine adds to the value; 0 asks for the text and leaves the value as it is.
    int Step;
  };

  // The fields are numbered in the order in which they are added, 0 to 3, and the cases use these
  // numbers for Start and Current.
  void SetUp() override {
    InitCrt(Crt, Backend);
    // F2 ends an edit with EntryExit::Command. A click on the state field can do the same, through
    // ClickIsCommand below.
    Screen.CommandKeys = {kKeyF2};
    Screen.PromptAttr = 0x1E;
    Screen.FieldAttr = 0x17;
    Screen.SelectedAttr = 0x70;
    Screen.CtrlAttr = 0x1C;
    // Logs the field's number when it is entered. A field that refuses its entry is entered again,
    // so its number then stands twice in Hints.
    Screen.BeforeField = [this](ui::Crt&, EntryScreen& s) { Hints.push_back(s.Current); };
    Screen.Error = [this](ui::Crt&, EntryScreen&, uint8_t code, std::string_view message) {
      Errors.push_back({code, std::string(message)});
    };
    Screen.Help = [this](ui::Crt&, uint8_t unit, const void* s, uint16_t topic) { Helps.push_back({unit, s, topic}); };
    ASSERT_TRUE(AddTextField(
        Screen, {.Prompt = "Name", .PromptRow = 2, .PromptCol = 2, .Row = 2, .Col = 10, .Width = 8, .HelpTopic = 1},
        Name));
    // The entry comes in its full width of two, blanks included, which is why both positions can
    // be read. "T " is a partial entry; "  " is not, and falls through to the abbreviation error.
    auto check = [this](const std::string& entry, EntryExit how, uint8_t& code, std::string& message) {
      Checks.push_back({entry, how});
      // With a command the entry is accepted however unfinished it is, so the command can start
      // from what has been typed so far.
      if (how == EntryExit::Command) return true;
      if (entry[0] != ' ' && entry[1] == ' ') {
        code = 8;
        message = "Partial entries not allowed here.";
        return false;
      }
      if (entry == "NU" || entry == "TX" || entry == "CA") return true;
      code = 10;
      message = "Not a valid abbreviation for a state.";
      return false;
    };
    ASSERT_TRUE(AddTextField(Screen,
                             {.Prompt = "State",
                              .PromptRow = 3,
                              .PromptCol = 2,
                              .Picture = "AA",
                              .Row = 3,
                              .Col = 10,
                              .Width = 2,
                              .HelpTopic = 4,
                              .Check = check},
                             State));
    // back() is the state field only until the next field is added, so this line has to stay
    // between the two calls.
    Screen.Fields.back().ClickIsCommand = true;
    // The width comes from the picture, two positions here. Equal bounds switch the range check
    // off, so 0 and 0 allow each number that can be typed.
    ASSERT_TRUE(AddNumberField(Screen,
                               {.Prompt = "District",
                                .PromptRow = 4,
                                .PromptCol = 2,
                                .Picture = "99",
                                .Row = 4,
                                .Col = 12,
                                .HelpTopic = 5,
                                .Lowest = 0,
                                .Highest = 0},
                               District));
    auto step = [this](uint8_t& value, int field, int by) {
      Steps.push_back({field, by});
      // Adding 3 keeps the sum from going below zero before the remainder is taken: one back from
      // 0 is (0 + 3 - 1) % 3 = 2, and one forward from 2 is (2 + 3 + 1) % 3 = 0.
      value = static_cast<uint8_t>((value + 3 + by) % 3);
      return std::string(kPartyTexts[value]);
    };
    ASSERT_TRUE(AddChoiceField(
        Screen, {.Prompt = "Party", .PromptRow = 5, .PromptCol = 2, .Width = 10, .Row = 5, .Col = 10, .Step = step},
        Party));
  }

  void Script(const Keys& keys) {
    for (const Input& in : keys.Inputs) {
      // A mouse button needs its place along with it, so it goes in by another call.
      if (IsMouseKey(in.Key)) {
        Backend.ScriptMouse(in.Key, in.Col, in.Row);
      } else {
        Backend.Script(in.Key);
      }
    }
  }

  // Runs one session from field start. The check for left-over keys catches a script that ended
  // too early. Backend and the logs are not cleared here, so a test that calls Edit more than once
  // has to clear them or count from a mark.
  EntryExit Edit(int start, const Keys& keys, bool read_only = false) {
    Script(keys);
    DrawEntryScreen(Crt, Screen);
    EntryExit exit = EditEntryScreen(Crt, Screen, start, read_only);
    EXPECT_EQ(Backend.ScriptLeft(), 0u) << "keys left over";
    return exit;
  }

  // Rows and columns count from 1, the positions in the text from 0.
  std::string Cells(const Screen& s, int row, int col, int count) const {
    return s.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(count));
  }
  std::string Cells(int row, int col, int count) const { return Cells(Crt.Screen, row, col, count); }
  // Takes the row first, while Screen::At takes the column first.
  uint8_t Attr(const Screen& s, int row, int col) const { return s.At(col, row).Attr; }

  MemoryBackend Backend;
  ui::Crt Crt;
  EntryScreen Screen;
  // The fields read and write these four variables directly. Their start values are also the
  // defaults in EditCase, so a change here has to be made there too.
  std::string Name = "Smith";
  std::string State = "NU";
  uint8_t District = 3;
  uint8_t Party = 0;
  std::vector<int> Hints;
  std::vector<CheckCall> Checks;
  std::vector<ErrorCall> Errors;
  std::vector<HelpCall> Helps;
  std::vector<StepCall> Steps;
};

// ---- Keys, cases that differ in data only ----

struct EditCase {
  const char* Label;
  // Fields are numbered as in SetUp: 0 name, 1 state, 2 district, 3 party.
  int Start;
  ui::Keys Keys;
  EntryExit Exit;
  // The field in which the edit ended, which need not be the one where the last text was typed.
  int Current;
  // From here on the members default to the fixture's start values, so a case gives only what
  // changes. The cases fill them by position, so to set a late one a case has to spell out those
  // before it.
  std::string Name = "Smith";
  std::string State = "NU";
  int District = 3;
  int Party = 0;
  // One for each key the field refused.
  int Beeps = 0;
  KeyCode Command = 0;  // last_command_key afterwards
  // Put into Name before the edit, whereas Name above is what has to be there afterwards.
  std::string StartName = "Smith";
  bool Wrap = true;
  bool ReadOnly = false;
};

// GoogleTest finds this function by the type of its argument and uses it to name the case in a
// failure; otherwise it would print the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Label << " [" << Printable(c.Keys) << "]"; }

const KeyCode kCtrlEnter = 0x1C0A;

// The first character typed into a field just entered replaces its text; after a move or Ins the
// text stays. ^J ends the edit in the field that is current when it is read. The state and the
// number go on to the next field once typed to their end, so "tx" from field 1 ends in field 2,
// while "a7" stays in field 2, because the refused letter took no position. The name does not go
// on when inserting fills it: the next character is refused with a beep.
const EditCase kEditCases[] = {
    // Typing in a text field.
    {"first key replaces", 0, Keys("Jo").Ctrl('k').Ctrl('d'), EntryExit::Done, 0, "Jo"},
    {"End then typing appends", 0, Keys().Key(kKeyEnd).Text("s").Ctrl('j'), EntryExit::Done, 0, "Smiths"},
    {"^Q^D then typing appends", 0, Keys().Ctrl('q').Ctrl('d').Text("s").Ctrl('j'), EntryExit::Done, 0, "Smiths"},
    {"Right then typing overtypes", 0, Keys().Key(kKeyRight).Text("o").Ctrl('j'), EntryExit::Done, 0, "Soith"},
    {"Home after a move keeps the text", 0, Keys().Key(kKeyRight).Key(kKeyHome).Text("X").Ctrl('j'), EntryExit::Done, 0,
     "Xmith"},
    {"Ins inserts", 0, Keys().Key(kKeyIns).Text("Mr").Ctrl('j'), EntryExit::Done, 0, "MrSmith"},
    {"insert into a full field is refused", 0, Keys().Key(kKeyIns).Text("ABCD").Ctrl('j'), EntryExit::Done, 0,
     "ABCSmith", "NU", 3, 0, 1},
    {"Backspace", 0, Keys().Key(kKeyEnd).Key(kKeyBackspace).Ctrl('j'), EntryExit::Done, 0, "Smit"},
    {"Backspace at the start does nothing", 0, Keys().Key(kKeyBackspace).Ctrl('j'), EntryExit::Done, 0, "Smith"},
    {"Del", 0, Keys().Key(kKeyDel).Ctrl('j'), EntryExit::Done, 0, "mith"},
    {"^G", 0, Keys().Key(kKeyRight).Ctrl('g').Ctrl('j'), EntryExit::Done, 0, "Sith"},
    {"^Y clears", 0, Keys().Ctrl('y').Ctrl('j'), EntryExit::Done, 0, ""},
    {"Ctrl-End deletes to the end", 0, Keys().Key(kKeyRight).Key(kKeyRight).Key(kKeyCtrlEnd).Ctrl('j'), EntryExit::Done,
     0, "Sm"},
    {"^Q^Y deletes to the end", 0, Keys().Key(kKeyRight).Key(kKeyRight).Ctrl('q').Text("y").Ctrl('j'), EntryExit::Done,
     0, "Sm"},
    {"Ctrl-Home deletes to the start", 0, Keys().Key(kKeyRight).Key(kKeyRight).Key(kKeyCtrlHome).Ctrl('j'),
     EntryExit::Done, 0, "ith"},
    {"^T deletes a word", 0, Keys().Ctrl('t').Ctrl('j'), EntryExit::Done, 0, "Lee", "NU", 3, 0, 0, 0, "Ann Lee"},
    {"^T in the middle of a word takes its rest and the blanks after it", 0, Keys().Key(kKeyRight).Ctrl('t').Ctrl('j'),
     EntryExit::Done, 0, "ALee", "NU", 3, 0, 0, 0, "Ann  Lee"},
    {"^T on a run of blanks deletes the run", 0,
     Keys().Key(kKeyRight).Key(kKeyRight).Key(kKeyRight).Ctrl('t').Ctrl('j'), EntryExit::Done, 0, "AnnLee", "NU", 3, 0,
     0, 0, "Ann  Lee"},
    {"^T on a hyphen deletes it and the blanks after it", 0,
     Keys().Key(kKeyRight).Key(kKeyRight).Key(kKeyRight).Ctrl('t').Ctrl('j'), EntryExit::Done, 0, "AnnLee", "NU", 3, 0,
     0, 0, "Ann- Lee"},
    {"Ctrl-Right by words", 0, Keys().Key(kKeyCtrlRight).Text("X").Ctrl('j'), EntryExit::Done, 0, "Ann Xee", "NU", 3, 0,
     0, 0, "Ann Lee"},
    {"Ctrl-Left by words", 0, Keys().Key(kKeyEnd).Ctrl('a').Text("Y").Ctrl('j'), EntryExit::Done, 0, "Ann Yee", "NU", 3,
     0, 0, 0, "Ann Lee"},
    {"^R gives the entry back", 0, Keys("Jo").Ctrl('r').Ctrl('j'), EntryExit::Done, 0, "Smith"},
    {"^Q^L gives the entry back", 0, Keys("Jo").Ctrl('q').Ctrl('l').Ctrl('j'), EntryExit::Done, 0, "Smith"},
    {"blanks are trimmed", 0, Keys(" Jo ").Ctrl('j'), EntryExit::Done, 0, "Jo"},
    {"^P types a control character", 0, Keys().Ctrl('p').Ctrl('b').Ctrl('j'), EntryExit::Done, 0, "\x02"},
    {"F1 keeps the first key replacing", 0, Keys().Key(kKeyF1).Text("Jo").Ctrl('j'), EntryExit::Done, 0, "Jo"},

    // Pictures.
    {"AA turns letters into capitals", 1, Keys("tx").Ctrl('j'), EntryExit::Done, 2, "Smith", "TX"},
    {"AA refuses a digit", 1, Keys("1ca").Ctrl('j'), EntryExit::Done, 2, "Smith", "CA", 3, 0, 1},
    {"99 refuses a letter", 2, Keys("a7").Ctrl('j'), EntryExit::Done, 2, "Smith", "NU", 7, 0, 1},
    {"number typed to its end goes on", 2, Keys("12").Ctrl('j'), EntryExit::Done, 3, "Smith", "NU", 12},
    {"number with a leading blank", 2, Keys().Key(kKeyRight).Text("7").Ctrl('j'), EntryExit::Done, 3, "Smith", "NU", 7},

    // Moving between fields.
    {"Enter, Tab, Down, ^X and the centre button go on", 0,
     Keys().Key(kKeyEnter).Key(kKeyTab).Key(kKeyDown).Key(kKeyUp).Ctrl('x').Click(kMouseCentre, 70, 20).Ctrl('j'),
     EntryExit::Done, 0},
    {"Shift-Tab, Up and ^E go back", 3, Keys().Key(kKeyShiftTab).Key(kKeyUp).Ctrl('e').Ctrl('j'), EntryExit::Done, 0},
    {"wrap forward", 3, Keys().Key(kKeyEnter).Ctrl('j'), EntryExit::Done, 0},
    {"wrap back", 0, Keys().Key(kKeyShiftTab).Ctrl('j'), EntryExit::Done, 3},
    {"no wrap: the last field stays", 3, Keys().Key(kKeyEnter).Ctrl('j'), EntryExit::Done, 3, "Smith", "NU", 3, 0, 0, 0,
     "Smith", false},
    {"no wrap: the first field stays", 0, Keys().Key(kKeyShiftTab).Ctrl('j'), EntryExit::Done, 0, "Smith", "NU", 3, 0,
     0, 0, "Smith", false},
    {"Ctrl-PgDn and Ctrl-PgUp", 1, Keys().Key(kKeyCtrlPgDn).Key(kKeyCtrlPgUp).Key(kKeyCtrlPgDn).Ctrl('j'),
     EntryExit::Done, 3},
    {"^Q^C and ^Q R", 1, Keys().Ctrl('q').Ctrl('c').Ctrl('q').Text("R").Ctrl('j'), EntryExit::Done, 0},
    {"Left at the first position goes back", 1, Keys().Key(kKeyLeft).Ctrl('j'), EntryExit::Done, 0},
    {"^S at the first position of field 0 wraps", 0, Keys().Ctrl('s').Ctrl('j'), EntryExit::Done, 3},
    {"Right past the last position goes on", 1, Keys().Key(kKeyRight).Key(kKeyRight).Ctrl('j'), EntryExit::Done, 2},
    {"^D moves inside before going on", 0, Keys().Ctrl('d').Ctrl('d').Text("X").Ctrl('j'), EntryExit::Done, 0, "SmXth"},

    // Ends.
    {"^K^D", 2, Keys().Ctrl('k').Ctrl('d'), EntryExit::Done, 2},
    {"^K d", 2, Keys().Ctrl('k').Text("d"), EntryExit::Done, 2},
    {"^K Q", 2, Keys().Ctrl('k').Text("Q"), EntryExit::Done, 2},
    {"^K with another key goes on", 2, Keys().Ctrl('k').Text("x").Ctrl('k').Ctrl('q'), EntryExit::Done, 2},
    {"Ctrl-Enter", 1, Keys().Key(kCtrlEnter), EntryExit::Done, 1},
    {"PgUp stores and stays", 2, Keys("9").Key(kKeyPgUp), EntryExit::PageUp, 2, "Smith", "NU", 9},
    {"PgDn stores and stays", 0, Keys("Jo").Key(kKeyPgDn), EntryExit::PageDown, 0, "Jo"},
    {"Esc keeps the entered value, earlier fields their new ones", 0,
     Keys("Jo").Key(kKeyEnter).Text("CA").Text("7").Key(kKeyEsc), EntryExit::Escaped, 2, "Jo", "CA"},
    {"the right button escapes", 0, Keys("Jo").Click(kMouseRight, 1, 1), EntryExit::Escaped, 0},
    {"the command key stores the unchecked state", 1, Keys("t").Key(kKeyF2), EntryExit::Command, 1, "Smith", "T", 3, 0,
     0, kKeyF2},
    {"the command key from the number field", 2, Keys("4").Key(kKeyF2), EntryExit::Command, 2, "Smith", "NU", 4, 0, 0,
     kKeyF2},

    // Choice field.
    {"+ steps forward", 3, Keys("+").Ctrl('j'), EntryExit::Done, 3, "Smith", "NU", 3, 1},
    {"blank steps forward, round", 3, Keys("   ").Ctrl('j'), EntryExit::Done, 3, "Smith", "NU", 3, 0},
    {"- steps back", 3, Keys("-").Ctrl('j'), EntryExit::Done, 3, "Smith", "NU", 3, 2},
    {"other characters are refused", 3, Keys("x1").Ctrl('j'), EntryExit::Done, 3, "Smith", "NU", 3, 0, 2},
    {"Esc gives the choice back", 3, Keys("+").Key(kKeyEsc), EntryExit::Escaped, 3},
    {"^R gives the choice back", 3, Keys("++").Ctrl('r').Ctrl('j'), EntryExit::Done, 3},
    {"a choice keeps its value when left", 3, Keys("+").Key(kKeyShiftTab).Key(kKeyEsc), EntryExit::Escaped, 2, "Smith",
     "NU", 3, 1},

    // Mouse.
    {"a click on another field goes there", 0, Keys().Click(kMouseLeft, 11, 3).Ctrl('j'), EntryExit::Done, 1},
    {"a click elsewhere does nothing", 0, Keys().Click(kMouseLeft, 18, 2).Text("X").Ctrl('j'), EntryExit::Done, 0, "X"},
    {"a click in the field moves the cursor", 0, Keys().Click(kMouseLeft, 12, 2).Text("X").Ctrl('j'), EntryExit::Done,
     0, "SmXth"},
    {"a click on the choice being edited steps", 3, Keys().Click(kMouseLeft, 19, 5).Ctrl('j'), EntryExit::Done, 3,
     "Smith", "NU", 3, 1},
    {"a click on the state being edited is the command", 1, Keys("c").Click(kMouseLeft, 11, 3), EntryExit::Command, 1,
     "Smith", "C", 3, 0, 0, kMouseLeft},
    {"a click on the state from another field goes there", 0, Keys().Click(kMouseLeft, 10, 3).Ctrl('j'),
     EntryExit::Done, 1},

    // Read only.
    {"read only: moves, refuses changes", 0,
     Keys("Jo").Key(kKeyDel).Key(kKeyEnter).Text("x").Key(kKeyEnter).Key(kKeyEnter).Text("+").Ctrl('j'),
     EntryExit::Done, 3, "Smith", "NU", 3, 0, 5, 0, "Smith", true, true},
};

// Joins the fixture to a row of the table. Each row gets a new fixture, so variables, logs and
// beeps start afresh.
class EntryScreenEdit : public EntryScreenTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EntryScreenEdit, EndsWithTheseValues) {
  const EditCase& c = GetParam();
  // Both have to be set before Edit, which draws the screen and runs the session at once.
  Name = c.StartName;
  Screen.Wrap = c.Wrap;
  EntryExit exit = Edit(c.Start, c.Keys, c.ReadOnly);
  EXPECT_EQ(exit, c.Exit);
  EXPECT_EQ(Screen.Current, c.Current);
  EXPECT_EQ(Name, c.Name);
  EXPECT_EQ(State, c.State);
  EXPECT_EQ(District, c.District);
  EXPECT_EQ(Party, c.Party);
  EXPECT_EQ(static_cast<int>(Backend.Beeps().size()), c.Beeps);
  // A refused key has one fixed sound, 700 Hz for 100 ms.
  for (const auto& beep : Backend.Beeps()) {
    EXPECT_EQ(beep.FrequencyHz, 700);
    EXPECT_EQ(beep.DurationMs, 100);
  }
  // The key is expected to be 0 unless the edit ended with EntryExit::Command, so callers can tell
  // which key or button started the command.
  EXPECT_EQ(Screen.LastCommandKey, c.Command);
  // A refused key beeps and nothing more. The error callback is for an entry that is rejected as a
  // whole, which the cases of RejectCase cover.
  EXPECT_TRUE(Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, EntryScreenEdit, ::testing::ValuesIn(kEditCases));

// ---- Drawing ----

TEST_F(EntryScreenTest, DrawsPromptsAndFieldsInTheirColours) {
  // Democrat is shorter than its field, so the drawing below also shows the padding.
  Party = 2;
  DrawEntryScreen(Crt, Screen);
  // The prompt starts at column 2 and the field at 10: four letters, four untouched blanks, then
  // the eight positions of the name.
  EXPECT_EQ(Cells(2, 2, 16), "Name    Smith   ");
  EXPECT_EQ(Cells(3, 10, 2), "NU");
  // The number stands at the right of its two positions, so 12 is blank and the 3 is at 13.
  EXPECT_EQ(Cells(4, 2, 12), "District   3");
  EXPECT_EQ(Cells(5, 10, 11), "Democrat   ");
  EXPECT_EQ(Attr(Crt.Screen, 2, 2), 0x1E);
  EXPECT_EQ(Attr(Crt.Screen, 2, 5), 0x1E);
  for (int col = 10; col < 18; ++col) EXPECT_EQ(Attr(Crt.Screen, 2, col), 0x17) << col;
  EXPECT_EQ(Attr(Crt.Screen, 4, 12), 0x17);
  EXPECT_EQ(Attr(Crt.Screen, 4, 13), 0x17);
  // The field begins at 10 and is ten wide, so 19 is its last column.
  EXPECT_EQ(Attr(Crt.Screen, 5, 19), 0x17);
  EXPECT_EQ(Attr(Crt.Screen, 5, 20), 0x07);  // past the choice's width
}

TEST_F(EntryScreenTest, ControlCharactersShowAsLettersInTheControlColour) {
  // The literal is split because a \x escape takes as many hex digits as follow, and the C would
  // become part of it.
  Name = std::string(
      "A\x02"
      "C");
  DrawEntryScreen(Crt, Screen);
  // A control character shows as the letter 0x40 above it: 0x02 becomes 0x42, B. The colour alone
  // tells it from a typed B.
  EXPECT_EQ(Cells(2, 10, 3), "ABC");
  EXPECT_EQ(Attr(Crt.Screen, 2, 10), 0x17);
  EXPECT_EQ(Attr(Crt.Screen, 2, 11), 0x1C);
}

TEST_F(EntryScreenTest, TheEditedFieldIsSelectedAndGoesBackWhenLeft) {
  Edit(0, Keys("Jo").Key(kKeyEnter).Key(kKeyIns).Ctrl('j'));
  const auto& waits = Backend.ShownAtWaits();
  // Five keys make five waits, and waits[i] is the screen just before key i. The keys are J, o,
  // Enter, Ins and ^J, so waits[3] is the first screen in the state field.
  ASSERT_EQ(waits.size(), 5u);
  // Entered: the old text selected, cursor on its first position, overtype.
  EXPECT_EQ(Cells(waits[0], 2, 10, 8), "Smith   ");
  EXPECT_EQ(Attr(waits[0], 2, 10), 0x70);
  EXPECT_EQ(Attr(waits[0], 2, 17), 0x70);
  EXPECT_EQ(waits[0].CursorCol, 10);
  EXPECT_EQ(waits[0].CursorRow, 2);
  EXPECT_EQ(waits[0].CursorShape, CursorShape::Normal);
  // The first key replaced the text.
  EXPECT_EQ(Cells(waits[1], 2, 10, 8), "J       ");
  // The cursor stands behind the J, where the next letter goes.
  EXPECT_EQ(waits[1].CursorCol, 11);
  // Left: back in the field colour; the state field selected.
  EXPECT_EQ(Cells(waits[3], 2, 10, 8), "Jo      ");
  EXPECT_EQ(Attr(waits[3], 2, 10), 0x17);
  EXPECT_EQ(Attr(waits[3], 3, 10), 0x70);
  EXPECT_EQ(waits[3].CursorCol, 10);
  EXPECT_EQ(waits[3].CursorRow, 3);
  // Insert mode shows the thick cursor.
  EXPECT_EQ(waits[4].CursorShape, CursorShape::Thick);
  // Ended: every field in the field colour.
  EXPECT_EQ(Attr(Crt.Screen, 3, 10), 0x17);
  // One hint for each field entered; Ins and typing add none.
  EXPECT_EQ(Hints, (std::vector<int>{0, 1}));
}

TEST_F(EntryScreenTest, TheChoiceFieldIsRedrawnAfterItsStep) {
  // A step routine that opens a list over the field, as the committees do.
  auto plain = Screen.Fields[3].Step;
  // Only a real step writes over the field, since the routine is also called with 0 just for the
  // text. plain is a copy of the former routine, so putting a new one in its place does not make
  // it call itself.
  Screen.Fields[3].Step = [this, plain](uint8_t& value, int field, int by) {
    if (by != 0) FastWrite(Crt, "##########", 5, 10, 0x4F);
    return plain(value, field, by);
  };
  Edit(3, Keys("+").Ctrl('j'));
  // Wait 1 comes right after the +. The hashes and their colour have to be gone by then, so the
  // field must be drawn after the step routine returns and not before.
  EXPECT_EQ(Cells(Backend.ShownAtWaits()[1], 5, 10, 10), "Republican");
  EXPECT_EQ(Attr(Backend.ShownAtWaits()[1], 5, 10), 0x70);
  EXPECT_EQ(Cells(5, 10, 10), "Republican");
  EXPECT_EQ(Attr(Crt.Screen, 5, 10), 0x17);
}

TEST_F(EntryScreenTest, UndoingAChoiceTellsItsOwner) {
  // After two steps forward the value is 2; a step-0 call that sees 0
  // comes from giving the old value back.
  bool stepped = false, told = false;
  // stepped is needed because Party starts at 0: a step-0 call before the first step would see 0
  // too and set told without anything having been undone.
  auto plain = Screen.Fields[3].Step;
  Screen.Fields[3].Step = [&, plain](uint8_t& value, int field, int by) {
    if (by != 0) stepped = true;
    if (by == 0 && stepped && value == 0) told = true;
    return plain(value, field, by);
  };
  // The two steps take Party from 0 to 1 and 2. Esc has to put 0 back and also call the routine
  // with it, so that an owner which shows or keeps something for the choice can follow.
  EXPECT_EQ(Edit(3, Keys("++").Key(kKeyEsc)), EntryExit::Escaped);
  EXPECT_EQ(Party, 0);
  EXPECT_TRUE(told);
}

// ---- Checks and errors ----

struct RejectCase {
  const char* Label;
  // The field where the edit starts, and where it has to stay after the refusal.
  int Field;
  ui::Keys Keys;  // typed before the field is left; the case then adds Esc
  // 8 and 10 come from the fixture's state check, kEntryInvalidNumber from the number field
  // itself.
  uint8_t Code;
  std::string Message;
  std::string Checked;  // the state check's entry, when it was called
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.Label << " [" << Printable(c.Keys) << "]"; }

// The ways to leave a field are tried one by one: typing to the end, Enter, Tab, PgDn, a click on
// another field and the command key. The last differs between the fields: F2 gets past the state
// check with an unfinished entry, but an emptied number is refused even then, since there is no
// number to store.
const RejectCase kRejectCases[] = {
    {"unknown abbreviation by typing to the end", 1, Keys("xy"), 10, "Not a valid abbreviation for a state.", "XY"},
    {"partial entry by Enter", 1, Keys("t").Key(kKeyEnter), 8, "Partial entries not allowed here.", "T "},
    {"emptied state by Tab", 1, Keys().Ctrl('y').Key(kKeyTab), 10, "Not a valid abbreviation for a state.", "  "},
    {"partial entry by PgDn", 1, Keys("t").Key(kKeyPgDn), 8, "Partial entries not allowed here.", "T "},
    {"partial entry by a click on another field", 1, Keys("t").Click(kMouseLeft, 10, 2), 8,
     "Partial entries not allowed here.", "T "},
    {"emptied number", 2, Keys().Ctrl('y').Key(kKeyEnter), kEntryInvalidNumber, "Invalid number format.", ""},
    {"blank number typed to its end", 2, Keys("  "), kEntryInvalidNumber, "Invalid number format.", ""},
    {"number by the command key", 2, Keys().Ctrl('y').Key(kKeyF2), kEntryInvalidNumber, "Invalid number format.", ""},
};

class EntryScreenReject : public EntryScreenTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(EntryScreenReject, ShowsTheErrorAndStaysInTheField) {
  const RejectCase& c = GetParam();
  Keys keys = c.Keys;
  // Esc ends the edit without another check, so the one error counted below is the case's own.
  keys.Key(kKeyEsc);
  EXPECT_EQ(Edit(c.Field, keys), EntryExit::Escaped);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0].Code, c.Code);
  EXPECT_EQ(Errors[0].Message, c.Message);
  EXPECT_EQ(Screen.Current, c.Field);
  // The field is entered at the start and once more after the refusal.
  EXPECT_EQ(Hints, (std::vector<int>{c.Field, c.Field}));
  if (!c.Checked.empty()) {
    ASSERT_EQ(Checks.size(), 1u);
    // The entry reaches the check in capitals and at full width, as in "T " for a typed t. The
    // cases for the number leave Checked empty, as that field has no check.
    EXPECT_EQ(Checks[0].Entry, c.Checked);
    EXPECT_EQ(Checks[0].How, EntryExit::Done);
  }
  // A refused entry is not stored, so both variables still have their start values.
  EXPECT_EQ(State, "NU");
  EXPECT_EQ(District, 3);
  // In the case with F2 the field was refused, so the key must not be reported as a command.
  EXPECT_EQ(Screen.LastCommandKey, 0);
}

INSTANTIATE_TEST_SUITE_P(Errors, EntryScreenReject, ::testing::ValuesIn(kRejectCases));

TEST_F(EntryScreenTest, AfterARejectionTheFieldStartsOver) {
  // "XY" is refused; typing again replaces it from the first position.
  EXPECT_EQ(Edit(1, Keys("xytx").Ctrl('j')), EntryExit::Done);
  // xy fills the field and is refused; t then replaces it instead of being added to it, and tx is
  // accepted. With the field full the edit goes on to the district, where ^J ends it.
  EXPECT_EQ(Errors.size(), 1u);
  EXPECT_EQ(State, "TX");
  EXPECT_EQ(Screen.Current, 2);
  // The state is entered twice, the second time after the refusal, and then the district.
  EXPECT_EQ(Hints, (std::vector<int>{1, 1, 2}));
}

TEST_F(EntryScreenTest, TheCommandKeyPassesCommandToTheCheck) {
  EXPECT_EQ(Edit(1, Keys("x").Key(kKeyF2)), EntryExit::Command);
  ASSERT_EQ(Checks.size(), 1u);
  // The check sees the blank in the second position, while the stored text below has lost it.
  EXPECT_EQ(Checks[0].Entry, "X ");
  EXPECT_EQ(Checks[0].How, EntryExit::Command);
  EXPECT_EQ(State, "X");
}

TEST_F(EntryScreenTest, EscDoesNotCheck) {
  EXPECT_EQ(Edit(1, Keys("x").Key(kKeyEsc)), EntryExit::Escaped);
  // Esc drops the entry, so there is nothing to check, and an entry that would be refused cannot
  // hold the user in the field.
  EXPECT_TRUE(Checks.empty());
  EXPECT_EQ(State, "NU");
}

struct RangeCase {
  // Set on the district field as they stand. They may come in either order, and equal bounds mean
  // no limit.
  int Lowest, Highest;
  ui::Keys Keys;
  uint8_t Code;  // 0: accepted
  std::string Message;
  int District;
};

TEST_F(EntryScreenTest, NumberRange) {
  // 77 fills both positions and is checked at once, so Esc can follow directly. A single 0 does
  // not fill the field, and PgUp is what has it checked. The bounds 50 and 1 give the same message
  // as 1 and 50. In the last case 7 and 7 set no limit, so 0 is stored and PgUp itself ends the
  // edit.
  const RangeCase cases[] = {
      {1, 50, Keys("77").Key(kKeyEsc), kEntryOutOfRange, "Enter a number from 1 to 50.", 3},
      {1, 50, Keys("0").Key(kKeyPgUp).Key(kKeyEsc), kEntryOutOfRange, "Enter a number from 1 to 50.", 3},
      {50, 1, Keys("0").Key(kKeyPgUp).Key(kKeyEsc), kEntryOutOfRange, "Enter a number from 1 to 50.", 3},
      {1, 50, Keys("50").Ctrl('j'), 0, "", 50},
      {0, 0, Keys("99").Ctrl('j'), 0, "", 99},
      {7, 7, Keys("0").Key(kKeyPgUp), 0, "", 0},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(Printable(c.Keys) + "in " + std::to_string(c.Lowest) + ".." + std::to_string(c.Highest));
    // The rounds share one fixture, so the log and the value of the round before have to be
    // cleared.
    Errors.clear();
    District = 3;
    // Field 2 is the district. The bounds are read during the edit, so they can be changed after
    // the field was added.
    Screen.Fields[2].Lowest = c.Lowest;
    Screen.Fields[2].Highest = c.Highest;
    Edit(2, c.Keys);
    EXPECT_EQ(District, c.District);
    if (c.Code == 0) {
      EXPECT_TRUE(Errors.empty());
    } else {
      ASSERT_EQ(Errors.size(), 1u);
      EXPECT_EQ(Errors[0].Code, c.Code);
      EXPECT_EQ(Errors[0].Message, c.Message);
    }
  }
}

TEST_F(EntryScreenTest, AMixedPictureKeepsEachCharacterWhereItIsAccepted) {
  struct Case {
    const char* Label;
    ui::Keys Keys;
    std::string Stored;
    int Beeps;
  };
  // The picture ties each position to letters or digits, so an edit that shifts text over the
  // middle is refused as a whole. Del on AB12 would leave B12 with the 1 in a letter's place;
  // inserting C before AB would give CAB with the B in a digit's place. For the same reason the
  // leading blanks are not trimmed as they are in the name: "  12" cut to "12" would put digits
  // where letters belong.
  const Case cases[] = {
      {"leading blanks stay", Keys().Key(kKeyHome).Text("  ").Ctrl('j'), "  12", 0},
      {"Del would shift a digit under a letter", Keys().Key(kKeyDel).Ctrl('j'), "AB12", 1},
      {"insert would shift a letter under a digit",
       Keys().Key(kKeyRight).Key(kKeyRight).Key(kKeyCtrlEnd).Key(kKeyHome).Key(kKeyIns).Text("C").Ctrl('j'), "AB", 1},
      {"letters and digits each in their place", Keys("cd34").Key(kKeyShiftTab).Ctrl('j'), "CD34", 0},
  };
  // The new field edits this variable directly, so it has to live until the last Edit below.
  std::string code;
  // It is added after the fixture's four fields and so becomes field 4, where the edits start.
  ASSERT_TRUE(AddTextField(
      Screen, {.Prompt = "Code", .PromptRow = 6, .PromptCol = 2, .Picture = "AA99", .Row = 6, .Col = 10, .Width = 4},
      code));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    code = "AB12";
    // The backend is shared by the rounds and its beeps add up, so each round counts from here.
    const size_t beeps = Backend.Beeps().size();
    Edit(4, c.Keys);
    EXPECT_EQ(code, c.Stored);
    EXPECT_EQ(Backend.Beeps().size() - beeps, static_cast<size_t>(c.Beeps));
  }
}

// ---- Help ----

TEST_F(EntryScreenTest, HelpGetsTheFieldsTopicAndTheEditGoesOn) {
  // F1 asks for help in the name field, and both mouse buttons do in the state field. The place of
  // that click, 1,1, is on no field, so the topic comes from the field being edited. Two more
  // Enters lead to the party field, where F1 does nothing.
  Edit(0, Keys()
              .Key(kKeyF1)
              .Key(kKeyEnter)
              .Click(kMouseBoth, 1, 1)
              .Key(kKeyEnter)
              .Key(kKeyEnter)
              .Key(kKeyF1)
              .Text("+")
              .Ctrl('j'));
  ASSERT_EQ(Helps.size(), 2u);  // the party field has no topic
  EXPECT_EQ(Helps[0].Unit, kEntryHelpUnit);
  EXPECT_EQ(Helps[0].Screen, &Screen);
  EXPECT_EQ(Helps[0].Topic, 1);
  EXPECT_EQ(Helps[1].Topic, 4);
  // The + typed after the last F1 still stepped the choice, so the edit was not ended by asking
  // for help.
  EXPECT_EQ(Party, 1);
}

// ---- Building ----

TEST_F(EntryScreenTest, FieldsThatDoNotFitAreNotAdded) {
  EntryScreen s;
  std::string text;
  uint8_t value = 0;
  // A field needs at least one position.
  EXPECT_FALSE(AddTextField(s, {.Prompt = "P", .PromptRow = 1, .PromptCol = 1, .Row = 1, .Col = 10, .Width = 0}, text));
  // The last column is Col + Width - 1 and may be 80 at most: 75 + 7 - 1 is 81 and fails, while
  // the same field from 74 ends at 80 and is added below.
  EXPECT_FALSE(AddTextField(s, {.Prompt = "P", .PromptRow = 1, .PromptCol = 1, .Row = 1, .Col = 75, .Width = 7}, text));
  EXPECT_FALSE(AddTextField(s, {.Prompt = "P", .PromptRow = 1, .PromptCol = 1, .Row = 26, .Col = 1, .Width = 5}, text));
  // The prompt has to fit too: six letters from column 77 would end at 82, although the field
  // itself has room.
  EXPECT_FALSE(
      AddTextField(s, {.Prompt = "Prompt", .PromptRow = 1, .PromptCol = 77, .Row = 2, .Col = 1, .Width = 5}, text));
  // The picture gives the width, so three digits from column 79 would end at 81. From 78, as
  // below, they end at 80.
  EXPECT_FALSE(AddNumberField(
      s,
      {.Prompt = "P", .PromptRow = 1, .PromptCol = 1, .Picture = "999", .Row = 1, .Col = 79, .Lowest = 0, .Highest = 0},
      value));
  EXPECT_FALSE(
      AddChoiceField(s, {.Prompt = "P", .PromptRow = 1, .PromptCol = 1, .Width = 0, .Row = 1, .Col = 1}, value));
  // A refused call leaves the list as it was, so field numbers do not shift.
  EXPECT_TRUE(s.Fields.empty());
  EXPECT_TRUE(AddTextField(s, {.Prompt = "P", .PromptRow = 1, .PromptCol = 1, .Row = 1, .Col = 74, .Width = 7}, text));
  EXPECT_TRUE(AddNumberField(
      s,
      {.Prompt = "P", .PromptRow = 1, .PromptCol = 1, .Picture = "999", .Row = 1, .Col = 78, .Lowest = 0, .Highest = 0},
      value));
  // No width was given for this field; the 3 is the length of its picture.
  EXPECT_EQ(s.Fields.back().Width, 3);
}

}  // namespace
}  // namespace ui
