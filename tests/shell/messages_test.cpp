#include "shell/messages.h"

#include <gtest/gtest.h>

#include "shell/screen_setup.h"
#include "ui/memory_backend.h"
#include "ui/window.h"

namespace {

struct MessagesTest : ::testing::Test {
  ui::MemoryBackend backend;
  ui::Crt crt;
  ShellState shell;
  void SetUp() override {
    ui::InitCrt(crt, backend);
    SetUpScreen(shell, crt);
  }
};

TEST_F(MessagesTest, TimedMessageIsShownForItsTimeAndStays) {
  ShowTimedMessage(crt, "File was modified - save when you can.", 2000);
  ASSERT_EQ(backend.Sleeps().size(), 1u);
  EXPECT_EQ(backend.Sleeps()[0].ms, 2000);
  const ui::Screen& shown = backend.Sleeps()[0].screen;
  EXPECT_EQ(shown.RowText(1), std::string("File was modified - save when you can.") + std::string(42, ' '));
  for (uint8_t a : shown.RowAttrs(1)) EXPECT_EQ(a, kMessageAttr);
  // The cursor stands one column after the text: column n + 2.
  EXPECT_EQ(crt.screen.cursor_col, 40);
  EXPECT_EQ(crt.screen.cursor_row, 1);
  EXPECT_EQ(crt.screen.RowText(1), shown.RowText(1));
}

TEST_F(MessagesTest, PromptLineIsCentredIn78Columns) {
  struct Case {
    std::string text;
    int first_col;  // where the text starts
  };
  const Case cases[] = {
      {"0123456789", 36},                 // 34 blanks either side
      {std::string(77, 'x'), 2},          // the one spare blank goes right
      {std::string(11, 'y'), 35},         // 67 spare: 33 left, 34 right
      {"", 0},
  };
  for (const Case& c : cases) {
    ShowPromptLine(crt, shell, c.text, kPromptRow);
    const std::string row = crt.screen.RowText(kPromptRow);
    std::string expected(78, ' ');
    if (!c.text.empty()) expected.replace(static_cast<size_t>(c.first_col - 2), c.text.size(), c.text);
    EXPECT_EQ(row.substr(1, 78), expected) << "text of length " << c.text.size();
    EXPECT_EQ(crt.screen.At(2, kPromptRow).attr, shell.WindowColor);
    EXPECT_EQ(crt.screen.At(79, kPromptRow).attr, shell.WindowColor);
  }
}

TEST_F(MessagesTest, PressAnyKeyAppendsItsTextOnlyToShortMessages) {
  const std::string m59(59, 'a');
  const std::string m60(60, 'b');
  backend.Script({'x', 'y'});
  ui::FastWrite(crt, std::string(80, '#'), kPromptRow, 1, 0x07);
  PressAnyKey(crt, shell, m59);
  std::string shown = backend.Shown().RowText(kPromptRow);
  EXPECT_NE(shown.find(m59 + " Press any key..."), std::string::npos) << shown;
  PressAnyKey(crt, shell, m60);
  shown = backend.Shown().RowText(kPromptRow);
  EXPECT_NE(shown.find(m60), std::string::npos);
  EXPECT_EQ(shown.find("Press any key"), std::string::npos) << shown;
  // Afterwards the prompt line is blank again from column 2 to 79.
  EXPECT_EQ(crt.screen.RowText(kPromptRow).substr(1, 78), std::string(78, ' '));
  ASSERT_EQ(backend.Beeps().size(), 2u);
  EXPECT_EQ(backend.Beeps()[0].frequency_hz, 700);
  EXPECT_EQ(backend.Beeps()[0].duration_ms, 100);
}

TEST_F(MessagesTest, PressAnyKeyDropsKeysTypedBeforeAndRestoresTheCursor) {
  ui::GotoXY(crt, 12, 7);
  ui::HiddenCursor(crt);
  backend.TypeAhead({'a', 'b', ui::kKeyEnter});
  backend.Script({'z', 'q'});
  PressAnyKey(crt, shell, "Not a valid abbreviation for a state.");
  // The typed-ahead keys are gone and exactly one fresh key was taken.
  EXPECT_EQ(backend.ScriptLeft(), 1u);
  EXPECT_EQ(ui::ReadKeyFromBackend(crt), 'q');
  EXPECT_EQ(crt.screen.cursor_col, 12);
  EXPECT_EQ(crt.screen.cursor_row, 7);
  EXPECT_EQ(crt.screen.cursor_shape, ui::CursorShape::Hidden);
}

TEST_F(MessagesTest, PressAnyKeyShowsTheLargeCursorWhileWaiting) {
  backend.Script({'k'});
  PressAnyKey(crt, shell, "Invalid number format.");
  EXPECT_EQ(backend.Shown().cursor_shape, ui::CursorShape::Block);
}

TEST_F(MessagesTest, EntryErrorHookClearsTheScreenOnlyAfterSetUpErrors) {
  for (uint8_t code : {uint8_t{1}, uint8_t{8}}) {
    ui::FastWrite(crt, "keep me", 5, 5, 0x1E);
    backend.Script({'k'});
    EntryErrorHook(crt, shell, code, "Too many edit fields.");
    const bool cleared = crt.screen.RowText(5).find("keep me") == std::string::npos;
    EXPECT_EQ(cleared, code <= 3) << "code " << int(code);
    if (code <= 3) {
      EXPECT_EQ(crt.screen.At(5, 5).attr, crt.text_attr);
    }
  }
}

}  // namespace
