/*
 * Copies one row's characters or attributes out of the cell grid, shifting 1-based columns to
 * 0-based positions: column 80 lands at index 79.
 */
#include "ui/screen.h"

namespace ui {

std::string Screen::RowText(int row) const {
  std::string text(kScreenCols, ' ');
  for (int c = 1; c <= kScreenCols; ++c) text[static_cast<size_t>(c - 1)] = static_cast<char>(At(c, row).Ch);
  return text;
}

std::array<uint8_t, kScreenCols> Screen::RowAttrs(int row) const {
  std::array<uint8_t, kScreenCols> attrs{};
  for (int c = 1; c <= kScreenCols; ++c) attrs[static_cast<size_t>(c - 1)] = At(c, row).Attr;
  return attrs;
}

}  // namespace ui
