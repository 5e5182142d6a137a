/*
 * Builds a menu as a tree of levels, draws its open levels on a text screen and runs the key and
 * mouse loop that picks an item. Levels refer to each other by index, and the Open vector is a
 * stack: DrawLevel saves the cells it covers and pushes, EraseTopLevel restores them and pops.
 * MenuChoice feeds keys to a Choice, which moves highlights, opens and closes levels, and ends by
 * recording a key. Open levels and highlights live in the Menu, so they outlast a call and the
 * next choice resumes there. Building must come first: the drawing and choosing calls refuse a
 * menu with no bar items.
 */
#include "ui/menu.h"

#include "ui/cp437.h"

#include <algorithm>
#include <utility>

namespace ui {
namespace {

// What a key asks of the menu, once decoded.
enum class Move : uint8_t { None, Prev, Next, First, Last, Up, Down };

int TextLength(const std::string& s) { return static_cast<int>(s.size()); }

// Gives 0 for a level without items. MenuLevelArea and MenuItemSpan both take a vertical level's
// width from here, which keeps the frame and the highlighted rows in step.
int LongestItem(const MenuLevel& level) {
  int longest = 0;
  for (const MenuItem& item : level.Items) longest = std::max(longest, TextLength(item.Text));
  return longest;
}

// The first cell inside the frame (the level's corner when it has none).
int InsideLeft(const MenuLevel& level) { return level.Left + (MenuLevelFramed(level) ? 1 : 0); }
int InsideTop(const MenuLevel& level) { return level.Top + (MenuLevelFramed(level) ? 1 : 0); }

// Each far edge is clamped against its already clamped near edge, so the result covers at least
// one cell and std::clamp never gets a low bound above its high one. On 80 columns, 70..95 becomes
// 70..80 and 85..95 becomes 80..80.
Rect ClipToScreen(Rect r) {
  r.Left = std::clamp(r.Left, 1, kScreenCols);
  r.Right = std::clamp(r.Right, r.Left, kScreenCols);
  r.Top = std::clamp(r.Top, 1, kScreenRows);
  r.Bottom = std::clamp(r.Bottom, r.Top, kScreenRows);
  return r;
}

// For a row off the screen DrawLevel keeps an empty SavedHelpRow, which EraseTopLevel takes to
// mean there is nothing to restore.
bool HelpRowOnScreen(const MenuLevel& level) { return level.HelpRow >= 1 && level.HelpRow <= kScreenRows; }
Rect HelpRowRect(const MenuLevel& level) { return Rect{1, level.HelpRow, kScreenCols, level.HelpRow}; }

// A sub-level without items counts as no sub-menu, so its item is chosen like a plain one. This
// also keeps empty levels off the screen, which the code indexing Items by Highlighted depends on.
bool HasSubMenu(const Menu& menu, const MenuItem& item) {
  return item.Sublevel >= 0 && !menu.Levels[static_cast<size_t>(item.Sublevel)].Items.empty();
}

// SelectPos counts from 1; a position outside the text gives -1, and the item then has no select
// character. The cast to uint8_t keeps character codes above 127 positive, so none is mistaken for
// -1.
int SelectChar(const MenuItem& item) {
  if (item.SelectPos < 1 || item.SelectPos > TextLength(item.Text)) return -1;
  return static_cast<uint8_t>(item.Text[static_cast<size_t>(item.SelectPos - 1)]);
}

// The reference is good only until Levels grows, since push_back may move the elements.
MenuLevel& LevelAt(Menu& menu, int index) { return menu.Levels[static_cast<size_t>(index)]; }

void DrawItem(Crt& crt, const MenuLevel& level, int index, bool highlighted) {
  const MenuItem& item = level.Items[static_cast<size_t>(index)];
  Rect span = MenuItemSpan(level, index);
  uint8_t attr = highlighted ? level.Colors[3] : level.Colors[2];
  int text_col = span.Left;
  if (level.Orientation == MenuOrientation::Vertical) {
    // Blanking the whole span first paints the highlight across the full row; the text then starts
    // one column in, leaving a blank on its left.
    FastWrite(crt, std::string(static_cast<size_t>(span.Width()), ' '), span.Top, span.Left, attr);
    text_col = span.Left + 1;
  }
  FastWrite(crt, item.Text, span.Top, text_col, attr);
  // A highlighted item keeps one colour throughout. Otherwise a single cell is recoloured: with
  // text_col 10 and SelectPos 3, that is column 12.
  if (!highlighted && SelectChar(item) >= 0)
    ChangeAttribute(crt, 1, span.Top, text_col + item.SelectPos - 1, level.Colors[4]);
}

void WriteHelp(Crt& crt, const MenuLevel& level) {
  if (level.Items.empty()) return;
  std::string line = level.Items[static_cast<size_t>(level.Highlighted)].Help;
  // Pads or cuts to exactly one screen row, so a short help text wipes out the rest of a longer
  // one shown before it.
  line.resize(kScreenCols, ' ');
  FastWrite(crt, line, level.HelpRow, 1, level.Colors[5]);
}

// Saves what lies beneath, paints the level and its help, and makes it the top of Open. The caller
// must not pass a level that is already open, as its saved cells would be replaced by a picture of
// itself.
void DrawLevel(Crt& crt, Menu& menu, int index) {
  MenuLevel& level = LevelAt(menu, index);
  // The inner max keeps the upper bound at 0 for an empty level, where size - 1 would be -1 and
  // below the lower bound.
  level.Highlighted = std::clamp(level.Highlighted, 0, std::max(static_cast<int>(level.Items.size()) - 1, 0));
  // The clipped area is stored because EraseTopLevel must restore exactly the cells saved here,
  // and LeftClick tests against it.
  level.Area = ClipToScreen(MenuLevelArea(level));
  // Both are saved before anything is drawn, so restoring them in either
  // order gives back the same screen even where they overlap.
  level.SavedHelpRow = HelpRowOnScreen(level) ? SaveRect(crt, HelpRowRect(level)) : std::vector<Cell>{};
  level.SavedArea = SaveRect(crt, level.Area);
  FillRect(crt, level.Area, ' ', level.Colors[2]);
  if (MenuLevelFramed(level)) DrawFrame(crt, level.Area, level.Frame, level.Colors[0], level.Header, level.Colors[1]);
  for (int i = 0; i < static_cast<int>(level.Items.size()); ++i) DrawItem(crt, level, i, i == level.Highlighted);
  WriteHelp(crt, level);
  menu.Open.push_back(index);
}

// Levels must go in reverse order of opening: the saved cells of each include whatever the levels
// below had drawn there.
void EraseTopLevel(Crt& crt, Menu& menu) {
  if (menu.Open.empty()) return;
  MenuLevel& level = LevelAt(menu, menu.Open.back());
  RestoreRect(crt, level.Area, level.SavedArea);
  if (!level.SavedHelpRow.empty()) RestoreRect(crt, HelpRowRect(level), level.SavedHelpRow);
  level.SavedArea.clear();
  level.SavedHelpRow.clear();
  menu.Open.pop_back();
  // With nothing left on screen the next draw starts afresh anyway, so the request made by
  // ResetMenu is fulfilled.
  if (menu.Open.empty()) menu.RedrawPending = false;
}

// Moves an open level's highlight, redrawing only the two items and the help row.
void Highlight(Crt& crt, MenuLevel& level, int index) {
  // Skipped when the index stays the same; the item and its help are still repainted, which
  // MenuChoice uses to refresh a menu already on screen.
  if (index != level.Highlighted) DrawItem(crt, level, level.Highlighted, false);
  level.Highlighted = index;
  DrawItem(crt, level, index, true);
  WriteHelp(crt, level);
}

// The remainder of a negative number is negative in C++, hence the added count: for 5 items, -1
// gives -1 + 5 = 4, and 5 gives 0. The count must not be 0.
int Wrapped(int index, int count) { return ((index % count) + count) % count; }

// Keys without a character are told apart by scan code, the rest by control character. Up and Down
// stay separate from Prev and Next because their effect depends on the level's orientation, which
// DoMove knows.
Move DecodeMove(KeyCode key) {
  uint8_t ch = KeyChar(key);
  if (ch == 0) {
    switch (MakeKey(KeyScan(key), 0)) {
      case kKeyLeft: return Move::Prev;
      case kKeyRight: return Move::Next;
      case kKeyUp: return Move::Up;
      case kKeyDown: return Move::Down;
      case kKeyHome: return Move::First;
      case kKeyEnd: return Move::Last;
      default: return Move::None;
    }
  }
  switch (ch) {
    case kCtrlS: return Move::Prev;
    case kCtrlD: return Move::Next;
    case kCtrlE:
    case kCtrlW: return Move::Up;
    case kCtrlX:
    case kCtrlZ: return Move::Down;
    default: return Move::None;
  }
}

// The second key of Ctrl-Q R / Ctrl-Q C.
Move DecodeQuickMove(KeyCode key) {
  const KeyCode second = SecondKey(key);
  if (second == kCtrlR) return Move::First;
  if (second == kCtrlC) return Move::Last;
  return Move::None;
}

// The select-key value of a key: its character, or 128 + scan code; -1 when
// it has no such value (scan codes past 127, the mouse).
int SelectValue(KeyCode key) {
  if (KeyChar(key) != 0) return KeyChar(key);
  // Scan code 68 gives 196, while 130 would give 258 and is refused. The limit of 256 keeps the
  // value a valid index into SelectKeys, whose test throws beyond its size.
  int value = 128 + KeyScan(key);
  return value < 256 ? value : -1;
}

// Finds the way from the bar to the item with key: (level, item) pairs, bar first.
bool FindPath(const Menu& menu, int level_index, uint32_t key, std::vector<std::pair<int, int>>& path) {
  // Searches depth first, an item before its own sub-menu, so the first match in that order wins
  // when keys repeat. Each failed step takes its pair off again, leaving path as it was when
  // nothing is found.
  const MenuLevel& level = menu.Levels[static_cast<size_t>(level_index)];
  for (int i = 0; i < static_cast<int>(level.Items.size()); ++i) {
    const MenuItem& item = level.Items[static_cast<size_t>(i)];
    path.emplace_back(level_index, i);
    if (item.Key == key) return true;
    if (item.Sublevel >= 0 && FindPath(menu, item.Sublevel, key, path)) return true;
    path.pop_back();
  }
  return false;
}

// The choice in progress: the open levels live in menu.Open.
struct Choice {
  // The types are written with ui:: because the members share their names, which hide the types
  // inside this struct.
  ui::Crt& Crt;
  ui::Menu& Menu;
  bool Done = false;
  uint32_t ChosenKey = 0;
  uint8_t SelectKey = 0;
  bool QuickPrefix = false;  // Ctrl-Q seen, waiting for R or C

  // Needs at least one open level. MenuChoice sees to that before the loop starts, and no method
  // here closes the bottom one.
  MenuLevel& Top() { return LevelAt(Menu, Menu.Open.back()); }
  bool OnBottomLevel() const { return Menu.Open.size() == 1; }

  // Only records the result; the loop in MenuChoice stops once the current key is handled, and the
  // open levels stay on screen.
  void Finish(uint32_t item_key, uint8_t how) {
    Done = true;
    ChosenKey = item_key;
    SelectKey = how;
  }

  // Enter on the highlighted item of the top level.
  void Act(uint8_t how) {
    MenuLevel& level = Top();
    const MenuItem& item = level.Items[static_cast<size_t>(level.Highlighted)];
    // Opening a sub-menu keeps the choice running, and the key that opened it is not reported.
    if (HasSubMenu(Menu, item)) {
      DrawLevel(Crt, Menu, item.Sublevel);
    } else {
      Finish(item.Key, how);
    }
  }

  void Escape() {
    // On the bottom level Esc ends the choice but still returns the highlighted item's key, so
    // only select_key tells the caller that it was Esc.
    if (OnBottomLevel()) {
      const MenuLevel& level = Top();
      Finish(level.Items[static_cast<size_t>(level.Highlighted)].Key, kEscChar);
    } else {
      EraseTopLevel(Crt, Menu);
    }
  }

  void Step(MenuLevel& level, int delta) {
    Highlight(Crt, level, Wrapped(level.Highlighted + delta, static_cast<int>(level.Items.size())));
  }

  // Left or Right in a vertical level: close down to the nearest horizontal
  // level, move along it and open the neighbour's sub-menu.
  void Sideways(int delta) {
    // The search begins just below the top level, at size - 2, and stops at the first horizontal
    // one. If there is none, bar stays -1 and the key does nothing.
    int bar = -1;
    for (int i = static_cast<int>(Menu.Open.size()) - 2; i >= 0 && bar < 0; --i)
      if (LevelAt(Menu, Menu.Open[static_cast<size_t>(i)]).Orientation == MenuOrientation::Horizontal) bar = i;
    if (bar < 0) return;
    while (static_cast<int>(Menu.Open.size()) > bar + 1) EraseTopLevel(Crt, Menu);
    // Top() now means the horizontal level, since the levels above it have been closed. A
    // neighbour without a sub-menu is merely highlighted.
    Step(Top(), delta);
    const MenuLevel& level = Top();
    const MenuItem& item = level.Items[static_cast<size_t>(level.Highlighted)];
    if (HasSubMenu(Menu, item)) DrawLevel(Crt, Menu, item.Sublevel);
  }

  void DoMove(Move move) {
    MenuLevel& level = Top();
    // Orientation decides what an arrow does: along the level it steps, across it Left and Right
    // go to the neighbouring sub-menu, and Up or Down on a horizontal level opens the highlighted
    // item's sub-menu.
    bool across = level.Orientation == MenuOrientation::Horizontal;
    switch (move) {
      case Move::None: break;
      case Move::First: Highlight(Crt, level, 0); break;
      case Move::Last: Highlight(Crt, level, static_cast<int>(level.Items.size()) - 1); break;
      case Move::Prev:
      case Move::Next: {
        int delta = move == Move::Prev ? -1 : 1;
        if (across) {
          Step(level, delta);
        } else {
          Sideways(delta);
        }
        break;
      }
      case Move::Up:
      case Move::Down:
        if (!across) {
          Step(level, move == Move::Up ? -1 : 1);
        } else {
          const MenuItem& item = level.Items[static_cast<size_t>(level.Highlighted)];
          if (HasSubMenu(Menu, item)) DrawLevel(Crt, Menu, item.Sublevel);
        }
        break;
    }
  }

  void SelectCharacter(uint8_t ch) {
    MenuLevel& level = Top();
    // Both sides are upper-cased, so case does not matter, and the first matching item wins. Act
    // gets the character as typed.
    uint8_t wanted = UpperCaseCp437(ch);
    for (int i = 0; i < static_cast<int>(level.Items.size()); ++i) {
      int select = SelectChar(level.Items[static_cast<size_t>(i)]);
      if (select >= 0 && UpperCaseCp437(static_cast<uint8_t>(select)) == wanted) {
        Highlight(Crt, level, i);
        Act(ch);
        return;
      }
    }
  }

  void LeftClick(int col, int row) {
    // The top-most level covering the cell takes the click.
    for (int depth = static_cast<int>(Menu.Open.size()) - 1; depth >= 0; --depth) {
      MenuLevel& level = LevelAt(Menu, Menu.Open[static_cast<size_t>(depth)]);
      // The area includes the frame, so a click there belongs to this level and does not fall
      // through to one it covers.
      if (!level.Area.Contains(col, row)) continue;
      for (int i = 0; i < static_cast<int>(level.Items.size()); ++i) {
        if (!MenuItemSpan(level, i).Contains(col, row)) continue;
        while (static_cast<int>(Menu.Open.size()) > depth + 1) EraseTopLevel(Crt, Menu);
        Highlight(Crt, level, i);
        Act(kEnterChar);
        return;
      }
      // The cell is on this level but on none of its items: the click is dropped, or it could
      // choose an item hidden underneath.
      return;
    }
  }

  void Handle(KeyCode key) {
    if (QuickPrefix) {
      // Cleared before the second key is looked at, so any key ends the prefix; one other than R
      // or C is swallowed without effect.
      QuickPrefix = false;
      DoMove(DecodeQuickMove(key));
      return;
    }
    if (IsMouseKey(key)) {
      if (!Menu.Mouse) return;
      if (key == kMouseLeft) LeftClick(Crt.MouseCol, Crt.MouseRow);
      if (key == kMouseRight) Escape();
      return;
    }
    int value = SelectValue(key);
    // Tested before Esc, Enter and the movement keys, so a select key overrides its usual meaning:
    // with Esc in the set, it leaves the choice even from a sub-menu instead of closing that
    // level.
    if (value >= 0 && Menu.SelectKeys.test(static_cast<size_t>(value))) {
      const MenuLevel& level = Top();
      Finish(level.Items[static_cast<size_t>(level.Highlighted)].Key, static_cast<uint8_t>(value));
      return;
    }
    uint8_t ch = KeyChar(key);
    Move move = DecodeMove(key);
    if (ch == kEscChar) {
      Escape();
    } else if (ch == kEnterChar) {
      Act(kEnterChar);
    } else if (ch == kCtrlQ) {
      QuickPrefix = true;
    } else if (move != Move::None) {
      DoMove(move);
    } else if (ch >= 0x20 && ch != 0x7F) {
      // Reached only by characters that no earlier branch took; the test above drops the remaining
      // control codes, 0x7F and keys without a character.
      SelectCharacter(ch);
    }
  }
};

}  // namespace

bool MenuLevelFramed(const MenuLevel& level) { return level.Frame != kNoFrame; }

// Works unclipped. A framed vertical level at column 10 with a longest text of 6 ends at 10 + 6 +
// 1 + 2 = 19: six text cells, two blanks and two frame columns. Its height follows the largest
// DisplayPos, not the number of items, so rows may be left blank between items.
Rect MenuLevelArea(const MenuLevel& level) {
  int frame = MenuLevelFramed(level) ? 1 : 0;
  int last_pos = 1;
  int right = level.Left;
  if (level.Orientation == MenuOrientation::Horizontal) {
    for (const MenuItem& item : level.Items)
      right = std::max(right, InsideLeft(level) + item.DisplayPos - 1 + TextLength(item.Text) - 1);
    return Rect{level.Left, level.Top, right + frame, level.Top + 2 * frame};
  }
  for (const MenuItem& item : level.Items) last_pos = std::max(last_pos, item.DisplayPos);
  return Rect{level.Left, level.Top, level.Left + LongestItem(level) + 1 + 2 * frame,
              level.Top + last_pos - 1 + 2 * frame};
}

Rect MenuItemSpan(const MenuLevel& level, int index) {
  const MenuItem& item = level.Items[static_cast<size_t>(index)];
  if (level.Orientation == MenuOrientation::Horizontal) {
    int col = InsideLeft(level) + item.DisplayPos - 1;
    int row = InsideTop(level);
    // An empty text still gets one cell, which keeps the right edge from falling left of the
    // column.
    return Rect{col, row, col + std::max(TextLength(item.Text), 1) - 1, row};
  }
  int row = InsideTop(level) + item.DisplayPos - 1;
  return Rect{InsideLeft(level), row, InsideLeft(level) + LongestItem(level) + 1, row};
}

// Also forgets the open levels and their saved cells, so a menu on screen must be erased first if
// what lies beneath is to come back.
void NewMenu(Menu& menu) { menu = Menu{}; }

void AddMenuLevel(Menu& menu, int left, int top, int help_row, MenuOrientation orientation, const FrameChars& frame,
                  const MenuColorSet& colors, std::string header) {
  MenuLevel level;
  level.Left = left;
  level.Top = top;
  level.HelpRow = help_row;
  level.Orientation = orientation;
  level.Frame = frame;
  level.Colors = colors;
  level.Header = std::move(header);
  // Taken before the push, so it is the position the new level will have.
  int index = static_cast<int>(menu.Levels.size());
  if (!menu.Building.empty()) {
    // This reference must be finished with before the push_back below, which may move the levels.
    MenuLevel& parent = LevelAt(menu, menu.Building.back());
    level.Parent = menu.Building.back();
    // A sub-menu needs an item to hang from; one without stays unreachable.
    if (parent.Items.empty() || parent.Items.back().Sublevel >= 0) {
      menu.Error = true;
    } else {
      parent.Items.back().Sublevel = index;
    }
  } else if (!menu.Levels.empty()) {
    menu.Error = true;  // a second bar
  }
  menu.Levels.push_back(std::move(level));
  // Done even after an error, so that the following AddMenuItem and EndMenuLevel calls still pair
  // up with this level.
  menu.Building.push_back(index);
}

void AddMenuItem(Menu& menu, std::string text, int display_pos, int select_pos, uint32_t key, std::string help) {
  if (menu.Building.empty()) {
    menu.Error = true;
    return;
  }
  MenuItem item;
  item.Text = std::move(text);
  item.DisplayPos = display_pos;
  item.SelectPos = select_pos;
  item.Key = key;
  item.Help = std::move(help);
  // Items go to the innermost level still being built; after EndMenuLevel they go to its parent
  // again.
  LevelAt(menu, menu.Building.back()).Items.push_back(std::move(item));
}

void EndMenuLevel(Menu& menu) {
  if (!menu.Building.empty()) menu.Building.pop_back();
}

void ResetMenu(Menu& menu) {
  // Without a Crt nothing can be repainted here, so an open menu shows its old highlight until the
  // next MenuChoice.
  for (MenuLevel& level : menu.Levels) level.Highlighted = 0;
  if (!menu.Open.empty()) menu.RedrawPending = true;
}

void SetMenuSelectKeys(Menu& menu, const std::bitset<256>& keys) { menu.SelectKeys = keys; }

void EnableMenuMouse(Menu& menu, bool on) { menu.Mouse = on; }

bool MenuOnScreen(const Menu& menu) { return !menu.Open.empty(); }

void ShowMenuBar(Crt& crt, Menu& menu) {
  // An open menu is left alone, so the bar cannot be pushed onto Open twice.
  if (menu.Error || menu.Levels.empty() || menu.Levels[0].Items.empty() || !menu.Open.empty()) return;
  DrawLevel(crt, menu, 0);
}

uint32_t MenuChoice(Crt& crt, Menu& menu, uint8_t& select_key) {
  select_key = 0;
  if (menu.Error || menu.Levels.empty() || menu.Levels[0].Items.empty()) return 0;
  // Closing the last level also clears RedrawPending, and the empty Open then leads to a fresh bar
  // below.
  if (menu.RedrawPending) {
    while (!menu.Open.empty()) EraseTopLevel(crt, menu);
  }
  // Remembered so the caller gets its cursor back after the choice, during which it is hidden.
  CursorShape shape = GetCursorShape(crt);
  HiddenCursor(crt);
  if (menu.Open.empty()) {
    DrawLevel(crt, menu, 0);
  } else {
    // Whatever ran since the last choice may have written over the help row
    // (the help key line does): show the highlighted item again.
    MenuLevel& level = LevelAt(menu, menu.Open.back());
    Highlight(crt, level, level.Highlighted);
  }
  Choice choice{crt, menu};
  while (!choice.Done) choice.Handle(ReadKey(crt));
  SetCursorShape(crt, shape);
  select_key = choice.SelectKey;
  return choice.ChosenKey;
}

void EraseMenuOpenLevel(Crt& crt, Menu& menu) { EraseTopLevel(crt, menu); }

void SelectMenuItem(Crt& crt, Menu& menu, uint32_t key) {
  if (menu.Levels.empty()) return;
  std::vector<std::pair<int, int>> path;
  if (!FindPath(menu, 0, key, path)) return;
  // A menu waiting for its redraw counts as not drawn: the next choice erases it anyway, so
  // setting the highlights is enough.
  bool drawn = !menu.Open.empty() && !menu.RedrawPending;
  if (!drawn) {
    for (auto [level, item] : path) LevelAt(menu, level).Highlighted = item;
    return;
  }
  // Keep the open levels that lie on the way; the rest close.
  size_t keep = 0;
  while (keep < menu.Open.size() && keep < path.size() && menu.Open[keep] == path[keep].first) ++keep;
  while (menu.Open.size() > keep) EraseTopLevel(crt, menu);
  // The loop below starts at keep - 1, which would wrap to a huge value for 0 because size_t is
  // unsigned.
  if (keep == 0) {
    for (auto [level, item] : path) LevelAt(menu, level).Highlighted = item;
    return;
  }
  // Below the top kept level the highlights already lead along the way.
  for (size_t i = keep - 1; i < path.size(); ++i) {
    // With the bar and one sub-menu open and a path of (0, 2), (4, 1), keep is 1: the old sub-menu
    // closes, the bar moves to item 2, and level 4 opens on item 1.
    auto [level_index, item] = path[i];
    MenuLevel& level = LevelAt(menu, level_index);
    if (i + 1 == keep) {
      Highlight(crt, level, item);
    } else {
      // Set before drawing, because DrawLevel paints the highlight and the help text from it.
      level.Highlighted = item;
      DrawLevel(crt, menu, level_index);
    }
  }
}

}  // namespace ui
