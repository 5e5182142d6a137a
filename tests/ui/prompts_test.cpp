/*
 * Runs the text, yes/no and number prompts against a backend in memory, with no real terminal or
 * keyboard. A test queues its keys first, then calls the prompt, which reads them until one ends
 * it, and afterwards checks the answer, the keys left over and the screen. Crt.Screen holds the
 * state after the prompt has returned, Backend.Shown() the one displayed while the last key was
 * awaited, and Seen, where recording is on, a copy for each key read. Most key sequences stand in
 * tables whose rows each run as a test of their own.
 */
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
  // Kept in the order in which the prompt will read them.
  std::vector<KeyCode> Codes;
  Keys() = default;
  Keys(std::string_view text) { Text(text); }
  Keys& Text(std::string_view text) {
    // The cast matters for characters from 0x80 up, which are negative where char is signed.
    for (char ch : text) Codes.push_back(CharKey(static_cast<uint8_t>(ch)));
    return *this;
  }
  // Returns the object itself so that calls can be chained. In the tables it is a temporary,
  // copied into the case before the expression ends.
  Keys& Key(KeyCode k) {
    Codes.push_back(k);
    return *this;
  }
};

// Gives key codes in hex for failure messages, since many keys have no character to print.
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
  void SetUp() override { InitCrt(Crt, Backend); }

  // Adds to the keys already queued, so a test may call it several times before one prompt.
  void Script(const Keys& keys) {
    for (KeyCode k : keys.Codes) Backend.Script(k);
  }

  // The cells of one row from col, count wide.
  std::string Text(int row, int col, int count) const {
    // Rows and columns count from 1 as on the screen, while the string counts from 0.
    return Crt.Screen.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(count));
  }

  // Records the screen each time a prompt reads a key.
  void RecordScreens() {
    // Puts a recorder in front of the normal key reader. The copy is made before the key is
    // fetched, so Seen[0] shows the prompt before any key and Seen[n] shows it after n keys have
    // taken effect.
    Crt.KeySource = [this](ui::Crt& c) {
      Seen.push_back(c.Screen);
      return ReadKeyFromBackend(c);
    };
  }

  MemoryBackend Backend;
  // The type is written ui::Crt because the member of the same name hides it inside the class.
  ui::Crt Crt;
  std::vector<Screen> Seen;
};

// ---- Text prompt: editing ----

struct TextCase {
  const char* Name;
  std::string Start;
  int MaxLength;
  ui::Keys Keys;  // Enter or Esc is added by the case's expectation
  std::string Expected;
};

class ReadStringEdit : public PromptTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReadStringEdit, GivesTheEditedText) {
  const TextCase& c = GetParam();
  Keys keys = c.Keys;
  keys.Key(kKeyEnter);
  Script(keys);
  std::string text = c.Start;
  // Starts with the opposite of the expected result, so the check fails if the prompt leaves it
  // alone.
  bool escaped = true;
  // After the prompt text come row, column and maximum length, then the attributes of the prompt,
  // the field and control characters within it.
  ReadString(Crt, "File:", 1, 1, c.MaxLength, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_FALSE(escaped);
  EXPECT_EQ(text, c.Expected) << c.Name << " keys " << Printable(keys.Codes);
  // Nothing left over means that no earlier key ended the prompt before Enter.
  EXPECT_EQ(Backend.ScriptLeft(), 0u);
}

// A prefix: the key after it selects the command, either as a plain letter or together with Ctrl.
const KeyCode kCtrlQ = CtrlKey('Q');

// Each row gives a name, the start text, the length limit, the keys and the result. Editing starts
// in overtype with the cursor behind the text, and a character typed as the very first key
// replaces the whole text, so rows that edit in place begin with another key. For example, in "one
// two three" Ctrl-Left goes to the t of "three", Ctrl-A to the t of "two", and X overtypes it:
// "one Xwo three".
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadStringEdit,
    ::testing::Values(
        TextCase{"first character replaces the default", "OLD.TXT", 79, Keys("new"), "new"},
        TextCase{"editing key first keeps the default", "OLD.TXT", 79, Keys().Key(kKeyBackspace).Text("S"), "OLD.TXS"},
        TextCase{"Enter alone keeps the default", "OLD.TXT", 79, Keys(), "OLD.TXT"},
        TextCase{"overtype from Home", "OLD.TXT", 79, Keys().Key(kKeyHome).Text("N"), "NLD.TXT"},
        TextCase{"Ins switches to insert", "OLD.TXT", 79, Keys().Key(kKeyHome).Key(kKeyIns).Text("N"), "NOLD.TXT"},
        TextCase{"Ctrl-V switches to insert", "ab", 79, Keys().Key(CtrlKey('S')).Key(CtrlKey('V')).Text("X"), "aXb"},
        TextCase{"leading and trailing blanks removed", "", 79, Keys("  a b  "), "a b"},
        TextCase{"blanks only give an empty answer", "x", 79, Keys("   "), ""},
        TextCase{"at most max_length characters", "", 5, Keys("abcdefg"), "abcde"},
        TextCase{"a full text refuses insertion", "abcde", 5,
                 Keys().Key(kKeyHome).Key(kKeyIns).Text("X").Key(kKeyEnd).Text("Y"), "abcde"},
        TextCase{"a full text still allows overtype", "abcde", 5, Keys().Key(kKeyHome).Text("XY"), "XYcde"},
        TextCase{"a longer default is cut to max_length", "abcdefgh", 4, Keys(), "abcd"},
        TextCase{"Ctrl-H and Ctrl-Backspace delete left", "abcd", 79, Keys().Key(CtrlKey('H')).Key(kKeyCtrlBackspace),
                 "ab"},
        TextCase{"Del and Ctrl-G delete at the cursor", "abcd", 79, Keys().Key(kKeyHome).Key(kKeyDel).Key(CtrlKey('G')),
                 "cd"},
        TextCase{
            "Left and Ctrl-S, Right and Ctrl-D", "abcd", 79,
            Keys().Key(kKeyLeft).Key(CtrlKey('S')).Key(kKeyLeft).Key(kKeyRight).Key(CtrlKey('D')).Key(kKeyBackspace),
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
        TextCase{"Ctrl-T deletes the word and its blanks", "one two three", 79, Keys().Key(kKeyHome).Key(CtrlKey('T')),
                 "two three"},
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
        TextCase{"Ctrl-P takes a control character", "", 79, Keys().Key(CtrlKey('P')).Key(kKeyTab).Text("x"), "\tx"},
        TextCase{"other keys do nothing", "ab", 79, Keys().Key(kKeyF1).Key(kKeyUp).Key(kKeyTab).Key(kMouseLeft),
                 "ab"}));

struct OptionCase {
  const char* Name;
  PromptOptions Options;
  ui::Keys Keys;
  std::string Expected;
};

class ReadStringOptions : public PromptTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(ReadStringOptions, ShapeTheEdit) {
  const OptionCase& c = GetParam();
  // Has to be set before the call, since the options are a field of Crt and not a parameter.
  Crt.PromptOptions = c.Options;
  Keys keys = c.Keys;
  Script(keys.Key(kKeyEnter));
  // The expected results in the table all build on this start text.
  std::string text = "abc";
  bool escaped = true;
  ReadString(Crt, "", 1, 1, 10, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(text, c.Expected) << c.Name;
}

// Gives the default options with some of them changed, so a table row names just what it is about.
// The lambdas passed in capture nothing and therefore convert to a plain function pointer.
PromptOptions With(void (*change)(PromptOptions&)) {
  PromptOptions o;
  change(o);
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Options, ReadStringOptions,
    ::testing::Values(OptionCase{"defaults: first character clears", PromptOptions{}, Keys("x"), "x"},
                      OptionCase{"no clear: appends at the end",
                                 With([](PromptOptions& o) { o.ClearOnFirstChar = false; }), Keys("x"), "abcx"},
                      OptionCase{"no clear, cursor at start: overtypes the first", With([](PromptOptions& o) {
                                   o.ClearOnFirstChar = false;
                                   // With the cursor on the a, overtype replaces it and gives
                                   // "xbc".
                                   o.CursorAtEnd = false;
                                 }),
                                 Keys("x"), "xbc"},
                      OptionCase{"no clear, insert mode, cursor at start", With([](PromptOptions& o) {
                                   o.ClearOnFirstChar = false;
                                   o.CursorAtEnd = false;
                                   // The same position in insert mode pushes the a to the right
                                   // and gives "xabc".
                                   o.StartInOvertype = false;
                                 }),
                                 Keys("x"), "xabc"},
                      OptionCase{"upper case: typed letters only", With([](PromptOptions& o) {
                                   // What is typed is converted, including letters above 0x7F such
                                   // as 0x82 to 0x90, but the "abc" already there keeps its lower
                                   // case.
                                   o.ForceUpperCase = true;
                                   o.ClearOnFirstChar = false;
                                 }),
                                 Keys("d1\x82\x87\xA4"), "abcD1\x90\x80\xA5"},
                      OptionCase{"clearing happens only on the first key",
                                 With([](PromptOptions& o) { o.ClearOnFirstChar = true; }),
                                 Keys().Key(kKeyLeft).Text("x"), "abx"}));

TEST_F(PromptTest, TextEscapeLeavesTheTextAndRedrawsIt) {
  // The right mouse button cancels just as Esc does.
  const KeyCode cancels[] = {kKeyEsc, kMouseRight};
  for (KeyCode cancel : cancels) {
    // Changes both ends of the text before cancelling, so an answer that kept any of the edits
    // would differ from the start text.
    Script(Keys().Key(kKeyBackspace).Text("zzz").Key(kKeyHome).Key(kKeyDel).Key(cancel));
    std::string text = "LETTER.TXT";
    bool escaped = false;
    ReadString(Crt, "File:", 3, 2, 79, 0x0F, 0x4E, 0x70, escaped, text);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(text, "LETTER.TXT");
    // The edit was twelve characters long at its peak, "LETTER.TXzzz". The two blanks at the end
    // show that the remains beyond the ten restored characters are erased.
    EXPECT_EQ(Text(3, 2, 17), "File:LETTER.TXT  ");
  }
}

TEST_F(PromptTest, TextDrawsPromptAndFieldInTheirAttributes) {
  Crt.PromptOptions.FieldWidth = 8;
  Script(Keys().Key(kKeyEnter));
  // The Tab has code 9 and is drawn as the letter 0x40 above it, I, in the control attribute; the
  // text itself keeps the Tab.
  std::string text = "A\tB";
  bool escaped = true;
  ReadString(Crt, "Name:", 5, 10, 20, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(Text(5, 10, 14), "Name:AIB      ");
  // The attributes are indexed from 0, so column 10 is index 9. The field starts at index 14 and
  // its eight cells end at 21.
  auto attrs = Crt.Screen.RowAttrs(5);
  EXPECT_EQ(attrs[9], 0x0F);   // prompt
  EXPECT_EQ(attrs[14], 0x4E);  // 'A'
  EXPECT_EQ(attrs[15], 0x70);  // the Tab shown as 'I'
  EXPECT_EQ(attrs[16], 0x4E);  // 'B'
  EXPECT_EQ(attrs[21], 0x4E);  // padding, last cell of the field
  EXPECT_EQ(attrs[22], 0x07);  // the field stops at its width
}

TEST_F(PromptTest, LongTextScrollsInTheField) {
  Crt.PromptOptions.FieldWidth = 30;
  const std::string long_text = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40
  Script(Keys().Text(long_text).Key(kKeyEnter));
  std::string text;
  bool escaped = true;
  ReadString(Crt, "File:", 1, 1, 200, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(text, long_text);
  // While Enter was awaited: the last 29 characters and the cursor on the blank after them.
  const Screen& shown = Backend.Shown();
  // The field starts in column 6, after the five characters of the prompt. One of its 30 cells is
  // kept for the cursor, so 29 characters fit and the first 11 of the 40 are scrolled out.
  EXPECT_EQ(shown.RowText(1).substr(5, 31), long_text.substr(11) + "  ");
  EXPECT_EQ(shown.CursorCol, 6 + 29);
  EXPECT_EQ(shown.CursorRow, 1);

  // The text of the first run is now the default. End comes first and keeps it, Home scrolls back
  // to the start, and Right leaves the cursor on the second cell, column 7.
  Script(Keys().Key(kKeyEnd).Key(kKeyHome).Key(kKeyRight).Key(kKeyEnter));
  ReadString(Crt, "File:", 1, 1, 200, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(Backend.Shown().RowText(1).substr(5, 30), long_text.substr(0, 30));
  EXPECT_EQ(Backend.Shown().CursorCol, 7);
}

TEST_F(PromptTest, FullFieldShowsAllOfItselfWithTheCursorJustPast) {
  // The field is exactly as wide as the longest text, so unlike in a scrolling field no cell is
  // kept free and the cursor stands one column after it.
  Crt.PromptOptions.FieldWidth = 5;
  Script(Keys("abcde").Key(kKeyEnter));
  std::string text;
  bool escaped = true;
  ReadString(Crt, ">", 1, 1, 5, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(Backend.Shown().RowText(1).substr(0, 6), ">abcde");
  EXPECT_EQ(Backend.Shown().CursorCol, 7);
}

TEST_F(PromptTest, CursorShapeFollowsModeAndIsRestoredAfterwards) {
  // Sets a position and a shape that the prompt does not use itself, so that restoring them can be
  // seen.
  GotoXY(Crt, 40, 20);
  HiddenCursor(Crt);
  RecordScreens();
  Script(Keys().Key(kKeyIns).Key(kKeyEnter));
  std::string text = "ab";
  bool escaped = true;
  ReadString(Crt, "F:", 2, 3, 10, 0x0F, 0x4E, 0x70, escaped, text);
  // One copy per key: the first before Ins, the second after Ins and before Enter.
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0].CursorShape, CursorShape::Normal);
  // Start column 3, two columns of prompt and two of text put the cursor in column 7.
  EXPECT_EQ(Seen[0].CursorCol, 3 + 2 + 2);
  EXPECT_EQ(Seen[0].CursorRow, 2);
  EXPECT_EQ(Seen[1].CursorShape, CursorShape::Thick);
  EXPECT_EQ(GetCursorShape(Crt), CursorShape::Hidden);
  EXPECT_EQ(WhereXAbs(Crt), 40);
  EXPECT_EQ(WhereYAbs(Crt), 20);
}

// ---- Positions ----

class PromptInWindow : public PromptTest {
 protected:
  void SetUp() override {
    // The base must come first, since displaying the window needs an initialised Crt.
    PromptTest::SetUp();
    // The rectangle includes the frame, so the interior is columns 31 to 69 and rows 10 and 11.
    ASSERT_TRUE(MakeWindow(Window, Rect{30, 9, 70, 12},
                           {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02, .Header = "Save to..."}));
    ASSERT_TRUE(DisplayWindow(Crt, Window));
  }
  ui::Window Window;
};

TEST_F(PromptInWindow, PositionsCountFromTheInteriorWhenWindowRelative) {
  Crt.PromptOptions.WindowRelative = true;
  Script(Keys().Key(kKeyEnter));
  std::string text = "A";
  bool escaped = true;
  // Row 1, column 2 of the interior is row 10, column 32 of the screen. The second call passes the
  // same numbers and must land on row 1, column 2 of the screen itself.
  ReadString(Crt, "File:", 1, 2, 30, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(Text(10, 32, 6), "File:A");

  Crt.PromptOptions.WindowRelative = false;
  Script(Keys().Key(kKeyEnter));
  ReadString(Crt, "File:", 1, 2, 30, 0x0F, 0x4E, 0x70, escaped, text);
  EXPECT_EQ(Text(1, 2, 6), "File:A");
}

TEST_F(PromptInWindow, WideFieldStopsAtTheInteriorEdge) {
  Crt.PromptOptions.WindowRelative = true;
  // No width is given and 200 characters are allowed, so the window has to set the limit: the
  // field runs from column 37, after the prompt, to column 69.
  Crt.PromptOptions.FieldWidth = 0;
  Script(Keys().Key(kKeyEnter));
  std::string text;
  bool escaped = true;
  ReadString(Crt, "File:", 1, 2, 200, 0x0F, 0x4E, 0x70, escaped, text);
  auto attrs = Crt.Screen.RowAttrs(10);
  EXPECT_EQ(attrs[69 - 1], 0x4E);             // last interior column
  // At takes the column first and then the row, the other way round from the prompt calls.
  EXPECT_EQ(Crt.Screen.At(70, 10).Ch, 0xB3);  // the frame is untouched
  EXPECT_EQ(Crt.Screen.At(70, 10).Attr, 0x0E);
}

// ---- Yes/no ----

struct YesNoCase {
  // Y or N in either case makes Enter an answer; with other values Enter is ignored.
  char DefaultChar;
  ui::Keys Keys;
  bool Expected;
};

class YesOrNoKeys : public PromptTest, public ::testing::WithParamInterface<YesNoCase> {};

TEST_P(YesOrNoKeys, Answers) {
  const YesNoCase& c = GetParam();
  Script(c.Keys);
  EXPECT_EQ(YesOrNo(Crt, "Overwrite?", 2, 2, 0x0F, c.DefaultChar), c.Expected)
      << "default '" << c.DefaultChar << "' keys " << Printable(c.Keys.Codes);
  // Together with the result this shows that the ignored keys were read and passed over, and that
  // the last key gave the answer.
  EXPECT_EQ(Backend.ScriptLeft(), 0u);
}

// Esc and the right mouse button do not cancel here, unlike in the text prompt. In the row with
// 'x', Enter and Esc are both passed over and the y answers.
INSTANTIATE_TEST_SUITE_P(
    Keys, YesOrNoKeys,
    ::testing::Values(YesNoCase{'N', Keys().Key(kKeyEnter), false}, YesNoCase{'n', Keys().Key(kKeyEnter), false},
                      YesNoCase{'Y', Keys().Key(kKeyEnter), true}, YesNoCase{'y', Keys().Key(kKeyEnter), true},
                      YesNoCase{'N', Keys().Key(kKeyEsc).Text("y"), true}, YesNoCase{'N', Keys().Text("Y"), true},
                      YesNoCase{'Y', Keys().Text("n"), false},
                      YesNoCase{'Y', Keys().Text("x ").Key(kKeyF1).Key(kMouseLeft).Key(kMouseRight).Text("N"), false},
                      YesNoCase{'x', Keys().Key(kKeyEnter).Key(kKeyEsc).Text("y"), true},
                      YesNoCase{'\0', Keys().Key(kKeyEnter).Text("n"), false}));

TEST_F(PromptTest, YesOrNoShowsTheDefaultAndWaitsOnTheBlankAfterIt) {
  // A position away from the prompt, checked again at the end to show that the cursor is put back.
  GotoXY(Crt, 9, 9);
  Script(Keys("n"));
  EXPECT_FALSE(YesOrNo(Crt, "File already exists. Overwrite?", 4, 3, 0x1F, 'n'));
  // The default was passed as a small n but is shown as a capital.
  const std::string shown = "File already exists. Overwrite? [N] ";
  EXPECT_EQ(Text(4, 3, static_cast<int>(shown.size()) + 1), shown + " ");
  EXPECT_EQ(Crt.Screen.At(3, 4).Attr, 0x1F);
  // The text is 36 columns long from column 3, so the cursor waits in column 39. It is read from
  // the backend because Crt has its old position back by now.
  EXPECT_EQ(Backend.Shown().CursorCol, 3 + static_cast<int>(shown.size()));
  EXPECT_EQ(Backend.Shown().CursorRow, 4);
  EXPECT_EQ(Backend.Shown().CursorShape, CursorShape::Normal);
  EXPECT_EQ(WhereXAbs(Crt), 9);
  EXPECT_EQ(WhereYAbs(Crt), 9);
}

TEST_F(PromptTest, YesOrNoWithoutDefaultShowsNoBrackets) {
  Script(Keys("y"));
  // Q is neither yes nor no, so there is no default to show and the cursor follows the question
  // directly, in column 6.
  EXPECT_TRUE(YesOrNo(Crt, "Sure?", 1, 1, 0x0F, 'Q'));
  EXPECT_EQ(Text(1, 1, 8), "Sure?   ");
  EXPECT_EQ(Backend.Shown().CursorCol, 6);
}

// ---- Number prompt ----

class SetPagePrompt : public PromptTest {
 protected:
  void SetUp() override {
    PromptTest::SetUp();
    ASSERT_TRUE(MakeWindow(Window, Rect{40, 9, 65, 11},
                           {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02, .Header = " Set Page Length "}));
    ASSERT_TRUE(DisplayWindow(Crt, Window));
    // From here on, the positions passed to the prompt count from the window's interior, columns
    // 41 to 64 of row 10.
    Crt.PromptOptions.WindowRelative = true;
  }
  void Run(const Keys& keys) {
    Script(keys);
    // Column 3 of the interior is screen column 43. The prompt takes 16 columns, so the field of
    // width 2 covers columns 59 and 60.
    ReadInteger(Crt, "Length (50-66): ", 1, 3, 2, 0x0F, 0x4E, 50, 66, Escaped, PageLength);
  }
  ui::Window Window;
  bool Escaped = false;
  int16_t PageLength = 55;
};

TEST_F(SetPagePrompt, ShowsTheValueInTheWindow) {
  RecordScreens();
  Run(Keys().Key(kKeyEnter));
  ASSERT_FALSE(Seen.empty());
  // Index 42 is column 43, and 18 characters cover the prompt and both digits.
  EXPECT_EQ(Seen[0].RowText(10).substr(42, 18), "Length (50-66): 55");
  EXPECT_EQ(Seen[0].At(59, 10).Attr, 0x4E);
  EXPECT_EQ(Seen[0].CursorCol, 61);
  EXPECT_FALSE(Escaped);
  EXPECT_EQ(PageLength, 55);
}

struct NumberCase {
  ui::Keys Keys;
  // The value afterwards; when the prompt is escaped, this is the 55 it started with.
  int16_t Expected;
  bool Escaped;
  // One for each Enter that was refused.
  int Bells;
};

class SetPageKeys : public SetPagePrompt, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(SetPageKeys, InsistsOnTheRange) {
  const NumberCase& c = GetParam();
  Run(c.Keys);
  EXPECT_EQ(PageLength, c.Expected) << Printable(c.Keys.Codes);
  EXPECT_EQ(Escaped, c.Escaped);
  EXPECT_EQ(Backend.Bells(), c.Bells);
  EXPECT_EQ(Backend.ScriptLeft(), 0u);
}

// A refused entry stays in the field, and the next key decides as it does at the start: after "70"
// typing 66 replaces it, while after Backspace left a single 5, End keeps that and 8 makes it 58.
// "-" and then "5" are both refused, which gives two bells before Esc.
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
  EXPECT_TRUE(Escaped);
  // The 6 had already replaced the value in the field, so 55 must have been drawn again.
  EXPECT_EQ(Text(10, 59, 2), "55");
}

struct RangeCase {
  int Lowest, Highest;
  std::string Typed;
  bool Accepted;
  // Looked at for accepted input; a refused one must leave the start value of 1.
  int16_t Value;
};

class NumberRange : public PromptTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(NumberRange, AcceptsWholeNumbersInRange) {
  const RangeCase& c = GetParam();
  Script(Keys(c.Typed).Key(kKeyEnter));
  // After a refusal the prompt goes on asking, so it needs a further key that ends it.
  if (!c.Accepted) Script(Keys().Key(kKeyEsc));
  bool escaped = false;
  int16_t value = 1;
  ReadInteger(Crt, "N:", 1, 1, 7, 0x0F, 0x4E, c.Lowest, c.Highest, escaped, value);
  EXPECT_EQ(!escaped, c.Accepted) << "'" << c.Typed << "' in " << c.Lowest << ".." << c.Highest;
  EXPECT_EQ(value, c.Accepted ? c.Value : 1);
  // The prompt and its field are narrow enough here for a refusal to sound the bell and not show
  // the message.
  EXPECT_EQ(Backend.Bells(), c.Accepted ? 0 : 1);
}

// Equal bounds mean no bounds: with 7 and 7 even -5 is accepted, and with 0 and 0 the limits are
// those of a 16-bit integer. Blanks around the number are allowed, but not inside it.
INSTANTIATE_TEST_SUITE_P(Values, NumberRange,
                         ::testing::Values(RangeCase{0, 0, "-32768", true, -32768},
                                           RangeCase{0, 0, "32767", true, 32767}, RangeCase{0, 0, "32768", false, 0},
                                           RangeCase{0, 0, "-32769", false, 0}, RangeCase{7, 7, "-5", true, -5},
                                           RangeCase{-10, 10, " -10  ", true, -10}, RangeCase{-10, 10, "-11", false, 0},
                                           RangeCase{-10, 10, "1 2", false, 0}, RangeCase{-10, 10, "5-", false, 0},
                                           RangeCase{-10, 10, "--1", false, 0}, RangeCase{-10, 10, "   ", false, 0},
                                           RangeCase{-10, 10, "4x", true, 4}));

TEST_F(PromptTest, WidePromptShowsTheMessageInsteadOfTheBell) {
  // 23 + 10 + 1 = 34 columns: wider than the bell's limit.
  const std::string prompt = "Number of copies (1-9):";
  RecordScreens();
  Script(Keys("12").Key(kKeyEnter).Text("7").Text("3").Key(kKeyEnter));
  bool escaped = true;
  int16_t value = 1;
  // The dots make visible which cells of the row the prompt and the message touch.
  FastWrite(Crt, std::string(40, '.'), 3, 1, 0x07);
  ReadInteger(Crt, prompt, 3, 5, 10, 0x0F, 0x4E, 1, 9, escaped, value);
  EXPECT_FALSE(escaped);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(Backend.Bells(), 0);
  // Six keys give six copies. Index 3 was taken after 1, 2 and Enter, index 4 after the 7.
  ASSERT_EQ(Seen.size(), 6u);
  // The key after Enter is read with the message standing over prompt and field.
  const Screen& waiting = Seen[3];
  // The message has 32 characters and is padded to the 34 columns from 5 to 38.
  EXPECT_EQ(waiting.RowText(3).substr(4, 34), "Invalid number. Press any key...  ");
  EXPECT_EQ(waiting.At(5, 3).Attr, 0x4E);
  EXPECT_EQ(waiting.At(38, 3).Attr, 0x4E);
  EXPECT_EQ(waiting.At(39, 3).Ch, '.');  // nothing beyond that width
  // Then the prompt and the field come back for a new edit; the key was only a key.
  const Screen& again = Seen[4];
  // Prompt and field end in column 37; the dot in column 38, which the padding had covered, is
  // back as well.
  EXPECT_EQ(again.RowText(3).substr(4, 34), prompt + "12        .");
  EXPECT_EQ(again.At(5, 3).Attr, 0x0F);
  // The 7 ended the message and was not entered; the 3 then replaced the refused 12, as a first
  // character does.
  EXPECT_EQ(Text(3, 28, 10), "3         ");
}

TEST_F(PromptTest, BellUpToThirtyTwoColumnsMessageBeyond) {
  struct Case {
    int PromptLength;
    int Bells;
  };
  // The extra column is the one for the cursor after the field: 29 + 2 + 1 = 32 still rings, 30 +
  // 2 + 1 = 33 shows the message.
  for (Case c : {Case{29, 1}, Case{30, 0}}) {  // with a width of 2: 32 and 33 columns
    // A new backend for each case starts with no bells counted and no keys queued.
    MemoryBackend fresh;
    InitCrt(Crt, fresh);
    // 9 lies just above the highest value, 8, so Enter is refused.
    fresh.Script({CharKey('9'), kKeyEnter});
    if (c.Bells == 0) fresh.Script(kKeyEnter);  // the key that ends the message
    // Ends the prompt, which would otherwise keep asking for a valid number.
    fresh.Script(kKeyEsc);
    bool escaped = false;
    int16_t value = 5;
    ReadInteger(Crt, std::string(static_cast<size_t>(c.PromptLength), 'p'), 1, 1, 2, 0x0F, 0x4E, 1, 8, escaped, value);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(fresh.Bells(), c.Bells) << c.PromptLength;
    EXPECT_EQ(fresh.ScriptLeft(), 0u);
  }
}

}  // namespace
}  // namespace ui
