/*
 * Checks windows stacked on a Crt whose backend lives in memory, by comparing screen cells before,
 * during and after display. A window goes through MakeWindow, which validates its rectangle, then
 * DisplayWindow, which puts it on top, then EraseTopWindow, which takes the top one off and hands
 * back its pointer. Writes relative to the active window land inside the one displayed last, so
 * the order of display and erase decides where text goes. Each fixture test starts from a freshly
 * initialised Crt.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include "ui/memory_backend.h"

namespace ui {
namespace {

// The fill gives neighbouring cells different values, so a shifted restore shows. Cells (8,1) and
// (1,2) share character 15, but their attributes are 9 and 3.
TEST(Window, EraseRestoresEveryCellBeneath) {
  MemoryBackend backend;
  Crt crt;
  InitCrt(crt, backend);
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c)
      crt.Screen.At(c, r) = Cell{static_cast<uint8_t>(r * 7 + c), static_cast<uint8_t>(r + c)};
  // The cursor moves before the copy is taken, so the copy holds this position and not the initial
  // one.
  GotoXY(crt, 17, 9);
  const Screen before = crt.Screen;
  Window w;
  ASSERT_TRUE(MakeWindow(w, Rect{30, 9, 70, 12},
                         {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02, .Header = "Save to..."}));
  ASSERT_TRUE(DisplayWindow(crt, w));
  EXPECT_EQ(crt.Screen.At(30, 9).Ch, 0xD5);
  EXPECT_EQ(GetCursorShape(crt), CursorShape::Hidden);
  EXPECT_EQ(EraseTopWindow(crt), &w);
  EXPECT_EQ(crt.Screen, before);
  EXPECT_EQ(EraseTopWindow(crt), nullptr);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

struct WindowStackTest : ::testing::Test {
  MemoryBackend Backend;
  ui::Crt Crt;
  void SetUp() override { InitCrt(Crt, Backend); }
};

TEST_F(WindowStackTest, RelativeWritesFollowTheActiveWindow) {
  Window outer, inner;
  ASSERT_TRUE(MakeWindow(outer, Rect{1, 6, 80, 22},
                         {.WindowAttr = 0x70, .FrameAttr = 0x70, .HeaderAttr = 0x70, .Header = "outer"}));
  ASSERT_TRUE(MakeWindow(inner, Rect{40, 9, 65, 11},
                         {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02, .Header = " Set Page Length "}));
  DisplayWindow(Crt, outer);
  FastWriteWindow(Crt, "A", 1, 1, 0x71);
  EXPECT_EQ(Crt.Screen.At(2, 7).Ch, 'A');
  DisplayWindow(Crt, inner);
  // FastWriteWindow takes the row before the column. The inside starts at column 41, row 10, so
  // row 1, column 3 is cell (43,10).
  FastWriteWindow(Crt, "B", 1, 3, 0x0F);
  EXPECT_EQ(Crt.Screen.At(43, 10).Ch, 'B');
  EXPECT_EQ(ActiveArea(Crt), (Rect{41, 10, 64, 10}));
  EraseTopWindow(Crt);
  EXPECT_EQ(ActiveArea(Crt), (Rect{2, 7, 79, 21}));
  FastWriteWindow(Crt, "C", 2, 1, 0x71);
  EXPECT_EQ(Crt.Screen.At(2, 8).Ch, 'C');
  // The inner window's cells are gone; the outer's show through again.
  EXPECT_EQ(Crt.Screen.At(43, 10).Ch, ' ');
  EXPECT_EQ(Crt.Screen.At(43, 10).Attr, 0x70);
  EraseTopWindow(Crt);
  EXPECT_EQ(ActiveArea(Crt), kFullScreen);
}

// In the first case the inside is 78 columns from column 2, and 12 characters leave 33 blanks on
// the left, hence column 35. An odd remainder rounds to the left: 44 less 13 is 31, half is 15,
// and 16 + 15 = 31.
TEST_F(WindowStackTest, HeaderIsCentredAndCutToTheInside) {
  struct Case {
    ui::Rect Rect;
    std::string Header;
    int FirstCol;
    std::string Shown;
  };
  const Case cases[] = {
      {Rect{1, 3, 80, 24}, " Orvan Info ", 35, " Orvan Info "},
      {Rect{15, 9, 60, 11}, "Save Changes?", 31, "Save Changes?"},
      {Rect{10, 2, 17, 4}, "Committees", 11, "Commit"},
  };
  for (const Case& c : cases) {
    Window w;
    ASSERT_TRUE(MakeWindow(w, c.Rect, {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02, .Header = c.Header}));
    DisplayWindow(Crt, w);
    EXPECT_EQ(Crt.Screen.RowText(c.Rect.Top).substr(static_cast<size_t>(c.FirstCol - 1), c.Shown.size()), c.Shown)
        << c.Header;
    EXPECT_EQ(Crt.Screen.At(c.FirstCol, c.Rect.Top).Attr, 0x02);
    // The top right corner must survive, even where the header is cut to fill the whole inside.
    EXPECT_EQ(Crt.Screen.At(c.Rect.Right, c.Rect.Top).Ch, 0xB8);
    EraseTopWindow(Crt);
  }
}

TEST_F(WindowStackTest, KeptContentsComeBackOnTheNextDisplay) {
  Window w;
  ASSERT_TRUE(MakeWindow(w, Rect{1, 6, 80, 22},
                         {.KeepContents = true,
                          .WindowAttr = 0x70,
                          .FrameAttr = 0x70,
                          .HeaderAttr = 0x70,
                          .Header = " Enter the search criteria "}));
  DisplayWindow(Crt, w);
  FastWriteWindow(Crt, "Smith", 2, 24, 0x70);
  const std::vector<Cell> drawn = SaveRect(Crt, w.Outer);
  EraseTopWindow(Crt);
  EXPECT_EQ(Crt.Screen.RowText(8), std::string(80, ' '));
  // The text beneath changes between the displays, so the last erase must restore what the second
  // display covered, not the first.
  FastWrite(Crt, "underneath", 8, 1, 0x07);
  const Screen before = Crt.Screen;
  DisplayWindow(Crt, w);
  EXPECT_EQ(SaveRect(Crt, w.Outer), drawn);
  EraseTopWindow(Crt);
  EXPECT_EQ(Crt.Screen, before);
}

TEST_F(WindowStackTest, BadRectanglesAreNotMadeAndNothingIsErasedTwice) {
  Window w;
  EXPECT_FALSE(MakeWindow(w, Rect{0, 1, 10, 5}, {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02}));
  EXPECT_FALSE(MakeWindow(w, Rect{70, 20, 81, 25}, {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02}));
  // Neither MakeWindow call succeeded, so there is no window to show.
  EXPECT_FALSE(DisplayWindow(Crt, w));
  ASSERT_TRUE(MakeWindow(w, Rect{5, 5, 10, 8}, {.Framed = false, .WindowAttr = 0x1F, .FrameAttr = 0, .HeaderAttr = 0}));
  EXPECT_TRUE(DisplayWindow(Crt, w));
  EXPECT_FALSE(DisplayWindow(Crt, w));  // already shown
  // Without a frame the active area is the whole rectangle, not one cell less on each side.
  EXPECT_EQ(ActiveArea(Crt), (Rect{5, 5, 10, 8}));
  EXPECT_EQ(EraseTopWindow(Crt), &w);
  EXPECT_EQ(EraseTopWindow(Crt), nullptr);
}

}  // namespace
}  // namespace ui
