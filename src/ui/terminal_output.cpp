#include "ui/terminal_output.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/cp437.h"

namespace ui {
namespace {

// The PC numbers its colours blue-green-red, ANSI red-green-blue.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};
// Writing again more cells than this never beats the longest absolute move.
constexpr int kLongestRewrite = 8;
// What erased blanks in their own foreground are worth, in bytes of the
// frame that erases them: the cursor on any of them later needs no rewrite
// (a byte and a move back each time).
constexpr size_t kBlankForegroundWorth = 3;

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// How a cell looks: the pen, and whether its character shows at all.
struct Look {
  TerminalPen Pen;
  bool Blank = false;
};

Look ColourLook(uint8_t attr) {
  Look look;
  int fg = attr & 0x0F;
  look.Pen.Fg = fg < 8 ? 30 + kAnsiColour[static_cast<size_t>(fg)] : 90 + kAnsiColour[static_cast<size_t>(fg - 8)];
  look.Pen.Bg = 40 + kAnsiColour[static_cast<size_t>((attr >> 4) & 7)];
  look.Pen.Blink = (attr & 0x80) != 0;
  return look;
}

// As the monochrome monitor shows attributes: a background makes reverse
// video, foreground 1 underlines, the intensity bit is bold, black on black
// shows nothing.
Look MonochromeLook(uint8_t attr) {
  Look look;
  int fg = attr & 7;
  int bg = (attr >> 4) & 7;
  if (fg == 0 && bg == 0) {
    look.Blank = true;
    return look;
  }
  look.Pen.Reverse = bg != 0;
  look.Pen.Underline = bg == 0 && fg == 1;
  look.Pen.Bold = (attr & 0x08) != 0;
  look.Pen.Blink = (attr & 0x80) != 0;
  return look;
}

// What a cell shows. A glyph that does not show (a blank, or a foreground in
// its own background) leaves only the background where nothing else marks the
// cell: such cells are Plain and equal by background alone, and the pen's
// foreground, bold and blink do not matter for writing them.
struct CellLook {
  TerminalPen Pen;
  char32_t Ch = U' ';
  bool Plain = false;
  friend bool operator==(const CellLook& a, const CellLook& b) {
    if (a.Plain || b.Plain) return a.Plain == b.Plain && a.Pen.Bg == b.Pen.Bg;
    return a.Ch == b.Ch && a.Pen == b.Pen;
  }
};

// What shows for a PC character: its Unicode glyph, or where the locale is
// not UTF-8 the byte written for it, 0x100 added inside the line-drawing set.
// Characters that show alike are alike (é and è both as "e" in ASCII).
char32_t GlyphOf(uint8_t ch, const TerminalCharset* charset) {
  if (!charset) return Cp437ToUnicode(ch);
  return charset->Bytes[ch] | (charset->LineDrawing[ch] ? 0x100u : 0u);
}

CellLook LookOf(const Cell& cell, bool monochrome, const TerminalCharset* charset = nullptr) {
  Look look = monochrome ? MonochromeLook(cell.Attr) : ColourLook(cell.Attr);
  CellLook shown;
  shown.Pen = look.Pen;
  shown.Ch = look.Blank ? U' ' : GlyphOf(cell.Ch, charset);
  const bool hidden_fg = !monochrome && look.Pen.Fg == look.Pen.Bg - 10;
  if (hidden_fg) shown.Ch = U' ';
  shown.Plain = shown.Ch == U' ' && !look.Pen.Reverse && !look.Pen.Underline;
  return shown;
}

std::string SgrCodes(const TerminalPen& from, const TerminalPen& to) {
  std::string codes;
  auto add = [&codes](int code) {
    if (!codes.empty()) codes += ';';
    AppendNumber(codes, code);
  };
  if (to.Bold != from.Bold) add(to.Bold ? 1 : 22);
  if (to.Underline != from.Underline) add(to.Underline ? 4 : 24);
  if (to.Blink != from.Blink) add(to.Blink ? 5 : 25);
  if (to.Reverse != from.Reverse) add(to.Reverse ? 7 : 27);
  if (to.Fg != from.Fg) add(to.Fg < 0 ? 39 : to.Fg);
  if (to.Bg != from.Bg) add(to.Bg < 0 ? 49 : to.Bg);
  return codes;
}

// One SGR: only what differs from the terminal's pen, or a reset and what
// differs from the default where that is shorter.
std::string PenBytes(const TerminalCursor& t, const TerminalPen& to) {
  if (t.PenKnown && t.Pen == to) return "";
  std::string from_default = SgrCodes(TerminalPen{}, to);
  std::string codes = from_default.empty() ? "0" : "0;" + from_default;
  if (t.PenKnown) {
    std::string changed = SgrCodes(t.Pen, to);
    if (changed.size() <= codes.size()) codes = changed;
  }
  return "\x1b[" + codes + "m";
}

void SetPen(std::string& out, TerminalCursor& t, const TerminalPen& to) {
  out += PenBytes(t, to);
  t.Pen = to;
  t.PenKnown = true;
}

// The pen that writes a cell of this look, changing as little of the
// terminal's pen as it can.
TerminalPen PenFor(const TerminalCursor& t, const CellLook& look) {
  if (!look.Plain || !t.PenKnown) return look.Pen;
  TerminalPen pen = t.Pen;
  pen.Bg = look.Pen.Bg;
  pen.Reverse = false;
  pen.Underline = false;
  return pen;
}

std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) AppendNumber(s, n);
  s += final;
  return s;
}

void Shortest(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

// Along the row: column-only, relative, carriage return or backspace.
std::string ColumnMove(int from, int to) {
  if (from == to) return "";
  if (to == 1) return "\r";
  std::string best = Csi(to, 'G');
  if (to > from) Shortest(best, Csi(to - from, 'C'));
  if (to < from) Shortest(best, to == from - 1 ? std::string("\b") : Csi(from - to, 'D'));
  return best;
}

// Up or down the column. Line feeds only go down to a row that exists, so
// they never scroll (the terminal does not turn them into CR LF: OPOST is off).
std::string RowMove(int from, int to) {
  if (from == to) return "";
  if (to < from) return Csi(from - to, 'A');
  std::string best = Csi(to - from, 'B');
  if (to - from <= 3) Shortest(best, std::string(static_cast<size_t>(to - from), '\n'));
  return best;
}

// The cheapest move among absolute, column-only, relative and carriage return.
std::string CheapestMove(const TerminalCursor& t, int col, int row) {
  if (t.At(col, row)) return "";
  std::string best = "\x1b[";
  if (row != 1) AppendNumber(best, row);
  if (col != 1) {
    best += ';';
    AppendNumber(best, col);
  }
  best += 'H';
  if (!t.Known()) return best;
  if (t.Pending) {
    if (row == t.Row) Shortest(best, Csi(col, 'G'));
    Shortest(best, "\r" + RowMove(t.Row, row) + ColumnMove(1, col));
    return best;
  }
  Shortest(best, RowMove(t.Row, row) + ColumnMove(t.Col, col));
  return best;
}

// In or out of the line-drawing set. Out of it at each frame's end and
// around ESC 7 and ESC 8, which save and restore it on some terminals but
// not on others: the terminal is never left in it, whatever comes next.
void ShiftLineDrawing(std::string& out, TerminalCursor& t, const TerminalCharset* charset, bool on) {
  if (!charset || t.LineDrawing == on) return;
  out += on ? charset->EnterLineDrawing : charset->ExitLineDrawing;
  t.LineDrawing = on;
}

void MoveCursor(std::string& out, TerminalCursor& t, int col, int row) {
  out += CheapestMove(t, col, row);
  t.Col = col;
  t.Row = row;
  t.Pending = false;
}

// Writes a frame's changes into bytes, the terminal's state kept in term.
// The cell under a visible cursor is written in its own foreground, which
// colours the cursor, even where its character does not show.
class FrameWriter {
 public:
  struct Options {
    int CursorCol = 0;  // 0: the cursor is hidden
    int CursorRow = 0;
    bool Save = false;  // ESC 7 where the cursor passes where it must end
  };
  // shown: what the terminal shows, or with fill every cell as fill.
  FrameWriter(const Screen& screen, const TerminalOutput& out, const CellLook* fill, const TerminalCursor& term)
      : screen_(screen),
        shown_(out.Shown),
        shown_fg_(out.ShownFg),
        fill_(fill),
        monochrome_(out.Monochrome),
        charset_(out.Charset.get()),
        bce_(out.BackColourErase),
        term_(term) {}

  void SetOptions(const Options& options) { options_ = options; }

  bool Changed(int col, int row) const {
    const Cell& cell = screen_.At(col, row);
    const CellLook want = Want(col, row);
    if (row == erased_row_ && col >= erased_from_) {
      const CellLook shown = LookOf(cell, monochrome_, charset_);
      if (!shown.Plain || shown.Pen.Bg != erased_bg_) return true;
      return IsCursor(col, row) && want.Pen.Fg != erased_fg_;
    }
    if (fill_) return !(want == *fill_);
    const Cell& old = shown_.At(col, row);
    if (IsCursor(col, row)) {
      return !(LookOf(cell, monochrome_, charset_) == LookOf(old, monochrome_, charset_)) ||
             shown_fg_[Index(col, row)] != want.Pen.Fg;
    }
    return !(cell == old) && !(want == LookOf(old, monochrome_, charset_));
  }
  bool RowChanged(int row, int lo, int hi) const {
    for (int col = lo; col <= hi; ++col)
      if (Changed(col, row)) return true;
    return false;
  }

  // The changed cells of columns lo to hi of a row; erasing the rest of the
  // row only when hi is its last column: after the last change, or from the
  // first one with what differs from the erase written on it, where either
  // costs less.
  void WriteRow(int row, int lo, int hi, bool may_erase, bool erase_first = true) {
    const int tail = may_erase && hi == kScreenCols ? ErasableFrom(row) : kScreenCols + 1;
    for (int col = lo; col <= hi; ++col) {
      if (!Changed(col, row)) continue;
      // Saved where the cursor stands on its way, before it moves on.
      MaybeSave();
      Reach(col, row);
      MaybeSave();
      // Only from the first change: later ones are tried by the tail's erase.
      const bool try_erase = erase_first;
      erase_first = false;
      if (try_erase && may_erase && hi == kScreenCols && CanErase(row) && ErasableChanges(row, col)) {
        std::optional<FrameWriter> best;
        best.emplace(Fork());
        best->WriteRow(row, col, hi, true, false);
        size_t best_cost = best->bytes_.size();
        // An erase in the blanks' own foreground may cost a few bytes more:
        // the cursor's blanks on the row then need none later.
        const int blank_fg = Want(kScreenCols, row).Pen.Fg;
        for (const TerminalPen& pen : ErasePens(row, col)) {
          FrameWriter erased = Fork();
          erased.Erase(row, col, pen);
          erased.WriteRow(row, col, hi, false, false);
          erased.erased_row_ = 0;
          const size_t cost = erased.bytes_.size() - (pen.Fg == blank_fg ? kBlankForegroundWorth : 0);
          if (cost < best_cost) {
            best_cost = cost;
            best.emplace(std::move(erased));
          }
        }
        Accept(std::move(*best));
        return;
      }
      if (col >= tail) {
        FrameWriter rest = Fork();
        rest.WriteRow(row, col, hi, false, false);
        const TerminalPen fill = ErasePens(row, 0).front();
        std::string erase = PenBytes(term_, fill) + "\x1b[K";
        if (erase.size() <= rest.bytes_.size()) {
          Erase(row, col, fill);
          erased_row_ = 0;
        } else {
          Accept(std::move(rest));
        }
        return;
      }
      WriteCell(col, row);
    }
  }

  // Takes the cursor first to a few cells on along its row where it must
  // end, and saves it there: for a frame whose only change lies elsewhere
  // (a blank typed on a blank), the cells rewritten cost less than a move
  // back after, and the pen comes back with the cursor.
  void LeadToSave() {
    const int col = options_.CursorCol;
    const int row = options_.CursorRow;
    if (!options_.Save || !term_.Known() || term_.Pending || term_.Row != row || term_.Col >= col ||
        col - term_.Col > kLongestRewrite)
      return;
    Reach(col, row);
    MaybeSave();
  }

  // The cursor where the screen has it, restored if it was saved there.
  void Finish() {
    const int col = options_.CursorCol;
    const int row = options_.CursorRow;
    ShiftLineDrawing(bytes_, term_, charset_, false);
    if (saved_ && !term_.At(col, row)) {
      bytes_ +=
          "\x1b"
          "8";
      term_ = at_save_;
    }
    if (row > 0) MoveCursor(bytes_, term_, col, row);
  }

  std::string& Bytes() { return bytes_; }
  const std::string& Bytes() const { return bytes_; }
  const TerminalCursor& State() const { return term_; }
  bool Monochrome() const { return monochrome_; }
  // The foreground each cell written was written in, in order.
  const std::vector<std::pair<size_t, int8_t>>& Foregrounds() const { return fgs_; }

 private:
  static size_t Index(int col, int row) { return static_cast<size_t>((row - 1) * kScreenCols + col - 1); }
  bool IsCursor(int col, int row) const { return col == options_.CursorCol && row == options_.CursorRow; }

  CellLook Want(int col, int row) const {
    CellLook look = LookOf(screen_.At(col, row), monochrome_, charset_);
    if (IsCursor(col, row)) look.Plain = false;
    return look;
  }

  // A copy to try another way on, without the bytes written so far.
  FrameWriter Fork() {
    std::string bytes;
    std::vector<std::pair<size_t, int8_t>> fgs;
    bytes.swap(bytes_);
    fgs.swap(fgs_);
    FrameWriter fork = *this;
    bytes_.swap(bytes);
    fgs_.swap(fgs);
    return fork;
  }

  void Accept(FrameWriter&& fork) {
    bytes_ += fork.bytes_;
    fgs_.insert(fgs_.end(), fork.fgs_.begin(), fork.fgs_.end());
    term_ = fork.term_;
    saved_ = fork.saved_;
    at_save_ = fork.at_save_;
  }

  void MaybeSave() {
    if (!options_.Save || saved_ || !term_.At(options_.CursorCol, options_.CursorRow)) return;
    ShiftLineDrawing(bytes_, term_, charset_, false);
    bytes_ +=
        "\x1b"
        "7";
    saved_ = true;
    at_save_ = term_;
  }

  // Whether the row ends blank in a background that an erase fills in: any
  // background with bce, else only the default one, which colour cells
  // never have.
  bool CanErase(int row) const { return Want(kScreenCols, row).Plain && (monochrome_ || bce_); }

  // Whether enough of the changed cells from col on are blanks in the
  // background of the row's end for an erase (3 bytes) to pay.
  bool ErasableChanges(int row, int col) const {
    const CellLook end = Want(kScreenCols, row);
    int count = 0;
    for (int c = col; c <= kScreenCols && count < 3; ++c)
      if (Changed(c, row) && Want(c, row) == end) ++count;
    return count >= 3;
  }

  // The first column from which the row is blank in the background of its
  // end, where an erase fills it in.
  int ErasableFrom(int row) const {
    if (!CanErase(row)) return kScreenCols + 1;
    const CellLook last = Want(kScreenCols, row);
    int col = kScreenCols;
    while (col > 1 && Want(col - 1, row) == last) --col;
    return col;
  }

  // The foreground an erase leaves: the pen's where the terminal erases in
  // its colours (xterm keeps both), else the default one.
  int8_t ErasedFg() const { return static_cast<int8_t>(bce_ ? term_.Pen.Fg : -1); }

  // The pens an erase may fill the rest of a row with from col (0: only the
  // end): the background of the row's end and no reverse or underline, which
  // an erase would not carry. First the foreground of the blanks there, which
  // the cursor takes on them later, where the pen changes anyway (a few bytes
  // once: the next erases in those colours need none); then the terminal's;
  // then the glyph's at col, which it needs anyway.
  std::vector<TerminalPen> ErasePens(int row, int col) const {
    TerminalPen keep = term_.PenKnown ? term_.Pen : TerminalPen{};
    const CellLook end = Want(kScreenCols, row);
    keep.Bg = end.Pen.Bg;
    keep.Reverse = false;
    keep.Underline = false;
    TerminalPen blank = keep;
    blank.Fg = end.Pen.Fg;
    std::vector<TerminalPen> pens;
    const auto add = [&pens](const TerminalPen& pen) {
      if (std::find(pens.begin(), pens.end(), pen) == pens.end()) pens.push_back(pen);
    };
    const std::string keep_bytes = PenBytes(term_, keep);
    if (!keep_bytes.empty() || PenBytes(term_, blank).empty()) add(blank);
    add(keep);
    if (col > 0) {
      const CellLook first = Want(col, row);
      TerminalPen glyph = first.Pen;
      glyph.Bg = keep.Bg;
      glyph.Reverse = false;
      glyph.Underline = false;
      if (!first.Plain) add(glyph);
      add(blank);
    }
    return pens;
  }

  // Erases the rest of the row from col, the cursor there, in pen; what is
  // then written on the row is compared with the erased cells.
  void Erase(int row, int col, const TerminalPen& pen) {
    SetPen(bytes_, term_, pen);
    bytes_ += "\x1b[K";
    for (int c = col; c <= kScreenCols; ++c) fgs_.emplace_back(Index(c, row), ErasedFg());
    erased_row_ = row;
    erased_from_ = col;
    erased_bg_ = bce_ ? pen.Bg : -1;
    erased_fg_ = ErasedFg();
  }

  void WriteCell(int col, int row) {
    const CellLook look = Want(col, row);
    SetPen(bytes_, term_, PenFor(term_, look));
    // Every byte has its glyph, so no control byte reaches the terminal.
    if (charset_) {
      const char32_t glyph = look.Plain ? U' ' : look.Ch;
      ShiftLineDrawing(bytes_, term_, charset_, glyph > 0xFF);
      bytes_ += static_cast<char>(glyph & 0xFF);
    } else {
      AppendUtf8(bytes_, look.Plain ? U' ' : look.Ch);
    }
    fgs_.emplace_back(Index(col, row), static_cast<int8_t>(term_.Pen.Fg));
    term_.Pending = col == kScreenCols;
    term_.Col = term_.Pending ? col : col + 1;
  }

  // Brings the cursor to a cell: by the cheapest move, or by writing again
  // the unchanged cells before it where that costs less.
  void Reach(int col, int row) {
    if (term_.At(col, row)) return;
    const CellLook look = Want(col, row);
    const size_t move_cost = CheapestMove(term_, col, row).size() + PenBytes(term_, PenFor(term_, look)).size();
    const int from = term_.Col;
    if (term_.Known() && !term_.Pending && term_.Row == row && from < col && col - from <= kLongestRewrite) {
      FrameWriter again = Fork();
      for (int c = from; c < col; ++c) again.WriteCell(c, row);
      const size_t rewrite_cost = again.bytes_.size() + PenBytes(again.term_, PenFor(again.term_, look)).size();
      if (rewrite_cost < move_cost) {
        Accept(std::move(again));
        return;
      }
    }
    MoveCursor(bytes_, term_, col, row);
  }

  const Screen& screen_;
  const Screen& shown_;
  const std::array<int8_t, kScreenCols * kScreenRows>& shown_fg_;
  const CellLook* fill_;
  bool monochrome_;
  const TerminalCharset* charset_;
  bool bce_;
  Options options_;
  TerminalCursor term_;
  std::string bytes_;
  std::vector<std::pair<size_t, int8_t>> fgs_;
  bool saved_ = false;
  TerminalCursor at_save_;
  // The rest of a row erased, from a column, while the row is written.
  int erased_row_ = 0;
  int erased_from_ = 0;
  int erased_bg_ = 0;
  int erased_fg_ = 0;
};

// Out of the line-drawing set, whatever the terminal was left in.
void LeaveLineDrawing(std::string& out, const TerminalOutput& state) {
  if (state.Charset && state.Charset->UsesLineDrawing()) out += state.Charset->ExitLineDrawing;
}

void Clear(std::string& out, TerminalOutput& state) {
  LeaveLineDrawing(out, state);
  out += "\x1b[0m\x1b[H\x1b[2J";
  state.Cursor = TerminalCursor{1, 1, false, true, TerminalPen{}, false};
}

void SetCursorVisible(std::string& out, TerminalOutput& state, bool visible) {
  Tristate want = visible ? Tristate::Yes : Tristate::No;
  if (state.CursorVisible == want) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  state.CursorVisible = want;
}

// The PC's cursor blinks. A terminal has no thicker underline, so the thick
// shape (insert mode in the editor and prompts) takes the block: the user
// still tells insert from typeover by the cursor.
void SetCursorStyle(std::string& out, TerminalOutput& state, CursorShape shape) {
  const bool large = shape == CursorShape::Block || shape == CursorShape::Thick;
  TerminalCursorStyle want = large ? TerminalCursorStyle::Block : TerminalCursorStyle::Underline;
  if (state.CursorStyle == want) return;
  out += want == TerminalCursorStyle::Block ? "\x1b[1 q" : "\x1b[3 q";
  state.CursorStyle = want;
}

// No background at all: what a clear leaves where it is not known.
constexpr int kNoBackground = -2;

// The colours most blank cells have, for the first frame's clear: the
// background, and of the blanks in it the foreground of most, which the
// cleared cells then carry for the cursor.
TerminalPen CommonBlankPen(const Screen& screen) {
  std::array<int, 8> count{};
  for (const Cell& cell : screen.Cells) {
    const CellLook look = LookOf(cell, false);
    if (look.Plain) ++count[static_cast<size_t>(look.Pen.Bg - 40)];
  }
  TerminalPen pen;
  pen.Bg = 40 + static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
  std::array<int, 16> fg_count{};
  for (const Cell& cell : screen.Cells) {
    const CellLook look = LookOf(cell, false);
    if (look.Plain && look.Pen.Bg == pen.Bg) ++fg_count[cell.Attr & 0x0F];
  }
  const auto fg = std::max_element(fg_count.begin(), fg_count.end()) - fg_count.begin();
  pen.Fg = LookOf(Cell{' ', static_cast<uint8_t>(fg)}, false).Pen.Fg;
  return pen;
}

// Fewer bytes; of as many, the plan that leaves the pen of the cell under the
// cursor, where the next key is likely to write.
bool Better(const FrameWriter& plan, const FrameWriter& than, const Screen& screen) {
  if (plan.Bytes().size() != than.Bytes().size()) return plan.Bytes().size() < than.Bytes().size();
  if (screen.CursorShape == CursorShape::Hidden) return false;
  const TerminalPen next = LookOf(screen.At(screen.CursorCol, screen.CursorRow), plan.Monochrome()).Pen;
  const auto pen_fits = [&next](const TerminalCursor& t) { return t.PenKnown && t.Pen == next; };
  return pen_fits(plan.State()) && !pen_fits(than.State());
}

// The frame's changes and then the cursor, in one of the orders tried: the
// row from the cell under the cursor first or not, and the cursor saved (ESC 7) where it
// must end and restored (ESC 8, with the pen of then) after the rest, or not.
void WriteChanges(FrameWriter& writer, bool cursor_first, bool lead) {
  struct Part {
    int Row, Lo, Hi;
  };
  std::array<Part, kScreenRows + 1> parts{};
  size_t count = 0;
  int split_row = 0;
  int split_col = 0;
  const TerminalCursor start = writer.State();
  if (cursor_first && start.At(start.Col, start.Row) && writer.RowChanged(start.Row, start.Col, kScreenCols)) {
    split_row = start.Row;
    split_col = start.Col;
    parts[count++] = Part{split_row, split_col, kScreenCols};
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    const int hi = row == split_row ? split_col - 1 : kScreenCols;
    if (hi >= 1 && writer.RowChanged(row, 1, hi)) parts[count++] = Part{row, 1, hi};
  }
  if (lead && count > 0) writer.LeadToSave();
  for (size_t i = 0; i < count; ++i) writer.WriteRow(parts[i].Row, parts[i].Lo, parts[i].Hi, true);
  writer.Finish();
}

}  // namespace

void ForgetTerminal(TerminalOutput& out) {
  out.Synced = false;
  // The pen is kept but no longer known.
  out.Cursor.Col = 0;
  out.Cursor.Row = 0;
  out.Cursor.Pending = false;
  out.Cursor.PenKnown = false;
  out.CursorVisible = Tristate::Unknown;
  out.CursorStyle = TerminalCursorStyle::Unknown;
}

std::string EncodeFrame(TerminalOutput& out, const Screen& screen) {
  std::string bytes;
  TerminalCursor start = out.Cursor;
  CellLook fill;
  if (!out.Synced) {
    // The clear fills in the pen's background only where the terminal has
    // bce; elsewhere in the default background, which no colour cell has
    // (the PC's black is not the terminal's default) and every blank
    // monochrome cell has.
    fill.Plain = true;
    fill.Pen.Bg = -1;
    TerminalPen pen;
    if (!out.Monochrome && out.BackColourErase) {
      pen = CommonBlankPen(screen);
      fill.Pen.Bg = pen.Bg;
    } else if (!out.Monochrome) {
      fill.Pen.Bg = kNoBackground;
      // The first glyph's colour comes with it, in the same SGR.
      for (const Cell& cell : screen.Cells) {
        const CellLook look = LookOf(cell, false);
        if (look.Plain) continue;
        pen.Fg = look.Pen.Fg;
        break;
      }
    }
    start.PenKnown = false;
    LeaveLineDrawing(bytes, out);
    start.LineDrawing = false;
    SetPen(bytes, start, pen);
    bytes += "\x1b[2J";
    out.ShownFg.fill(static_cast<int8_t>(out.BackColourErase ? pen.Fg : -1));
  }
  const FrameWriter writer(screen, out, out.Synced ? nullptr : &fill, start);

  FrameWriter::Options options;
  if (screen.CursorShape != CursorShape::Hidden) {
    options.CursorCol = screen.CursorCol;
    options.CursorRow = screen.CursorRow;
  }
  // The other orders only where they can differ: a change on the cursor's
  // row from the cursor on, a cursor to show.
  FrameWriter probe = writer;
  probe.SetOptions(options);
  const bool cursor_cell = start.At(start.Col, start.Row) && probe.RowChanged(start.Row, start.Col, kScreenCols);
  std::optional<FrameWriter> best;
  // Led to the cursor first only where nothing changes on its way there.
  const bool lead_apart = start.Known() && !start.Pending && start.Row == options.CursorRow &&
                          start.Col < options.CursorCol && !probe.RowChanged(start.Row, start.Col, options.CursorCol);
  for (bool cursor_first : {false, true}) {
    for (int save = 0; save < 3; ++save) {
      if ((save > 0 && options.CursorRow == 0) || (cursor_first && !cursor_cell) || (save == 2 && !lead_apart))
        continue;
      FrameWriter plan = writer;
      options.Save = save > 0;
      plan.SetOptions(options);
      WriteChanges(plan, cursor_first, save == 2);
      if (!best || Better(plan, *best, screen)) best.emplace(std::move(plan));
    }
  }
  bytes += best->Bytes();
  out.Cursor = best->State();
  for (const auto& [index, fg] : best->Foregrounds()) out.ShownFg[index] = fg;
  out.Shown.Cells = screen.Cells;
  out.Synced = true;

  if (screen.CursorShape == CursorShape::Hidden) {
    SetCursorVisible(bytes, out, false);
  } else {
    SetCursorStyle(bytes, out, screen.CursorShape);
    SetCursorVisible(bytes, out, true);
  }
  return bytes;
}

std::string EncodeSizeRequest(TerminalOutput& out, int cols, int rows) {
  const std::string need = std::to_string(kScreenCols) + " x " + std::to_string(kScreenRows);
  const std::string have = std::to_string(cols) + " x " + std::to_string(rows);
  // The longest form that fits; the shortest one cut to the width.
  // Keys do nothing meanwhile (the backend refuses them): the user is told why.
  const std::string forms[] = {
      "Inkpost needs a terminal of at least " + need + " - this one is " + have +
          ". Please enlarge it; until then keys only beep.",
      "Inkpost needs " + need + ", this is " + have + ": enlarge it; keys only beep.",
      "Please enlarge the terminal to " + need + "; keys only beep.",
      "Please enlarge the terminal to " + need + ".",
  };
  std::string text;
  for (const std::string& form : forms) {
    text = form;
    if (static_cast<int>(text.size()) <= cols) break;
  }
  if (static_cast<int>(text.size()) > cols) text.resize(cols > 0 ? static_cast<size_t>(cols) : 0);

  std::string bytes;
  Clear(bytes, out);
  if (!text.empty() && rows > 0) {
    MoveCursor(bytes, out.Cursor, (cols - static_cast<int>(text.size())) / 2 + 1, (rows + 1) / 2);
    bytes += text;
  }
  bytes += "\x1b[?25l";
  ForgetTerminal(out);
  return bytes;
}

}  // namespace ui
