// The entry screen: a screen laid out like the search criteria screen (two
// names, a two-letter state with its check, a two-digit district, party,
// job and marital choices, three committee choices whose step may read a key
// as their list does) plus a "9999" and an "AA99" text field, edited with
// random keys and clicks; each time the edit ends it starts again where it
// ended, until the keys run out.
//
// Input: byte 0 flags (bit 0 wrap, bit 1 beep, bit 2 first character
// replaces, bit 3 trim blanks, bit 4 auto-advance, bit 5 read only, bit 6 the
// error and help routines wait for a key, bit 7 the names start long), byte 1
// the start field, then the keys. Checked before each field and after each
// edit:
// - no text target is longer than its field, and each character of a target
//   is one its picture's position accepts ("A" ones as capitals);
// - the choices hold values their steps give (0-2, marks 0-1);
// - the current field is one of the screen's;
// - every field but the one being edited shows its stored value in the
//   field colour; the one being edited is in the selected colour;
// - the cursor is inside the field being edited.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/cp437.h"
#include "ui/crt.h"
#include "ui/entry_screen.h"
#include "ui/keys.h"
#include "fuzz_keys.h"
#include "ui/memory_backend.h"
#include "ui/window.h"

namespace {

void Fail() { __builtin_trap(); }

constexpr uint8_t kFieldAttr = 0x1F, kSelectedAttr = 0x70, kCtrlAttr = 0x1C, kPromptAttr = 0x1E;

// The keys in groups, with what they are.
// clang-format off
constexpr ui::KeyCode kKeys[] = {
    ui::kKeyEnter, ui::kKeyTab, ui::kKeyShiftTab, ui::kKeyUp, ui::kKeyDown, ui::kKeyLeft, ui::kKeyRight,
    ui::kKeyHome, ui::kKeyEnd, ui::kKeyCtrlLeft, ui::kKeyCtrlRight, ui::kKeyCtrlHome, ui::kKeyCtrlEnd,
    ui::kKeyCtrlPgUp, ui::kKeyCtrlPgDn, ui::kKeyPgUp, ui::kKeyPgDn, ui::kKeyIns, ui::kKeyDel, ui::kKeyBackspace,
    ui::kKeyCtrlBackspace, ui::kKeyF1, ui::kKeyF2, ui::kKeyF3, ui::kKeyEsc, ui::kKeySpace,
    0x1C0A,  // Ctrl-Enter
    0x48E0,  // the grey Up key
    0x1910,  // Ctrl-P: the next key as a character
    0x1011,  // Ctrl-Q, a prefix
    0x250B,  // Ctrl-K, a prefix
    0x007F, 0x0082, 0x0085, 0x00A0, 0x00A4, 0x00E1, 0x00FE,  // characters of the PC set above ASCII
    ui::kMouseLeft, ui::kMouseRight, ui::kMouseBoth, ui::kMouseCentre,
};
// clang-format on

void ScriptKeys(ui::MemoryBackend& backend, std::span<const uint8_t> keys) {
  ScriptFuzzKeys(backend, keys, kKeys, 6, 16);
}

struct Criteria {
  std::string First = "John", Last = "Smith", State = "NU", Zip = "1234", Code = "AB12";
  uint8_t District = 0, Party = 0, Job = 0, Married = 0;
  uint8_t Used[3] = {0, 0, 0};
};

const char* const kPartyTexts[] = {"Not Used  ", "Republican", "Democrat  "};
const char* const kThreeTexts[] = {"Not Used", "Senate  ", "House   "};

bool LetterAccepted(uint8_t ch) {
  return ch == ' ' || ch == ',' || ch == '-' || ch == '.' || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
         (ch >= 128 && ch <= 154) || (ch >= 160 && ch <= 167);
}

void CheckTargets(const ui::EntryScreen& screen, const Criteria& c) {
  for (const ui::EntryField& f : screen.Fields) {
    if (f.Kind != ui::EntryFieldKind::Text) continue;
    const std::string& t = *f.Text;
    if (static_cast<int>(t.size()) > f.Width) Fail();
    for (size_t i = 0; i < t.size() && i < f.Picture.size(); ++i) {
      const uint8_t ch = static_cast<uint8_t>(t[i]);
      if (f.Picture[i] == 'A' && (!LetterAccepted(ch) || ui::UpperCaseCp437(ch) != ch)) Fail();
      if (f.Picture[i] == '9' && ch != ' ' && (ch < '0' || ch > '9')) Fail();
    }
  }
  if (c.Party > 2 || c.Job > 2 || c.Married > 2) Fail();
  for (uint8_t u : c.Used)
    if (u > 1) Fail();
  if (screen.Current < 0 || screen.Current >= static_cast<int>(screen.Fields.size())) Fail();
}

// What a field shows for its stored value, drawn on a scratch screen.
void CheckFieldCells(ui::Crt& crt, ui::EntryScreen& screen, int editing) {
  ui::Crt scratch = crt;
  ui::DrawEntryScreen(scratch, screen);
  for (int i = 0; i < static_cast<int>(screen.Fields.size()); ++i) {
    const ui::EntryField& f = screen.Fields[static_cast<size_t>(i)];
    for (int col = f.Col; col < f.Col + f.Width; ++col) {
      const ui::Cell& shown = crt.Screen.At(col, f.Row);
      const ui::Cell& stored = scratch.Screen.At(col, f.Row);
      if (i != editing) {
        if (shown != stored) Fail();
      } else if (shown.Attr != kSelectedAttr && shown.Attr != kCtrlAttr) {
        Fail();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const bool read_only = (flags & 32) != 0;
  const bool routines_wait = (flags & 64) != 0;

  ui::MemoryBackend backend;
  ui::Crt crt;
  ui::InitCrt(crt, backend);
  Criteria c;
  if (flags & 128) {
    c.First = std::string(25, 'x');
    c.Last = std::string("\x01\x1f tab\t") + std::string(18, static_cast<char>(0xDB));
  }

  ui::EntryScreen screen;
  screen.Wrap = (flags & 1) != 0;
  screen.BeepOnError = (flags & 2) != 0;
  screen.ClearOnFirstChar = (flags & 4) != 0;
  screen.TrimBlanks = (flags & 8) != 0;
  screen.AutoAdvance = (flags & 16) != 0;
  screen.PromptAttr = kPromptAttr;
  screen.FieldAttr = kFieldAttr;
  screen.SelectedAttr = kSelectedAttr;
  screen.CtrlAttr = kCtrlAttr;
  screen.CommandKeys = {ui::kKeyF2};

  ui::EntryScreen* edited = &screen;
  const Criteria* criteria = &c;
  screen.BeforeField = [edited, criteria](ui::Crt& k, ui::EntryScreen& s) {
    if (&s != edited) Fail();
    CheckTargets(s, *criteria);
    CheckFieldCells(k, s, s.Current);
  };
  // Keys read by the edit itself (not by a routine it called) find the
  // cursor in the field being edited.
  int in_routine = 0;
  crt.KeySource = [edited, &in_routine](ui::Crt& k) {
    if (in_routine == 0) {
      const ui::EntryField& f = edited->Fields[static_cast<size_t>(edited->Current)];
      if (ui::WhereYAbs(k) != f.Row || ui::WhereXAbs(k) < f.Col || ui::WhereXAbs(k) >= f.Col + f.Width) Fail();
      CheckFieldCells(k, *edited, edited->Current);
    }
    return ui::ReadKeyFromBackend(k);
  };
  struct Routine {
    int& Depth;
    explicit Routine(int& d) : Depth(d) { ++Depth; }
    ~Routine() { --Depth; }
  };
  screen.Error = [routines_wait, &in_routine](ui::Crt& k, ui::EntryScreen&, uint8_t code, std::string_view message) {
    Routine routine(in_routine);
    if (code != 8 && code != 10 && code != ui::kEntryInvalidNumber && code != ui::kEntryOutOfRange) Fail();
    if (message.empty()) Fail();
    std::string line(message);
    line.resize(78, ' ');
    ui::FastWrite(k, line, 21, 2, kFieldAttr);
    if (routines_wait) ui::ReadKey(k);
  };
  screen.Help = [routines_wait, &in_routine](ui::Crt& k, uint8_t unit, const void*, uint16_t topic) {
    Routine routine(in_routine);
    if (unit != ui::kEntryHelpUnit || topic == 0) Fail();
    if (routines_wait) ui::ReadKey(k);
  };

  auto check_state = [](const std::string& entry, ui::EntryExit how, uint8_t& code, std::string& message) {
    if (entry.size() != 2) Fail();
    if (how == ui::EntryExit::Command) return true;
    if (entry[0] != ' ' && entry[1] == ' ') {
      code = 8;
      message = "Partial entries not allowed here.";
      return false;
    }
    static const char* const kStates[] = {"AK", "AL", "CA", "NU", "NY", "TX", "WY"};
    for (const char* s : kStates)
      if (entry == s) return true;
    code = 10;
    message = "Not a valid abbreviation for a state.";
    return false;
  };
  auto step_three = [](uint8_t& value, int field, int by) {
    if (value > 2) Fail();
    value = static_cast<uint8_t>((value + 3 + by) % 3);
    return std::string(field == 4 ? kPartyTexts[value] : kThreeTexts[value]);
  };
  // A committee not in use opens its list: Enter chooses, any other key leaves it.
  auto step_committee = [&crt, &in_routine](uint8_t& value, int, int by) {
    if (value > 1) Fail();
    if (by != 0) {
      if (value == 1) {
        value = 0;
      } else {
        Routine routine(in_routine);
        const ui::Rect under{20, 10, 49, 10};
        const std::vector<ui::Cell> saved = ui::SaveRect(crt, under);
        ui::FastWrite(crt, std::string(30, '#'), 10, 20, 0x4F);
        const ui::KeyCode key = ui::ReadKey(crt);
        ui::RestoreRect(crt, under, saved);
        if (ui::KeyChar(key) == 0x0D) value = 1;
      }
    }
    return std::string(value == 1 ? "Used    " : "Not Used");
  };

  bool ok = true;
  ok &= ui::AddTextField(
      screen,
      {.Prompt = "First Name", .PromptRow = 7, .PromptCol = 13, .Row = 7, .Col = 25, .Width = 25, .HelpTopic = 1},
      c.First);
  ok &= ui::AddTextField(
      screen,
      {.Prompt = "Last Name", .PromptRow = 8, .PromptCol = 14, .Row = 8, .Col = 25, .Width = 25, .HelpTopic = 1},
      c.Last);
  ok &= ui::AddTextField(screen,
                         {.Prompt = "State",
                          .PromptRow = 9,
                          .PromptCol = 18,
                          .Picture = "AA",
                          .Row = 9,
                          .Col = 25,
                          .Width = 2,
                          .HelpTopic = 4,
                          .Check = check_state},
                         c.State);
  screen.Fields.back().ClickIsCommand = true;
  ok &= ui::AddNumberField(screen,
                           {.Prompt = "District",
                            .PromptRow = 10,
                            .PromptCol = 15,
                            .Picture = "99",
                            .Row = 10,
                            .Col = 25,
                            .HelpTopic = 5,
                            .Lowest = 0,
                            .Highest = 0},
                           c.District);
  ok &= ui::AddChoiceField(
      screen,
      {.Prompt = "Party", .PromptRow = 11, .PromptCol = 18, .Width = 10, .Row = 11, .Col = 25, .Step = step_three},
      c.Party);
  ok &= ui::AddChoiceField(
      screen, {.Prompt = "Job", .PromptRow = 12, .PromptCol = 20, .Width = 8, .Row = 12, .Col = 25, .Step = step_three},
      c.Job);
  ok &= ui::AddChoiceField(
      screen,
      {.Prompt = "Married", .PromptRow = 13, .PromptCol = 16, .Width = 8, .Row = 13, .Col = 25, .Step = step_three},
      c.Married);
  for (int i = 0; i < 3; ++i)
    ok &= ui::AddChoiceField(screen,
                             {.Prompt = " Committee " + std::to_string(i + 1) + ":",
                              .PromptRow = 14 + 2 * i,
                              .PromptCol = 2,
                              .Width = 8,
                              .Row = 14 + 2 * i,
                              .Col = 17,
                              .Step = step_committee},
                             c.Used[i]);
  ok &= ui::AddTextField(screen,
                         {.Prompt = "Zip",
                          .PromptRow = 20,
                          .PromptCol = 50,
                          .Picture = "9999",
                          .Row = 20,
                          .Col = 55,
                          .Width = 4,
                          .HelpTopic = 6},
                         c.Zip);
  ok &= ui::AddTextField(
      screen, {.Prompt = "Code", .PromptRow = 20, .PromptCol = 62, .Picture = "AA99", .Row = 20, .Col = 67, .Width = 4},
      c.Code);
  if (!ok) Fail();

  ui::DrawEntryScreen(crt, screen);
  ScriptKeys(backend, std::span<const uint8_t>(data + 2, size - 2));
  int start = data[1] % 16;  // now and then out of range
  try {
    while (backend.ScriptLeft() > 0) {
      ui::EditEntryScreen(crt, screen, start, read_only);
      CheckTargets(screen, c);
      CheckFieldCells(crt, screen, -1);
      start = screen.Current;
    }
  } catch (const ui::ScriptExhausted&) {
    // A prefix, a list or a message took the last key.
    CheckTargets(screen, c);
  }
  return 0;
}
