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
  ui::Crt& Crt;
  const PickOptions& Options;
  const PickText& Text;
  const void* Identity;
  int Count;
  int Across;
  int Rows;  // rows the whole list needs
  Rect Outer;
  Rect Interior;
  int ViewRows;  // rows the window shows
  int ColWidth;
  bool Framed;
  const PickColorSet& Colors;
  int Highlighted;
  int FirstRow = 1;  // list row shown at the top of the window
  bool QuickPrefix = false;
  bool Done = false;
  PickExit Exit = PickExit::Escaped;

  bool Scrolls() const { return Rows > ViewRows; }
  int RowOf(int entry) const { return (entry - 1) % Rows + 1; }
  int ColumnOf(int entry) const { return (entry - 1) / Rows + 1; }
  int EntryAt(int column, int row) const { return (column - 1) * Rows + row; }
  // The last row holding an entry in a column (the last column may be short).
  int LastRowOf(int column) const { return std::min(Rows, Count - (column - 1) * Rows); }

  void DrawCell(int column, int view_row) {
    int entry = EntryAt(column, FirstRow + view_row - 1);
    std::string cell = entry <= Count ? Text(static_cast<uint16_t>(entry)) : std::string();
    cell.resize(static_cast<size_t>(ColWidth), ' ');
    uint8_t attr = entry == Highlighted ? Colors[3] : Colors[0];
    FastWrite(Crt, cell, Interior.Top + view_row - 1, Interior.Left + (column - 1) * ColWidth, attr);
  }

  void DrawEntry(int entry) {
    int view_row = RowOf(entry) - FirstRow + 1;
    if (view_row >= 1 && view_row <= ViewRows) DrawCell(ColumnOf(entry), view_row);
  }

  void DrawMoreMark() {
    if (!Framed || !Scrolls() || Interior.Width() <= 5) return;
    std::string mark(kMoreMark);
    mark[1] = static_cast<char>(FirstRow > 1 ? kUpArrow : ' ');
    mark[2] = static_cast<char>(FirstRow + ViewRows - 1 < Rows ? kDownArrow : ' ');
    if (Interior.Width() <= 14) mark.resize(4);
    FastWrite(Crt, mark, Outer.Bottom, Interior.Right - static_cast<int>(mark.size()), Colors[1]);
  }

  void DrawAll() {
    for (int view_row = 1; view_row <= ViewRows; ++view_row)
      for (int column = 1; column <= Across; ++column) DrawCell(column, view_row);
    DrawMoreMark();
  }

  // Scrolls as little as needed to show the highlighted entry; true when it scrolled.
  bool ShowHighlighted() {
    int row = RowOf(Highlighted);
    int top = FirstRow;
    if (row < top) top = row;
    if (row > top + ViewRows - 1) top = row - ViewRows + 1;
    if (top == FirstRow) return false;
    FirstRow = top;
    return true;
  }

  void MoveTo(int entry, int new_first_row) {
    int old = Highlighted;
    Highlighted = entry;
    bool scrolled = new_first_row != FirstRow;
    FirstRow = new_first_row;
    if (ShowHighlighted() || scrolled) {
      DrawAll();
    } else if (old != entry) {
      DrawEntry(old);
      DrawEntry(entry);
    }
  }
  void MoveTo(int entry) { MoveTo(entry, FirstRow); }

  // A list that fits its window wraps around at the ends; one that scrolls stops.
  void Next() {
    if (Highlighted < Count) {
      MoveTo(Highlighted + 1);
    } else if (!Scrolls()) {
      MoveTo(1);
    }
  }
  void Prev() {
    if (Highlighted > 1) {
      MoveTo(Highlighted - 1);
    } else if (!Scrolls()) {
      MoveTo(Count);
    }
  }
  void Right() {
    int target = Highlighted + Rows;
    if (target <= Count) {
      MoveTo(target);
    } else if (ColumnOf(Highlighted) < ColumnOf(Count)) {
      MoveTo(Count);  // the next column is shorter than this row
    } else if (!Scrolls()) {
      MoveTo(RowOf(Highlighted));
    }
  }
  void Left() {
    int target = Highlighted - Rows;
    if (target >= 1) {
      MoveTo(target);
    } else if (!Scrolls()) {
      int entry = EntryAt(ColumnOf(Count), RowOf(Highlighted));
      while (entry > Count) entry -= Rows;
      MoveTo(entry);
    }
  }
  // A window's height within the column, the view moving with it.
  void PageDown() {
    int column = ColumnOf(Highlighted);
    int row = std::min(RowOf(Highlighted) + ViewRows, LastRowOf(column));
    int top = std::min(FirstRow + ViewRows, Rows - ViewRows + 1);
    MoveTo(EntryAt(column, row), top);
  }
  void PageUp() {
    int column = ColumnOf(Highlighted);
    int row = std::max(RowOf(Highlighted) - ViewRows, 1);
    int top = std::max(FirstRow - ViewRows, 1);
    MoveTo(EntryAt(column, row), top);
  }

  // Each key is a search of its own, starting after the highlighted entry.
  void Search(uint8_t ch) {
    int wanted = UpperCaseCp437(ch);
    for (int i = 1; i < Count; ++i) {
      int entry = (Highlighted - 1 + i) % Count + 1;
      if (SearchLetter(Text(static_cast<uint16_t>(entry))) == wanted) {
        MoveTo(entry);
        return;
      }
    }
  }

  void Finish(PickExit how) {
    Done = true;
    Exit = how;
  }

  void Help() {
    if (!Options.Help) return;
    Options.Help(Crt, kPickHelpUnit, Identity, static_cast<uint16_t>(Highlighted));
    DrawAll();  // in case the help routine wrote over the list
  }

  void Click(int col, int row) {
    if (!Interior.Contains(col, row)) return;
    int column = (col - Interior.Left) / ColWidth + 1;
    int list_row = FirstRow + row - Interior.Top;
    if (column > Across || list_row > Rows) return;
    int entry = EntryAt(column, list_row);
    if (entry > Count) return;
    if (entry == Highlighted) {
      Finish(PickExit::Chosen);
    } else {
      MoveTo(entry);
    }
  }

  void Handle(KeyCode key) {
    if (QuickPrefix) {
      QuickPrefix = false;
      const KeyCode second = SecondKey(key);
      if (second == kCtrlR) MoveTo(1);
      if (second == kCtrlC) MoveTo(Count);
      return;
    }
    switch (key) {
      case kMouseLeft: Click(Crt.MouseCol, Crt.MouseRow); return;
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
      case kKeyEnd: MoveTo(Count); return;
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
      case kCtrlQ: QuickPrefix = true; return;
      default:
        if (ch >= 32 && ch <= 127 && Options.LetterSearch) Search(ch);
        return;
    }
  }
};

}  // namespace

bool PickList(Crt& crt, const PickOptions& options, const PickText& text, const void* identity, uint16_t count,
              Rect rect, bool framed, const PickColorSet& colors, const std::string& title, uint16_t& choice,
              PickExit& exit) {
  exit = PickExit::Escaped;
  int across = std::max(options.EntriesAcross, 1);
  int n = count;
  int rows = (n + across - 1) / across;
  int frame = framed ? 1 : 0;
  // The window never grows, but loses the rows the list cannot fill.
  rect.Bottom = std::min(rect.Bottom, rect.Top + 2 * frame + rows - 1);
  int interior_width = rect.Width() - 2 * frame;
  if (n == 0 || interior_width / across < 1) return false;

  Window window;
  if (!MakeWindow(window, rect,
                  {.Framed = framed,
                   .WindowAttr = colors[0],
                   .FrameAttr = colors[1],
                   .HeaderAttr = colors[2],
                   .Header = title}))
    return false;
  if (!DisplayWindow(crt, window)) {
    DisposeWindow(window);
    return false;
  }

  Rect interior = WindowInterior(window);
  int start = choice == 0 || choice > n ? 1 : choice;
  PickRun run{
      crt,    options, text, identity, n, across, rows, rect, interior, interior.Height(), interior_width / across,
      framed, colors,  start};
  run.ShowHighlighted();
  run.DrawAll();
  while (!run.Done) run.Handle(ReadKey(crt));

  EraseTopWindow(crt);
  DisposeWindow(window);
  choice = static_cast<uint16_t>(run.Highlighted);
  exit = run.Exit;
  return true;
}

}  // namespace ui
