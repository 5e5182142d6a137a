// The 80 x 25 text screen: one CP437 byte and one PC attribute per cell.
// All drawing goes here; a backend shows it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ui {

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  uint8_t Ch = ' ';
  uint8_t Attr = 0x07;  // high nibble background, low nibble foreground, bit 7 blink
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : uint8_t {
  Hidden,
  Normal,  // thin underline
  Thick,   // the editor's insert-mode underline
  Block,   // the large shape of PressAnyKey
};

struct Screen {
  std::array<Cell, kScreenCols * kScreenRows> Cells{};
  int CursorCol = 1;  // 1-based
  int CursorRow = 1;
  ui::CursorShape CursorShape = CursorShape::Normal;

  // 1-based column and row; callers keep them on the screen.
  Cell& At(int col, int row) { return Cells[static_cast<size_t>((row - 1) * kScreenCols + col - 1)]; }
  const Cell& At(int col, int row) const { return Cells[static_cast<size_t>((row - 1) * kScreenCols + col - 1)]; }

  // The characters of one row (CP437 bytes), for tests and diagnostics.
  std::string RowText(int row) const;
  // The attributes of one row.
  std::array<uint8_t, kScreenCols> RowAttrs(int row) const;

  friend bool operator==(const Screen&, const Screen&) = default;
};

}  // namespace ui
