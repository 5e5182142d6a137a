/*
 * Keeps the text screen as an image in memory and reads keys and mouse buttons for the rest of the
 * kit. The write, fill and scroll routines change just that image; Present hands it to the
 * backend, and the waiting routines call Present themselves. KeyPressed and the reading routines
 * share a one-event slot, Pending, so a key that was peeked at is the next one read. InitCrt must
 * come first, as the backend pointer is null until then.
 */
#include "ui/crt.h"

#include <algorithm>

#include "ui/window.h"

namespace ui {

// The backend is kept by pointer, so it must outlive crt. The hooks, prompt options and mouse cell
// are not reset here.
void InitCrt(Crt& crt, Backend& backend) {
  crt.Backend = &backend;
  crt.Screen = Screen{};
  crt.TextAttr = 0x07;
  crt.VideoMode = backend.ColorDisplay() ? 3 : 7;
  crt.Windows.clear();
  crt.Pending.reset();
  crt.KeyPasted = false;
  crt.DropPaste = false;
}

Rect ActiveArea(const Crt& crt) {
  if (crt.Windows.empty()) return kFullScreen;
  return WindowInterior(*crt.Windows.back());
}

// Clips at both sides: "abc" at column -1 puts just the c on screen, in column 1.
void FastWrite(Crt& crt, std::string_view text, int row, int col, uint8_t attr) {
  if (row < 1 || row > kScreenRows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c > kScreenCols) break;
    if (c < 1) continue;
    crt.Screen.At(c, row) = Cell{static_cast<uint8_t>(text[i]), attr};
  }
}

// Window positions are 1-based, hence the - 1: with the interior's left edge at 10, column 1 is
// screen column 10.
void FastWriteWindow(Crt& crt, std::string_view text, int row, int col, uint8_t attr) {
  Rect area = ActiveArea(crt);
  FastWrite(crt, text, area.Top + row - 1, area.Left + col - 1, attr);
}

void FastText(Crt& crt, std::string_view text, int row, int col) {
  if (row < 1 || row > kScreenRows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c > kScreenCols) break;
    if (c < 1) continue;
    crt.Screen.At(c, row).Ch = static_cast<uint8_t>(text[i]);
  }
}

void FastTextWindow(Crt& crt, std::string_view text, int row, int col) {
  Rect area = ActiveArea(crt);
  FastText(crt, text, area.Top + row - 1, area.Left + col - 1);
}

// The count includes cells left of the screen: column -1 with count 4 changes columns 1 and 2.
void ChangeAttribute(Crt& crt, int count, int row, int col, uint8_t attr) {
  if (row < 1 || row > kScreenRows) return;
  for (int c = std::max(col, 1); c < col + count && c <= kScreenCols; ++c) crt.Screen.At(c, row).Attr = attr;
}

void FillRect(Crt& crt, const Rect& rect, uint8_t ch, uint8_t attr) {
  for (int r = std::max(rect.Top, 1); r <= std::min(rect.Bottom, kScreenRows); ++r)
    for (int c = std::max(rect.Left, 1); c <= std::min(rect.Right, kScreenCols); ++c)
      crt.Screen.At(c, r) = Cell{ch, attr};
}

void ClearScreen(Crt& crt) {
  FillRect(crt, kFullScreen, ' ', crt.TextAttr);
  GotoXY(crt, 1, 1);
}

void ClearWindow(Crt& crt) {
  Rect area = ActiveArea(crt);
  FillRect(crt, area, ' ', crt.TextAttr);
  GotoXY(crt, area.Left, area.Top);
}

void ScrollWindowUp(Crt& crt, int lines) {
  Rect area = ActiveArea(crt);
  if (lines <= 0) return;
  if (lines >= area.Height()) {
    FillRect(crt, area, ' ', crt.TextAttr);
    return;
  }
  // Copies from the top down, so a row is read before it is overwritten. For rows 5 to 10 and 2
  // lines, rows 5 to 8 take 7 to 10, then 9 and 10 are blanked.
  for (int r = area.Top; r <= area.Bottom - lines; ++r)
    for (int c = area.Left; c <= area.Right; ++c) crt.Screen.At(c, r) = crt.Screen.At(c, r + lines);
  FillRect(crt, Rect{area.Left, area.Bottom - lines + 1, area.Right, area.Bottom}, ' ', crt.TextAttr);
}

void GotoXY(Crt& crt, int col, int row) {
  crt.Screen.CursorCol = std::clamp(col, 1, kScreenCols);
  crt.Screen.CursorRow = std::clamp(row, 1, kScreenRows);
}

void GotoXYWindow(Crt& crt, int col, int row) {
  Rect area = ActiveArea(crt);
  GotoXY(crt, area.Left + col - 1, area.Top + row - 1);
}

int WhereXAbs(const Crt& crt) { return crt.Screen.CursorCol; }
int WhereYAbs(const Crt& crt) { return crt.Screen.CursorRow; }

void SetCursorShape(Crt& crt, CursorShape shape) { crt.Screen.CursorShape = shape; }
CursorShape GetCursorShape(const Crt& crt) { return crt.Screen.CursorShape; }

void Present(Crt& crt) { crt.Backend->Present(crt.Screen); }

void Delay(Crt& crt, int ms) {
  Present(crt);
  if (ms > 0) crt.Backend->Sleep(ms);
}

void Sound(Crt& crt, int frequency_hz, int duration_ms) {
  Present(crt);
  crt.Backend->Beep(frequency_hz, duration_ms);
}

void Bell(Crt& crt) { crt.Backend->Bell(); }

namespace {

// News of characters left out goes to the program's routine; true for
// such news, which is no key.
bool TookNews(Crt& crt, const InputEvent& event) {
  if (event.LeftOut <= 0) return false;
  if (crt.LeftOutRoutine && !(crt.DropPaste && event.Pasted)) crt.LeftOutRoutine(crt, event.LeftOut);
  return true;
}

// The next event: the one read ahead, one already waiting, or, after the
// screen is shown, the next to come.
InputEvent NextEvent(Crt& crt) {
  InputEvent event;
  // Pending needs no check for news: KeyPressed filters news out before it stores an event.
  if (crt.Pending) {
    event = *crt.Pending;
    crt.Pending.reset();
    return event;
  }
  for (;;) {
    if (!crt.Backend->ReadEvent(0, event)) {
      Present(crt);
      // Even a wait without limit may come back false, so it is repeated until there is an event.
      while (!crt.Backend->ReadEvent(-1, event)) {}
    }
    if (!TookNews(crt, event)) return event;
  }
}

}  // namespace

bool KeyPressed(Crt& crt) {
  for (;;) {
    if (!crt.Pending) {
      InputEvent event;
      if (!crt.Backend->ReadEvent(0, event)) {
        Present(crt);
        return false;
      }
      if (TookNews(crt, event)) continue;
      crt.Pending = event;
    }
    // Pasted keys are discarded here, but DropPaste stays set: ReadKeyFromBackend clears it when
    // it delivers the first key that was not pasted.
    if (!crt.DropPaste || !crt.Pending->Pasted) return true;
    crt.Pending.reset();
  }
}

KeyCode ReadKeyFromBackend(Crt& crt) {
  InputEvent event = NextEvent(crt);
  while (crt.DropPaste && event.Pasted) event = NextEvent(crt);
  crt.DropPaste = false;
  crt.KeyPasted = event.Pasted;
  // Other keys leave the last click's cell as it was.
  if (IsMouseKey(event.Key)) {
    crt.MouseCol = event.Col;
    crt.MouseRow = event.Row;
  }
  return event.Key;
}

KeyCode ReadKey(Crt& crt) { return crt.KeySource ? crt.KeySource(crt) : ReadKeyFromBackend(crt); }

// Reads past KeySource, so a scripted source loses no keys to a flush.
void FlushKeys(Crt& crt) {
  while (KeyPressed(crt)) ReadKeyFromBackend(crt);
}

}  // namespace ui
