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
  ASSERT_TRUE(MakeWindow(w, Rect{30, 9, 70, 12}, true, true, false, 0x0F, 0x0E, 0x02, "Save to..."));
  ASSERT_TRUE(DisplayWindow(crt, w));
  EXPECT_EQ(crt.screen.At(30, 9).ch, 0xD5);
  EXPECT_EQ(GetCursorShape(crt), CursorShape::Hidden);
  EXPECT_EQ(EraseTopWindow(crt), &w);
  EXPECT_EQ(crt.screen, before);
  EXPECT_EQ(EraseTopWindow(crt), nullptr);
}

}  // namespace
}  // namespace ui
