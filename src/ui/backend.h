// The one interface between the kit and the outside world. The terminal
// backend drives a real terminal; the memory backend serves the tests.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/keys.h"
#include "ui/screen.h"

namespace ui {

// A day of the local calendar.
struct CalendarDate {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
};

struct InputEvent {
  KeyCode Key = 0;
  uint8_t Col = 0;  // for mouse buttons: the cell clicked, 1-based screen position
  uint8_t Row = 0;
  // The key came inside a bracketed paste: text, not a command typed.
  bool Pasted = false;
  // No key (Key 0) but news: this many characters typed, or pasted in the
  // paste just ended, were left out, as the PC character set lacks them.
  int LeftOut = 0;
};

// A picture of the PC's 640 x 350, 16-colour graphics mode: one colour
// number 0-15 per pixel, in that mode's default palette, rows top to bottom.
struct Picture {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 350;
  std::vector<uint8_t> Pixels = std::vector<uint8_t>(static_cast<size_t>(kWidth * kHeight), 0);

  // 0-based; callers keep x and y inside the picture.
  uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * kWidth + x)]; }
  void Set(int x, int y, uint8_t colour) { Pixels[static_cast<size_t>(y * kWidth + x)] = colour; }

  friend bool operator==(const Picture&, const Picture&) = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // True for a colour display (the PC's mode 3), false for monochrome (mode 7).
  virtual bool ColorDisplay() const = 0;
  // Makes the terminal show the screen; only what changed is sent.
  virtual void Present(const Screen& screen) = 0;
  // Waits up to timeout_ms (negative: without limit) for one key or mouse
  // button. Returns false when none came in that time.
  virtual bool ReadEvent(int timeout_ms, InputEvent& event) = 0;
  // Milliseconds on a monotonic clock.
  virtual uint64_t NowMs() = 0;
  // Today's date on the host's local calendar; the memory backend's is set
  // by the test.
  virtual CalendarDate Today();
  virtual void Sleep(int ms) = 0;
  virtual void Beep(int frequency_hz, int duration_ms) = 0;
  // The character to the console as the PC's BIOS would ring it (the bell).
  virtual void Bell() = 0;
  // Shows the picture over the whole display in place of the screen, until
  // the next Present, which then draws every cell anew. Returns false when
  // this display cannot show pictures; it then shows nothing.
  virtual bool ShowPicture(const Picture& /*picture*/) { return false; }
  // Gives the terminal back as it was found. Safe to call more than once.
  virtual void Restore() = 0;
};

}  // namespace ui
