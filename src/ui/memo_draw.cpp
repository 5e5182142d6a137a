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
  const int left = std::max(m.Left, 1);
  const int right = std::min(m.Right, kScreenCols);
  for (int col = left; col <= right; ++col) {
    const size_t i = static_cast<size_t>(m.HorizontalOffset + col - m.Left);
    Cell cell{' ', m.TextAttr};
    if (i < len) {
      const uint8_t ch = text[i];
      cell = ch < 32 ? Cell{static_cast<uint8_t>(ch + 64), m.CtrlAttr} : Cell{ch, m.TextAttr};
    }
    crt.Screen.At(col, row) = cell;
  }
}

const uint8_t* LineBytes(const std::string& line) { return reinterpret_cast<const uint8_t*>(line.data()); }

}  // namespace

void DrawMemoWindow(Crt& crt, const Memo& memo) {
  const int rows = memo.Bottom - memo.Top + 1;
  if (memo.Buffer == nullptr) {
    for (int r = 0; r < rows; ++r) DrawRow(crt, memo, memo.Top + r, nullptr, 0);
    return;
  }
  uint32_t pos = memo.TopPos;
  int line = memo.TopLine;
  bool more = true;
  for (int r = 0; r < rows; ++r) {
    if (!more) {
      DrawRow(crt, memo, memo.Top + r, nullptr, 0);
      continue;
    }
    const uint32_t len = MemoLineLength(memo, pos);
    if (memo.LineLoaded && line == memo.CurrentLine)
      DrawRow(crt, memo, memo.Top + r, LineBytes(memo.Line), memo.Line.size());
    else DrawRow(crt, memo, memo.Top + r, memo.Buffer + pos, len);
    more = pos + len + 1 < memo.TextLength;
    pos += len + 2;
    ++line;
  }
}

void DrawMemoLine(Crt& crt, const Memo& memo) {
  const int row = memo.Top + memo.CurrentLine - memo.TopLine;
  if (row < memo.Top || row > memo.Bottom || !memo.LineLoaded) return;
  DrawRow(crt, memo, row, LineBytes(memo.Line), memo.Line.size());
}

}  // namespace ui
