#include "ui/memo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "ui/memo_script.h"
#include "ui/memory_backend.h"

namespace ui {
namespace {

constexpr uint8_t kText = 0x0A, kCtrl = 0x1C;
constexpr int kTop = 4;

// One editor on a buffer of its own, with the window of the letter (rows 4
// to 25), recording the errors and status lines it reports.
struct MemoFixture {
  MemoryBackend Backend;
  ui::Crt Crt;
  ui::Memo Memo;
  std::vector<uint8_t> Buffer;
  std::vector<uint8_t> Errors;
  std::vector<MemoStatus> Statuses;
  std::vector<uint16_t> HelpCalls;

  explicit MemoFixture(std::string_view text, int right_margin = 78, int max_lines = 0x7FFF,
                       uint16_t buffer_size = kMemoMaxBufferSize)
      : Buffer(buffer_size, 0) {
    InitCrt(Crt, Backend);
    InitMemo(Memo,
             {.Left = 1,
              .Top = kTop,
              .Right = 80,
              .Bottom = 25,
              .TextAttr = kText,
              .CtrlAttr = kCtrl,
              .HelpIndex = 7,
              .RightMargin = right_margin,
              .MaxLines = max_lines},
             buffer_size, Buffer.data());
    Memo.ErrorRoutine = [this](ui::Crt&, uint8_t code) { Errors.push_back(code); };
    Memo.StatusRoutine = [this](ui::Crt&, const MemoStatus& s, std::string_view, bool) { Statuses.push_back(s); };
    Memo.HelpRoutine = [this](ui::Crt&, uint16_t index) { HelpCalls.push_back(index); };
    Load(text);
  }

  void Load(std::string_view text) {
    std::copy(text.begin(), text.end(), Buffer.begin());
    Buffer[text.size()] = kEndMark;
    AttachMemoText(Memo, Buffer.data(), static_cast<uint16_t>(Buffer.size()));
  }

  void Script(std::initializer_list<K> script) {
    for (const K& k : script)
      for (KeyCode key : k.Keys) Backend.Script(key);
  }

  // Runs the editor over the script and a final Esc; returns the code.
  uint8_t Edit(std::initializer_list<K> script) {
    Script(script);
    Backend.Script(kKeyEsc);
    return EditMemo(Crt, Memo, false, {}, "LETTER.TXT");
  }

  // The text without its end mark, after checking the buffer form.
  std::string Text() const {
    const std::string_view t = MemoText(Memo);
    EXPECT_EQ(t.size(), Memo.TextLength);
    EXPECT_EQ(static_cast<uint8_t>(t.back()), kEndMark);
    int pairs = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i)
      if (t[i] == '\r' && t[i + 1] == '\n') ++pairs;
    EXPECT_EQ(Memo.LineCount, pairs + 1) << Escaped(t);
    return std::string(t.substr(0, t.size() - 1));
  }

  std::string Row(int window_row) const { return Crt.Screen.RowText(kTop + window_row - 1); }
};

struct EditCase {
  const char* Name;
  const char* Before;
  std::initializer_list<K> Keys;
  const char* After;
};

TEST(MemoEdit, CommandsLeaveTheBufferInItsForm) {
  const KeyCode kCtrlBackspace = kKeyCtrlBackspace;
  const EditCase cases[] = {
      {"typing into an empty text", "", {"Hello"}, "Hello"},
      {"Enter splits and indents",
       "  abcdef",
       {kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyEnter},
       "  abc\r\n  def"},
      {"Enter at the end, indented typing", "  abc", {kKeyEnd, kKeyEnter, "x"}, "  abc\r\n  x"},
      {"Enter on an empty last line", "a\r\n", {kKeyCtrlPgDn, kKeyEnter}, "a\r\n\r\n"},
      {"typeover", "abcd", {kKeyIns, "XY"}, "XYcd"},
      {"Ctrl-V toggles insert too", "abcd", {C('v'), "X", C('v'), "Y"}, "XYbcd"},
      {"typing past the end pads with blanks", "ab", {kKeyRight, kKeyRight, kKeyRight, "x"}, "ab x"},
      {"Backspace", "abc", {kKeyEnd, kKeyBackspace}, "ab"},
      {"Ctrl-Backspace", "abc", {kKeyEnd, kCtrlBackspace}, "ab"},
      {"Backspace at column 1 joins", "ab\r\ncd", {kKeyDown, kKeyBackspace, "X"}, "abXcd"},
      {"Del", "abc", {kKeyDel}, "bc"},
      {"Ctrl-G", "abc", {kKeyRight, C('g')}, "ac"},
      {"Del past the end joins, padded", "ab\r\ncd", {kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyDel}, "ab  cd"},
      {"Ctrl-Y deletes the line", "a\r\nb\r\nc", {kKeyDown, C('y')}, "a\r\nc"},
      {"Ctrl-Y on the last line empties it", "a\r\nb", {kKeyDown, C('y')}, "a\r\n"},
      {"Ctrl-Q Ctrl-Y", "abcdef", {kKeyRight, kKeyRight, C('q'), C('y')}, "ab"},
      {"Ctrl-Q y, second key without Ctrl", "abcdef", {kKeyRight, kKeyRight, C('q'), "y"}, "ab"},
      {"Ctrl-Q Y, second key in capitals", "abcdef", {kKeyRight, kKeyRight, C('q'), "Y"}, "ab"},
      {"Ctrl-T deletes a word and its blanks", "one two three", {C('t')}, "two three"},
      {"Ctrl-T on blanks deletes them", "one   two", {kKeyRight, kKeyRight, kKeyRight, C('t')}, "onetwo"},
      {"Ctrl-T in the middle of a word takes its rest and its blanks",
       "one two   three\r\nx",
       {C('f'), kKeyRight, C('t')},
       "one tthree\r\nx"},
      {"Ctrl-T takes punctuation as part of the word", "a.b, c", {kKeyRight, C('t')}, "ac"},
      {"Ctrl-T past the end joins", "ab\r\ncd", {kKeyEnd, C('t')}, "abcd"},
      {"Tab inside the line inserts blanks", "ab", {kKeyRight, kKeyTab}, "a       b"},
      {"Tab past the end only moves", "ab", {kKeyEnd, kKeyTab, "x"}, "ab      x"},
      {"Tab in typeover only moves", "abcdefghij", {kKeyIns, kKeyTab, "X"}, "abcdefghXj"},
      {"Ctrl-I is Tab", "ab", {kKeyRight, C('i')}, "a       b"},
      {"Ctrl-P Tab stores a Tab", "", {C('p'), kKeyTab}, "\t"},
      {"Ctrl-P Ctrl-A stores the control byte", "x", {C('p'), C('a')}, "\x01x"},
      {"Ctrl-P refuses the end mark", "x", {C('p'), C('z')}, "x"},
      {"restore line", "abc\r\nd", {"xyz", kKeyDel, C('q'), C('l'), kKeyDown, kKeyHome, "!"}, "abc\r\n!d"},
      {"trailing blanks go when the line is left", "", {"ab   ", kKeyEnter, "c  "}, "ab\r\nc"},
      {"Home and Ctrl-Q Ctrl-S", "abc", {kKeyEnd, kKeyHome, "1", kKeyEnd, C('q'), C('s'), "2"}, "21abc"},
      {"End and Ctrl-Q Ctrl-D", "abc\r\nd", {C('q'), C('d'), "!", kKeyDown, kKeyEnd, "?"}, "abc!\r\nd?"},
      {"Ctrl-S and Ctrl-D", "abc", {C('d'), C('d'), C('s'), "X"}, "aXbc"},
      {"Ctrl-E and Ctrl-X", "a\r\nb\r\nc", {C('x'), C('x'), C('e'), "X"}, "a\r\nXb\r\nc"},
      {"Up stops at line 1", "a\r\nb", {kKeyUp, "X"}, "Xa\r\nb"},
      {"Down stops at the last line", "a\r\nb", {kKeyDown, kKeyDown, "X"}, "a\r\nXb"},
      {"end of text", "a\r\nbb", {kKeyCtrlPgDn, "!"}, "a\r\nbb!"},
      {"Ctrl-Q Ctrl-C and Ctrl-Q Ctrl-R", "a\r\nbb", {C('q'), C('c'), "!", C('q'), C('r'), "?"}, "?a\r\nbb!"},
      {"word right", "one two", {kKeyCtrlRight, "X"}, "one Xtwo"},
      {"Ctrl-F over the line end", "one\r\n  two", {C('f'), "X"}, "one\r\n  Xtwo"},
      {"word left", "one two", {kKeyEnd, kKeyCtrlLeft, "X"}, "one Xtwo"},
      {"Ctrl-A over the line start", "one two\r\nx", {kKeyDown, C('a'), "X"}, "one Xtwo\r\nx"},
      {"Ctrl-O Ctrl-I turns auto-indent off", "  ab", {kKeyEnd, C('o'), C('i'), kKeyEnter, "x"}, "  ab\r\nx"},
      {"Enter in typeover does not indent", "  ab", {kKeyEnd, kKeyIns, kKeyEnter, "x"}, "  ab\r\nx"},
      {"Enter in typeover splits the line too", "  abcd", {kKeyIns, C('f'), kKeyRight, kKeyEnter}, "  a\r\nbcd"},
      {"unbound sequence does nothing", "ab", {C('q'), "z", C('k'), "!"}, "!ab"},
      {"Ctrl-B from the cursor to the paragraph end",
       "one\r\ntwo\r\nthree\r\n\r\nfour\r\nfive",
       {C('b'), "X"},
       "one two three\r\nX\r\nfour\r\nfive"},
      {"Alt-R the whole text", "aaa bbb\r\nccc\r\n\r\nddd\r\neee", {kKeyAltR}, "aaa bbb ccc\r\n\r\nddd eee"},
  };
  for (const EditCase& c : cases) {
    MemoFixture f(c.Before);
    EXPECT_EQ(f.Edit(c.Keys), kMemoQuit) << c.Name;
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.After)) << c.Name;
    EXPECT_TRUE(f.Errors.empty()) << c.Name;
  }
}

// A letter whose file ends its lines in LF alone could not keep a lone CR
// or LF: its file would read them back as line ends.
TEST(MemoEdit, CtrlPStoresCrAndLfOnlyInALetterWithCrLfEnds) {
  for (const TextFileFormat& format : {kPcFormat, kUnixFormat}) {
    MemoFixture f("ab");
    f.Memo.FileFormat = format;
    f.Edit({kKeyRight, C('p'), C('j'), C('p'), C('m')});
    EXPECT_EQ(Escaped(f.Text()), Escaped(format.LfEnds ? "ab" : "a\n\rb"));
  }
}

TEST(MemoEdit, WordWrapAndReformatGiveTheLinesOnScreen) {
  struct WrapCase {
    const char* Name;
    const char* Before;
    std::initializer_list<K> Keys;
    std::vector<std::string> Rows;  // window rows, blanks cut
  };
  const WrapCase cases[] = {
      {"typing past the margin breaks at a blank",
       "",
       {"the quick brown fox jumps over"},
       {"the quick brown fox", "jumps over"}},
      {"the wrapped line keeps the indentation",
       "",
       {"   aaaa bbbb cccc dddd eeee"},
       {"   aaaa bbbb cccc", "   dddd eeee"}},
      {"a word longer than the margin stays whole", "", {"abcdefghijklmnopqrstuvwxyz"}, {"abcdefghijklmnopqrstuvwxyz"}},
      {"Ctrl-O Ctrl-W turns wrapping off",
       "",
       {C('o'), C('w'), "the quick brown fox jumps"},
       {"the quick brown fox jumps"}},
      {"inserting into a line past the margin breaks it",
       "aaaa bbbb cccc dddd eeee",
       {"X"},
       {"Xaaaa bbbb cccc dddd", "eeee"}},
      {"typeover inside a line past the margin does not grow it",
       "aaaa bbbb cccc dddd eeee",
       {kKeyIns, "X"},
       {"Xaaa bbbb cccc dddd eeee"}},
      {"typeover at its end grows it",
       "aaaa bbbb cccc dddd eeee",
       {kKeyIns, kKeyEnd, "X"},
       {"aaaa bbbb cccc dddd", "eeeeX"}},
      {"Ctrl-B",
       "aa bb cc dd ee ff gg hh ii jj\r\nkk ll\r\n\r\nzz",
       {C('b')},
       {"aa bb cc dd ee ff gg", "hh ii jj kk ll", "", "zz"}},
      {"Alt-R",
       "aa\r\nbb\r\ncc\r\n\r\n  dd ee ff gg hh ii jj kk\r\nll",
       {kKeyAltR},
       {"aa bb cc", "", "  dd ee ff gg hh ii", "jj kk ll"}},
  };
  for (const WrapCase& c : cases) {
    MemoFixture f(c.Before, 20);
    f.Edit(c.Keys);
    std::vector<std::string> rows;
    for (int r = 1; r <= static_cast<int>(c.Rows.size()) + 1; ++r) {
      std::string row = f.Row(r);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    std::vector<std::string> expected = c.Rows;
    expected.push_back("");
    EXPECT_EQ(rows, expected) << c.Name;
    std::string joined;
    for (size_t i = 0; i < c.Rows.size(); ++i) joined += (i ? "\r\n" : "") + c.Rows[i];
    EXPECT_EQ(Escaped(f.Text()), Escaped(joined)) << c.Name;
  }
}

TEST(MemoEdit, WrapMovesTheCursorWithTheWord) {
  MemoFixture f("", 20);
  f.Edit({"the quick brown fox jum", "ps"});
  EXPECT_EQ(f.Memo.CurrentLine, 2);
  EXPECT_EQ(f.Memo.CurrentColumn, 6);
}

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t from = 0;;) {
    const size_t end = text.find("\r\n", from);
    lines.emplace_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (end == std::string_view::npos) return lines;
    from = end + 2;
  }
}

std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : std::string(text) + " ") {
    if (c != ' ' && c != '\r' && c != '\n') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Inserting into a paragraph carries the text pushed over the margin to the
// next line of the paragraph, and on down; the blank line and what follows
// stay. Margin 20.
TEST(MemoWrap, TextPushedOverTheMarginGoesOnToTheNextLineOfItsParagraph) {
  struct CarryCase {
    const char* Name;
    const char* Before;
    std::initializer_list<K> Keys;
    const char* After;
    int Line, Column;  // the cursor after the keys
    bool AutoIndent = true;
  };
  const CarryCase cases[] = {
      {"into the next line", "aaaa bbbb cccc dddd\r\neeee ffff", {"X "}, "X aaaa bbbb cccc\r\ndddd eeee ffff", 1, 3},
      {"on down, a new line only after the paragraph's last",
       "aaaa bbbb cccc dddd\r\neeee ffff gggg hhhh\r\n\r\nzz zz",
       {"XXXX "},
       "XXXX aaaa bbbb cccc\r\ndddd eeee ffff gggg\r\nhhhh\r\n\r\nzz zz",
       1,
       6},
      {"continuation lines keep their indentation",
       "XXXX aaaa bbbb cccc\r\n    dddd eeee ffff\r\n    gggg",
       {"YYYY "},
       "YYYY XXXX aaaa bbbb\r\n    cccc dddd eeee\r\n    ffff gggg",
       1,
       6},
      {"a new line after a continuation line takes its indentation, auto-indent off",
       "aaaa bbbb cccc dddd\r\n    eeee ffff gggg",
       {"XXXX "},
       "XXXX aaaa bbbb cccc\r\n    dddd eeee ffff\r\n    gggg",
       1,
       6,
       false},
      {"typing at the end of a line in the middle of its paragraph",
       "aaaa bbbb cccc\r\ndddd",
       {kKeyEnd, " eeee ffff!"},
       "aaaa bbbb cccc eeee\r\nffff! dddd",
       2,
       6},
      {"a blank typed past the margin waits for the next word",
       "aaaa bbbb cccc ddddd\r\neeee",
       {kKeyEnd, " xyz"},
       "aaaa bbbb cccc ddddd\r\nxyz eeee",
       2,
       4},
      {"blanks typed between two words at the break keep them apart",
       "aaaa bbbb cccc dddd\r\neeee",
       {C('f'), C('f'), C('f'), kKeyLeft, "  new"},
       "aaaa bbbb cccc\r\nnew dddd eeee",
       2,
       4},
      {"a long word pushed on keeps a line of its own",
       "aaaa bbbb\r\ncccc dddd",
       {kKeyEnd, " abcdefghijklmnopqrstuvw"},
       "aaaa bbbb\r\nabcdefghijklmnopqrstuvw\r\ncccc dddd",
       2,
       24},
      {"the line after the cursor's is not pulled up",
       "aaaa bbbb cccc dddd\r\neeee\r\nffff gggg hhhh",
       {"X "},
       "X aaaa bbbb cccc\r\ndddd eeee\r\nffff gggg hhhh",
       1,
       3},
      // Typing on would type over the words carried along.
      {"in typeover a new line opens",
       "aaaa bbbb cccc\r\ndddd",
       {kKeyIns, kKeyEnd, " eeee ffff"},
       "aaaa bbbb cccc eeee\r\nffff\r\ndddd",
       2,
       5},
  };
  for (const CarryCase& c : cases) {
    MemoFixture f(c.Before, 20);
    f.Memo.AutoIndent = c.AutoIndent;
    f.Edit(c.Keys);
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.After)) << c.Name;
    EXPECT_EQ(f.Memo.CurrentLine, c.Line) << c.Name;
    EXPECT_EQ(f.Memo.CurrentColumn, c.Column) << c.Name;
    EXPECT_TRUE(f.Errors.empty()) << c.Name;
    // The screen shows the block as it is now.
    const std::vector<std::string> lines = LinesOf(c.After);
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string row = f.Row(static_cast<int>(i) + 1);
      row.erase(row.find_last_not_of(' ') + 1);
      EXPECT_EQ(row, lines[i]) << c.Name << " row " << i + 1;
    }
  }
}

// A word longer than the margin grows its line until a blank follows it; a
// word longer than the line limit goes on at the next line. Nothing typed
// is lost. Margin 20.
TEST(MemoWrap, LongWordsKeepEveryCharacter) {
  const std::string x127(127, 'x');
  const std::string a127(127, 'a');
  struct LongCase {
    const char* Name;
    std::string Before;
    std::vector<K> Keys;
    std::string After;
    int Line, Column;
  };
  const LongCase cases[] = {
      {"grows past the margin, breaks at the blank after it",
       "",
       {"abcdefghijklmnopqrstuvwxyz0123 "},
       "abcdefghijklmnopqrstuvwxyz0123\r\n",
       2,
       1},
      {"after a short word it starts a line",
       "",
       {"see abcdefghijklmnopqrstuvwxyz0123 it"},
       "see\r\nabcdefghijklmnopqrstuvwxyz0123\r\nit",
       3,
       3},
      {"longer than the line limit", "", {(x127 + "yyy").c_str()}, x127 + "\r\nyyy", 2, 4},
      {"typed into, at the line limit", a127, {kKeyRight, "b"}, "ab" + a127.substr(1, 125) + "\r\na", 1, 3},
      {"typed at column 128 of a short line", "ab", {kKeyEnd, std::string(16, '\t').c_str(), "c"}, "ab\r\nc", 2, 2},
      {"in the middle of a paragraph the blank after it waits for the next word",
       "abcdefghijklmnopqrstuvwxyz\r\ndddd",
       {kKeyEnd, " e"},
       "abcdefghijklmnopqrstuvwxyz\r\ne dddd",
       2,
       2},
      {"at the line limit in the middle of a paragraph", x127 + "\r\ndddd", {kKeyEnd, " e"}, x127 + "\r\ne dddd", 2, 2},
  };
  for (const LongCase& c : cases) {
    MemoFixture f(c.Before, 20);
    for (const K& k : c.Keys)
      for (KeyCode key : k.Keys) f.Backend.Script(key);
    f.Edit({});
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.After)) << c.Name;
    EXPECT_EQ(f.Memo.CurrentLine, c.Line) << c.Name;
    EXPECT_EQ(f.Memo.CurrentColumn, c.Column) << c.Name;
    EXPECT_TRUE(f.Errors.empty()) << c.Name;
  }
}

// The letter's own margin: a sentence with a bill's address typed key by key
// keeps every word, no line passes the limit, and once the address has its
// line the window shows the lines from their left edge again.
TEST(MemoWrap, ASentenceWithALongAddressKeepsEveryWord) {
  const std::string url = "https://www.congress.gov/bill/119th-congress/senate-bill/1234/text?format=txt&version=is";
  const std::string sentence =
      "Please read " + url + " before the vote next week, and tell me how you will vote on it.";
  MemoFixture f("");
  f.Edit({sentence.c_str()});
  const std::string text = f.Text();
  EXPECT_EQ(WordsOf(text), WordsOf(sentence));
  const std::vector<std::string> lines = LinesOf(text);
  ASSERT_EQ(lines.size(), 3u) << Escaped(text);
  EXPECT_EQ(lines[0], "Please read");
  EXPECT_EQ(lines[1], url);
  EXPECT_EQ(lines[2], "before the vote next week, and tell me how you will vote on it.");
  EXPECT_TRUE(f.Errors.empty());
  EXPECT_EQ(f.Memo.HorizontalOffset, 0);
  EXPECT_EQ(f.Row(1).substr(0, 12), "Please read ");
  EXPECT_EQ(f.Row(2).substr(0, 10), url.substr(0, 10));
}

// A word longer than a line typed in front of a word of a paragraph: cut at
// the line's end, it goes on at the next line with the cursor, and what is
// typed after it follows it there as typed, no blank added.
TEST(MemoWrap, AWordLongerThanALineTypedInFrontOfAWordGoesOnAsTyped) {
  const std::string y127(127, 'y');
  const struct {
    const char* Name;
    const char* Typed;
    const char* Last;  // the last line
    int Column;
  } cases[] = {
      {"glued to the word", "yyy", "yyyI am writing to ask you to vote", 4},
      {"and a blank", "yyy ", "yyy I am writing to ask you to vote", 5},
  };
  for (const auto& c : cases) {
    MemoFixture f("Dear Senator, I am writing to ask\r\nyou to vote");
    f.Edit({C('f'), C('f'), y127.c_str(), c.Typed});
    EXPECT_EQ(Escaped(f.Text()), Escaped("Dear Senator,\r\n" + y127 + "\r\n" + c.Last)) << c.Name;
    EXPECT_EQ(f.Memo.CurrentLine, 3) << c.Name;
    EXPECT_EQ(f.Memo.CurrentColumn, c.Column) << c.Name;
  }
}

// Words inserted at the start of a paragraph the editor wrapped: the lines
// stay full, as Ctrl-B would leave them, and the cursor stays after the
// last character typed.
TEST(MemoWrap, WordsInsertedIntoAWrappedParagraphKeepItsLinesFull) {
  const char* const paragraph =
      "Dear Senator, I am writing to ask you to support the public library funding bill that is now before the "
      "committee. Our town library serves thousands of readers every week.";
  MemoFixture f("");
  f.Edit({paragraph, kKeyCtrlPgUp, C('f'), "VERY VERY VERY VERY "});
  const std::string text = f.Text();
  const std::vector<std::string> lines = LinesOf(text);
  ASSERT_GE(lines.size(), 3u) << Escaped(text);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_GE(lines[i].size(), 40u) << Escaped(text);
    EXPECT_LE(lines[i].size(), 78u) << Escaped(text);
  }
  std::vector<std::string> words = WordsOf(paragraph);
  words.insert(words.begin() + 1, 4, "VERY");
  EXPECT_EQ(WordsOf(text), words);
  EXPECT_EQ(Escaped(text), Escaped(ReformatText(text, 78, true)));
  EXPECT_EQ(f.Memo.CurrentLine, 1);
  EXPECT_EQ(f.Memo.CurrentColumn, 26);
  EXPECT_EQ(lines[0].substr(0, 30), "Dear VERY VERY VERY VERY Senat");
}

// The cursor carried to column 2 of the next line: the window goes back to
// the left edge rather than keeping the long line's scroll.
TEST(MemoWrap, AfterAWrapTheWindowShowsTheLinesFromTheirLeftEdge) {
  const std::string word(100, 'w');
  MemoFixture f(word + "\r\ndddd");
  f.Edit({kKeyEnd});
  EXPECT_EQ(f.Memo.HorizontalOffset, 21);
  f.Edit({" e"});
  EXPECT_EQ(Escaped(f.Text()), Escaped(word + "\r\ne dddd"));
  EXPECT_EQ(f.Memo.CurrentColumn, 2);
  EXPECT_EQ(f.Memo.HorizontalOffset, 0);
  EXPECT_EQ(f.Row(1).substr(0, 3), "www");
  EXPECT_EQ(f.Row(2).substr(0, 7), "e dddd ");
}

// A CR LF typed with Ctrl-P ends a line of the block: after a wrap the
// cursor's line number still counts it.
TEST(MemoWrap, TheCursorsLineNumberCountsACrLfTypedIntoTheLine) {
  MemoFixture f("", 20);
  f.Edit({"aaaa", C('p'), C('m'), C('p'), C('j'), "bbbb cccc dddd eeee ffff gggg"});
  const std::string text = f.Text();
  EXPECT_EQ(Escaped(text), Escaped("aaaa\r\nbbbb cccc dddd\r\neeee ffff gggg"));
  EXPECT_EQ(f.Memo.CurrentPos, text.rfind('\n') + 1);
  EXPECT_EQ(f.Memo.CurrentLine, 3);
}

// Only CR LF ends a line: a lone LF inside a reflowed paragraph is part of
// its word, for the cursor's line number and for the line limit.
TEST(MemoEdit, ReformatCountsLinesByCrLfOnly) {
  struct Case {
    const char* Name;
    const char* Before;
    int MaxLines;
    std::initializer_list<K> Keys;
    const char* After;
    int Line;
  };
  const Case cases[] = {
      {"Ctrl-B goes to the blank line after", "a\nb\r\n\r\nc", 0x7FFF, {C('b')}, "a\nb\r\n\r\nc", 2},
      {"Ctrl-B then up", "a\nb\r\n\r\nc", 0x7FFF, {C('b'), kKeyUp, "X"}, "Xa\nb\r\n\r\nc", 1},
      {"Ctrl-B at the line limit", "a\nb  c", 1, {C('b')}, "a\nb c", 1},
      {"Alt-R at the line limit", "a\nb  c\r\n\r\nd", 3, {kKeyAltR}, "a\nb c\r\n\r\nd", 1},
  };
  for (const Case& c : cases) {
    MemoFixture f(c.Before, 78, c.MaxLines);
    f.Edit(c.Keys);
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.After)) << c.Name;
    EXPECT_EQ(f.Memo.CurrentLine, c.Line) << c.Name;
    EXPECT_TRUE(f.Errors.empty()) << c.Name;
    ASSERT_FALSE(f.Statuses.empty()) << c.Name;
    EXPECT_EQ(f.Statuses.back().Line, c.Line) << c.Name;
  }
}

TEST(ReformatText, ParagraphsAndIndentation) {
  struct Case {
    const char* Text;
    int Margin;
    bool AutoIndent;
    const char* Expected;
  };
  const Case cases[] = {
      {"", 10, true, ""},
      {"a b c d e f", 5, true, "a b c\r\nd e f"},
      {"  a b c d", 5, true, "  a b\r\n  c d"},
      {"  a b c d", 5, false, "  a b\r\nc d"},
      {"  aa\r\nbb cc dd", 6, true, "  aa\r\nbb cc\r\ndd"},
      {"a   b\r\n   \r\nc", 10, true, "a b\r\n\r\nc"},
      {"verylongword x", 5, true, "verylongword\r\nx"},
      {"a\r\n", 10, true, "a\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Escaped(ReformatText(c.Text, c.Margin, c.AutoIndent)), Escaped(c.Expected)) << Escaped(c.Text);
}

TEST(MemoLimits, BufferFullRefusesTheInsertion) {
  // Room for 8 bytes of text length: 7 characters and the end mark.
  MemoFixture f("abcdef", 78, 0x7FFF, 10);
  f.Edit({"xy", kKeyEnter, kKeyTab});
  EXPECT_EQ(f.Text(), "xabcdef");
  EXPECT_EQ(f.Errors, (std::vector<uint8_t>{kMemoBufferFull, kMemoBufferFull, kMemoBufferFull}));
  // The status counts the growth of the line being edited.
  ASSERT_GE(f.Statuses.size(), 2u);
  EXPECT_EQ(f.Statuses[1].TextLength, 8u);
}

TEST(MemoLimits, LineLimitReachedRefusesTheLine) {
  MemoFixture f("a\r\nb", 78, 2);
  f.Edit({kKeyDown, kKeyEnd, kKeyEnter, "c"});
  EXPECT_EQ(f.Text(), "a\r\nbc");
  EXPECT_EQ(f.Errors, std::vector<uint8_t>{kMemoLineLimitReached});
}

TEST(MemoLimits, LineLimitExceededOnEntry) {
  MemoFixture f("a\r\nb\r\nc", 78, 2);
  f.Edit({});
  EXPECT_EQ(f.Errors, std::vector<uint8_t>{kMemoLineLimitExceeded});
}

// A line at the limit takes no more: what is typed past it goes on at the
// next line, with word wrap on or off.
TEST(MemoLimits, TypingPastColumn127GoesOnAtTheNextLine) {
  const std::string full(127, 'a');
  std::string words;
  while (words.size() < 120) words += "word ";
  words += "abcdefg";  // 127
  struct Case {
    const char* Name;
    std::string Before;
    bool WordWrap;
    std::string After;
  };
  const Case cases[] = {
      {"one word", full, true, full + "\r\ncb"},
      {"one word, word wrap off", full, false, full + "\r\ncb"},
      {"words, word wrap off: at the last blank", words, false, words.substr(0, 119) + "\r\ncabcdefgb"},
  };
  for (const Case& c : cases) {
    MemoFixture f(c.Before);
    f.Memo.WordWrap = c.WordWrap;
    f.Edit({kKeyEnd, "b", kKeyHome, "c"});
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.After)) << c.Name;
    EXPECT_EQ(f.Memo.CurrentLine, 2) << c.Name;
    EXPECT_EQ(f.Memo.CurrentColumn, 2) << c.Name;
    EXPECT_TRUE(f.Errors.empty()) << c.Name;
  }
}

// A Tab's blanks are typed blanks: pushed past column 127 the line goes on
// at the next one, with word wrap off as on, and where the text has no room
// for the break the message says so and the Tab is taken back.
TEST(MemoLimits, TabPastColumn127GoesOnAtTheNextLine) {
  std::string words;
  while (words.size() < 120) words += "word ";
  words += "abcdefg";  // 127
  // Ctrl-F to column 6, Tab to column 9, then X.
  const std::string typed = words.substr(0, 5) + "   X" + words.substr(5);
  const auto collapsed = [](std::string text) {
    std::string out;
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    for (char c : text)
      if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    return out;
  };
  struct Case {
    const char* Name;
    bool WordWrap;
    uint16_t BufferSize;
    std::string After;  // empty: any lines that keep every word within the margin
    std::vector<uint8_t> Errors;
  };
  const Case cases[] = {
      {"word wrap off", false, kMemoMaxBufferSize, typed.substr(0, 123) + "\r\nabcdefg", {}},
      {"word wrap on", true, kMemoMaxBufferSize, "", {}},
      {"no room for the break",
       false,
       132,
       words.substr(0, 5) + "X" + words.substr(5, 114) + "\r\nabcdefg",
       {kMemoBufferFull}},
  };
  for (const Case& c : cases) {
    MemoFixture f(words, 78, 0x7FFF, c.BufferSize);
    f.Memo.WordWrap = c.WordWrap;
    f.Edit({C('f'), kKeyTab, "X"});
    const std::string text = f.Text();
    if (!c.After.empty()) {
      EXPECT_EQ(Escaped(text), Escaped(c.After)) << c.Name;
    } else {
      EXPECT_EQ(collapsed(text), collapsed(typed)) << c.Name;
      for (size_t from = 0, end; from <= text.size(); from = end + 2) {
        end = std::min(text.find("\r\n", from), text.size());
        EXPECT_LE(end - from, 78u) << c.Name << ": " << Escaped(text.substr(from, end - from));
      }
    }
    EXPECT_EQ(f.Memo.CurrentLine, 1) << c.Name;
    EXPECT_EQ(f.Memo.CurrentColumn, c.Errors.empty() ? 10 : 7) << c.Name;
    EXPECT_EQ(f.Errors, c.Errors) << c.Name;
  }
}

// A wrap that would pass the line count or the buffer is refused with the
// message, the character kept while its line is within the limit and
// refused (with the message) past it. A carry into the next line adds no
// line and takes no room.
TEST(MemoLimits, WrapAtTheLimitsOfTheText) {
  const std::string x127(127, 'x');
  struct Case {
    const char* Name;
    std::string Before;
    int MaxLines;
    uint16_t BufferSize;
    const char* Keys;
    std::string After;
    std::vector<uint8_t> Errors;
  };
  const Case cases[] = {
      {"a carry at the line count",
       "aaaa bbbb cccc dddd\r\neeee",
       2,
       kMemoMaxBufferSize,
       "X ",
       "X aaaa bbbb cccc\r\ndddd eeee",
       {}},
      {"a new line past the line count",
       "aaaa bbbb cccc dddd",
       1,
       kMemoMaxBufferSize,
       "X ",
       "X aaaa bbbb cccc dddd",
       {kMemoLineLimitReached}},
      {"a carry in a full text", "aaaa bbbb cccc dddd\r\neeee", 0x7FFF, 30, "X ", "X aaaa bbbb cccc\r\ndddd eeee", {}},
      {"a new line in a full text",
       "aaaa bbbb cccc dddd",
       0x7FFF,
       24,
       "XX",
       "XXaaaa bbbb cccc dddd",
       {kMemoBufferFull}},
      {"past the line limit in a full text", x127, 0x7FFF, 131, "y", x127, {kMemoBufferFull}},
  };
  for (const Case& c : cases) {
    MemoFixture f(c.Before, 20, c.MaxLines, c.BufferSize);
    f.Edit({c.Keys[0] == 'y' ? K(kKeyEnd) : K(kKeyHome), c.Keys});
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.After)) << c.Name;
    EXPECT_EQ(f.Errors, c.Errors) << c.Name;
  }
}

TEST(MemoLimits, LongLoadedLineIsSplitWhenReached) {
  struct Case {
    const char* Name;
    std::string Line;
    size_t FirstLength;
  };
  std::string words;
  while (words.size() < 200) words += "word ";
  words.resize(200);
  const Case cases[] = {
      {"at its last blank within 127", words, 124},
      {"at 127 without a blank", std::string(200, 'x'), 127},
  };
  for (const Case& c : cases) {
    MemoFixture f("top\r\n" + c.Line);
    // Nothing happens until the cursor comes to the line.
    f.Edit({});
    EXPECT_TRUE(f.Errors.empty()) << c.Name;
    f.Edit({kKeyDown});
    EXPECT_EQ(f.Errors, std::vector<uint8_t>{kMemoLineTooLong}) << c.Name;
    const std::string text = f.Text();
    ASSERT_EQ(f.Memo.LineCount, 3) << c.Name;
    const size_t second = text.find("\r\n", 5);
    EXPECT_EQ(second - 5, c.FirstLength) << c.Name;
    EXPECT_EQ(text.size() - second - 2, 200 - c.FirstLength - (c.FirstLength < 127 ? 1 : 0)) << c.Name;
  }
}

// A full text has no room for the line end: the long line is edited whole
// (nothing is lost) and broken when the cursor reaches it with room.
TEST(MemoLimits, LongLineInAFullTextIsSplitOnceThereIsRoom) {
  const std::string text = "top\r\n" + std::string(200, 'x');
  MemoFixture f(text, 78, 0x7FFF, static_cast<uint16_t>(text.size() + 3));
  f.Edit({kKeyDown});
  EXPECT_EQ(f.Errors, std::vector<uint8_t>{kMemoBufferFull});
  EXPECT_EQ(f.Text(), text);
  // Coming back into the editor on the line reports it again.
  f.Edit({kKeyDel, kKeyDel, kKeyUp, kKeyDown});
  EXPECT_EQ(f.Errors, (std::vector<uint8_t>{kMemoBufferFull, kMemoBufferFull, kMemoLineTooLong}));
  EXPECT_EQ(f.Text(), "top\r\n" + std::string(127, 'x') + "\r\n" + std::string(71, 'x'));
}

// Typeover at column 128 of a line kept whole past the limit (a full text)
// types over the character there; the cursor stays at 128.
TEST(MemoLimits, TypeoverAtColumn128OfALongLineInAFullText) {
  const std::string text = "top\r\n" + std::string(200, 'x');
  MemoFixture f(text, 78, 0x7FFF, static_cast<uint16_t>(text.size() + 3));
  f.Edit({kKeyDown, kKeyIns, kKeyEnd, "ab"});
  EXPECT_EQ(f.Text(), "top\r\n" + std::string(127, 'x') + "b" + std::string(72, 'x'));
  EXPECT_EQ(f.Memo.CurrentColumn, 128);
  EXPECT_EQ(f.Errors, std::vector<uint8_t>{kMemoBufferFull});
}

// The cursor stops at column 128 even on a line kept whole past it: a word
// beyond is out of reach, so Ctrl-F goes on to the next line and Ctrl-A
// from below lands on the last word starting by column 128.
TEST(MemoLimits, WordMovesOnALongLineInAFullTextStayWithinColumn128) {
  const std::string text = "top\r\n" + std::string(126, 'x') + " aa bb\r\nend";
  struct Case {
    const char* Name;
    std::initializer_list<K> Keys;
    int Line, Column;
    size_t Arrivals;  // each arrival on the long line reports the full text
  };
  const Case cases[] = {
      {"Ctrl-F from column 128", {kKeyDown, kKeyEnd, C('f')}, 3, 1, 1},
      {"Ctrl-A from the line below", {kKeyDown, kKeyDown, C('a')}, 2, 128, 2},
  };
  for (const Case& c : cases) {
    MemoFixture f(text, 78, 0x7FFF, static_cast<uint16_t>(text.size() + 3));
    f.Edit(c.Keys);
    EXPECT_EQ(f.Errors, std::vector<uint8_t>(c.Arrivals, kMemoBufferFull)) << c.Name;
    EXPECT_EQ(f.Memo.CurrentLine, c.Line) << c.Name;
    EXPECT_EQ(f.Memo.CurrentColumn, c.Column) << c.Name;
    EXPECT_EQ(f.Text(), text) << c.Name;
  }
}

TEST(MemoScreen, ControlBytesShowInTheirColour) {
  MemoFixture f("a\tb\x01");
  f.Edit({});
  EXPECT_EQ(f.Row(1).substr(0, 5), "aIbA ");
  const auto attrs = f.Crt.Screen.RowAttrs(kTop);
  EXPECT_EQ(attrs[0], kText);
  EXPECT_EQ(attrs[1], kCtrl);
  EXPECT_EQ(attrs[2], kText);
  EXPECT_EQ(attrs[3], kCtrl);
  EXPECT_EQ(attrs[4], kText);
}

TEST(MemoScreen, LiteralRefusedWhenTheColoursAreEqual) {
  MemoFixture f("");
  f.Memo.CtrlAttr = kText;
  // The refused Ctrl-P leaves the Tab to act as the Tab key.
  f.Edit({C('p'), kKeyTab, "x"});
  EXPECT_EQ(f.Text(), std::string(8, ' ') + "x");
  EXPECT_EQ(f.Memo.CurrentColumn, 10);
}

TEST(MemoScreen, HorizontalScrollFollowsTheCursor) {
  std::string line;
  for (int i = 0; i < 100; ++i) line += static_cast<char>('0' + i % 10);
  MemoFixture f(line + "\r\nshort");
  f.Edit({kKeyEnd});
  EXPECT_EQ(f.Memo.HorizontalOffset, 21);
  EXPECT_EQ(f.Row(1), line.substr(21) + std::string(1, ' '));
  EXPECT_EQ(f.Row(2), std::string(80, ' '));
  EXPECT_EQ(f.Crt.Screen.CursorCol, 80);
  f.Edit({kKeyHome});
  EXPECT_EQ(f.Memo.HorizontalOffset, 0);
  EXPECT_EQ(f.Row(2).substr(0, 6), "short ");
}

TEST(MemoScreen, CursorShapeFollowsInsertMode) {
  MemoFixture f("abc");
  f.Edit({kKeyIns});
  const auto& waits = f.Backend.ShownAtWaits();
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0].CursorShape, CursorShape::Thick);
  EXPECT_EQ(waits[1].CursorShape, CursorShape::Normal);
}

TEST(MemoScreen, StatusBeforeEachKey) {
  MemoFixture f("");
  f.Edit({"ab", kKeyIns});
  ASSERT_EQ(f.Statuses.size(), 4u);
  const MemoStatus& s = f.Statuses[2];
  EXPECT_EQ(s.Line, 1);
  EXPECT_EQ(s.Column, 3);
  EXPECT_EQ(s.TextLength, 3u);
  EXPECT_TRUE(s.Modified);
  EXPECT_TRUE(s.Insert);
  EXPECT_FALSE(f.Statuses[3].Insert);
  EXPECT_FALSE(f.Statuses[0].Modified);
}

TEST(MemoModified, OnlyAChangeOfTheTextTurnsItOn) {
  struct Case {
    const char* Name;
    const char* Text;
    std::initializer_list<K> Keys;
    bool Modified;
  };
  const Case cases[] = {
      {"moving over clean lines", "a\r\nb", {kKeyDown, kKeyUp}, false},
      {"a visited line with trailing blanks", "a  \r\nb", {kKeyDown}, true},
      {"a line below never visited", "a\r\nb  ", {}, false},
      {"typing and restoring", "a", {"x", C('q'), C('l')}, true},
      {"Ctrl-Y on the empty last line", "a\r\n", {kKeyDown, C('y')}, false},
      {"Ctrl-Y on the last line", "a\r\nb", {kKeyDown, C('y')}, true},
  };
  for (const Case& c : cases) {
    MemoFixture f(c.Text);
    f.Edit(c.Keys);
    EXPECT_EQ(f.Memo.Modified, c.Modified) << c.Name;
  }
}

// A move that finds no other line (Up on line 1, a click on the cursor's own
// line, ...) does not leave the line: restore line still goes back to the
// line as the cursor found it, and its trailing blanks stay.
TEST(MemoModified, MovesThatStayOnTheLineDoNotLeaveIt) {
  const EditCase cases[] = {
      {"Up on line 1", "abc\r\nd", {"xyz", kKeyUp, C('q'), C('l')}, "abc\r\nd"},
      {"Down on the last line", "d\r\nabc", {kKeyDown, "xyz", kKeyDown, C('q'), C('l')}, "d\r\nabc"},
      {"PgUp on line 1", "abc", {"xyz", kKeyPgUp, C('q'), C('l')}, "abc"},
      {"PgDn on the last line", "abc", {"xyz", kKeyPgDn, C('q'), C('l')}, "abc"},
      {"Ctrl-Home on the top line", "abc", {"xyz", kKeyCtrlHome, C('q'), C('l')}, "abc"},
      {"Ctrl-End on the last line", "abc", {"xyz", kKeyCtrlEnd, C('q'), C('l')}, "abc"},
      {"Ctrl-PgUp on line 1", "abc", {"xyz", kKeyCtrlPgUp, C('q'), C('l')}, "abc"},
      {"Ctrl-PgDn on the last line", "abc", {"xyz", kKeyCtrlPgDn, C('q'), C('l')}, "abc"},
  };
  for (const EditCase& c : cases) {
    MemoFixture f(c.Before);
    f.Edit(c.Keys);
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.After)) << c.Name;
  }
  MemoFixture click("abc\r\nd");
  EnableMemoMouse(click.Memo);
  click.Script({"xyz"});
  click.Backend.ScriptMouse(kMouseLeft, 2, kTop);
  click.Edit({C('q'), C('l')});
  EXPECT_EQ(Escaped(click.Text()), "abc\\r\\nd");
  MemoFixture blanks("ab  \r\nc");
  blanks.Edit({kKeyUp, kKeyCtrlPgUp});
  ASSERT_FALSE(blanks.Statuses.empty());
  EXPECT_FALSE(blanks.Statuses.back().Modified);
}

TEST(MemoMoves, WindowAndPageMoves) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += (i > 1 ? "\r\nL" : "L") + std::to_string(i);
  struct Case {
    const char* Name;
    std::initializer_list<K> Keys;
    int Line, Top;
  };
  const Case cases[] = {
      {"page down", {kKeyPgDn}, 23, 23},
      {"Ctrl-C twice", {C('c'), C('c')}, 45, 45},
      {"page down near the end stops at the last line", {kKeyCtrlPgDn, kKeyUp, kKeyPgDn}, 100, 80},
      {"page up", {kKeyPgDn, kKeyDown, kKeyPgUp}, 2, 1},
      {"Ctrl-R", {C('c'), C('c'), C('r')}, 23, 23},
      {"Ctrl-Z scrolls, the cursor stays in the window", {C('z')}, 2, 2},
      {"Ctrl-W scrolls back", {C('z'), C('z'), C('w')}, 3, 2},
      {"Ctrl-W at the top does nothing", {C('w')}, 1, 1},
      {"Ctrl-End", {kKeyCtrlEnd}, 22, 1},
      {"Ctrl-Q Ctrl-X then Ctrl-Home", {C('q'), C('x'), kKeyCtrlHome}, 1, 1},
      {"Ctrl-Q Ctrl-E", {kKeyPgDn, kKeyDown, C('q'), C('e')}, 23, 23},
      {"down past the window scrolls one line", {kKeyCtrlEnd, kKeyDown}, 23, 2},
      {"end of text", {kKeyCtrlPgDn}, 100, 79},
      {"start of text", {kKeyCtrlPgDn, kKeyCtrlPgUp}, 1, 1},
  };
  for (const Case& c : cases) {
    MemoFixture f(text);
    f.Edit(c.Keys);
    EXPECT_EQ(f.Memo.CurrentLine, c.Line) << c.Name;
    EXPECT_EQ(f.Memo.TopLine, c.Top) << c.Name;
    EXPECT_EQ(f.Row(1).substr(0, 4), ("L" + std::to_string(c.Top) + "   ").substr(0, 4)) << c.Name;
    EXPECT_EQ(f.Crt.Screen.CursorRow, kTop + c.Line - c.Top) << c.Name;
  }
}

// Ctrl-Z with the cursor on the top line: the line typed into is stored
// before the window's new top is found, so the top is the line below it.
TEST(MemoMoves, ScrollDownFromAnEditedTopLine) {
  MemoFixture f("a\r\nb\r\nc");
  f.Edit({"xyz", C('z'), kKeyHome, "!"});
  EXPECT_EQ(f.Text(), "xyza\r\n!b\r\nc");
  EXPECT_EQ(f.Memo.TopLine, 2);
  EXPECT_EQ(f.Memo.TopPos, 6u);
  EXPECT_EQ(f.Row(1).substr(0, 3), "!b ");
  // Below the top line the cursor's line stays loaded: restore still works.
  MemoFixture g("a\r\nb\r\nc");
  g.Edit({kKeyDown, "xyz", C('z'), C('q'), C('l'), kKeyDown, kKeyHome, "!"});
  EXPECT_EQ(g.Text(), "a\r\nb\r\n!c");
  EXPECT_EQ(g.Memo.TopLine, 2);
}

TEST(MemoMouse, ButtonsPlaceLeaveAndHelp) {
  MemoFixture f("abc\r\ndefg");
  EnableMemoMouse(f.Memo);
  f.Backend.ScriptMouse(kMouseLeft, 3, kTop + 1);
  f.Script({"X"});
  f.Backend.ScriptMouse(kMouseLeft, 5, 2);  // outside the window
  f.Script({"Y"});
  f.Backend.ScriptMouse(kMouseBoth, 1, 1);
  f.Backend.ScriptMouse(kMouseRight, 1, 1);
  EXPECT_EQ(EditMemo(f.Crt, f.Memo, false, {}, ""), kMemoQuit);
  EXPECT_EQ(f.Text(), "abc\r\ndeXYfg");
  EXPECT_EQ(f.HelpCalls, std::vector<uint16_t>{7});
}

TEST(MemoMouse, IgnoredUntilEnabled) {
  MemoFixture f("abc");
  f.Backend.ScriptMouse(kMouseRight, 1, kTop);
  f.Edit({"X"});
  EXPECT_EQ(f.Text(), "Xabc");
}

TEST(MemoCommands, BindingsEndTheEditorAndReplaceOldOnes) {
  MemoFixture f("abc");
  AddMemoCommand(f.Memo, 35, 2, 0x000B, 0x0013);  // Ctrl-K Ctrl-S
  AddMemoCommand(f.Memo, 37, 1, kKeyF1, 0);       // instead of the editor's help
  f.Script({C('k'), "s"});
  EXPECT_EQ(EditMemo(f.Crt, f.Memo, false, {}, ""), 35);
  f.Script({"X", kKeyF1});
  EXPECT_EQ(EditMemo(f.Crt, f.Memo, false, {}, ""), 37);
  EXPECT_TRUE(f.HelpCalls.empty());
  // Re-entering goes on where the cursor was, the line stored on each return.
  EXPECT_EQ(f.Text(), "Xabc");
  f.Edit({"Y"});
  EXPECT_EQ(f.Text(), "XYabc");
}

TEST(MemoCommands, ReadOnlyRefusesEditing) {
  MemoFixture f("abc");
  f.Script({"x", kKeyDel, kKeyEnter, kKeyEnd, kKeyEsc});
  EXPECT_EQ(EditMemo(f.Crt, f.Memo, true, {}, ""), kMemoQuit);
  EXPECT_EQ(f.Text(), "abc");
  EXPECT_EQ(f.Memo.CurrentColumn, 4);
  EXPECT_FALSE(f.Memo.Modified);
}

TEST(MemoCommands, PresetCommandsRunFirst) {
  MemoFixture f("a\r\nb");
  f.Backend.Script(CharKey('X'));
  f.Backend.Script(kKeyEsc);
  EditMemo(f.Crt, f.Memo, false, {kMemoTextEnd}, "");
  EXPECT_EQ(f.Text(), "a\r\nbX");
}

TEST(MemoOffsets, LineMoves) {
  struct Case {
    const char* Text;
    uint32_t Pos;
    uint32_t Length;
    bool HasNext;
  };
  const Case cases[] = {
      {"", 0, 0, false},         {"ab", 0, 2, false},         {"ab\r\ncd", 0, 2, true},
      {"ab\r\ncd", 4, 2, false}, {"a\rb\nc\r\n", 0, 5, true},  // a lone CR or LF stays in its line
      {"a\r\n", 3, 0, false},    {"a\r", 0, 2, false},
  };
  for (const Case& c : cases) {
    MemoFixture f(c.Text);
    EXPECT_EQ(MemoLineLength(f.Memo, c.Pos), c.Length) << Escaped(c.Text);
    EXPECT_EQ(MemoHasNextLine(f.Memo, c.Pos), c.HasNext) << Escaped(c.Text);
  }
  MemoFixture f("ab\r\n\r\ncd\r\nef");
  EXPECT_EQ(MemoPrevLine(f.Memo, 10), 6u);
  EXPECT_EQ(MemoPrevLine(f.Memo, 6), 4u);
  EXPECT_EQ(MemoPrevLine(f.Memo, 4), 0u);
  EXPECT_EQ(MemoLastLine(f.Memo), 10u);
  EXPECT_EQ(f.Memo.LineCount, 4);
}

// Line starts as a plain reading of the text gives them: 0 and every
// position just after a CR LF pair.
std::vector<uint32_t> LineStarts(std::string_view text) {
  std::vector<uint32_t> starts{0};
  for (size_t i = text.find("\r\n"); i != std::string_view::npos; i = text.find("\r\n", i + 2))
    starts.push_back(static_cast<uint32_t>(i + 2));
  return starts;
}

TEST(MemoOffsets, PrevLineAndLastLineAtTheirBoundaries) {
  const char* const texts[] = {
      "a\r\nb",  // the line before is the first, one character long
      "ab\r\ncd",
      "\r\nb",               // the first line is empty
      "\r\n\r\n\r\n",        // empty lines only
      "ab\r\n\r\ncd\r\nef",  // an empty line between
      "\r\nab\r\ncd",        // the line before starts at 2, after an empty first line
      "a\rb\nc\r\nd",        // a lone CR and a lone LF inside the line before
      "\nb\r\nc",            // a lone LF at the very start
      "ab\r\r\n\n\r\nc",     // CR CR LF and LF CR LF: each pair is its last two bytes
      "x\r\n",               // an empty last line
  };
  for (const char* text : texts) {
    MemoFixture f(text);
    const std::vector<uint32_t> starts = LineStarts(text);
    ASSERT_EQ(f.Memo.LineCount, static_cast<int>(starts.size())) << Escaped(text);
    for (size_t k = 1; k < starts.size(); ++k)
      EXPECT_EQ(MemoPrevLine(f.Memo, starts[k]), starts[k - 1]) << Escaped(text) << " line " << k + 1;
    EXPECT_EQ(MemoLastLine(f.Memo), starts.back()) << Escaped(text);
  }
}

TEST(MemoOffsets, PrevLineNeverReadsBeforeTheText) {
  // The byte before the block is a CR: with the text starting with a LF it
  // would look like a line end in front of the first line.
  std::vector<uint8_t> storage(64, 0);
  const std::string_view text = "\nab\r\ncd";
  storage[0] = '\r';
  std::copy(text.begin(), text.end(), storage.begin() + 1);
  storage[1 + text.size()] = kEndMark;
  Memo memo;
  InitMemo(memo, {.Left = 1, .Top = kTop, .Right = 80, .Bottom = 25, .TextAttr = kText, .CtrlAttr = kCtrl}, 63,
           storage.data() + 1);
  AttachMemoText(memo, storage.data() + 1, 63);
  EXPECT_EQ(MemoPrevLine(memo, 5), 0u);
  EXPECT_EQ(MemoLastLine(memo), 5u);
  // The editor walks up onto the first line and joins it there.
  MemoryBackend backend;
  Crt crt;
  InitCrt(crt, backend);
  for (KeyCode key : {kKeyDown, kKeyUp, kKeyEnd}) backend.Script(key);
  backend.Script(CharKey('!'));
  backend.Script(kKeyEsc);
  EditMemo(crt, memo, false, {}, "");
  EXPECT_EQ(Escaped(std::string(MemoText(memo))), Escaped("\nab!\r\ncd\x1a"));
}

TEST(MemoEdit, MovesUpOntoEmptyAndFirstLines) {
  struct UpCase {
    const char* Name;
    const char* Before;
    std::initializer_list<K> Keys;
    const char* After;
  };
  const UpCase cases[] = {
      {"Up onto an empty first line", "\r\nab", {kKeyDown, kKeyUp, "X"}, "X\r\nab"},
      {"Up from the third line onto an empty second",
       "a\r\n\r\nb",
       {kKeyCtrlPgDn, kKeyUp, kKeyHome, "X"},
       "a\r\nX\r\nb"},
      {"Up onto a line after an empty first one",
       "\r\nab\r\ncd",
       {kKeyCtrlPgDn, kKeyUp, kKeyHome, "X"},
       "\r\nXab\r\ncd"},
      {"Backspace joins onto an empty first line", "\r\nab", {kKeyDown, kKeyBackspace, "X"}, "Xab"},
      {"Ctrl-A goes back over an empty line to the word before",
       "one\r\n\r\ntwo",
       {kKeyCtrlPgDn, kKeyHome, C('a'), C('a'), "X"},
       "Xone\r\n\r\ntwo"},
  };
  for (const UpCase& c : cases) {
    MemoFixture f(c.Before);
    f.Edit(c.Keys);
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.After)) << c.Name;
  }
}

TEST(MemoSetUp, SettingsAndAttachedText) {
  Memo m;
  std::vector<uint8_t> buffer(100, 'x');
  InitMemo(m, {.Left = 1, .Top = 4, .Right = 80, .Bottom = 25, .TextAttr = 0x07, .CtrlAttr = 0x0F}, 100, buffer.data());
  EXPECT_EQ(m.RightMargin, 80);
  EXPECT_EQ(m.MaxLines, 0x7FFF);
  InitMemo(m,
           {.Left = 1,
            .Top = 4,
            .Right = 80,
            .Bottom = 25,
            .TextAttr = 0x07,
            .CtrlAttr = 0x0F,
            .RightMargin = 200,
            .MaxLines = 10},
           100, buffer.data());
  EXPECT_EQ(m.RightMargin, kMemoLineLimit);
  EXPECT_EQ(m.MaxLines, 10);
  // No end mark in the buffer: one goes at its last byte.
  AttachMemoText(m, buffer.data(), 100);
  EXPECT_EQ(m.TextLength, 100);
  EXPECT_EQ(buffer[99], kEndMark);
  buffer[5] = kEndMark;
  AttachMemoText(m, buffer.data(), 100);
  EXPECT_EQ(m.TextLength, 6);
  EXPECT_EQ(m.LineCount, 1);
}

}  // namespace
}  // namespace ui
