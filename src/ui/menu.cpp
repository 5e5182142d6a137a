#include "ui/menu.h"

#include "ui/cp437.h"

#include <algorithm>
#include <utility>

namespace ui {
namespace {

// What a key asks of the menu, once decoded.
enum class Move : uint8_t { None, Prev, Next, First, Last, Up, Down };

int TextLength(const std::string& s) { return static_cast<int>(s.size()); }

int LongestItem(const MenuLevel& level) {
  int longest = 0;
  for (const MenuItem& item : level.items) longest = std::max(longest, TextLength(item.text));
  return longest;
}

// The first cell inside the frame (the level's corner when it has none).
int InsideLeft(const MenuLevel& level) { return level.left + (MenuLevelFramed(level) ? 1 : 0); }
int InsideTop(const MenuLevel& level) { return level.top + (MenuLevelFramed(level) ? 1 : 0); }

Rect ClipToScreen(Rect r) {
  r.left = std::clamp(r.left, 1, kScreenCols);
  r.right = std::clamp(r.right, r.left, kScreenCols);
  r.top = std::clamp(r.top, 1, kScreenRows);
  r.bottom = std::clamp(r.bottom, r.top, kScreenRows);
  return r;
}

bool HelpRowOnScreen(const MenuLevel& level) { return level.help_row >= 1 && level.help_row <= kScreenRows; }
Rect HelpRowRect(const MenuLevel& level) { return Rect{1, level.help_row, kScreenCols, level.help_row}; }

bool HasSubMenu(const Menu& menu, const MenuItem& item) {
  return item.sublevel >= 0 && !menu.levels[static_cast<size_t>(item.sublevel)].items.empty();
}

int SelectChar(const MenuItem& item) {
  if (item.select_pos < 1 || item.select_pos > TextLength(item.text)) return -1;
  return static_cast<uint8_t>(item.text[static_cast<size_t>(item.select_pos - 1)]);
}

MenuLevel& LevelAt(Menu& menu, int index) { return menu.levels[static_cast<size_t>(index)]; }

void DrawItem(Crt& crt, const MenuLevel& level, int index, bool highlighted) {
  const MenuItem& item = level.items[static_cast<size_t>(index)];
  Rect span = MenuItemSpan(level, index);
  uint8_t attr = highlighted ? level.colors[3] : level.colors[2];
  int text_col = span.left;
  if (level.orientation == MenuOrientation::Vertical) {
    FastWrite(crt, std::string(static_cast<size_t>(span.Width()), ' '), span.top, span.left, attr);
    text_col = span.left + 1;
  }
  FastWrite(crt, item.text, span.top, text_col, attr);
  if (!highlighted && SelectChar(item) >= 0)
    ChangeAttribute(crt, 1, span.top, text_col + item.select_pos - 1, level.colors[4]);
}

void WriteHelp(Crt& crt, const MenuLevel& level) {
  if (level.items.empty()) return;
  std::string line = level.items[static_cast<size_t>(level.highlighted)].help;
  line.resize(kScreenCols, ' ');
  FastWrite(crt, line, level.help_row, 1, level.colors[5]);
}

void DrawLevel(Crt& crt, Menu& menu, int index) {
  MenuLevel& level = LevelAt(menu, index);
  level.highlighted = std::clamp(level.highlighted, 0, std::max(static_cast<int>(level.items.size()) - 1, 0));
  level.area = ClipToScreen(MenuLevelArea(level));
  // Both are saved before anything is drawn, so restoring them in either
  // order gives back the same screen even where they overlap.
  level.saved_help_row = HelpRowOnScreen(level) ? SaveRect(crt, HelpRowRect(level)) : std::vector<Cell>{};
  level.saved_area = SaveRect(crt, level.area);
  FillRect(crt, level.area, ' ', level.colors[2]);
  if (MenuLevelFramed(level)) DrawFrame(crt, level.area, level.frame, level.colors[0], level.header, level.colors[1]);
  for (int i = 0; i < static_cast<int>(level.items.size()); ++i) DrawItem(crt, level, i, i == level.highlighted);
  WriteHelp(crt, level);
  menu.open.push_back(index);
}

void EraseTopLevel(Crt& crt, Menu& menu) {
  if (menu.open.empty()) return;
  MenuLevel& level = LevelAt(menu, menu.open.back());
  RestoreRect(crt, level.area, level.saved_area);
  if (!level.saved_help_row.empty()) RestoreRect(crt, HelpRowRect(level), level.saved_help_row);
  level.saved_area.clear();
  level.saved_help_row.clear();
  menu.open.pop_back();
  if (menu.open.empty()) menu.redraw_pending = false;
}

// Moves an open level's highlight, redrawing only the two items and the help row.
void Highlight(Crt& crt, MenuLevel& level, int index) {
  if (index != level.highlighted) DrawItem(crt, level, level.highlighted, false);
  level.highlighted = index;
  DrawItem(crt, level, index, true);
  WriteHelp(crt, level);
}

int Wrapped(int index, int count) { return ((index % count) + count) % count; }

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
  int value = 128 + KeyScan(key);
  return value < 256 ? value : -1;
}

// Finds the way from the bar to the item with key: (level, item) pairs, bar first.
bool FindPath(const Menu& menu, int level_index, uint32_t key, std::vector<std::pair<int, int>>& path) {
  const MenuLevel& level = menu.levels[static_cast<size_t>(level_index)];
  for (int i = 0; i < static_cast<int>(level.items.size()); ++i) {
    const MenuItem& item = level.items[static_cast<size_t>(i)];
    path.emplace_back(level_index, i);
    if (item.key == key) return true;
    if (item.sublevel >= 0 && FindPath(menu, item.sublevel, key, path)) return true;
    path.pop_back();
  }
  return false;
}

// The choice in progress: the open levels live in menu.open.
struct Choice {
  Crt& crt;
  Menu& menu;
  bool done = false;
  uint32_t chosen_key = 0;
  uint8_t select_key = 0;
  bool quick_prefix = false;  // Ctrl-Q seen, waiting for R or C

  MenuLevel& Top() { return LevelAt(menu, menu.open.back()); }
  bool OnBottomLevel() const { return menu.open.size() == 1; }

  void Finish(uint32_t item_key, uint8_t how) {
    done = true;
    chosen_key = item_key;
    select_key = how;
  }

  // Enter on the highlighted item of the top level.
  void Act(uint8_t how) {
    MenuLevel& level = Top();
    const MenuItem& item = level.items[static_cast<size_t>(level.highlighted)];
    if (HasSubMenu(menu, item)) {
      DrawLevel(crt, menu, item.sublevel);
    } else {
      Finish(item.key, how);
    }
  }

  void Escape() {
    if (OnBottomLevel()) {
      const MenuLevel& level = Top();
      Finish(level.items[static_cast<size_t>(level.highlighted)].key, kEscChar);
    } else {
      EraseTopLevel(crt, menu);
    }
  }

  void Step(MenuLevel& level, int delta) {
    Highlight(crt, level, Wrapped(level.highlighted + delta, static_cast<int>(level.items.size())));
  }

  // Left or Right in a vertical level: close down to the nearest horizontal
  // level, move along it and open the neighbour's sub-menu.
  void Sideways(int delta) {
    int bar = -1;
    for (int i = static_cast<int>(menu.open.size()) - 2; i >= 0 && bar < 0; --i)
      if (LevelAt(menu, menu.open[static_cast<size_t>(i)]).orientation == MenuOrientation::Horizontal) bar = i;
    if (bar < 0) return;
    while (static_cast<int>(menu.open.size()) > bar + 1) EraseTopLevel(crt, menu);
    Step(Top(), delta);
    const MenuLevel& level = Top();
    const MenuItem& item = level.items[static_cast<size_t>(level.highlighted)];
    if (HasSubMenu(menu, item)) DrawLevel(crt, menu, item.sublevel);
  }

  void DoMove(Move move) {
    MenuLevel& level = Top();
    bool across = level.orientation == MenuOrientation::Horizontal;
    switch (move) {
      case Move::None: break;
      case Move::First: Highlight(crt, level, 0); break;
      case Move::Last: Highlight(crt, level, static_cast<int>(level.items.size()) - 1); break;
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
          const MenuItem& item = level.items[static_cast<size_t>(level.highlighted)];
          if (HasSubMenu(menu, item)) DrawLevel(crt, menu, item.sublevel);
        }
        break;
    }
  }

  void SelectCharacter(uint8_t ch) {
    MenuLevel& level = Top();
    uint8_t wanted = UpperCaseCp437(ch);
    for (int i = 0; i < static_cast<int>(level.items.size()); ++i) {
      int select = SelectChar(level.items[static_cast<size_t>(i)]);
      if (select >= 0 && UpperCaseCp437(static_cast<uint8_t>(select)) == wanted) {
        Highlight(crt, level, i);
        Act(ch);
        return;
      }
    }
  }

  void LeftClick(int col, int row) {
    // The top-most level covering the cell takes the click.
    for (int depth = static_cast<int>(menu.open.size()) - 1; depth >= 0; --depth) {
      MenuLevel& level = LevelAt(menu, menu.open[static_cast<size_t>(depth)]);
      if (!level.area.Contains(col, row)) continue;
      for (int i = 0; i < static_cast<int>(level.items.size()); ++i) {
        if (!MenuItemSpan(level, i).Contains(col, row)) continue;
        while (static_cast<int>(menu.open.size()) > depth + 1) EraseTopLevel(crt, menu);
        Highlight(crt, level, i);
        Act(kEnterChar);
        return;
      }
      return;
    }
  }

  void Handle(KeyCode key) {
    if (quick_prefix) {
      quick_prefix = false;
      DoMove(DecodeQuickMove(key));
      return;
    }
    if (IsMouseKey(key)) {
      if (!menu.mouse) return;
      if (key == kMouseLeft) LeftClick(crt.mouse_col, crt.mouse_row);
      if (key == kMouseRight) Escape();
      return;
    }
    int value = SelectValue(key);
    if (value >= 0 && menu.select_keys.test(static_cast<size_t>(value))) {
      const MenuLevel& level = Top();
      Finish(level.items[static_cast<size_t>(level.highlighted)].key, static_cast<uint8_t>(value));
      return;
    }
    uint8_t ch = KeyChar(key);
    Move move = DecodeMove(key);
    if (ch == kEscChar) {
      Escape();
    } else if (ch == kEnterChar) {
      Act(kEnterChar);
    } else if (ch == kCtrlQ) {
      quick_prefix = true;
    } else if (move != Move::None) {
      DoMove(move);
    } else if (ch >= 0x20 && ch != 0x7F) {
      SelectCharacter(ch);
    }
  }
};

}  // namespace

bool MenuLevelFramed(const MenuLevel& level) { return level.frame != kNoFrame; }

Rect MenuLevelArea(const MenuLevel& level) {
  int frame = MenuLevelFramed(level) ? 1 : 0;
  int last_pos = 1;
  int right = level.left;
  if (level.orientation == MenuOrientation::Horizontal) {
    for (const MenuItem& item : level.items)
      right = std::max(right, InsideLeft(level) + item.display_pos - 1 + TextLength(item.text) - 1);
    return Rect{level.left, level.top, right + frame, level.top + 2 * frame};
  }
  for (const MenuItem& item : level.items) last_pos = std::max(last_pos, item.display_pos);
  return Rect{level.left, level.top, level.left + LongestItem(level) + 1 + 2 * frame,
              level.top + last_pos - 1 + 2 * frame};
}

Rect MenuItemSpan(const MenuLevel& level, int index) {
  const MenuItem& item = level.items[static_cast<size_t>(index)];
  if (level.orientation == MenuOrientation::Horizontal) {
    int col = InsideLeft(level) + item.display_pos - 1;
    int row = InsideTop(level);
    return Rect{col, row, col + std::max(TextLength(item.text), 1) - 1, row};
  }
  int row = InsideTop(level) + item.display_pos - 1;
  return Rect{InsideLeft(level), row, InsideLeft(level) + LongestItem(level) + 1, row};
}

void NewMenu(Menu& menu) { menu = Menu{}; }

void AddMenuLevel(Menu& menu, int left, int top, int help_row, MenuOrientation orientation,
                  const FrameChars& frame, const MenuColorSet& colors, std::string header) {
  MenuLevel level;
  level.left = left;
  level.top = top;
  level.help_row = help_row;
  level.orientation = orientation;
  level.frame = frame;
  level.colors = colors;
  level.header = std::move(header);
  int index = static_cast<int>(menu.levels.size());
  if (!menu.building.empty()) {
    MenuLevel& parent = LevelAt(menu, menu.building.back());
    level.parent = menu.building.back();
    // A sub-menu needs an item to hang from; one without stays unreachable.
    if (parent.items.empty() || parent.items.back().sublevel >= 0) {
      menu.error = true;
    } else {
      parent.items.back().sublevel = index;
    }
  } else if (!menu.levels.empty()) {
    menu.error = true;  // a second bar
  }
  menu.levels.push_back(std::move(level));
  menu.building.push_back(index);
}

void AddMenuItem(Menu& menu, std::string text, int display_pos, int select_pos, uint32_t key, std::string help) {
  if (menu.building.empty()) {
    menu.error = true;
    return;
  }
  MenuItem item;
  item.text = std::move(text);
  item.display_pos = display_pos;
  item.select_pos = select_pos;
  item.key = key;
  item.help = std::move(help);
  LevelAt(menu, menu.building.back()).items.push_back(std::move(item));
}

void EndMenuLevel(Menu& menu) {
  if (!menu.building.empty()) menu.building.pop_back();
}

void ResetMenu(Menu& menu) {
  for (MenuLevel& level : menu.levels) level.highlighted = 0;
  if (!menu.open.empty()) menu.redraw_pending = true;
}

void SetMenuSelectKeys(Menu& menu, const std::bitset<256>& keys) { menu.select_keys = keys; }

void EnableMenuMouse(Menu& menu, bool on) { menu.mouse = on; }

bool MenuOnScreen(const Menu& menu) { return !menu.open.empty(); }

uint32_t MenuChoice(Crt& crt, Menu& menu, uint8_t& select_key) {
  select_key = 0;
  if (menu.error || menu.levels.empty() || menu.levels[0].items.empty()) return 0;
  if (menu.redraw_pending) {
    while (!menu.open.empty()) EraseTopLevel(crt, menu);
  }
  CursorShape shape = GetCursorShape(crt);
  HiddenCursor(crt);
  if (menu.open.empty()) {
    DrawLevel(crt, menu, 0);
  } else {
    // Whatever ran since the last choice may have written over the help row
    // (the help key line does): show the highlighted item again.
    MenuLevel& level = LevelAt(menu, menu.open.back());
    Highlight(crt, level, level.highlighted);
  }
  Choice choice{crt, menu};
  while (!choice.done) choice.Handle(ReadKey(crt));
  SetCursorShape(crt, shape);
  select_key = choice.select_key;
  return choice.chosen_key;
}

void EraseMenuOpenLevel(Crt& crt, Menu& menu) { EraseTopLevel(crt, menu); }

void SelectMenuItem(Crt& crt, Menu& menu, uint32_t key) {
  if (menu.levels.empty()) return;
  std::vector<std::pair<int, int>> path;
  if (!FindPath(menu, 0, key, path)) return;
  bool drawn = !menu.open.empty() && !menu.redraw_pending;
  if (!drawn) {
    for (auto [level, item] : path) LevelAt(menu, level).highlighted = item;
    return;
  }
  // Keep the open levels that lie on the way; the rest close.
  size_t keep = 0;
  while (keep < menu.open.size() && keep < path.size() && menu.open[keep] == path[keep].first) ++keep;
  while (menu.open.size() > keep) EraseTopLevel(crt, menu);
  if (keep == 0) {
    for (auto [level, item] : path) LevelAt(menu, level).highlighted = item;
    return;
  }
  // Below the top kept level the highlights already lead along the way.
  for (size_t i = keep - 1; i < path.size(); ++i) {
    auto [level_index, item] = path[i];
    MenuLevel& level = LevelAt(menu, level_index);
    if (i + 1 == keep) {
      Highlight(crt, level, item);
    } else {
      level.highlighted = item;
      DrawLevel(crt, menu, level_index);
    }
  }
}

}  // namespace ui
