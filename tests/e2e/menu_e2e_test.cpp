// The menu as the user sees it: sub-menus by letter and by arrow keys, the help line that
// follows the highlight, F1 on an item, and the save-under of every level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

struct SubMenu {
  const char* Name;
  const char* Letter;  // opens it from the bar
  int Left;
  int Right;
  int Bottom;  // the top frame line is row 3
  std::vector<std::string> Items;
  std::vector<int> Select;  // position of the select character in each item, from 1
  std::vector<std::string> Help;
};

const std::vector<SubMenu>& SubMenus() {
  static const std::vector<SubMenu> menus = {
      {"Address",
       "a",
       1,
       32,
       9,
       {"Select Database of Addresses", "Set How to search", "Select what Information", "Set where to Place info",
        "Search through Database"},
       {8, 5, 13, 14, 1},
       {"This menu item will allow you to select a particular address file.",
        "This will enter you into the search criteria selection screen.",
        "This allows you to select what information to retrieve from the database.",
        "This will allow you to select where to place the information from the database.",
        "This will start the search process through the selected database."}},
      {"Save",
       "s",
       38,
       51,
       8,
       {"Save File", "Save to...", "Print", "Set Page"},
       {1, 2, 1, 2},
       {"Save the file in editor to its current file name.", "Save the current editor to a file name you input.",
        "Print the current editor file.", "This will allow you to set the number of lines per page printed."}},
      {"Load",
       "l",
       54,
       66,
       7,
       {"Load File", "New edit", "New DIR"},
       {1, 1, 5},
       {"Load the editor with a selected file from disk.", "Clear the editor of current information.",
        "Select a new default directory for all file operations."}},
      {"Quit",
       "q",
       65,
       78,
       6,
       {"Quit", "Orvan info"},
       {1, 1},
       {"Exit this session of Inkpost. See you soon!", "Information about the creators of Inkpost."}},
  };
  return menus;
}

const SubMenu& Menu(const std::string& name) {
  for (const auto& m : SubMenus())
    if (name == m.Name) return m;
  return SubMenus().front();
}

std::string Repeat(const std::string& glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += glyph;
  return out;
}

// The frame and items of a sub-menu, row by row from row 3.
std::vector<std::string> FrameRows(const SubMenu& m) {
  const int inner = m.Right - m.Left - 1;
  std::vector<std::string> rows = {"┌" + Repeat("─", inner) + "┐"};
  for (const auto& item : m.Items) rows.push_back("│ " + Padded(item, inner - 1) + "│");
  rows.push_back("└" + Repeat("─", inner) + "┘");
  return rows;
}

// Sub-menu m is open with item `highlighted` (from 0) highlighted: its frame and items drawn
// over `base` (the screen without it), row 1 showing that item's help, the bar unchanged.
bool ShowsSubMenu(const Screen& s, const Screen& base, const SubMenu& m, size_t highlighted) {
  if (s[0] != Padded(m.Help[highlighted], 80) || s[1] != base[1]) return false;
  const std::vector<std::string> frame = FrameRows(m);
  const int width = m.Right - m.Left + 1;
  for (int row = 3; row <= 25; ++row) {
    const std::string& got = s[static_cast<size_t>(row - 1)];
    const std::string& was = base[static_cast<size_t>(row - 1)];
    if (row > m.Bottom) {
      if (got != was) return false;
      continue;
    }
    if (Columns(got, m.Left, width) != frame[static_cast<size_t>(row - 3)]) return false;
    if (Columns(got, 1, m.Left - 1) != Columns(was, 1, m.Left - 1)) return false;
    if (Columns(got, m.Right + 1, 80 - m.Right) != Columns(was, m.Right + 1, 80 - m.Right)) return false;
  }
  return true;
}

std::string DescribeSubMenu(const SubMenu& m, size_t highlighted) {
  std::string out = std::string("the ") + m.Name + " sub-menu at columns " + std::to_string(m.Left) + "-" +
                    std::to_string(m.Right) + ", rows 3-" + std::to_string(m.Bottom) +
                    ", the rest of rows 2-25 as before, \"" + m.Items[highlighted] +
                    "\" highlighted and its help on row 1:\n";
  for (const auto& row : FrameRows(m)) out += "  " + row + "\n";
  return out;
}

::testing::AssertionResult WaitForSubMenu(TmuxSession& s, const Screen& base, const SubMenu& m, size_t highlighted) {
  return s.WaitFor([&](const Screen& screen) { return ShowsSubMenu(screen, base, m, highlighted); },
                   DescribeSubMenu(m, highlighted));
}

// The bar with no sub-menu open: rows 3-25 as `base`, row 1 the help text of the bar item.
::testing::AssertionResult WaitForBar(TmuxSession& s, const Screen& base, const std::string& help) {
  return s.WaitFor(
      [&](const Screen& screen) {
        if (screen[0] != Padded(help, 80) || screen[1] != base[1]) return false;
        for (size_t r = 2; r < 25; ++r)
          if (screen[r] != base[r]) return false;
        return true;
      },
      "the bar alone with \"" + help + "\" on row 1 and rows 2-25 as at start-up");
}

// The attribute a cell shows, as ShownAttr tells it against want.
int AttrAt(const AttrScreen& a, int row, int col, int want) {
  return ShownAttr(a[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)], want);
}

// Colours of an open sub-menu with its first item highlighted.
void ExpectSubMenuColours(TmuxSession& s, const SubMenu& m) {
  const AttrScreen a = s.CaptureAttrs();
  for (const auto& [row, col] :
       {std::pair{3, m.Left}, {3, m.Right}, {m.Bottom, m.Left}, {m.Bottom, m.Right}, {4, m.Left}, {4, m.Right}})
    EXPECT_EQ(AttrAt(a, row, col, 0x0E), 0x0E) << m.Name << " frame at row " << row << ", column " << col;
  for (size_t i = 0; i < m.Items.size(); ++i) {
    const int row = 4 + static_cast<int>(i);
    const int text_col = m.Left + 2;
    const int len = static_cast<int>(m.Items[i].size());
    for (int col = text_col; col < text_col + len; ++col) {
      const bool select = col == text_col + m.Select[i] - 1;
      const int expected = i == 0 ? 0x0F : select ? 0x0E : 0x01;
      EXPECT_EQ(AttrAt(a, row, col, expected), expected)
          << m.Name << " item \"" << m.Items[i] << "\" at column " << col << "\nrow attributes: " << DumpAttrs(a, row);
    }
    if (i != 0) {
      EXPECT_EQ(AttrAt(a, row, m.Left + 1, 0x01), 0x01) << m.Name << " body, row " << row;
    }
  }
}

TEST(Menu, EachSubMenuOpensWithItsLetterAndEscRestoresTheScreen) {
  TmuxSession s({INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const Screen base = s.Capture();
  const char* bar_help[] = {kHelpAddress, "Save the letter to a file on disk.", "Load a letter from a file on disk.",
                            "Quit Inkpost and Orvan information."};
  size_t k = 0;
  for (const SubMenu& m : SubMenus()) {
    SCOPED_TRACE(std::string("sub-menu ") + m.Name + ", opened with '" + m.Letter + "'");
    ASSERT_TRUE(s.SendText(m.Letter));
    ASSERT_TRUE(WaitForSubMenu(s, base, m, 0));
    ExpectSubMenuColours(s, m);
    ASSERT_TRUE(s.SendKey("Down"));
    ASSERT_TRUE(WaitForSubMenu(s, base, m, 1));
    ASSERT_TRUE(s.SendKey("Escape"));
    ASSERT_TRUE(WaitForBar(s, base, bar_help[k++]));
  }
}

TEST(Menu, ArrowsMoveAlongTheBarAndBetweenSubMenus) {
  TmuxSession s({INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const Screen base = s.Capture();

  ASSERT_TRUE(s.SendKey("Down"));  // on the bar, Down opens the highlighted item
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Address"), 0));
  ASSERT_TRUE(s.SendKey("Down"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Address"), 1));
  ASSERT_TRUE(s.SendKey("Escape"));
  ASSERT_TRUE(WaitForBar(s, base, kHelpAddress));

  ASSERT_TRUE(s.SendKey("Right"));
  ASSERT_TRUE(s.WaitForRow(1, "Write a letter."));
  ASSERT_TRUE(s.SendKey("Right"));
  ASSERT_TRUE(WaitForBar(s, base, "Save the letter to a file on disk."));
  ASSERT_TRUE(s.SendKey("Down"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Save"), 0));
  ASSERT_TRUE(s.SendKey("Down"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Save"), 1));
  // In a sub-menu Right closes it and opens the neighbour's.
  ASSERT_TRUE(s.SendKey("Right"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Load"), 0));
  ASSERT_TRUE(s.SendKey("Right"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Quit"), 0));
  ASSERT_TRUE(s.SendKey("Left"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Load"), 0));
  ASSERT_TRUE(s.SendKey("End"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Load"), 2));
  ASSERT_TRUE(s.SendKey("Home"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Load"), 0));
  ASSERT_TRUE(s.SendKey("Escape"));
  ASSERT_TRUE(WaitForBar(s, base, "Load a letter from a file on disk."));
}

// Rows 2 to 25 as in `before`, whatever row 1 shows.
::testing::AssertionResult WaitForRowsBelowTheTop(TmuxSession& s, const Screen& before, const std::string& what) {
  return s.WaitFor(
      [&](const Screen& now) {
        for (size_t r = 1; r < before.size(); ++r)
          if (now[r] != before[r]) return false;
        return true;
      },
      what);
}

TEST(Menu, F1ShowsTheItemsTopicAndLeavesTheMenuWhereItWas) {
  const std::string key_line = Padded("<ESC>- exit   <F1>- help index  <ALT F1>- previous help", 80);
  TmuxSession s({INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const Screen base = s.Capture();

  // On a bar item: its topic under the help key line.
  ASSERT_TRUE(s.SendKey("F1"));
  ASSERT_TRUE(s.WaitForRow(1, key_line));
  ASSERT_TRUE(s.WaitForText(10, 10, "╒"));
  EXPECT_NE(s.Capture()[9].find(" Address "), std::string::npos);
  const AttrScreen a = s.CaptureAttrs();
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(AttrAt(a, 1, col, 0x4E), 0x4E) << "help key line, column " << col;
  // Esc leaves help: everything below row 1 is as it was.
  ASSERT_TRUE(s.SendKey("Escape"));
  ASSERT_TRUE(WaitForRowsBelowTheTop(s, base, "the screen below row 1 as before help"));
  // Still on Address: Down opens its sub-menu, whose help replaces the key line.
  ASSERT_TRUE(s.SendKey("Down"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Address"), 0));

  // On a sub-menu item: the sub-menu stays open with the same item highlighted.
  ASSERT_TRUE(s.SendKey("Down"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Address"), 1));
  const Screen open = s.Capture();
  ASSERT_TRUE(s.SendKey("F1"));
  ASSERT_TRUE(s.WaitForSubstring(" Set Search Criteria "));
  ASSERT_TRUE(s.SendKey("Escape"));
  ASSERT_TRUE(WaitForRowsBelowTheTop(s, open, "the open sub-menu as before help"));
  ASSERT_TRUE(s.SendKey("Down"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Address"), 2));
}

TEST(Menu, ControlKeysAreMenuKeysNotSignals) {
  // Raw mode: Ctrl-C, Ctrl-\ and Ctrl-Z neither end nor stop the program, Ctrl-S and Ctrl-Q
  // are not flow control; the WordStar keys move the highlight.
  TmuxSession s({INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const Screen base = s.Capture();
  ASSERT_TRUE(s.SendKeys({"C-c", "C-\\", "C-d"}));  // Ctrl-D: right
  ASSERT_TRUE(s.WaitForRow(1, "Write a letter."));
  ASSERT_TRUE(s.SendKey("C-s"));  // left
  ASSERT_TRUE(WaitForBar(s, base, kHelpAddress));
  ASSERT_TRUE(s.SendKey("C-x"));  // down: opens the sub-menu
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Address"), 0));
  ASSERT_TRUE(s.SendKey("C-z"));  // down
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Address"), 1));
  ASSERT_TRUE(s.SendKeys({"C-q", "c"}));  // last item
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Address"), 4));
  ASSERT_TRUE(s.SendKey("C-e"));  // up
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Address"), 3));
  ASSERT_TRUE(s.SendKeys({"C-q", "r"}));  // first item
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Address"), 0));
  EXPECT_FALSE(s.PaneDead());
}

TEST(Menu, HarmlessAndUnknownKeysDoNotDisturbIt) {
  TmuxSession s({INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const Screen base = s.Capture();
  ASSERT_TRUE(s.SendText("s"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Save"), 0));
  // Alt-F1, Ctrl-F2 and a sequence nobody knows: had any of them leaked an Esc, the sub-menu
  // would close and the Down below would open it afresh on its first item.
  ASSERT_TRUE(s.SendKeys({"M-F1", "C-F2"}));
  ASSERT_TRUE(s.SendHex({0x1b, 0x5b, 0x39, 0x39, 0x7a}));
  ASSERT_TRUE(s.SendKey("Down"));
  ASSERT_TRUE(WaitForSubMenu(s, base, Menu("Save"), 1));

  // On the bar, the unknown sequence is dropped whole and the 'w' after it
  // still chooses Write: the editor opens with its full status line.
  ASSERT_TRUE(s.SendKey("Escape"));
  ASSERT_TRUE(WaitForBar(s, base, "Save the letter to a file on disk."));
  ASSERT_TRUE(s.SendHex({0x1b, 0x5b, 0x39, 0x39, 0x7a}));
  ASSERT_TRUE(s.SendText("w"));
  ASSERT_TRUE(s.WaitForText(3, 1, "Line:1     Col:1"));
}

}  // namespace
}  // namespace e2e
