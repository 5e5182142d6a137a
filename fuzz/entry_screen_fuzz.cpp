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

void ScriptKeys(ui::MemoryBackend& backend, std::span<const uint8_t> keys) {
  ScriptFuzzKeys(backend, keys, kKeys, 6, 16);
}

struct Criteria {
  std::string first = "John", last = "Smith", state = "NU", zip = "1234", code = "AB12";
  uint8_t district = 0, party = 0, job = 0, married = 0;
  uint8_t used[3] = {0, 0, 0};
};

const char* const kPartyTexts[] = {"Not Used  ", "Republican", "Democrat  "};
const char* const kThreeTexts[] = {"Not Used", "Senate  ", "House   "};

bool LetterAccepted(uint8_t ch) {
  return ch == ' ' || ch == ',' || ch == '-' || ch == '.' || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
         (ch >= 128 && ch <= 154) || (ch >= 160 && ch <= 167);
}

void CheckTargets(const ui::EntryScreen& screen, const Criteria& c) {
  for (const ui::EntryField& f : screen.fields) {
    if (f.kind != ui::EntryFieldKind::Text) continue;
    const std::string& t = *f.text;
    if (static_cast<int>(t.size()) > f.width) Fail();
    for (size_t i = 0; i < t.size() && i < f.picture.size(); ++i) {
      const uint8_t ch = static_cast<uint8_t>(t[i]);
      if (f.picture[i] == 'A' && (!LetterAccepted(ch) || ui::UpperCaseCp437(ch) != ch)) Fail();
      if (f.picture[i] == '9' && ch != ' ' && (ch < '0' || ch > '9')) Fail();
    }
  }
  if (c.party > 2 || c.job > 2 || c.married > 2) Fail();
  for (uint8_t u : c.used)
    if (u > 1) Fail();
  if (screen.current < 0 || screen.current >= static_cast<int>(screen.fields.size())) Fail();
}

// What a field shows for its stored value, drawn on a scratch screen.
void CheckFieldCells(ui::Crt& crt, ui::EntryScreen& screen, int editing) {
  ui::Crt scratch = crt;
  ui::DrawEntryScreen(scratch, screen);
  for (int i = 0; i < static_cast<int>(screen.fields.size()); ++i) {
    const ui::EntryField& f = screen.fields[static_cast<size_t>(i)];
    for (int col = f.col; col < f.col + f.width; ++col) {
      const ui::Cell& shown = crt.screen.At(col, f.row);
      const ui::Cell& stored = scratch.screen.At(col, f.row);
      if (i != editing) {
        if (shown != stored) Fail();
      } else if (shown.attr != kSelectedAttr && shown.attr != kCtrlAttr) {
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
    c.first = std::string(25, 'x');
    c.last = std::string("\x01\x1f tab\t") + std::string(18, static_cast<char>(0xDB));
  }

  ui::EntryScreen screen;
  screen.wrap = (flags & 1) != 0;
  screen.beep_on_error = (flags & 2) != 0;
  screen.clear_on_first_char = (flags & 4) != 0;
  screen.trim_blanks = (flags & 8) != 0;
  screen.auto_advance = (flags & 16) != 0;
  screen.prompt_attr = kPromptAttr;
  screen.field_attr = kFieldAttr;
  screen.selected_attr = kSelectedAttr;
  screen.ctrl_attr = kCtrlAttr;
  screen.command_keys = {ui::kKeyF2};

  ui::EntryScreen* edited = &screen;
  const Criteria* criteria = &c;
  screen.before_field = [edited, criteria](ui::Crt& k, ui::EntryScreen& s) {
    if (&s != edited) Fail();
    CheckTargets(s, *criteria);
    CheckFieldCells(k, s, s.current);
  };
  // Keys read by the edit itself (not by a routine it called) find the
  // cursor in the field being edited.
  int in_routine = 0;
  crt.key_source = [edited, &in_routine](ui::Crt& k) {
    if (in_routine == 0) {
      const ui::EntryField& f = edited->fields[static_cast<size_t>(edited->current)];
      if (ui::WhereYAbs(k) != f.row || ui::WhereXAbs(k) < f.col || ui::WhereXAbs(k) >= f.col + f.width) Fail();
      CheckFieldCells(k, *edited, edited->current);
    }
    return ui::ReadKeyFromBackend(k);
  };
  struct Routine {
    int& depth;
    explicit Routine(int& d) : depth(d) { ++depth; }
    ~Routine() { --depth; }
  };
  screen.error = [routines_wait, &in_routine](ui::Crt& k, ui::EntryScreen&, uint8_t code,
                                               std::string_view message) {
    Routine routine(in_routine);
    if (code != 8 && code != 10 && code != ui::kEntryInvalidNumber && code != ui::kEntryOutOfRange) Fail();
    if (message.empty()) Fail();
    std::string line(message);
    line.resize(78, ' ');
    ui::FastWrite(k, line, 21, 2, kFieldAttr);
    if (routines_wait) ui::ReadKey(k);
  };
  screen.help = [routines_wait, &in_routine](ui::Crt& k, uint8_t unit, const void*, uint16_t topic) {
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
  ok &= ui::AddTextField(screen, {.prompt = "First Name", .prompt_row = 7, .prompt_col = 13, .row = 7, .col = 25, .width = 25, .help_topic = 1}, c.first);
  ok &= ui::AddTextField(screen, {.prompt = "Last Name", .prompt_row = 8, .prompt_col = 14, .row = 8, .col = 25, .width = 25, .help_topic = 1}, c.last);
  ok &= ui::AddTextField(screen, {.prompt = "State", .prompt_row = 9, .prompt_col = 18, .picture = "AA", .row = 9, .col = 25, .width = 2, .help_topic = 4, .check = check_state}, c.state);
  screen.fields.back().click_is_command = true;
  ok &= ui::AddNumberField(screen, {.prompt = "District", .prompt_row = 10, .prompt_col = 15, .picture = "99", .row = 10, .col = 25, .help_topic = 5, .lowest = 0, .highest = 0}, c.district);
  ok &= ui::AddChoiceField(screen, {.prompt = "Party", .prompt_row = 11, .prompt_col = 18, .width = 10, .row = 11, .col = 25, .step = step_three}, c.party);
  ok &= ui::AddChoiceField(screen, {.prompt = "Job", .prompt_row = 12, .prompt_col = 20, .width = 8, .row = 12, .col = 25, .step = step_three}, c.job);
  ok &= ui::AddChoiceField(screen, {.prompt = "Married", .prompt_row = 13, .prompt_col = 16, .width = 8, .row = 13, .col = 25, .step = step_three}, c.married);
  for (int i = 0; i < 3; ++i)
    ok &= ui::AddChoiceField(screen, {.prompt = " Committee " + std::to_string(i + 1) + ":", .prompt_row = 14 + 2 * i, .prompt_col = 2, .width = 8, .row = 14 + 2 * i, .col = 17, .step = step_committee}, c.used[i]);
  ok &= ui::AddTextField(screen, {.prompt = "Zip", .prompt_row = 20, .prompt_col = 50, .picture = "9999", .row = 20, .col = 55, .width = 4, .help_topic = 6}, c.zip);
  ok &= ui::AddTextField(screen, {.prompt = "Code", .prompt_row = 20, .prompt_col = 62, .picture = "AA99", .row = 20, .col = 67, .width = 4}, c.code);
  if (!ok) Fail();

  ui::DrawEntryScreen(crt, screen);
  ScriptKeys(backend, std::span<const uint8_t>(data + 2, size - 2));
  int start = data[1] % 16;  // now and then out of range
  try {
    while (backend.ScriptLeft() > 0) {
      ui::EditEntryScreen(crt, screen, start, read_only);
      CheckTargets(screen, c);
      CheckFieldCells(crt, screen, -1);
      start = screen.current;
    }
  } catch (const ui::ScriptExhausted&) {
    // A prefix, a list or a message took the last key.
    CheckTargets(screen, c);
  }
  return 0;
}
