// A virtual terminal that reads the encoder's bytes back, for the tests and
// the fuzz target of the encoder: what it shows must be exactly the screen.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/cp437.h"
#include "ui/screen.h"
#include "ui/terminal_output.h"

namespace ui {

// A small terminal that understands exactly what the encoder may send and
// records anything else as an error. It behaves as xterm does: writing the
// last column leaves the cursor there with a wrap pending (the next glyph
// goes to the next row, CR and absolute moves clear it); erases fill with
// the pen's colours only with bce, else with the default ones; ESC 7 and
// ESC 8 save and restore the cursor with the pen. A move whose result differs
// between terminals (relative ones, LF or BS while the wrap is pending) and a
// line feed on the last row (it scrolls) are errors.
//
// Outside UTF-8 (Charset set: what the encoder is given) it reads one byte a
// character, ISO-8859-1 above 127 or, for an ASCII terminal, an error there;
// and the VT100's line-drawing set, designated with ESC ( 0 or ESC ) 0 and
// shifted in with SO, out with SI (ESC 7 saves that state too, as in xterm).
struct VirtualTerminal {
  struct Glyph {
    char32_t Ch = U' ';
    TerminalPen Pen;
  };
  int Width, Height;
  bool Bce;
  std::vector<Glyph> Cells;
  int Col = 1, Row = 1;
  bool WrapPending = false;
  TerminalPen Pen;
  // G0 and G1 hold the line-drawing set; G1 shifted in.
  struct Sets {
    bool G0Lines = false, G1Lines = false, ShiftedOut = false;
    bool Lines() const { return ShiftedOut ? G1Lines : G0Lines; }
  } Set;
  struct Saved {
    int Col = 1, Row = 1;
    bool WrapPending = false;
    TerminalPen Pen;
    Sets Set;
  } Save;
  const TerminalCharset* Charset = nullptr;  // null: UTF-8
  bool Latin1 = false;                       // else ASCII, outside UTF-8
  bool CursorVisible = true;
  int CursorStyle = 0;  // the DECSCUSR number
  std::string Errors;

  VirtualTerminal(int w, int h, bool bce = false) : Width(w), Height(h), Bce(bce), Cells(static_cast<size_t>(w * h)) {}

  Glyph& At(int c, int r) { return Cells[static_cast<size_t>((r - 1) * Width + c - 1)]; }

  // What a byte shows inside the line-drawing set (as xterm and tmux draw it).
  static char32_t LineGlyph(unsigned char b) {
    static constexpr std::string_view kNames = "+,-.0`afghijklmnopqrstuvwxyz{|}~";
    static constexpr char32_t kGlyphs[] = U"→←↑↓█◆▒°±░☃┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·";
    const size_t at = kNames.find(static_cast<char>(b));
    return at == std::string_view::npos ? b : kGlyphs[at];
  }

  // What a terminal in the charset's locale shows for a byte, inside the
  // line-drawing set or not.
  static char32_t ByteGlyph(unsigned char b, bool lines) { return lines && b < 0x80 ? LineGlyph(b) : b; }
  // xterm's erase keeps the pen's foreground too, which the cursor takes.
  Glyph Erased() const {
    Glyph g;
    if (Bce) {
      g.Pen.Fg = Pen.Fg;
      g.Pen.Bg = Pen.Bg;
    }
    return g;
  }

  void Put(char32_t ch) {
    if (WrapPending) {
      Col = 1;
      ++Row;
      WrapPending = false;
    }
    if (Row > Height) {
      Errors += "scrolled; ";
      Row = Height;
    }
    At(Col, Row) = Glyph{ch, Pen};
    if (Col == Width) {
      WrapPending = true;
    } else {
      ++Col;
    }
  }

  void Sgr(const std::vector<int>& codes) {
    for (int code : codes) {
      if (code == 0) Pen = TerminalPen{};
      else if (code == 1) Pen.Bold = true;
      else if (code == 22) Pen.Bold = false;
      else if (code == 4) Pen.Underline = true;
      else if (code == 24) Pen.Underline = false;
      else if (code == 5) Pen.Blink = true;
      else if (code == 25) Pen.Blink = false;
      else if (code == 7) Pen.Reverse = true;
      else if (code == 27) Pen.Reverse = false;
      else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) Pen.Fg = code;
      else if (code == 39) Pen.Fg = -1;
      else if (code >= 40 && code <= 47) Pen.Bg = code;
      else if (code == 49) Pen.Bg = -1;
      else Errors += "SGR " + std::to_string(code) + "; ";
    }
  }

  // A relative move: where terminals differ with a wrap pending.
  void Relative(const char* what, int dc, int dr) {
    if (WrapPending) Errors += std::string(what) + " with the wrap pending; ";
    Col = std::clamp(Col + dc, 1, Width);
    Row = std::clamp(Row + dr, 1, Height);
    WrapPending = false;
  }

  void Control(unsigned char b) {
    if (b == 0x0E || b == 0x0F) {
      if (!Charset) Errors += "shift in UTF-8; ";
      Set.ShiftedOut = b == 0x0E;
    } else if (b == '\r') {
      Col = 1;
      WrapPending = false;
    } else if (b == '\n') {
      if (Row == Height) Errors += "scrolled; ";
      Relative("LF", 0, 1);
    } else if (b == '\b') {
      Relative("BS", -1, 0);
    } else {
      Errors += "control byte " + std::to_string(b) + "; ";
    }
  }

  void Csi(std::string_view params, char final) {
    std::string marker, intermediate;
    std::vector<int> numbers;
    std::string number;
    for (char c : params) {
      if (c >= '0' && c <= '9') {
        number += c;
      } else if (c == ';') {
        numbers.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else if (c == '?') {
        marker += c;
      } else {
        intermediate += c;
      }
    }
    if (!number.empty() || !numbers.empty()) numbers.push_back(number.empty() ? 0 : std::stoi(number));
    auto arg = [&](size_t i, int fallback) { return i < numbers.size() && numbers[i] ? numbers[i] : fallback; };
    std::string key = marker + intermediate + final;
    if (key == "H") {
      Row = std::min(arg(0, 1), Height);
      Col = std::min(arg(1, 1), Width);
      WrapPending = false;
    } else if (key == "G" || key == "`") {
      Col = std::min(arg(0, 1), Width);
      WrapPending = false;
    } else if (key == "A") {
      Relative("CUU", 0, -arg(0, 1));
    } else if (key == "B") {
      Relative("CUD", 0, arg(0, 1));
    } else if (key == "C") {
      Relative("CUF", arg(0, 1), 0);
    } else if (key == "D") {
      Relative("CUB", -arg(0, 1), 0);
    } else if (key == "K" && arg(0, 0) == 0) {
      for (int c = Col; c <= Width; ++c) At(c, Row) = Erased();
      WrapPending = false;
    } else if (key == "X") {
      for (int c = Col; c < Col + arg(0, 1) && c <= Width; ++c) At(c, Row) = Erased();
      WrapPending = false;
    } else if (key == "J" && arg(0, 0) == 2) {
      for (Glyph& g : Cells) g = Erased();
    } else if (key == "m") {
      Sgr(numbers.empty() ? std::vector<int>{0} : numbers);
    } else if ((key == "?h" || key == "?l") && arg(0, 0) == 25) {
      CursorVisible = final == 'h';
    } else if (key == " q") {
      CursorStyle = arg(0, 0);
    } else {
      Errors += "CSI " + std::string(params) + final + "; ";
    }
  }

  void Feed(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        if (i + 1 < bytes.size() && (bytes[i + 1] == '7' || bytes[i + 1] == '8')) {
          if (bytes[i + 1] == '7') {
            Save = Saved{Col, Row, WrapPending, Pen, Set};
          } else {
            Col = Save.Col;
            Row = Save.Row;
            WrapPending = Save.WrapPending;
            Pen = Save.Pen;
            Set = Save.Set;
          }
          i += 2;
          continue;
        }
        if (i + 2 < bytes.size() && (bytes[i + 1] == '(' || bytes[i + 1] == ')') &&
            (bytes[i + 2] == '0' || bytes[i + 2] == 'B')) {
          if (!Charset) Errors += "character set designated in UTF-8; ";
          (bytes[i + 1] == '(' ? Set.G0Lines : Set.G1Lines) = bytes[i + 2] == '0';
          i += 3;
          continue;
        }
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
          Errors += "lone ESC; ";
          ++i;
          continue;
        }
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        if (j >= bytes.size()) {
          Errors += "unfinished CSI; ";
          return;
        }
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b < 0x20 || b == 0x7F) {
        Control(b);
        ++i;
      } else if (Charset) {
        if (b >= 0x80 && !(Latin1 && b >= 0xA0)) Errors += "byte " + std::to_string(b) + "; ";
        Put(ByteGlyph(b, Set.Lines()));
        ++i;
      } else {
        int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        Put(cp);
        i += static_cast<size_t>(length);
      }
    }
  }
};

// What a glyph shows: where its character does not show (a blank, or a
// colour on itself) and nothing else marks it, only its background.
inline VirtualTerminal::Glyph Appearance(VirtualTerminal::Glyph g) {
  const bool hidden = g.Ch == U' ' || (g.Pen.Fg >= 30 && g.Pen.Fg <= 37 && g.Pen.Bg == g.Pen.Fg + 10);
  if (!hidden) return g;
  g.Ch = U' ';
  if (g.Pen.Reverse || g.Pen.Underline) return g;
  return VirtualTerminal::Glyph{U' ', TerminalPen{-1, g.Pen.Bg}};
}

inline constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// What a cell must look like, straight from the rules: 16 colours with blink,
// or a monochrome monitor's reverse, underline, bold, blank and blink; its
// glyph as the charset writes it, if one is given.
inline VirtualTerminal::Glyph Expected(const Cell& cell, bool monochrome, const TerminalCharset* charset = nullptr) {
  VirtualTerminal::Glyph g{Cp437ToUnicode(cell.Ch), {}};
  if (charset) g.Ch = VirtualTerminal::ByteGlyph(charset->Bytes[cell.Ch], charset->LineDrawing[cell.Ch]);
  int fg = cell.Attr & 0x0F, bg = (cell.Attr >> 4) & 7;
  g.Pen.Blink = (cell.Attr & 0x80) != 0;
  if (!monochrome) {
    g.Pen.Fg = (fg & 8 ? 90 : 30) + kAnsi[static_cast<size_t>(fg & 7)];
    g.Pen.Bg = 40 + kAnsi[static_cast<size_t>(bg)];
    return g;
  }
  if ((fg & 7) == 0 && bg == 0) return VirtualTerminal::Glyph{U' ', {}};
  g.Pen.Reverse = bg != 0;
  g.Pen.Underline = bg == 0 && (fg & 7) == 1;
  g.Pen.Bold = (fg & 8) != 0;
  return g;
}

// What the terminal shows that differs from the screen (its first few
// cells), any sequence it did not understand and a wrong cursor; empty when
// it shows exactly the screen.
inline std::string ScreenDifferences(VirtualTerminal& vt, const Screen& screen, bool monochrome) {
  std::string report = vt.Errors;
  int wrong = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      const VirtualTerminal::Glyph want = Appearance(Expected(screen.At(c, r), monochrome, vt.Charset));
      const VirtualTerminal::Glyph got = Appearance(vt.At(c, r));
      if ((got.Ch != want.Ch || !(got.Pen == want.Pen)) && ++wrong <= 3)
        report += "cell " + std::to_string(c) + "," + std::to_string(r) + ": char " +
                  std::to_string(static_cast<uint32_t>(got.Ch)) + " want " +
                  std::to_string(static_cast<uint32_t>(want.Ch)) + ", fg " + std::to_string(got.Pen.Fg) + " want " +
                  std::to_string(want.Pen.Fg) + ", bg " + std::to_string(got.Pen.Bg) + " want " +
                  std::to_string(want.Pen.Bg) + "; ";
    }
  }
  // A frame never leaves the terminal in the line-drawing set.
  if (vt.Set.Lines()) report += "left in the line-drawing set; ";
  const bool visible = screen.CursorShape != CursorShape::Hidden;
  if (vt.CursorVisible != visible) report += visible ? "cursor hidden; " : "cursor shown; ";
  if (visible) {
    if (vt.Col != screen.CursorCol || vt.Row != screen.CursorRow)
      report += "cursor at " + std::to_string(vt.Col) + "," + std::to_string(vt.Row) + "; ";
    // The cursor takes the colour of the character under it, shown or not.
    if (vt.Col <= vt.Width && vt.Row <= vt.Height) {
      const int fg = vt.At(vt.Col, vt.Row).Pen.Fg;
      const int want = Expected(screen.At(screen.CursorCol, screen.CursorRow), monochrome).Pen.Fg;
      if (fg != want) report += "cursor on foreground " + std::to_string(fg) + " want " + std::to_string(want) + "; ";
    }
    const bool large = screen.CursorShape == CursorShape::Block || screen.CursorShape == CursorShape::Thick;
    if (vt.CursorStyle != (large ? 1 : 3)) report += "cursor style " + std::to_string(vt.CursorStyle) + "; ";
  }
  return report;
}

}  // namespace ui
