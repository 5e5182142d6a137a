// Quit: the program ends with status 0 and gives the terminal back as it found it.
#include <gtest/gtest.h>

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
  const char* name;
  std::vector<std::string> keys;  // after 'q' has opened the Quit sub-menu
};

// Names the case in test output instead of a byte dump.
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class Shutdown : public ::testing::TestWithParam<QuitCase> {};

TEST_P(Shutdown, QuitEndsWithStatusZeroAndRestoresTheTerminal) {
  TmuxSession s({"sh", "-c", kWrapper, INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  ASSERT_TRUE(s.SendText("q"));
  ASSERT_TRUE(s.WaitForRow(1, "Exit this session of Inkpost. See you soon!"));
  ASSERT_TRUE(s.SendKeys(GetParam().keys));

  // The shell's own screen is back: its line, then the report, nothing of the program.
  ASSERT_TRUE(s.WaitForRow(2, "exit 0, tty same"));
  const Screen screen = s.Capture();
  EXPECT_EQ(screen[0], Padded("shell line", 80)) << Dump(screen);
  for (size_t r = 2; r < screen.size(); ++r)
    EXPECT_EQ(screen[r], std::string(80, ' ')) << "row " << r + 1 << "\n" << Dump(screen);
  const CursorState cursor = s.Cursor();
  EXPECT_TRUE(cursor.visible) << "the cursor must be shown again";
  EXPECT_EQ(cursor.row, 3);
  EXPECT_EQ(cursor.col, 1);
  EXPECT_EQ(s.Display("#{alternate_on}"), "0") << "the alternate screen must be left";

  ASSERT_TRUE(s.SendHex({'\n'}));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.ExitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, Shutdown,
                         ::testing::Values(QuitCase{"LetterQ", {"q"}}, QuitCase{"Enter", {"Enter"}}),
                         [](const ::testing::TestParamInfo<QuitCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace e2e
