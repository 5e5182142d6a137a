#include "ui/entry_screen.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "ui/cp437.h"
#include "ui/line_edit.h"

namespace ui {
namespace {

constexpr int kBeepHz = 700;
constexpr int kBeepMs = 100;
constexpr int kEmptyNumberWidth = 3;  // room for any 8-bit value
constexpr std::string_view kInvalidNumberText = "Invalid number format.";

bool LetterPictureAccepts(uint8_t ch) {
  return ch == ' ' || ch == ',' || ch == '-' || ch == '.' || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
         (ch >= 128 && ch <= 154) || (ch >= 160 && ch <= 167);
}

bool DigitPictureAccepts(uint8_t ch) { return ch == ' ' || (ch >= '0' && ch <= '9'); }

bool PictureAccepts(char picture, uint8_t ch) {
  switch (picture) {
    case 'A': return LetterPictureAccepts(ch);
    case '9': return DigitPictureAccepts(ch);
    default: return true;
  }
}

// The picture character of one position: number fields take digits only,
// a text position past its picture any character.
char PictureAt(const EntryField& f, int pos) {
  if (f.kind == EntryFieldKind::Number) return '9';
  if (f.kind == EntryFieldKind::Text && pos >= 0 && pos < static_cast<int>(f.picture.size()))
    return f.picture[static_cast<size_t>(pos)];
  return 'X';
}

// An edit that shifts characters must leave each one where its position
// accepts it (a picture may mix letters and digits).
bool EntryFits(const EntryField& f, const std::string& entry) {
  for (size_t i = 0; i < entry.size(); ++i)
    if (!PictureAccepts(PictureAt(f, static_cast<int>(i)), static_cast<uint8_t>(entry[i]))) return false;
  return true;
}

std::string Padded(std::string text, int width) {
  text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return text;
}

std::string Trimmed(const std::string& text, bool leading) {
  size_t first = leading ? text.find_first_not_of(' ') : 0;
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(' ');
  if (last == std::string::npos || last < first) return {};
  return text.substr(first, last - first + 1);
}

// Equal bounds mean the whole 8-bit range; the target holds no more anyway.
std::pair<int, int> NumberRange(const EntryField& f) {
  if (f.lowest == f.highest) return {0, 255};
  return {std::clamp(std::min(f.lowest, f.highest), 0, 255), std::clamp(std::max(f.lowest, f.highest), 0, 255)};
}

std::string NumberText(uint8_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) >= width) return digits.substr(0, static_cast<size_t>(width));
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

// The field's stored value as shown, width positions.
std::string StoredText(const EntryScreen& screen, int index) {
  const EntryField& f = screen.fields[static_cast<size_t>(index)];
  switch (f.kind) {
    case EntryFieldKind::Text: return Padded(f.text != nullptr ? *f.text : std::string(), f.width);
    case EntryFieldKind::Number: return NumberText(f.number != nullptr ? *f.number : 0, f.width);
    case EntryFieldKind::Choice: {
      uint8_t scratch = 0;
      uint8_t& value = f.choice != nullptr ? *f.choice : scratch;
      return Padded(f.step ? f.step(value, index, 0) : std::to_string(value), f.width);
    }
  }
  return Padded({}, f.width);
}

void DrawFieldText(Crt& crt, const EntryScreen& screen, const EntryField& f, const std::string& shown, uint8_t attr) {
  for (int i = 0; i < f.width; ++i) {
    int col = f.col + i;
    if (col < 1 || col > kScreenCols || f.row < 1 || f.row > kScreenRows) continue;
    uint8_t ch = i < static_cast<int>(shown.size()) ? static_cast<uint8_t>(shown[static_cast<size_t>(i)]) : ' ';
    crt.screen.At(col, f.row) = ch < 32 ? Cell{static_cast<uint8_t>(ch + 64), screen.ctrl_attr} : Cell{ch, attr};
  }
}

bool FieldFits(std::string_view prompt, int prompt_row, int prompt_col, int row, int col, int width) {
  if (width < 1 || row < 1 || row > kScreenRows || col < 1 || col + width - 1 > kScreenCols) return false;
  if (prompt.empty()) return true;
  return prompt_row >= 1 && prompt_row <= kScreenRows && prompt_col >= 1 &&
         prompt_col + static_cast<int>(prompt.size()) - 1 <= kScreenCols;
}

EntryField BaseField(EntryFieldKind kind, std::string prompt, int prompt_row, int prompt_col, int row, int col,
                     int width, uint16_t help_topic) {
  EntryField f;
  f.kind = kind;
  f.prompt = std::move(prompt);
  f.prompt_row = prompt_row;
  f.prompt_col = prompt_col;
  f.row = row;
  f.col = col;
  f.width = width;
  f.help_topic = help_topic;
  return f;
}

// One run of EditEntryScreen over the field being edited.
struct EntryRun {
  Crt& crt;
  EntryScreen& screen;
  bool read_only;
  int index = 0;
  std::string entry;            // text and number fields: width positions
  uint8_t original_value = 0;   // choice fields, as entered
  std::string original_entry;   // as shown when entered
  int pos = 0;
  bool insert = false;
  bool first_key = false;

  EntryRun(Crt& c, EntryScreen& s, bool ro) : crt(c), screen(s), read_only(ro) {}

  EntryField& Field() { return screen.fields[static_cast<size_t>(index)]; }
  int Count() const { return static_cast<int>(screen.fields.size()); }
  bool IsChoice() { return Field().kind == EntryFieldKind::Choice; }

  void Refuse() {
    if (screen.beep_on_error) Sound(crt, kBeepHz, kBeepMs);
  }

  void DrawSelected() {
    DrawFieldText(crt, screen, Field(), IsChoice() ? StoredText(screen, index) : entry, screen.selected_attr);
  }

  void PlaceCursor() {
    GotoXY(crt, Field().col + (IsChoice() ? 0 : pos), Field().row);
    SetCursorShape(crt, insert ? CursorShape::Thick : CursorShape::Normal);
  }

  void Arm() {
    pos = 0;
    first_key = screen.clear_on_first_char && !IsChoice();
  }

  void EnterField(int target) {
    index = target;
    screen.current = target;
    EntryField& f = Field();
    entry = IsChoice() ? std::string() : StoredText(screen, index);
    original_entry = entry;
    if (f.kind == EntryFieldKind::Choice && f.choice != nullptr) original_value = *f.choice;
    insert = false;
    Arm();
    DrawSelected();
    if (screen.before_field) screen.before_field(crt, screen);
  }

  // The field drawn as stored, once the edit has left it.
  void DrawStored() { DrawFieldText(crt, screen, Field(), StoredText(screen, index), screen.field_attr); }

  void Reject(uint8_t code, std::string_view message) {
    if (screen.error) {
      screen.error(crt, screen, code, message);
    } else {
      Refuse();
    }
    if (screen.before_field) screen.before_field(crt, screen);
    // The field starts over with the rejected entry still in it.
    Arm();
    DrawSelected();
  }

  // Checks the entry and stores it; false (the edit staying) when rejected.
  bool Leave(EntryExit how) {
    if (read_only) return true;
    EntryField& f = Field();
    if (f.kind == EntryFieldKind::Text) {
      uint8_t code = 0;
      std::string message;
      if (f.check && !f.check(entry, how, code, message)) {
        Reject(code, message);
        return false;
      }
      // Leading blanks stay where dropping them would move a character to a
      // position of a mixed picture that refuses it.
      std::string stored = Trimmed(entry, screen.trim_blanks);
      if (!EntryFits(f, stored)) stored = Trimmed(entry, false);
      if (f.text != nullptr) *f.text = std::move(stored);
      return true;
    }
    if (f.kind == EntryFieldKind::Number) {
      std::string digits = Trimmed(entry, true);
      bool valid = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
      });
      if (!valid) {
        Reject(kEntryInvalidNumber, kInvalidNumberText);
        return false;
      }
      int64_t value = 0;
      for (char c : digits) value = std::min<int64_t>(value * 10 + (c - '0'), std::numeric_limits<int>::max());
      auto [low, high] = NumberRange(f);
      if (value < low || value > high) {
        Reject(kEntryOutOfRange, "Enter a number from " + std::to_string(low) + " to " + std::to_string(high) + ".");
        return false;
      }
      if (f.number != nullptr) *f.number = static_cast<uint8_t>(value);
      return true;
    }
    return true;  // a choice's value is in its target already
  }

  void GoTo(int target) {
    if (!Leave(EntryExit::Done)) return;
    DrawStored();
    EnterField(target);
  }
  void Next() { GoTo(index + 1 < Count() ? index + 1 : (screen.wrap ? 0 : index)); }
  void Prev() { GoTo(index > 0 ? index - 1 : (screen.wrap ? Count() - 1 : index)); }

  std::optional<EntryExit> End(EntryExit exit, EntryExit how) {
    if (!Leave(how)) return std::nullopt;
    return exit;
  }

  // The key is kept only when the field could be left by it.
  std::optional<EntryExit> Command(KeyCode key) {
    std::optional<EntryExit> exit = End(EntryExit::Command, EntryExit::Command);
    if (exit) screen.last_command_key = key;
    return exit;
  }

  // The choice's value as it was entered, and its owner told.
  void UndoChoice() {
    EntryField& f = Field();
    if (read_only || f.choice == nullptr) return;
    *f.choice = original_value;
    if (f.step) f.step(*f.choice, index, 0);
    DrawSelected();
  }

  void Step(int step) {
    EntryField& f = Field();
    if (read_only || f.choice == nullptr || !f.step) {
      Refuse();
      return;
    }
    f.step(*f.choice, index, step);
    DrawSelected();  // the step routine may have drawn over it
  }

  void TypeChar(uint8_t ch) {
    if (read_only) {
      Refuse();
      return;
    }
    if (IsChoice()) {
      if (ch == ' ' || ch == '+') {
        Step(+1);
      } else if (ch == '-') {
        Step(-1);
      } else {
        Refuse();
      }
      return;
    }
    const int width = Field().width;
    std::string next = first_key ? std::string(static_cast<size_t>(width), ' ') : entry;
    int at = first_key ? 0 : pos;
    char picture = PictureAt(Field(), at);
    if (!PictureAccepts(picture, ch)) {
      Refuse();
      return;
    }
    if (picture == 'A') ch = UpperCaseCp437(ch);
    // Insertion pushes the last cell out of the field: it must be padding.
    if (insert && next.back() != ' ') {
      Refuse();
      return;
    }
    TypeIntoLine(next, at, ch, insert);
    if (insert) {
      next.pop_back();
      if (!EntryFits(Field(), next)) {
        Refuse();
        return;
      }
    }
    entry = std::move(next);
    first_key = false;
    pos = at;
    DrawSelected();
    if (pos >= width) {
      if (screen.auto_advance) {
        Next();
      } else {
        pos = width - 1;
      }
    }
  }

  // A change of the entry by a deleting key.
  void Change(std::string next, int new_pos) {
    if (IsChoice()) return;
    if (read_only) {
      Refuse();
      return;
    }
    next = Padded(std::move(next), Field().width);
    if (!EntryFits(Field(), next)) {
      Refuse();
      return;
    }
    entry = std::move(next);
    pos = std::clamp(new_pos, 0, Field().width - 1);
    DrawSelected();
  }

  int LastPos() { return IsChoice() ? 0 : Field().width - 1; }
  void MoveTo(int new_pos) {
    if (!IsChoice()) pos = std::clamp(new_pos, 0, LastPos());
  }
  // The field's cells are its line; its trailing blanks are padding.
  LineRules Rules() {
    LineRules rules;
    rules.words = WordChars::LettersAndDigits;
    rules.last_pos = LastPos();
    rules.trailing_blanks_pad = true;
    return rules;
  }
  // A move inside the field.
  LineEditResult Move(LineEdit edit) {
    std::string text = entry;
    int p = pos;
    const LineEditResult result = EditLine(text, p, edit, Rules());
    MoveTo(p);
    return result;
  }
  // A deletion, kept only when the field's picture still accepts the entry.
  void Delete(LineEdit edit) {
    std::string text = entry;
    int p = pos;
    EditLine(text, p, edit, Rules());
    Change(std::move(text), p);
  }
  void Left() {
    if (Move(LineEdit::CharLeft) == LineEditResult::NothingLeft && screen.auto_advance) Prev();
  }
  void Right() {
    if (Move(LineEdit::CharRight) == LineEditResult::NothingRight && screen.auto_advance) Next();
  }

  void Restore() {
    if (IsChoice()) {
      UndoChoice();
      return;
    }
    if (read_only) return;
    entry = original_entry;
    pos = 0;
    DrawSelected();
  }

  void Help() {
    EntryField& f = Field();
    if (screen.help && f.help_topic != 0) screen.help(crt, kEntryHelpUnit, &screen, f.help_topic);
    DrawSelected();
  }

  int FieldAt(int col, int row) const {
    for (int i = 0; i < Count(); ++i) {
      const EntryField& f = screen.fields[static_cast<size_t>(i)];
      if (row == f.row && col >= f.col && col < f.col + f.width) return i;
    }
    return -1;
  }

  std::optional<EntryExit> Click() {
    int target = FieldAt(crt.mouse_col, crt.mouse_row);
    if (target < 0) return std::nullopt;
    if (target != index) {
      GoTo(target);
      return std::nullopt;
    }
    if (Field().click_is_command) return Command(kMouseLeft);
    if (IsChoice()) {
      Step(+1);
    } else {
      MoveTo(crt.mouse_col - Field().col);
      first_key = false;
    }
    return std::nullopt;
  }

  std::optional<EntryExit> QuickKey() {
    switch (ReadSecondKey(crt)) {
      case kCtrlR: GoTo(0); break;
      case kCtrlC: GoTo(Count() - 1); break;
      case kCtrlS: Move(LineEdit::LineStart); break;
      case kCtrlD: Move(LineEdit::LineEnd); break;
      case kCtrlY: Delete(LineEdit::DeleteToEnd); break;
      case kCtrlL: Restore(); break;
      default: break;
    }
    return std::nullopt;
  }

  std::optional<EntryExit> BlockKey() {
    const KeyCode second = ReadSecondKey(crt);
    if (second == kCtrlD || second == kCtrlQ) return End(EntryExit::Done, EntryExit::Done);
    return std::nullopt;
  }

  std::optional<EntryExit> ControlChar(uint8_t ch, uint8_t scan) {
    switch (ch) {
      case kEnterChar: case kTabChar: case kCtrlX: Next(); break;
      case kCtrlE: Prev(); break;
      case kCtrlJ: return End(EntryExit::Done, EntryExit::Done);
      case kEscChar:
        UndoChoice();
        return EntryExit::Escaped;
      case kCtrlH: Delete(LineEdit::DeleteLeft); break;
      case kCtrlS: Left(); break;
      case kCtrlD: Right(); break;
      case kCtrlA: Move(LineEdit::WordLeft); break;
      case kCtrlF: Move(LineEdit::WordRight); break;
      case kCtrlG: Delete(LineEdit::DeleteChar); break;
      case kCtrlY: Delete(LineEdit::DeleteAll); break;
      case kCtrlT: Delete(LineEdit::DeleteWord); break;
      case kCtrlV: insert = !insert; break;
      case kCtrlR: Restore(); break;
      case kCtrlQ: return QuickKey();
      case kCtrlK: return BlockKey();
      case kDelChar:
        if (scan == KeyScan(kKeyBackspace)) Delete(LineEdit::DeleteLeft);
        break;
      default: break;  // other control characters do nothing
    }
    return std::nullopt;
  }

  std::optional<EntryExit> ExtendedKey(uint8_t scan) {
    switch (MakeKey(scan, 0)) {
      case kKeyShiftTab: case kKeyUp: Prev(); break;
      case kKeyDown: Next(); break;
      case kKeyCtrlPgUp: GoTo(0); break;
      case kKeyCtrlPgDn: GoTo(Count() - 1); break;
      case kKeyLeft: Left(); break;
      case kKeyRight: Right(); break;
      case kKeyHome: Move(LineEdit::LineStart); break;
      case kKeyEnd: Move(LineEdit::LineEnd); break;
      case kKeyCtrlLeft: Move(LineEdit::WordLeft); break;
      case kKeyCtrlRight: Move(LineEdit::WordRight); break;
      case kKeyDel: Delete(LineEdit::DeleteChar); break;
      case kKeyCtrlEnd: Delete(LineEdit::DeleteToEnd); break;
      case kKeyCtrlHome: Delete(LineEdit::DeleteToStart); break;
      case kKeyIns: insert = !insert; break;
      case kKeyF1: Help(); break;
      case kKeyPgUp: return End(EntryExit::PageUp, EntryExit::Done);
      case kKeyPgDn: return End(EntryExit::PageDown, EntryExit::Done);
      default: break;  // other keys do nothing here
    }
    return std::nullopt;
  }

  std::optional<EntryExit> HandleKey(KeyCode key) {
    if (std::find(screen.command_keys.begin(), screen.command_keys.end(), key) != screen.command_keys.end())
      return Command(key);
    switch (key) {
      case kMouseLeft: return Click();
      case kMouseRight:
        UndoChoice();
        return EntryExit::Escaped;
      case kMouseBoth: Help(); return std::nullopt;
      case kMouseCentre: Next(); return std::nullopt;
      default: break;
    }
    uint8_t ch = KeyChar(key);
    uint8_t scan = KeyScan(key);
    // Grey keys of the enhanced keyboard carry 0xE0 instead of 0.
    if (ch == 0xE0 && scan != 0) ch = 0;
    // The key that first changes the entry replaces it; any other key but
    // help keeps the old text for editing.
    const bool help_key = key == kKeyF1;
    const bool typed = ch >= 32 && !(ch == kDelChar && scan == KeyScan(kKeyBackspace));
    if (!typed && ch != kCtrlP && !help_key) first_key = false;
    if (typed) {
      TypeChar(ch);
      return std::nullopt;
    }
    if (ch == kCtrlP) {
      KeyCode literal = ReadKey(crt);
      uint8_t c = KeyChar(literal);
      if (IsMouseKey(literal) || c == 0 || (c == 0xE0 && KeyScan(literal) != 0)) {
        first_key = false;
      } else {
        TypeChar(c);
      }
      return std::nullopt;
    }
    if (ch != 0) return ControlChar(ch, scan);
    return ExtendedKey(scan);
  }
};

}  // namespace

bool AddTextField(EntryScreen& screen, TextFieldOptions o, std::string& target) {
  if (!FieldFits(o.prompt, o.prompt_row, o.prompt_col, o.row, o.col, o.width)) return false;
  EntryField f = BaseField(EntryFieldKind::Text, std::move(o.prompt), o.prompt_row, o.prompt_col, o.row, o.col,
                           o.width, o.help_topic);
  f.picture = std::move(o.picture);
  f.check = std::move(o.check);
  f.text = &target;
  screen.fields.push_back(std::move(f));
  return true;
}

bool AddNumberField(EntryScreen& screen, NumberFieldOptions o, uint8_t& target) {
  int width = o.picture.empty() ? kEmptyNumberWidth : static_cast<int>(o.picture.size());
  if (!FieldFits(o.prompt, o.prompt_row, o.prompt_col, o.row, o.col, width)) return false;
  EntryField f = BaseField(EntryFieldKind::Number, std::move(o.prompt), o.prompt_row, o.prompt_col, o.row, o.col,
                           width, o.help_topic);
  f.picture = std::move(o.picture);
  f.lowest = o.lowest;
  f.highest = o.highest;
  f.number = &target;
  screen.fields.push_back(std::move(f));
  return true;
}

bool AddChoiceField(EntryScreen& screen, ChoiceFieldOptions o, uint8_t& target) {
  if (!FieldFits(o.prompt, o.prompt_row, o.prompt_col, o.row, o.col, o.width)) return false;
  EntryField f = BaseField(EntryFieldKind::Choice, std::move(o.prompt), o.prompt_row, o.prompt_col, o.row, o.col,
                           o.width, o.help_topic);
  f.step = std::move(o.step);
  f.choice = &target;
  screen.fields.push_back(std::move(f));
  return true;
}

void DrawEntryScreen(Crt& crt, EntryScreen& screen) {
  for (int i = 0; i < static_cast<int>(screen.fields.size()); ++i) {
    const EntryField& f = screen.fields[static_cast<size_t>(i)];
    if (!f.prompt.empty()) FastWrite(crt, f.prompt, f.prompt_row, f.prompt_col, screen.prompt_attr);
    DrawFieldText(crt, screen, f, StoredText(screen, i), screen.field_attr);
  }
}

EntryExit EditEntryScreen(Crt& crt, EntryScreen& screen, int start, bool read_only) {
  if (screen.fields.empty()) {
    screen.current = 0;
    return EntryExit::Done;
  }
  if (start < 0 || start >= static_cast<int>(screen.fields.size())) start = 0;
  const CursorShape shape = GetCursorShape(crt);
  EntryRun run(crt, screen, read_only);
  run.EnterField(start);
  std::optional<EntryExit> result;
  while (!result) {
    run.PlaceCursor();
    result = run.HandleKey(ReadKey(crt));
  }
  run.DrawStored();
  SetCursorShape(crt, shape);
  return *result;
}

}  // namespace ui
