#include "ui/terminal_output.h"

#include <array>
#include <string_view>

#include "ui/cp437.h"

namespace ui {
namespace {

// The PC numbers its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// How a cell looks: the pen, and whether its character shows at all.
struct Look {
  TerminalPen Pen;
  bool Blank = false;
};

Look ColourLook(uint8_t attr) {
  Look look;
  int fg = attr & 0x0F;
  look.Pen.Fg = fg < 8 ? 30 + kAnsiColour[static_cast<size_t>(fg)] : 90 + kAnsiColour[static_cast<size_t>(fg - 8)];
  look.Pen.Bg = 40 + kAnsiColour[static_cast<size_t>((attr >> 4) & 7)];
  look.Pen.Blink = (attr & 0x80) != 0;
  return look;
}

// As the monochrome monitor shows attributes: a background makes reverse
// video, foreground 1 underlines, the intensity bit is bold, black on black
// shows nothing.
Look MonochromeLook(uint8_t attr) {
  Look look;
  int fg = attr & 7;
  int bg = (attr >> 4) & 7;
  if (fg == 0 && bg == 0) {
    look.Blank = true;
    return look;
  }
  look.Pen.Reverse = bg != 0;
  look.Pen.Underline = bg == 0 && fg == 1;
  look.Pen.Bold = (attr & 0x08) != 0;
  look.Pen.Blink = (attr & 0x80) != 0;
  return look;
}

// One SGR with only what differs from the terminal's pen.
void ChangePen(std::string& out, TerminalOutput& state, const TerminalPen& to) {
  if (state.PenKnown && state.Pen == to) return;
  std::string codes;
  auto add = [&codes](int code) {
    if (!codes.empty()) codes += ';';
    AppendNumber(codes, code);
  };
  TerminalPen from = state.Pen;
  if (!state.PenKnown) {
    add(0);
    from = TerminalPen{};
  }
  if (to.Bold != from.Bold) add(to.Bold ? 1 : 22);
  if (to.Underline != from.Underline) add(to.Underline ? 4 : 24);
  if (to.Blink != from.Blink) add(to.Blink ? 5 : 25);
  if (to.Reverse != from.Reverse) add(to.Reverse ? 7 : 27);
  if (to.Fg != from.Fg) add(to.Fg < 0 ? 39 : to.Fg);
  if (to.Bg != from.Bg) add(to.Bg < 0 ? 49 : to.Bg);
  if (!codes.empty()) out += "\x1b[" + codes + "m";
  state.Pen = to;
  state.PenKnown = true;
}

// Moves the terminal's cursor: forward along the row when it can (never
// longer than an absolute move on 80 columns), else to the absolute cell.
void MoveTo(std::string& out, TerminalOutput& state, int col, int row) {
  if (state.CursorCol == col && state.CursorRow == row) return;
  out += "\x1b[";
  if (state.CursorRow == row && state.CursorCol > 0 && col > state.CursorCol) {
    if (col - state.CursorCol > 1) AppendNumber(out, col - state.CursorCol);
    out += 'C';
  } else {
    if (row != 1 || col != 1) AppendNumber(out, row);
    if (col != 1) {
      out += ';';
      AppendNumber(out, col);
    }
    out += 'H';
  }
  state.CursorCol = col;
  state.CursorRow = row;
}

void Clear(std::string& out, TerminalOutput& state) {
  out += "\x1b[0m\x1b[H\x1b[2J";
  state.Pen = TerminalPen{};
  state.PenKnown = true;
  state.CursorCol = 1;
  state.CursorRow = 1;
}

void SetCursorVisible(std::string& out, TerminalOutput& state, bool visible) {
  Tristate want = visible ? Tristate::Yes : Tristate::No;
  if (state.CursorVisible == want) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  state.CursorVisible = want;
}

// The PC's cursor blinks. A terminal has no thicker underline, so the thick
// shape (insert mode in the editor and prompts) takes the block: the user
// still tells insert from typeover by the cursor.
void SetCursorStyle(std::string& out, TerminalOutput& state, CursorShape shape) {
  const bool large = shape == CursorShape::Block || shape == CursorShape::Thick;
  TerminalCursorStyle want = large ? TerminalCursorStyle::Block : TerminalCursorStyle::Underline;
  if (state.CursorStyle == want) return;
  out += want == TerminalCursorStyle::Block ? "\x1b[1 q" : "\x1b[3 q";
  state.CursorStyle = want;
}

}  // namespace

void ForgetTerminal(TerminalOutput& out) {
  out.Synced = false;
  out.CursorCol = 0;
  out.CursorRow = 0;
  out.PenKnown = false;
  out.CursorVisible = Tristate::Unknown;
  out.CursorStyle = TerminalCursorStyle::Unknown;
}

std::string EncodeFrame(TerminalOutput& out, const Screen& screen) {
  std::string bytes;
  bool full = !out.Synced;
  if (full) Clear(bytes, out);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = screen.At(col, row);
      if (!full && cell == out.Shown.At(col, row)) continue;
      Look look = out.Monochrome ? MonochromeLook(cell.Attr) : ColourLook(cell.Attr);
      MoveTo(bytes, out, col, row);
      ChangePen(bytes, out, look.Pen);
      // Every byte has its glyph, so no control byte reaches the terminal.
      AppendUtf8(bytes, look.Blank ? U' ' : Cp437ToUnicode(cell.Ch));
      // After the last column terminals differ (pending wrap or not): move anew.
      out.CursorCol = col < kScreenCols ? col + 1 : 0;
    }
  }
  out.Shown.Cells = screen.Cells;
  out.Synced = true;

  if (screen.CursorShape == CursorShape::Hidden) {
    SetCursorVisible(bytes, out, false);
  } else {
    MoveTo(bytes, out, screen.CursorCol, screen.CursorRow);
    SetCursorStyle(bytes, out, screen.CursorShape);
    SetCursorVisible(bytes, out, true);
  }
  return bytes;
}

std::string EncodeSizeRequest(TerminalOutput& out, int cols, int rows) {
  const std::string need = std::to_string(kScreenCols) + " x " + std::to_string(kScreenRows);
  const std::string have = std::to_string(cols) + " x " + std::to_string(rows);
  // The longest form that fits; the shortest one cut to the width.
  // Keys do nothing meanwhile (the backend refuses them): the user is told why.
  const std::string forms[] = {
      "Inkpost needs a terminal of at least " + need + " - this one is " + have +
          ". Please enlarge it: keys wait for a larger window.",
      "Inkpost needs " + need + ", this is " + have + ": keys wait for a larger window.",
      "Please enlarge the terminal to " + need + "; keys wait.",
      "Please enlarge the terminal to " + need + ".",
  };
  std::string text;
  for (const std::string& form : forms) {
    text = form;
    if (static_cast<int>(text.size()) <= cols) break;
  }
  if (static_cast<int>(text.size()) > cols) text.resize(cols > 0 ? static_cast<size_t>(cols) : 0);

  std::string bytes;
  Clear(bytes, out);
  if (!text.empty() && rows > 0) {
    MoveTo(bytes, out, (cols - static_cast<int>(text.size())) / 2 + 1, (rows + 1) / 2);
    bytes += text;
  }
  bytes += "\x1b[?25l";
  ForgetTerminal(out);
  return bytes;
}

}  // namespace ui
