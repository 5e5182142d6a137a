/*
 * Runs one-line prompts directly on the screen's cells: each prompt is written at an absolute
 * position, keys are read until there is an answer, and the cursor is put back. The text and
 * number prompts share EditField, which edits a working copy held by its caller, so the caller's
 * own variable changes only after Enter. Each pass of its loop settles the scroll, redraws the
 * field, places the cursor and then handles one key. ReadInteger checks the number after Enter and
 * edits again until it parses; YesOrNo has no field and reads keys itself.
 */
#include "ui/prompts.h"

#include <algorithm>
#include <vector>

#include "ui/cp437.h"
#include "ui/keys.h"
#include "ui/line_edit.h"
#include "ui/window.h"

namespace ui {
namespace {

constexpr int kMaxText = 255;
constexpr int kMaxNumberWidth = 6;  // "-32768"
constexpr int kMessageLimit = 32;   // wider prompts show the message instead of the bell
constexpr std::string_view kInvalidNumber = "Invalid number. Press any key...";

// Where a prompt's field sits on the screen.
struct Field {
  int Row = 1;        // absolute
  int Col = 1;        // absolute column of the first field cell
  int Width = 1;      // visible cells
  int MaxLength = 0;  // characters the text may hold
  uint8_t TextAttr = 0x07;
  uint8_t CtrlAttr = 0x07;
};

// The area positions count from, and the column a field may not pass.
Rect PromptArea(const Crt& crt) { return crt.PromptOptions.WindowRelative ? ActiveArea(crt) : kFullScreen; }

// A field that would run past the right edge of the area (or the screen) is
// narrowed to fit; the text scrolls inside it instead.
int VisibleWidth(const Crt& crt, int field_col, int wanted) {
  int right = std::min(PromptArea(crt).Right, kScreenCols);
  // Counts both end columns: a field from column 70 with right edge 80 gets at most 11 cells. The
  // result is at least 1 even when the field starts past the edge; PutCell then drops what lies
  // off the screen.
  return std::max(1, std::min(wanted, right - field_col + 1));
}

// Bytes from 128 up count as typed. The Del character does not, because EditField may have to
// treat it as a backspace.
bool IsTypedChar(uint8_t ch) { return ch >= 32 && ch != kDelChar; }

bool AnyChar(uint8_t) { return true; }
bool NumberChar(uint8_t ch) { return (ch >= '0' && ch <= '9') || ch == '-' || ch == ' '; }

// Strips blanks only, no other white space. Text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Cells off the screen are skipped without notice, as a prompt may lie partly outside it and
// Screen::At does no range check.
void PutCell(Crt& crt, int col, int row, uint8_t ch, uint8_t attr) {
  if (col < 1 || col > kScreenCols || row < 1 || row > kScreenRows) return;
  crt.Screen.At(col, row) = Cell{ch, attr};
}

void DrawField(Crt& crt, const Field& f, const std::string& text, int scroll) {
  for (int i = 0; i < f.Width; ++i) {
    size_t at = static_cast<size_t>(scroll + i);
    // Cells past the end of the text are blanked, which wipes what a longer text left there.
    if (at >= text.size()) {
      PutCell(crt, f.Col + i, f.Row, ' ', f.TextAttr);
      continue;
    }
    uint8_t ch = static_cast<uint8_t>(text[at]);
    if (ch < 32) PutCell(crt, f.Col + i, f.Row, static_cast<uint8_t>(ch + 64), f.CtrlAttr);
    else PutCell(crt, f.Col + i, f.Row, ch, f.TextAttr);
  }
}

// Keeps the cursor inside the field. It may stand on the cell just past the
// field only when the text is full, so a full field shows all of itself.
int ScrollFor(const Field& f, int len, int pos, int scroll) {
  // While there is room to type, the cursor needs a cell of its own inside the field. With Width 5
  // and MaxLength 10, 7 characters and pos 7 give scroll 3, the cursor on the last cell; 10
  // characters and pos 10 give scroll 5, the cursor just past the field.
  int reach = pos < f.MaxLength ? pos + 1 : pos;
  int max_scroll = std::max(0, std::max(len, reach) - f.Width);
  // After a deletion the old scroll may be too large; this pulls it back so that the field fills
  // up again.
  scroll = std::min(scroll, max_scroll);
  int limit = pos < f.MaxLength ? f.Width - 1 : f.Width;
  if (pos < scroll) scroll = pos;
  if (pos - scroll > limit) scroll = pos - limit;
  return std::max(scroll, 0);
}

enum class EditEnd { Accepted, Escaped };

// Edits text in the field until Enter or Esc, with the prompt options in
// force. The text is edited in place; the caller keeps the original.
EditEnd EditField(Crt& crt, const Field& f, bool (*accept)(uint8_t), std::string& text) {
  const PromptOptions& opt = crt.PromptOptions;
  if (static_cast<int>(text.size()) > f.MaxLength) text.resize(static_cast<size_t>(f.MaxLength));
  // Taken after the cut to MaxLength, so bringing the original back cannot overfill the field.
  const std::string original = text;
  auto len = [&] { return static_cast<int>(text.size()); };
  int pos = opt.CursorAtEnd ? len() : 0;
  bool insert = !opt.StartInOvertype;
  bool first_key = true;
  int scroll = 0;
  // The cursor goes up to just past the text.
  auto edit = [&](LineEdit e) {
    LineRules rules;
    rules.Words = WordChars::LettersAndDigits;
    // Read anew for each edit, since the length changes between keys.
    rules.LastPos = len();
    EditLine(text, pos, e, rules);
  };

  for (;;) {
    scroll = ScrollFor(f, len(), pos, scroll);
    DrawField(crt, f, text, scroll);
    GotoXY(crt, f.Col + pos - scroll, f.Row);
    SetCursorShape(crt, insert ? CursorShape::Thick : CursorShape::Normal);

    KeyCode key = ReadKey(crt);
    uint8_t ch = KeyChar(key);
    // With ch cleared, a grey key takes the same path as its keypad twin. The byte 0xE0 with scan
    // code 0 stays a character.
    uint8_t scan = KeyScan(key);
    // Grey keys of the enhanced keyboard carry 0xE0 instead of 0.
    if (ch == 0xE0 && scan != 0) ch = 0;
    bool literal = false;
    if (ch == kCtrlP) {
      KeyCode next = ReadKey(crt);
      ch = KeyChar(next);
      scan = KeyScan(next);
      // A key without a character cannot be taken literally, so both it and the Ctrl-P are
      // dropped.
      if (ch == 0 || (ch == 0xE0 && scan != 0) || IsMouseKey(next)) {
        first_key = false;
        continue;
      }
      literal = true;
    }
    // Any key ends the first-key state, not just a typed one: after an arrow key, typing adds to
    // the old text instead of clearing it.
    bool was_first = first_key;
    first_key = false;

    // Handled before the command keys, so Ctrl-P followed by Enter or Esc types that character
    // instead of ending the edit. It still has to pass accept, which keeps control characters out
    // of number fields.
    if (literal || IsTypedChar(ch)) {
      if (was_first && opt.ClearOnFirstChar) {
        text.clear();
        pos = 0;
      }
      if (!accept(ch)) continue;
      if (opt.ForceUpperCase) ch = UpperCaseCp437(ch);
      // Replacing an existing character does not lengthen the text, so it works even in a full
      // field. Inserting or appending needs room; without it the key is dropped.
      const bool overtype = !insert && pos < len();
      if (overtype || len() < f.MaxLength) TypeIntoLine(text, pos, ch, insert);
      continue;
    }

    if (ch == kCtrlQ) {
      switch (ReadSecondKey(crt)) {
        case kCtrlS: edit(LineEdit::LineStart); break;
        case kCtrlD: edit(LineEdit::LineEnd); break;
        case kCtrlY: edit(LineEdit::DeleteToEnd); break;
        case kCtrlL:
          text = original;
          pos = opt.CursorAtEnd ? len() : 0;
          break;
        default: break;
      }
      continue;
    }

    if (ch == kEnterChar) return EditEnd::Accepted;
    if (ch == kEscChar || key == kMouseRight) return EditEnd::Escaped;

    // Must come before the control-character switch below, where these keys would be ignored.
    bool backspace = ch == kCtrlH || (ch == kDelChar && scan == KeyScan(kKeyBackspace));
    if (backspace) {
      edit(LineEdit::DeleteLeft);
      continue;
    }

    if (ch != 0) {
      switch (ch) {
        case kCtrlS: edit(LineEdit::CharLeft); break;
        case kCtrlD: edit(LineEdit::CharRight); break;
        case kCtrlA: edit(LineEdit::WordLeft); break;
        case kCtrlF: edit(LineEdit::WordRight); break;
        case kCtrlG: edit(LineEdit::DeleteChar); break;
        case kCtrlY: edit(LineEdit::DeleteAll); break;
        case kCtrlT: edit(LineEdit::DeleteWord); break;
        case kCtrlV: insert = !insert; break;
        case kCtrlR:
          text = original;
          pos = opt.CursorAtEnd ? len() : 0;
          break;
        default: break;  // other control characters are not typed
      }
      continue;
    }

    // Only keys without a character get here. Rebuilding the code with character 0 lets grey keys
    // match the same constants.
    switch (MakeKey(scan, 0)) {
      case kKeyLeft: edit(LineEdit::CharLeft); break;
      case kKeyRight: edit(LineEdit::CharRight); break;
      case kKeyHome: edit(LineEdit::LineStart); break;
      case kKeyEnd: edit(LineEdit::LineEnd); break;
      case kKeyCtrlLeft: edit(LineEdit::WordLeft); break;
      case kKeyCtrlRight: edit(LineEdit::WordRight); break;
      case kKeyDel: edit(LineEdit::DeleteChar); break;
      case kKeyCtrlEnd: edit(LineEdit::DeleteToEnd); break;
      case kKeyIns: insert = !insert; break;
      default: break;  // other keys and mouse buttons do nothing here
    }
  }
}

// The cursor as it was before a prompt, put back when it ends.
struct SavedCursor {
  int Col, Row;
  CursorShape Shape;
};

SavedCursor SaveCursor(const Crt& crt) { return {WhereXAbs(crt), WhereYAbs(crt), GetCursorShape(crt)}; }

void RestoreCursor(Crt& crt, const SavedCursor& c) {
  GotoXY(crt, c.Col, c.Row);
  SetCursorShape(crt, c.Shape);
}

// Whole number in 16 bits, within lowest..highest unless they are equal.
bool ParseNumber(const std::string& text, int lowest, int highest, int16_t& out) {
  std::string t = Trimmed(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && t[i] == '-') {
    negative = true;
    ++i;
  }
  if (i == t.size()) return false;
  long value = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    value = value * 10 + (t[i] - '0');
    // Stops before a long row of digits can overflow. The limit is one above the 16-bit maximum so
    // that "-32768" gets through; a plain "32768" is refused after the loop.
    if (value > 32768) return false;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return false;
  if (lowest != highest && (value < lowest || value > highest)) return false;
  out = static_cast<int16_t>(value);
  return true;
}

std::string NumberText(int16_t value, int width) {
  std::string t = std::to_string(value);
  if (static_cast<int>(t.size()) > width) t.resize(static_cast<size_t>(width));
  return t;
}

}  // namespace

void ReadString(Crt& crt, std::string_view prompt, int row, int col, int max_length, uint8_t prompt_attr,
                uint8_t text_attr, uint8_t ctrl_attr, bool& escaped, std::string& text) {
  const SavedCursor cursor = SaveCursor(crt);
  Rect area = PromptArea(crt);
  Field f;
  f.Row = area.Top + row - 1;
  f.Col = area.Left + col - 1 + static_cast<int>(prompt.size());
  f.MaxLength = std::clamp(max_length, 0, kMaxText);
  int wanted = crt.PromptOptions.FieldWidth > 0 ? crt.PromptOptions.FieldWidth : f.MaxLength;
  f.Width = VisibleWidth(crt, f.Col, wanted);
  f.TextAttr = text_attr;
  f.CtrlAttr = ctrl_attr;

  FastWrite(crt, prompt, f.Row, area.Left + col - 1, prompt_attr);
  // EditField changes its text even when it ends in Esc, so it gets a copy and the caller's text
  // survives.
  std::string edit = text;
  escaped = EditField(crt, f, AnyChar, edit) == EditEnd::Escaped;
  if (!escaped) text = Trimmed(edit);
  DrawField(crt, f, text, 0);
  RestoreCursor(crt, cursor);
}

void ReadInteger(Crt& crt, std::string_view prompt, int row, int col, int field_width, uint8_t prompt_attr,
                 uint8_t text_attr, int lowest, int highest, bool& escaped, int16_t& value) {
  const SavedCursor cursor = SaveCursor(crt);
  Rect area = PromptArea(crt);
  const int prompt_row = area.Top + row - 1;
  const int prompt_col = area.Left + col - 1;
  const int width = field_width > 0 ? std::min(field_width, kMaxText) : kMaxNumberWidth;
  Field f;
  f.Row = prompt_row;
  f.Col = prompt_col + static_cast<int>(prompt.size());
  f.MaxLength = width;
  f.Width = VisibleWidth(crt, f.Col, width);
  f.TextAttr = text_attr;
  // NumberChar admits no control characters, so the field needs no separate attribute for them.
  f.CtrlAttr = text_attr;
  // A prompt of 25 characters with width 6 gives 32 and rings the bell; one of 26 gives 33 and
  // shows the message. The message is itself 32 characters long, so whenever it is shown it fits,
  // with a blank left for the cursor.
  const int message_width = static_cast<int>(prompt.size()) + width + 1;

  FastWrite(crt, prompt, prompt_row, prompt_col, prompt_attr);
  std::string edit = NumberText(value, width);
  // A refused entry stays in edit, so the user corrects it instead of starting from the old value.
  for (;;) {
    if (EditField(crt, f, NumberChar, edit) == EditEnd::Escaped) {
      escaped = true;
      break;
    }
    int16_t parsed = 0;
    if (ParseNumber(edit, lowest, highest, parsed)) {
      escaped = false;
      value = parsed;
      break;
    }
    if (message_width <= kMessageLimit) {
      Bell(crt);
      continue;
    }
    // The message covers the prompt, the field and the cell after it; what
    // was under that cell comes back with the prompt.
    Rect under{std::max(prompt_col, 1), prompt_row, std::min(prompt_col + message_width - 1, kScreenCols), prompt_row};
    std::vector<Cell> saved;
    bool on_screen = prompt_row >= 1 && prompt_row <= kScreenRows && under.Left <= under.Right;
    if (on_screen) saved = SaveRect(crt, under);
    std::string message(kInvalidNumber);
    message.resize(static_cast<size_t>(message_width), ' ');
    FastWrite(crt, message, prompt_row, prompt_col, text_attr);
    GotoXY(crt, prompt_col + static_cast<int>(kInvalidNumber.size()), prompt_row);
    ReadKey(crt);
    // The cells must come back before EditField runs again, because it redraws only the field and
    // not the cell after it.
    if (on_screen) RestoreRect(crt, under, saved);
    FastWrite(crt, prompt, prompt_row, prompt_col, prompt_attr);
  }
  // Shows the number in its plain form, so an accepted "007" turns into "7".
  DrawField(crt, f, NumberText(value, width), 0);
  RestoreCursor(crt, cursor);
}

bool YesOrNo(Crt& crt, std::string_view prompt, int row, int col, uint8_t attr, char default_char) {
  const SavedCursor cursor = SaveCursor(crt);
  uint8_t def = UpperCaseCp437(static_cast<uint8_t>(default_char));
  bool has_default = def == 'Y' || def == 'N';
  std::string shown(prompt);
  if (has_default) {
    shown += " [";
    shown += static_cast<char>(def);
    shown += "] ";
  }
  Rect area = PromptArea(crt);
  int abs_row = area.Top + row - 1;
  int abs_col = area.Left + col - 1;
  FastWrite(crt, shown + " ", abs_row, abs_col, attr);
  // For "Quit?" with default 'y', shown is "Quit? [Y] ", 10 characters, and the cursor goes 10
  // columns right of the prompt's start, onto the extra blank.
  GotoXY(crt, abs_col + static_cast<int>(shown.size()), abs_row);
  NormalCursor(crt);

  bool answer = false;
  for (;;) {
    KeyCode key = ReadKey(crt);
    // Skipped before the character is looked at, so no part of a mouse code can pass for an
    // answer.
    if (IsMouseKey(key)) continue;
    uint8_t ch = UpperCaseCp437(KeyChar(key));
    if (ch == 'Y' || ch == 'N') {
      answer = ch == 'Y';
      break;
    }
    // Without a Y or N default, Enter is ignored like other keys.
    if (ch == kEnterChar && has_default) {
      answer = def == 'Y';
      break;
    }
  }
  RestoreCursor(crt, cursor);
  return answer;
}

}  // namespace ui
