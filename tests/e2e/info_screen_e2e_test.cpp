// The Orvan info window: its frame and text layout, and that the key closing it is used up.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

constexpr const char* kOrvanHelp = "Information about the creators of Inkpost.";

std::string Repeat(const std::string& glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += glyph;
  return out;
}

// Where each text line starts and how long it is; all other inside rows stay blank.
struct TextLine {
  int Row;
  int Col;
  int Len;
};
constexpr TextLine kLines[] = {{4, 5, 63},  {5, 5, 68},  {6, 5, 67},  {7, 5, 73},  {8, 5, 68},  {9, 5, 70},
                               {10, 5, 70}, {11, 5, 70}, {12, 5, 73}, {13, 5, 73}, {15, 6, 55}, {16, 6, 43},
                               {18, 2, 24}, {19, 6, 67}, {20, 6, 68}, {21, 6, 61}, {23, 24, 27}};

// The window over `under` (the screen before it opened): frame rows 3 and 24, sides, header.
bool ShowsInfoFrame(const Screen& s, const Screen& under) {
  if (s[0] != under[0] || s[1] != under[1] || s[24] != under[24]) return false;
  const std::string top = "╒" + Repeat("═", 33) + " Orvan Info " + Repeat("═", 33) + "╕";
  if (s[2] != top || s[23] != "╘" + Repeat("═", 78) + "╛") return false;
  for (int row = 4; row <= 23; ++row) {
    const std::string& text = s[static_cast<size_t>(row - 1)];
    if (Columns(text, 1, 1) != "│" || Columns(text, 80, 1) != "│") return false;
  }
  return true;
}

// Inside the frame, each line fills exactly its columns: it starts and ends with a
// non-blank and everything else on the inside is blank.
void ExpectTextLayout(const Screen& s) {
  for (int row = 4; row <= 23; ++row) {
    const std::string inside = Columns(s[static_cast<size_t>(row - 1)], 2, 78);
    const TextLine* line = nullptr;
    for (const auto& l : kLines)
      if (l.Row == row) line = &l;
    if (line == nullptr) {
      EXPECT_EQ(inside, std::string(78, ' ')) << "row " << row << " should be blank\n" << Dump(s);
      continue;
    }
    const int first = line->Col - 1;  // 1-based inside the 78 inside columns
    const int last = first + line->Len - 1;
    EXPECT_EQ(Columns(inside, 1, first - 1), std::string(static_cast<size_t>(first - 1), ' '))
        << "row " << row << " before column " << line->Col << "\n"
        << Dump(s);
    EXPECT_NE(Columns(inside, first, 1), " ") << "row " << row << " must start at column " << line->Col;
    EXPECT_NE(Columns(inside, last, 1), " ") << "row " << row << " must end at column " << line->Col + line->Len - 1;
    EXPECT_EQ(Columns(inside, last + 1, 78 - last), std::string(static_cast<size_t>(78 - last), ' '))
        << "row " << row << " after column " << line->Col + line->Len - 1 << "\n"
        << Dump(s);
  }
}

// The attribute a cell shows, as ShownAttr tells it against want.
int AttrAt(const AttrScreen& a, int row, int col, int want) {
  return ShownAttr(a[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)], want);
}

// Opens the Quit sub-menu and highlights Orvan info; returns that screen.
Screen OpenQuitOnOrvanInfo(TmuxSession& s) {
  EXPECT_TRUE(s.SendText("q"));
  EXPECT_TRUE(s.WaitForRow(1, "Exit this session of Inkpost. See you soon!"));
  EXPECT_TRUE(s.SendKey("Down"));
  EXPECT_TRUE(s.WaitForRow(1, kOrvanHelp));
  return s.Capture();
}

TEST(InfoScreen, ShowsFramedTextAndAnyKeyClosesItWithoutReachingTheMenu) {
  TmuxSession s({INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const Screen before = OpenQuitOnOrvanInfo(s);
  ASSERT_FALSE(HasFailure());

  ASSERT_TRUE(s.SendKey("Enter"));
  ASSERT_TRUE(s.WaitFor([&](const Screen& now) { return ShowsInfoFrame(now, before); },
                        "the Orvan Info window over columns 1-80, rows 3-24"));
  const Screen shown = s.Capture();
  ExpectTextLayout(shown);
  const AttrScreen a = s.CaptureAttrs();
  for (const auto& [row, col] : {std::pair{3, 1}, {3, 80}, {24, 1}, {24, 80}, {12, 1}, {3, 34}})
    EXPECT_EQ(AttrAt(a, row, col, 0x0E), 0x0E) << "frame at row " << row << ", column " << col;
  for (int col = 35; col <= 46; ++col) EXPECT_EQ(AttrAt(a, 3, col, 0x02), 0x02) << "header, column " << col;
  EXPECT_EQ(AttrAt(a, 4, 5, 0x0F), 0x0F) << "text";
  EXPECT_EQ(AttrAt(a, 14, 40, 0x0F), 0x0F) << "blank inside";

  // A mouse click does not close it; had it done so, the 'q' that follows would reach the
  // menu and end the program.
  const bool sgr = s.Display("#{mouse_sgr_flag}") == "1";
  if (sgr) {
    ASSERT_TRUE(s.SendText("\x1b[<0;40;12M\x1b[<0;40;12m"));
  } else {
    ASSERT_TRUE(s.SendHex({0x1b, 0x5b, 0x4d, 0x20, 0x20 + 40, 0x20 + 12}));
    ASSERT_TRUE(s.SendHex({0x1b, 0x5b, 0x4d, 0x23, 0x20 + 40, 0x20 + 12}));
  }

  // Closing keys of each kind: a character that is also a menu letter, a function key and
  // Esc. The screen comes back exactly, row 1 included, and the menu is where it was.
  for (const char* key : {"q", "F1", "Escape"}) {
    SCOPED_TRACE(std::string("closed with ") + key);
    if (std::string(key) == "q") {
      ASSERT_TRUE(s.SendText(key));
    } else {
      ASSERT_TRUE(s.SendKey(key));
    }
    ASSERT_TRUE(s.WaitFor([&](const Screen& now) { return now == before; },
                          "the screen from before the window:\n" + Dump(before)));
    EXPECT_FALSE(s.PaneDead());
    // Still in the Quit sub-menu on Orvan info: 'o' chooses it again.
    ASSERT_TRUE(s.SendText("o"));
    ASSERT_TRUE(
        s.WaitFor([&](const Screen& now) { return ShowsInfoFrame(now, before); }, "the Orvan Info window again"));
  }
  // Close it once more; Up then moves to Quit in the sub-menu that stayed open.
  ASSERT_TRUE(s.SendText("x"));
  ASSERT_TRUE(s.WaitFor([&](const Screen& now) { return now == before; }, "the screen from before"));
  ASSERT_TRUE(s.SendKey("Up"));
  ASSERT_TRUE(s.WaitForRow(1, "Exit this session of Inkpost. See you soon!"));
}

}  // namespace
}  // namespace e2e
