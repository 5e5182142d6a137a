// Letters from Linux programs: a UTF-8 file with LF line ends named on the command line shows
// its letters and is saved back as it came, its last line ending in LF; one holding a character
// the PC set lacks is refused and left alone, and named at start it ends the program before the
// terminal is taken, the scratch letter and its backup untouched.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  WriteFile(letter, "M\xC3\xBCller caf\xC3\xA9\nSecond line\n");
  WriteFile(russian, cyrillic);
  SessionOptions options;
  options.WorkDir = work.Path();
  TmuxSession session({INKPOST_BINARY, "LETTER.TXT"}, options);
  ASSERT_TRUE(session.Started()) << session.Error();
  // The menu bar waits, the status line names the letter, its text is in the editor.
  ASSERT_TRUE(session.WaitForRow(2, InkpostBarRow()));
  ASSERT_TRUE(session.WaitForText(3, 40, "File:   " + Padded("LETTER.TXT", 13)));
  EXPECT_TRUE(session.WaitForText(4, 1, "Müller café "));
  EXPECT_TRUE(session.WaitForText(5, 1, "Second line "));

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
  EXPECT_TRUE(WaitForFile(letter, "M\xC3\xBCller caf\xC3\xA9!\nSecond line\n"));
  // The last LF ends the last line: the text ends on line 2, and what is
  // added after it ends in LF too.
  ASSERT_TRUE(session.SendKey("C-NPage"));
  ASSERT_TRUE(session.WaitForText(3, 1, "Line:2"));
  ASSERT_TRUE(session.SendKey("Enter"));
  ASSERT_TRUE(session.SendText("Sincerely, Zo\xC3\xAB"));
  ASSERT_TRUE(session.WaitForText(6, 1, "Sincerely, Zoë "));
  ASSERT_TRUE(session.SendKey("F2"));
  EXPECT_TRUE(WaitForFile(letter, "M\xC3\xBCller caf\xC3\xA9!\nSecond line\nSincerely, Zo\xC3\xAB\n"));
  EXPECT_EQ(ReadFile(russian), cyrillic);
}

// A FILE that cannot be loaded is refused before the terminal is taken,
// with the name as typed, and nothing is touched: not the file, not the
// last run's scratch letter nor its backup.
TEST(LetterFormatE2E, AFileNamedAtStartThatCannotBeLoadedEndsTheProgramAndTouchesNothing) {
  testing_support::TempDir work{"inkpost-refused"};
  const std::string scratch = "last run's letter\x1a", backup = "the run before's\x1a";
  WriteFile(work / "INKPO.TMP", scratch);
  WriteFile(work / "INKPO.BAK", backup);
  const std::string cyrillic = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n";
  WriteFile(work / "CYR.TXT", cyrillic);
  const std::string after_end =
      "Dear Sir,\nthanks\n\x1a"
      "P.S. more\n";
  WriteFile(work / "MORE.TXT", after_end);
  WriteFile(work / "BIG.TXT", std::string(70000, 'x'));
  ASSERT_EQ(mkfifo((work / "FIFO").c_str(), 0600), 0);

  // In a terminal, as a user starts it: it ends at once, the terminal untaken.
  SessionOptions options;
  options.WorkDir = work.Path();
  TmuxSession session({INKPOST_BINARY, "CYR.TXT"}, options);
  ASSERT_TRUE(session.Started()) << session.Error();
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 1);
  EXPECT_TRUE(session.WaitForText(1, 1, "inkpost: CYR.TXT line 1, column 1: the PC character set lacks U+041C"));

  struct Case {
    std::string File;
    std::string Err;
  };
  const Case cases[] = {
      {"MORE.TXT", "inkpost: MORE.TXT line 3, column 1: text after the end mark Ctrl-Z - not loaded\n"},
      {"BIG.TXT", "inkpost: BIG.TXT is too large to edit (70,000 bytes of text; at most 65,518)\n"},
      {"FIFO", "inkpost: FIFO is not a regular file\n"},
      {"nodir/x.txt", "inkpost: nodir/x.txt is an invalid pathname\n"},
      {"./CYR.TXT", "inkpost: CYR.TXT line 1, column 1: the PC character set lacks U+041C - not loaded\n"},
  };
  for (const Case& c : cases) {
    const CommandResult r = RunCommand({"env", "-C", work.Path(), INKPOST_BINARY, c.File});
    EXPECT_EQ(r.Status, 1) << c.File;
    EXPECT_EQ(r.Err, c.Err);
  }
  EXPECT_EQ(ReadFile(work / "INKPO.TMP"), scratch);
  EXPECT_EQ(ReadFile(work / "INKPO.BAK"), backup);
  EXPECT_EQ(ReadFile(work / "CYR.TXT"), cyrillic);
  EXPECT_EQ(ReadFile(work / "MORE.TXT"), after_end);
  EXPECT_FALSE(std::filesystem::exists(work / "nodir"));
}

}  // namespace
}  // namespace e2e
