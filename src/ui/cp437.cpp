/*
 * Converts between the PC's CP437 bytes and Unicode, in both directions and by way of UTF-8. One
 * glyph table drives it all: reading it by byte gives the code point, and a sorted copy built from
 * it at compile time answers the reverse question by binary search. The UTF-8 reader and writer
 * work on single code points, and the two name converters at the end loop over them. All tables
 * are constant, so no call depends on an earlier one.
 */
#include "ui/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace ui {
namespace {

// Indexed by byte value, so the order of the entries is the mapping. Bytes below 0x20 give their
// screen symbols, not control codes, and 0x00 and 0xFF both give a blank.
constexpr std::array<char16_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x0020,
};

// Sorted (code point, byte) pairs for the reverse lookup of 0x20-0xFE.
struct ReverseTable {
  std::array<std::pair<char32_t, uint8_t>, 0xFF - 0x20> Entries{};
  constexpr ReverseTable() {
    // 0xFF stays out because its blank is already given by 0x20. The symbols of bytes below 0x20
    // stay out too, so U+00A7 (byte 0x15) has no reverse entry.
    for (int b = 0x20; b < 0xFF; ++b) Entries[b - 0x20] = {kGlyphs[b], static_cast<uint8_t>(b)};
    std::sort(Entries.begin(), Entries.end());
  }
};
constexpr ReverseTable kReverse;

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

// Letters whose capital CP437 lacks come back unchanged, such as 0x85 (a grave).
uint8_t UpperCaseCp437(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 'a' + 'A');
  switch (ch) {
    case 0x81: return 0x9A;  // u umlaut
    case 0x82: return 0x90;  // e acute
    case 0x84: return 0x8E;  // a umlaut
    case 0x86: return 0x8F;  // a ring
    case 0x87: return 0x80;  // c cedilla
    case 0x91: return 0x92;  // ae
    case 0x94: return 0x99;  // o umlaut
    case 0xA4: return 0xA5;  // n tilde
    default: return ch;
  }
}

std::optional<uint8_t> UnicodeToCp437(char32_t code_point) {
  const auto& e = kReverse.Entries;
  // Pairs compare by code point first, so a probe with byte 0 lands on the code point's own entry
  // if there is one: U+00E9 finds 0x82.
  auto it = std::lower_bound(e.begin(), e.end(), std::pair<char32_t, uint8_t>{code_point, 0});
  if (it != e.end() && it->first == code_point) return it->second;
  return std::nullopt;
}

namespace {

// Every byte, for views of one character.
struct AllBytes {
  // Static storage, so that a one-character view returned to a caller stays valid after the call.
  std::array<char, 256> Bytes{};
  constexpr AllBytes() {
    for (int b = 0; b < 256; ++b) Bytes[static_cast<size_t>(b)] = static_cast<char>(b);
  }
};
constexpr AllBytes kAllBytes;

// Marks CP437 lacks and the plain text that stands for them, sorted.
struct PlainForm {
  char32_t CodePoint;
  std::string_view Text;
};
constexpr PlainForm kPlainForms[] = {
    {0x00A0, " "},    // no-break space
    {0x02BC, "'"},    // modifier letter apostrophe
    {0x2013, "-"},    // en dash
    {0x2014, "--"},   // em dash
    {0x2018, "'"},    // left single quotation mark
    {0x2019, "'"},    // right single quotation mark, the apostrophe of typeset text
    {0x201C, "\""},   // left double quotation mark
    {0x201D, "\""},   // right double quotation mark
    {0x201E, "\""},   // double low-9 quotation mark
    {0x2026, "..."},  // horizontal ellipsis
};

}  // namespace

// The result may be empty (nothing can stand for the character) or longer than one byte: U+2026
// gives three dots. An exact CP437 byte wins over a plain form.
std::string_view TextCharToCp437(char32_t code_point) {
  if (code_point < 0x20 || code_point == 0x7F) return {};
  if (auto byte = UnicodeToCp437(code_point)) return std::string_view(&kAllBytes.Bytes[*byte], 1);
  // A new row must keep the table in code point order, or this search can miss entries.
  const auto it = std::lower_bound(std::begin(kPlainForms), std::end(kPlainForms), code_point,
                                   [](const PlainForm& form, char32_t cp) { return form.CodePoint < cp; });
  if (it != std::end(kPlainForms) && it->CodePoint == code_point) return it->Text;
  return {};
}

// The caller ensures i < text.size(). On success i moves past the character; on false both i and
// code_point keep their values.
bool NextUtf8(std::string_view text, size_t& i, char32_t& code_point) {
  const auto byte = [text](size_t at) { return static_cast<uint8_t>(text[at]); };
  const uint8_t lead = byte(i);
  // Length 0 marks a byte that cannot start a character: a continuation byte (0x80 to 0xBF) or
  // 0xF8 and above.
  const size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
  if (length == 0 || i + length > text.size()) return false;
  // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2 to 4. For C3
  // A9, 0xC3 gives 3, then 3 << 6 | 0x29 is 0xE9.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // Smallest value each length may carry, indexed by length; it refuses overlong forms such as C0
  // 80, which decodes to 0.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  i += length;
  code_point = value;
  return true;
}

// The code point is not checked here. U+2500 takes the three-byte branch and becomes E2 94 80.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// One byte per code point, with '?' for those CP437 lacks, so such a name cannot be turned back.
// Plain forms are not used: an em dash also shows as '?'.
std::string HostNameToScreen(std::string_view name) {
  std::string shown;
  for (size_t i = 0; i < name.size();) {
    char32_t code_point = 0;
    // One malformed sequence anywhere drops what was converted so far and returns the whole name's
    // bytes as they are.
    if (!NextUtf8(name, i, code_point)) return std::string(name);
    // Codes below 0x80 bypass the lookup, which has no entry for control codes or 0x7F and would
    // turn them into '?'.
    const std::optional<uint8_t> pc =
        code_point < 0x80 ? std::optional<uint8_t>(static_cast<uint8_t>(code_point)) : UnicodeToCp437(code_point);
    shown += pc ? static_cast<char>(*pc) : '?';
  }
  return shown;
}

std::string ScreenNameToHost(std::string_view text) {
  std::string host;
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below as ASCII
    // without this cast.
    const auto byte = static_cast<uint8_t>(ch);
    // Below 128 the two agree, control bytes included.
    if (byte < 0x80) host += ch;
    else AppendUtf8(host, Cp437ToUnicode(byte));
  }
  return host;
}

}  // namespace ui
