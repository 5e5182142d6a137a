/*
 * Checks the fixed table of information lines, then shows the screen once over a filled
 * background. The script holds a click and two keys, so what is left of it afterwards tells which
 * input closed the screen.
 */
#include "shell/info_screen.h"

#include <gtest/gtest.h>

#include "ui/memory_backend.h"

namespace {

TEST(InfoScreen, LinesHaveTheirPlacesAndLengths) {
  const int lengths[] = {63, 68, 67, 73, 68, 70, 70, 70, 73, 73, 55, 43, 24, 67, 68, 61, 27};
  const int rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15, 16, 17, 18, 20};
  for (size_t i = 0; i < kInfoLines.size(); ++i) {
    EXPECT_EQ(static_cast<int>(kInfoLines[i].Text.size()), lengths[i]) << "line " << i + 1;
    EXPECT_EQ(kInfoLines[i].Row, rows[i]) << "line " << i + 1;
    // Each line fits inside the 78-column interior.
    EXPECT_LE(kInfoLines[i].Col + lengths[i] - 1, 78) << "line " << i + 1;
  }
}

TEST(InfoScreen, AnyKeyClosesItAndRestoresTheScreenButMouseButtonsDoNot) {
  ui::MemoryBackend backend;
  ui::Crt crt;
  ui::InitCrt(crt, backend);
  // Each row gets its own letter, 'B' to 'Z', so a row put back in the wrong place would show.
  for (int r = 1; r <= 25; ++r) ui::FastWrite(crt, std::string(80, static_cast<char>('A' + r)), r, 1, 0x1F);
  const ui::Screen before = crt.Screen;
  backend.ScriptMouse(ui::kMouseLeft, 10, 10);
  backend.Script({ui::kKeyF1, 'x'});
  ShowInformationScreen(crt);
  const ui::Screen& shown = backend.Shown();
  EXPECT_EQ(shown.RowText(3).substr(34, 12), " Orvan Info ");
  EXPECT_EQ(shown.At(1, 3).Ch, 0xD5);
  EXPECT_EQ(shown.At(80, 24).Ch, 0xBE);
  EXPECT_EQ(shown.RowText(4).substr(4, 7), "Inkpost");
  EXPECT_EQ(shown.At(5, 4).Attr, 0x0F);
  EXPECT_EQ(shown.At(35, 3).Attr, 0x02);
  EXPECT_EQ(shown.At(2, 3).Attr, 0x0E);
  EXPECT_EQ(crt.Screen, before);
  // F1 closed it whole; the 'x' is still there for the menu.
  EXPECT_EQ(backend.ScriptLeft(), 1u);
}

}  // namespace
