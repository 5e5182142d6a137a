// The program's first screen, its colours, and its behaviour when the terminal changes size.
#include <gtest/gtest.h>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

// Rows and columns are 1-based throughout, like the screen they describe.
void ExpectAttrs(const AttrScreen& attrs, int row, int first_col, int last_col, int attr, const char* what) {
  for (int col = first_col; col <= last_col; ++col) {
    EXPECT_EQ(ShownAttr(attrs[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)], attr), attr)
        << what << ": row " << row << ", column " << col << "\nrow attributes: " << DumpAttrs(attrs, row);
  }
}

TEST(Startup, ShowsHelpLineBarAndShortStatusOverABlankEditor) {
  TmuxSession s({INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const Screen screen = s.Capture();
  for (int row = 4; row <= 25; ++row)
    EXPECT_EQ(screen[static_cast<size_t>(row - 1)], std::string(80, ' ')) << "row " << row << " should be blank\n"
                                                                          << Dump(screen);

  const AttrScreen attrs = s.CaptureAttrs();
  ExpectAttrs(attrs, 1, 1, 80, 0x0C, "help line");
  // The bar: body colour, the highlighted Address, and the select letter of every other item.
  ExpectAttrs(attrs, 2, 1, 4, 0x01, "bar body");
  ExpectAttrs(attrs, 2, 5, 11, 0x0F, "highlighted Address");
  ExpectAttrs(attrs, 2, 12, 25, 0x01, "bar body");
  for (int col : {26, 42, 56, 73}) ExpectAttrs(attrs, 2, col, col, 0x0E, "select character");
  ExpectAttrs(attrs, 2, 27, 41, 0x01, "bar body");
  ExpectAttrs(attrs, 2, 43, 55, 0x01, "bar body");
  ExpectAttrs(attrs, 2, 57, 72, 0x01, "bar body");
  ExpectAttrs(attrs, 2, 74, 76, 0x01, "bar body");
  ExpectAttrs(attrs, 3, 1, 80, 0x1F, "status line");
  // The empty letter is drawn in the editor's text colour.
  for (int row = 4; row <= 25; ++row) ExpectAttrs(attrs, row, 1, 80, 0x0A, "editor area");
}

TEST(Startup, StartsWithoutAColourTerminalInTheMonochromeSet) {
  SessionOptions options;
  options.Env = {"NO_COLOR=1"};
  TmuxSession s({INKPOST_BINARY}, options);
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const AttrScreen attrs = s.CaptureAttrs();
  // Monochrome menu colours: body 0x0F, highlighted item 0x70, select characters 0x70,
  // help line 0x70; the status row 0x70.
  ExpectAttrs(attrs, 1, 1, 80, 0x70, "help line");
  ExpectAttrs(attrs, 2, 1, 4, 0x0F, "bar body");
  ExpectAttrs(attrs, 2, 5, 11, 0x70, "highlighted Address");
  ExpectAttrs(attrs, 2, 26, 26, 0x70, "select character");
  ExpectAttrs(attrs, 2, 27, 30, 0x0F, "bar body");
  ExpectAttrs(attrs, 3, 1, 80, 0x70, "status line");
}

TEST(Startup, AsksForALargerTerminalAndComesBackUnchanged) {
  TmuxSession s({INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const Screen before = s.Capture();

  ASSERT_TRUE(s.Resize(70, 20));
  ASSERT_TRUE(s.WaitFor(
      [](const Screen& screen) {
        int used = 0;
        for (const auto& row : screen)
          if (row.find_first_not_of(' ') != std::string::npos) ++used;
        return screen.size() == 20 && used == 1 && screen[1].find("Address") == std::string::npos;
      },
      "a single line asking for a larger terminal, instead of the menu"));

  ASSERT_TRUE(s.Resize(80, 25));
  ASSERT_TRUE(s.WaitFor([&](const Screen& screen) { return screen == before; },
                        "the screen from before the resize:\n" + Dump(before)));

  // A larger terminal shows the screen at its top left with nothing beside or below it.
  ASSERT_TRUE(s.Resize(100, 30));
  ASSERT_TRUE(s.WaitFor(
      [&](const Screen& screen) {
        if (screen.size() != 30) return false;
        for (int row = 1; row <= 30; ++row) {
          const std::string& text = screen[static_cast<size_t>(row - 1)];
          const std::string left = Columns(text, 1, 80);
          const std::string right = Columns(text, 81, 20);
          if (right != std::string(20, ' ')) return false;
          if (row <= 25 ? left != before[static_cast<size_t>(row - 1)] : left != std::string(80, ' ')) return false;
        }
        return true;
      },
      "the 80 x 25 screen at the top left of a 100 x 30 terminal"));
}

}  // namespace
}  // namespace e2e
