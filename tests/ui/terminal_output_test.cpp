#include "ui/terminal_output.h"

#include <gtest/gtest.h>

#include "ui/escaped_bytes.h"

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ui/cp437.h"

namespace ui {
namespace {

// A small terminal that understands exactly what the encoder may send and
// records anything else as an error. Writing the last column leaves the
// cursor there with a wrap pending, as xterm does.
struct VirtualTerminal {
  struct Glyph {
    char32_t ch = U' ';
    TerminalPen pen;
  };
  int width, height;
  std::vector<Glyph> cells;
  int col = 1, row = 1;
  bool wrap_pending = false;
  TerminalPen pen;
  bool cursor_visible = true;
  int cursor_style = 0;  // the DECSCUSR number
  std::string errors;

  VirtualTerminal(int w, int h) : width(w), height(h), cells(static_cast<size_t>(w * h)) {}

  Glyph& At(int c, int r) { return cells[static_cast<size_t>((r - 1) * width + c - 1)]; }

  void Put(char32_t ch) {
    if (wrap_pending) {
      col = 1;
      ++row;
      wrap_pending = false;
    }
    if (row > height) {
      errors += "scrolled; ";
      row = height;
    }
    At(col, row) = Glyph{ch, pen};
    if (col == width) {
      wrap_pending = true;
    } else {
      ++col;
    }
  }

  void Sgr(const std::vector<int>& codes) {
    for (int code : codes) {
      if (code == 0) pen = TerminalPen{};
      else if (code == 1) pen.bold = true;
      else if (code == 22) pen.bold = false;
      else if (code == 4) pen.underline = true;
      else if (code == 24) pen.underline = false;
      else if (code == 5) pen.blink = true;
      else if (code == 25) pen.blink = false;
      else if (code == 7) pen.reverse = true;
      else if (code == 27) pen.reverse = false;
      else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) pen.fg = code;
      else if (code == 39) pen.fg = -1;
      else if (code >= 40 && code <= 47) pen.bg = code;
      else if (code == 49) pen.bg = -1;
      else errors += "SGR " + std::to_string(code) + "; ";
    }
  }

  void Csi(std::string_view params, char final) {
    std::string marker, intermediate;
    std::vector<int> numbers;
    std::string number;
    for (char c : params) {
      if (c >= '0' && c <= '9') {
        number += c;
      } else if (c == ';') {
        numbers.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else if (c == '?') {
        marker += c;
      } else {
        intermediate += c;
      }
    }
    if (!number.empty() || !numbers.empty()) numbers.push_back(number.empty() ? 0 : std::stoi(number));
    auto arg = [&](size_t i, int fallback) { return i < numbers.size() && numbers[i] ? numbers[i] : fallback; };
    std::string key = marker + intermediate + final;
    if (key == "H") {
      row = std::min(arg(0, 1), height);
      col = std::min(arg(1, 1), width);
      wrap_pending = false;
    } else if (key == "C") {
      col = std::min(col + arg(0, 1), width);
      wrap_pending = false;
    } else if (key == "J" && arg(0, 0) == 2) {
      for (Glyph& g : cells) g = Glyph{U' ', pen};
    } else if (key == "m") {
      Sgr(numbers.empty() ? std::vector<int>{0} : numbers);
    } else if ((key == "?h" || key == "?l") && arg(0, 0) == 25) {
      cursor_visible = final == 'h';
    } else if (key == " q") {
      cursor_style = arg(0, 0);
    } else {
      errors += "CSI " + std::string(params) + final + "; ";
    }
  }

  void Feed(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
          errors += "lone ESC; ";
          ++i;
          continue;
        }
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        if (j >= bytes.size()) {
          errors += "unfinished CSI; ";
          return;
        }
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b < 0x20 || b == 0x7F) {
        errors += "control byte " + std::to_string(b) + "; ";
        ++i;
      } else {
        int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        Put(cp);
        i += static_cast<size_t>(length);
      }
    }
  }
};

constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// What a cell must look like, straight from the rules: 16 colours with blink,
// or a monochrome monitor's reverse, underline, bold, blank and blink.
VirtualTerminal::Glyph Expected(const Cell& cell, bool monochrome) {
  VirtualTerminal::Glyph g{Cp437ToUnicode(cell.ch), {}};
  int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 7;
  g.pen.blink = (cell.attr & 0x80) != 0;
  if (!monochrome) {
    g.pen.fg = (fg & 8 ? 90 : 30) + kAnsi[static_cast<size_t>(fg & 7)];
    g.pen.bg = 40 + kAnsi[static_cast<size_t>(bg)];
    return g;
  }
  if ((fg & 7) == 0 && bg == 0) return VirtualTerminal::Glyph{U' ', {}};
  g.pen.reverse = bg != 0;
  g.pen.underline = bg == 0 && (fg & 7) == 1;
  g.pen.bold = (fg & 8) != 0;
  return g;
}

void ExpectShows(VirtualTerminal& vt, const Screen& screen, bool monochrome) {
  EXPECT_EQ(vt.errors, "");
  int wrong = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      VirtualTerminal::Glyph want = Expected(screen.At(c, r), monochrome);
      const VirtualTerminal::Glyph& got = vt.At(c, r);
      if ((got.ch != want.ch || !(got.pen == want.pen)) && ++wrong <= 3)
        ADD_FAILURE() << "cell " << c << "," << r << ": char " << static_cast<uint32_t>(got.ch) << " want "
                      << static_cast<uint32_t>(want.ch) << ", fg " << got.pen.fg << " want " << want.pen.fg;
    }
  }
  bool visible = screen.cursor_shape != CursorShape::Hidden;
  EXPECT_EQ(vt.cursor_visible, visible);
  if (visible) {
    EXPECT_EQ(vt.col, screen.cursor_col);
    EXPECT_EQ(vt.row, screen.cursor_row);
    const bool large = screen.cursor_shape == CursorShape::Block || screen.cursor_shape == CursorShape::Thick;
    EXPECT_EQ(vt.cursor_style, large ? 1 : 3);
  }
}

Screen Filled(uint8_t ch, uint8_t attr) {
  Screen screen;
  for (Cell& cell : screen.cells) cell = Cell{ch, attr};
  screen.cursor_shape = CursorShape::Hidden;
  return screen;
}

// An output that already shows the screen.
TerminalOutput SyncedTo(const Screen& screen, bool monochrome = false) {
  TerminalOutput out;
  out.monochrome = monochrome;
  EncodeFrame(out, screen);
  return out;
}

TEST(TerminalOutput, FramesAfterRandomChangesShowExactlyTheScreen) {
  std::mt19937 random(7);
  for (bool monochrome : {false, true}) {
    for (auto [width, height] : {std::pair{80, 25}, std::pair{100, 30}}) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (monochrome ? " mono" : " colour"));
      VirtualTerminal vt(width, height);
      TerminalOutput out;
      out.monochrome = monochrome;
      Screen screen;
      for (Cell& cell : screen.cells) cell = Cell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
      for (int frame = 0; frame < 40; ++frame) {
        int changes = static_cast<int>(random() % 60);
        for (int i = 0; i < changes; ++i) {
          Cell& cell = screen.cells[random() % screen.cells.size()];
          if (random() % 2) cell.ch = static_cast<uint8_t>(random());
          if (random() % 2) cell.attr = static_cast<uint8_t>(random());
        }
        if (frame % 5 == 4) {  // a whole row, as a window edge
          int r = static_cast<int>(random() % kScreenRows) + 1;
          for (int c = 1; c <= kScreenCols; ++c) screen.At(c, r) = Cell{0xCD, 0x1E};
        }
        screen.cursor_col = static_cast<int>(random() % kScreenCols) + 1;
        screen.cursor_row = static_cast<int>(random() % kScreenRows) + 1;
        screen.cursor_shape = static_cast<CursorShape>(random() % 4);
        vt.Feed(EncodeFrame(out, screen));
        ExpectShows(vt, screen, monochrome);
        if (HasFailure()) return;
      }
    }
  }
}

TEST(TerminalOutput, UnchangedScreenSendsNothing) {
  Screen screen = Filled('x', 0x17);
  screen.cursor_shape = CursorShape::Normal;
  TerminalOutput out = SyncedTo(screen);
  EXPECT_EQ(EncodeFrame(out, screen), "");
}

TEST(TerminalOutput, OneChangedCellWritesOnlyThatCell) {
  Screen screen = Filled(' ', 0x17);
  TerminalOutput out = SyncedTo(screen);
  screen.At(10, 5).ch = 'X';
  EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes("\x1b[5;10HX"));
  screen.At(10, 5).ch = 0x82;  // é
  EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes("\x1b[5;10H\xc3\xa9"));
}

TEST(TerminalOutput, CursorMovesOnlyWhereCellsAreSkipped) {
  Screen screen = Filled(' ', 0x07);
  TerminalOutput out = SyncedTo(screen);
  screen.At(10, 5).ch = 'A';
  screen.At(11, 5).ch = 'B';
  screen.At(12, 5).ch = 'C';
  screen.At(16, 5).ch = 'D';
  screen.At(1, 6).ch = 'E';
  screen.At(80, 7).ch = 'F';
  screen.At(1, 8).ch = 'G';
  EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes("\x1b[5;10HABC\x1b[3CD\x1b[6HE\x1b[7;80HF\x1b[8HG"));
}

struct SgrCase {
  uint8_t from, to;
  const char* sgr;
};

TEST(TerminalOutput, SgrCarriesOnlyWhatChanged) {
  const SgrCase colour_cases[] = {
      {0x17, 0x1E, "\x1b[93m"},    {0x17, 0x10, "\x1b[30m"},    {0x17, 0x47, "\x1b[41m"},
      {0x17, 0x4E, "\x1b[93;41m"}, {0x17, 0x97, "\x1b[5m"},     {0x97, 0x17, "\x1b[25m"},
      {0x17, 0x17, ""},            {0x07, 0x70, "\x1b[30;47m"}, {0x0C, 0x09, "\x1b[94m"},
  };
  const SgrCase mono_cases[] = {
      {0x07, 0x0F, "\x1b[1m"},  {0x07, 0x70, "\x1b[7m"},    {0x07, 0x01, "\x1b[4m"}, {0x07, 0x09, "\x1b[1;4m"},
      {0x0F, 0x70, "\x1b[22;7m"}, {0x07, 0x87, "\x1b[5m"},  {0x70, 0x07, "\x1b[27m"}, {0x07, 0x02, ""},
  };
  for (bool monochrome : {false, true}) {
    for (const SgrCase& c : monochrome ? std::vector<SgrCase>(std::begin(mono_cases), std::end(mono_cases))
                                       : std::vector<SgrCase>(std::begin(colour_cases), std::end(colour_cases))) {
      SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + (monochrome ? " mono" : ""));
      Screen screen = Filled(' ', c.from);
      TerminalOutput out = SyncedTo(screen, monochrome);
      screen.At(10, 5) = Cell{'X', c.to};
      EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes(std::string("\x1b[5;10H") + c.sgr + "X"));
    }
  }
}

TEST(TerminalOutput, NoControlByteReachesTheTerminalAsText) {
  Screen screen = Filled(' ', 0x07);
  for (int b = 0; b < 256; ++b) screen.cells[static_cast<size_t>(b)] = Cell{static_cast<uint8_t>(b), 0x07};
  TerminalOutput out;
  std::string bytes = EncodeFrame(out, screen);
  // Strip every escape sequence; what is left is text only.
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
      continue;
    }
    text += bytes[i];
  }
  for (unsigned char b : text) ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int{b} << " in " << EscapedBytes(text);
  // And each byte shows as its glyph: 0x00 and 0xFF as blanks.
  VirtualTerminal vt(80, 25);
  vt.Feed(bytes);
  ExpectShows(vt, screen, false);
  EXPECT_EQ(vt.At(1, 1).ch, U' ');
  EXPECT_EQ(vt.At(5, 1).ch, U'\u2666');
  EXPECT_EQ(vt.At(16, 4).ch, U' ');  // 0xFF
}

TEST(TerminalOutput, MonochromeShowsAttributesAsAMonochromeMonitor) {
  struct Case {
    uint8_t attr;
    bool blank, bold, underline, reverse, blink;
  };
  const Case cases[] = {
      {0x07, false, false, false, false, false}, {0x0F, false, true, false, false, false},
      {0x70, false, false, false, true, false},  {0x01, false, false, true, false, false},
      {0x09, false, true, true, false, false},   {0x00, true, false, false, false, false},
      {0x08, true, false, false, false, false},  {0x87, false, false, false, false, true},
      {0x78, false, true, false, true, false},   {0x1E, false, true, false, true, false},
  };
  Screen screen = Filled('W', 0x07);
  for (size_t i = 0; i < std::size(cases); ++i) screen.cells[i].attr = cases[i].attr;
  TerminalOutput out;
  out.monochrome = true;
  VirtualTerminal vt(80, 25);
  vt.Feed(EncodeFrame(out, screen));
  EXPECT_EQ(vt.errors, "");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(int{c.attr});
    const VirtualTerminal::Glyph& g = vt.cells[i];
    EXPECT_EQ(g.ch, c.blank ? U' ' : U'W');
    EXPECT_EQ(g.pen.bold, c.bold);
    EXPECT_EQ(g.pen.underline, c.underline);
    EXPECT_EQ(g.pen.reverse, c.reverse);
    EXPECT_EQ(g.pen.blink, c.blink);
  }
  // No colour at all, whatever the attribute.
  for (int a = 0; a < 256; ++a) screen.cells[static_cast<size_t>(a)].attr = static_cast<uint8_t>(a);
  vt.Feed(EncodeFrame(out, screen));
  for (const VirtualTerminal::Glyph& g : vt.cells) {
    ASSERT_EQ(g.pen.fg, -1);
    ASSERT_EQ(g.pen.bg, -1);
  }
}

TEST(TerminalOutput, CursorIsSentOnlyWhenItChanges) {
  struct Step {
    CursorShape shape;
    int col, row;
    const char* bytes;
  };
  const Step steps[] = {
      {CursorShape::Normal, 5, 7, "\x1b[7;5H\x1b[3 q\x1b[?25h"},
      {CursorShape::Normal, 5, 7, ""},
      {CursorShape::Normal, 6, 7, "\x1b[C"},
      {CursorShape::Thick, 6, 7, "\x1b[1 q"},  // insert mode: the block, told from typeover
      {CursorShape::Block, 6, 7, ""},
      {CursorShape::Hidden, 6, 7, "\x1b[?25l"},
      {CursorShape::Hidden, 9, 9, ""},
      {CursorShape::Block, 6, 7, "\x1b[?25h"},
      {CursorShape::Normal, 1, 1, "\x1b[H\x1b[3 q"},
  };
  Screen screen = Filled(' ', 0x07);
  TerminalOutput out = SyncedTo(screen);
  for (const Step& step : steps) {
    SCOPED_TRACE(EscapedBytes(step.bytes));
    screen.cursor_shape = step.shape;
    screen.cursor_col = step.col;
    screen.cursor_row = step.row;
    EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes(step.bytes));
  }
}

TEST(TerminalOutput, ForgettingRepaintsEveryCell) {
  Screen screen = Filled('a', 0x1F);
  screen.At(3, 3) = Cell{'b', 0x4E};
  TerminalOutput out = SyncedTo(screen);
  VirtualTerminal vt(100, 30);
  vt.Feed("\x1b[5;5Hgarbage\x1b[41m\x1b[30;90Hmore");  // what a resize or another program left
  ForgetTerminal(out);
  std::string bytes = EncodeFrame(out, screen);
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  vt.Feed(bytes);
  ExpectShows(vt, screen, false);
  EXPECT_EQ(vt.At(90, 30).ch, U' ');
}

std::string RowText(VirtualTerminal& vt, int row) {
  std::string text;
  for (int c = 1; c <= vt.width; ++c) text += static_cast<char>(vt.At(c, row).ch);
  return text;
}

TEST(TerminalOutput, SizeRequestIsCentredAndThenTheScreenComesBackWhole) {
  struct Case {
    int cols, rows;
    std::string text;  // the longest form that fits
  };
  const Case cases[] = {
      {120, 24, "Inkpost needs a terminal of at least 80 x 25 - this one is 120 x 24. Please enlarge it."},
      {70, 20, "Inkpost needs 80 x 25 - this terminal is 70 x 20. Please enlarge it."},
      {50, 30, "Please enlarge the terminal to 80 x 25."},
      {20, 5, "Please enlarge the t"},
  };
  Screen screen = Filled('s', 0x17);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TerminalOutput out = SyncedTo(screen);
    VirtualTerminal vt(c.cols, c.rows);
    vt.Feed(EncodeSizeRequest(out, c.cols, c.rows));
    EXPECT_EQ(vt.errors, "");
    EXPECT_FALSE(vt.cursor_visible);
    int left = (c.cols - static_cast<int>(c.text.size())) / 2;
    std::string want = std::string(static_cast<size_t>(left), ' ') + c.text;
    want.resize(static_cast<size_t>(c.cols), ' ');
    EXPECT_EQ(RowText(vt, (c.rows + 1) / 2), want);

    VirtualTerminal big(80, 25);
    big.Feed(EncodeFrame(out, screen));
    ExpectShows(big, screen, false);
  }
}

}  // namespace
}  // namespace ui
