#include "ui/window.h"

#include <algorithm>
#include <utility>

namespace ui {

Rect WindowInterior(const Window& w) {
  if (!w.framed) return w.outer;
  return Rect{w.outer.left + 1, w.outer.top + 1, w.outer.right - 1, w.outer.bottom - 1};
}

bool MakeWindow(Window& w, Rect outer, WindowOptions options) {
  int min_size = options.framed ? 3 : 1;
  if (outer.left < 1 || outer.top < 1 || outer.right > kScreenCols || outer.bottom > kScreenRows ||
      outer.Width() < min_size || outer.Height() < min_size) {
    w.made = false;
    return false;
  }
  w = Window{};
  w.outer = outer;
  w.framed = options.framed;
  w.clear = options.clear;
  w.keep_contents = options.keep_contents;
  w.window_attr = options.window_attr;
  w.frame_attr = options.frame_attr;
  w.header_attr = options.header_attr;
  w.header = std::move(options.header);
  w.made = true;
  return true;
}

std::vector<Cell> SaveRect(const Crt& crt, const Rect& rect) {
  std::vector<Cell> cells;
  cells.reserve(static_cast<size_t>(rect.Width() * rect.Height()));
  for (int r = rect.top; r <= rect.bottom; ++r)
    for (int c = rect.left; c <= rect.right; ++c) cells.push_back(crt.screen.At(c, r));
  return cells;
}

void RestoreRect(Crt& crt, const Rect& rect, const std::vector<Cell>& cells) {
  size_t i = 0;
  for (int r = rect.top; r <= rect.bottom; ++r)
    for (int c = rect.left; c <= rect.right; ++c) {
      if (i >= cells.size()) return;
      crt.screen.At(c, r) = cells[i++];
    }
}

void DrawFrame(Crt& crt, const Rect& rect, const FrameChars& frame, uint8_t frame_attr,
               const std::string& header, uint8_t header_attr) {
  Screen& s = crt.screen;
  for (int c = rect.left + 1; c < rect.right; ++c) {
    s.At(c, rect.top) = Cell{frame[4], frame_attr};
    s.At(c, rect.bottom) = Cell{frame[4], frame_attr};
  }
  for (int r = rect.top + 1; r < rect.bottom; ++r) {
    s.At(rect.left, r) = Cell{frame[5], frame_attr};
    s.At(rect.right, r) = Cell{frame[5], frame_attr};
  }
  s.At(rect.left, rect.top) = Cell{frame[0], frame_attr};
  s.At(rect.left, rect.bottom) = Cell{frame[1], frame_attr};
  s.At(rect.right, rect.top) = Cell{frame[2], frame_attr};
  s.At(rect.right, rect.bottom) = Cell{frame[3], frame_attr};
  if (header.empty()) return;
  int inside = rect.Width() - 2;
  std::string text = header.substr(0, static_cast<size_t>(std::max(inside, 0)));
  int start = rect.left + 1 + (inside - static_cast<int>(text.size())) / 2;
  FastWrite(crt, text, rect.top, start, header_attr);
}

bool DisplayWindow(Crt& crt, Window& w) {
  if (!w.made || w.on_screen) return false;
  w.saved_cursor_col = crt.screen.cursor_col;
  w.saved_cursor_row = crt.screen.cursor_row;
  w.saved_cursor_shape = crt.screen.cursor_shape;
  w.under = SaveRect(crt, w.outer);
  if (w.keep_contents && w.has_contents) {
    RestoreRect(crt, w.outer, w.contents);
  } else {
    if (w.clear) FillRect(crt, WindowInterior(w), ' ', w.window_attr);
    if (w.framed) DrawFrame(crt, w.outer, w.frame, w.frame_attr, w.header, w.header_attr);
  }
  HiddenCursor(crt);
  w.on_screen = true;
  crt.windows.push_back(&w);
  return true;
}

Window* EraseTopWindow(Crt& crt) {
  if (crt.windows.empty()) return nullptr;
  Window* w = crt.windows.back();
  crt.windows.pop_back();
  if (w->keep_contents) {
    w->contents = SaveRect(crt, w->outer);
    w->has_contents = true;
  }
  RestoreRect(crt, w->outer, w->under);
  w->under.clear();
  w->on_screen = false;
  crt.screen.cursor_col = w->saved_cursor_col;
  crt.screen.cursor_row = w->saved_cursor_row;
  crt.screen.cursor_shape = w->saved_cursor_shape;
  return w;
}

void DisposeWindow(Window& w) {
  if (w.on_screen) return;
  w.contents.clear();
  w.has_contents = false;
  w.made = false;
}

}  // namespace ui
