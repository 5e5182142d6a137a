// Letters from Linux programs: a UTF-8 file with LF line ends named on the command line shows
// its letters and is saved back as it came; one holding a character the PC set lacks is refused
// and left alone.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(LetterFormatE2E, AUtf8LetterNamedAtStartIsSavedAsUtf8AndOneThePcSetCannotHoldIsLeftAlone) {
  testing_support::TempDir work{"inkpost-format"};
  const std::string letter = work / "LETTER.TXT";
  const std::string russian = work / "russian.txt";
  const std::string cyrillic = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n";
  WriteFile(letter, "M\xC3\xBCller caf\xC3\xA9\n");
  WriteFile(russian, cyrillic);
  SessionOptions options;
  options.WorkDir = work.Path();
  TmuxSession session({INKPOST_BINARY, "LETTER.TXT"}, options);
  ASSERT_TRUE(session.Started()) << session.Error();
  // The menu bar waits, the status line names the letter, its text is in the editor.
  ASSERT_TRUE(session.WaitForRow(2, InkpostBarRow()));
  ASSERT_TRUE(session.WaitForText(3, 40, "File:   " + Padded("LETTER.TXT", 13)));
  EXPECT_TRUE(session.WaitForText(4, 1, "Müller café "));

  // Another one, in Cyrillic, is refused: the letter and its name stay.
  ASSERT_TRUE(session.SendKeys({"l", "l"}));  // Load, Load File
  ASSERT_TRUE(session.WaitForSubstring("russian.txt"));
  ASSERT_TRUE(session.SendKeys({"r", "Enter"}));
  ASSERT_TRUE(session.WaitForText(1, 1, "russian.txt line 1, column 1: the PC character set lacks U+041C"));
  EXPECT_TRUE(session.WaitForText(3, 40, "File:   " + Padded("LETTER.TXT", 13)));
  EXPECT_TRUE(session.WaitForText(4, 1, "Müller café "));

  ASSERT_TRUE(session.SendKey("w"));
  ASSERT_TRUE(session.WaitForText(3, 1, "Line:1"));
  ASSERT_TRUE(session.SendKeys({"End", "!", "F2"}));
  EXPECT_TRUE(WaitForFile(letter, "M\xC3\xBCller caf\xC3\xA9!\n"));
  EXPECT_EQ(ReadFile(russian), cyrillic);
}

}  // namespace
}  // namespace e2e
