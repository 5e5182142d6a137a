#include "ui/window.h"

#include <gtest/gtest.h>

#include "ui/memory_backend.h"

namespace ui {
namespace {

TEST(Window, EraseRestoresEveryCellBeneath) {
  MemoryBackend backend;
  Crt crt;
  InitCrt(crt, backend);
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c)
      crt.screen.At(c, r) = Cell{static_cast<uint8_t>(r * 7 + c), static_cast<uint8_t>(r + c)};
  GotoXY(crt, 17, 9);
  const Screen before = crt.screen;
  Window w;
  ASSERT_TRUE(MakeWindow(w, Rect{30, 9, 70, 12}, {.window_attr = 0x0F, .frame_attr = 0x0E, .header_attr = 0x02, .header = "Save to..."}));
  ASSERT_TRUE(DisplayWindow(crt, w));
  EXPECT_EQ(crt.screen.At(30, 9).ch, 0xD5);
  EXPECT_EQ(GetCursorShape(crt), CursorShape::Hidden);
  EXPECT_EQ(EraseTopWindow(crt), &w);
  EXPECT_EQ(crt.screen, before);
  EXPECT_EQ(EraseTopWindow(crt), nullptr);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

struct WindowStackTest : ::testing::Test {
  MemoryBackend backend;
  Crt crt;
  void SetUp() override { InitCrt(crt, backend); }
};

TEST_F(WindowStackTest, RelativeWritesFollowTheActiveWindow) {
  Window outer, inner;
  ASSERT_TRUE(MakeWindow(outer, Rect{1, 6, 80, 22}, {.window_attr = 0x70, .frame_attr = 0x70, .header_attr = 0x70, .header = "outer"}));
  ASSERT_TRUE(MakeWindow(inner, Rect{40, 9, 65, 11}, {.window_attr = 0x0F, .frame_attr = 0x0E, .header_attr = 0x02, .header = " Set Page Length "}));
  DisplayWindow(crt, outer);
  FastWriteWindow(crt, "A", 1, 1, 0x71);
  EXPECT_EQ(crt.screen.At(2, 7).ch, 'A');
  DisplayWindow(crt, inner);
  FastWriteWindow(crt, "B", 1, 3, 0x0F);
  EXPECT_EQ(crt.screen.At(43, 10).ch, 'B');
  EXPECT_EQ(ActiveArea(crt), (Rect{41, 10, 64, 10}));
  EraseTopWindow(crt);
  EXPECT_EQ(ActiveArea(crt), (Rect{2, 7, 79, 21}));
  FastWriteWindow(crt, "C", 2, 1, 0x71);
  EXPECT_EQ(crt.screen.At(2, 8).ch, 'C');
  // The inner window's cells are gone; the outer's show through again.
  EXPECT_EQ(crt.screen.At(43, 10).ch, ' ');
  EXPECT_EQ(crt.screen.At(43, 10).attr, 0x70);
  EraseTopWindow(crt);
  EXPECT_EQ(ActiveArea(crt), kFullScreen);
}

TEST_F(WindowStackTest, HeaderIsCentredAndCutToTheInside) {
  struct Case {
    Rect rect;
    std::string header;
    int first_col;
    std::string shown;
  };
  const Case cases[] = {
      {Rect{1, 3, 80, 24}, " Orvan Info ", 35, " Orvan Info "},
      {Rect{15, 9, 60, 11}, "Save Changes?", 31, "Save Changes?"},
      {Rect{10, 2, 17, 4}, "Committees", 11, "Commit"},
  };
  for (const Case& c : cases) {
    Window w;
    ASSERT_TRUE(MakeWindow(w, c.rect, {.window_attr = 0x0F, .frame_attr = 0x0E, .header_attr = 0x02, .header = c.header}));
    DisplayWindow(crt, w);
    EXPECT_EQ(crt.screen.RowText(c.rect.top).substr(static_cast<size_t>(c.first_col - 1), c.shown.size()), c.shown)
        << c.header;
    EXPECT_EQ(crt.screen.At(c.first_col, c.rect.top).attr, 0x02);
    EXPECT_EQ(crt.screen.At(c.rect.right, c.rect.top).ch, 0xB8);
    EraseTopWindow(crt);
  }
}

TEST_F(WindowStackTest, KeptContentsComeBackOnTheNextDisplay) {
  Window w;
  ASSERT_TRUE(MakeWindow(w, Rect{1, 6, 80, 22}, {.keep_contents = true, .window_attr = 0x70, .frame_attr = 0x70, .header_attr = 0x70, .header = " Enter the search criteria "}));
  DisplayWindow(crt, w);
  FastWriteWindow(crt, "Smith", 2, 24, 0x70);
  const std::vector<Cell> drawn = SaveRect(crt, w.outer);
  EraseTopWindow(crt);
  EXPECT_EQ(crt.screen.RowText(8), std::string(80, ' '));
  FastWrite(crt, "underneath", 8, 1, 0x07);
  const Screen before = crt.screen;
  DisplayWindow(crt, w);
  EXPECT_EQ(SaveRect(crt, w.outer), drawn);
  EraseTopWindow(crt);
  EXPECT_EQ(crt.screen, before);
}

TEST_F(WindowStackTest, BadRectanglesAreNotMadeAndNothingIsErasedTwice) {
  Window w;
  EXPECT_FALSE(MakeWindow(w, Rect{0, 1, 10, 5}, {.window_attr = 0x0F, .frame_attr = 0x0E, .header_attr = 0x02}));
  EXPECT_FALSE(MakeWindow(w, Rect{70, 20, 81, 25}, {.window_attr = 0x0F, .frame_attr = 0x0E, .header_attr = 0x02}));
  EXPECT_FALSE(DisplayWindow(crt, w));
  ASSERT_TRUE(MakeWindow(w, Rect{5, 5, 10, 8}, {.framed = false, .window_attr = 0x1F, .frame_attr = 0, .header_attr = 0}));
  EXPECT_TRUE(DisplayWindow(crt, w));
  EXPECT_FALSE(DisplayWindow(crt, w));  // already shown
  EXPECT_EQ(ActiveArea(crt), (Rect{5, 5, 10, 8}));
  EXPECT_EQ(EraseTopWindow(crt), &w);
  EXPECT_EQ(EraseTopWindow(crt), nullptr);
}

}  // namespace
}  // namespace ui
