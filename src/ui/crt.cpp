#include "ui/crt.h"

#include <algorithm>

#include "ui/window.h"

namespace ui {

void InitCrt(Crt& crt, Backend& backend) {
  crt.backend = &backend;
  crt.screen = Screen{};
  crt.text_attr = 0x07;
  crt.video_mode = backend.ColorDisplay() ? 3 : 7;
  crt.windows.clear();
  crt.pending.reset();
  crt.key_pasted = false;
  crt.drop_paste = false;
}

Rect ActiveArea(const Crt& crt) {
  if (crt.windows.empty()) return kFullScreen;
  return WindowInterior(*crt.windows.back());
}

void FastWrite(Crt& crt, std::string_view text, int row, int col, uint8_t attr) {
  if (row < 1 || row > kScreenRows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c > kScreenCols) break;
    if (c < 1) continue;
    crt.screen.At(c, row) = Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

void FastWriteWindow(Crt& crt, std::string_view text, int row, int col, uint8_t attr) {
  Rect area = ActiveArea(crt);
  FastWrite(crt, text, area.top + row - 1, area.left + col - 1, attr);
}

void FastText(Crt& crt, std::string_view text, int row, int col) {
  if (row < 1 || row > kScreenRows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c > kScreenCols) break;
    if (c < 1) continue;
    crt.screen.At(c, row).ch = static_cast<uint8_t>(text[i]);
  }
}

void FastTextWindow(Crt& crt, std::string_view text, int row, int col) {
  Rect area = ActiveArea(crt);
  FastText(crt, text, area.top + row - 1, area.left + col - 1);
}

void ChangeAttribute(Crt& crt, int count, int row, int col, uint8_t attr) {
  if (row < 1 || row > kScreenRows) return;
  for (int c = std::max(col, 1); c < col + count && c <= kScreenCols; ++c) crt.screen.At(c, row).attr = attr;
}

void FillRect(Crt& crt, const Rect& rect, uint8_t ch, uint8_t attr) {
  for (int r = std::max(rect.top, 1); r <= std::min(rect.bottom, kScreenRows); ++r)
    for (int c = std::max(rect.left, 1); c <= std::min(rect.right, kScreenCols); ++c)
      crt.screen.At(c, r) = Cell{ch, attr};
}

void ClearScreen(Crt& crt) {
  FillRect(crt, kFullScreen, ' ', crt.text_attr);
  GotoXY(crt, 1, 1);
}

void ClearWindow(Crt& crt) {
  Rect area = ActiveArea(crt);
  FillRect(crt, area, ' ', crt.text_attr);
  GotoXY(crt, area.left, area.top);
}

void ScrollWindowUp(Crt& crt, int lines) {
  Rect area = ActiveArea(crt);
  if (lines <= 0) return;
  if (lines >= area.Height()) {
    FillRect(crt, area, ' ', crt.text_attr);
    return;
  }
  for (int r = area.top; r <= area.bottom - lines; ++r)
    for (int c = area.left; c <= area.right; ++c) crt.screen.At(c, r) = crt.screen.At(c, r + lines);
  FillRect(crt, Rect{area.left, area.bottom - lines + 1, area.right, area.bottom}, ' ', crt.text_attr);
}

void GotoXY(Crt& crt, int col, int row) {
  crt.screen.cursor_col = std::clamp(col, 1, kScreenCols);
  crt.screen.cursor_row = std::clamp(row, 1, kScreenRows);
}

void GotoXYWindow(Crt& crt, int col, int row) {
  Rect area = ActiveArea(crt);
  GotoXY(crt, area.left + col - 1, area.top + row - 1);
}

int WhereXAbs(const Crt& crt) { return crt.screen.cursor_col; }
int WhereYAbs(const Crt& crt) { return crt.screen.cursor_row; }

void SetCursorShape(Crt& crt, CursorShape shape) { crt.screen.cursor_shape = shape; }
CursorShape GetCursorShape(const Crt& crt) { return crt.screen.cursor_shape; }

void Present(Crt& crt) { crt.backend->Present(crt.screen); }

void Delay(Crt& crt, int ms) {
  Present(crt);
  if (ms > 0) crt.backend->Sleep(ms);
}

void Sound(Crt& crt, int frequency_hz, int duration_ms) {
  Present(crt);
  crt.backend->Beep(frequency_hz, duration_ms);
}

void Bell(Crt& crt) { crt.backend->Bell(); }

namespace {

// The next event: the one read ahead, one already waiting, or, after the
// screen is shown, the next to come.
InputEvent NextEvent(Crt& crt) {
  InputEvent event;
  if (crt.pending) {
    event = *crt.pending;
    crt.pending.reset();
    return event;
  }
  if (crt.backend->ReadEvent(0, event)) return event;
  Present(crt);
  while (!crt.backend->ReadEvent(-1, event)) {
  }
  return event;
}

}  // namespace

bool KeyPressed(Crt& crt) {
  for (;;) {
    if (!crt.pending) {
      InputEvent event;
      if (!crt.backend->ReadEvent(0, event)) {
        Present(crt);
        return false;
      }
      crt.pending = event;
    }
    if (!crt.drop_paste || !crt.pending->pasted) return true;
    crt.pending.reset();
  }
}

KeyCode ReadKeyFromBackend(Crt& crt) {
  InputEvent event = NextEvent(crt);
  while (crt.drop_paste && event.pasted) event = NextEvent(crt);
  crt.drop_paste = false;
  crt.key_pasted = event.pasted;
  if (IsMouseKey(event.key)) {
    crt.mouse_col = event.col;
    crt.mouse_row = event.row;
  }
  return event.key;
}

KeyCode ReadKey(Crt& crt) { return crt.key_source ? crt.key_source(crt) : ReadKeyFromBackend(crt); }

void FlushKeys(Crt& crt) {
  while (KeyPressed(crt)) ReadKeyFromBackend(crt);
}

}  // namespace ui
