// The title picture at start-up: INKPO.PIC from the current directory over the whole
// terminal in half-block characters, until one key, which the menu never sees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// The picture the build draws for the demo directory.
std::string DemoPicture() {
#ifdef INKPOST_TITLE_PICTURE
  return INKPOST_TITLE_PICTURE;
#else
  std::string binary = INKPOST_BINARY;
  return binary.substr(0, binary.rfind('/')) + "/demo/INKPO.PIC";
#endif
}

constexpr const char* kHalfBlock = "\xE2\x96\x80";

int CountOf(const Screen& screen, const std::string& glyph) {
  int count = 0;
  for (const std::string& row : screen)
    for (size_t at = row.find(glyph); at != std::string::npos; at = row.find(glyph, at + glyph.size())) ++count;
  return count;
}

// A work directory holding the demo picture, removed afterwards.
class TitlePictureE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/inkpost-title-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ifstream in(DemoPicture(), std::ios::binary);
    ASSERT_TRUE(in) << "the build makes " << DemoPicture();
    std::ofstream out(dir_ + "/INKPO.PIC", std::ios::binary);
    out << in.rdbuf();
    ASSERT_TRUE(out.good());
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // The terminal's 16 colours, whatever the caller's terminal says it has.
  SessionOptions Options(int cols = 80, int rows = 25) const {
    SessionOptions options;
    options.WorkDir = dir_;
    options.Env = {"COLORTERM="};
    options.Cols = cols;
    options.Rows = rows;
    return options;
  }

  std::string dir_;
};

::testing::AssertionResult WaitForPicture(TmuxSession& s) {
  return s.WaitFor(
      [](const Screen& screen) {
        return CountOf(screen, kHalfBlock) > 200 && screen[1].find("Address") == std::string::npos;
      },
      "the title picture in half-block characters");
}

TEST_F(TitlePictureE2e, ShowsThePictureAndF1LeavesItWithoutReachingTheMenu) {
  TmuxSession s({INKPOST_BINARY}, Options());
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(WaitForPicture(s));

  // 80 x 25 shows the 4:3 picture 67 columns wide, black beside it; dark blue sky at the
  // top, the yellow name, the light cyan line of text at the bottom.
  const AttrScreen attrs = s.CaptureAttrs();
  for (int row = 1; row <= 25; ++row) {
    for (int col : {1, 6, 74, 80})
      EXPECT_EQ(attrs[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)].Bg, 0)
          << "row " << row << ", column " << col << " is beside the picture";
  }
  EXPECT_EQ(attrs[0][39].Bg, 1) << "the sky above the name";
  auto cells_in = [&](int colour, int first_row, int last_row) {
    int n = 0;
    for (int row = first_row; row <= last_row; ++row)
      for (const Cell& cell : attrs[static_cast<size_t>(row - 1)]) n += cell.Fg == colour || cell.Bg == colour;
    return n;
  };
  EXPECT_GT(cells_in(14, 1, 8), 60) << "the name in yellow";
  EXPECT_GT(cells_in(11, 22, 25), 30) << "the line of text in light cyan";

  ASSERT_TRUE(s.SendKey("F1"));
  ASSERT_TRUE(WaitForInkpostMenu(s));
  // F1 at the menu would open help and show its key line: give it time to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Screen screen = s.Capture();
  EXPECT_EQ(screen[0], Padded(kHelpAddress, 80)) << Dump(screen);
  for (int row = 4; row <= 25; ++row)
    EXPECT_EQ(screen[static_cast<size_t>(row - 1)], std::string(80, ' ')) << "row " << row << "\n" << Dump(screen);
  EXPECT_EQ(CountOf(screen, kHalfBlock), 0);
}

TEST_F(TitlePictureE2e, APictureThatEndsEarlyGoesOnToTheMenuWithoutAKey) {
  const std::string picture = dir_ + "/INKPO.PIC";
  std::ifstream in(picture, std::ios::binary | std::ios::ate);
  const auto size = static_cast<off_t>(in.tellg());
  in.close();
  for (off_t cut : {size / 2, off_t{0}}) {
    ASSERT_EQ(truncate(picture.c_str(), cut), 0);
    TmuxSession s({INKPOST_BINARY}, Options());
    ASSERT_TRUE(s.Started()) << s.Error();
    ASSERT_TRUE(WaitForInkpostMenu(s)) << "cut to " << cut << " bytes";
    EXPECT_EQ(CountOf(s.Capture(), kHalfBlock), 0);
  }
}

TEST_F(TitlePictureE2e, ALargerTerminalShowsItAtAWholeMultipleOfItsSizeAt80x25) {
  struct Case {
    int Cols, Rows;
    int Left, Right, Top, Bottom;  // 1-based, the picture's first and last column and row
  };
  // 120 x 40 is not twice 67 x 25 either way: the picture as at 80 x 25, in the middle.
  for (const Case& c : {Case{120, 40, 27, 93, 8, 32}, Case{160, 50, 14, 147, 1, 50}}) {
    SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows));
    TmuxSession s({INKPOST_BINARY}, Options(c.Cols, c.Rows));
    ASSERT_TRUE(s.Started()) << s.Error();
    ASSERT_TRUE(WaitForPicture(s));
    const AttrScreen attrs = s.CaptureAttrs();
    auto bg = [&](int row, int col) { return attrs[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)].Bg; };
    for (int row = 1; row <= c.Rows; ++row) {
      for (int col : {1, c.Left - 1, c.Right + 1, c.Cols})
        EXPECT_EQ(bg(row, col), 0) << row << ", " << col << " is beside the picture";
      if (row < c.Top || row > c.Bottom) {
        EXPECT_EQ(bg(row, c.Cols / 2), 0) << "row " << row << " is above or below the picture";
      }
    }
    EXPECT_EQ(bg(c.Top, c.Left), 1) << "the sky in the picture's first cell";
    EXPECT_EQ(bg(c.Top, c.Right), 1) << "and in the last of its top row";
    ASSERT_TRUE(s.SendKey("Escape"));
    ASSERT_TRUE(s.WaitForText(2, 5, "Address"));
  }
}

TEST_F(TitlePictureE2e, AMonochromeTerminalGoesStraightToTheMenu) {
  SessionOptions options = Options();
  options.Env.push_back("NO_COLOR=1");
  TmuxSession s({INKPOST_BINARY}, options);
  ASSERT_TRUE(WaitForInkpostMenu(s));
}

}  // namespace
}  // namespace e2e
