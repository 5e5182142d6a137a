// Letters from Linux programs: a UTF-8 file with LF line ends shows its letters and is saved
// back as it came; one holding a character the PC set lacks is refused and left alone.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(LetterFormatE2E, AUtf8LetterIsSavedAsUtf8AndOneThePcSetCannotHoldIsLeftAlone) {
  TmuxSession session({INKPOST_BINARY});
  ASSERT_TRUE(session.Started()) << session.Error();
  ASSERT_TRUE(WaitForInkpostMenu(session));
  const std::string letter = session.WorkDir() + "/letter.txt";
  const std::string russian = session.WorkDir() + "/russian.txt";
  const std::string cyrillic = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n";
  WriteFile(letter, "M\xC3\xBCller caf\xC3\xA9\n");
  WriteFile(russian, cyrillic);

  ASSERT_TRUE(session.SendKeys({"l", "l"}));  // Load, Load File
  ASSERT_TRUE(session.WaitForSubstring("russian.txt"));
  ASSERT_TRUE(session.SendKeys({"r", "Enter"}));
  ASSERT_TRUE(session.WaitForText(1, 1, "russian.txt line 1, column 1: the PC character set lacks U+041C"));
  EXPECT_TRUE(session.WaitForText(3, 40, "File:   " + Padded("INKPO.TMP", 13)));
  EXPECT_EQ(ReadFile(russian), cyrillic);

  ASSERT_TRUE(session.SendKeys({"l", "l"}));
  ASSERT_TRUE(session.WaitForSubstring("letter.txt"));
  ASSERT_TRUE(session.SendKeys({"l", "Enter"}));
  ASSERT_TRUE(session.WaitForText(4, 1, "Müller café "));
  EXPECT_TRUE(session.WaitForText(3, 40, "File:   " + Padded("letter.txt", 13)));
  ASSERT_TRUE(session.SendKey("w"));
  ASSERT_TRUE(session.WaitForText(3, 1, "Line:1"));
  ASSERT_TRUE(session.SendKeys({"End", "!", "F2"}));
  EXPECT_TRUE(WaitForFile(letter, "M\xC3\xBCller caf\xC3\xA9!\n"));
  EXPECT_EQ(ReadFile(russian), cyrillic);
}

}  // namespace
}  // namespace e2e
