// The harness itself, against small shell commands: if it misreads tmux, every other
// end-to-end test misreads the program.
#include "e2e/tmux_harness.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

SessionOptions EnvOptions(std::vector<std::string> env) {
  SessionOptions options;
  options.Env = std::move(env);
  return options;
}

TEST(TmuxHarness, ReadsGlyphsColoursCursorAndExitStatus) {
  // Red on blue, bright blue on bright magenta blinking, palette forms, a colour carried
  // over a line end, box glyphs, bold and reverse, then a hidden cursor at column 10 of
  // row 5.
  TmuxSession s(
      {"sh", "-c",
       "printf '\\033[31;44mAB\\033[0m\\033[94;105;5mC\\033[0m\\033[38;5;12;48;5;6mD"
       "\\033[0m\\033[32mX\\nY\\033[0m┌─┐\\033[1mb\\033[0;7mr\\033[0m\\033[5;10H\\033[?25l'; read x; exit 3"});
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitForText(1, 1, "ABCDX"));
  const Screen screen = s.Capture();
  ASSERT_EQ(screen.size(), 25u);
  for (const auto& row : screen) EXPECT_EQ(ColumnCount(row), 80) << row;
  EXPECT_EQ(Columns(screen[1], 1, 6), "Y┌─┐br");
  EXPECT_EQ(Columns(screen[1], 79, 5), "  ");

  const AttrScreen attrs = s.CaptureAttrs();
  ASSERT_EQ(attrs.size(), 25u);
  EXPECT_EQ(PcAttr(attrs[0][0]), 0x14);
  EXPECT_EQ(PcAttr(attrs[0][1]), 0x14);
  EXPECT_EQ(attrs[0][2].Fg, 9);
  EXPECT_EQ(attrs[0][2].Bg, 13);
  EXPECT_TRUE(attrs[0][2].Blink);
  EXPECT_EQ(PcAttr(attrs[0][3]), 0x39);
  EXPECT_EQ(attrs[0][4].Fg, 2);
  EXPECT_EQ(attrs[1][0].Fg, 2) << "colour state must carry over the line end";
  EXPECT_EQ(attrs[1][1].Fg, -1);
  EXPECT_EQ(PcAttr(attrs[1][1]), 0x07);
  EXPECT_EQ(PcAttr(attrs[1][4]), 0x0F) << "bold is the bright foreground";
  EXPECT_EQ(PcAttr(attrs[1][5]), 0x70) << "reverse swaps the default colours";
  EXPECT_EQ(PcAttr(attrs[24][79]), 0x07);

  const CursorState cursor = s.Cursor();
  EXPECT_EQ(cursor.Col, 10);
  EXPECT_EQ(cursor.Row, 5);
  EXPECT_FALSE(cursor.Visible);

  // A wait that cannot succeed reports what it wanted and shows the screen.
  const ::testing::AssertionResult miss = s.WaitForRow(1, "nothing like this", 100);
  EXPECT_FALSE(miss);
  EXPECT_NE(std::string(miss.message()).find("nothing like this"), std::string::npos);
  EXPECT_NE(std::string(miss.message()).find(" 2 |Y┌─┐"), std::string::npos) << miss.message();

  EXPECT_FALSE(s.PaneDead());
  EXPECT_EQ(s.ExitStatus(), -1);
  ASSERT_TRUE(s.SendKey("Enter"));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.ExitStatus(), 3);
}

TEST(TmuxHarness, PassesTextKeysBytesAndEnvironmentUnchanged) {
  // od shows each byte the program receives; the environment line shows what it was given.
  TmuxSession s({"sh", "-c",
                 "echo \"$TERM $LC_ALL ${NO_COLOR-unset} $EXTRA\"; pwd; stty raw -echo; printf 'raw\\r\\n'; "
                 "dd bs=1 count=12 2>/dev/null | od -An -tx1; stty sane; read x"},
                EnvOptions({"EXTRA=a b;c"}));
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitForRow(1, "tmux-256color C.UTF-8 unset a b;c"));
  ASSERT_TRUE(s.WaitForRow(2, s.WorkDir()));
  ASSERT_TRUE(s.WaitForRow(3, "raw"));
  ASSERT_TRUE(s.SendText("Enter"));                  // five letters, not the key
  ASSERT_TRUE(s.SendKeys({"Escape", "M-a"}));        // 1b, then 1b 61
  ASSERT_TRUE(s.SendHex({0x1b, 0x5b, 0x39, 0x7a}));  // as given
  ASSERT_TRUE(s.WaitForRow(4, " 45 6e 74 65 72 1b 1b 61 1b 5b 39 7a"));
}

TEST(TmuxHarness, ResizeChangesThePaneAndTheCapture) {
  TmuxSession s({"sh", "-c", "trap 'stty size' WINCH; echo ready; while :; do sleep 0.05; done"});
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitForRow(1, "ready"));
  ASSERT_TRUE(s.Resize(70, 20));
  ASSERT_TRUE(s.WaitForRow(2, "20 70"));
  const Screen small = s.Capture();
  EXPECT_EQ(small.size(), 20u);
  EXPECT_EQ(ColumnCount(small[0]), 70);
  EXPECT_EQ(s.Display("#{window_width}x#{window_height}"), "70x20");
}

}  // namespace
}  // namespace e2e
