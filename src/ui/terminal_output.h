// Turns screens into the escape sequences that make a terminal show them.
// Pure: it keeps the grid the terminal shows and sends only what changed,
// so its output is tested as bytes without a terminal.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/screen.h"
#include "ui/terminal_charset.h"

namespace ui {

// The terminal's drawing state as far as the encoder knows it.
struct TerminalPen {
  int Fg = -1;  // SGR colour codes (30-37, 90-97 / 40-47); -1 the terminal's default
  int Bg = -1;
  bool Bold = false;
  bool Underline = false;
  bool Blink = false;
  bool Reverse = false;
  friend bool operator==(const TerminalPen&, const TerminalPen&) = default;
};

// What the terminal's cursor and pen are, as far as the encoder knows. Col 0:
// not known. After the last column the cursor waits there to wrap (xterm,
// terminfo's xenl) or, on a wider terminal, stands in the next column: only
// moves that end alike from both are used from there; the row is still known.
struct TerminalCursor {
  int Col = 0;
  int Row = 0;
  bool Pending = false;
  bool PenKnown = false;
  TerminalPen Pen;
  // The line-drawing set is shifted in (only ever within a frame).
  bool LineDrawing = false;
  bool Known() const { return Col > 0 && Row > 0; }
  bool At(int col, int row) const { return Known() && !Pending && Col == col && Row == row; }
};

enum class Tristate : uint8_t { Unknown, No, Yes };
enum class TerminalCursorStyle : uint8_t { Unknown, Underline, Block };

struct TerminalOutput {
  // No colours: attributes as a monochrome monitor shows them.
  bool Monochrome = false;
  // The terminal erases in the pen's background (terminfo's bce), not in its
  // default one.
  bool BackColourErase = false;
  // False until the terminal holds a frame of ours; the next frame then
  // clears it and draws every cell.
  bool Synced = false;
  Screen Shown;  // the cells the terminal shows, when synced
  // The foreground each of them was written or erased in (an erase keeps the
  // pen's where the terminal has bce, as xterm does), which the cursor takes
  // on the cell under it even where no character shows.
  std::array<int8_t, kScreenCols * kScreenRows> ShownFg{};
  // How the PC characters are written where the locale is not UTF-8; null
  // for UTF-8.
  std::shared_ptr<const TerminalCharset> Charset;
  TerminalCursor Cursor;
  Tristate CursorVisible = Tristate::Unknown;
  TerminalCursorStyle CursorStyle = TerminalCursorStyle::Unknown;
};

// Forgets what the terminal shows, so the next frame repaints it whole
// (after a resize, a stop, or the size request).
void ForgetTerminal(TerminalOutput& out);

// The bytes that change the terminal from what it shows to screen: changed
// cells, then the cursor. Empty when nothing changed.
std::string EncodeFrame(TerminalOutput& out, const Screen& screen);

// What a terminal of cols x rows, too small for the screen, shows instead:
// a one-line request to enlarge it, centred. Forgets the terminal.
std::string EncodeSizeRequest(TerminalOutput& out, int cols, int rows);

}  // namespace ui
