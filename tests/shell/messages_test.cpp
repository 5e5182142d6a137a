/*
 * Covers the messages on the top line and on the prompt line: how they are laid out, how long they
 * stay, and what they leave behind. Screens seen during a message come from the backend, from
 * Sleeps() for timed ones and Shown() for those that wait for a key, while Crt.Screen gives the
 * state after the call. SetUpScreen runs after InitCrt because the prompt line takes its colour
 * from Shell.
 */
#include "shell/messages.h"

#include <gtest/gtest.h>

#include "shell/screen_setup.h"
#include "ui/memory_backend.h"
#include "ui/window.h"

namespace {

struct MessagesTest : ::testing::Test {
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  void SetUp() override {
    ui::InitCrt(Crt, Backend);
    SetUpScreen(Shell, Crt);
  }
};

TEST_F(MessagesTest, TimedMessageIsShownForItsTimeAndStays) {
  ShowTimedMessage(Crt, "File was modified - save when you can.", 2000);
  ASSERT_EQ(Backend.Sleeps().size(), 1u);
  EXPECT_EQ(Backend.Sleeps()[0].Ms, 2000);
  const ui::Screen& shown = Backend.Sleeps()[0].Screen;
  // The text has 38 characters, so 42 blanks fill the row to 80 and the old contents are covered
  // to the end.
  EXPECT_EQ(shown.RowText(1), std::string("File was modified - save when you can.") + std::string(42, ' '));
  for (uint8_t a : shown.RowAttrs(1)) EXPECT_EQ(a, kMessageAttr);
  // The cursor stands one column after the text: column n + 2.
  EXPECT_EQ(Crt.Screen.CursorCol, 40);
  EXPECT_EQ(Crt.Screen.CursorRow, 1);
  EXPECT_EQ(Crt.Screen.RowText(1), shown.RowText(1));
}

// Characters left out are told on the message line for the time of a timed
// message; the line and the cursor are then as they were, and no key is read.
TEST_F(MessagesTest, LeftOutCharactersAreToldAndTheMessageLineComesBack) {
  EXPECT_EQ(LeftOutMessage(1), "1 character the PC character set lacks was left out.");
  EXPECT_EQ(LeftOutMessage(3), "3 characters the PC character set lacks were left out.");
  // Letters and a colour unlike a message's, so that both characters and attributes prove the line
  // was put back.
  ui::FastWrite(Crt, std::string(80, 'h'), kMessageRow, 1, 0x0C);
  const std::string before = Crt.Screen.RowText(kMessageRow);
  ui::GotoXY(Crt, 12, 9);
  Backend.Script('x');
  TellLeftOut(Crt, 2);
  ASSERT_EQ(Backend.Sleeps().size(), 1u);
  EXPECT_EQ(Backend.Sleeps()[0].Ms, kTimedMessageMs);
  EXPECT_EQ(Backend.Sleeps()[0].Screen.RowText(kMessageRow),
            std::string("2 characters the PC character set lacks were left out.") + std::string(26, ' '));
  EXPECT_EQ(Crt.Screen.RowText(kMessageRow), before);
  EXPECT_EQ(Crt.Screen.At(1, kMessageRow).Attr, 0x0C);
  EXPECT_EQ(Crt.Screen.CursorCol, 12);
  EXPECT_EQ(Crt.Screen.CursorRow, 9);
  EXPECT_EQ(Backend.ScriptLeft(), 1u);
}

TEST_F(MessagesTest, PromptLineIsCentredIn78Columns) {
  struct Case {
    std::string Text;
    int FirstCol;  // where the text starts
  };
  const Case cases[] = {
      {"0123456789", 36},          // 34 blanks either side
      {std::string(77, 'x'), 2},   // the one spare blank goes right
      {std::string(11, 'y'), 35},  // 67 spare: 33 left, 34 right
      {"", 0},
  };
  for (const Case& c : cases) {
    ShowPromptLine(Crt, Shell, c.Text, kPromptRow);
    const std::string row = Crt.Screen.RowText(kPromptRow);
    std::string expected(78, ' ');
    // FirstCol is a screen column and expected begins at column 2, so column 36 is offset 34. The
    // empty text is skipped because 0 - 2 would become a huge size_t and make replace throw.
    if (!c.Text.empty()) expected.replace(static_cast<size_t>(c.FirstCol - 2), c.Text.size(), c.Text);
    EXPECT_EQ(row.substr(1, 78), expected) << "text of length " << c.Text.size();
    EXPECT_EQ(Crt.Screen.At(2, kPromptRow).Attr, Shell.WindowColor);
    EXPECT_EQ(Crt.Screen.At(79, kPromptRow).Attr, Shell.WindowColor);
  }
}

TEST_F(MessagesTest, PressAnyKeyAppendsItsTextOnlyToShortMessages) {
  // 59 characters is the longest message that gets the 17-character suffix, 76 in all; from 60 on
  // the message stands alone.
  const std::string m59(59, 'a');
  const std::string m60(60, 'b');
  Backend.Script({'x', 'y'});
  // Filled with '#' so that the blank prompt line at the end cannot come from a row that was never
  // written.
  ui::FastWrite(Crt, std::string(80, '#'), kPromptRow, 1, 0x07);
  PressAnyKey(Crt, Shell, m59);
  // The backend still holds the screen last shown while waiting; in Crt.Screen the line is blank
  // again by now.
  std::string shown = Backend.Shown().RowText(kPromptRow);
  EXPECT_NE(shown.find(m59 + " Press any key..."), std::string::npos) << shown;
  PressAnyKey(Crt, Shell, m60);
  shown = Backend.Shown().RowText(kPromptRow);
  EXPECT_NE(shown.find(m60), std::string::npos);
  EXPECT_EQ(shown.find("Press any key"), std::string::npos) << shown;
  // Afterwards the prompt line is blank again from column 2 to 79.
  EXPECT_EQ(Crt.Screen.RowText(kPromptRow).substr(1, 78), std::string(78, ' '));
  ASSERT_EQ(Backend.Beeps().size(), 2u);
  EXPECT_EQ(Backend.Beeps()[0].FrequencyHz, 700);
  EXPECT_EQ(Backend.Beeps()[0].DurationMs, 100);
}

TEST_F(MessagesTest, PressAnyKeyDropsKeysTypedBeforeAndRestoresTheCursor) {
  ui::GotoXY(Crt, 12, 7);
  // A hidden cursor differs from the block shown during the wait, so the shape has to be restored
  // as well as the position.
  ui::HiddenCursor(Crt);
  Backend.TypeAhead({'a', 'b', ui::kKeyEnter});
  Backend.Script({'z', 'q'});
  PressAnyKey(Crt, Shell, "Not a valid abbreviation for a state.");
  // The typed-ahead keys are gone and exactly one fresh key was taken.
  EXPECT_EQ(Backend.ScriptLeft(), 1u);
  // Getting 'q' shows that 'z' was the key taken; the count alone would not tell which.
  EXPECT_EQ(ui::ReadKeyFromBackend(Crt), 'q');
  EXPECT_EQ(Crt.Screen.CursorCol, 12);
  EXPECT_EQ(Crt.Screen.CursorRow, 7);
  EXPECT_EQ(Crt.Screen.CursorShape, ui::CursorShape::Hidden);
}

TEST_F(MessagesTest, PressAnyKeyShowsTheLargeCursorWhileWaiting) {
  Backend.Script({'k'});
  PressAnyKey(Crt, Shell, "Invalid number format.");
  EXPECT_EQ(Backend.Shown().CursorShape, ui::CursorShape::Block);
}

TEST_F(MessagesTest, EntryErrorHookClearsTheScreenOnlyAfterSetUpErrors) {
  // One code from each side of the limit: up to 3 the screen is cleared, above it the screen
  // stays. Each call waits for its own key.
  for (uint8_t code : {uint8_t{1}, uint8_t{8}}) {
    ui::FastWrite(Crt, "keep me", 5, 5, 0x1E);
    Backend.Script({'k'});
    EntryErrorHook(Crt, Shell, code, "Too many edit fields.");
    const bool cleared = Crt.Screen.RowText(5).find("keep me") == std::string::npos;
    EXPECT_EQ(cleared, code <= 3) << "code " << int(code);
    if (code <= 3) {
      // Cleared cells take the current text attribute, not the 0x1E written there before.
      EXPECT_EQ(Crt.Screen.At(5, 5).Attr, Crt.TextAttr);
    }
  }
}

}  // namespace
