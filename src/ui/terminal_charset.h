// What a terminal in a locale other than UTF-8 can show and sends: the PC
// characters written as the locale's own letters, the terminal's
// line-drawing set (terminfo's acsc) or a plain ASCII stand-in, one byte and
// one cell each; and the bytes it sends as code points. Built once at start;
// the encoder and the key decoder only read the tables.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// terminfo's strings for the line-drawing set; empty where it has none.
struct TerminalLineDrawing {
  std::string Acsc;    // pairs: the VT100 character, then what this terminal takes for it
  std::string Enter;   // smacs
  std::string Exit;    // rmacs
  std::string Enable;  // enacs, sent once when the terminal is taken over
};

// How each PC character is written on such a terminal.
struct TerminalCharset {
  std::array<uint8_t, 256> Bytes{};     // the byte written for each CP437 byte
  std::array<bool, 256> LineDrawing{};  // ... inside the line-drawing set
  std::string EnterLineDrawing;         // empty when nothing is drawn with it
  std::string ExitLineDrawing;
  std::string EnableLineDrawing;
  bool UsesLineDrawing() const { return !EnterLineDrawing.empty(); }
};

// The character set of the locale the environment names for LC_CTYPE
// (LC_ALL, LC_CTYPE, LANG), as nl_langinfo(CODESET) gives it: found without
// changing the program's own locale. A locale that is not installed counts
// as C, unless its name says UTF-8 (the terminal is then UTF-8 all the same).
std::string EnvironmentCodeset();

// Whether a codeset name is UTF-8 ("UTF-8", "utf8").
bool IsUtf8Codeset(std::string_view codeset);

// Whether a codeset has one byte for every character (ISO-8859-x, KOI8-R),
// as iconv knows it; false for multi-byte sets (EUC-JP, GB18030) and for
// names iconv does not know.
bool IsSingleByteCodeset(std::string_view codeset);

// A terminfo string without its padding ("$<2>", "$<5*/>"): the delays
// that ncurses' tputs would wait out are never written as text.
std::string WithoutPadding(std::string_view capability);

// The table for a codeset other than UTF-8 and a terminal's line-drawing
// set. ASCII stays itself; then the codeset's own character where it has it
// (multi-byte sets count as ASCII here), then the line-drawing character
// where the terminal's acsc lists one (double lines as single ones where it
// lists no double), then an ASCII stand-in. Only printable ASCII or the
// codeset's own printable bytes are ever written.
TerminalCharset BuildTerminalCharset(std::string_view codeset, const TerminalLineDrawing& line_drawing);

// The code point of each byte 0x80-0xFF a terminal in a single-byte codeset
// sends (index byte - 0x80); 0 where the byte is no character (C1 control
// codes, bytes the set lacks, any byte of ASCII or a multi-byte set).
using HighByteChars = std::array<char32_t, 128>;
HighByteChars BuildHighByteChars(std::string_view codeset);

}  // namespace ui
