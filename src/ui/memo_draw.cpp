// Drawing the editing window: rows come straight from the block, except
// the cursor's row, which comes from the line buffer while it is loaded.
#include <algorithm>

#include "ui/memo.h"

namespace ui {
namespace {

// One row of the window from the bytes of a line (control bytes show as
// the letter 64 above them, in the control-character colour).
void DrawRow(Crt& crt, const Memo& m, int row, const uint8_t* text, size_t len) {
  if (row < 1 || row > kScreenRows) return;
  const int left = std::max(m.left, 1);
  const int right = std::min(m.right, kScreenCols);
  for (int col = left; col <= right; ++col) {
    const size_t i = static_cast<size_t>(m.horizontal_offset + col - m.left);
    Cell cell{' ', m.text_attr};
    if (i < len) {
      const uint8_t ch = text[i];
      cell = ch < 32 ? Cell{static_cast<uint8_t>(ch + 64), m.ctrl_attr} : Cell{ch, m.text_attr};
    }
    crt.screen.At(col, row) = cell;
  }
}

const uint8_t* LineBytes(const std::string& line) { return reinterpret_cast<const uint8_t*>(line.data()); }

}  // namespace

void DrawMemoWindow(Crt& crt, const Memo& memo) {
  const int rows = memo.bottom - memo.top + 1;
  if (memo.buffer == nullptr) {
    for (int r = 0; r < rows; ++r) DrawRow(crt, memo, memo.top + r, nullptr, 0);
    return;
  }
  uint32_t pos = memo.top_pos;
  int line = memo.top_line;
  bool more = true;
  for (int r = 0; r < rows; ++r) {
    if (!more) {
      DrawRow(crt, memo, memo.top + r, nullptr, 0);
      continue;
    }
    const uint32_t len = MemoLineLength(memo, pos);
    if (memo.line_loaded && line == memo.current_line)
      DrawRow(crt, memo, memo.top + r, LineBytes(memo.line), memo.line.size());
    else
      DrawRow(crt, memo, memo.top + r, memo.buffer + pos, len);
    more = pos + len + 1 < memo.text_length;
    pos += len + 2;
    ++line;
  }
}

void DrawMemoLine(Crt& crt, const Memo& memo) {
  const int row = memo.top + memo.current_line - memo.top_line;
  if (row < memo.top || row > memo.bottom || !memo.line_loaded) return;
  DrawRow(crt, memo, row, LineBytes(memo.line), memo.line.size());
}

}  // namespace ui
