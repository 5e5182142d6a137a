/*
 * Runs a form of text, number and choice fields: it draws them, edits one at a time and writes the
 * results to the caller's variables. EditEntryScreen loads the starting field into an EntryRun and
 * feeds it keys until a handler returns an exit; an empty optional means carry on. Text and number
 * edits live in a working copy, Entry, which Leave checks and stores before the field is left,
 * while a choice changes its target at each step. The fields hold pointers to their targets, so
 * those variables must outlive the screen's use.
 */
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

// Digits are refused, and so are codes 155 to 159, which lie between the two high ranges.
bool LetterPictureAccepts(uint8_t ch) {
  return ch == ' ' || ch == ',' || ch == '-' || ch == '.' || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
         (ch >= 128 && ch <= 154) || (ch >= 160 && ch <= 167);
}

// The blank is accepted because it pads the field; a blank between digits gets through here and is
// caught when a number field is left.
bool DigitPictureAccepts(uint8_t ch) { return ch == ' ' || (ch >= '0' && ch <= '9'); }

bool PictureAccepts(char picture, uint8_t ch) {
  switch (picture) {
    case 'A': return LetterPictureAccepts(ch);
    case '9': return DigitPictureAccepts(ch);
    // A picture character other than A and 9 puts no limit on its position.
    default: return true;
  }
}

// The picture character of one position: number fields take digits only,
// a text position past its picture any character.
char PictureAt(const EntryField& f, int pos) {
  // A number field's own picture is not consulted for its characters; its length has already set
  // the width.
  if (f.Kind == EntryFieldKind::Number) return '9';
  if (f.Kind == EntryFieldKind::Text && pos >= 0 && pos < static_cast<int>(f.Picture.size()))
    return f.Picture[static_cast<size_t>(pos)];
  return 'X';
}

// An edit that shifts characters must leave each one where its position
// accepts it (a picture may mix letters and digits).
bool EntryFits(const EntryField& f, const std::string& entry) {
  // With picture "A9" and entry "B7", deleting the B would leave "7 ", and the 7 does not fit the
  // letter position, so the result is false.
  for (size_t i = 0; i < entry.size(); ++i)
    if (!PictureAccepts(PictureAt(f, static_cast<int>(i)), static_cast<uint8_t>(entry[i]))) return false;
  return true;
}

// Cuts as well as pads: the result has exactly width characters, or none for a negative width.
std::string Padded(std::string text, int width) {
  text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return text;
}

// Trailing blanks go in either case; leading says whether those in front go too. " 12 " gives "12"
// with it and " 12" without; a text of blanks gives an empty string.
std::string Trimmed(const std::string& text, bool leading) {
  size_t first = leading ? text.find_first_not_of(' ') : 0;
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(' ');
  if (last == std::string::npos || last < first) return {};
  return text.substr(first, last - first + 1);
}

// Equal bounds mean the whole 8-bit range; the target holds no more anyway.
std::pair<int, int> NumberRange(const EntryField& f) {
  if (f.Lowest == f.Highest) return {0, 255};
  // Bounds given in reverse are swapped, then held to 8 bits: 300 and 10 give the range 10 to 255.
  return {std::clamp(std::min(f.Lowest, f.Highest), 0, 255), std::clamp(std::max(f.Lowest, f.Highest), 0, 255)};
}

std::string NumberText(uint8_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) >= width) return digits.substr(0, static_cast<size_t>(width));
  // Numbers stand at the right of the field: 7 in width 3 becomes two blanks and a 7.
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

// The field's stored value as shown, width positions.
std::string StoredText(const EntryScreen& screen, int index) {
  const EntryField& f = screen.Fields[static_cast<size_t>(index)];
  switch (f.Kind) {
    case EntryFieldKind::Text: return Padded(f.Text != nullptr ? *f.Text : std::string(), f.Width);
    case EntryFieldKind::Number: return NumberText(f.Number != nullptr ? *f.Number : 0, f.Width);
    case EntryFieldKind::Choice: {
      uint8_t scratch = 0;
      uint8_t& value = f.Choice != nullptr ? *f.Choice : scratch;
      // A step of 0 asks the step routine for the text of the present value. Without a routine the
      // value is shown as a number.
      return Padded(f.Step ? f.Step(value, index, 0) : std::to_string(value), f.Width);
    }
  }
  return Padded({}, f.Width);
}

void DrawFieldText(Crt& crt, const EntryScreen& screen, const EntryField& f, const std::string& shown, uint8_t attr) {
  // Covers the full width, with blanks after the text, so nothing of a longer earlier value stays
  // on screen. Cells off the screen are skipped.
  for (int i = 0; i < f.Width; ++i) {
    int col = f.Col + i;
    if (col < 1 || col > kScreenCols || f.Row < 1 || f.Row > kScreenRows) continue;
    uint8_t ch = i < static_cast<int>(shown.size()) ? static_cast<uint8_t>(shown[static_cast<size_t>(i)]) : ' ';
    // A control character is shown as the character 64 places higher in its own attribute: code 1
    // appears as A.
    crt.Screen.At(col, f.Row) = ch < 32 ? Cell{static_cast<uint8_t>(ch + 64), screen.CtrlAttr} : Cell{ch, attr};
  }
}

// The last cell is col + width - 1, so a field may end exactly in the last screen column. The
// prompt's position counts only when there is a prompt.
bool FieldFits(std::string_view prompt, int prompt_row, int prompt_col, int row, int col, int width) {
  if (width < 1 || row < 1 || row > kScreenRows || col < 1 || col + width - 1 > kScreenCols) return false;
  if (prompt.empty()) return true;
  return prompt_row >= 1 && prompt_row <= kScreenRows && prompt_col >= 1 &&
         prompt_col + static_cast<int>(prompt.size()) - 1 <= kScreenCols;
}

EntryField BaseField(EntryFieldKind kind, std::string prompt, int prompt_row, int prompt_col, int row, int col,
                     int width, uint16_t help_topic) {
  EntryField f;
  f.Kind = kind;
  f.Prompt = std::move(prompt);
  f.PromptRow = prompt_row;
  f.PromptCol = prompt_col;
  f.Row = row;
  f.Col = col;
  f.Width = width;
  f.HelpTopic = help_topic;
  return f;
}

// One run of EditEntryScreen over the field being edited.
struct EntryRun {
  ui::Crt& Crt;
  EntryScreen& Screen;
  bool ReadOnly;
  // The field being edited; EnterField keeps Screen.Current equal to it for the caller's routines.
  int Index = 0;
  std::string Entry;          // text and number fields: width positions
  uint8_t OriginalValue = 0;  // choice fields, as entered
  std::string OriginalEntry;  // as shown when entered
  // The 0-based cursor position in Entry; it stays 0 on a choice field.
  int Pos = 0;
  bool Insert = false;
  // While set, the next character accepted replaces the whole entry instead of editing it.
  bool FirstKey = false;

  EntryRun(ui::Crt& c, EntryScreen& s, bool ro) : Crt(c), Screen(s), ReadOnly(ro) {}

  EntryField& Field() { return Screen.Fields[static_cast<size_t>(Index)]; }
  int Count() const { return static_cast<int>(Screen.Fields.size()); }
  bool IsChoice() { return Field().Kind == EntryFieldKind::Choice; }

  void Refuse() {
    if (Screen.BeepOnError) Sound(Crt, kBeepHz, kBeepMs);
  }

  void DrawSelected() {
    // A choice is drawn from its target, since its Entry is left empty.
    DrawFieldText(Crt, Screen, Field(), IsChoice() ? StoredText(Screen, Index) : Entry, Screen.SelectedAttr);
  }

  void PlaceCursor() {
    GotoXY(Crt, Field().Col + (IsChoice() ? 0 : Pos), Field().Row);
    SetCursorShape(Crt, Insert ? CursorShape::Thick : CursorShape::Normal);
  }

  // Puts the field in its just-entered state: cursor at the start and, if the screen asks for it,
  // the old text ready to be replaced by typing.
  void Arm() {
    Pos = 0;
    FirstKey = Screen.ClearOnFirstChar && !IsChoice();
  }

  // Loads the field and saves what an undo needs. BeforeField comes last, so that it finds Current
  // set and the field already drawn. The caller must have dealt with the field left behind, as
  // Entry is overwritten.
  void EnterField(int target) {
    Index = target;
    Screen.Current = target;
    EntryField& f = Field();
    Entry = IsChoice() ? std::string() : StoredText(Screen, Index);
    OriginalEntry = Entry;
    if (f.Kind == EntryFieldKind::Choice && f.Choice != nullptr) OriginalValue = *f.Choice;
    Insert = false;
    Arm();
    DrawSelected();
    if (Screen.BeforeField) Screen.BeforeField(Crt, Screen);
  }

  // The field drawn as stored, once the edit has left it.
  void DrawStored() { DrawFieldText(Crt, Screen, Field(), StoredText(Screen, Index), Screen.FieldAttr); }

  // Reports a refused entry through the Error routine, or with a beep when there is none.
  // OriginalEntry is not touched, so Restore still brings back the text from before the edit.
  void Reject(uint8_t code, std::string_view message) {
    if (Screen.Error) {
      Screen.Error(Crt, Screen, code, message);
    } else {
      Refuse();
    }
    if (Screen.BeforeField) Screen.BeforeField(Crt, Screen);
    // The field starts over with the rejected entry still in it.
    Arm();
    // Drawn after both routines, so whatever they put over the field is covered again.
    DrawSelected();
  }

  // Checks the entry and stores it; false (the edit staying) when rejected.
  bool Leave(EntryExit how) {
    // A read-only field skips the check: its target cannot have changed, and a stored value that
    // fails the check must not trap the user.
    if (ReadOnly) return true;
    EntryField& f = Field();
    if (f.Kind == EntryFieldKind::Text) {
      uint8_t code = 0;
      std::string message;
      // The check gets the entry with its padding, before any blanks are trimmed.
      if (f.Check && !f.Check(Entry, how, code, message)) {
        Reject(code, message);
        return false;
      }
      // Leading blanks stay where dropping them would move a character to a
      // position of a mixed picture that refuses it.
      std::string stored = Trimmed(Entry, Screen.TrimBlanks);
      // With picture "A9" and entry " 5", full trimming gives "5", which the letter position
      // refuses, so " 5" is stored.
      if (!EntryFits(f, stored)) stored = Trimmed(Entry, false);
      if (f.Text != nullptr) *f.Text = std::move(stored);
      return true;
    }
    if (f.Kind == EntryFieldKind::Number) {
      // Blanks around the number are dropped. An empty field or one with a blank inside, such as
      // "1 2", is then invalid.
      std::string digits = Trimmed(Entry, true);
      bool valid =
          !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!valid) {
        Reject(kEntryInvalidNumber, kInvalidNumberText);
        return false;
      }
      int64_t value = 0;
      // The value is capped after each digit, so a very long row of digits ends as too large
      // instead of overflowing.
      for (char c : digits) value = std::min<int64_t>(value * 10 + (c - '0'), std::numeric_limits<int>::max());
      auto [low, high] = NumberRange(f);
      if (value < low || value > high) {
        Reject(kEntryOutOfRange, "Enter a number from " + std::to_string(low) + " to " + std::to_string(high) + ".");
        return false;
      }
      // The cast loses nothing, because NumberRange keeps both bounds within 0 to 255.
      if (f.Number != nullptr) *f.Number = static_cast<uint8_t>(value);
      return true;
    }
    return true;  // a choice's value is in its target already
  }

  // Moves to another field once the present entry is accepted; a refused one keeps the user where
  // they are. The target may be the same field, which is then stored, reloaded and armed again. It
  // must be a valid index.
  void GoTo(int target) {
    if (!Leave(EntryExit::Done)) return;
    DrawStored();
    EnterField(target);
  }
  // From the last of three fields, index 2, this goes to 0 with Wrap and otherwise enters 2 again,
  // so the value is stored even where there is nowhere to go.
  void Next() { GoTo(Index + 1 < Count() ? Index + 1 : (Screen.Wrap ? 0 : Index)); }
  void Prev() { GoTo(Index > 0 ? Index - 1 : (Screen.Wrap ? Count() - 1 : Index)); }

  // exit is what the caller of the edit receives, how is what the field's check is told. They
  // differ for the page keys, which end with PageUp or PageDown but are checked as Done.
  std::optional<EntryExit> End(EntryExit exit, EntryExit how) {
    if (!Leave(how)) return std::nullopt;
    return exit;
  }

  // The key is kept only when the field could be left by it.
  std::optional<EntryExit> Command(KeyCode key) {
    std::optional<EntryExit> exit = End(EntryExit::Command, EntryExit::Command);
    if (exit) Screen.LastCommandKey = key;
    return exit;
  }

  // The choice's value as it was entered, and its owner told.
  void UndoChoice() {
    EntryField& f = Field();
    // Text and number fields need no undo here: their targets are unchanged until Leave stores the
    // entry.
    if (ReadOnly || f.Choice == nullptr) return;
    *f.Choice = OriginalValue;
    if (f.Step) f.Step(*f.Choice, Index, 0);
    DrawSelected();
  }

  void Step(int step) {
    EntryField& f = Field();
    // A choice without a target or a step routine cannot be stepped and is refused like a
    // read-only one.
    if (ReadOnly || f.Choice == nullptr || !f.Step) {
      Refuse();
      return;
    }
    f.Step(*f.Choice, Index, step);
    DrawSelected();  // the step routine may have drawn over it
  }

  // Types one character, working on a copy of the entry, so that a refusal at any point leaves
  // text, cursor and FirstKey as they were. On a choice field, blank and plus step forward and
  // minus steps back.
  void TypeChar(uint8_t ch) {
    if (ReadOnly) {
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
    const int width = Field().Width;
    // The first key starts from a blank field at position 0; later keys change the entry at the
    // cursor.
    std::string next = FirstKey ? std::string(static_cast<size_t>(width), ' ') : Entry;
    int at = FirstKey ? 0 : Pos;
    char picture = PictureAt(Field(), at);
    if (!PictureAccepts(picture, ch)) {
      Refuse();
      return;
    }
    // Capitals are made after the test, which accepts small letters too: b in a letter position is
    // entered as B.
    if (picture == 'A') ch = UpperCaseCp437(ch);
    // Insertion pushes the last cell out of the field: it must be padding.
    if (Insert && next.back() != ' ') {
      Refuse();
      return;
    }
    TypeIntoLine(next, at, ch, Insert);
    if (Insert) {
      // Removes the blank pushed past the end, bringing the entry back to the field's width. With
      // picture "A9A", inserting C before "B7 " would give "CB7", which is refused because B lands
      // on the digit position.
      next.pop_back();
      if (!EntryFits(Field(), next)) {
        Refuse();
        return;
      }
    }
    Entry = std::move(next);
    FirstKey = false;
    Pos = at;
    DrawSelected();
    // Filling the last cell puts the cursor one past the field. Next brings it back to 0, by
    // entering a field or by rejecting the entry; without AutoAdvance it is held on the last cell.
    if (Pos >= width) {
      if (Screen.AutoAdvance) {
        Next();
      } else {
        Pos = width - 1;
      }
    }
  }

  // A change of the entry by a deleting key.
  void Change(std::string next, int new_pos) {
    if (IsChoice()) return;
    if (ReadOnly) {
      Refuse();
      return;
    }
    // Deleting shortens the text, so it is padded back to the full width that the other edits rely
    // on.
    next = Padded(std::move(next), Field().Width);
    if (!EntryFits(Field(), next)) {
      Refuse();
      return;
    }
    Entry = std::move(next);
    Pos = std::clamp(new_pos, 0, Field().Width - 1);
    DrawSelected();
  }

  int LastPos() { return IsChoice() ? 0 : Field().Width - 1; }
  void MoveTo(int new_pos) {
    if (!IsChoice()) Pos = std::clamp(new_pos, 0, LastPos());
  }
  // The field's cells are its line; its trailing blanks are padding.
  LineRules Rules() {
    LineRules rules;
    rules.Words = WordChars::LettersAndDigits;
    rules.LastPos = LastPos();
    rules.TrailingBlanksPad = true;
    return rules;
  }
  // A move inside the field.
  LineEditResult Move(LineEdit edit) {
    // The line editor gets a copy, and just the new position is kept, so a move cannot alter the
    // entry.
    std::string text = Entry;
    int p = Pos;
    const LineEditResult result = EditLine(text, p, edit, Rules());
    MoveTo(p);
    return result;
  }
  // A deletion, kept only when the field's picture still accepts the entry.
  void Delete(LineEdit edit) {
    std::string text = Entry;
    int p = Pos;
    // On a choice field this works on an empty text, and Change then drops the result without a
    // beep.
    EditLine(text, p, edit, Rules());
    Change(std::move(text), p);
  }
  void Left() {
    // At the start of the field, the key goes on to the previous field when AutoAdvance is set;
    // otherwise the cursor stays.
    if (Move(LineEdit::CharLeft) == LineEditResult::NothingLeft && Screen.AutoAdvance) Prev();
  }
  void Right() {
    if (Move(LineEdit::CharRight) == LineEditResult::NothingRight && Screen.AutoAdvance) Next();
  }

  void Restore() {
    if (IsChoice()) {
      UndoChoice();
      return;
    }
    if (ReadOnly) return;
    // Returns to the text the field had on entry, even after a rejected attempt to leave it.
    Entry = OriginalEntry;
    Pos = 0;
    DrawSelected();
  }

  void Help() {
    EntryField& f = Field();
    if (Screen.Help && f.HelpTopic != 0) Screen.Help(Crt, kEntryHelpUnit, &Screen, f.HelpTopic);
    // Redrawn because the help routine may have drawn over the field.
    DrawSelected();
  }

  int FieldAt(int col, int row) const {
    for (int i = 0; i < Count(); ++i) {
      const EntryField& f = Screen.Fields[static_cast<size_t>(i)];
      // A field at column 10 with width 3 takes clicks on columns 10 to 12; its prompt takes none.
      if (row == f.Row && col >= f.Col && col < f.Col + f.Width) return i;
    }
    return -1;
  }

  // Acts on the cell stored by the last mouse read. A click on another field just moves there, so
  // a choice is stepped by a click made when it is already the current field.
  std::optional<EntryExit> Click() {
    int target = FieldAt(Crt.MouseCol, Crt.MouseRow);
    if (target < 0) return std::nullopt;
    if (target != Index) {
      GoTo(target);
      return std::nullopt;
    }
    if (Field().ClickIsCommand) return Command(kMouseLeft);
    if (IsChoice()) {
      Step(+1);
    } else {
      MoveTo(Crt.MouseCol - Field().Col);
      // Cleared here because HandleKey passes clicks on before it reaches its own clearing of
      // FirstKey; otherwise the next character would wipe the text the user clicked into.
      FirstKey = false;
    }
    return std::nullopt;
  }

  std::optional<EntryExit> QuickKey() {
    // The key after Ctrl-Q selects the action: first or last field, start or end of line, delete
    // to the end, or restore. Other keys are dropped.
    switch (ReadSecondKey(Crt)) {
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
    const KeyCode second = ReadSecondKey(Crt);
    // Ctrl-K followed by D or Q finishes the form, provided the current entry is accepted.
    if (second == kCtrlD || second == kCtrlQ) return End(EntryExit::Done, EntryExit::Done);
    return std::nullopt;
  }

  std::optional<EntryExit> ControlChar(uint8_t ch, uint8_t scan) {
    switch (ch) {
      // Enter moves to the next field and does not finish the form, even on the last one.
      case kEnterChar:
      case kTabChar:
      case kCtrlX: Next(); break;
      case kCtrlE: Prev(); break;
      case kCtrlJ: return End(EntryExit::Done, EntryExit::Done);
      // Escape skips Leave, so an unfinished or invalid entry cannot hold the user. Just the
      // current field is undone; fields left earlier keep their stored values.
      case kEscChar: UndoChoice(); return EntryExit::Escaped;
      case kCtrlH: Delete(LineEdit::DeleteLeft); break;
      case kCtrlS: Left(); break;
      case kCtrlD: Right(); break;
      case kCtrlA: Move(LineEdit::WordLeft); break;
      case kCtrlF: Move(LineEdit::WordRight); break;
      case kCtrlG: Delete(LineEdit::DeleteChar); break;
      case kCtrlY: Delete(LineEdit::DeleteAll); break;
      case kCtrlT: Delete(LineEdit::DeleteWord); break;
      case kCtrlV: Insert = !Insert; break;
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
    // Rebuilding the key with character 0 lets the grey keys, which arrive with 0xE0, match the
    // same cases as the plain ones.
    switch (MakeKey(scan, 0)) {
      case kKeyShiftTab:
      case kKeyUp: Prev(); break;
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
      case kKeyIns: Insert = !Insert; break;
      case kKeyF1: Help(); break;
      case kKeyPgUp: return End(EntryExit::PageUp, EntryExit::Done);
      case kKeyPgDn: return End(EntryExit::PageDown, EntryExit::Done);
      default: break;  // other keys do nothing here
    }
    return std::nullopt;
  }

  std::optional<EntryExit> HandleKey(KeyCode key) {
    // Command keys are tested first, so the caller can take over any key, including the editing
    // keys, F1 and the mouse buttons.
    if (std::find(Screen.CommandKeys.begin(), Screen.CommandKeys.end(), key) != Screen.CommandKeys.end())
      return Command(key);
    switch (key) {
      case kMouseLeft: return Click();
      case kMouseRight: UndoChoice(); return EntryExit::Escaped;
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
    // The delete character counts as typed text unless it comes with the Backspace scan code; then
    // it goes to ControlChar and deletes to the left.
    const bool typed = ch >= 32 && !(ch == kDelChar && scan == KeyScan(kKeyBackspace));
    // Ctrl-P keeps FirstKey set, since the character it introduces may itself be the one that
    // replaces the old text.
    if (!typed && ch != kCtrlP && !help_key) FirstKey = false;
    if (typed) {
      TypeChar(ch);
      return std::nullopt;
    }
    if (ch == kCtrlP) {
      // Takes the next key literally, so a control character can be entered where the picture
      // allows any character. Mouse buttons and keys without a character cannot be entered and are
      // dropped.
      KeyCode literal = ReadKey(Crt);
      uint8_t c = KeyChar(literal);
      if (IsMouseKey(literal) || c == 0 || (c == 0xE0 && KeyScan(literal) != 0)) {
        FirstKey = false;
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

// Adds the field after those already there; the order of adding is the order of moving. False,
// with the screen unchanged, when field or prompt does not fit.
bool AddTextField(EntryScreen& screen, TextFieldOptions o, std::string& target) {
  if (!FieldFits(o.Prompt, o.PromptRow, o.PromptCol, o.Row, o.Col, o.Width)) return false;
  EntryField f = BaseField(EntryFieldKind::Text, std::move(o.Prompt), o.PromptRow, o.PromptCol, o.Row, o.Col, o.Width,
                           o.HelpTopic);
  f.Picture = std::move(o.Picture);
  f.Check = std::move(o.Check);
  f.Text = &target;
  screen.Fields.push_back(std::move(f));
  return true;
}

bool AddNumberField(EntryScreen& screen, NumberFieldOptions o, uint8_t& target) {
  // The picture's length is the field's width: "99" gives two cells, an empty picture three.
  int width = o.Picture.empty() ? kEmptyNumberWidth : static_cast<int>(o.Picture.size());
  if (!FieldFits(o.Prompt, o.PromptRow, o.PromptCol, o.Row, o.Col, width)) return false;
  EntryField f = BaseField(EntryFieldKind::Number, std::move(o.Prompt), o.PromptRow, o.PromptCol, o.Row, o.Col, width,
                           o.HelpTopic);
  f.Picture = std::move(o.Picture);
  f.Lowest = o.Lowest;
  f.Highest = o.Highest;
  f.Number = &target;
  screen.Fields.push_back(std::move(f));
  return true;
}

bool AddChoiceField(EntryScreen& screen, ChoiceFieldOptions o, uint8_t& target) {
  if (!FieldFits(o.Prompt, o.PromptRow, o.PromptCol, o.Row, o.Col, o.Width)) return false;
  EntryField f = BaseField(EntryFieldKind::Choice, std::move(o.Prompt), o.PromptRow, o.PromptCol, o.Row, o.Col, o.Width,
                           o.HelpTopic);
  f.Step = std::move(o.Step);
  // Each step writes straight to this variable, so the caller sees the new value before the field
  // is left.
  f.Choice = &target;
  screen.Fields.push_back(std::move(f));
  return true;
}

// Draws prompts and stored values into the screen image; they become visible at the next Present
// or wait for a key.
void DrawEntryScreen(Crt& crt, EntryScreen& screen) {
  for (int i = 0; i < static_cast<int>(screen.Fields.size()); ++i) {
    const EntryField& f = screen.Fields[static_cast<size_t>(i)];
    if (!f.Prompt.empty()) FastWrite(crt, f.Prompt, f.PromptRow, f.PromptCol, screen.PromptAttr);
    DrawFieldText(crt, screen, f, StoredText(screen, i), screen.FieldAttr);
  }
}

EntryExit EditEntryScreen(Crt& crt, EntryScreen& screen, int start, bool read_only) {
  // Must come before the run starts, as EnterField would otherwise index an empty list.
  if (screen.Fields.empty()) {
    screen.Current = 0;
    return EntryExit::Done;
  }
  if (start < 0 || start >= static_cast<int>(screen.Fields.size())) start = 0;
  const CursorShape shape = GetCursorShape(crt);
  EntryRun run(crt, screen, read_only);
  run.EnterField(start);
  std::optional<EntryExit> result;
  while (!result) {
    // Done before every key, because drawing and the caller's routines may have moved the cursor,
    // and ReadKey shows the screen before it waits.
    run.PlaceCursor();
    result = run.HandleKey(ReadKey(crt));
  }
  // Runs for every exit: after Escape it replaces the abandoned entry on screen with the value
  // still stored.
  run.DrawStored();
  SetCursorShape(crt, shape);
  return *result;
}

}  // namespace ui
