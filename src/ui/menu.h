// The pull-down menu unit: a bar with framed sub-menus, a help line for the
// highlighted item, select characters, select keys and the mouse.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/crt.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace ui {

enum class MenuOrientation : uint8_t { Horizontal, Vertical };

// Frame, header, body, selected item, select character, help line,
// disabled item, shadow.
using MenuColorSet = std::array<uint8_t, 8>;

// Six 0xFF bytes: a level without a frame.
inline constexpr FrameChars kNoFrame = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct MenuItem {
  std::string Text;
  // Horizontal level: column counted from the level's left column (on a bar
  // at column 1, the screen column); vertical: row below the top frame line.
  int DisplayPos = 1;
  int SelectPos = 1;  // the select character's position in text, from 1
  uint32_t Key = 0;
  std::string Help;
  int Sublevel = -1;  // index into Menu::levels, or -1
};

struct MenuLevel {
  int Left = 1, Top = 1, HelpRow = 1;
  MenuOrientation Orientation = MenuOrientation::Vertical;
  FrameChars Frame = kSingleFrame;
  MenuColorSet Colors{};
  std::string Header;
  std::vector<MenuItem> Items;
  int Parent = -1;      // level index of the parent, -1 for the bar
  int Highlighted = 0;  // index into items
  // Working state while drawn.
  Rect Area;
  std::vector<Cell> SavedArea;
  std::vector<Cell> SavedHelpRow;
};

struct Menu {
  std::vector<MenuLevel> Levels;  // levels[0] is the bar
  std::vector<int> Building;      // levels being added to, innermost last
  std::vector<int> Open;          // levels on screen, bar first
  std::bitset<256> SelectKeys;    // leaving keys besides Enter and Esc
  bool Mouse = false;
  bool Error = false;          // a level or item added in the wrong place
  bool RedrawPending = false;  // reset while on screen: the next choice draws afresh
};

// A level with frame kNoFrame has none: its items sit on its top row (or
// column) themselves.
bool MenuLevelFramed(const MenuLevel& level);
// The cells a level covers on screen, frame included.
Rect MenuLevelArea(const MenuLevel& level);
// The cells of one item: a horizontal item is its text; a vertical item is
// the whole row inside the frame (a blank, the text, blanks to the longest
// item plus one). Highlighting and mouse clicks use this span.
Rect MenuItemSpan(const MenuLevel& level, int item);

void NewMenu(Menu& menu);
// Starts the bar (first call) or the sub-menu of the last item added.
void AddMenuLevel(Menu& menu, int left, int top, int help_row, MenuOrientation orientation, const FrameChars& frame,
                  const MenuColorSet& colors, std::string header);
void AddMenuItem(Menu& menu, std::string text, int display_pos, int select_pos, uint32_t key, std::string help);
void EndMenuLevel(Menu& menu);
// Every level's highlighted item becomes its first. On a menu that is on
// screen, the next choice erases the open levels and draws the bar afresh.
void ResetMenu(Menu& menu);
void SetMenuSelectKeys(Menu& menu, const std::bitset<256>& keys);
void EnableMenuMouse(Menu& menu, bool on);

// Runs one choice: draws the bar when the menu is not on screen, otherwise
// goes on in the open level. Returns the highlighted item's key and sets
// select_key to the key the user left with (the character, or 128 + scan code;
// 13 for a mouse click that chose an item). Keys come through ReadKey.
// Moving past either end of a level wraps to the other end. A left click on
// an item of a lower open level closes the levels above it and acts on the
// item. Returns 0 (select_key 0) at once when the menu is in error or empty.
uint32_t MenuChoice(Crt& crt, Menu& menu, uint8_t& select_key);
// Draws the bar as the first choice would, for a message that shows before
// it; the next choice goes on from there.
void ShowMenuBar(Crt& crt, Menu& menu);
// Erases the top-most open level, restoring the screen and the help row.
void EraseMenuOpenLevel(Crt& crt, Menu& menu);
// Makes the item with that key the highlighted one, opening the levels on its
// way (the item's own sub-menu stays closed). Open levels off that way are
// erased. When the menu is not on screen only the highlights are set.
// An unknown key changes nothing.
void SelectMenuItem(Crt& crt, Menu& menu, uint32_t key);
bool MenuOnScreen(const Menu& menu);

}  // namespace ui
