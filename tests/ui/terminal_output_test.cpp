#include "ui/terminal_output.h"

#include <gtest/gtest.h>

#include "ui/escaped_bytes.h"

#include <algorithm>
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
// records anything else as an error. It behaves as xterm does: writing the
// last column leaves the cursor there with a wrap pending (the next glyph
// goes to the next row, CR and absolute moves clear it); erases fill with
// the pen's background only with bce, else with the default one; ESC 7 and
// ESC 8 save and restore the cursor with the pen. A move whose result differs
// between terminals (relative ones, LF or BS while the wrap is pending) and a
// line feed on the last row (it scrolls) are errors.
struct VirtualTerminal {
  struct Glyph {
    char32_t Ch = U' ';
    TerminalPen Pen;
  };
  int Width, Height;
  bool Bce;
  std::vector<Glyph> Cells;
  int Col = 1, Row = 1;
  bool WrapPending = false;
  TerminalPen Pen;
  struct Saved {
    int Col = 1, Row = 1;
    bool WrapPending = false;
    TerminalPen Pen;
  } Save;
  bool CursorVisible = true;
  int CursorStyle = 0;  // the DECSCUSR number
  std::string Errors;

  VirtualTerminal(int w, int h, bool bce = false) : Width(w), Height(h), Bce(bce), Cells(static_cast<size_t>(w * h)) {}

  Glyph& At(int c, int r) { return Cells[static_cast<size_t>((r - 1) * Width + c - 1)]; }

  Glyph Erased() const {
    Glyph g;
    if (Bce) g.Pen.Bg = Pen.Bg;
    return g;
  }

  void Put(char32_t ch) {
    if (WrapPending) {
      Col = 1;
      ++Row;
      WrapPending = false;
    }
    if (Row > Height) {
      Errors += "scrolled; ";
      Row = Height;
    }
    At(Col, Row) = Glyph{ch, Pen};
    if (Col == Width) {
      WrapPending = true;
    } else {
      ++Col;
    }
  }

  void Sgr(const std::vector<int>& codes) {
    for (int code : codes) {
      if (code == 0) Pen = TerminalPen{};
      else if (code == 1) Pen.Bold = true;
      else if (code == 22) Pen.Bold = false;
      else if (code == 4) Pen.Underline = true;
      else if (code == 24) Pen.Underline = false;
      else if (code == 5) Pen.Blink = true;
      else if (code == 25) Pen.Blink = false;
      else if (code == 7) Pen.Reverse = true;
      else if (code == 27) Pen.Reverse = false;
      else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) Pen.Fg = code;
      else if (code == 39) Pen.Fg = -1;
      else if (code >= 40 && code <= 47) Pen.Bg = code;
      else if (code == 49) Pen.Bg = -1;
      else Errors += "SGR " + std::to_string(code) + "; ";
    }
  }

  // A relative move: where terminals differ with a wrap pending.
  void Relative(const char* what, int dc, int dr) {
    if (WrapPending) Errors += std::string(what) + " with the wrap pending; ";
    Col = std::clamp(Col + dc, 1, Width);
    Row = std::clamp(Row + dr, 1, Height);
    WrapPending = false;
  }

  void Control(unsigned char b) {
    if (b == '\r') {
      Col = 1;
      WrapPending = false;
    } else if (b == '\n') {
      if (Row == Height) Errors += "scrolled; ";
      Relative("LF", 0, 1);
    } else if (b == '\b') {
      Relative("BS", -1, 0);
    } else {
      Errors += "control byte " + std::to_string(b) + "; ";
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
      Row = std::min(arg(0, 1), Height);
      Col = std::min(arg(1, 1), Width);
      WrapPending = false;
    } else if (key == "G" || key == "`") {
      Col = std::min(arg(0, 1), Width);
      WrapPending = false;
    } else if (key == "A") {
      Relative("CUU", 0, -arg(0, 1));
    } else if (key == "B") {
      Relative("CUD", 0, arg(0, 1));
    } else if (key == "C") {
      Relative("CUF", arg(0, 1), 0);
    } else if (key == "D") {
      Relative("CUB", -arg(0, 1), 0);
    } else if (key == "K" && arg(0, 0) == 0) {
      for (int c = Col; c <= Width; ++c) At(c, Row) = Erased();
      WrapPending = false;
    } else if (key == "X") {
      for (int c = Col; c < Col + arg(0, 1) && c <= Width; ++c) At(c, Row) = Erased();
      WrapPending = false;
    } else if (key == "J" && arg(0, 0) == 2) {
      for (Glyph& g : Cells) g = Erased();
    } else if (key == "m") {
      Sgr(numbers.empty() ? std::vector<int>{0} : numbers);
    } else if ((key == "?h" || key == "?l") && arg(0, 0) == 25) {
      CursorVisible = final == 'h';
    } else if (key == " q") {
      CursorStyle = arg(0, 0);
    } else {
      Errors += "CSI " + std::string(params) + final + "; ";
    }
  }

  void Feed(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        if (i + 1 < bytes.size() && (bytes[i + 1] == '7' || bytes[i + 1] == '8')) {
          if (bytes[i + 1] == '7') {
            Save = Saved{Col, Row, WrapPending, Pen};
          } else {
            Col = Save.Col;
            Row = Save.Row;
            WrapPending = Save.WrapPending;
            Pen = Save.Pen;
          }
          i += 2;
          continue;
        }
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
          Errors += "lone ESC; ";
          ++i;
          continue;
        }
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        if (j >= bytes.size()) {
          Errors += "unfinished CSI; ";
          return;
        }
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b < 0x20 || b == 0x7F) {
        Control(b);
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

// What a glyph shows: where its character does not show (a blank, or a
// colour on itself) and nothing else marks it, only its background.
VirtualTerminal::Glyph Appearance(VirtualTerminal::Glyph g) {
  const bool hidden = g.Ch == U' ' || (g.Pen.Fg >= 30 && g.Pen.Fg <= 37 && g.Pen.Bg == g.Pen.Fg + 10);
  if (!hidden) return g;
  g.Ch = U' ';
  if (g.Pen.Reverse || g.Pen.Underline) return g;
  return VirtualTerminal::Glyph{U' ', TerminalPen{-1, g.Pen.Bg}};
}

constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// What a cell must look like, straight from the rules: 16 colours with blink,
// or a monochrome monitor's reverse, underline, bold, blank and blink.
VirtualTerminal::Glyph Expected(const Cell& cell, bool monochrome) {
  VirtualTerminal::Glyph g{Cp437ToUnicode(cell.Ch), {}};
  int fg = cell.Attr & 0x0F, bg = (cell.Attr >> 4) & 7;
  g.Pen.Blink = (cell.Attr & 0x80) != 0;
  if (!monochrome) {
    g.Pen.Fg = (fg & 8 ? 90 : 30) + kAnsi[static_cast<size_t>(fg & 7)];
    g.Pen.Bg = 40 + kAnsi[static_cast<size_t>(bg)];
    return g;
  }
  if ((fg & 7) == 0 && bg == 0) return VirtualTerminal::Glyph{U' ', {}};
  g.Pen.Reverse = bg != 0;
  g.Pen.Underline = bg == 0 && (fg & 7) == 1;
  g.Pen.Bold = (fg & 8) != 0;
  return g;
}

void ExpectShows(VirtualTerminal& vt, const Screen& screen, bool monochrome) {
  EXPECT_EQ(vt.Errors, "");
  int wrong = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      VirtualTerminal::Glyph want = Expected(screen.At(c, r), monochrome);
      want = Appearance(want);
      const VirtualTerminal::Glyph got = Appearance(vt.At(c, r));
      if ((got.Ch != want.Ch || !(got.Pen == want.Pen)) && ++wrong <= 3)
        ADD_FAILURE() << "cell " << c << "," << r << ": char " << static_cast<uint32_t>(got.Ch) << " want "
                      << static_cast<uint32_t>(want.Ch) << ", fg " << got.Pen.Fg << " want " << want.Pen.Fg << ", bg "
                      << got.Pen.Bg << " want " << want.Pen.Bg;
    }
  }
  bool visible = screen.CursorShape != CursorShape::Hidden;
  EXPECT_EQ(vt.CursorVisible, visible);
  if (visible) {
    EXPECT_EQ(vt.Col, screen.CursorCol);
    EXPECT_EQ(vt.Row, screen.CursorRow);
    const bool large = screen.CursorShape == CursorShape::Block || screen.CursorShape == CursorShape::Thick;
    EXPECT_EQ(vt.CursorStyle, large ? 1 : 3);
  }
}

Screen Filled(uint8_t ch, uint8_t attr) {
  Screen screen;
  for (Cell& cell : screen.Cells) cell = Cell{ch, attr};
  screen.CursorShape = CursorShape::Hidden;
  return screen;
}

// An output that already shows the screen.
TerminalOutput SyncedTo(const Screen& screen, bool monochrome = false) {
  TerminalOutput out;
  out.Monochrome = monochrome;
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
      out.Monochrome = monochrome;
      Screen screen;
      for (Cell& cell : screen.Cells) cell = Cell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
      for (int frame = 0; frame < 40; ++frame) {
        int changes = static_cast<int>(random() % 60);
        for (int i = 0; i < changes; ++i) {
          Cell& cell = screen.Cells[random() % screen.Cells.size()];
          if (random() % 2) cell.Ch = static_cast<uint8_t>(random());
          if (random() % 2) cell.Attr = static_cast<uint8_t>(random());
        }
        if (frame % 5 == 4) {  // a whole row, as a window edge
          int r = static_cast<int>(random() % kScreenRows) + 1;
          for (int c = 1; c <= kScreenCols; ++c) screen.At(c, r) = Cell{0xCD, 0x1E};
        }
        screen.CursorCol = static_cast<int>(random() % kScreenCols) + 1;
        screen.CursorRow = static_cast<int>(random() % kScreenRows) + 1;
        screen.CursorShape = static_cast<CursorShape>(random() % 4);
        vt.Feed(EncodeFrame(out, screen));
        ExpectShows(vt, screen, monochrome);
        if (HasFailure()) return;
      }
    }
  }
}

TEST(TerminalOutput, UnchangedScreenSendsNothing) {
  Screen screen = Filled('x', 0x17);
  screen.CursorShape = CursorShape::Normal;
  TerminalOutput out = SyncedTo(screen);
  EXPECT_EQ(EncodeFrame(out, screen), "");
}

TEST(TerminalOutput, OneChangedCellWritesOnlyThatCell) {
  Screen screen = Filled('.', 0x17);
  TerminalOutput out = SyncedTo(screen);
  screen.At(10, 5).Ch = 'X';
  EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes("\x1b[5;10HX"));
  screen.At(10, 5).Ch = 0x82;  // é
  EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes("\b\xc3\xa9"));
}

// A short run of unchanged cells is written again where that is shorter than
// the move over it; after the last column only CR, CHA and CUP are used.
TEST(TerminalOutput, CursorMovesOnlyWhereCellsAreSkipped) {
  Screen screen = Filled('.', 0x07);
  TerminalOutput out = SyncedTo(screen);
  screen.At(10, 5).Ch = 'A';
  screen.At(11, 5).Ch = 'B';
  screen.At(12, 5).Ch = 'C';
  screen.At(16, 5).Ch = 'D';
  screen.At(25, 5).Ch = 'E';
  screen.At(1, 6).Ch = 'F';
  screen.At(80, 7).Ch = 'G';
  screen.At(1, 8).Ch = 'H';
  screen.At(80, 9).Ch = 'I';
  screen.At(30, 9).Ch = 'J';
  EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)),
            EscapedBytes("\x1b[5;10HABC...D\x1b[8CE\n\rF\n\x1b[80GG\r\nH\n\x1b[30GJ\x1b[80GI"));
}

// The cheapest move from one cell to another, as the cursor moves alone.
TEST(TerminalOutput, CursorTakesTheCheapestMove) {
  struct Case {
    int FromCol, FromRow, ToCol, ToRow;
    const char* Bytes;
  };
  const Case cases[] = {
      {5, 7, 6, 7, "\x1b[C"},         {6, 7, 5, 7, "\b"},          {15, 7, 12, 7, "\x1b[3D"},
      {10, 7, 1, 7, "\r"},            {10, 7, 1, 8, "\n\r"},      {10, 7, 10, 9, "\n\n"},
      {10, 7, 10, 12, "\x1b[5B"},     {10, 7, 10, 3, "\x1b[4A"},   {10, 7, 30, 7, "\x1b[30G"},
      {70, 7, 5, 7, "\x1b[5G"},       {10, 7, 50, 20, "\x1b[20;50H"}, {10, 24, 10, 25, "\n"},
      {10, 25, 3, 1, "\x1b[;3H"},     {10, 25, 1, 1, "\x1b[H"},    {10, 7, 1, 12, "\x1b[12H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.FromCol) + "," + std::to_string(c.FromRow) + " to " + std::to_string(c.ToCol) +
                 "," + std::to_string(c.ToRow));
    Screen screen = Filled('.', 0x07);
    screen.CursorShape = CursorShape::Normal;
    screen.CursorCol = c.FromCol;
    screen.CursorRow = c.FromRow;
    TerminalOutput out = SyncedTo(screen);
    screen.CursorCol = c.ToCol;
    screen.CursorRow = c.ToRow;
    std::string bytes = EncodeFrame(out, screen);
    EXPECT_EQ(EscapedBytes(bytes), EscapedBytes(c.Bytes));
    VirtualTerminal vt(80, 25);
    vt.Feed("\x1b[" + std::to_string(c.FromRow) + ";" + std::to_string(c.FromCol) + "H" + bytes);
    EXPECT_EQ(vt.Errors, "");
    EXPECT_EQ(vt.Col, c.ToCol);
    EXPECT_EQ(vt.Row, c.ToRow);
  }
}

struct SgrCase {
  uint8_t From, To;
  const char* Sgr;
};

TEST(TerminalOutput, SgrCarriesOnlyWhatChanged) {
  const SgrCase colour_cases[] = {
      {0x17, 0x1E, "\x1b[93m"}, {0x17, 0x10, "\x1b[30m"}, {0x17, 0x47, "\x1b[41m"}, {0x17, 0x4E, "\x1b[93;41m"},
      {0x17, 0x97, "\x1b[5m"},  {0x97, 0x17, "\x1b[25m"}, {0x17, 0x17, ""},         {0x07, 0x70, "\x1b[30;47m"},
      {0x0C, 0x09, "\x1b[94m"},
  };
  const SgrCase mono_cases[] = {
      {0x07, 0x0F, "\x1b[1m"},    {0x07, 0x70, "\x1b[7m"}, {0x07, 0x01, "\x1b[4m"},  {0x07, 0x09, "\x1b[1;4m"},
      {0x0F, 0x70, "\x1b[0;7m"}, {0x07, 0x87, "\x1b[5m"}, {0x70, 0x07, "\x1b[0m"},  {0x07, 0x02, ""},
  };
  for (bool monochrome : {false, true}) {
    for (const SgrCase& c : monochrome ? std::vector<SgrCase>(std::begin(mono_cases), std::end(mono_cases))
                                       : std::vector<SgrCase>(std::begin(colour_cases), std::end(colour_cases))) {
      SCOPED_TRACE(std::to_string(c.From) + " -> " + std::to_string(c.To) + (monochrome ? " mono" : ""));
      Screen screen = Filled('.', c.From);
      TerminalOutput out = SyncedTo(screen, monochrome);
      screen.At(10, 5) = Cell{'X', c.To};
      EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes(std::string("\x1b[5;10H") + c.Sgr + "X"));
    }
  }
}

TEST(TerminalOutput, NoControlByteReachesTheTerminalAsText) {
  Screen screen = Filled(' ', 0x07);
  for (int b = 0; b < 256; ++b) screen.Cells[static_cast<size_t>(b)] = Cell{static_cast<uint8_t>(b), 0x07};
  TerminalOutput out;
  std::string bytes = EncodeFrame(out, screen);
  // Strip every escape sequence and the moves CR, LF and BS (the virtual
  // terminal below finds any glyph sent as one of them: its cell would be
  // wrong); what is left is text only.
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
      continue;
    }
    if (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\b') continue;
    text += bytes[i];
  }
  for (unsigned char b : text) ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int{b} << " in " << EscapedBytes(text);
  // And each byte shows as its glyph: 0x00 and 0xFF as blanks.
  VirtualTerminal vt(80, 25);
  vt.Feed(bytes);
  ExpectShows(vt, screen, false);
  EXPECT_EQ(vt.At(1, 1).Ch, U' ');
  EXPECT_EQ(vt.At(5, 1).Ch, U'\u2666');
  EXPECT_EQ(vt.At(16, 4).Ch, U' ');  // 0xFF
}

TEST(TerminalOutput, MonochromeShowsAttributesAsAMonochromeMonitor) {
  struct Case {
    uint8_t Attr;
    bool Blank, Bold, Underline, Reverse, Blink;
  };
  const Case cases[] = {
      {0x07, false, false, false, false, false}, {0x0F, false, true, false, false, false},
      {0x70, false, false, false, true, false},  {0x01, false, false, true, false, false},
      {0x09, false, true, true, false, false},   {0x00, true, false, false, false, false},
      {0x08, true, false, false, false, false},  {0x87, false, false, false, false, true},
      {0x78, false, true, false, true, false},   {0x1E, false, true, false, true, false},
  };
  Screen screen = Filled('W', 0x07);
  for (size_t i = 0; i < std::size(cases); ++i) screen.Cells[i].Attr = cases[i].Attr;
  TerminalOutput out;
  out.Monochrome = true;
  VirtualTerminal vt(80, 25);
  vt.Feed(EncodeFrame(out, screen));
  EXPECT_EQ(vt.Errors, "");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(int{c.Attr});
    const VirtualTerminal::Glyph& g = vt.Cells[i];
    EXPECT_EQ(g.Ch, c.Blank ? U' ' : U'W');
    EXPECT_EQ(g.Pen.Bold, c.Bold);
    EXPECT_EQ(g.Pen.Underline, c.Underline);
    EXPECT_EQ(g.Pen.Reverse, c.Reverse);
    EXPECT_EQ(g.Pen.Blink, c.Blink);
  }
  // No colour at all, whatever the attribute.
  for (int a = 0; a < 256; ++a) screen.Cells[static_cast<size_t>(a)].Attr = static_cast<uint8_t>(a);
  vt.Feed(EncodeFrame(out, screen));
  for (const VirtualTerminal::Glyph& g : vt.Cells) {
    ASSERT_EQ(g.Pen.Fg, -1);
    ASSERT_EQ(g.Pen.Bg, -1);
  }
}

TEST(TerminalOutput, CursorIsSentOnlyWhenItChanges) {
  struct Step {
    CursorShape Shape;
    int Col, Row;
    const char* Bytes;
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
    SCOPED_TRACE(EscapedBytes(step.Bytes));
    screen.CursorShape = step.Shape;
    screen.CursorCol = step.Col;
    screen.CursorRow = step.Row;
    EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes(step.Bytes));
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
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[2J", 0), 0u);
  vt.Feed(bytes);
  ExpectShows(vt, screen, false);
  EXPECT_EQ(vt.At(90, 30).Ch, U' ');
}

std::string RowText(VirtualTerminal& vt, int row) {
  std::string text;
  for (int c = 1; c <= vt.Width; ++c) text += static_cast<char>(vt.At(c, row).Ch);
  return text;
}

TEST(TerminalOutput, SizeRequestIsCentredAndThenTheScreenComesBackWhole) {
  struct Case {
    int Cols, Rows;
    std::string Text;  // the longest form that fits
  };
  const Case cases[] = {
      {120, 24,
       "Inkpost needs a terminal of at least 80 x 25 - this one is 120 x 24. Please enlarge it: keys wait for a "
       "larger window."},
      {79, 25, "Inkpost needs 80 x 25, this is 79 x 25: keys wait for a larger window."},
      {70, 20, "Inkpost needs 80 x 25, this is 70 x 20: keys wait for a larger window."},
      {69, 25, "Please enlarge the terminal to 80 x 25; keys wait."},
      {60, 30, "Please enlarge the terminal to 80 x 25; keys wait."},
      {45, 30, "Please enlarge the terminal to 80 x 25."},
      {20, 5, "Please enlarge the t"},
  };
  Screen screen = Filled('s', 0x17);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TerminalOutput out = SyncedTo(screen);
    VirtualTerminal vt(c.Cols, c.Rows);
    vt.Feed(EncodeSizeRequest(out, c.Cols, c.Rows));
    EXPECT_EQ(vt.Errors, "");
    EXPECT_FALSE(vt.CursorVisible);
    int left = (c.Cols - static_cast<int>(c.Text.size())) / 2;
    std::string want = std::string(static_cast<size_t>(left), ' ') + c.Text;
    want.resize(static_cast<size_t>(c.Cols), ' ');
    EXPECT_EQ(RowText(vt, (c.Rows + 1) / 2), want);

    VirtualTerminal big(80, 25);
    big.Feed(EncodeFrame(out, screen));
    ExpectShows(big, screen, false);
  }
}

}  // namespace
}  // namespace ui
