/*
 * Drives MenuChoice and the calls around it with scripted events on an in-memory screen, then
 * checks the returned key, the select key, the open levels and the cells drawn. Choose queues the
 * events in Backend and runs the menu until one of them ends the choice, while a hook on the key
 * source copies the screen at each wait. Highlights and open levels live in the fixture and carry
 * over from one Choose to the next, so the order of calls within a test matters. Table tests call
 * SetUp again to give each case a new menu.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "ui/memory_backend.h"

namespace ui {
namespace {

constexpr MenuColorSet kColors = {0x0E, 0x0F, 0x01, 0x0F, 0x0E, 0x0C, 0x00, 0x7E};
// These repeat values held in kColors, so a colour changed there has to be changed here as well
// for the attribute checks to hold.
constexpr uint8_t kFrameAttr = 0x0E, kBodyAttr = 0x01, kHighAttr = 0x0F, kSelectAttr = 0x0E, kHelpAttr = 0x0C;
// Starts a two-key command: the key after it decides the move, R or Ctrl-R going to the first item
// and C to the last.
constexpr KeyCode kCtrlQ = 0x1011;

// The fixed numbers are the top row 3, directly under the bar on row 2, and the help row 1, which
// sub-menus share with the bar.
void AddSub(Menu& m, int left) { AddMenuLevel(m, left, 3, 1, MenuOrientation::Vertical, kSingleFrame, kColors, ""); }

// The program's own menu tree.
void BuildTestMenu(Menu& m) {
  // The calls nest as the menu does: a level hangs from the item added just before it and takes
  // the items that follow until its EndMenuLevel. The last number of an item is the key MenuChoice
  // returns for it. Keys 1 to 19 are unique over the whole tree, so a returned key names one item
  // whatever level it is on.
  NewMenu(m);
  AddMenuLevel(m, 1, 2, 1, MenuOrientation::Horizontal, kNoFrame, kColors, "");
  AddMenuItem(m, "Address", 5, 1, 1, "Select a person's address for the letter.");
  AddSub(m, 1);
  // The numbers are the row within the level, the 1-based place of the select letter, and the key.
  // Place 8 in this text is the D, which leaves S free for the item with key 6.
  AddMenuItem(m, "Select Database of Addresses", 1, 8, 2,
              "This menu item will allow you to select a particular address file.");
  AddMenuItem(m, "Set How to search", 2, 5, 3, "This will enter you into the search criteria selection screen.");
  AddMenuItem(m, "Select what Information", 3, 13, 4,
              "This allows you to select what information to retrieve from the database.");
  AddMenuItem(m, "Set where to Place info", 4, 14, 5,
              "This will allow you to select where to place the information from the database.");
  AddMenuItem(m, "Search through Database", 5, 1, 6,
              "This will start the search process through the selected database.");
  EndMenuLevel(m);
  AddMenuItem(m, "Write", 26, 1, 7, "Write a letter.");
  AddMenuItem(m, "Save", 42, 1, 8, "Save the letter to a file on disk.");
  AddSub(m, 38);
  AddMenuItem(m, "Save File", 1, 1, 9, "Save the file in editor to its current file name.");
  AddMenuItem(m, "Save to...", 2, 2, 10, "Save the current editor to a file name you input.");
  AddMenuItem(m, "Print", 3, 1, 11, "Print the current editor file.");
  AddMenuItem(m, "Set Page", 4, 2, 12, "This will allow you to set the number of lines per page printed.");
  EndMenuLevel(m);
  AddMenuItem(m, "Load", 56, 1, 13, "Load a letter from a file on disk.");
  AddSub(m, 54);
  AddMenuItem(m, "Load File", 1, 1, 14, "Load the editor with a selected file from disk.");
  AddMenuItem(m, "New edit", 2, 1, 15, "Clear the editor of current information.");
  AddMenuItem(m, "New DIR", 3, 5, 16, "Select a new default directory for all file operations.");
  EndMenuLevel(m);
  AddMenuItem(m, "Quit", 73, 1, 17, "Quit Inkpost and Orvan information.");
  AddSub(m, 65);
  AddMenuItem(m, "Quit", 1, 1, 18, "Exit this session of Inkpost. See you soon!");
  AddMenuItem(m, "Orvan info", 2, 1, 19, "Information about the creators of Inkpost.");
  EndMenuLevel(m);
  EndMenuLevel(m);
  // Puts the highlight on the first item of the levels just built, which is where the tests expect
  // a new menu to start.
  ResetMenu(m);
  std::bitset<256> keys;
  // 187 is the value F1 leaves in the select key. With it in the set, F1 ends a choice without
  // moving the highlight, so scripts use it to stop and look at the screen.
  keys.set(187);
  SetMenuSelectKeys(m, keys);
}

// Help text is expected to blank out the rest of its row, so the comparison needs the full screen
// width.
std::string Padded(std::string text) {
  text.resize(kScreenCols, ' ');
  return text;
}

// The defaults let a key event be written as {key}, while a mouse event adds its 1-based column
// and row.
struct Event {
  KeyCode Key;
  int Col = 0, Row = 0;  // for mouse buttons
};

class MenuTest : public ::testing::Test {
 protected:
  // Also called by hand between table cases. In the pattern, neighbouring cells differ in both
  // character and attribute, so a block put back one row or column off is noticed: cell (1, 1)
  // gets 'i' with 0x22, and (2, 1) gets 'j' with 0x23. The attributes run from 0x20 to 0x27 and so
  // match none of the menu colours checked here.
  void SetUp() override {
    InitCrt(Crt, Backend);
    Waits.clear();
    // A pattern under the menu, so that save-under faults show.
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenCols; ++c)
        Crt.Screen.At(c, r) =
            Cell{static_cast<uint8_t>('a' + (r * 7 + c) % 26), static_cast<uint8_t>(0x20 + (r + c) % 8)};
    // Taken after the pattern is in place and before the menu is first drawn, so this is the
    // screen that erasing the bar has to bring back.
    Background = Crt.Screen;
    // Record the screen each time the menu waits for a key.
    Crt.KeySource = [this](ui::Crt& c) {
      // The copy comes before the read, so the first entry shows the menu before any event has
      // acted, and a later one shows the result of the event before it.
      Waits.push_back(c.Screen);
      return ReadKeyFromBackend(c);
    };
    BuildTestMenu(Menu);
  }

  void Feed(const std::vector<Event>& events) {
    for (const Event& e : events) {
      // A button needs its position scripted along with it, because the menu finds the clicked
      // item from the column and row.
      if (IsMouseKey(e.Key)) {
        Backend.ScriptMouse(e.Key, e.Col, e.Row);
      } else {
        Backend.Script(e.Key);
      }
    }
  }

  // Runs one choice and leaves its select key in SelectKey. The script has to end with an event
  // that finishes the choice, such as Esc on the bar, Enter on an item without a sub-menu, or F1.
  uint32_t Choose(const std::vector<Event>& events) {
    Feed(events);
    uint32_t key = MenuChoice(Crt, Menu, SelectKey);
    // Events left in the queue would be read by the next Choose and shift its script, so the
    // mismatch is reported here, where it arises.
    EXPECT_EQ(Backend.ScriptLeft(), 0u) << "the choice ended before the script did";
    return key;
  }

  MemoryBackend Backend;
  // The type is written with its namespace because the member of the same name hides it inside the
  // class; the lambda in SetUp needs ui::Crt for the same reason.
  ui::Crt Crt;
  Screen Background;
  ui::Menu Menu;
  std::vector<Screen> Waits;
  // MenuChoice writes this beside its return value: the character typed, 13 for Enter or a left
  // click, 27 for Esc or a right click, 187 for F1.
  uint8_t SelectKey = 0;
};

TEST_F(MenuTest, BarIsDrawnOnRowTwoWithHelpOnRowOne) {
  EXPECT_FALSE(MenuOnScreen(Menu));
  EXPECT_EQ(Choose({{kKeyF1}}), 1u);
  EXPECT_EQ(SelectKey, 187);
  EXPECT_TRUE(MenuOnScreen(Menu));
  const Screen& s = Crt.Screen;
  std::string bar = "    Address              Write           Save          Load             Quit";
  EXPECT_EQ(s.RowText(2).substr(0, 76), bar);
  // Quit starts in column 73 and is four letters long, so the bar stops at column 76 and the last
  // four columns keep the background.
  EXPECT_EQ(s.RowText(2).substr(76), Background.RowText(2).substr(76)) << "the bar ends with Quit";
  for (int c = 1; c <= 76; ++c) {
    // Address is highlighted over its whole width, its select letter included, so this range is
    // tested before the select columns. The other bar items have their select letter first, which
    // makes those columns the items' own positions.
    bool address = c >= 5 && c <= 11;
    bool select = c == 26 || c == 42 || c == 56 || c == 73;
    EXPECT_EQ(s.At(c, 2).Attr, address ? kHighAttr : select ? kSelectAttr : kBodyAttr) << "column " << c;
  }
  EXPECT_EQ(s.RowText(1), Padded("Select a person's address for the letter."));
  for (uint8_t a : s.RowAttrs(1)) EXPECT_EQ(a, kHelpAttr);
  for (int r = 3; r <= kScreenRows; ++r) EXPECT_EQ(s.RowText(r), Background.RowText(r));
  EXPECT_EQ(GetCursorShape(Crt), CursorShape::Normal) << "the cursor comes back after the choice";
  ASSERT_FALSE(Waits.empty());
  // Taken from the last wait, since the cursor is hidden while the menu waits and shown again by
  // the time MenuChoice returns.
  EXPECT_EQ(Waits.back().CursorShape, CursorShape::Hidden);
}

// Open is the select letter that opens the sub-menu from the bar; the four numbers are its outer
// edges, frame included.
struct GeometryCase {
  char Open;
  int Left, Top, Right, Bottom;
  std::vector<std::string> Items;
};

TEST_F(MenuTest, SubMenusSitInTheirFramesBelowTheBar) {
  const GeometryCase cases[] = {
      {'A',
       1,
       3,
       32,
       9,
       {"Select Database of Addresses", "Set How to search", "Select what Information", "Set where to Place info",
        "Search through Database"}},
      {'S', 38, 3, 51, 8, {"Save File", "Save to...", "Print", "Set Page"}},
      {'L', 54, 3, 66, 7, {"Load File", "New edit", "New DIR"}},
      {'Q', 65, 3, 78, 6, {"Quit", "Orvan info"}},
  };
  for (const GeometryCase& g : cases) {
    SCOPED_TRACE(std::string("sub-menu ") + g.Open);
    // Without a fresh menu the sub-menu from the case before would still be open, and the letter
    // would be looked up there instead of on the bar.
    SetUp();
    Choose({{CharKey(static_cast<uint8_t>(g.Open))}, {kKeyF1}});
    // Stops the test here if the sub-menu did not open, because Open[1] is indexed further down.
    // Open holds indices into Levels, with the bar at 0.
    ASSERT_EQ(Menu.Open.size(), 2u);
    const Screen& s = Crt.Screen;
    // The width follows from the longest item: "Save to..." has 10 characters, plus a blank and a
    // frame column on each side, which gives 14, or columns 38 to 51.
    int width = g.Right - g.Left + 1;
    auto span = [&](int row) {
      return s.RowText(row).substr(static_cast<size_t>(g.Left - 1), static_cast<size_t>(width));
    };
    EXPECT_EQ(span(g.Top), "\xDA" + std::string(static_cast<size_t>(width - 2), '\xC4') + "\xBF");
    EXPECT_EQ(span(g.Bottom), "\xC0" + std::string(static_cast<size_t>(width - 2), '\xC4') + "\xD9");
    for (size_t i = 0; i < g.Items.size(); ++i) {
      int row = g.Top + 1 + static_cast<int>(i);
      // Items start one blank inside the frame and are filled up to the other side, so " Save
      // File" becomes 12 characters between the two frame bars.
      std::string inside = " " + g.Items[i];
      inside.resize(static_cast<size_t>(width - 2), ' ');
      EXPECT_EQ(span(row), "\xB3" + inside + "\xB3");
      EXPECT_EQ(s.At(g.Left, row).Attr, kFrameAttr);
      EXPECT_EQ(s.At(g.Right, row).Attr, kFrameAttr);
      // The first item is highlighted over its whole row inside the frame.
      for (int c = g.Left + 1; c < g.Right; ++c) {
        uint8_t want = i == 0 ? kHighAttr : kBodyAttr;
        const MenuItem& item = Menu.Levels[static_cast<size_t>(Menu.Open[1])].Items[i];
        // Left + 1 is the blank before the text, so a SelectPos of 1 lands on Left + 2, the first
        // letter. The highlighted item shows no separate select colour, hence the test on i.
        if (i != 0 && c == g.Left + 1 + item.SelectPos) want = kSelectAttr;
        EXPECT_EQ(s.At(c, row).Attr, want) << "row " << row << " column " << c;
      }
    }
    for (int c = g.Left; c <= g.Right; ++c) EXPECT_EQ(s.At(c, g.Top).Attr, kFrameAttr);
    // Nothing beyond the frame is touched.
    EXPECT_EQ(s.At(g.Right + 1, g.Top + 1), Background.At(g.Right + 1, g.Top + 1));
    EXPECT_EQ(s.At(g.Left, g.Bottom + 1), Background.At(g.Left, g.Bottom + 1));
    EXPECT_EQ(MenuLevelArea(Menu.Levels[static_cast<size_t>(Menu.Open[1])]), (Rect{g.Left, g.Top, g.Right, g.Bottom}));
  }
}

TEST_F(MenuTest, HelpRowFollowsTheHighlightAndOnlyChangedCellsAreRedrawn) {
  // Six events give six waits: Address, Write and Save on the bar, then Down opens the sub-menu on
  // Save File, Down goes to "Save to..." and Up returns. F1 then ends the choice with the sub-menu
  // still open.
  Choose({{kKeyRight}, {kKeyRight}, {kKeyDown}, {kKeyDown}, {kKeyUp}, {kKeyF1}});
  const char* helps[] = {
      "Select a person's address for the letter.",
      "Write a letter.",
      "Save the letter to a file on disk.",
      "Save the file in editor to its current file name.",
      "Save the current editor to a file name you input.",
      "Save the file in editor to its current file name.",
  };
  ASSERT_EQ(Waits.size(), std::size(helps));
  for (size_t i = 0; i < Waits.size(); ++i) {
    EXPECT_EQ(Waits[i].RowText(1), Padded(helps[i])) << "wait " << i;
    EXPECT_EQ(Waits[i].CursorShape, CursorShape::Hidden);
  }
  // Right from Address to Write touches the help row and the two items only.
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) {
      // Address fills columns 5 to 11 and Write 26 to 30. One loses the highlight and the other
      // gains it, while the rest of the bar has to stay as it was.
      bool may_change = r == 1 || (r == 2 && ((c >= 5 && c <= 11) || (c >= 26 && c <= 30)));
      if (!may_change) {
        EXPECT_EQ(Waits[0].At(c, r), Waits[1].At(c, r)) << "column " << c << " row " << r;
      }
    }
  // Row 1 written over between choices (as the help key line is) comes back.
  FastWrite(Crt, Padded("<ESC>- exit"), 1, 1, 0x4E);
  // The sub-menu is still open from the choice before, so this one carries on at Save File, key 9,
  // and has to write the help row anew although the highlight did not move.
  EXPECT_EQ(Choose({{kKeyF1}}), 9u);
  EXPECT_EQ(Crt.Screen.RowText(1), Padded(helps[5]));
  EXPECT_EQ(Crt.Screen.At(1, 1).Attr, kHelpAttr);
  // Down inside the sub-menu: only row 1 and the item rows 4 and 5.
  for (int r = 2; r <= kScreenRows; ++r)
    if (r != 4 && r != 5) {
      EXPECT_EQ(Waits[3].RowText(r), Waits[4].RowText(r)) << "row " << r;
    }
}

// OpenAfter counts the levels left open when the choice ends: 1 for the bar alone, 2 with a
// sub-menu.
struct ScriptCase {
  const char* Name;
  std::vector<Event> Script;
  uint32_t Key;
  uint8_t SelectKey;
  size_t OpenAfter;
};

TEST_F(MenuTest, KeyScripts) {
  // Opening a sub-menu already lands on its first item, so "Down opens, Down moves" needs three
  // Downs to reach the third item, key 4. Left and Right inside a sub-menu move along the bar:
  // from Load to Quit the neighbour's sub-menu opens, while Write has none and leaves just the
  // bar.
  const ScriptCase cases[] = {
      {"W on the bar chooses Write at once", {{CharKey('w')}}, 7, 'w', 1},
      {"Esc on the bar", {{kKeyEsc}}, 1, 27, 1},
      {"Esc on Write", {{kKeyRight}, {kKeyEsc}}, 7, 27, 1},
      {"Esc in a sub-menu only closes it", {{CharKey('A')}, {kKeyEsc}, {kKeyEsc}}, 1, 27, 1},
      {"Enter opens, Enter chooses", {{kKeyEnter}, {kKeyEnter}}, 2, 13, 2},
      {"Down opens, Down moves", {{kKeyDown}, {kKeyDown}, {kKeyDown}, {kKeyEnter}}, 4, 13, 2},
      {"Up opens, Up wraps to the last", {{kKeyUp}, {kKeyUp}, {kKeyEnter}}, 6, 13, 2},
      {"Down wraps to the first", {{CharKey('q')}, {kKeyDown}, {kKeyDown}, {kKeyEnter}}, 18, 13, 2},
      {"Down on Write does nothing", {{kKeyRight}, {kKeyDown}, {kKeyEnter}}, 7, 13, 1},
      {"Left wraps to Quit", {{kKeyLeft}, {kKeyEsc}}, 17, 27, 1},
      {"End and Home", {{kKeyEnd}, {kKeyEnter}, {kKeyEnd}, {kKeyHome}, {kKeyEnter}}, 18, 13, 2},
      {"Ctrl-D and Ctrl-S along the bar", {{CtrlKey('D')}, {CtrlKey('D')}, {CtrlKey('S')}, {kKeyEsc}}, 7, 27, 1},
      {"Ctrl-X, Ctrl-Z down and Ctrl-E up",
       {{CharKey('a')}, {CtrlKey('X')}, {CtrlKey('Z')}, {CtrlKey('E')}, {kKeyEnter}},
       3,
       13,
       2},
      {"Ctrl-W up wraps", {{CharKey('a')}, {CtrlKey('W')}, {kKeyEnter}}, 6, 13, 2},
      {"Ctrl-Q C on the bar", {{kCtrlQ}, {CharKey('c')}, {kKeyEsc}}, 17, 27, 1},
      {"Ctrl-Q Ctrl-R in a sub-menu", {{CharKey('a')}, {kKeyEnd}, {kCtrlQ}, {CtrlKey('R')}, {kKeyEnter}}, 2, 13, 2},
      {"Ctrl-Q R in a sub-menu", {{CharKey('a')}, {kKeyEnd}, {kCtrlQ}, {CharKey('R')}, {kKeyEnter}}, 2, 13, 2},
      {"Ctrl-Q drops an unknown second key", {{kCtrlQ}, {CharKey('w')}, {kKeyEsc}}, 1, 27, 1},
      {"Save sub-menu: a", {{CharKey('S')}, {CharKey('a')}}, 10, 'a', 2},
      {"Save sub-menu: A", {{CharKey('s')}, {CharKey('A')}}, 10, 'A', 2},
      {"Save sub-menu: e", {{CharKey('S')}, {CharKey('e')}}, 12, 'e', 2},
      {"Save sub-menu: E", {{CharKey('S')}, {CharKey('E')}}, 12, 'E', 2},
      {"Load sub-menu: d", {{CharKey('L')}, {CharKey('d')}}, 16, 'd', 2},
      {"Address sub-menu: S is the fifth item's", {{CharKey('A')}, {CharKey('s')}}, 6, 's', 2},
      {"other characters are ignored", {{CharKey('x')}, {CharKey('1')}, {CharKey('W')}}, 7, 'W', 1},
      {"F1 on a bar item", {{kKeyRight}, {kKeyF1}}, 7, 187, 1},
      {"F1 in a sub-menu", {{CharKey('L')}, {kKeyDown}, {kKeyF1}}, 15, 187, 2},
      {"F2 is no select key", {{kKeyF2}, {kKeyF1}}, 1, 187, 1},
      {"Right in Load opens Quit's sub-menu", {{CharKey('L')}, {kKeyRight}, {kKeyEnter}}, 18, 13, 2},
      {"Right in Address closes it onto Write", {{CharKey('A')}, {kKeyRight}, {kKeyEnter}}, 7, 13, 1},
      {"Left in Save closes it onto Write", {{CharKey('S')}, {kKeyLeft}, {kKeyEnter}}, 7, 13, 1},
      {"Right in Quit wraps to Address", {{CharKey('Q')}, {CtrlKey('D')}, {kKeyEnter}}, 2, 13, 2},
      {"Left in Address wraps to Quit", {{CharKey('A')}, {kKeyLeft}, {kKeyDown}, {kKeyEnter}}, 19, 13, 2},
  };
  for (const ScriptCase& sc : cases) {
    SCOPED_TRACE(sc.Name);
    SetUp();
    EXPECT_EQ(Choose(sc.Script), sc.Key);
    EXPECT_EQ(SelectKey, sc.SelectKey);
    EXPECT_EQ(Menu.Open.size(), sc.OpenAfter);
  }
}

TEST_F(MenuTest, NeighbourSubMenuKeepsItsHighlightAndEscRestoresTheScreenExactly) {
  // Stops on Address without opening anything, to have a picture of the bar alone for the last
  // comparison.
  Choose({{kKeyF1}});
  const Screen bar_only = Crt.Screen;
  // Open Save, move to Print, go right to Load and back: Print still highlighted.
  EXPECT_EQ(Choose({{CharKey('S')}, {kKeyDown}, {kKeyDown}, {kKeyRight}, {kKeyLeft}, {kKeyF1}}), 11u);
  // Print is the third item, so it sits on row 3 + 3 = 6, and columns 39 to 50 are the inside of
  // the frame. The highlight is remembered per level while that level is closed.
  for (int c = 39; c <= 50; ++c) EXPECT_EQ(Crt.Screen.At(c, 6).Attr, kHighAttr);
  EXPECT_EQ(Crt.Screen.At(54, 4), Background.At(54, 4)) << "Load's sub-menu is gone";
  // Esc closes Save only; Left back to Address leaves the screen as it was.
  EXPECT_EQ(Choose({{kKeyEsc}, {kKeyLeft}, {kKeyLeft}, {kKeyF1}}), 1u);
  // Holds if each sub-menu gave back exactly the cells it covered, and if Address has its
  // highlight back along with its help text.
  EXPECT_EQ(Crt.Screen, bar_only);
}

TEST_F(MenuTest, EraseOpenLevelRestoresScreenAndHelpRow) {
  Choose({{kKeyRight}, {kKeyRight}, {kKeyF1}});
  const Screen bar_on_save = Crt.Screen;
  EXPECT_EQ(Choose({{kKeyDown}, {kKeyDown}, {kKeyF1}}), 10u);
  EXPECT_EQ(Crt.Screen.RowText(1), Padded("Save the current editor to a file name you input."));
  EraseMenuOpenLevel(Crt, Menu);
  // Erasing the sub-menu also has to bring back the help text of Save on row 1, otherwise this
  // whole-screen comparison would fail.
  EXPECT_EQ(Crt.Screen, bar_on_save);
  EXPECT_TRUE(MenuOnScreen(Menu));
  // The next choice continues on the bar with Save.
  EXPECT_EQ(Choose({{kKeyEsc}}), 8u);
  EXPECT_EQ(SelectKey, 27);
  // Erasing the bar gives back the screen from before the menu.
  EraseMenuOpenLevel(Crt, Menu);
  EXPECT_FALSE(MenuOnScreen(Menu));
  // Compares the cells alone, leaving the other state in Screen, such as the cursor shape, out of
  // it.
  EXPECT_EQ(Crt.Screen.Cells, Background.Cells);
  // With no level open the call has to leave the screen alone.
  EraseMenuOpenLevel(Crt, Menu);
  EXPECT_EQ(Crt.Screen.Cells, Background.Cells);
  // Drawn afresh, still with Save highlighted.
  EXPECT_EQ(Choose({{kKeyF1}}), 8u);
  // Column 42 is index 41 in the row text. The bar is drawn again after being erased, and the
  // highlight has outlived the erasing.
  EXPECT_EQ(Crt.Screen.RowText(2).substr(41, 4), "Save");
  EXPECT_EQ(Crt.Screen.At(42, 2).Attr, kHighAttr);
}

TEST_F(MenuTest, SelectMenuItem) {
  // Not on screen: only the highlight moves; the bar shows it when drawn.
  SelectMenuItem(Crt, Menu, 13);
  EXPECT_EQ(Crt.Screen, Background);
  // Esc returns the key of the highlighted bar item, so 13 shows that the highlight had moved to
  // Load before the bar was ever drawn.
  EXPECT_EQ(Choose({{kKeyEsc}}), 13u);

  // A sub-menu off the way closes; the bar item's own sub-menu stays closed.
  Choose({{CharKey('A')}, {kKeyF1}});
  // Save is on the bar, so Address's sub-menu has to close. Column 5 then shows the A in the
  // select colour again, and column 43, the second letter of Save, takes the highlight colour.
  SelectMenuItem(Crt, Menu, 8);
  EXPECT_EQ(Menu.Open.size(), 1u);
  EXPECT_EQ(Crt.Screen.At(2, 4), Background.At(2, 4));
  EXPECT_EQ(Crt.Screen.At(5, 2).Attr, kSelectAttr);
  EXPECT_EQ(Crt.Screen.At(43, 2).Attr, kHighAttr);
  EXPECT_EQ(Crt.Screen.RowText(1), Padded("Save the letter to a file on disk."));
  EXPECT_EQ(Choose({{kKeyEsc}}), 8u);

  // A sub-menu item: its level is opened on the way.
  SelectMenuItem(Crt, Menu, 12);
  // Key 12 is inside Save's sub-menu, so both levels have to be open. Set Page is the fourth item
  // and therefore on row 7.
  ASSERT_EQ(Menu.Open.size(), 2u);
  EXPECT_EQ(Crt.Screen.At(40, 7).Attr, kHighAttr);
  EXPECT_EQ(Crt.Screen.RowText(1), Padded("This will allow you to set the number of lines per page printed."));
  EXPECT_EQ(Choose({{kKeyEnter}}), 12u);

  // An unknown key changes nothing.
  const Screen before = Crt.Screen;
  SelectMenuItem(Crt, Menu, 99);
  EXPECT_EQ(Crt.Screen, before);
  EXPECT_EQ(Menu.Open.size(), 2u);
}

TEST_F(MenuTest, ResetMenuHighlightsEveryFirstItem) {
  EXPECT_EQ(Choose({{CharKey('S')}, {kKeyDown}, {kKeyDown}, {kKeyF1}}), 11u);
  // Gets no Crt and so cannot draw; the open sub-menu stays visible until the next MenuChoice puts
  // the screen right.
  ResetMenu(Menu);
  // On screen: the next choice draws the bar afresh from Address.
  EXPECT_EQ(Choose({{kKeyF1}}), 1u);
  EXPECT_EQ(Menu.Open.size(), 1u);
  EXPECT_EQ(Crt.Screen.At(40, 6), Background.At(40, 6)) << "the Save sub-menu is erased";
  // Save File comes back instead of Print, which shows that the reset reached the sub-menu's
  // highlight as well as the bar's.
  EXPECT_EQ(Choose({{CharKey('s')}, {kKeyF1}}), 9u);
}

TEST_F(MenuTest, Mouse) {
  // A left click chooses at once and reports 13 like Enter, or opens the sub-menu of a bar item
  // that has one. A right click acts as Esc wherever the pointer is. Column 50 in Save's sub-menu
  // is blank padding but still belongs to the item, while column 38 is frame and does not.
  const ScriptCase cases[] = {
      {"left click on Write", {{kMouseLeft, 27, 2}}, 7, 13, 1},
      {"left click on Save, then on Print", {{kMouseLeft, 42, 2}, {kMouseLeft, 45, 6}}, 11, 13, 2},
      {"a click on the padding of an item row", {{kMouseLeft, 45, 2}, {kMouseLeft, 50, 5}}, 10, 13, 2},
      {"a bar item while a sub-menu is open", {{CharKey('A')}, {kMouseLeft, 57, 2}, {kMouseLeft, 55, 6}}, 16, 13, 2},
      {"another bar item without a sub-menu", {{CharKey('A')}, {kMouseLeft, 30, 2}}, 7, 13, 1},
      {"frame, gap and free screen do nothing",
       {{CharKey('S')}, {kMouseLeft, 38, 4}, {kMouseLeft, 45, 3}, {kMouseLeft, 20, 2}, {kMouseLeft, 70, 20}, {kKeyF1}},
       9,
       187,
       2},
      {"right click closes the sub-menu, then leaves the bar",
       {{CharKey('L')}, {kMouseRight, 1, 1}, {kMouseRight, 60, 20}},
       13,
       27,
       1},
      {"both buttons and the centre do nothing", {{kMouseBoth, 27, 2}, {kMouseCentre, 27, 2}, {kKeyEsc}}, 1, 27, 1},
  };
  for (const ScriptCase& sc : cases) {
    SCOPED_TRACE(sc.Name);
    SetUp();
    // Has to follow SetUp, which builds the menu anew with the mouse switched off.
    EnableMenuMouse(Menu, true);
    EXPECT_EQ(Choose(sc.Script), sc.Key);
    EXPECT_EQ(SelectKey, sc.SelectKey);
    EXPECT_EQ(Menu.Open.size(), sc.OpenAfter);
  }
  SetUp();
  // The click on Write is read and dropped, so Esc still finds Address highlighted and returns key
  // 1.
  EXPECT_EQ(Choose({{kMouseLeft, 27, 2}, {kKeyEsc}}), 1u) << "mouse off: clicks are ignored";
}

TEST(MenuSelectCharacters, FirstMatchWinsWithoutRegardToCase) {
  MemoryBackend backend;
  Crt crt;
  InitCrt(crt, backend);
  Menu m;
  NewMenu(m);
  AddMenuLevel(m, 1, 1, 25, MenuOrientation::Vertical, kSingleFrame, kColors, "Pick");
  AddMenuItem(m, "Beta", 1, 1, 1, "first B");
  AddMenuItem(m, "Bravo", 2, 1, 2, "second B");
  // 0x90 is the capital E acute of code page 437 and 0x82 the small one, so the match without
  // regard to case has to reach beyond the ASCII letters.
  AddMenuItem(m, "\x90mile", 3, 1, 3, "capital E acute");
  EndMenuLevel(m);
  EXPECT_FALSE(m.Error);
  struct Case {
    KeyCode Typed;
    uint32_t Key;
  } cases[] = {{CharKey('b'), 1}, {CharKey('B'), 1}, {CharKey(0x82), 3}};
  for (const Case& c : cases) {
    // Down first moves from Beta to Bravo, yet typing b still returns key 1: the search starts at
    // the top of the level and not at the highlight. The menu is kept between cases, and for the
    // first two the choice leaves Beta highlighted again.
    backend.Script({kKeyDown, c.Typed});
    uint8_t select_key = 0;
    EXPECT_EQ(MenuChoice(crt, m, select_key), c.Key) << "typed " << int{KeyChar(c.Typed)};
  }
  // A framed level: header centred on the top line, in the header colour.
  EXPECT_EQ(crt.Screen.RowText(1).substr(0, 9), "\xDA\xC4Pick\xC4\xC4\xBF");
  // The box is 9 wide, 5 for the longest item plus 4, so the top line has 7 columns for a header
  // of 4. One of the 3 spare columns goes to the left and two to the right, which puts the P in
  // column 3.
  EXPECT_EQ(crt.Screen.At(3, 1).Attr, kColors[1]);
  EXPECT_EQ(crt.Screen.RowText(25), Padded("capital E acute"));
}

TEST(MenuBuilding, MisplacedLevelsAndItemsMakeChoicesReturnZero) {
  MemoryBackend backend;
  Crt crt;
  InitCrt(crt, backend);
  Menu m;
  NewMenu(m);
  AddMenuLevel(m, 1, 2, 1, MenuOrientation::Horizontal, kNoFrame, kColors, "");
  AddMenuLevel(m, 1, 3, 1, MenuOrientation::Vertical, kSingleFrame, kColors, "");  // no item to hang from
  EXPECT_TRUE(m.Error);
  // Starts at a value the call would not produce, to show that a failed choice also writes 0 here.
  uint8_t select_key = 99;
  EXPECT_EQ(MenuChoice(crt, m, select_key), 0u);
  EXPECT_EQ(select_key, 0);
  EXPECT_FALSE(MenuOnScreen(m));
}

}  // namespace
}  // namespace ui
