#include "ui/picture_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace ui {
namespace {

TEST(PictureArea, KeepsTheMonitorsShapeCentredInTheTerminal) {
  struct Case {
    int cols, rows;
    PictureArea want;
  };
  const Case cases[] = {
      {80, 25, {6, 0, 67, 25}},     // wider than 4:3: bars left and right
      {80, 30, {0, 0, 80, 30}},     // just right
      {80, 40, {0, 5, 80, 30}},     // taller: bars above and below
      {200, 50, {33, 0, 133, 50}},  //
      {1, 1, {0, 0, 1, 1}},         // never empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureAreaFor(c.cols, c.rows), c.want) << c.cols << " x " << c.rows;
  }
  // Every size: inside the terminal, centred, and 4:3 (a cell is 1:2) within rounding.
  for (int cols = 10; cols <= 300; cols += 7) {
    for (int rows = 5; rows <= 120; rows += 5) {
      const PictureArea a = PictureAreaFor(cols, rows);
      SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
      EXPECT_TRUE(a.cols == cols || a.rows == rows);
      EXPECT_LE(a.left + a.cols, cols);
      EXPECT_LE(a.top + a.rows, rows);
      EXPECT_LE(std::abs(cols - a.cols - 2 * a.left), 1);
      EXPECT_LE(std::abs(rows - a.rows - 2 * a.top), 1);
      EXPECT_LE(std::abs(a.cols * 3 - a.rows * 8), 4);
    }
  }
}

Picture Filled(uint8_t colour) {
  Picture picture;
  std::fill(picture.pixels.begin(), picture.pixels.end(), colour);
  return picture;
}

TEST(ScalePicture, AThinLineOnTheBackgroundSurvivesScalingDown) {
  Picture picture = Filled(1);
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int x = 300; x < 304; ++x) picture.Set(x, y, 15);  // 4 of the ~10 pixels a column takes
  }
  for (int x = 0; x < Picture::kWidth; ++x) picture.Set(x, 200, 14);  // 1 of 7 rows: too thin
  const PixelGrid grid = ScalePicture(picture, 67, 50);
  ASSERT_EQ(grid.width, 67);
  ASSERT_EQ(grid.height, 50);
  int line_col = 300 * 67 / 640;
  for (int y = 0; y < 50; ++y) {
    EXPECT_EQ(grid.At(line_col, y), 15) << "row " << y;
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
  const PixelGrid small = ScalePicture(picture, 10, 10);
  EXPECT_EQ(small.At(0, 0), 4);
  EXPECT_EQ(small.At(9, 4), 2);
  EXPECT_EQ(small.At(0, 5), 14);
  EXPECT_EQ(small.At(5, 9), 1);

  const PixelGrid full = ScalePicture(picture, Picture::kWidth, Picture::kHeight);
  EXPECT_EQ(full.pixels, picture.pixels);
}

// What a terminal shows after the bytes: for each cell its glyph and the
// colour numbers of its upper and lower half. Records what it does not
// expect in errors.
struct PictureTerminal {
  struct Cell {
    std::string glyph;
    int upper = -1, lower = -1;  // -1: never written
    int writes = 0;
  };
  int cols, rows;
  std::vector<Cell> cells;
  int col = 0, row = 0;
  int fg = -1, bg = -1;
  bool cursor_hidden = false;
  bool in_sync = false;
  std::string errors;

  PictureTerminal(int c, int r) : cols(c), rows(r), cells(static_cast<size_t>(c * r)) {}

  int FromSixteen(int code, int base, int bright_base) {
    static constexpr int kPcFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (code >= base && code < base + 8) return kPcFromAnsi[code - base];
    if (code >= bright_base && code < bright_base + 8) return 8 + kPcFromAnsi[code - bright_base];
    return -1;
  }
  int FromRgb(int r, int g, int b) {
    for (int i = 0; i < 16; ++i)
      if (kEgaPalette[static_cast<size_t>(i)] == Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)})
        return i;
    errors += "unknown rgb; ";
    return -1;
  }

  void Sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      int code = p[i];
      if (code == 0) {
        fg = bg = -1;
      } else if ((code == 38 || code == 48) && i + 4 < p.size() && p[i + 1] == 2) {
        (code == 38 ? fg : bg) = FromRgb(p[i + 2], p[i + 3], p[i + 4]);
        i += 4;
      } else if (FromSixteen(code, 30, 90) >= 0) {
        fg = FromSixteen(code, 30, 90);
      } else if (FromSixteen(code, 40, 100) >= 0) {
        bg = FromSixteen(code, 40, 100);
      } else {
        errors += "SGR " + std::to_string(code) + "; ";
      }
    }
  }

  void Put(const std::string& glyph) {
    if (col >= cols || row >= rows) {
      errors += "write outside; ";
      return;
    }
    Cell& cell = cells[static_cast<size_t>(row * cols + col)];
    cell.glyph = glyph;
    cell.upper = glyph == " " ? bg : fg;
    cell.lower = bg;
    if (bg < 0 || (glyph != " " && fg < 0)) errors += "default colour; ";
    ++cell.writes;
    ++col;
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
        params.push_back(number.empty() ? 0 : std::stoi(number));
        char final = j < bytes.size() ? bytes[j] : '\0';
        if (priv && final == 'h' && params[0] == 2026) {
          in_sync = true;
        } else if (priv && final == 'l' && params[0] == 2026) {
          in_sync = false;
        } else if (priv && final == 'l' && params[0] == 25) {
          cursor_hidden = true;
        } else if (!priv && final == 'H') {
          row = std::max(params[0], 1) - 1;
          col = (params.size() > 1 ? std::max(params[1], 1) : 1) - 1;
        } else if (!priv && final == 'm') {
          Sgr(params);
        } else {
          errors += std::string("sequence ") + final + "; ";
        }
        i = j + 1;
      } else if (bytes.compare(i, 3, "\xE2\x96\x80") == 0) {
        Put("\xE2\x96\x80");
        i += 3;
      } else if (bytes[i] == ' ') {
        Put(" ");
        ++i;
      } else {
        errors += "byte " + std::to_string(static_cast<unsigned char>(bytes[i])) + "; ";
        ++i;
      }
    }
  }
};

// Stripes of all 16 colours, each 40 pixels wide, and a horizontal band
// under them, so cells have different halves.
Picture Stripes() {
  Picture picture;
  for (int y = 0; y < Picture::kHeight; ++y)
    for (int x = 0; x < Picture::kWidth; ++x)
      picture.Set(x, y, static_cast<uint8_t>(y < 200 ? x / 40 : (y < 260 ? 15 - x / 40 : 1)));
  return picture;
}

TEST(EncodePicture, EveryCellShowsTwoPixelsOfTheScaledPictureInBothColourModes) {
  const Picture picture = Stripes();
  struct Case {
    int cols, rows;
    PictureColours colours;
  };
  const Case cases[] = {{80, 25, PictureColours::Sixteen},
                        {80, 25, PictureColours::TrueColour},
                        {132, 60, PictureColours::Sixteen},
                        {9, 3, PictureColours::TrueColour}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows) +
                 (c.colours == PictureColours::Sixteen ? " in 16 colours" : " in 24-bit colour"));
    const std::string bytes = EncodePicture(picture, c.cols, c.rows, c.colours);
    PictureTerminal term(c.cols, c.rows);
    term.Feed(bytes);
    EXPECT_EQ(term.errors, "");
    EXPECT_TRUE(term.cursor_hidden);
    EXPECT_FALSE(term.in_sync) << "the synchronised update is ended";
    EXPECT_EQ(bytes.substr(bytes.size() - 12), "\x1b[0m\x1b[?2026l") << "the pen is reset at the end";

    const PictureArea area = PictureAreaFor(c.cols, c.rows);
    const PixelGrid grid = ScalePicture(picture, area.cols, area.rows * 2);
    int half_blocks = 0;
    for (int row = 0; row < c.rows; ++row) {
      for (int col = 0; col < c.cols; ++col) {
        const PictureTerminal::Cell& cell = term.cells[static_cast<size_t>(row * c.cols + col)];
        int ax = col - area.left, ay = row - area.top;
        bool inside = ax >= 0 && ax < area.cols && ay >= 0 && ay < area.rows;
        int upper = inside ? grid.At(ax, ay * 2) : 0;
        int lower = inside ? grid.At(ax, ay * 2 + 1) : 0;
        ASSERT_EQ(cell.writes, 1) << "cell " << col << ", " << row;
        ASSERT_EQ(cell.upper, upper) << "cell " << col << ", " << row;
        ASSERT_EQ(cell.lower, lower) << "cell " << col << ", " << row;
        if (cell.glyph != " ") ++half_blocks;
      }
    }
    EXPECT_GT(half_blocks, 0);
  }
}

TEST(EncodePicture, UsesTheTerminalsColourNumbersOrTheExactPalette) {
  // Brown over yellow: on a 4 x 2 terminal (all picture, 4 pixels high) the
  // top row of cells is half brown, half yellow.
  Picture picture = Filled(14);
  for (int y = 0; y < 87; ++y)
    for (int x = 0; x < Picture::kWidth; ++x) picture.Set(x, y, 6);
  const std::string sixteen = EncodePicture(picture, 4, 2, PictureColours::Sixteen);
  EXPECT_NE(sixteen.find("\x1b[33;103m\xE2\x96\x80"), std::string::npos) << sixteen;
  const std::string exact = EncodePicture(picture, 4, 2, PictureColours::TrueColour);
  EXPECT_NE(exact.find("\x1b[38;2;170;85;0;48;2;255;255;85m\xE2\x96\x80"), std::string::npos) << exact;
}

}  // namespace
}  // namespace ui
