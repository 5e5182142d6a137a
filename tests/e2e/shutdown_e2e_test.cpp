// Quit: the program ends with status 0 and gives the terminal back as it found it; a letter
// with unsaved changes is kept as its emergency copy, INKPO.SAV.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// A shell line before the program, then the program, then a report of its exit status and
// of whether the terminal modes came back; the shell ends with the program's status after
// one more line of input.
const char* const kWrapper =
    "printf 'shell line\\n'; before=$(stty -g); \"$0\"; status=$?; after=$(stty -g); "
    "if [ \"$before\" = \"$after\" ]; then tty=same; else tty=changed; fi; "
    "printf 'exit %d, tty %s\\n' \"$status\" \"$tty\"; read line; exit \"$status\"";

struct QuitCase {
  const char* Name;
  std::vector<std::string> Keys;  // after 'q' has opened the Quit sub-menu
};

// Names the case in test output instead of a byte dump.
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.Name; }

class Shutdown : public ::testing::TestWithParam<QuitCase> {};

TEST_P(Shutdown, QuitEndsWithStatusZeroAndRestoresTheTerminal) {
  TmuxSession s({"sh", "-c", kWrapper, INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  ASSERT_TRUE(s.SendText("q"));
  ASSERT_TRUE(s.WaitForRow(1, "Exit this session of Inkpost. See you soon!"));
  ASSERT_TRUE(s.SendKeys(GetParam().Keys));

  // The shell's own screen is back: its line, then the report, nothing of the program.
  ASSERT_TRUE(s.WaitForRow(2, "exit 0, tty same"));
  const Screen screen = s.Capture();
  EXPECT_EQ(screen[0], Padded("shell line", 80)) << Dump(screen);
  for (size_t r = 2; r < screen.size(); ++r)
    EXPECT_EQ(screen[r], std::string(80, ' ')) << "row " << r + 1 << "\n" << Dump(screen);
  const CursorState cursor = s.Cursor();
  EXPECT_TRUE(cursor.Visible) << "the cursor must be shown again";
  EXPECT_EQ(cursor.Row, 3);
  EXPECT_EQ(cursor.Col, 1);
  EXPECT_EQ(s.Display("#{alternate_on}"), "0") << "the alternate screen must be left";

  EXPECT_FALSE(std::filesystem::exists(s.WorkDir() + "/INKPO.SAV")) << "nothing to keep";

  ASSERT_TRUE(s.SendHex({'\n'}));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.ExitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, Shutdown, ::testing::Values(QuitCase{"LetterQ", {"q"}}, QuitCase{"Enter", {"Enter"}}),
                         [](const ::testing::TestParamInfo<QuitCase>& param_info) {
                           return std::string(param_info.param.Name);
                         });

struct KeepCase {
  const char* Name;
  bool Saved;  // F2 after typing: nothing left unsaved
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.Name; }

class QuitKeeps : public ::testing::TestWithParam<KeepCase> {};

// Quit still asks nothing; what it does not save it keeps as the copy, and says where.
TEST_P(QuitKeeps, UnsavedTypingAsTheCopyAndStatusZero) {
  const KeepCase& c = GetParam();
  SessionOptions options;
  TmuxSession s({"sh", "-c", "\"$0\" 2>../stderr; printf 'exit %d\\n' $?; read line", INKPOST_BINARY}, options);
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(WaitForInkpostMenu(s));
  ASSERT_TRUE(s.SendKey("w"));
  ASSERT_TRUE(s.WaitForText(3, 1, "Line:1"));
  ASSERT_TRUE(s.SendText("An evening's letter"));
  ASSERT_TRUE(s.SendKey("Enter"));
  ASSERT_TRUE(s.SendText("in two lines"));  // the line being edited, not yet stored
  ASSERT_TRUE(s.WaitForText(5, 1, "in two lines"));
  if (c.Saved) {
    ASSERT_TRUE(s.SendKey("F2"));
    ASSERT_TRUE(s.WaitForText(3, 72, "Unchanged"));
  }
  ASSERT_TRUE(s.SendKey("Escape"));
  ASSERT_TRUE(s.WaitForText(3, 1, "V01"));
  ASSERT_TRUE(s.SendKeys({"q", "q"}));
  ASSERT_TRUE(s.WaitForSubstring("exit 0"));

  const std::string copy = s.WorkDir() + "/INKPO.SAV";
  const std::string errors = ReadFile(s.Dir() + "/stderr");
  if (c.Saved) {
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(errors, "");
  } else {
    EXPECT_EQ(ReadFile(copy), "An evening's letter\r\nin two lines\x1a");
    EXPECT_EQ(errors, "inkpost: the unsaved letter was written to " + std::filesystem::canonical(copy).string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(s.WorkDir() + "/INKPO.TMP")) << "the letter itself is not saved";
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitKeeps, ::testing::Values(KeepCase{"Unsaved", false}, KeepCase{"Saved", true}),
                         [](const ::testing::TestParamInfo<KeepCase>& param_info) {
                           return std::string(param_info.param.Name);
                         });

}  // namespace
}  // namespace e2e
