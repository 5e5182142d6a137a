// The screen unit: fast writes, cursor, delays, sound and key reading over
// a Backend. Every operation takes the kit state (Crt) it works on.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/backend.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace ui {

struct Window;

// A rectangle of screen cells, 1-based and inclusive.
struct Rect {
  int Left = 1, Top = 1, Right = kScreenCols, Bottom = kScreenRows;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
  bool Contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Rect kFullScreen{1, 1, kScreenCols, kScreenRows};

// Options of the one-line prompts; they stay in force until changed.
struct PromptOptions {
  bool WindowRelative = false;
  int FieldWidth = 0;  // 0: the maximum length
  bool CursorAtEnd = true;
  bool ForceUpperCase = false;
  bool StartInOvertype = true;
  bool ClearOnFirstChar = true;
};

struct Crt {
  ui::Backend* Backend = nullptr;
  ui::Screen Screen;
  // Used when the screen or a window is cleared.
  uint8_t TextAttr = 0x07;
  // 3 on a colour display, 7 on a monochrome one.
  int VideoMode = 3;
  // Windows on screen, bottom first; the last is the active window.
  std::vector<Window*> Windows;
  ui::PromptOptions PromptOptions;
  // Where the last mouse button was pressed (1-based screen cell).
  int MouseCol = 0;
  int MouseRow = 0;
  bool MousePresent = true;
  // A key read ahead by KeyPressed.
  std::optional<InputEvent> Pending;
  // The last key ReadKeyFromBackend gave came inside a bracketed paste.
  bool KeyPasted = false;
  // Set to drop the rest of a paste (the editor does when the text is full):
  // pasted keys are then read and dropped until one that was not pasted.
  bool DropPaste = false;
  // A hook for the key read of every unit (ReadKey), which goes through
  // it once set: tests watch or script the waits with it. It reads the key
  // itself with ReadKeyFromBackend. The program sets none.
  std::function<KeyCode(Crt&)> KeySource;
  // Told, with how many, when characters typed or pasted were left out as
  // the PC character set lacks them: once for a key, once for a paste at
  // its end (none for a paste whose rest is dropped). It shows the news and
  // returns; it must not read keys. The program sets it; without it the
  // news is lost.
  std::function<void(Crt&, int count)> LeftOutRoutine;
};

// Starts the kit on a backend: blank screen in attribute 0x07, mode by display.
void InitCrt(Crt& crt, Backend& backend);

// The interior of the active window, or the whole screen without one.
Rect ActiveArea(const Crt& crt);

// Writes text at an absolute position in the given attribute; cut at the
// screen's right edge.
void FastWrite(Crt& crt, std::string_view text, int row, int col, uint8_t attr);
// The same relative to the active window's interior (row 1, column 1 is its
// upper-left corner). Text may run past the interior up to the screen edge.
void FastWriteWindow(Crt& crt, std::string_view text, int row, int col, uint8_t attr);
// Writes characters only, keeping the attributes already on screen.
void FastText(Crt& crt, std::string_view text, int row, int col);
void FastTextWindow(Crt& crt, std::string_view text, int row, int col);
// Sets attributes only, over count cells.
void ChangeAttribute(Crt& crt, int count, int row, int col, uint8_t attr);

// Fills a rectangle with one character and attribute.
void FillRect(Crt& crt, const Rect& rect, uint8_t ch, uint8_t attr);
// Clears the whole screen in text_attr.
void ClearScreen(Crt& crt);
// Clears the active window's interior (the whole screen without one) in text_attr.
void ClearWindow(Crt& crt);
// Scrolls the active area up by lines, filling with blanks in text_attr;
// lines >= the height clears it.
void ScrollWindowUp(Crt& crt, int lines);

// Cursor, absolute and relative to the active area.
void GotoXY(Crt& crt, int col, int row);
void GotoXYWindow(Crt& crt, int col, int row);
int WhereXAbs(const Crt& crt);
int WhereYAbs(const Crt& crt);
void SetCursorShape(Crt& crt, CursorShape shape);
CursorShape GetCursorShape(const Crt& crt);
inline void HiddenCursor(Crt& crt) { SetCursorShape(crt, CursorShape::Hidden); }
inline void NormalCursor(Crt& crt) { SetCursorShape(crt, CursorShape::Normal); }
inline void BlockCursor(Crt& crt) { SetCursorShape(crt, CursorShape::Block); }
inline void FatCursor(Crt& crt) { SetCursorShape(crt, CursorShape::Thick); }

// Shows the screen, then waits. Keys typed meanwhile stay queued.
void Delay(Crt& crt, int ms);
// The PC speaker: a tone of the given frequency and length.
void Sound(Crt& crt, int frequency_hz, int duration_ms);
// Character 7 to the console.
void Bell(Crt& crt);

// Sends what changed on the screen to the backend now.
void Present(Crt& crt);

// True when a key or mouse button is waiting (does not remove it). Shows
// the screen when none is.
bool KeyPressed(Crt& crt);
// The key read of every unit: the next key or mouse button, through
// crt.KeySource when one is set, else by ReadKeyFromBackend.
KeyCode ReadKey(Crt& crt);
// Waits for the next key or mouse button from the backend (past any key
// source); a mouse button's cell goes to crt.MouseCol and crt.MouseRow,
// and crt.KeyPasted says whether it was pasted. The screen is shown before
// waiting, not when a key is already there, so a burst of keys (a paste) is
// drawn once at its end.
KeyCode ReadKeyFromBackend(Crt& crt);
// Reads and drops every key already waiting.
void FlushKeys(Crt& crt);

}  // namespace ui
