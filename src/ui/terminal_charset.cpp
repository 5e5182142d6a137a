#include "ui/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "ui/cp437.h"

namespace ui {
namespace {

// What stands for each PC character where neither the codeset nor the
// line-drawing set has it: one printable ASCII character, so every cell
// stays one cell wide. Accented letters lose their accent; other letters
// and signs without a plain form are '?'.
constexpr std::string_view kAsciiStandIn =
    " oo*****#o#*****"
    "><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~#"
    "CueaaaaceeeiiiAA"
    "E??ooouuyOUc?Y?f"
    "aiounNao?--?\?!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "????????????????"
    "=?><?\?/~o..?n2# ";
static_assert(kAsciiStandIn.size() == 256);

// The VT100 line-drawing characters (terminfo's acsc names) that draw a
// glyph, the best first: double lines fall back to single ones, the
// triangles to arrows, the lighter shades to the checkerboard.
struct AcsGlyph {
  char32_t CodePoint;
  std::string_view Names;
};
constexpr AcsGlyph kAcsGlyphs[] = {
    {U'─', "q"},  {U'│', "x"},  {U'┌', "l"},  {U'┐', "k"},  {U'└', "m"},  {U'┘', "j"},  {U'├', "t"},  {U'┤', "u"},
    {U'┬', "w"},  {U'┴', "v"},  {U'┼', "n"},  {U'═', "Rq"}, {U'║', "Yx"}, {U'╔', "Cl"}, {U'╗', "Bk"}, {U'╚', "Dm"},
    {U'╝', "Aj"}, {U'╠', "Ft"}, {U'╣', "Gu"}, {U'╦', "Iw"}, {U'╩', "Hv"}, {U'╬', "En"}, {U'╒', "l"},  {U'╓', "l"},
    {U'╕', "k"},  {U'╖', "k"},  {U'╘', "m"},  {U'╙', "m"},  {U'╛', "j"},  {U'╜', "j"},  {U'╞', "t"},  {U'╟', "t"},
    {U'╡', "u"},  {U'╢', "u"},  {U'╤', "w"},  {U'╥', "w"},  {U'╧', "v"},  {U'╨', "v"},  {U'╪', "n"},  {U'╫', "n"},
    {U'░', "ha"}, {U'▒', "a"},  {U'▓', "a"},  {U'█', "0"},  {U'♦', "`"},  {U'°', "f"},  {U'±', "g"},  {U'·', "~"},
    {U'∙', "~"},  {U'•', "~"},  {U'≤', "y"},  {U'≥', "z"},  {U'π', "{"},  {U'£', "}"},  {U'←', ","},  {U'◄', ","},
    {U'→', "+"},  {U'►', "+"},  {U'↑', "-"},  {U'▲', "-"},  {U'↓', "."},  {U'▼', "."},
};

bool Printable(uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

// iconv between one codeset and UTF-32LE, closed at the end.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts in whole; errno tells why not.
  std::optional<std::string> Convert(std::string_view in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string source(in);
    char out[16];
    char* in_ptr = source.data();
    size_t in_left = source.size();
    char* out_ptr = out;
    size_t out_left = sizeof out;
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) return std::nullopt;
    // A stateful codeset's shift back, as a whole character needs.
    if (iconv(cd_, nullptr, nullptr, &out_ptr, &out_left) == static_cast<size_t>(-1)) return std::nullopt;
    return std::string(out, static_cast<size_t>(out_ptr - out));
  }

 private:
  iconv_t cd_;
};

std::string Utf32(char32_t cp) {
  std::string s(4, '\0');
  for (size_t i = 0; i < 4; ++i) s[i] = static_cast<char>((cp >> (8 * i)) & 0xFF);
  return s;
}

char32_t FromUtf32(std::string_view s) {
  char32_t cp = 0;
  for (size_t i = 0; i < 4; ++i) cp |= static_cast<char32_t>(static_cast<uint8_t>(s[i])) << (8 * i);
  return cp;
}

// The codeset named in a locale's name ("de_DE.ISO-8859-1@euro").
std::string_view NamedCodeset(std::string_view locale_name) {
  const size_t dot = locale_name.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view codeset = locale_name.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

}  // namespace

bool IsUtf8Codeset(std::string_view codeset) {
  std::string plain;
  for (char c : codeset)
    if (c != '-' && c != '_') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plain == "utf8";
}

std::string EnvironmentCodeset() {
  if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
  }
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    if (IsUtf8Codeset(NamedCodeset(value))) return "UTF-8";
    break;
  }
  return "ANSI_X3.4-1968";
}

bool IsSingleByteCodeset(std::string_view codeset) {
  if (IsUtf8Codeset(codeset)) return false;
  Converter to_unicode("UTF-32LE", std::string(codeset).c_str());
  if (!to_unicode.ok()) return false;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    // A byte that only starts a character: a multi-byte set.
    if (!to_unicode.Convert(byte) && errno == EINVAL) return false;
  }
  return true;
}

HighByteChars BuildHighByteChars(std::string_view codeset) {
  HighByteChars chars{};
  if (!IsSingleByteCodeset(codeset)) return chars;
  Converter to_unicode("UTF-32LE", std::string(codeset).c_str());
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::optional<std::string> cp = to_unicode.Convert(std::string(1, static_cast<char>(b)));
    if (!cp || cp->size() != 4) continue;
    const char32_t code_point = FromUtf32(*cp);
    // C1 control codes are no text.
    if (code_point >= 0xA0 && code_point <= 0x10FFFF) chars[static_cast<size_t>(b - 0x80)] = code_point;
  }
  return chars;
}

std::string WithoutPadding(std::string_view capability) {
  std::string out;
  size_t i = 0;
  while (i < capability.size()) {
    if (capability.substr(i, 2) == "$<") {
      size_t end = i + 2;
      while (end < capability.size() && (std::isdigit(static_cast<unsigned char>(capability[end])) != 0 ||
                                         capability[end] == '.' || capability[end] == '*' || capability[end] == '/'))
        ++end;
      if (end > i + 2 && end < capability.size() && capability[end] == '>') {
        i = end + 1;
        continue;
      }
    }
    out += capability[i++];
  }
  return out;
}

TerminalCharset BuildTerminalCharset(std::string_view codeset, const TerminalLineDrawing& line_drawing) {
  // What the terminal takes for each VT100 line-drawing character; only
  // printable ASCII, so nothing but what the codeset allows is written.
  std::array<uint8_t, 128> acs{};
  if (!line_drawing.Enter.empty() && !line_drawing.Exit.empty()) {
    for (size_t i = 0; i + 1 < line_drawing.Acsc.size(); i += 2) {
      const auto name = static_cast<uint8_t>(line_drawing.Acsc[i]);
      const auto shown = static_cast<uint8_t>(line_drawing.Acsc[i + 1]);
      if (name < 0x80 && Printable(shown)) acs[name] = shown;
    }
  }
  // All zero for a codeset that is not single-byte.
  const HighByteChars high = BuildHighByteChars(codeset);
  const bool own_letters = high != HighByteChars{};
  Converter from_unicode(std::string(codeset).c_str(), "UTF-32LE");

  TerminalCharset charset;
  bool uses_acs = false;
  for (int b = 0; b < 256; ++b) {
    const auto index = static_cast<size_t>(b);
    const char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
    if (cp < 0x80) {
      charset.Bytes[index] = static_cast<uint8_t>(cp);
      continue;
    }
    if (own_letters && from_unicode.ok()) {
      const std::optional<std::string> own = from_unicode.Convert(Utf32(cp));
      if (own && own->size() == 1) {
        const auto byte = static_cast<uint8_t>((*own)[0]);
        if (byte >= 0x80 && high[byte - 0x80] == cp) {
          charset.Bytes[index] = byte;
          continue;
        }
      }
    }
    std::optional<uint8_t> drawn;
    for (const AcsGlyph& glyph : kAcsGlyphs) {
      if (glyph.CodePoint != cp) continue;
      for (char name : glyph.Names) {
        if (acs[static_cast<uint8_t>(name)]) {
          drawn = acs[static_cast<uint8_t>(name)];
          break;
        }
      }
      break;
    }
    if (drawn) {
      charset.Bytes[index] = *drawn;
      charset.LineDrawing[index] = true;
      uses_acs = true;
      continue;
    }
    charset.Bytes[index] = static_cast<uint8_t>(kAsciiStandIn[index]);
  }
  if (uses_acs) {
    // The padding is a delay for the terminals of old, not bytes to send.
    charset.EnterLineDrawing = WithoutPadding(line_drawing.Enter);
    charset.ExitLineDrawing = WithoutPadding(line_drawing.Exit);
    charset.EnableLineDrawing = WithoutPadding(line_drawing.Enable);
  }
  return charset;
}

}  // namespace ui
