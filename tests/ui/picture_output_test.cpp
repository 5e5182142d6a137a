/*
 * Checks the three steps that turn a picture into terminal output: choosing an area of the
 * terminal, scaling the pixels to it and encoding them as escape sequences. Area and scaling are
 * compared with worked values and general rules. The encoder's bytes are fed to a small model of a
 * terminal, and the cells it ends up with are compared with the scaled grid. That comparison takes
 * its expected values from PictureAreaFor and ScalePicture, so it finds errors in the encoding,
 * not in those two. One cell shows two pixels, one above the other, so grids are twice as high as
 * the area has rows.
 */
#include "ui/picture_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ui {
namespace {

TEST(PictureArea, IsTheScreensAreaOrAWholeMultipleOfItCentredInTheTerminal) {
  struct Case {
    int Cols, Rows;
    PictureArea Want;
  };
  // Odd spare cells go to the right and the bottom: 80 - 67 leaves 13 columns, 6 on the left and 7
  // on the right. Twice the size needs 134 x 50, so 133 x 49 falls back to once. At 80 x 24 the
  // height decides: 24 * 8 / 3 = 64 columns.
  const Case cases[] = {
      {80, 25, {6, 0, 67, 25}},     // the monitor's 4:3: bars left and right
      {80, 30, {6, 2, 67, 25}},     // larger, but not twice: the screen's size
      {133, 49, {33, 12, 67, 25}},  // one short of twice each way
      {160, 50, {13, 0, 134, 50}},  // twice
      {210, 80, {4, 2, 201, 75}},   // three times
      {80, 24, {8, 0, 64, 24}},     // smaller: the largest 4:3 area
      {1, 1, {0, 0, 1, 1}},         // never empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureAreaFor(c.Cols, c.Rows), c.Want) << c.Cols << " x " << c.Rows;
  }
  // Every size: inside the terminal and centred; from 67 x 25 on the largest
  // multiple of it that fits, below that 4:3 (a cell is 1:2) within rounding.
  for (int cols = 10; cols <= 300; cols += 7) {
    for (int rows = 5; rows <= 120; rows += 5) {
      const PictureArea a = PictureAreaFor(cols, rows);
      SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
      EXPECT_LE(a.Left + a.Cols, cols);
      EXPECT_LE(a.Top + a.Rows, rows);
      // This is the right bar less the left one, which may differ by the one odd column: 80 - 67 -
      // 2 * 6 = 1.
      EXPECT_LE(std::abs(cols - a.Cols - 2 * a.Left), 1);
      EXPECT_LE(std::abs(rows - a.Rows - 2 * a.Top), 1);
      if (cols >= 67 && rows >= 25) {
        // The division drops a remainder, so the next check fails if the height is not a whole
        // multiple.
        const int times = a.Rows / 25;
        EXPECT_EQ(a.Rows, 25 * times);
        EXPECT_EQ(a.Cols, 67 * times);
        // One size more must be too large in at least one direction; at 160 x 50 the third
        // multiple would need 201 columns.
        EXPECT_TRUE(67 * (times + 1) > cols || 25 * (times + 1) > rows);
      } else {
        EXPECT_TRUE(a.Cols == cols || a.Rows == rows);
        // With cells twice as high as wide, 4:3 means Cols : 2 * Rows = 4 : 3, or Cols * 3 = Rows
        // * 8. Rounding the rows by half a cell shifts the difference by 4, hence the tolerance.
        EXPECT_LE(std::abs(a.Cols * 3 - a.Rows * 8), 4);
      }
    }
  }
}

Picture Filled(uint8_t colour) {
  Picture picture;
  std::fill(picture.Pixels.begin(), picture.Pixels.end(), colour);
  return picture;
}

TEST(ScalePicture, AThinLineOnTheBackgroundSurvivesScalingDown) {
  Picture picture = Filled(1);
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int x = 300; x < 304; ++x) picture.Set(x, y, 15);  // 4 of the ~10 pixels a column takes
  }
  for (int x = 0; x < Picture::kWidth; ++x) picture.Set(x, 200, 14);  // 1 of 7 rows: too thin
  const PixelGrid grid = ScalePicture(picture, 67, 50);
  ASSERT_EQ(grid.Width, 67);
  ASSERT_EQ(grid.Height, 50);
  // 300 * 67 / 640 gives 31. That grid column covers picture columns from about 296 to 305, so the
  // whole line falls into it and wins with 4 of 10 pixels, although the background has more.
  int line_col = 300 * 67 / 640;
  for (int y = 0; y < 50; ++y) {
    EXPECT_EQ(grid.At(line_col, y), 15) << "row " << y;
    // Two columns further on starts near picture column 315, clear of the line, so the line must
    // not have spread.
    EXPECT_EQ(grid.At(line_col + 2, y), 1) << "row " << y;
  }
  for (int x = 0; x < 67; ++x) EXPECT_NE(grid.At(x, 200 * 50 / 350), 14) << "column " << x;
}

TEST(ScalePicture, TakesTheLargerShareBetweenFiguresAndKeepsPixelsAtFullSize) {
  Picture picture = Filled(1);
  // Left half red, right half green, above a band of background.
  for (int y = 0; y < 175; ++y)
    for (int x = 0; x < Picture::kWidth; ++x) picture.Set(x, y, x < 320 ? 4 : 2);
  // A box that is 60% yellow, 40% cyan.
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 64; ++x) picture.Set(x, 175 + y, x < 38 ? 14 : 3);
  // Each grid pixel now stands for 64 x 35 picture pixels, which fits the shapes exactly. The box
  // is the one at 0, 5: yellow fills 38 of its 64 columns and must win over cyan without any
  // mixing.
  const PixelGrid small = ScalePicture(picture, 10, 10);
  EXPECT_EQ(small.At(0, 0), 4);
  EXPECT_EQ(small.At(9, 4), 2);
  EXPECT_EQ(small.At(0, 5), 14);
  EXPECT_EQ(small.At(5, 9), 1);

  // At full size each grid pixel has one source pixel, so the arrays must be identical.
  const PixelGrid full = ScalePicture(picture, Picture::kWidth, Picture::kHeight);
  EXPECT_EQ(full.Pixels, picture.Pixels);
}

TEST(ScalePicture, AFigureOnThePixelsOfThe80x25ScreenStaysWholeAtEachMultiple) {
  // Blocks on the 67 x 50 pixels the 80 x 25 screen shows, as the title's
  // lettering is drawn, each a colour other than its neighbours'.
  constexpr int kCols = 67, kRows = 50;
  // A step right adds 5 and a step down adds 3, modulo 16, so a pixel taken from a neighbouring
  // block shows up as a wrong colour.
  auto colour = [](int col, int row) { return static_cast<uint8_t>((col * 5 + row * 3) % 16); };
  Picture picture;
  for (int y = 0; y < Picture::kHeight; ++y)
    for (int x = 0; x < Picture::kWidth; ++x) {
      // Finds the block whose rounded-down edges enclose x. 640 / 67 is not whole, so widths vary:
      // block 0 takes columns 0 to 8, block 1 takes 9 to 18. Rows need no search, as 350 / 50 is
      // exactly 7.
      int col = 0;
      while ((col + 1) * Picture::kWidth / kCols <= x) ++col;
      picture.Set(x, y, colour(col, y * kRows / Picture::kHeight));
    }
  for (int times : {1, 2, 3}) {
    const PixelGrid grid = ScalePicture(picture, kCols * times, kRows * times);
    for (int y = 0; y < grid.Height; ++y)
      for (int x = 0; x < grid.Width; ++x)
        ASSERT_EQ(grid.At(x, y), colour(x / times, y / times)) << times << " times, pixel " << x << ", " << y;
  }
}

// What a terminal shows after the bytes: for each cell its glyph and the
// colour numbers of its upper and lower half. Records what it does not
// expect in errors.
struct PictureTerminal {
  struct Cell {
    std::string Glyph;
    int Upper = -1, Lower = -1;  // -1: never written
    // Counted so that a test can tell a cell left out or painted twice from one painted once.
    int Writes = 0;
  };
  int Cols, Rows;
  std::vector<Cell> Cells;
  int Col = 0, Row = 0;
  // -1 stands for the terminal's own default colour, which is unknown to the encoder and so must
  // not reach a cell.
  int Fg = -1, Bg = -1;
  bool CursorHidden = false;
  bool InSync = false;
  std::string Errors;

  PictureTerminal(int c, int r) : Cols(c), Rows(r), Cells(static_cast<size_t>(c * r)) {}

  int FromSixteen(int code, int base, int bright_base) {
    // ANSI numbers have red as 1 and blue as 4, the PC palette the reverse, so those two bits
    // change places: code 33 is ANSI 3 and gives 6, code 103 gives 8 + 6 = 14.
    static constexpr int kPcFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (code >= base && code < base + 8) return kPcFromAnsi[code - base];
    if (code >= bright_base && code < bright_base + 8) return 8 + kPcFromAnsi[code - bright_base];
    return -1;
  }
  int FromRgb(int r, int g, int b) {
    for (int i = 0; i < 16; ++i)
      if (kEgaPalette[static_cast<size_t>(i)] ==
          Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)})
        return i;
    Errors += "unknown rgb; ";
    return -1;
  }

  void Sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      int code = p[i];
      if (code == 0) {
        Fg = Bg = -1;
      } else if ((code == 38 || code == 48) && i + 4 < p.size() && p[i + 1] == 2) {
        (code == 38 ? Fg : Bg) = FromRgb(p[i + 2], p[i + 3], p[i + 4]);
        // Skips the 2 and the three components; otherwise a component of 0 would be taken for a
        // reset of the pen.
        i += 4;
      } else if (FromSixteen(code, 30, 90) >= 0) {
        Fg = FromSixteen(code, 30, 90);
      } else if (FromSixteen(code, 40, 100) >= 0) {
        Bg = FromSixteen(code, 40, 100);
      } else {
        Errors += "SGR " + std::to_string(code) + "; ";
      }
    }
  }

  void Put(const std::string& glyph) {
    // The model does not wrap at the right edge, so a row that runs on without a new cursor
    // position is reported.
    if (Col >= Cols || Row >= Rows) {
      Errors += "write outside; ";
      return;
    }
    Cell& cell = Cells[static_cast<size_t>(Row * Cols + Col)];
    cell.Glyph = glyph;
    cell.Upper = glyph == " " ? Bg : Fg;
    cell.Lower = Bg;
    // A blank shows the background alone, so it may be written while the foreground is still
    // unset.
    if (Bg < 0 || (glyph != " " && Fg < 0)) Errors += "default colour; ";
    ++cell.Writes;
    ++Col;
  }

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t j = i + 2;
        bool priv = j < bytes.size() && bytes[j] == '?';
        if (priv) ++j;
        std::vector<int> params;
        std::string number;
        while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
          if (bytes[j] == ';') {
            params.push_back(number.empty() ? 0 : std::stoi(number));
            number.clear();
          } else {
            number += bytes[j];
          }
          ++j;
        }
        // The last parameter has no semicolon after it. This push also keeps params from being
        // empty, so params[0] exists even for a bare ESC [ H.
        params.push_back(number.empty() ? 0 : std::stoi(number));
        char final = j < bytes.size() ? bytes[j] : '\0';
        if (priv && final == 'h' && params[0] == 2026) {
          InSync = true;
        } else if (priv && final == 'l' && params[0] == 2026) {
          InSync = false;
        } else if (priv && final == 'l' && params[0] == 25) {
          CursorHidden = true;
        } else if (!priv && final == 'H') {
          // Positions count from 1 in the sequence and from 0 here; a 0 or a missing number means
          // 1.
          Row = std::max(params[0], 1) - 1;
          Col = (params.size() > 1 ? std::max(params[1], 1) : 1) - 1;
        } else if (!priv && final == 'm') {
          Sgr(params);
        } else {
          Errors += std::string("sequence ") + final + "; ";
        }
        i = j + 1;
      } else if (bytes.compare(i, 3, "\xE2\x96\x80") == 0) {
        Put("\xE2\x96\x80");
        i += 3;
      } else if (bytes[i] == ' ') {
        Put(" ");
        ++i;
      } else {
        Errors += "byte " + std::to_string(static_cast<unsigned char>(bytes[i])) + "; ";
        ++i;
      }
    }
  }
};

// Stripes of all 16 colours, each 40 pixels wide, and a horizontal band
// under them, so cells have different halves.
Picture Stripes() {
  Picture picture;
  // The 16 stripes run in reverse order from row 200. At 80 x 25, grid rows 28 and 29 fall on
  // either side of that change and share cell row 14, so its halves differ.
  for (int y = 0; y < Picture::kHeight; ++y)
    for (int x = 0; x < Picture::kWidth; ++x)
      picture.Set(x, y, static_cast<uint8_t>(y < 200 ? x / 40 : (y < 260 ? 15 - x / 40 : 1)));
  return picture;
}

TEST(EncodePicture, EveryCellShowsTwoPixelsOfTheScaledPictureInBothColourModes) {
  const Picture picture = Stripes();
  struct Case {
    int Cols, Rows;
    PictureColours Colours;
  };
  const Case cases[] = {{80, 25, PictureColours::Sixteen},
                        {80, 25, PictureColours::TrueColour},
                        {132, 60, PictureColours::Sixteen},
                        {9, 3, PictureColours::TrueColour}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows) +
                 (c.Colours == PictureColours::Sixteen ? " in 16 colours" : " in 24-bit colour"));
    const std::string bytes = EncodePicture(picture, c.Cols, c.Rows, c.Colours);
    PictureTerminal term(c.Cols, c.Rows);
    term.Feed(bytes);
    EXPECT_EQ(term.Errors, "");
    EXPECT_TRUE(term.CursorHidden);
    EXPECT_FALSE(term.InSync) << "the synchronised update is ended";
    // The two sequences are 4 and 8 bytes long, which makes the 12.
    EXPECT_EQ(bytes.substr(bytes.size() - 12), "\x1b[0m\x1b[?2026l") << "the pen is reset at the end";

    const PictureArea area = PictureAreaFor(c.Cols, c.Rows);
    const PixelGrid grid = ScalePicture(picture, area.Cols, area.Rows * 2);
    int half_blocks = 0;
    for (int row = 0; row < c.Rows; ++row) {
      for (int col = 0; col < c.Cols; ++col) {
        const PictureTerminal::Cell& cell = term.Cells[static_cast<size_t>(row * c.Cols + col)];
        int ax = col - area.Left, ay = row - area.Top;
        bool inside = ax >= 0 && ax < area.Cols && ay >= 0 && ay < area.Rows;
        // Outside the area both halves must be painted black, not left as the terminal had them.
        int upper = inside ? grid.At(ax, ay * 2) : 0;
        int lower = inside ? grid.At(ax, ay * 2 + 1) : 0;
        ASSERT_EQ(cell.Writes, 1) << "cell " << col << ", " << row;
        ASSERT_EQ(cell.Upper, upper) << "cell " << col << ", " << row;
        ASSERT_EQ(cell.Lower, lower) << "cell " << col << ", " << row;
        if (cell.Glyph != " ") ++half_blocks;
      }
    }
    // Without this, a picture made of blanks alone could pass with the two halves never told
    // apart.
    EXPECT_GT(half_blocks, 0);
  }
}

TEST(EncodePicture, UsesTheTerminalsColourNumbersOrTheExactPalette) {
  // Brown over yellow: on a 4 x 2 terminal (all picture, 4 pixels high) the
  // top row of cells is half brown, half yellow.
  Picture picture = Filled(14);
  // Four grid rows share 350 picture rows, 87.5 each, so 87 brown rows fill the first grid row and
  // leave the second yellow.
  for (int y = 0; y < 87; ++y)
    for (int x = 0; x < Picture::kWidth; ++x) picture.Set(x, y, 6);
  const std::string sixteen = EncodePicture(picture, 4, 2, PictureColours::Sixteen);
  EXPECT_NE(sixteen.find("\x1b[33;103m\xE2\x96\x80"), std::string::npos) << sixteen;
  const std::string exact = EncodePicture(picture, 4, 2, PictureColours::TrueColour);
  EXPECT_NE(exact.find("\x1b[38;2;170;85;0;48;2;255;255;85m\xE2\x96\x80"), std::string::npos) << exact;
}

}  // namespace
}  // namespace ui
