// Framed pop-up windows that save and restore what lies beneath them, kept
// on a stack: the top window is the active one for relative writes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/crt.h"
#include "ui/screen.h"

namespace ui {

// Upper-left, lower-left, upper-right, lower-right, horizontal, vertical.
using FrameChars = std::array<uint8_t, 6>;
// The screen unit's standard frame: double horizontal, single vertical lines.
inline constexpr FrameChars kStandardFrame = {0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};
inline constexpr FrameChars kSingleFrame = {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3};

struct Window {
  Rect Outer;
  bool Framed = true;
  bool Clear = true;
  bool KeepContents = false;
  uint8_t WindowAttr = 0x0F;
  uint8_t FrameAttr = 0x0E;
  uint8_t HeaderAttr = 0x02;
  std::string Header;
  FrameChars Frame = kStandardFrame;

  // Working state.
  bool Made = false;
  bool OnScreen = false;
  std::vector<Cell> Under;     // the screen beneath, while shown
  std::vector<Cell> Contents;  // its own cells, kept while hidden
  bool HasContents = false;
  // What comes back when it is erased.
  int SavedCursorCol = 1, SavedCursorRow = 1;
  CursorShape SavedCursorShape = CursorShape::Normal;
};

// The window's inside: one in from each side when framed.
Rect WindowInterior(const Window& w);

// How a window looks and behaves. A kept window shows, the next time it
// is displayed, what it held when it was erased; a cleared one starts
// blank in window_attr.
struct WindowOptions {
  bool Framed = true;
  bool Clear = true;
  bool KeepContents = false;
  uint8_t WindowAttr = 0x07;
  uint8_t FrameAttr = 0x07;
  uint8_t HeaderAttr = 0x07;
  std::string Header{};  // centred on the top line of the frame
};

// Reserves a window; false for a rectangle that does not fit the screen.
bool MakeWindow(Window& w, Rect outer, WindowOptions options);
// Saves the screen beneath, draws the window (or its kept contents), hides
// the cursor and makes it the active window. False when not made or already shown.
bool DisplayWindow(Crt& crt, Window& w);
// Restores the screen under the top window, the cursor as it was before the
// window came, and the previous active window. Returns the window erased,
// or nullptr when none is shown.
Window* EraseTopWindow(Crt& crt);
// Frees a window that is not on screen.
void DisposeWindow(Window& w);

// Draws a frame on rect with an optional header centred on the top line,
// cut to the inside width.
void DrawFrame(Crt& crt, const Rect& rect, const FrameChars& frame, uint8_t frame_attr, const std::string& header,
               uint8_t header_attr);

// Saves or restores the cells of a rectangle.
std::vector<Cell> SaveRect(const Crt& crt, const Rect& rect);
void RestoreRect(Crt& crt, const Rect& rect, const std::vector<Cell>& cells);

}  // namespace ui
