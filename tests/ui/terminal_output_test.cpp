#include "ui/terminal_output.h"

#include <gtest/gtest.h>

#include "ui/escaped_bytes.h"
#include "ui/virtual_terminal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ui/cp437.h"

namespace ui {
namespace {

void ExpectShows(VirtualTerminal& vt, const Screen& screen, bool monochrome) {
  EXPECT_EQ(ScreenDifferences(vt, screen, monochrome), "");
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
  for (auto [monochrome, bce] :
       {std::pair{false, false}, std::pair{false, true}, std::pair{true, false}, std::pair{true, true}}) {
    for (auto [width, height] : {std::pair{80, 25}, std::pair{100, 30}}) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (monochrome ? " mono" : " colour") +
                   (bce ? " bce" : ""));
      VirtualTerminal vt(width, height, bce);
      TerminalOutput out;
      out.Monochrome = monochrome;
      out.BackColourErase = bce;
      Screen screen;
      for (Cell& cell : screen.Cells) cell = Cell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
      for (int frame = 0; frame < 40; ++frame) {
        int changes = static_cast<int>(random() % 60);
        for (int i = 0; i < changes; ++i) {
          Cell& cell = screen.Cells[random() % screen.Cells.size()];
          if (random() % 2) cell.Ch = static_cast<uint8_t>(random());
          if (random() % 2) cell.Attr = static_cast<uint8_t>(random());
        }
        if (frame % 5 == 2) {  // a row's end and a run blanked, as text cut short
          int r = static_cast<int>(random() % kScreenRows) + 1;
          int from = static_cast<int>(random() % kScreenCols) + 1;
          auto bg = static_cast<uint8_t>(random() % 8 << 4);
          for (int c = from; c <= kScreenCols; ++c) screen.At(c, r) = Cell{' ', static_cast<uint8_t>(bg | (c & 15))};
          for (int c = 1; c < from; c += 1 + static_cast<int>(random() % 3)) screen.At(c, r) = Cell{0, bg};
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
      {5, 7, 6, 7, "\x1b[C"},     {6, 7, 5, 7, "\b"},       {15, 7, 12, 7, "\x1b[3D"},      {10, 7, 1, 7, "\r"},
      {10, 7, 1, 8, "\n\r"},      {10, 7, 10, 9, "\n\n"},   {10, 7, 10, 12, "\x1b[5B"},     {10, 7, 10, 3, "\x1b[4A"},
      {10, 7, 30, 7, "\x1b[30G"}, {70, 7, 5, 7, "\x1b[5G"}, {10, 7, 50, 20, "\x1b[20;50H"}, {10, 24, 10, 25, "\n"},
      {10, 25, 3, 1, "\x1b[;3H"}, {10, 25, 1, 1, "\x1b[H"}, {10, 7, 1, 12, "\x1b[12H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.FromCol) + "," + std::to_string(c.FromRow) + " to " + std::to_string(c.ToCol) + "," +
                 std::to_string(c.ToRow));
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
      {0x07, 0x0F, "\x1b[1m"},   {0x07, 0x70, "\x1b[7m"}, {0x07, 0x01, "\x1b[4m"}, {0x07, 0x09, "\x1b[1;4m"},
      {0x0F, 0x70, "\x1b[0;7m"}, {0x07, 0x87, "\x1b[5m"}, {0x70, 0x07, "\x1b[0m"}, {0x07, 0x02, ""},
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
  Screen screen = Filled('.', 0x07);
  TerminalOutput out = SyncedTo(screen);
  for (const Step& step : steps) {
    SCOPED_TRACE(EscapedBytes(step.Bytes));
    screen.CursorShape = step.Shape;
    screen.CursorCol = step.Col;
    screen.CursorRow = step.Row;
    EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes(step.Bytes));
  }
}

// Cells whose character does not show are equal by background alone, and
// the foreground of the pen does not matter for writing them.
TEST(TerminalOutput, BlanksCompareByBackgroundOnly) {
  struct Case {
    bool Monochrome;
    Cell From, To;
    bool Sent;
  };
  const Case cases[] = {
      {false, {' ', 0x17}, {' ', 0x1E}, false}, {false, {' ', 0x17}, {0, 0x9C}, false},
      {false, {'x', 0x11}, {' ', 0x14}, false}, {false, {0xFF, 0x47}, {'#', 0x44}, false},
      {false, {' ', 0x17}, {' ', 0x27}, true},  {false, {' ', 0x17}, {'x', 0x19}, true},
      {true, {' ', 0x07}, {' ', 0x0F}, false},  {true, {'x', 0x00}, {' ', 0x87}, false},
      {true, {' ', 0x07}, {' ', 0x01}, true},   {true, {' ', 0x07}, {' ', 0x70}, true},
      {true, {'x', 0x00}, {'x', 0x08}, false},  {true, {' ', 0x70}, {' ', 0x78}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.From.Ch) + "/" + std::to_string(c.From.Attr) + " to " + std::to_string(c.To.Ch) +
                 "/" + std::to_string(c.To.Attr) + (c.Monochrome ? " mono" : ""));
    Screen screen = Filled('.', 0x07);
    screen.At(10, 5) = c.From;
    TerminalOutput out;
    out.Monochrome = c.Monochrome;
    VirtualTerminal vt(80, 25);
    vt.Feed(EncodeFrame(out, screen));
    screen.At(10, 5) = c.To;
    std::string bytes = EncodeFrame(out, screen);
    EXPECT_EQ(!bytes.empty(), c.Sent) << EscapedBytes(bytes);
    vt.Feed(bytes);
    ExpectShows(vt, screen, c.Monochrome);
  }
}

// The rest of a row blank in one background is erased, in a colour only
// where the terminal erases in the pen's background; a lone blank is not.
TEST(TerminalOutput, RestOfARowIsErasedWhereTheTerminalFillsItRight) {
  struct Case {
    bool Monochrome, Bce;
    uint8_t Blank;
    const char* Bytes;
  };
  const Case cases[] = {
      {false, true, 0x17, "\x1b[4;21H\x1b[K"},
      {false, true, 0x47, "\x1b[4;21H\x1b[41m\x1b[K"},
      {false, false, 0x17, nullptr},                   // spaces, every one
      {true, false, 0x07, "\x1b[4;21H\x1b[0m\x1b[K"},  // no reverse video in an erase
      {true, true, 0x70, nullptr},                     // an erase has no reverse video
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Blank) + (c.Monochrome ? " mono" : "") + (c.Bce ? " bce" : ""));
    Screen screen = Filled('.', 0x17);
    for (int col = 1; col <= 40; ++col) screen.At(col, 4) = Cell{'t', 0x17};
    TerminalOutput out;
    out.Monochrome = c.Monochrome;
    out.BackColourErase = c.Bce;
    VirtualTerminal vt(80, 25, c.Bce);
    vt.Feed(EncodeFrame(out, screen));
    for (int col = 21; col <= 80; ++col) screen.At(col, 4) = Cell{' ', c.Blank};
    std::string bytes = EncodeFrame(out, screen);
    if (c.Bytes) {
      EXPECT_EQ(EscapedBytes(bytes), EscapedBytes(c.Bytes));
    } else {
      EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos) << EscapedBytes(bytes);
    }
    vt.Feed(bytes);
    ExpectShows(vt, screen, c.Monochrome);
    // A single blank costs less written than erased.
    screen.At(80, 4) = Cell{'e', 0x17};
    vt.Feed(EncodeFrame(out, screen));
    screen.At(80, 4) = Cell{' ', 0x17};
    bytes = EncodeFrame(out, screen);
    EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos) << EscapedBytes(bytes);
    vt.Feed(bytes);
    ExpectShows(vt, screen, c.Monochrome);
  }
}

// A row of new colours with little text on it (a status line) is erased
// first in the text's colours and the text written on the erase; the cursor
// on its blanks then has their colour without a byte more.
TEST(TerminalOutput, RowOfSparseTextIsErasedFirst) {
  Screen screen = Filled(' ', 0x0A);
  TerminalOutput out;
  out.BackColourErase = true;
  VirtualTerminal vt(80, 25, true);
  vt.Feed(EncodeFrame(out, screen));
  for (int col = 1; col <= 80; ++col) screen.At(col, 3) = Cell{' ', 0x1F};
  for (int i = 0; i < 3; ++i) screen.At(1 + i, 3).Ch = static_cast<uint8_t>("V01"[i]);
  for (int i = 0; i < 7; ++i) screen.At(70 + i, 3).Ch = static_cast<uint8_t>("F1:HELP"[i]);
  std::string bytes = EncodeFrame(out, screen);
  EXPECT_EQ(EscapedBytes(bytes), EscapedBytes("\x1b[3H\x1b[97;44m\x1b[KV01\x1b[70GF1:HELP"));
  vt.Feed(bytes);
  ExpectShows(vt, screen, false);
  screen.CursorShape = CursorShape::Normal;
  screen.CursorCol = 40;
  screen.CursorRow = 3;
  bytes = EncodeFrame(out, screen);
  EXPECT_EQ(EscapedBytes(bytes), EscapedBytes("\x1b[40G\x1b[3 q\x1b[?25h"));
  vt.Feed(bytes);
  ExpectShows(vt, screen, false);
}

// The first frame clears the screen in the colours of most blanks where the
// terminal has bce (their foreground too, which the cursor takes on them),
// and then leaves those blanks alone; without bce a colour
// screen is written whole, for the cleared cells have the terminal's default
// background, which need not be black.
TEST(TerminalOutput, FirstFrameReliesOnTheClearOnlyWhereItFillsRight) {
  Screen screen = Filled(' ', 0x0A);
  for (int col = 1; col <= 10; ++col) screen.At(col, 3) = Cell{'a', 0x1F};
  for (auto [monochrome, bce] : {std::pair{false, true}, std::pair{false, false}, std::pair{true, false}}) {
    SCOPED_TRACE(std::string(monochrome ? "mono" : "colour") + (bce ? " bce" : ""));
    TerminalOutput out;
    out.Monochrome = monochrome;
    out.BackColourErase = bce;
    std::string bytes = EncodeFrame(out, screen);
    VirtualTerminal vt(80, 25, bce);
    vt.Feed("\x1b[44m\x1b[2Jgarbage");
    vt.Feed(bytes);
    ExpectShows(vt, screen, monochrome);
    if (monochrome) {
      EXPECT_EQ(EscapedBytes(bytes), EscapedBytes("\x1b[0m\x1b[2J\x1b[3H\x1b[1;7maaaaaaaaaa\x1b[?25l"));
    } else if (bce) {
      EXPECT_EQ(EscapedBytes(bytes), EscapedBytes("\x1b[0;92;40m\x1b[2J\x1b[3H\x1b[97;44maaaaaaaaaa\x1b[?25l"));
    } else {
      EXPECT_GT(bytes.size(), 2000u);
    }
  }
}

// A typed character: the cell under the cursor first, the cursor saved
// there with the text's pen, the status line's digit, and both restored.
TEST(TerminalOutput, TypedCharacterIsWrittenFirstAndTheCursorRestored) {
  Screen screen = Filled(' ', 0x0A);
  for (int col = 1; col <= 80; ++col) screen.At(col, 3) = Cell{' ', 0x1F};
  const std::string status = "Line:1     Col:2";
  for (size_t i = 0; i < status.size(); ++i) screen.At(static_cast<int>(i) + 1, 3).Ch = static_cast<uint8_t>(status[i]);
  screen.At(1, 4) = Cell{'D', 0x0A};
  screen.CursorCol = 2;
  screen.CursorRow = 4;
  screen.CursorShape = CursorShape::Thick;
  TerminalOutput out;
  out.BackColourErase = true;
  VirtualTerminal vt(80, 25, true);
  vt.Feed(EncodeFrame(out, screen));
  ExpectShows(vt, screen, false);
  // The blank the cursor comes to kept the text's colour from the clear. A
  // blank typed on a blank changes nothing there: the cursor is led on over
  // it and saved all the same.
  const char* const want[] = {
      "e\x1b"
      "7\x1b[3;16H\x1b[97;44m3\x1b"
      "8",
      "a\x1b"
      "7\x1b[3;16H\x1b[97;44m4\x1b"
      "8",
      " \x1b"
      "7\x1b[3;16H\x1b[97;44m5\x1b"
      "8"};
  const char typed[] = {'e', 'a', ' '};
  for (int i = 0; i < 3; ++i) {
    screen.At(screen.CursorCol, 4).Ch = static_cast<uint8_t>(typed[i]);
    ++screen.CursorCol;
    screen.At(16, 3).Ch = static_cast<uint8_t>('0' + screen.CursorCol);
    std::string bytes = EncodeFrame(out, screen);
    EXPECT_EQ(EscapedBytes(bytes), EscapedBytes(want[i]));
    vt.Feed(bytes);
    ExpectShows(vt, screen, false);
    EXPECT_EQ(vt.Pen.Fg, 92);  // the text's pen again, for the next key
  }
}

// The cursor takes the colour of the cell under it, so a blank there is
// written in its own foreground where the terminal has another: one of
// another colour than the clear's, or one written again in another pen.
// Once is enough.
TEST(TerminalOutput, BlankUnderTheCursorHasItsOwnForeground) {
  Screen screen = Filled(' ', 0x1E);
  screen.At(5, 7) = Cell{'x', 0x1C};
  screen.At(7, 7) = Cell{' ', 0x1A};
  TerminalOutput out;
  out.BackColourErase = true;
  VirtualTerminal vt(80, 25, true);
  vt.Feed(EncodeFrame(out, screen));  // the blanks erased in yellow
  const struct {
    int Col;
    const char* Bytes;
  } steps[] = {
      {6, "\x1b[3 q\x1b[?25h"},  // yellow from the clear
      {7, " \x1b[92m \b"},       // green; the blank before rewritten in the red of the x
      {6, "\b\x1b[93m \b"},      // so yellow again
      {9, "\x1b[9G"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Col);
    screen.CursorShape = CursorShape::Normal;
    screen.CursorCol = step.Col;
    screen.CursorRow = 7;
    std::string bytes = EncodeFrame(out, screen);
    EXPECT_EQ(EscapedBytes(bytes), EscapedBytes(step.Bytes));
    vt.Feed(bytes);
    ExpectShows(vt, screen, false);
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
  EXPECT_EQ(bytes.rfind("\x1b[0;97m\x1b[2J", 0), 0u);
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
       "Inkpost needs a terminal of at least 80 x 25 - this one is 120 x 24. Please enlarge it; until then keys only "
       "beep."},
      {79, 25, "Inkpost needs 80 x 25, this is 79 x 25: enlarge it; keys only beep."},
      {70, 20, "Inkpost needs 80 x 25, this is 70 x 20: enlarge it; keys only beep."},
      {67, 25, "Inkpost needs 80 x 25, this is 67 x 25: enlarge it; keys only beep."},
      {66, 25, "Please enlarge the terminal to 80 x 25; keys only beep."},
      {60, 30, "Please enlarge the terminal to 80 x 25; keys only beep."},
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

// ---- Locales other than UTF-8 ----------------------------------------------

namespace charsets {

// terminfo's entries as ncurses 6.4 has them: xterm shifts with ESC ( 0,
// tmux and screen with SO and SI into the set ESC ) 0 designates.
const TerminalLineDrawing kXterm{"``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B", ""};
const TerminalLineDrawing kTmux{"++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x0e", "\x0f",
                                "\x1b(B\x1b)0"};

struct Mode {
  const char* Name;
  const char* Codeset;
  const TerminalLineDrawing* Lines;
  bool Latin1;
};
const Mode kModes[] = {
    {"ASCII, xterm", "ANSI_X3.4-1968", &kXterm, false},
    {"ASCII, tmux", "ANSI_X3.4-1968", &kTmux, false},
    {"Latin-1, xterm", "ISO-8859-1", &kXterm, true},
    {"Latin-1, tmux", "ISO-8859-1", &kTmux, true},
};

std::shared_ptr<const TerminalCharset> CharsetOf(const Mode& mode) {
  return std::make_shared<const TerminalCharset>(BuildTerminalCharset(mode.Codeset, *mode.Lines));
}

// The terminal as it reads the enable string sent when it is taken over.
VirtualTerminal TerminalFor(const Mode& mode, const TerminalCharset& charset, bool bce = false) {
  VirtualTerminal vt(kScreenCols, kScreenRows, bce);
  vt.Charset = &charset;
  vt.Latin1 = mode.Latin1;
  vt.Feed(charset.EnableLineDrawing);
  return vt;
}

}  // namespace charsets

// Frames full of lines, letters and blocks next to each other, with the
// cursor saved and restored on the way: read back, each shows the screen
// and leaves the terminal out of the line-drawing set.
TEST(TerminalOutput, OtherLocalesShowExactlyTheScreenToo) {
  std::mt19937 random(11);
  // Mostly what changes the set: lines, blocks, letters, blanks.
  const uint8_t often[] = {0xC4, 0xCD, 0xB3, 0xDA, 0xBF, 0xB0, 0xDB, 0x82, 0x81, 'a', ' ', 0x00, 0x18, 0x04, 0xF8};
  for (const charsets::Mode& mode : charsets::kModes) {
    for (bool monochrome : {false, true}) {
      SCOPED_TRACE(std::string(mode.Name) + (monochrome ? " mono" : " colour"));
      const auto charset = charsets::CharsetOf(mode);
      VirtualTerminal vt = charsets::TerminalFor(mode, *charset, true);
      TerminalOutput out;
      out.Monochrome = monochrome;
      out.BackColourErase = true;
      out.Charset = charset;
      Screen screen;
      for (Cell& cell : screen.Cells) cell = Cell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
      for (int frame = 0; frame < 40; ++frame) {
        const int changes = static_cast<int>(random() % 40);
        for (int i = 0; i < changes; ++i) {
          Cell& cell = screen.Cells[random() % screen.Cells.size()];
          cell.Ch = random() % 4 ? often[random() % sizeof often] : static_cast<uint8_t>(random());
          if (random() % 2) cell.Attr = static_cast<uint8_t>(random());
        }
        if (frame % 4 == 1) {  // a window's frame
          const int r = static_cast<int>(random() % (kScreenRows - 2)) + 1;
          for (int c = 20; c <= 40; ++c) screen.At(c, r) = screen.At(c, r + 2) = Cell{0xCD, 0x1F};
          screen.At(20, r + 1) = screen.At(40, r + 1) = Cell{0xBA, 0x1F};
        }
        if (frame % 7 == 3) {
          vt.Feed("\x1b[0;41m\x1b[2J");  // another program's leftovers
          ForgetTerminal(out);
        }
        // The cursor just after a change, so that it is saved on the way.
        screen.CursorCol = static_cast<int>(random() % kScreenCols) + 1;
        screen.CursorRow = static_cast<int>(random() % kScreenRows) + 1;
        screen.CursorShape = static_cast<CursorShape>(random() % 4);
        if (frame % 3 == 0 && screen.CursorCol > 2) {
          screen.At(screen.CursorCol - 1, screen.CursorRow).Ch = 0xC4;
          screen.At(screen.CursorCol - 2, screen.CursorRow).Ch = 0xC4;
        }
        const std::string bytes = EncodeFrame(out, screen);
        for (char b : bytes)
          ASSERT_TRUE(static_cast<uint8_t>(b) < 0x80 || (mode.Latin1 && static_cast<uint8_t>(b) >= 0xA0))
              << "byte " << int{static_cast<uint8_t>(b)} << " in " << EscapedBytes(bytes);
        vt.Feed(bytes);
        ExpectShows(vt, screen, monochrome);
        if (HasFailure()) return;
      }
    }
  }
}

// Cells to bytes: lines inside the line-drawing set, letters outside it,
// the set left before a letter and at the frame's end.
TEST(TerminalOutput, LinesAreDrawnInTheLineDrawingSetAndLettersOutsideIt) {
  struct Case {
    size_t Mode;
    std::vector<uint8_t> Cells;  // from column 10 of row 5
    const char* Bytes;
  };
  const Case cases[] = {
      {0, {0xDA, 0xC4, 0xC4, 0xBF}, "\x1b[5;10H\x1b(0lqqk\x1b(B"},
      {0, {0xC9, 0xCD, 0x82, 0xBB}, "\x1b[5;10H\x1b(0lq\x1b(Be\x1b(0k\x1b(B"},
      {0, {'A', 0xE1, 0x18, 0xDB}, "\x1b[5;10HA?^#"},
      {1, {0xDA, 0xC4, 0x18, 0xDB}, "\x1b[5;10H\x0elq-0\x0f"},
      {2, {0xB3, 0x82, 0xA4, 0x9C}, "\x1b[5;10H\x1b(0x\x1b(B\xe9\xf1\xa3"},
      {3, {0xB3, 0x81, 0xE0, 0xB3}, "\x1b[5;10H\x0ex\x0f\xfc?\x0ex\x0f"},
  };
  for (const Case& c : cases) {
    const charsets::Mode& mode = charsets::kModes[c.Mode];
    SCOPED_TRACE(std::string(mode.Name) + " " + c.Bytes);
    Screen screen = Filled('.', 0x07);
    TerminalOutput out;
    out.Charset = charsets::CharsetOf(mode);
    EncodeFrame(out, screen);
    for (size_t i = 0; i < c.Cells.size(); ++i) screen.At(10 + static_cast<int>(i), 5).Ch = c.Cells[i];
    EXPECT_EQ(EscapedBytes(EncodeFrame(out, screen)), EscapedBytes(c.Bytes));
  }
}

// Wherever the terminal may stand after others had it (the first frame, a
// repaint, the size request), the set is left first; and UTF-8 stays as it
// was, with no shift at all.
TEST(TerminalOutput, RepaintsLeaveTheLineDrawingSetFirst) {
  const charsets::Mode& mode = charsets::kModes[0];
  Screen screen = Filled(0xC4, 0x07);
  TerminalOutput out;
  out.Charset = charsets::CharsetOf(mode);
  EXPECT_EQ(EncodeFrame(out, screen).substr(0, 3), "\x1b(B");
  ForgetTerminal(out);
  EXPECT_EQ(EncodeFrame(out, screen).substr(0, 3), "\x1b(B");
  EXPECT_EQ(EncodeSizeRequest(out, 40, 10).substr(0, 3), "\x1b(B");
  TerminalOutput utf8;
  const std::string bytes = EncodeFrame(utf8, screen);
  EXPECT_EQ(bytes.find("\x1b("), std::string::npos);
  EXPECT_NE(bytes.find("\xe2\x94\x80"), std::string::npos);
}

}  // namespace
}  // namespace ui
