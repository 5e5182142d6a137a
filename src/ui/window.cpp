/*
 * Shows overlapping windows on a text screen by copying cells: displaying a window saves the cells
 * and cursor beneath it, and erasing it puts them back. MakeWindow must succeed before
 * DisplayWindow will draw. The stack in crt.Windows holds plain pointers to the callers' windows,
 * so a window must stay at its address while shown. Windows come off in the reverse of the order
 * they went on, because the cells saved under one include what earlier ones drew there.
 */
#include "ui/window.h"

#include <algorithm>
#include <utility>

namespace ui {

Rect WindowInterior(const Window& w) {
  if (!w.Framed) return w.Outer;
  return Rect{w.Outer.Left + 1, w.Outer.Top + 1, w.Outer.Right - 1, w.Outer.Bottom - 1};
}

bool MakeWindow(Window& w, Rect outer, WindowOptions options) {
  // A frame takes one cell on every side, so 3 by 3 is the least that leaves a cell inside.
  int min_size = options.Framed ? 3 : 1;
  if (outer.Left < 1 || outer.Top < 1 || outer.Right > kScreenCols || outer.Bottom > kScreenRows ||
      outer.Width() < min_size || outer.Height() < min_size) {
    w.Made = false;
    return false;
  }
  // A fresh Window drops contents kept from an earlier use and brings back the standard frame.
  // WindowOptions has no frame field, so another Frame has to be set after this call.
  w = Window{};
  w.Outer = outer;
  w.Framed = options.Framed;
  w.Clear = options.Clear;
  w.KeepContents = options.KeepContents;
  w.WindowAttr = options.WindowAttr;
  w.FrameAttr = options.FrameAttr;
  w.HeaderAttr = options.HeaderAttr;
  w.Header = std::move(options.Header);
  w.Made = true;
  return true;
}

std::vector<Cell> SaveRect(const Crt& crt, const Rect& rect) {
  std::vector<Cell> cells;
  cells.reserve(static_cast<size_t>(rect.Width() * rect.Height()));
  for (int r = rect.Top; r <= rect.Bottom; ++r)
    for (int c = rect.Left; c <= rect.Right; ++c) cells.push_back(crt.Screen.At(c, r));
  return cells;
}

void RestoreRect(Crt& crt, const Rect& rect, const std::vector<Cell>& cells) {
  size_t i = 0;
  for (int r = rect.Top; r <= rect.Bottom; ++r)
    for (int c = rect.Left; c <= rect.Right; ++c) {
      // A list shorter than the rectangle leaves the remaining cells as they are.
      if (i >= cells.size()) return;
      crt.Screen.At(c, r) = cells[i++];
    }
}

void DrawFrame(Crt& crt, const Rect& rect, const FrameChars& frame, uint8_t frame_attr, const std::string& header,
               uint8_t header_attr) {
  Screen& s = crt.Screen;
  for (int c = rect.Left + 1; c < rect.Right; ++c) {
    s.At(c, rect.Top) = Cell{frame[4], frame_attr};
    s.At(c, rect.Bottom) = Cell{frame[4], frame_attr};
  }
  for (int r = rect.Top + 1; r < rect.Bottom; ++r) {
    s.At(rect.Left, r) = Cell{frame[5], frame_attr};
    s.At(rect.Right, r) = Cell{frame[5], frame_attr};
  }
  s.At(rect.Left, rect.Top) = Cell{frame[0], frame_attr};
  s.At(rect.Left, rect.Bottom) = Cell{frame[1], frame_attr};
  s.At(rect.Right, rect.Top) = Cell{frame[2], frame_attr};
  s.At(rect.Right, rect.Bottom) = Cell{frame[3], frame_attr};
  if (header.empty()) return;
  int inside = rect.Width() - 2;
  std::string text = header.substr(0, static_cast<size_t>(std::max(inside, 0)));
  // A header of 3 in an inside width of 8 starts (8 - 3) / 2 = 2 cells in; the odd blank goes to
  // the right.
  int start = rect.Left + 1 + (inside - static_cast<int>(text.size())) / 2;
  FastWrite(crt, text, rect.Top, start, header_attr);
}

bool DisplayWindow(Crt& crt, Window& w) {
  if (!w.Made || w.OnScreen) return false;
  w.SavedCursorCol = crt.Screen.CursorCol;
  w.SavedCursorRow = crt.Screen.CursorRow;
  w.SavedCursorShape = crt.Screen.CursorShape;
  // Has to come before any drawing, as the cursor shape has to be read before HiddenCursor changes
  // it.
  w.Under = SaveRect(crt, w.Outer);
  if (w.KeepContents && w.HasContents) {
    // Contents covers all of Outer, frame included, so neither fill nor frame is drawn again.
    RestoreRect(crt, w.Outer, w.Contents);
  } else {
    if (w.Clear) FillRect(crt, WindowInterior(w), ' ', w.WindowAttr);
    if (w.Framed) DrawFrame(crt, w.Outer, w.Frame, w.FrameAttr, w.Header, w.HeaderAttr);
  }
  HiddenCursor(crt);
  w.OnScreen = true;
  crt.Windows.push_back(&w);
  return true;
}

Window* EraseTopWindow(Crt& crt) {
  if (crt.Windows.empty()) return nullptr;
  Window* w = crt.Windows.back();
  crt.Windows.pop_back();
  // Taken before the restore below overwrites these cells.
  if (w->KeepContents) {
    w->Contents = SaveRect(crt, w->Outer);
    w->HasContents = true;
  }
  RestoreRect(crt, w->Outer, w->Under);
  w->Under.clear();
  w->OnScreen = false;
  crt.Screen.CursorCol = w->SavedCursorCol;
  crt.Screen.CursorRow = w->SavedCursorRow;
  crt.Screen.CursorShape = w->SavedCursorShape;
  return w;
}

void DisposeWindow(Window& w) {
  if (w.OnScreen) return;
  w.Contents.clear();
  w.HasContents = false;
  w.Made = false;
}

}  // namespace ui
