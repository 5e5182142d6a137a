// Turns a picture of the PC's 640 x 350 graphics mode into the bytes that
// draw it on a terminal with half-block characters: each cell shows two
// pixels, the upper one in the foreground of '▀', the lower one in its
// background. Pure, so its output is tested as bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/backend.h"

namespace ui {

struct Rgb {
  uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The 16 colours that the EGA's 640 x 350 mode starts with.
extern const std::array<Rgb, 16> kEgaPalette;

// The cells a picture takes on a terminal of cols x rows, centred: on the
// 80 x 25 screen the area of the monitor's 4:3 shape, taking a cell as twice
// as tall as wide (67 x 25); on a larger terminal the largest whole multiple
// of that area that fits; on a smaller one the largest 4:3 area. left and
// top are 0-based.
struct PictureArea {
  int Left = 0, Top = 0, Cols = 0, Rows = 0;
  friend bool operator==(const PictureArea&, const PictureArea&) = default;
};
PictureArea PictureAreaFor(int cols, int rows);

// The picture resampled to width x height pixels (colour numbers). Each
// pixel takes the colour that covers most of the picture's pixels beneath
// it, except that a colour other than the picture's background wins once it
// covers a third of them: lines thinner than a pixel of the result still
// show.
struct PixelGrid {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
};
PixelGrid ScalePicture(const Picture& picture, int width, int height);

enum class PictureColours : uint8_t {
  Sixteen,    // the terminal's 16 colours (SGR 30-37, 90-97, 40-47, 100-107)
  TrueColour  // the palette's exact RGB (SGR 38;2 and 48;2)
};

// The bytes that draw the picture over a whole terminal of cols x rows: the
// cursor hidden, every cell written (black outside the picture's area), the
// pen reset at the end. The terminal's former contents are gone afterwards.
std::string EncodePicture(const Picture& picture, int cols, int rows, PictureColours colours);

}  // namespace ui
