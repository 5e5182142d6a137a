#include "ui/text_format.h"

#include <cstdint>

#include "ui/cp437.h"

namespace ui {
namespace {

constexpr char kEnd = 26;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool Ascii(char ch) { return static_cast<uint8_t>(ch) < 0x80; }

// Whether the text is valid UTF-8 and whether it holds a byte above 127.
void ScanUtf8(std::string_view text, bool& valid, bool& high) {
  valid = true;
  high = false;
  char32_t cp = 0;
  for (size_t i = 0; i < text.size();) {
    if (Ascii(text[i])) {
      ++i;
      continue;
    }
    high = true;
    if (!NextUtf8(text, i, cp)) {
      valid = false;
      return;
    }
  }
}

// Whether text with LF ends has its last LF as the end of its last line
// rather than as a line end before an empty line: not for a text of that
// LF alone, which would be saved as nothing. An empty text has no last line
// left open, so what is typed into it ends in LF.
bool HasFinalNewline(std::string_view body) { return body.empty() || (body.size() > 1 && body.back() == '\n'); }

// The line and the column (in characters where utf8), both from 1, of the
// place just after text.
void PlaceAfter(std::string_view text, bool utf8, size_t& line, size_t& column) {
  line = 1;
  size_t from = 0;
  for (size_t lf = 0; (lf = text.find('\n', lf)) != std::string_view::npos; from = ++lf) ++line;
  column = 1;
  for (size_t i = from; i < text.size(); ++i)
    if (!utf8 || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) ++column;
}

// Appends text with each LF as CR LF.
void AppendWithCrLf(std::string& out, std::string_view text) {
  for (size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1)) {
    out.append(text.substr(0, lf));
    out.append("\r\n");
  }
  out.append(text);
}

}  // namespace

TextFileFormat DetectTextFormat(std::string_view bytes) {
  TextFileFormat format;
  const size_t end = bytes.find(kEnd);
  const std::string_view text = bytes.substr(0, end);
  format.EndMark = end != std::string_view::npos;
  bool valid = false, high = false;
  ScanUtf8(text, valid, high);
  // A file of one line tells its line ends by the end mark: the PC format
  // always has one, a letter written as UTF-8 with LF never.
  const bool lf = text.find('\n') != std::string_view::npos;
  format.LfEnds = text.find("\r\n") == std::string_view::npos && (lf || (valid && !format.EndMark));
  // ASCII is both; with LF ends it comes from the Linux side, where what is
  // typed into it later belongs in UTF-8.
  format.Utf8 = valid && (high || format.LfEnds);
  format.ByteOrderMark = format.Utf8 && text.starts_with(kBom);
  format.FinalNewline = format.LfEnds && HasFinalNewline(text.substr(format.ByteOrderMark ? kBom.size() : 0));
  return format;
}

DecodedText DecodeTextFile(std::string_view bytes) { return DecodeTextFile(bytes, DetectTextFormat(bytes)); }

DecodedText DecodeTextFile(std::string_view bytes, const TextFileFormat& format) {
  DecodedText decoded;
  const size_t end = bytes.find(kEnd);
  std::string_view text = bytes.substr(0, end);
  const std::string_view tail = end == std::string_view::npos ? std::string_view() : bytes.substr(end);
  decoded.Format = format;
  decoded.Format.EndMark = !tail.empty();
  decoded.Format.ByteOrderMark = format.Utf8 && text.starts_with(kBom);
  if (decoded.Format.ByteOrderMark) text.remove_prefix(kBom.size());
  // Anything after the end mark of a Linux file is its text too, which a
  // load could not hold nor a save keep: refused, where the PC format's
  // rule drops it.
  if ((format.Utf8 || format.LfEnds) && tail.size() > 1) {
    decoded.TextAfterEnd = true;
    PlaceAfter(text, format.Utf8, decoded.Line, decoded.Column);
  }
  decoded.Format.FinalNewline = format.LfEnds && format.FinalNewline && HasFinalNewline(text);
  if (decoded.Format.FinalNewline && !text.empty()) text.remove_suffix(1);

  std::string& out = decoded.Text;
  out.reserve(text.size() + tail.size());
  if (!format.Utf8) {
    if (decoded.TextAfterEnd) return decoded;
    if (format.LfEnds) AppendWithCrLf(out, text);
    else out.append(text);
    out.append(tail);
    return decoded;
  }
  size_t line = 1, column = 0;
  for (size_t i = 0; i < text.size();) {
    ++column;
    if (Ascii(text[i])) {
      // ASCII stays itself, control codes included, as in the PC format.
      const char ch = text[i++];
      if (ch == '\n') {
        if (format.LfEnds) out += '\r';
        ++line;
        column = 0;
      }
      out += ch;
      continue;
    }
    char32_t cp = 0xFFFD;
    if (!NextUtf8(text, i, cp)) ++i;
    const std::string_view pc = TextCharToCp437(cp);
    const bool own = pc.size() == 1 && static_cast<uint8_t>(pc[0]) >= 0x80;
    // Plain forms are printable ASCII. The house sign the PC set shows at
    // 127 is no text: 127 is DEL in UTF-8, so it could not be saved back.
    bool plain = !pc.empty() && !own;
    for (char ch : pc) plain = plain && ch >= 0x20 && ch < 0x7F;
    if (!own && !plain) {
      decoded.Lacking = cp;
      decoded.TextAfterEnd = false;
      decoded.Line = line;
      decoded.Column = column;
      out.clear();
      return decoded;
    }
    if (plain) ++decoded.Plained;
    out.append(pc);
  }
  // A character the PC set lacks comes before the end mark in the file, and
  // is told first.
  if (decoded.TextAfterEnd) {
    out.clear();
    return decoded;
  }
  out.append(tail);
  return decoded;
}

std::string EncodeTextFile(std::string_view text, const TextFileFormat& format) {
  std::string out;
  out.reserve(text.size() + text.size() / 4 + 4);
  if (format.Utf8 && format.ByteOrderMark) out.append(kBom);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (format.LfEnds && byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (!format.Utf8 || byte < 0x80) {
      out += static_cast<char>(byte);
    } else {
      // 255 shows as a blank but is the PC set's no-break space.
      AppendUtf8(out, byte == 0xFF ? char32_t{0xA0} : Cp437ToUnicode(byte));
    }
  }
  if (format.LfEnds && format.FinalNewline && !text.empty()) out += '\n';
  if (format.EndMark) out += kEnd;
  return out;
}

}  // namespace ui
