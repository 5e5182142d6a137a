/*
 * Applies cursor moves, deletions and typing to a caller's string and cursor, keeping no state
 * between calls. EditLine picks the edit and reports whether the text changed or the line had
 * nothing more that way, which lets the caller go on to a neighbouring line or field. The cursor
 * may stand past the text, so each edit checks or clamps it before indexing.
 */
#include "ui/line_edit.h"

#include <algorithm>

namespace ui {
namespace {

int Size(const std::string& text) { return static_cast<int>(text.size()); }

// Just past the last character that is not a blank; 0 for a blank text.
int TextEnd(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

}  // namespace

bool IsWordChar(uint8_t ch, WordChars words) {
  if (words == WordChars::NonBlank) return ch > ' ';
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch >= 0x80;
}

LineEditResult EditLine(std::string& text, int& cursor, LineEdit edit, const LineRules& rules) {
  const int size = Size(text);
  // Does no bounds check: each use below first makes sure that the index lies inside the text.
  auto word_at = [&](int i) { return IsWordChar(static_cast<uint8_t>(text[static_cast<size_t>(i)]), rules.Words); };
  switch (edit) {
    case LineEdit::CharLeft:
      if (cursor <= 0) return LineEditResult::NothingLeft;
      --cursor;
      return LineEditResult::Kept;
    case LineEdit::CharRight:
      if (cursor >= rules.LastPos) return LineEditResult::NothingRight;
      ++cursor;
      return LineEditResult::Kept;
    case LineEdit::LineStart: cursor = 0; return LineEditResult::Kept;
    case LineEdit::LineEnd:
      // In a padded field "AB   " with LastPos 4 the cursor goes to 2; a field full to its last
      // cell gives 5, held to 4.
      cursor = std::min(rules.TrailingBlanksPad ? TextEnd(text) : size, rules.LastPos);
      return LineEditResult::Kept;
    case LineEdit::WordLeft: {
      // A cursor past the text starts from its end. In "ab cd", position 4 goes to 3, and 3 goes
      // over the blank to 0.
      int i = std::clamp(cursor, 0, size);
      while (i > 0 && !word_at(i - 1)) --i;
      if (i == 0) {
        cursor = 0;
        return LineEditResult::NothingLeft;
      }
      while (i > 0 && word_at(i - 1)) --i;
      cursor = i;
      return LineEditResult::Kept;
    }
    case LineEdit::WordRight: {
      int i = std::max(cursor, 0);
      if (i < size) {
        while (i < size && word_at(i)) ++i;
        while (i < size && !word_at(i)) ++i;
      }
      // A word past last_pos is out of the cursor's reach.
      if (i < size && i <= rules.LastPos) {
        cursor = i;
        return LineEditResult::Kept;
      }
      // This can move the cursor left: from position 10 on a text of 5 it comes back to 5.
      cursor = std::min(size, rules.LastPos);
      return LineEditResult::NothingRight;
    }
    case LineEdit::DeleteLeft:
      if (cursor <= 0) return LineEditResult::NothingLeft;
      --cursor;
      // Position size has stepped back onto the last character, which is erased; one farther out
      // only crossed a virtual blank.
      if (cursor >= size) return LineEditResult::Kept;
      text.erase(static_cast<size_t>(cursor), 1);
      return LineEditResult::Changed;
    case LineEdit::DeleteChar:
      if (cursor < 0 || cursor >= size) return LineEditResult::NothingRight;
      text.erase(static_cast<size_t>(cursor), 1);
      return LineEditResult::Changed;
    case LineEdit::DeleteWord: {
      if (cursor < 0 || cursor >= size) return LineEditResult::NothingRight;
      int end = cursor;
      if (word_at(end)) {
        while (end < size && word_at(end)) ++end;
      } else if (text[static_cast<size_t>(end)] != ' ') {
        // With LettersAndDigits, a separator goes alone: at 0 in "/usr" only the slash is deleted.
        // A cursor on a blank skips both branches and deletes just the blanks from there on.
        ++end;
      }
      while (end < size && text[static_cast<size_t>(end)] == ' ') ++end;
      text.erase(static_cast<size_t>(cursor), static_cast<size_t>(end - cursor));
      return LineEditResult::Changed;
    }
    case LineEdit::DeleteToEnd:
      if (cursor < 0 || cursor >= size) return LineEditResult::Kept;
      text.resize(static_cast<size_t>(cursor));
      return LineEditResult::Changed;
    case LineEdit::DeleteToStart: {
      // A cursor past the end removes the whole text, not more than it holds.
      const int count = std::clamp(cursor, 0, size);
      cursor = 0;
      if (count == 0) return LineEditResult::Kept;
      text.erase(0, static_cast<size_t>(count));
      return LineEditResult::Changed;
    }
    case LineEdit::DeleteAll:
      cursor = 0;
      if (text.empty()) return LineEditResult::Kept;
      text.clear();
      return LineEditResult::Changed;
  }
  return LineEditResult::Kept;
}

void TypeIntoLine(std::string& text, int& cursor, uint8_t ch, bool insert) {
  const size_t at = static_cast<size_t>(std::max(cursor, 0));
  if (!insert && at < text.size()) {
    text[at] = static_cast<char>(ch);
  } else {
    // Typing c at position 4 of "ab" gives "ab  c" and cursor 5. Overtype at or past the end comes
    // here too, so it lengthens the text.
    if (at > text.size()) text.append(at - text.size(), ' ');
    text.insert(at, 1, static_cast<char>(ch));
  }
  cursor = static_cast<int>(at) + 1;
}

size_t LeadingBlanks(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

// An empty line counts as blank, since both sides are 0; a tab makes a line not blank.
bool IsBlankLine(std::string_view line) { return LeadingBlanks(line) == line.size(); }

}  // namespace ui
