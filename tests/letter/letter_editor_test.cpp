/*
 * Drives the letter editor with scripted keys on an in-memory display, then checks the letter's
 * text, the saved file and the screens that were shown. A fixture joins screen, menu and letter
 * and points the letter at a temporary directory. Keys are queued first and the editor then runs
 * until one of them makes it return, so a script has to end with a key that leaves the editor. The
 * backend keeps the screens seen at key waits and timed pauses, and the tests look there for
 * messages already gone when the editor returns.
 */
#include "letter/letter_editor.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "letter/status_line.h"
#include "shell/help_display.h"
#include "shell/menu_tree.h"
#include "temp_dir.h"
#include "ui/memory_backend.h"

namespace {

using ui::KeyCode;

// The low byte is the control character, which is the letter's place in the alphabet: K is the
// 11th, so 0x0B.
constexpr KeyCode kCtrlK = 0x250B, kCtrlS = 0x1F13, kCtrlX = 0x2D18;

// A short text is filled with blanks to the screen's width and a longer one is cut, so a
// comparison covers the whole row, remains of an earlier message included.
std::string Padded(std::string text) {
  text.resize(ui::kScreenCols, ' ');
  return text;
}

struct LetterFixture {
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;
  testing_support::TempDir Temp{"inkpost-editor"};
  // Without the trailing '/'.
  const std::string Dir = Temp.Path().substr(0, Temp.Path().size() - 1);

  // The directory and file name are set after SetUpLetterEditor, so that nothing it does can
  // replace the test's own.
  explicit LetterFixture(bool color = true) : Backend(color) {
    ui::InitCrt(Crt, Backend);
    Shell.MonochromeFlag = !color;
    BuildMenu(Shell);
    SetUpLetterEditor(Crt, Shell, Letter);
    Letter.WorkDirectory = Temp.Path();
    Letter.LetterFileName = Dir + "/LETTER.TXT";
  }

  // The end mark goes right behind the text, so the text must be shorter than the buffer.
  // Attaching comes last, when the buffer is complete.
  void Load(std::string_view text) {
    std::copy(text.begin(), text.end(), Letter.LetterBuffer.begin());
    Letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(Letter.LetterMemo, Letter.LetterBuffer.data(), Letter.LetterBufferSize);
  }

  // A key left in the script means that the editor returned earlier than the test meant it to.
  void Edit(std::initializer_list<KeyCode> keys) {
    Backend.Script(keys);
    EditLetter(Crt, Shell, Letter);
    EXPECT_EQ(Backend.ScriptLeft(), 0u);
  }

  // The memo's text includes its end mark, which is cut off here.
  std::string Text() const {
    const std::string_view t = ui::MemoText(Letter.LetterMemo);
    return std::string(t.substr(0, t.size() - 1));
  }

  // Gives the raw bytes, end mark included. A file that was never written reads as an empty
  // string.
  std::string File() const {
    std::ifstream in(Letter.LetterFileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST(LetterEditorSetUp, MemoSettingsByDisplay) {
  for (bool color : {true, false}) {
    LetterFixture f(color);
    const ui::Memo& m = f.Letter.LetterMemo;
    EXPECT_EQ(f.Letter.LetterBufferSize, 65521);
    EXPECT_EQ(f.Letter.LetterBuffer.size(), 65521u);
    EXPECT_EQ(m.Buffer, f.Letter.LetterBuffer.data());
    EXPECT_EQ(ui::MemoText(m), "\x1A");
    EXPECT_EQ(m.LineCount, 1);
    EXPECT_EQ(m.TextAttr, color ? 0x0A : 0x07);
    EXPECT_EQ(m.CtrlAttr, color ? 0x1C : 0x0F);
    EXPECT_EQ((ui::Rect{m.Left, m.Top, m.Right, m.Bottom}), (ui::Rect{1, 4, 80, 25}));
    EXPECT_EQ(m.RightMargin, 78);
    EXPECT_EQ(m.MaxLines, 0x7FFF);
    EXPECT_EQ(m.TabSize, 8);
    EXPECT_TRUE(m.Insert && m.AutoIndent && m.WordWrap && m.Mouse);
    EXPECT_FALSE(m.Modified);
    EXPECT_EQ(f.Crt.Screen.RowText(kStatusRow), std::string(80, ' '));
    for (uint8_t a : f.Crt.Screen.RowAttrs(kStatusRow)) EXPECT_EQ(a, color ? 0x1F : 0x70);
    // F1 is the program's help command, not the editor's own.
    const auto f1 = std::find_if(m.Commands.begin(), m.Commands.end(),
                                 [](const ui::MemoBinding& b) { return b.KeyCount == 1 && b.First == ui::kKeyF1; });
    // Stops the test here if there is no such binding, since the next line dereferences the
    // iterator.
    ASSERT_NE(f1, m.Commands.end());
    EXPECT_EQ(f1->Command, 37);
  }
}

TEST(LetterEditorStatus, FreeSpaceOfEmptyAndFullLetters) {
  // Fills the letter to exactly 65,518 bytes: 909 lines of 72 bytes make 65,448, one more would
  // pass the limit, and 70 y's take up the rest.
  std::string full;
  while (full.size() + 72 <= 65518) full += std::string(70, 'x') + "\r\n";
  full += std::string(65518 - full.size(), 'y');
  struct Case {
    std::string Text;
    const char* Percent;
  };
  const Case cases[] = {{"", " 99"}, {full, "  0"}};
  for (const Case& c : cases) {
    LetterFixture f;
    f.Load(c.Text);
    f.Edit({ui::kKeyEsc});
    // The first wait comes before Esc is read, so this is the status line of the letter as loaded.
    const std::string row = f.Backend.ShownAtWaits().at(0).RowText(kStatusRow);
    EXPECT_EQ(row.substr(0, 18), "Line:1     Col:1  ");
    EXPECT_EQ(row.substr(19, 9), std::string(c.Percent) + "% Free");
    EXPECT_EQ(row.substr(71, 9), "Unchanged");
  }
}

TEST(LetterEditorErrors, MessagesWaitForAFreshKey) {
  struct Case {
    uint8_t Code;
    const char* Message;
  };
  const Case cases[] = {
      {1, "Edit buffer is full"},
      {2, "Line too long, carriage return inserted"},
      {3, "Limit on number of lines has been reached"},
      {4, "Limit on number of lines has been exceeded"},
      {9, "Unknown error"},
  };
  for (const Case& c : cases) {
    LetterFixture f;
    // The key typed before the message is dropped; a fresh one ends it.
    f.Backend.TypeAhead({ui::CharKey('q')});
    // If the waiting 'q' ended the message, this 'k' would stay in the script and the count below
    // would be 1.
    f.Backend.Script(ui::CharKey('k'));
    f.Letter.LetterMemo.ErrorRoutine(f.Crt, c.Code);
    EXPECT_EQ(f.Backend.ScriptLeft(), 0u) << c.Message;
    const ui::Screen& shown = f.Backend.ShownAtWaits().back();
    EXPECT_EQ(shown.RowText(1), Padded(std::string(c.Message) + ". Press any key...")) << c.Message;
    for (uint8_t a : shown.RowAttrs(1)) EXPECT_EQ(a, 0x0F);
    EXPECT_EQ(f.Crt.Screen.RowText(1), std::string(80, ' '));
  }
}

TEST(LetterEditorErrors, LongLoadedLineIsBrokenWithItsMessage) {
  LetterFixture f;
  f.Load("top\r\n" + std::string(200, 'w'));
  // The first wait takes Down, and moving onto the long line raises the message. The space answers
  // that message and is not typed into the text, so the 200 characters come back as 127 and 73.
  f.Edit({ui::kKeyDown, ui::CharKey(' '), ui::kKeyEsc});
  EXPECT_EQ(f.Backend.ShownAtWaits().at(1).RowText(1),
            Padded("Line too long, carriage return inserted. Press any key..."));
  EXPECT_EQ(f.Text(), "top\r\n" + std::string(127, 'w') + "\r\n" + std::string(73, 'w'));
}

TEST(LetterEditorLeave, EscShowsTheModifiedMessageOnlyWithChanges) {
  for (bool change : {false, true}) {
    LetterFixture f;
    // Queued before Edit adds Esc, so the editor reads the word first and then leaves.
    if (change) f.Backend.ScriptText("Dear");
    f.Edit({ui::kKeyEsc});
    const auto& sleeps = f.Backend.Sleeps();
    if (!change) {
      EXPECT_TRUE(sleeps.empty());
      continue;
    }
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0].Ms, 2000);
    EXPECT_EQ(sleeps[0].Screen.RowText(1), Padded("File was modified - save when you can."));
    EXPECT_EQ(f.Text(), "Dear");
    EXPECT_EQ(f.Crt.Screen.RowText(kStatusRow).substr(0, 3), "V01");
    // The 17 columns compared hold 8 of label and 9 of name, which is why the name lacks its last
    // T here.
    EXPECT_EQ(f.Crt.Screen.RowText(kStatusRow).substr(39, 17), "File:   LETTER.TX");
  }
}

TEST(LetterEditorLeave, AltKeysSelectTheMenuItemWithoutTheMessage) {
  struct Case {
    KeyCode Key;
    int BarItem;  // Address, Write, Save, Load, Quit
  };
  const Case cases[] = {{ui::kKeyAltA, 0}, {ui::kKeyAltS, 2}, {ui::kKeyAltL, 3}, {ui::kKeyAltQ, 4}};
  for (const Case& c : cases) {
    LetterFixture f;
    f.Edit({ui::CharKey('x'), c.Key});
    EXPECT_EQ(f.Shell.Menu.Levels[0].Highlighted, c.BarItem) << c.Key;
    EXPECT_TRUE(f.Backend.Sleeps().empty()) << c.Key;
    EXPECT_TRUE(f.Letter.LetterMemo.Modified);
  }
}

TEST(LetterEditorHelp, F1ShowsTopic20AndEditingGoesOn) {
  LetterFixture f;
  std::vector<uint16_t> topics;
  std::string row_while_shown;
  uint8_t attr_while_shown = 0;
  // Stands in for the help display and notes the screen at the moment of the call, because row 1
  // is blank again once the editor has returned.
  f.Shell.ShowTopic = [&](ui::Crt& c, uint16_t topic, std::string_view) {
    topics.push_back(topic);
    row_while_shown = c.Screen.RowText(1);
    attr_while_shown = c.Screen.At(1, 1).Attr;
    return false;  // even a topic that cannot be shown does not beep here
  };
  f.Edit({ui::kKeyF1, ui::kKeyEsc});
  EXPECT_EQ(topics, std::vector<uint16_t>{20});
  EXPECT_EQ(row_while_shown, std::string(HelpKeyLine));
  EXPECT_EQ(attr_while_shown, kHelpKeyLineAttr);
  EXPECT_EQ(f.Crt.Screen.RowText(1), std::string(80, ' '));
  EXPECT_TRUE(f.Backend.Beeps().empty());
}

TEST(LetterEditorSave, SaveKeysWriteTheFile) {
  struct Case {
    std::initializer_list<KeyCode> Save;
    bool GoesOn;
  };
  const Case cases[] = {
      {{kCtrlK, kCtrlS}, true},
      {{ui::kKeyF2}, true},
      {{kCtrlK, kCtrlX}, false},
      {{ui::kKeyCtrlF2}, false},
  };
  for (const Case& c : cases) {
    LetterFixture f;
    f.Backend.ScriptText("Hi  ");
    f.Backend.Script(c.Save);
    // After a save that stays in the editor, the '!' shows that typing still works and makes the
    // letter modified again. The two saves that leave get no further keys.
    if (c.GoesOn) f.Backend.Script({ui::CharKey('!'), ui::kKeyEsc});
    EditLetter(f.Crt, f.Shell, f.Letter);
    EXPECT_EQ(f.Backend.ScriptLeft(), 0u);
    EXPECT_EQ(f.File(), "Hi\x1A");
    // Saving stored the line without its blanks; editing went on at the same column.
    EXPECT_EQ(f.Text(), c.GoesOn ? "Hi  !" : "Hi");
    EXPECT_EQ(f.Letter.LetterMemo.Modified, c.GoesOn);
  }
}

TEST(LetterEditorResume, ReenteringGoesOnWhereTheCursorWas) {
  LetterFixture f;
  f.Load("ab\r\ncd");
  f.Edit({ui::kKeyDown, ui::kKeyRight, ui::kKeyEsc});
  // The X lands between c and d, so both line and column were kept. F2 saves before Esc, so
  // nothing unsaved is left to report.
  f.Edit({ui::CharKey('X'), ui::kKeyF2, ui::kKeyEsc});
  EXPECT_EQ(f.Text(), "ab\r\ncXd");
}

TEST(LetterEditorResume, EmptyNameStartsTheScratchLetter) {
  LetterFixture f;
  f.Letter.LetterFileName.clear();
  f.Edit({ui::kKeyEsc});
  EXPECT_EQ(f.Letter.LetterFileName, f.Dir + "/INKPO.TMP");
}

}  // namespace
