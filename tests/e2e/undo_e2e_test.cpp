// Undo and redo in the letter editor, with the keys a terminal sends for
// Alt-U and Alt-E: Alt-R and Ctrl-Y taken back, and a beep once there is
// nothing left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

TEST(UndoE2E, AltRAndCtrlYAreTakenBackAndDoneAgain) {
  TmuxSession session(std::vector<std::string>{INKPOST_BINARY});
  ASSERT_TRUE(session.Started()) << session.Error();
  ASSERT_TRUE(WaitForInkpostMenu(session));
  ASSERT_TRUE(session.SendKey("w"));
  ASSERT_TRUE(session.WaitForText(3, 1, "Line:1 "));
  ASSERT_TRUE(session.SendText("Dear Senator,"));
  ASSERT_TRUE(session.SendKey("Enter"));
  ASSERT_TRUE(session.SendText("Thank you."));
  ASSERT_TRUE(session.WaitForText(5, 1, "Thank you."));
  ASSERT_TRUE(session.SendKey("M-r"));
  ASSERT_TRUE(session.WaitForText(4, 1, "Dear Senator, Thank you."));
  ASSERT_TRUE(session.SendKey("M-u"));
  ASSERT_TRUE(session.WaitForText(4, 1, "Dear Senator,           "));
  ASSERT_TRUE(session.WaitForText(5, 1, "Thank you."));
  ASSERT_TRUE(session.SendKey("M-e"));
  ASSERT_TRUE(session.WaitForText(4, 1, "Dear Senator, Thank you."));
  ASSERT_TRUE(session.SendKey("C-y"));
  ASSERT_TRUE(session.WaitForRow(4, ""));
  ASSERT_TRUE(session.SendKey("M-u"));
  ASSERT_TRUE(session.WaitForText(4, 1, "Dear Senator, Thank you."));
  // Back to the empty letter it started as: unchanged, and then a beep.
  ASSERT_TRUE(session.SendKeys({"M-u", "M-u", "M-u", "M-u"}));
  ASSERT_TRUE(session.WaitForSubstring("Unchanged"));
  EXPECT_TRUE(session.WaitForRow(4, ""));
  EXPECT_EQ(session.Display("#{window_bell_flag}"), "0");
  ASSERT_TRUE(session.SendKey("M-u"));
  ASSERT_TRUE(session.WaitFor([&](const Screen&) { return session.Display("#{window_bell_flag}") == "1"; },
                              "the bell for nothing to undo"));
}

}  // namespace
}  // namespace e2e
