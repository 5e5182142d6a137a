// The terminal encoder: screens one after another, each encoded against the
// one before (the first, and any after a forget, in full), read back by a
// virtual xterm; what it shows must be exactly each screen.
//
// Input: byte 0 flags (bit 0 monochrome, bit 1 the terminal has bce, bit 2 a
// terminal of 100 x 30, bits 3-4 the locale: UTF-8, ASCII on xterm (lines
// with ESC ( 0), ISO-8859-1 on tmux (lines with SO and SI), ASCII without a
// line-drawing set), then operations of a byte each and their operands:
// a cell, a run along a row, a whole row, the cursor, a frame, a forget (the
// terminal repainted, as after a resize or Ctrl-L). Characters come mostly
// from a few that matter (blanks of each kind, a line glyph, an accented
// letter), attributes from any byte. A frame ends the input too. Checked
// after each frame: the virtual terminal understood every byte, never
// scrolled, and shows each cell, the cursor and its shape as the screen says.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "../tests/ui/virtual_terminal.h"
#include "ui/screen.h"
#include "ui/terminal_output.h"

namespace {

void Fail() { __builtin_trap(); }

struct Reader {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
  bool Done() const { return At >= Size; }
  uint8_t Next() { return At < Size ? Data[At++] : 0; }
};

uint8_t Character(Reader& in) {
  static constexpr uint8_t kOften[] = {' ', ' ', 0x00, 0xFF, 'a', 'b', 0xCD, 0x82, 0xC4, 0xDB};
  const uint8_t b = in.Next();
  return b < 0xC0 ? kOften[b % sizeof kOften] : in.Next();
}

void Check(ui::VirtualTerminal& vt, const ui::Screen& screen, bool monochrome) {
  if (!ui::ScreenDifferences(vt, screen, monochrome).empty()) Fail();
}

// The charsets of the locales, built once (iconv alone, no locale needed).
std::shared_ptr<const ui::TerminalCharset> CharsetFor(int locale) {
  static const ui::TerminalLineDrawing xterm{"``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B",
                                             ""};
  static const ui::TerminalLineDrawing tmux{"++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x0e",
                                            "\x0f", "\x1b(B\x1b)0"};
  static const std::shared_ptr<const ui::TerminalCharset> charsets[] = {
      nullptr,
      std::make_shared<const ui::TerminalCharset>(ui::BuildTerminalCharset("ANSI_X3.4-1968", xterm)),
      std::make_shared<const ui::TerminalCharset>(ui::BuildTerminalCharset("ISO-8859-1", tmux)),
      std::make_shared<const ui::TerminalCharset>(ui::BuildTerminalCharset("ANSI_X3.4-1968", {})),
  };
  return charsets[locale];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ui;
  Reader in{data, size};
  const uint8_t flags = in.Next();
  const bool monochrome = (flags & 1) != 0;
  const bool bce = (flags & 2) != 0;
  const bool wide = (flags & 4) != 0;
  const int locale = (flags >> 3) & 3;
  VirtualTerminal vt(wide ? 100 : kScreenCols, wide ? 30 : kScreenRows, bce);
  TerminalOutput out;
  out.Monochrome = monochrome;
  out.BackColourErase = bce;
  out.Charset = CharsetFor(locale);
  vt.Charset = out.Charset.get();
  vt.Latin1 = locale == 2;
  if (out.Charset) vt.Feed(out.Charset->EnableLineDrawing);
  Screen screen;
  screen.CursorShape = CursorShape::Hidden;
  for (int ops = 0; !in.Done() && ops < 4096; ++ops) {
    const uint8_t op = in.Next();
    switch (op % 8) {
      case 0:
      case 1: {  // a cell
        const int col = in.Next() % kScreenCols + 1;
        const int row = in.Next() % kScreenRows + 1;
        const uint8_t ch = Character(in);
        screen.At(col, row) = Cell{ch, in.Next()};
        break;
      }
      case 2: {  // a run along a row, to its end at most
        const int row = in.Next() % kScreenRows + 1;
        const int col = in.Next() % kScreenCols + 1;
        const int length = in.Next() % kScreenCols + 1;
        const uint8_t ch = Character(in);
        const uint8_t attr = in.Next();
        for (int c = col; c <= kScreenCols && c < col + length; ++c) screen.At(c, row) = Cell{ch, attr};
        break;
      }
      case 3: {  // a whole row of one cell
        const int row = in.Next() % kScreenRows + 1;
        const uint8_t ch = Character(in);
        const uint8_t attr = in.Next();
        for (int c = 1; c <= kScreenCols; ++c) screen.At(c, row) = Cell{ch, attr};
        break;
      }
      case 4:  // the cursor
        screen.CursorCol = in.Next() % kScreenCols + 1;
        screen.CursorRow = in.Next() % kScreenRows + 1;
        screen.CursorShape = static_cast<CursorShape>(in.Next() % 4);
        break;
      case 5:
      case 6:  // a frame
        vt.Feed(EncodeFrame(out, screen));
        Check(vt, screen, monochrome);
        break;
      default:  // what a resize or another program left, then a repaint
        vt.Feed("\x1b[0;41m\x1b[2J\x1b[3;3Hleft over");
        ForgetTerminal(out);
        break;
    }
  }
  vt.Feed(EncodeFrame(out, screen));
  Check(vt, screen, monochrome);
  // Nothing changed: nothing to send.
  if (!EncodeFrame(out, screen).empty()) Fail();
  return 0;
}
