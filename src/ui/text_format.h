// The two formats a letter file comes in, and the conversions between a
// file's bytes and the editor's PC text (CP437 bytes, CR LF line ends).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// How a file holds its text. The editor's text is PC text whatever the file.
struct TextFileFormat {
  bool Utf8 = false;           // characters in UTF-8 instead of the PC character set
  bool LfEnds = false;         // lines end in LF alone instead of CR LF
  bool EndMark = true;         // the text is followed by the end mark 26
  bool ByteOrderMark = false;  // UTF-8 that starts with U+FEFF, kept for the save
  // LF ends: the last line ends in LF too, as Linux programs write it. The
  // editor shows no empty line after it; a save of any text puts it back.
  bool FinalNewline = false;
  bool operator==(const TextFileFormat&) const = default;
};
// The PC format: CP437, CR LF, an end mark.
inline constexpr TextFileFormat kPcFormat{};
// The format of Linux programs: UTF-8, LF after every line, no end mark.
inline constexpr TextFileFormat kUnixFormat{.Utf8 = true, .LfEnds = true, .EndMark = false, .FinalNewline = true};

// A file's bytes as PC text.
struct DecodedText {
  // The text up to the file's first 26 in PC text (without the LF of
  // FinalNewline), then the bytes from that 26 on as they are (the editor's
  // text ends there; in the PC format the rest is never shown nor saved).
  std::string Text;
  TextFileFormat Format;
  // Typographic marks that became their plain forms (’ as ', … as ...):
  // the file cannot come back byte for byte.
  size_t Plained = 0;
  // A character the PC set lacks, not 0: the text cannot be loaded. Its line
  // and column (in characters), both from 1.
  char32_t Lacking = 0;
  // UTF-8 or LF ends with more after the first 26 than that 26 alone: the
  // text cannot be loaded, as its save would drop the rest. Line and Column
  // are the 26's.
  bool TextAfterEnd = false;
  size_t Line = 0;
  size_t Column = 0;
};

// The format of a file, judged by its text, the bytes before its first 26:
// UTF-8 when the text is valid UTF-8 and holds a byte above 127, or is
// ASCII with LF line ends; LF ends when the text holds no CR LF but LF, or
// is valid UTF-8 of one line with no end mark after it (as a one-line
// letter in UTF-8 is saved); the end mark when the file holds a 26; the
// byte order mark when UTF-8 text starts with one; the final newline when
// text with LF ends ends in LF, or is empty (but not a text of that LF
// alone, which would be saved as nothing). Anything else is the PC format.
TextFileFormat DetectTextFormat(std::string_view bytes);

// A file's bytes as PC text, read in the format detected.
// Control bytes (below 32, and 127) are kept as they are in either format.
// Text after the first 26 is refused (TextAfterEnd) in UTF-8 or with LF
// ends; the PC format's text ends at that 26, as under DOS.
DecodedText DecodeTextFile(std::string_view bytes);
// The same in a format known beforehand (a file the program wrote itself);
// the end mark and the byte order mark are taken as found. UTF-8 that is
// none stands as U+FFFD, a character the PC set lacks. The final newline
// is taken off only where the format has one, so that the text read back
// saves as the file was.
DecodedText DecodeTextFile(std::string_view bytes, const TextFileFormat& format);

// PC text (without its end mark) as the bytes of a file in format; with
// FinalNewline, a text that is not empty gets an LF after its last line.
std::string EncodeTextFile(std::string_view text, const TextFileFormat& format);

}  // namespace ui
