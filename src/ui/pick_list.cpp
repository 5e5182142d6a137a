#include "ui/pick_list.h"

#include <algorithm>

#include "ui/cp437.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace ui {
namespace {

constexpr uint8_t kUpArrow = 24, kDownArrow = 25;

// Shown on the bottom frame while rows are hidden; characters 2 and 3 become arrows.
constexpr std::string_view kMoreMark = " || for more ";

// The character an entry is found by: its first one after blanks and control characters.
int SearchLetter(const std::string& text) {
  for (char c : text) {
    uint8_t ch = static_cast<uint8_t>(c);
    if (ch > 0x20) return UpperCaseCp437(ch);
  }
  return -1;
}

// One run of a list; entries and rows count from 1.
struct PickRun {
  Crt& crt;
  const PickOptions& options;
  const PickText& text;
  const void* identity;
  int count;
  int across;
  int rows;       // rows the whole list needs
  Rect outer;
  Rect interior;
  int view_rows;  // rows the window shows
  int col_width;
  bool framed;
  const PickColorSet& colors;
  int highlighted;
  int first_row = 1;  // list row shown at the top of the window
  bool quick_prefix = false;
  bool done = false;
  PickExit exit = PickExit::Escaped;

  bool Scrolls() const { return rows > view_rows; }
  int RowOf(int entry) const { return (entry - 1) % rows + 1; }
  int ColumnOf(int entry) const { return (entry - 1) / rows + 1; }
  int EntryAt(int column, int row) const { return (column - 1) * rows + row; }
  // The last row holding an entry in a column (the last column may be short).
  int LastRowOf(int column) const { return std::min(rows, count - (column - 1) * rows); }

  void DrawCell(int column, int view_row) {
    int entry = EntryAt(column, first_row + view_row - 1);
    std::string cell = entry <= count ? text(static_cast<uint16_t>(entry)) : std::string();
    cell.resize(static_cast<size_t>(col_width), ' ');
    uint8_t attr = entry == highlighted ? colors[3] : colors[0];
    FastWrite(crt, cell, interior.top + view_row - 1, interior.left + (column - 1) * col_width, attr);
  }

  void DrawEntry(int entry) {
    int view_row = RowOf(entry) - first_row + 1;
    if (view_row >= 1 && view_row <= view_rows) DrawCell(ColumnOf(entry), view_row);
  }

  void DrawMoreMark() {
    if (!framed || !Scrolls() || interior.Width() <= 5) return;
    std::string mark(kMoreMark);
    mark[1] = static_cast<char>(first_row > 1 ? kUpArrow : ' ');
    mark[2] = static_cast<char>(first_row + view_rows - 1 < rows ? kDownArrow : ' ');
    if (interior.Width() <= 14) mark.resize(4);
    FastWrite(crt, mark, outer.bottom, interior.right - static_cast<int>(mark.size()), colors[1]);
  }

  void DrawAll() {
    for (int view_row = 1; view_row <= view_rows; ++view_row)
      for (int column = 1; column <= across; ++column) DrawCell(column, view_row);
    DrawMoreMark();
  }

  // Scrolls as little as needed to show the highlighted entry; true when it scrolled.
  bool ShowHighlighted() {
    int row = RowOf(highlighted);
    int top = first_row;
    if (row < top) top = row;
    if (row > top + view_rows - 1) top = row - view_rows + 1;
    if (top == first_row) return false;
    first_row = top;
    return true;
  }

  void MoveTo(int entry, int new_first_row) {
    int old = highlighted;
    highlighted = entry;
    bool scrolled = new_first_row != first_row;
    first_row = new_first_row;
    if (ShowHighlighted() || scrolled) {
      DrawAll();
    } else if (old != entry) {
      DrawEntry(old);
      DrawEntry(entry);
    }
  }
  void MoveTo(int entry) { MoveTo(entry, first_row); }

  // A list that fits its window wraps around at the ends; one that scrolls stops.
  void Next() {
    if (highlighted < count) {
      MoveTo(highlighted + 1);
    } else if (!Scrolls()) {
      MoveTo(1);
    }
  }
  void Prev() {
    if (highlighted > 1) {
      MoveTo(highlighted - 1);
    } else if (!Scrolls()) {
      MoveTo(count);
    }
  }
  void Right() {
    int target = highlighted + rows;
    if (target <= count) {
      MoveTo(target);
    } else if (ColumnOf(highlighted) < ColumnOf(count)) {
      MoveTo(count);  // the next column is shorter than this row
    } else if (!Scrolls()) {
      MoveTo(RowOf(highlighted));
    }
  }
  void Left() {
    int target = highlighted - rows;
    if (target >= 1) {
      MoveTo(target);
    } else if (!Scrolls()) {
      int entry = EntryAt(ColumnOf(count), RowOf(highlighted));
      while (entry > count) entry -= rows;
      MoveTo(entry);
    }
  }
  // A window's height within the column, the view moving with it.
  void PageDown() {
    int column = ColumnOf(highlighted);
    int row = std::min(RowOf(highlighted) + view_rows, LastRowOf(column));
    int top = std::min(first_row + view_rows, rows - view_rows + 1);
    MoveTo(EntryAt(column, row), top);
  }
  void PageUp() {
    int column = ColumnOf(highlighted);
    int row = std::max(RowOf(highlighted) - view_rows, 1);
    int top = std::max(first_row - view_rows, 1);
    MoveTo(EntryAt(column, row), top);
  }

  // Each key is a search of its own, starting after the highlighted entry.
  void Search(uint8_t ch) {
    int wanted = UpperCaseCp437(ch);
    for (int i = 1; i < count; ++i) {
      int entry = (highlighted - 1 + i) % count + 1;
      if (SearchLetter(text(static_cast<uint16_t>(entry))) == wanted) {
        MoveTo(entry);
        return;
      }
    }
  }

  void Finish(PickExit how) {
    done = true;
    exit = how;
  }

  void Help() {
    if (!options.help) return;
    options.help(crt, kPickHelpUnit, identity, static_cast<uint16_t>(highlighted));
    DrawAll();  // in case the help routine wrote over the list
  }

  void Click(int col, int row) {
    if (!interior.Contains(col, row)) return;
    int column = (col - interior.left) / col_width + 1;
    int list_row = first_row + row - interior.top;
    if (column > across || list_row > rows) return;
    int entry = EntryAt(column, list_row);
    if (entry > count) return;
    if (entry == highlighted) {
      Finish(PickExit::Chosen);
    } else {
      MoveTo(entry);
    }
  }

  void Handle(KeyCode key) {
    if (quick_prefix) {
      quick_prefix = false;
      const KeyCode second = SecondKey(key);
      if (second == kCtrlR) MoveTo(1);
      if (second == kCtrlC) MoveTo(count);
      return;
    }
    switch (key) {
      case kMouseLeft: Click(crt.mouse_col, crt.mouse_row); return;
      case kMouseRight: Finish(PickExit::Escaped); return;
      case kMouseBoth:
      case kKeyF1: Help(); return;
      case kKeyUp: Prev(); return;
      case kKeyDown: Next(); return;
      case kKeyLeft: Left(); return;
      case kKeyRight: Right(); return;
      case kKeyPgUp: PageUp(); return;
      case kKeyPgDn: PageDown(); return;
      case kKeyHome: MoveTo(1); return;
      case kKeyEnd: MoveTo(count); return;
      default: break;
    }
    uint8_t ch = KeyChar(key);
    switch (ch) {
      case 0: return;  // other keys without a character
      case kEnterChar: Finish(PickExit::Chosen); return;
      case kEscChar: Finish(PickExit::Escaped); return;
      case kCtrlE:
      case kCtrlW: Prev(); return;
      case kCtrlX:
      case kCtrlZ: Next(); return;
      case kCtrlS: Left(); return;
      case kCtrlD: Right(); return;
      case kCtrlR: PageUp(); return;
      case kCtrlC: PageDown(); return;
      case kCtrlQ: quick_prefix = true; return;
      default:
        if (ch >= 32 && ch <= 127 && options.letter_search) Search(ch);
        return;
    }
  }
};

}  // namespace

bool PickList(Crt& crt, const PickOptions& options, const PickText& text, const void* identity,
              uint16_t count, Rect rect, bool framed, const PickColorSet& colors, const std::string& title,
              uint16_t& choice, PickExit& exit) {
  exit = PickExit::Escaped;
  int across = std::max(options.entries_across, 1);
  int n = count;
  int rows = (n + across - 1) / across;
  int frame = framed ? 1 : 0;
  // The window never grows, but loses the rows the list cannot fill.
  rect.bottom = std::min(rect.bottom, rect.top + 2 * frame + rows - 1);
  int interior_width = rect.Width() - 2 * frame;
  if (n == 0 || interior_width / across < 1) return false;

  Window window;
  if (!MakeWindow(window, rect, {.framed = framed, .window_attr = colors[0], .frame_attr = colors[1], .header_attr = colors[2], .header = title})) return false;
  if (!DisplayWindow(crt, window)) {
    DisposeWindow(window);
    return false;
  }

  Rect interior = WindowInterior(window);
  int start = choice == 0 || choice > n ? 1 : choice;
  PickRun run{crt, options, text, identity, n, across, rows, rect, interior, interior.Height(),
              interior_width / across, framed, colors, start};
  run.ShowHighlighted();
  run.DrawAll();
  while (!run.done) run.Handle(ReadKey(crt));

  EraseTopWindow(crt);
  DisposeWindow(window);
  choice = static_cast<uint16_t>(run.highlighted);
  exit = run.exit;
  return true;
}

}  // namespace ui
