#include "ui/prompts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ui/memory_backend.h"
#include "ui/window.h"

namespace ui {
namespace {

// A key script: typed text and single keys in order.
struct Keys {
  std::vector<KeyCode> codes;
  Keys() = default;
  Keys(std::string_view text) { Text(text); }
  Keys& Text(std::string_view text) {
    for (char ch : text) codes.push_back(CharKey(static_cast<uint8_t>(ch)));
    return *this;
  }
  Keys& Key(KeyCode k) {
    codes.push_back(k);
    return *this;
  }
};

std::string Printable(const std::vector<KeyCode>& keys) {
  std::string out;
  char buf[8];
  for (KeyCode k : keys) {
    snprintf(buf, sizeof buf, "%04X ", k);
    out += buf;
  }
  return out;
}

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override { InitCrt(crt, backend); }

  void Script(const Keys& keys) {
    for (KeyCode k : keys.codes) backend.Script(k);
  }

  // The cells of one row from col, count wide.
  std::string Text(int row, int col, int count) const {
    return crt.screen.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(count));
  }

  // Records the screen each time a prompt reads a key.
  void RecordScreens() {
    crt.key_source = [this](Crt& c) {
      seen.push_back(c.screen);
      return ReadKeyFromBackend(c);
    };
  }

  MemoryBackend backend;
  Crt crt;
  std::vector<Screen> seen;
};

// ---- Text prompt: editing ----

struct TextCase {
  const char* name;
  std::string start;
  int max_length;
  Keys keys;  // Enter or Esc is added by the case's expectation
  std::string expected;
};

class ReadStringEdit : public PromptTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReadStringEdit, GivesTheEditedText) {
  const TextCase& c = GetParam();
  Keys keys = c.keys;
  keys.Key(kKeyEnter);
  Script(keys);
  std::string text = c.start;
  bool escaped = true;
  ReadString(crt, "File:", 1, 1, c.max_length, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_FALSE(escaped);
  EXPECT_EQ(text, c.expected) << c.name << " keys " << Printable(keys.codes);
  EXPECT_EQ(backend.ScriptLeft(), 0u);
}

const KeyCode kCtrlQ = CtrlKey('Q');

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadStringEdit,
    ::testing::Values(
        TextCase{"first character replaces the default", "OLD.TXT", 79, Keys("new"), "new"},
        TextCase{"editing key first keeps the default", "OLD.TXT", 79, Keys().Key(kKeyBackspace).Text("S"),
                 "OLD.TXS"},
        TextCase{"Enter alone keeps the default", "OLD.TXT", 79, Keys(), "OLD.TXT"},
        TextCase{"overtype from Home", "OLD.TXT", 79, Keys().Key(kKeyHome).Text("N"), "NLD.TXT"},
        TextCase{"Ins switches to insert", "OLD.TXT", 79, Keys().Key(kKeyHome).Key(kKeyIns).Text("N"),
                 "NOLD.TXT"},
        TextCase{"Ctrl-V switches to insert", "ab", 79, Keys().Key(CtrlKey('S')).Key(CtrlKey('V')).Text("X"),
                 "aXb"},
        TextCase{"leading and trailing blanks removed", "", 79, Keys("  a b  "), "a b"},
        TextCase{"blanks only give an empty answer", "x", 79, Keys("   "), ""},
        TextCase{"at most max_length characters", "", 5, Keys("abcdefg"), "abcde"},
        TextCase{"a full text refuses insertion", "abcde", 5,
                 Keys().Key(kKeyHome).Key(kKeyIns).Text("X").Key(kKeyEnd).Text("Y"), "abcde"},
        TextCase{"a full text still allows overtype", "abcde", 5, Keys().Key(kKeyHome).Text("XY"), "XYcde"},
        TextCase{"a longer default is cut to max_length", "abcdefgh", 4, Keys(), "abcd"},
        TextCase{"Ctrl-H and Ctrl-Backspace delete left", "abcd", 79,
                 Keys().Key(CtrlKey('H')).Key(kKeyCtrlBackspace), "ab"},
        TextCase{"Del and Ctrl-G delete at the cursor", "abcd", 79,
                 Keys().Key(kKeyHome).Key(kKeyDel).Key(CtrlKey('G')), "cd"},
        TextCase{"Left and Ctrl-S, Right and Ctrl-D", "abcd", 79,
                 Keys().Key(kKeyLeft).Key(CtrlKey('S')).Key(kKeyLeft).Key(kKeyRight).Key(CtrlKey('D')).Key(
                     kKeyBackspace),
                 "abd"},
        TextCase{"Ctrl-Q S and Ctrl-Q D go to the ends", "abc", 79,
                 Keys().Key(kCtrlQ).Text("s").Text("X").Key(kCtrlQ).Key(CtrlKey('D')).Text("Y"), "XbcY"},
        TextCase{"Ctrl-Y clears everything", "abc", 79, Keys().Key(CtrlKey('Y')).Text("z"), "z"},
        TextCase{"Ctrl-End deletes to the end", "abcdef", 79,
                 Keys().Key(kKeyHome).Key(kKeyRight).Key(kKeyRight).Key(kKeyCtrlEnd), "ab"},
        TextCase{"Ctrl-Q Y deletes to the end", "abcdef", 79,
                 Keys().Key(kKeyHome).Key(kKeyRight).Key(kCtrlQ).Key(CtrlKey('Y')), "a"},
        TextCase{"Ctrl-Left and Ctrl-A go back by words", "one two three", 79,
                 Keys().Key(kKeyCtrlLeft).Key(CtrlKey('A')).Text("X"), "one Xwo three"},
        TextCase{"Ctrl-Right and Ctrl-F go on by words", "one two three", 79,
                 Keys().Key(kKeyHome).Key(kKeyCtrlRight).Key(CtrlKey('F')).Text("X"), "one two Xhree"},
        TextCase{"word moves stop at path separators", "/home/ann/x.txt", 79,
                 Keys().Key(kKeyCtrlLeft).Key(kKeyCtrlLeft).Key(kKeyCtrlLeft).Text("Z"), "/home/Znn/x.txt"},
        TextCase{"Ctrl-T deletes the word and its blanks", "one two three", 79,
                 Keys().Key(kKeyHome).Key(CtrlKey('T')), "two three"},
        TextCase{"Ctrl-T in the middle of a word takes its rest and the blanks after it", "one two   three", 79,
                 Keys().Key(kKeyCtrlLeft).Key(kKeyCtrlLeft).Key(kKeyRight).Key(CtrlKey('T')), "one tthree"},
        TextCase{"Ctrl-T on a run of blanks deletes the run", "one   two", 79,
                 Keys().Key(kKeyHome).Key(kKeyRight).Key(kKeyRight).Key(kKeyRight).Key(CtrlKey('T')), "onetwo"},
        TextCase{"Ctrl-T on a separator deletes it and the blanks after it", "a/  b", 79,
                 Keys().Key(kKeyHome).Key(kKeyRight).Key(CtrlKey('T')), "ab"},
        TextCase{"Ctrl-R brings back the start text", "abc", 79,
                 Keys().Key(kKeyBackspace).Key(kKeyBackspace).Key(CtrlKey('R')).Text("d"), "abcd"},
        TextCase{"Ctrl-Q L brings back the start text", "abc", 79,
                 Keys().Key(CtrlKey('Y')).Text("zz").Key(kCtrlQ).Text("L"), "abc"},
        TextCase{"Ctrl-P takes a control character", "", 79, Keys().Key(CtrlKey('P')).Key(kKeyTab).Text("x"),
                 "\tx"},
        TextCase{"other keys do nothing", "ab", 79, Keys().Key(kKeyF1).Key(kKeyUp).Key(kKeyTab).Key(kMouseLeft),
                 "ab"}));

struct OptionCase {
  const char* name;
  PromptOptions options;
  Keys keys;
  std::string expected;
};

class ReadStringOptions : public PromptTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(ReadStringOptions, ShapeTheEdit) {
  const OptionCase& c = GetParam();
  crt.prompt_options = c.options;
  Keys keys = c.keys;
  Script(keys.Key(kKeyEnter));
  std::string text = "abc";
  bool escaped = true;
  ReadString(crt, "", 1, 1, 10, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(text, c.expected) << c.name;
}

PromptOptions With(void (*change)(PromptOptions&)) {
  PromptOptions o;
  change(o);
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Options, ReadStringOptions,
    ::testing::Values(
        OptionCase{"defaults: first character clears", PromptOptions{}, Keys("x"), "x"},
        OptionCase{"no clear: appends at the end",
                   With([](PromptOptions& o) { o.clear_on_first_char = false; }), Keys("x"), "abcx"},
        OptionCase{"no clear, cursor at start: overtypes the first",
                   With([](PromptOptions& o) {
                     o.clear_on_first_char = false;
                     o.cursor_at_end = false;
                   }),
                   Keys("x"), "xbc"},
        OptionCase{"no clear, insert mode, cursor at start",
                   With([](PromptOptions& o) {
                     o.clear_on_first_char = false;
                     o.cursor_at_end = false;
                     o.start_in_overtype = false;
                   }),
                   Keys("x"), "xabc"},
        OptionCase{"upper case: typed letters only",
                   With([](PromptOptions& o) {
                     o.force_upper_case = true;
                     o.clear_on_first_char = false;
                   }),
                   Keys("d1\x82\x87\xA4"), "abcD1\x90\x80\xA5"},
        OptionCase{"clearing happens only on the first key",
                   With([](PromptOptions& o) { o.clear_on_first_char = true; }),
                   Keys().Key(kKeyLeft).Text("x"), "abx"}));

TEST_F(PromptTest, TextEscapeLeavesTheTextAndRedrawsIt) {
  const KeyCode cancels[] = {kKeyEsc, kMouseRight};
  for (KeyCode cancel : cancels) {
    Script(Keys().Key(kKeyBackspace).Text("zzz").Key(kKeyHome).Key(kKeyDel).Key(cancel));
    std::string text = "LETTER.TXT";
    bool escaped = false;
    ReadString(crt, "File:", 3, 2, 79, 0x0F, 0x4E, 0x70, escaped, text);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(text, "LETTER.TXT");
    EXPECT_EQ(Text(3, 2, 17), "File:LETTER.TXT  ");
  }
}

TEST_F(PromptTest, TextDrawsPromptAndFieldInTheirAttributes) {
  crt.prompt_options.field_width = 8;
  Script(Keys().Key(kKeyEnter));
  std::string text = "A\tB";
  bool escaped = true;
  ReadString(crt, "Name:", 5, 10, 20, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(Text(5, 10, 14), "Name:AIB      ");
  auto attrs = crt.screen.RowAttrs(5);
  EXPECT_EQ(attrs[9], 0x0F);    // prompt
  EXPECT_EQ(attrs[14], 0x4E);   // 'A'
  EXPECT_EQ(attrs[15], 0x70);   // the Tab shown as 'I'
  EXPECT_EQ(attrs[16], 0x4E);   // 'B'
  EXPECT_EQ(attrs[21], 0x4E);   // padding, last cell of the field
  EXPECT_EQ(attrs[22], 0x07);   // the field stops at its width
}

TEST_F(PromptTest, LongTextScrollsInTheField) {
  crt.prompt_options.field_width = 30;
  const std::string long_text = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40
  Script(Keys().Text(long_text).Key(kKeyEnter));
  std::string text;
  bool escaped = true;
  ReadString(crt, "File:", 1, 1, 200, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(text, long_text);
  // While Enter was awaited: the last 29 characters and the cursor on the blank after them.
  const Screen& shown = backend.Shown();
  EXPECT_EQ(shown.RowText(1).substr(5, 31), long_text.substr(11) + "  ");
  EXPECT_EQ(shown.cursor_col, 6 + 29);
  EXPECT_EQ(shown.cursor_row, 1);

  Script(Keys().Key(kKeyEnd).Key(kKeyHome).Key(kKeyRight).Key(kKeyEnter));
  ReadString(crt, "File:", 1, 1, 200, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(backend.Shown().RowText(1).substr(5, 30), long_text.substr(0, 30));
  EXPECT_EQ(backend.Shown().cursor_col, 7);
}

TEST_F(PromptTest, FullFieldShowsAllOfItselfWithTheCursorJustPast) {
  crt.prompt_options.field_width = 5;
  Script(Keys("abcde").Key(kKeyEnter));
  std::string text;
  bool escaped = true;
  ReadString(crt, ">", 1, 1, 5, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(backend.Shown().RowText(1).substr(0, 6), ">abcde");
  EXPECT_EQ(backend.Shown().cursor_col, 7);
}

TEST_F(PromptTest, CursorShapeFollowsModeAndIsRestoredAfterwards) {
  GotoXY(crt, 40, 20);
  HiddenCursor(crt);
  RecordScreens();
  Script(Keys().Key(kKeyIns).Key(kKeyEnter));
  std::string text = "ab";
  bool escaped = true;
  ReadString(crt, "F:", 2, 3, 10, 0x0F, 0x4E, 0x70, escaped, text);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].cursor_shape, CursorShape::Normal);
  EXPECT_EQ(seen[0].cursor_col, 3 + 2 + 2);
  EXPECT_EQ(seen[0].cursor_row, 2);
  EXPECT_EQ(seen[1].cursor_shape, CursorShape::Thick);
  EXPECT_EQ(GetCursorShape(crt), CursorShape::Hidden);
  EXPECT_EQ(WhereXAbs(crt), 40);
  EXPECT_EQ(WhereYAbs(crt), 20);
}

// ---- Positions ----

class PromptInWindow : public PromptTest {
 protected:
  void SetUp() override {
    PromptTest::SetUp();
    ASSERT_TRUE(MakeWindow(window, Rect{30, 9, 70, 12}, {.window_attr = 0x0F, .frame_attr = 0x0E, .header_attr = 0x02, .header = "Save to..."}));
    ASSERT_TRUE(DisplayWindow(crt, window));
  }
  Window window;
};

TEST_F(PromptInWindow, PositionsCountFromTheInteriorWhenWindowRelative) {
  crt.prompt_options.window_relative = true;
  Script(Keys().Key(kKeyEnter));
  std::string text = "A";
  bool escaped = true;
  ReadString(crt, "File:", 1, 2, 30, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(Text(10, 32, 6), "File:A");

  crt.prompt_options.window_relative = false;
  Script(Keys().Key(kKeyEnter));
  ReadString(crt, "File:", 1, 2, 30, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(Text(1, 2, 6), "File:A");
}

TEST_F(PromptInWindow, WideFieldStopsAtTheInteriorEdge) {
  crt.prompt_options.window_relative = true;
  crt.prompt_options.field_width = 0;
  Script(Keys().Key(kKeyEnter));
  std::string text;
  bool escaped = true;
  ReadString(crt, "File:", 1, 2, 200, 0x0F, 0x4E, 0x70, escaped, text);
  auto attrs = crt.screen.RowAttrs(10);
  EXPECT_EQ(attrs[69 - 1], 0x4E);  // last interior column
  EXPECT_EQ(crt.screen.At(70, 10).ch, 0xB3);  // the frame is untouched
  EXPECT_EQ(crt.screen.At(70, 10).attr, 0x0E);
}

// ---- Yes/no ----

struct YesNoCase {
  char default_char;
  Keys keys;
  bool expected;
};

class YesOrNoKeys : public PromptTest, public ::testing::WithParamInterface<YesNoCase> {};

TEST_P(YesOrNoKeys, Answers) {
  const YesNoCase& c = GetParam();
  Script(c.keys);
  EXPECT_EQ(YesOrNo(crt, "Overwrite?", 2, 2, 0x0F, c.default_char), c.expected)
      << "default '" << c.default_char << "' keys " << Printable(c.keys.codes);
  EXPECT_EQ(backend.ScriptLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, YesOrNoKeys,
    ::testing::Values(YesNoCase{'N', Keys().Key(kKeyEnter), false},
                      YesNoCase{'n', Keys().Key(kKeyEnter), false},
                      YesNoCase{'Y', Keys().Key(kKeyEnter), true},
                      YesNoCase{'y', Keys().Key(kKeyEnter), true},
                      YesNoCase{'N', Keys().Key(kKeyEsc).Text("y"), true},
                      YesNoCase{'N', Keys().Text("Y"), true},
                      YesNoCase{'Y', Keys().Text("n"), false},
                      YesNoCase{'Y', Keys().Text("x ").Key(kKeyF1).Key(kMouseLeft).Key(kMouseRight).Text("N"), false},
                      YesNoCase{'x', Keys().Key(kKeyEnter).Key(kKeyEsc).Text("y"), true},
                      YesNoCase{'\0', Keys().Key(kKeyEnter).Text("n"), false}));

TEST_F(PromptTest, YesOrNoShowsTheDefaultAndWaitsOnTheBlankAfterIt) {
  GotoXY(crt, 9, 9);
  Script(Keys("n"));
  EXPECT_FALSE(YesOrNo(crt, "File already exists. Overwrite?", 4, 3, 0x1F, 'n'));
  const std::string shown = "File already exists. Overwrite? [N] ";
  EXPECT_EQ(Text(4, 3, static_cast<int>(shown.size()) + 1), shown + " ");
  EXPECT_EQ(crt.screen.At(3, 4).attr, 0x1F);
  EXPECT_EQ(backend.Shown().cursor_col, 3 + static_cast<int>(shown.size()));
  EXPECT_EQ(backend.Shown().cursor_row, 4);
  EXPECT_EQ(backend.Shown().cursor_shape, CursorShape::Normal);
  EXPECT_EQ(WhereXAbs(crt), 9);
  EXPECT_EQ(WhereYAbs(crt), 9);
}

TEST_F(PromptTest, YesOrNoWithoutDefaultShowsNoBrackets) {
  Script(Keys("y"));
  EXPECT_TRUE(YesOrNo(crt, "Sure?", 1, 1, 0x0F, 'Q'));
  EXPECT_EQ(Text(1, 1, 8), "Sure?   ");
  EXPECT_EQ(backend.Shown().cursor_col, 6);
}

// ---- Number prompt ----

class SetPagePrompt : public PromptTest {
 protected:
  void SetUp() override {
    PromptTest::SetUp();
    ASSERT_TRUE(MakeWindow(window, Rect{40, 9, 65, 11}, {.window_attr = 0x0F, .frame_attr = 0x0E, .header_attr = 0x02, .header = " Set Page Length "}));
    ASSERT_TRUE(DisplayWindow(crt, window));
    crt.prompt_options.window_relative = true;
  }
  void Run(const Keys& keys) {
    Script(keys);
    ReadInteger(crt, "Length (50-66): ", 1, 3, 2, 0x0F, 0x4E, 50, 66, escaped, page_length);
  }
  Window window;
  bool escaped = false;
  int16_t page_length = 55;
};

TEST_F(SetPagePrompt, ShowsTheValueInTheWindow) {
  RecordScreens();
  Run(Keys().Key(kKeyEnter));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].RowText(10).substr(42, 18), "Length (50-66): 55");
  EXPECT_EQ(seen[0].At(59, 10).attr, 0x4E);
  EXPECT_EQ(seen[0].cursor_col, 61);
  EXPECT_FALSE(escaped);
  EXPECT_EQ(page_length, 55);
}

struct NumberCase {
  Keys keys;
  int16_t expected;
  bool escaped;
  int bells;
};

class SetPageKeys : public SetPagePrompt, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(SetPageKeys, InsistsOnTheRange) {
  const NumberCase& c = GetParam();
  Run(c.keys);
  EXPECT_EQ(page_length, c.expected) << Printable(c.keys.codes);
  EXPECT_EQ(escaped, c.escaped);
  EXPECT_EQ(backend.Bells(), c.bells);
  EXPECT_EQ(backend.ScriptLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SetPageKeys,
    ::testing::Values(NumberCase{Keys("70").Key(kKeyEnter).Text("66").Key(kKeyEnter), 66, false, 1},
                      NumberCase{Keys("49").Key(kKeyEnter).Text("50").Key(kKeyEnter), 50, false, 1},
                      NumberCase{Keys("67").Key(kKeyEnter).Key(kKeyEsc), 55, true, 1},
                      NumberCase{Keys("ab").Key(kKeyEnter).Text("60").Key(kKeyEnter), 60, false, 1},
                      NumberCase{Keys("-").Key(kKeyEnter).Text("5").Key(kKeyEnter).Key(kKeyEsc), 55, true, 2},
                      NumberCase{Keys().Key(kKeyBackspace).Key(kKeyEnter).Key(kKeyEnd).Text("8").Key(kKeyEnter), 58,
                                 false, 1},
                      NumberCase{Keys().Key(kKeyEnter), 55, false, 0},
                      NumberCase{Keys("6").Key(kKeyEsc), 55, true, 0}));

TEST_F(SetPagePrompt, EscapeWritesTheOldValueAgain) {
  Run(Keys("6").Key(kKeyEsc));
  EXPECT_TRUE(escaped);
  EXPECT_EQ(Text(10, 59, 2), "55");
}

struct RangeCase {
  int lowest, highest;
  std::string typed;
  bool accepted;
  int16_t value;
};

class NumberRange : public PromptTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(NumberRange, AcceptsWholeNumbersInRange) {
  const RangeCase& c = GetParam();
  Script(Keys(c.typed).Key(kKeyEnter));
  if (!c.accepted) Script(Keys().Key(kKeyEsc));
  bool escaped = false;
  int16_t value = 1;
  ReadInteger(crt, "N:", 1, 1, 7, 0x0F, 0x4E, c.lowest, c.highest, escaped, value);
  EXPECT_EQ(!escaped, c.accepted) << "'" << c.typed << "' in " << c.lowest << ".." << c.highest;
  EXPECT_EQ(value, c.accepted ? c.value : 1);
  EXPECT_EQ(backend.Bells(), c.accepted ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Values, NumberRange,
                         ::testing::Values(RangeCase{0, 0, "-32768", true, -32768},
                                           RangeCase{0, 0, "32767", true, 32767},
                                           RangeCase{0, 0, "32768", false, 0},
                                           RangeCase{0, 0, "-32769", false, 0},
                                           RangeCase{7, 7, "-5", true, -5},
                                           RangeCase{-10, 10, " -10  ", true, -10},
                                           RangeCase{-10, 10, "-11", false, 0},
                                           RangeCase{-10, 10, "1 2", false, 0},
                                           RangeCase{-10, 10, "5-", false, 0},
                                           RangeCase{-10, 10, "--1", false, 0},
                                           RangeCase{-10, 10, "   ", false, 0},
                                           RangeCase{-10, 10, "4x", true, 4}));

TEST_F(PromptTest, WidePromptShowsTheMessageInsteadOfTheBell) {
  // 23 + 10 + 1 = 34 columns: wider than the bell's limit.
  const std::string prompt = "Number of copies (1-9):";
  RecordScreens();
  Script(Keys("12").Key(kKeyEnter).Text("7").Text("3").Key(kKeyEnter));
  bool escaped = true;
  int16_t value = 1;
  FastWrite(crt, std::string(40, '.'), 3, 1, 0x07);
  ReadInteger(crt, prompt, 3, 5, 10, 0x0F, 0x4E, 1, 9, escaped, value);
  EXPECT_FALSE(escaped);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(backend.Bells(), 0);
  ASSERT_EQ(seen.size(), 6u);
  // The key after Enter is read with the message standing over prompt and field.
  const Screen& waiting = seen[3];
  EXPECT_EQ(waiting.RowText(3).substr(4, 34), "Invalid number. Press any key...  ");
  EXPECT_EQ(waiting.At(5, 3).attr, 0x4E);
  EXPECT_EQ(waiting.At(38, 3).attr, 0x4E);
  EXPECT_EQ(waiting.At(39, 3).ch, '.');  // nothing beyond that width
  // Then the prompt and the field come back for a new edit; the key was only a key.
  const Screen& again = seen[4];
  EXPECT_EQ(again.RowText(3).substr(4, 34), prompt + "12        .");
  EXPECT_EQ(again.At(5, 3).attr, 0x0F);
  EXPECT_EQ(Text(3, 28, 10), "3         ");
}

TEST_F(PromptTest, BellUpToThirtyTwoColumnsMessageBeyond) {
  struct Case {
    int prompt_length;
    int bells;
  };
  for (Case c : {Case{29, 1}, Case{30, 0}}) {  // with a width of 2: 32 and 33 columns
    MemoryBackend fresh;
    InitCrt(crt, fresh);
    fresh.Script({CharKey('9'), kKeyEnter});
    if (c.bells == 0) fresh.Script(kKeyEnter);  // the key that ends the message
    fresh.Script(kKeyEsc);
    bool escaped = false;
    int16_t value = 5;
    ReadInteger(crt, std::string(static_cast<size_t>(c.prompt_length), 'p'), 1, 1, 2, 0x0F, 0x4E, 1, 8, escaped,
                value);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(fresh.Bells(), c.bells) << c.prompt_length;
    EXPECT_EQ(fresh.ScriptLeft(), 0u);
  }
}

}  // namespace
}  // namespace ui
