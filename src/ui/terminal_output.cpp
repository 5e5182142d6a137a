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
  TerminalPen pen;
  bool blank = false;
};

Look ColourLook(uint8_t attr) {
  Look look;
  int fg = attr & 0x0F;
  look.pen.fg = fg < 8 ? 30 + kAnsiColour[static_cast<size_t>(fg)] : 90 + kAnsiColour[static_cast<size_t>(fg - 8)];
  look.pen.bg = 40 + kAnsiColour[static_cast<size_t>((attr >> 4) & 7)];
  look.pen.blink = (attr & 0x80) != 0;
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
    look.blank = true;
    return look;
  }
  look.pen.reverse = bg != 0;
  look.pen.underline = bg == 0 && fg == 1;
  look.pen.bold = (attr & 0x08) != 0;
  look.pen.blink = (attr & 0x80) != 0;
  return look;
}

// One SGR with only what differs from the terminal's pen.
void ChangePen(std::string& out, TerminalOutput& state, const TerminalPen& to) {
  if (state.pen_known && state.pen == to) return;
  std::string codes;
  auto add = [&codes](int code) {
    if (!codes.empty()) codes += ';';
    AppendNumber(codes, code);
  };
  TerminalPen from = state.pen;
  if (!state.pen_known) {
    add(0);
    from = TerminalPen{};
  }
  if (to.bold != from.bold) add(to.bold ? 1 : 22);
  if (to.underline != from.underline) add(to.underline ? 4 : 24);
  if (to.blink != from.blink) add(to.blink ? 5 : 25);
  if (to.reverse != from.reverse) add(to.reverse ? 7 : 27);
  if (to.fg != from.fg) add(to.fg < 0 ? 39 : to.fg);
  if (to.bg != from.bg) add(to.bg < 0 ? 49 : to.bg);
  if (!codes.empty()) out += "\x1b[" + codes + "m";
  state.pen = to;
  state.pen_known = true;
}

// Moves the terminal's cursor: forward along the row when it can (never
// longer than an absolute move on 80 columns), else to the absolute cell.
void MoveTo(std::string& out, TerminalOutput& state, int col, int row) {
  if (state.cursor_col == col && state.cursor_row == row) return;
  out += "\x1b[";
  if (state.cursor_row == row && state.cursor_col > 0 && col > state.cursor_col) {
    if (col - state.cursor_col > 1) AppendNumber(out, col - state.cursor_col);
    out += 'C';
  } else {
    if (row != 1 || col != 1) AppendNumber(out, row);
    if (col != 1) {
      out += ';';
      AppendNumber(out, col);
    }
    out += 'H';
  }
  state.cursor_col = col;
  state.cursor_row = row;
}

void Clear(std::string& out, TerminalOutput& state) {
  out += "\x1b[0m\x1b[H\x1b[2J";
  state.pen = TerminalPen{};
  state.pen_known = true;
  state.cursor_col = 1;
  state.cursor_row = 1;
}

void SetCursorVisible(std::string& out, TerminalOutput& state, bool visible) {
  Tristate want = visible ? Tristate::Yes : Tristate::No;
  if (state.cursor_visible == want) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  state.cursor_visible = want;
}

// The PC's cursor blinks. A terminal has no thicker underline, so the thick
// shape (insert mode in the editor and prompts) takes the block: the user
// still tells insert from typeover by the cursor.
void SetCursorStyle(std::string& out, TerminalOutput& state, CursorShape shape) {
  const bool large = shape == CursorShape::Block || shape == CursorShape::Thick;
  TerminalCursorStyle want = large ? TerminalCursorStyle::Block : TerminalCursorStyle::Underline;
  if (state.cursor_style == want) return;
  out += want == TerminalCursorStyle::Block ? "\x1b[1 q" : "\x1b[3 q";
  state.cursor_style = want;
}

}  // namespace

void ForgetTerminal(TerminalOutput& out) {
  out.synced = false;
  out.cursor_col = 0;
  out.cursor_row = 0;
  out.pen_known = false;
  out.cursor_visible = Tristate::Unknown;
  out.cursor_style = TerminalCursorStyle::Unknown;
}

std::string EncodeFrame(TerminalOutput& out, const Screen& screen) {
  std::string bytes;
  bool full = !out.synced;
  if (full) Clear(bytes, out);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = screen.At(col, row);
      if (!full && cell == out.shown.At(col, row)) continue;
      Look look = out.monochrome ? MonochromeLook(cell.attr) : ColourLook(cell.attr);
      MoveTo(bytes, out, col, row);
      ChangePen(bytes, out, look.pen);
      // Every byte has its glyph, so no control byte reaches the terminal.
      AppendUtf8(bytes, look.blank ? U' ' : Cp437ToUnicode(cell.ch));
      // After the last column terminals differ (pending wrap or not): move anew.
      out.cursor_col = col < kScreenCols ? col + 1 : 0;
    }
  }
  out.shown.cells = screen.cells;
  out.synced = true;

  if (screen.cursor_shape == CursorShape::Hidden) {
    SetCursorVisible(bytes, out, false);
  } else {
    MoveTo(bytes, out, screen.cursor_col, screen.cursor_row);
    SetCursorStyle(bytes, out, screen.cursor_shape);
    SetCursorVisible(bytes, out, true);
  }
  return bytes;
}

std::string EncodeSizeRequest(TerminalOutput& out, int cols, int rows) {
  const std::string need = std::to_string(kScreenCols) + " x " + std::to_string(kScreenRows);
  const std::string have = std::to_string(cols) + " x " + std::to_string(rows);
  // The longest form that fits; the shortest one cut to the width.
  const std::string forms[] = {
      "Inkpost needs a terminal of at least " + need + " - this one is " + have + ". Please enlarge it.",
      "Inkpost needs " + need + " - this terminal is " + have + ". Please enlarge it.",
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
