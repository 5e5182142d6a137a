// inkpost_mkpic: draws Inkpost's title picture and writes it as INKPO.PIC, a
// 640 x 350, 16-colour PCX picture (four bit planes, run-length coded).
//
//   inkpost_mkpic OUTPUT              writes the picture file
//   inkpost_mkpic --preview COLS ROWS the picture as a terminal of that size
//                                     shows it, as terminal bytes on stdout
//   inkpost_mkpic --map COLS ROWS     the same pixels as text, one character
//                                     each (the colour number in hex, '.'
//                                     for the background), to look at in a
//                                     review or a log
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"
#include "ui/picture_output.h"

namespace {

using ui::Picture;

// The colour numbers of the EGA's default palette.
enum Colour : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kRed = 4,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightCyan = 11,
  kLightRed = 12,
  kYellow = 14,
  kWhite = 15,
};

constexpr uint8_t kBackground = kBlue;

// 640 x 350 fills a 4:3 monitor, so a pixel is this much taller than wide.
constexpr double kPixelAspect = (640.0 / 4.0) / (350.0 / 3.0);
constexpr double kPi = 3.14159265358979323846;

struct Point {
  double X, Y;
};
using Polyline = std::vector<Point>;

// ---- Drawing ---------------------------------------------------------------

void Plot(Picture& pic, int x, int y, uint8_t colour) {
  if (x >= 0 && x < Picture::kWidth && y >= 0 && y < Picture::kHeight) pic.Set(x, y, colour);
}

// Pixels x0 <= x < x1, y0 <= y < y1.
void FillRect(Picture& pic, int x0, int y0, int x1, int y1, uint8_t colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Plot(pic, x, y, colour);
}

// The part of an ellipse between rows y_from and y_to.
void FillEllipse(Picture& pic, double cx, double cy, double rx, double ry, uint8_t colour, double y_from = -1e9,
                 double y_to = 1e9) {
  for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry) + 1; ++y) {
    double py = y + 0.5;
    if (py < y_from || py > y_to) continue;
    for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx) + 1; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (py - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) Plot(pic, x, y, colour);
    }
  }
}

// Even-odd fill, sampled at pixel centres.
void FillPolygon(Picture& pic, const Polyline& points, uint8_t colour) {
  double top = 1e9, bottom = -1e9;
  for (const Point& p : points) {
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y);
  }
  for (int y = std::max(0, static_cast<int>(top)); y <= std::min(Picture::kHeight - 1, static_cast<int>(bottom)); ++y) {
    double py = y + 0.5;
    std::vector<double> crossings;
    for (size_t i = 0; i < points.size(); ++i) {
      const Point& a = points[i];
      const Point& b = points[(i + 1) % points.size()];
      if ((a.Y <= py && b.Y > py) || (b.Y <= py && a.Y > py))
        crossings.push_back(a.X + (py - a.Y) / (b.Y - a.Y) * (b.X - a.X));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      for (int x = static_cast<int>(std::ceil(crossings[i] - 0.5)); x + 0.5 <= crossings[i + 1]; ++x)
        Plot(pic, x, y, colour);
  }
}

// A line drawn with a round pen of the given radius (in pixel widths), round
// on the monitor: pixels are measured with their true height.
void Stroke(Picture& pic, const Polyline& line, double radius, uint8_t colour) {
  for (size_t i = 0; i + 1 < line.size() || (i == 0 && line.size() == 1); ++i) {
    Point a = line[i], b = line.size() == 1 ? line[i] : line[i + 1];
    double ry = radius / kPixelAspect;
    int x0 = static_cast<int>(std::min(a.X, b.X) - radius) - 1;
    int x1 = static_cast<int>(std::max(a.X, b.X) + radius) + 1;
    int y0 = static_cast<int>(std::min(a.Y, b.Y) - ry) - 1;
    int y1 = static_cast<int>(std::max(a.Y, b.Y) + ry) + 1;
    double ax = a.X, ay = a.Y * kPixelAspect, bx = b.X, by = b.Y * kPixelAspect;
    double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        double px = x + 0.5, py = (y + 0.5) * kPixelAspect;
        double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
        if (ex * ex + ey * ey <= radius * radius) Plot(pic, x, y, colour);
      }
    }
  }
}

// Points along an ellipse's arc; angles in degrees, 0 to the right, 90 down.
Polyline Arc(double cx, double cy, double rx, double ry, double from, double to, int steps = 16) {
  Polyline points;
  for (int i = 0; i <= steps; ++i) {
    double a = (from + (to - from) * i / steps) * kPi / 180.0;
    points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return points;
}

Polyline Join(std::initializer_list<Polyline> parts) {
  Polyline all;
  for (const Polyline& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// ---- Letters ---------------------------------------------------------------

// Each letter is pen strokes in a unit box (x right, y down), drawn with its
// centre lines inset by the pen so the strokes fill the box.
std::vector<Polyline> Glyph(char letter) {
  switch (letter) {
    case 'C': return {Arc(0.5, 0.5, 0.5, 0.5, -40, -320, 24)};
    case 'E': return {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {{0, 0.48}, {0.75, 0.48}}};
    case 'G': return {Join({Arc(0.5, 0.5, 0.5, 0.5, -40, -360, 24), {{0.55, 0.55}}})};
    case 'I': return {{{0.5, 0}, {0.5, 1}}, {{0.1, 0}, {0.9, 0}}, {{0.1, 1}, {0.9, 1}}};
    case 'K': return {{{0, 0}, {0, 1}}, {{1, 0}, {0, 0.62}}, {{0.32, 0.42}, {1, 1}}};
    case 'N': return {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}};
    case 'O':
      return {Join({Arc(0.5, 0.32, 0.5, 0.32, 180, 360), Arc(0.5, 0.68, 0.5, 0.32, 0, 180)}), {{0, 0.32}, {0, 0.68}}};
    case 'P': return {Join({{{0, 1}, {0, 0}, {0.55, 0}}, Arc(0.55, 0.26, 0.45, 0.26, -90, 90), {{0, 0.52}}})};
    case 'R':
      return {Join({{{0, 1}, {0, 0}, {0.55, 0}}, Arc(0.55, 0.26, 0.45, 0.26, -90, 90), {{0, 0.52}}}),
              {{0.45, 0.52}, {1, 1}}};
    case 'S': return {Join({Arc(0.5, 0.26, 0.48, 0.26, -25, -270), Arc(0.5, 0.74, 0.5, 0.26, -90, 155)})};
    case 'T': return {{{0, 0}, {1, 0}}, {{0.5, 0}, {0.5, 1}}};
    case 'U': return {Join({{{0, 0}}, Arc(0.5, 0.66, 0.5, 0.34, 180, 0), {{1, 0}}})};
    case 'W': return {{{0, 0}, {0.22, 1}, {0.5, 0.3}, {0.78, 1}, {1, 0}}};
    case 'Y': return {{{0, 0}, {0.5, 0.5}, {1, 0}}, {{0.5, 0.5}, {0.5, 1}}};
    default: return {};  // a space
  }
}

struct TextStyle {
  double Width, Height;  // of a letter, in pixels
  double Gap;            // between letters
  double Pen;            // the pen's radius
};

double TextWidth(std::string_view text, const TextStyle& style) {
  return text.size() * (style.Width + style.Gap) - style.Gap;
}

void DrawText(Picture& pic, std::string_view text, double x, double y, const TextStyle& style, uint8_t colour) {
  double inset_x = style.Pen, inset_y = style.Pen / kPixelAspect;
  double w = style.Width - 2 * inset_x, h = style.Height - 2 * inset_y;
  for (char letter : text) {
    for (const Polyline& stroke : Glyph(letter)) {
      Polyline placed;
      for (const Point& p : stroke) placed.push_back({x + inset_x + p.X * w, y + inset_y + p.Y * h});
      Stroke(pic, placed, style.Pen, colour);
    }
    x += style.Width + style.Gap;
  }
}

// Centred on the picture, with a shadow below to its right.
void DrawTitleText(Picture& pic, std::string_view text, double y, const TextStyle& style, uint8_t colour,
                   uint8_t shadow, double shadow_x, double shadow_y) {
  double x = (Picture::kWidth - TextWidth(text, style)) / 2;
  DrawText(pic, text, x + shadow_x, y + shadow_y, style, shadow);
  DrawText(pic, text, x, y, style, colour);
}

// Small letters drawn on the grid of pixels an 80 x 25 terminal shows (67 x
// 50 of them, see PictureAreaFor), so they stay sharp there; larger
// terminals show them as blocks.
constexpr int kGridCols = 67;
constexpr int kGridRowHeight = 7;

std::vector<std::string_view> PixelGlyph(char letter) {
  switch (letter) {
    case 'C': return {".##", "#..", "#..", "#..", ".##"};
    case 'E': return {"###", "#..", "##.", "#..", "###"};
    case 'G': return {".##", "#..", "#.#", "#.#", ".##"};
    case 'I': return {"#", "#", "#", "#", "#"};
    case 'N': return {"#..#", "##.#", "#.##", "#..#", "#..#"};
    case 'O': return {".#.", "#.#", "#.#", "#.#", ".#."};
    case 'R': return {"##.", "#.#", "##.", "#.#", "#.#"};
    case 'S': return {".##", "#..", ".#.", "..#", "##."};
    case 'T': return {"###", ".#.", ".#.", ".#.", ".#."};
    case 'W': return {"#...#", "#...#", "#.#.#", "#.#.#", ".#.#."};
    default: return {".", ".", ".", ".", "."};  // a space, between two gaps
  }
}

// One grid pixel: the picture's pixels that an 80 x 25 terminal takes for it.
void FillGridPixel(Picture& pic, int col, int row, uint8_t colour) {
  FillRect(pic, col * Picture::kWidth / kGridCols, row * kGridRowHeight, (col + 1) * Picture::kWidth / kGridCols,
           (row + 1) * kGridRowHeight, colour);
}

// Centred, letters one grid pixel apart, the top at grid row top.
void DrawPixelText(Picture& pic, std::string_view text, int top, uint8_t colour) {
  int width = -1;
  for (char letter : text) width += static_cast<int>(PixelGlyph(letter)[0].size()) + 1;
  int col = (kGridCols - width) / 2;
  for (char letter : text) {
    const std::vector<std::string_view> glyph = PixelGlyph(letter);
    for (size_t y = 0; y < glyph.size(); ++y)
      for (size_t x = 0; x < glyph[y].size(); ++x)
        if (glyph[y][x] == '#') FillGridPixel(pic, col + static_cast<int>(x), top + static_cast<int>(y), colour);
    col += static_cast<int>(glyph[0].size()) + 1;
  }
}

// ---- The picture -----------------------------------------------------------

void DrawStar(Picture& pic, double cx, double cy, double r, uint8_t colour) {
  Polyline points;
  for (int i = 0; i < 10; ++i) {
    double a = (-90 + i * 36) * kPi / 180.0;
    double rr = i % 2 == 0 ? r : r * 0.42;
    points.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a) / kPixelAspect});
  }
  FillPolygon(pic, points, colour);
}

void DrawCapitol(Picture& pic, int cx, int ground) {
  // Lawn and steps.
  FillRect(pic, cx - 175, ground, cx + 175, ground + 8, kGreen);
  FillRect(pic, cx - 60, ground - 10, cx + 60, ground, kLightGrey);
  // The two wings, with their columns and the cornice.
  FillRect(pic, cx - 145, ground - 46, cx + 145, ground - 10, kWhite);
  FillRect(pic, cx - 150, ground - 52, cx + 150, ground - 44, kLightGrey);
  for (int x = cx - 136; x <= cx + 130; x += 16)
    if (std::abs(x + 3 - cx) > 44) FillRect(pic, x, ground - 40, x + 6, ground - 12, kLightGrey);
  // The central portico and its pediment.
  FillRect(pic, cx - 42, ground - 62, cx + 42, ground - 10, kWhite);
  FillPolygon(pic, {{cx - 48.0, ground - 62.0}, {cx + 48.0, ground - 62.0}, {cx + 0.0, ground - 80.0}}, kLightGrey);
  for (int x = cx - 34; x <= cx + 30; x += 14) FillRect(pic, x, ground - 56, x + 5, ground - 12, kLightGrey);
  // The drum under the dome, with its colonnade.
  FillRect(pic, cx - 52, ground - 116, cx + 52, ground - 80, kWhite);
  FillRect(pic, cx - 56, ground - 84, cx + 56, ground - 78, kLightGrey);
  for (int x = cx - 46; x <= cx + 42; x += 12) FillRect(pic, x, ground - 110, x + 5, ground - 86, kLightGrey);
  FillRect(pic, cx - 56, ground - 120, cx + 56, ground - 114, kLightGrey);
  // The dome, its ribs and the lantern with the statue on top.
  double dome_y = ground - 120;
  FillEllipse(pic, cx, dome_y, 50, 48, kWhite, -1e9, dome_y);
  for (double a : {-60.0, -30.0, 0.0, 30.0, 60.0}) {
    Polyline rib;
    for (int i = 0; i <= 12; ++i) {
      double t = i / 12.0 * (kPi / 2);
      rib.push_back({cx + 50 * std::sin(a * kPi / 180) * std::cos(t), dome_y - 48 * std::sin(t)});
    }
    Stroke(pic, rib, 1.6, kLightGrey);
  }
  FillRect(pic, cx - 9, ground - 182, cx + 9, ground - 166, kWhite);
  FillEllipse(pic, cx, ground - 182, 9, 8, kLightGrey, -1e9, ground - 182);
  FillRect(pic, cx - 3, ground - 200, cx + 3, ground - 188, kWhite);
}

void DrawEnvelope(Picture& pic, int x0, int y0, int x1, int y1) {
  FillRect(pic, x0 + 7, y0 + 6, x1 + 7, y1 + 6, kBlack);  // its shadow
  FillRect(pic, x0, y0, x1, y1, kWhite);
  double mx = (x0 + x1) / 2.0, my = y0 + (y1 - y0) * 0.55;
  // The flap and the folds of the bottom.
  Stroke(pic, {{x0 + 3.0, y0 + 3.0}, {mx, my}, {x1 - 3.0, y0 + 3.0}}, 4.5, kDarkGrey);
  Stroke(pic, {{x0 + 3.0, y1 - 3.0}, {mx - 22, my + 12}}, 2.5, kLightGrey);
  Stroke(pic, {{x1 - 3.0, y1 - 3.0}, {mx + 22, my + 12}}, 2.5, kLightGrey);
  // The stamp and the red seal on the flap's tip.
  FillRect(pic, x1 - 34, y0 + 9, x1 - 9, y0 + 31, kLightRed);
  FillRect(pic, x1 - 30, y0 + 13, x1 - 13, y0 + 27, kRed);
  FillEllipse(pic, mx, my, 14, 11, kRed);
}

void DrawQuillAndInkwell(Picture& pic, int cx, int ground) {
  // The feather, from the nib in the ink up to its tip, curving a little.
  Point nib{cx - 6.0, ground - 40.0}, tip{cx + 98.0, ground - 162.0};
  auto along = [&](double t, double side) {
    double x = nib.X + (tip.X - nib.X) * t, y = nib.Y + (tip.Y - nib.Y) * t;
    // The normal, in true (monitor) proportions, then back to pixels.
    double dx = tip.X - nib.X, dy = (tip.Y - nib.Y) * kPixelAspect, len = std::hypot(dx, dy);
    double bend = 14 * std::sin(t * kPi);
    double nx = -dy / len, ny = dx / len;
    return Point{x + nx * (side + bend), y + ny * (side + bend) / kPixelAspect};
  };
  Polyline left, right;
  for (int i = 0; i <= 24; ++i) {
    double t = 0.22 + 0.78 * i / 24.0;
    double u = (t - 0.22) / 0.78;
    double width = 30 * std::pow(std::sin(kPi * std::min(1.0, u * 1.15)), 0.6) + 1;
    left.push_back(along(t, width * 1.05));
    right.push_back(along(t, -width * 0.8));
  }
  Polyline vane = left;
  vane.insert(vane.end(), right.rbegin(), right.rend());
  FillPolygon(pic, vane, kWhite);
  // Notches in the vane and the shaft down its middle.
  for (double t : {0.42, 0.6, 0.78}) Stroke(pic, {along(t, 40), along(t + 0.07, 12)}, 2.0, kBackground);
  for (double t : {0.5, 0.7}) Stroke(pic, {along(t, -30), along(t + 0.06, -10)}, 2.0, kBackground);
  Polyline shaft;
  for (int i = 0; i <= 16; ++i) shaft.push_back(along(0.08 + 0.86 * i / 16.0, 0));
  Stroke(pic, shaft, 2.6, kLightGrey);
  // The inkwell in front of the nib.
  FillRect(pic, cx - 38, ground - 44, cx + 38, ground, kDarkGrey);
  FillRect(pic, cx - 38, ground - 44, cx - 28, ground, kLightGrey);  // its sheen
  FillRect(pic, cx - 24, ground - 56, cx + 24, ground - 44, kDarkGrey);
  FillRect(pic, cx - 28, ground - 60, cx + 28, ground - 54, kLightGrey);  // the rim
  FillRect(pic, cx - 20, ground - 54, cx + 20, ground - 50, kBlack);      // the ink
  FillRect(pic, cx - 46, ground, cx + 46, ground + 6, kBrown);            // the desk
}

Picture DrawTitlePicture() {
  Picture pic;
  std::fill(pic.Pixels.begin(), pic.Pixels.end(), kBackground);

  for (const auto& [x, y, r] : std::array<std::array<double, 3>, 7>{
           {{36, 150, 9}, {120, 128, 7}, {210, 176, 7}, {440, 142, 7}, {520, 128, 9}, {600, 115, 8}, {40, 115, 8}}})
    DrawStar(pic, x, y, r, kWhite);

  // The name, large, yellow over a black shadow.
  const TextStyle title{64, 86, 20, 9.0};
  DrawTitleText(pic, "INKPOST", 14, title, kYellow, kBlack, 10, 7);
  // A stripe under it, in the flag's red and white, between two stars.
  FillRect(pic, 62, 110, 578, 115, kLightRed);
  FillRect(pic, 62, 115, 578, 118, kWhite);
  FillRect(pic, 62, 118, 578, 122, kLightRed);

  DrawEnvelope(pic, 34, 198, 184, 286);
  DrawCapitol(pic, 320, 294);
  DrawQuillAndInkwell(pic, 516, 294);

  DrawPixelText(pic, "WRITE TO CONGRESS", 44, kLightCyan);
  return pic;
}

// ---- The file --------------------------------------------------------------

void PutWord(std::vector<uint8_t>& out, size_t at, int value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

std::vector<uint8_t> EncodePcx(const Picture& pic) {
  constexpr int kBytesPerLine = Picture::kWidth / 8;
  std::vector<uint8_t> out(128, 0);
  out[0] = 10;  // ZSoft
  out[1] = 5;   // version 3.0 and later
  out[2] = 1;   // run-length coded
  out[3] = 1;   // bits per pixel and plane
  PutWord(out, 4, 0);
  PutWord(out, 6, 0);
  PutWord(out, 8, Picture::kWidth - 1);
  PutWord(out, 10, Picture::kHeight - 1);
  PutWord(out, 12, Picture::kWidth);  // the screen it was made for
  PutWord(out, 14, Picture::kHeight);
  for (size_t i = 0; i < ui::kEgaPalette.size(); ++i) {
    out[16 + i * 3] = ui::kEgaPalette[i].R;
    out[17 + i * 3] = ui::kEgaPalette[i].G;
    out[18 + i * 3] = ui::kEgaPalette[i].B;
  }
  out[65] = 4;  // planes
  PutWord(out, 66, kBytesPerLine);
  PutWord(out, 68, 1);  // a colour palette
  PutWord(out, 70, Picture::kWidth);
  PutWord(out, 72, Picture::kHeight);

  std::array<uint8_t, kBytesPerLine> line{};
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      for (int i = 0; i < kBytesPerLine; ++i) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit)
          if (pic.At(i * 8 + bit, y) & (1 << plane)) byte |= static_cast<uint8_t>(0x80 >> bit);
        line[static_cast<size_t>(i)] = byte;
      }
      // Runs stay inside their plane line, as most writers keep them. A
      // single byte of 0xC0 or more is written as a run of one, so readers
      // do not take it for a count.
      for (int i = 0; i < kBytesPerLine;) {
        int run = 1;
        while (i + run < kBytesPerLine && run < 63 &&
               line[static_cast<size_t>(i + run)] == line[static_cast<size_t>(i)])
          ++run;
        uint8_t value = line[static_cast<size_t>(i)];
        if (run > 1 || value >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(value);
        i += run;
      }
    }
  }
  return out;
}

int Usage() {
  std::fprintf(stderr,
               "usage: inkpost_mkpic OUTPUT\n"
               "       inkpost_mkpic --preview COLS ROWS\n"
               "       inkpost_mkpic --map COLS ROWS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4) {
    std::string_view mode = argv[1];
    int cols = std::atoi(argv[2]), rows = std::atoi(argv[3]);
    if (cols <= 0 || rows <= 0 || (mode != "--preview" && mode != "--map")) return Usage();
    const Picture pic = DrawTitlePicture();
    if (mode == "--preview") {
      std::string bytes = ui::EncodePicture(pic, cols, rows, ui::PictureColours::Sixteen);
      bytes += "\x1b[" + std::to_string(rows) + "H\x1b[?25h\n";
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
      return 0;
    }
    const ui::PictureArea area = ui::PictureAreaFor(cols, rows);
    const ui::PixelGrid grid = ui::ScalePicture(pic, area.Cols, area.Rows * 2);
    for (int y = 0; y < grid.Height; ++y) {
      std::string row;
      for (int x = 0; x < grid.Width; ++x) {
        uint8_t c = grid.At(x, y);
        row += c == kBackground ? '.' : "0123456789ABCDEF"[c];
      }
      std::printf("%s\n", row.c_str());
    }
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') return Usage();

  const std::vector<uint8_t> file = EncodePcx(DrawTitlePicture());
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  written = std::fclose(out) == 0 && written;
  if (!written) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
