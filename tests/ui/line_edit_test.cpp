#include "ui/line_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ui {
namespace {

// A line written with its cursor: '|' stands where the cursor is, each '~'
// before it for a cell past the end of the text (the memo editor's cursor
// may stand there). "one t|wo" is "one two" with the cursor on the 'w'.
struct Line {
  std::string Text;
  int Cursor = 0;
};

Line Parse(std::string_view marked) {
  Line line;
  const size_t bar = marked.find('|');
  if (bar == std::string_view::npos) ADD_FAILURE() << "no cursor in \"" << marked << "\"";
  line.Cursor = static_cast<int>(bar);
  for (char c : marked)
    if (c != '|' && c != '~') line.Text += c;
  return line;
}

std::string Marked(const Line& line) {
  std::string out = line.Text;
  const int size = static_cast<int>(out.size());
  if (line.Cursor <= size) {
    out.insert(static_cast<size_t>(line.Cursor), 1, '|');
  } else {
    out.append(static_cast<size_t>(line.Cursor - size), '~');
    out += '|';
  }
  return out;
}

// The three users' rules. A prompt's cursor goes up to just past its text; a
// field of the entry screen is its cells, padded with blanks (its text here
// is the whole field); the memo editor's cursor goes up to column 128 and
// every non-blank makes words.
enum class User { Prompt, Field, Memo };

LineRules RulesOf(User user, const std::string& text) {
  LineRules rules;
  switch (user) {
    case User::Prompt: rules.LastPos = static_cast<int>(text.size()); break;
    case User::Field:
      rules.LastPos = static_cast<int>(text.size()) - 1;
      rules.TrailingBlanksPad = true;
      break;
    case User::Memo:
      rules.Words = WordChars::NonBlank;
      rules.LastPos = 127;
      break;
  }
  return rules;
}

using R = LineEditResult;
using E = LineEdit;

struct EditCase {
  ui::User User;
  std::string Before;
  LineEdit Edit;
  std::string After;
  LineEditResult Result;
};

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string Past(int n) { return std::string(static_cast<size_t>(n), '~'); }

TEST(LineEdit, OneEditGivesThisTextAndCursor) {
  const User P = User::Prompt, F = User::Field, M = User::Memo;
  const std::string long_line = "a" + Blanks(128) + "b";  // 'b' in column 130, past the cursor's reach
  const EditCase cases[] = {
      // Character moves.
      {P, "ab|c", E::CharLeft, "a|bc", R::Kept},
      {P, "|abc", E::CharLeft, "|abc", R::NothingLeft},
      {M, "ab~~|", E::CharLeft, "ab~|", R::Kept},
      {P, "ab|c", E::CharRight, "abc|", R::Kept},
      {P, "abc|", E::CharRight, "abc|", R::NothingRight},
      {F, "ab|c ", E::CharRight, "abc| ", R::Kept},
      {F, "abc| ", E::CharRight, "abc| ", R::NothingRight},  // the field's last cell
      {M, "ab|", E::CharRight, "ab~|", R::Kept},
      {M, "ab" + Past(125) + "|", E::CharRight, "ab" + Past(125) + "|", R::NothingRight},

      // Line ends.
      {P, "ab|c", E::LineStart, "|abc", R::Kept},
      {M, "ab~~|", E::LineStart, "|ab", R::Kept},
      {P, "a|bc  ", E::LineEnd, "abc  |", R::Kept},  // a prompt's blanks are its text
      {F, "a|bc  ", E::LineEnd, "abc|  ", R::Kept},  // a field's are padding
      {F, "|    ", E::LineEnd, "|    ", R::Kept},
      {F, "|abcd", E::LineEnd, "abc|d", R::Kept},  // a full field: its last cell
      {M, "a|b  ", E::LineEnd, "ab  |", R::Kept},
      {M, "ab~~|", E::LineEnd, "ab|", R::Kept},
      {M, "|" + long_line, E::LineEnd, long_line.substr(0, 127) + "|" + long_line.substr(127), R::Kept},

      // Word left: to the start of the word before the cursor.
      {P, "one two|", E::WordLeft, "one |two", R::Kept},
      {P, "one tw|o", E::WordLeft, "one |two", R::Kept},
      {P, "one |two", E::WordLeft, "|one two", R::Kept},
      {P, "one   |two", E::WordLeft, "|one   two", R::Kept},
      {P, "on|e", E::WordLeft, "|one", R::Kept},
      {P, "   |ab", E::WordLeft, "|   ab", R::NothingLeft},
      {P, "|ab", E::WordLeft, "|ab", R::NothingLeft},
      {P, "/home/ann|", E::WordLeft, "/home/|ann", R::Kept},  // separators end words
      {M, "/home/ann|", E::WordLeft, "|/home/ann", R::Kept},  // not in the memo
      {M, "ab  ~~|", E::WordLeft, "|ab  ", R::Kept},
      {M, "  ~|", E::WordLeft, "|  ", R::NothingLeft},

      // Word right: to the start of the next word.
      {P, "o|ne two", E::WordRight, "one |two", R::Kept},
      {P, "|one   two", E::WordRight, "one   |two", R::Kept},
      {P, "one | two", E::WordRight, "one  |two", R::Kept},
      {P, "one t|wo", E::WordRight, "one two|", R::NothingRight},
      {P, "one two|", E::WordRight, "one two|", R::NothingRight},
      {P, "one t|wo  ", E::WordRight, "one two  |", R::NothingRight},
      {F, "a|b cd  ", E::WordRight, "ab |cd  ", R::Kept},
      {F, "ab c|d  ", E::WordRight, "ab cd | ", R::NothingRight},
      {P, "a|.b c", E::WordRight, "a.|b c", R::Kept},
      {M, "a|.b c", E::WordRight, "a.b |c", R::Kept},
      {M, "ab~|", E::WordRight, "ab|", R::NothingRight},
      {M, "|" + long_line, E::WordRight, long_line.substr(0, 127) + "|" + long_line.substr(127), R::NothingRight},

      // Backspace.
      {P, "ab|c", E::DeleteLeft, "a|c", R::Changed},
      {P, "abc|", E::DeleteLeft, "ab|", R::Changed},
      {P, "|abc", E::DeleteLeft, "|abc", R::NothingLeft},
      {M, "ab~~|", E::DeleteLeft, "ab~|", R::Kept},
      {M, "ab~|", E::DeleteLeft, "ab|", R::Kept},

      // Del.
      {P, "a|bc", E::DeleteChar, "a|c", R::Changed},
      {P, "|abc", E::DeleteChar, "|bc", R::Changed},
      {P, "abc|", E::DeleteChar, "abc|", R::NothingRight},
      {M, "ab~|", E::DeleteChar, "ab~|", R::NothingRight},

      // Ctrl-T: the word or other character at the cursor, and the blanks after it.
      {P, "one t|wo three", E::DeleteWord, "one t|three", R::Changed},
      {P, "|one two", E::DeleteWord, "|two", R::Changed},
      {P, "o|ne   two", E::DeleteWord, "o|two", R::Changed},
      {P, "one|   two", E::DeleteWord, "one|two", R::Changed},
      {P, "one tw|o", E::DeleteWord, "one tw|", R::Changed},
      {P, "ab|   ", E::DeleteWord, "ab|", R::Changed},
      {P, "one two|", E::DeleteWord, "one two|", R::NothingRight},
      {P, "a|.b c", E::DeleteWord, "a|b c", R::Changed},
      {P, "a|.  b", E::DeleteWord, "a|b", R::Changed},
      {F, "A|nn  Lee", E::DeleteWord, "A|Lee", R::Changed},
      {M, "one t|wo  three", E::DeleteWord, "one t|three", R::Changed},
      {M, "a|.b c", E::DeleteWord, "a|c", R::Changed},
      {M, "a|\x01 b", E::DeleteWord, "a|b", R::Changed},
      {M, "ab~|", E::DeleteWord, "ab~|", R::NothingRight},

      // To the end, to the start, all.
      {P, "ab|cd", E::DeleteToEnd, "ab|", R::Changed},
      {P, "|abcd", E::DeleteToEnd, "|", R::Changed},
      {P, "abcd|", E::DeleteToEnd, "abcd|", R::Kept},
      {M, "ab~|", E::DeleteToEnd, "ab~|", R::Kept},
      {F, "ab|cd", E::DeleteToStart, "|cd", R::Changed},
      {F, "|abcd", E::DeleteToStart, "|abcd", R::Kept},
      {M, "ab~~|", E::DeleteToStart, "|", R::Changed},
      {P, "ab|cd", E::DeleteAll, "|", R::Changed},
      {P, "|", E::DeleteAll, "|", R::Kept},
  };
  for (const EditCase& c : cases) {
    Line line = Parse(c.Before);
    const LineRules rules = RulesOf(c.User, line.Text);
    const LineEditResult result = EditLine(line.Text, line.Cursor, c.Edit, rules);
    EXPECT_EQ(Marked(line), c.After) << "from \"" << c.Before << "\", edit " << static_cast<int>(c.Edit);
    EXPECT_EQ(result, c.Result) << "from \"" << c.Before << "\", edit " << static_cast<int>(c.Edit);
  }
}

TEST(LineEdit, TypingInsertsOrOvertypesAndPadsPastTheEnd) {
  struct TypeCase {
    std::string Before;
    bool Insert;
    std::string After;
  };
  const TypeCase cases[] = {
      {"a|c", true, "aX|c"},     {"a|c", false, "aX|"},
      {"|", true, "X|"},         {"ab|", false, "abX|"},  // overtype at the end appends
      {"ab~~|", true, "ab  X|"}, {"ab~|", false, "ab X|"},
  };
  for (const TypeCase& c : cases) {
    Line line = Parse(c.Before);
    TypeIntoLine(line.Text, line.Cursor, 'X', c.Insert);
    EXPECT_EQ(Marked(line), c.After) << c.Before << (c.Insert ? " insert" : " overtype");
  }
}

TEST(LineEdit, WordCharacters) {
  for (int ch = 0; ch < 256; ++ch) {
    const auto c = static_cast<uint8_t>(ch);
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    EXPECT_EQ(IsWordChar(c, WordChars::LettersAndDigits), alnum || c >= 0x80) << ch;
    EXPECT_EQ(IsWordChar(c, WordChars::NonBlank), c > ' ') << ch;
  }
}

}  // namespace
}  // namespace ui
