#include "ui/picture_output.h"

#include <algorithm>

namespace ui {

const std::array<Rgb, 16> kEgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

namespace {

// The PC numbers its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell is twice as tall as wide and shows two pixels, one above the other.
constexpr int kCellHigh = 2;

uint8_t MostUsedColour(const Picture& picture) {
  std::array<size_t, 16> counts{};
  for (uint8_t p : picture.Pixels) ++counts[p & 15];
  return static_cast<uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// Where the pen of the terminal stands while the picture is written.
struct Pen {
  int Fg = -1;
  int Bg = -1;
};

void AppendColour(std::string& out, bool foreground, uint8_t colour, PictureColours colours) {
  colour &= 15;
  if (colours == PictureColours::TrueColour) {
    const Rgb& rgb = kEgaPalette[colour];
    out += foreground ? "38;2;" : "48;2;";
    out += std::to_string(rgb.R) + ';' + std::to_string(rgb.G) + ';' + std::to_string(rgb.B);
    return;
  }
  int ansi = kAnsiColour[colour & 7];
  int base = foreground ? (colour < 8 ? 30 : 90) : (colour < 8 ? 40 : 100);
  out += std::to_string(base + ansi);
}

// One SGR for what the cell needs and the pen lacks; want_fg < 0: any.
void SetPen(std::string& out, Pen& pen, int want_fg, int want_bg, PictureColours colours) {
  bool fg = want_fg >= 0 && pen.Fg != want_fg;
  bool bg = pen.Bg != want_bg;
  if (!fg && !bg) return;
  out += "\x1b[";
  if (fg) AppendColour(out, true, static_cast<uint8_t>(want_fg), colours);
  if (fg && bg) out += ';';
  if (bg) AppendColour(out, false, static_cast<uint8_t>(want_bg), colours);
  out += 'm';
  if (fg) pen.Fg = want_fg;
  pen.Bg = want_bg;
}

// The largest area of the monitor's 4:3 shape, centred.
PictureArea FitArea(int cols, int rows) {
  PictureArea area;
  if (cols <= 0 || rows <= 0) return area;
  // The monitor is 4:3, so cols wide takes cols * 3 / 4 cell widths of
  // height, which is cols * 3 / 8 cells; rounded to the nearest. As wide as
  // the terminal, unless that makes it too tall.
  area.Cols = cols;
  area.Rows = (cols * 3 + 4) / 8;
  if (area.Rows > rows) {
    area.Rows = rows;
    area.Cols = std::min(cols, (rows * 8 + 1) / 3);
  }
  area.Rows = std::max(area.Rows, 1);
  area.Cols = std::max(area.Cols, 1);
  area.Left = (cols - area.Cols) / 2;
  area.Top = (rows - area.Rows) / 2;
  return area;
}

}  // namespace

PictureArea PictureAreaFor(int cols, int rows) {
  // The picture's lettering is drawn on the pixels of the 80 x 25 screen's
  // area: a whole multiple of it keeps every letter whole, where any other
  // scale breaks them up, so a larger terminal gets the largest multiple
  // that fits and black around it.
  const PictureArea screen = FitArea(kScreenCols, kScreenRows);
  const int times = std::min(cols / screen.Cols, rows / screen.Rows);
  if (times < 1) return FitArea(cols, rows);
  PictureArea area;
  area.Cols = screen.Cols * times;
  area.Rows = screen.Rows * times;
  area.Left = (cols - area.Cols) / 2;
  area.Top = (rows - area.Rows) / 2;
  return area;
}

PixelGrid ScalePicture(const Picture& picture, int width, int height) {
  PixelGrid grid;
  if (width <= 0 || height <= 0) return grid;
  grid.Width = width;
  grid.Height = height;
  grid.Pixels.assign(static_cast<size_t>(width * height), 0);
  const uint8_t background = MostUsedColour(picture);
  for (int oy = 0; oy < height; ++oy) {
    int y0 = oy * Picture::kHeight / height;
    int y1 = std::max(y0 + 1, (oy + 1) * Picture::kHeight / height);
    for (int ox = 0; ox < width; ++ox) {
      int x0 = ox * Picture::kWidth / width;
      int x1 = std::max(x0 + 1, (ox + 1) * Picture::kWidth / width);
      std::array<int, 16> counts{};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++counts[picture.At(x, y) & 15];
      int most = 0, figure = -1;
      for (int c = 0; c < 16; ++c) {
        if (counts[static_cast<size_t>(c)] > counts[static_cast<size_t>(most)]) most = c;
        if (c != background && counts[static_cast<size_t>(c)] > 0 &&
            (figure < 0 || counts[static_cast<size_t>(c)] > counts[static_cast<size_t>(figure)]))
          figure = c;
      }
      int area = (y1 - y0) * (x1 - x0);
      int chosen = figure >= 0 && counts[static_cast<size_t>(figure)] * 3 >= area ? figure : most;
      grid.Pixels[static_cast<size_t>(oy * width + ox)] = static_cast<uint8_t>(chosen);
    }
  }
  return grid;
}

std::string EncodePicture(const Picture& picture, int cols, int rows, PictureColours colours) {
  std::string out;
  if (cols <= 0 || rows <= 0) return out;
  const PictureArea area = PictureAreaFor(cols, rows);
  const PixelGrid grid = ScalePicture(picture, area.Cols, area.Rows * kCellHigh);
  out.reserve(static_cast<size_t>(cols * rows) * 8);
  // Held back by terminals that know synchronised output, so the picture
  // appears at once; others ignore the request.
  out += "\x1b[?2026h\x1b[?25l\x1b[0m";
  Pen pen;
  for (int row = 0; row < rows; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + "H";
    for (int col = 0; col < cols; ++col) {
      uint8_t upper = 0, lower = 0;
      int ax = col - area.Left, ay = row - area.Top;
      if (ax >= 0 && ax < area.Cols && ay >= 0 && ay < area.Rows) {
        upper = grid.At(ax, ay * kCellHigh);
        lower = grid.At(ax, ay * kCellHigh + 1);
      }
      if (upper == lower) {
        SetPen(out, pen, -1, upper, colours);
        out += ' ';
      } else {
        SetPen(out, pen, upper, lower, colours);
        out += "\xE2\x96\x80";  // U+2580 upper half block
      }
    }
  }
  out += "\x1b[0m\x1b[?2026l";
  return out;
}

}  // namespace ui
