#include "ui/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ui/cp437.h"
#include "ui/keys.h"

namespace ui {
namespace {

constexpr uint8_t kEscByte = 0x1B;

// ---- Results ---------------------------------------------------------------

DecodeResult Key(KeyCode key, size_t consumed) {
  return DecodeResult{DecodeStatus::Key, consumed, InputEvent{key, 0, 0}};
}
DecodeResult Drop(size_t consumed) { return DecodeResult{DecodeStatus::Drop, consumed, {}}; }
DecodeResult NeedMore() { return DecodeResult{}; }
// A sequence the PC has no key for is dropped whole.
DecodeResult KeyOrDrop(KeyCode key, size_t consumed) { return key ? Key(key, consumed) : Drop(consumed); }

// A character of text beyond ASCII: the keys of the PC characters that
// stand for it, or, when there are none, left out and counted, so the user
// hears of it. Kitty reports keys that have no character (F13, the keypad,
// lone modifiers) in the private use area: those are no lost text.
DecodeResult TextChar(char32_t code_point, size_t consumed) {
  const std::string_view text = TextCharToCp437(code_point);
  if (text.empty()) {
    DecodeResult dropped = Drop(consumed);
    const bool private_use = code_point >= 0xE000 && code_point <= 0xF8FF;
    const bool no_character = code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF);
    if (!private_use && !no_character) dropped.LeftOut = 1;
    return dropped;
  }
  DecodeResult result = Key(CharKey(static_cast<uint8_t>(text[0])), consumed);
  for (size_t i = 1; i < text.size(); ++i) result.MoreKeys[result.MoreCount++] = CharKey(static_cast<uint8_t>(text[i]));
  return result;
}

// ---- Keys with modifiers ---------------------------------------------------

struct Mods {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
};

// xterm's modifier parameter: 1 plus a mask of Shift 1, Alt 2, Ctrl 4, Meta 8.
Mods ModsFromParam(int param) {
  int bits = param > 1 ? param - 1 : 0;
  return Mods{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// A key without a character and its codes under each modifier. With several
// modifiers Alt wins over Ctrl over Shift, as in the PC's keyboard BIOS.
struct ModifiedKey {
  KeyCode Plain, Shift, Ctrl, Alt;
};

KeyCode Pick(const ModifiedKey& key, Mods mods) {
  if (mods.Alt) return key.Alt;
  if (mods.Ctrl) return key.Ctrl;
  if (mods.Shift) return key.Shift;
  return key.Plain;
}

// Ctrl-Up, Ctrl-Down and Alt with the grey keys have the codes of the
// enhanced keyboard; the program simply ignores them.
constexpr ModifiedKey kUp{kKeyUp, kKeyUp, 0x8D00, 0x9800};
constexpr ModifiedKey kDown{kKeyDown, kKeyDown, 0x9100, 0xA000};
constexpr ModifiedKey kRight{kKeyRight, kKeyRight, kKeyCtrlRight, 0x9D00};
constexpr ModifiedKey kLeft{kKeyLeft, kKeyLeft, kKeyCtrlLeft, 0x9B00};
constexpr ModifiedKey kHome{kKeyHome, kKeyHome, kKeyCtrlHome, 0x9700};
constexpr ModifiedKey kEnd{kKeyEnd, kKeyEnd, kKeyCtrlEnd, 0x9F00};
constexpr ModifiedKey kPgUp{kKeyPgUp, kKeyPgUp, kKeyCtrlPgUp, 0x9900};
constexpr ModifiedKey kPgDn{kKeyPgDn, kKeyPgDn, kKeyCtrlPgDn, 0xA100};
constexpr ModifiedKey kIns{kKeyIns, kKeyIns, 0x9200, 0xA200};
constexpr ModifiedKey kDel{kKeyDel, kKeyDel, 0x9300, 0xA300};

// F1 to F12.
constexpr std::array<ModifiedKey, 12> kFunctionKeys = {{
    {0x3B00, 0x5400, 0x5E00, 0x6800},
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},
    {0x8500, 0x8700, 0x8900, 0x8B00},
    {0x8600, 0x8800, 0x8A00, 0x8C00},
}};

KeyCode FunctionKey(int n, Mods mods) { return Pick(kFunctionKeys[static_cast<size_t>(n - 1)], mods); }

// The number of an "ESC [ n ~" key (xterm, rxvt and the Linux console).
KeyCode NumberedKey(int number, Mods mods) {
  switch (number) {
    case 1:
    case 7: return Pick(kHome, mods);
    case 2: return Pick(kIns, mods);
    case 3: return Pick(kDel, mods);
    case 4:
    case 8: return Pick(kEnd, mods);
    case 5: return Pick(kPgUp, mods);
    case 6: return Pick(kPgDn, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return FunctionKey(number - 10, mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return FunctionKey(number - 11, mods);
    case 23:
    case 24: return FunctionKey(number - 12, mods);
  }
  // rxvt and the Linux console send Shift-F3 to Shift-F10 as F13 to F20.
  mods.Shift = true;
  switch (number) {
    case 25:
    case 26: return FunctionKey(number - 22, mods);
    case 28:
    case 29: return FunctionKey(number - 23, mods);
    case 31:
    case 32:
    case 33:
    case 34: return FunctionKey(number - 24, mods);
  }
  return 0;
}

// ---- Keys with a character -------------------------------------------------

// A byte below 0x80 typed on its own.
KeyCode PlainByteKey(uint8_t byte) {
  switch (byte) {
    case 0x00: return 0x0300;  // Ctrl-@ is Ctrl-2 on the PC
    case 0x09: return kKeyTab;
    case 0x0D: return kKeyEnter;
    case 0x1B: return kKeyEsc;
    case 0x1C: return 0x2B1C;         // Ctrl-Backslash
    case 0x1D: return 0x1B1D;         // Ctrl-]
    case 0x1E: return 0x071E;         // Ctrl-^ (Ctrl-6)
    case 0x1F: return 0x0C1F;         // Ctrl-_ (Ctrl-minus)
    case 0x7F: return kKeyBackspace;  // what terminals send for Backspace
  }
  // 0x08 becomes Ctrl-H and 0x0A Ctrl-J, as on the PC.
  if (byte < 0x20) return CtrlKey(static_cast<char>('a' + byte - 1));
  return CharKey(byte);
}

// Alt with a printable ASCII character: the scan code of its key alone,
// except for the digit row, whose Alt codes are 0x78 to 0x83.
KeyCode AltCharKey(uint8_t ch) {
  if (ch == ' ') return kKeySpace;  // the PC's BIOS gives Alt-Space as a space
  uint8_t scan = KeyScan(CharKey(ch));
  if (scan >= 0x02 && scan <= 0x0D) return MakeKey(static_cast<uint8_t>(scan + 0x76), 0);
  return MakeKey(scan, 0);
}

// Alt with one of the control keys that have an Alt code.
std::optional<KeyCode> AltControlKey(uint8_t byte) {
  switch (byte) {
    case 0x0D: return 0x1C00;
    case 0x09: return 0xA500;
    case 0x08:
    case 0x7F: return 0x0E00;
  }
  return std::nullopt;
}

// Ctrl with a printable ASCII character that is not a letter.
KeyCode CtrlCharKey(uint8_t ch) {
  if (ch >= 0x40 && ch <= 0x5F) return PlainByteKey(ch & 0x1F);
  if (ch == '2') return PlainByteKey(0x00);
  if (ch == '6') return PlainByteKey(0x1E);
  if (ch == '-') return PlainByteKey(0x1F);
  return CharKey(ch);
}

// A key given by its code point and modifiers (CSI u and xterm's
// modifyOtherKeys): how terminals report Ctrl-Backspace, Ctrl-Enter and the like.
KeyCode CodePointKey(int code_point, Mods mods) {
  switch (code_point) {
    case 0x08:
    case 0x7F:
      if (mods.Ctrl) return kKeyCtrlBackspace;
      if (mods.Alt) return 0x0E00;
      return code_point == 0x7F ? kKeyBackspace : PlainByteKey(0x08);
    case 0x09:
      if (mods.Alt) return 0xA500;
      if (mods.Ctrl) return 0x9400;
      return mods.Shift ? kKeyShiftTab : kKeyTab;
    case 0x0D:
      if (mods.Alt) return 0x1C00;
      return mods.Ctrl ? 0x1C0A : kKeyEnter;
    case 0x1B: return mods.Alt ? 0x0100 : kKeyEsc;
    case 0x20: return kKeySpace;
  }
  if (code_point < 0) return 0;
  if (code_point < 0x20) return PlainByteKey(static_cast<uint8_t>(code_point));
  if (code_point < 0x7F) {
    auto ch = static_cast<uint8_t>(code_point);
    bool letter = LetterScanCode(static_cast<char>(ch)) != 0;
    if (mods.Alt) return AltCharKey(ch);
    if (mods.Ctrl) return letter ? CtrlKey(static_cast<char>(ch)) : CtrlCharKey(ch);
    if (mods.Shift && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
    return CharKey(ch);
  }
  return 0;  // text beyond ASCII: CodePointResult
}

// A key given by its code point: a key of its own, or text.
DecodeResult CodePointResult(int code_point, Mods mods, size_t consumed) {
  if (code_point > 0x7F) return TextChar(static_cast<char32_t>(code_point), consumed);
  return KeyOrDrop(CodePointKey(code_point, mods), consumed);
}

// ---- UTF-8 -----------------------------------------------------------------

// Non-ASCII text arrives as UTF-8 and becomes its PC characters. Invalid bytes
// (overlong forms, surrogates, stray continuation bytes) go one at a time.
DecodeResult DecodeUtf8(std::string_view s, bool timed_out) {
  auto lead = static_cast<uint8_t>(s[0]);
  size_t length = 0;
  char32_t code_point = 0;
  uint8_t low = 0x80, high = 0xBF;  // allowed range of the next byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return Drop(1);
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return timed_out ? Drop(i) : NeedMore();
    auto b = static_cast<uint8_t>(s[i]);
    if (b < low || b > high) return Drop(1);
    low = 0x80;
    high = 0xBF;
    code_point = (code_point << 6) | (b & 0x3F);
  }
  return TextChar(code_point, length);
}

// A character of a single-byte set: one byte.
DecodeResult DecodeHighByte(const KeyDecoder& decoder, uint8_t byte) {
  const char32_t code_point = decoder.HighBytes[static_cast<size_t>(byte - 0x80)];
  return code_point ? TextChar(code_point, 1) : Drop(1);
}

// ---- Mouse -----------------------------------------------------------------

// One mouse report. Terminals cannot report both buttons at once, so a
// press of left or right while the other is held reads as both.
DecodeResult MouseReport(KeyDecoder& decoder, int code, bool press, int col, int row, size_t consumed) {
  if (code & (32 | 64 | 128)) return Drop(consumed);  // motion and the wheel
  int button = code & 3;
  if (button == 3) {  // the X10 format's release, which does not say of which button
    decoder.ButtonsDown = 0;
    return Drop(consumed);
  }
  auto bit = static_cast<uint8_t>(1u << button);
  if (!press) {
    decoder.ButtonsDown = static_cast<uint8_t>(decoder.ButtonsDown & ~bit);
    return Drop(consumed);
  }
  KeyCode key = kMouseCentre;
  if (button != 1) {
    uint8_t other = button == 0 ? 4 : 1;
    if (decoder.ButtonsDown & other) {
      key = kMouseBoth;
    } else {
      key = button == 0 ? kMouseLeft : kMouseRight;
    }
  }
  decoder.ButtonsDown = static_cast<uint8_t>(decoder.ButtonsDown | bit);
  if (col < 1 || row < 1) return Drop(consumed);
  return DecodeResult{
      DecodeStatus::Key, consumed,
      InputEvent{key, static_cast<uint8_t>(std::min(col, 255)), static_cast<uint8_t>(std::min(row, 255))}};
}

// ESC [ M b x y, each byte plus 32.
DecodeResult DecodeX10Mouse(KeyDecoder& decoder, std::string_view s, bool timed_out) {
  if (s.size() < 6) return timed_out ? Drop(s.size()) : NeedMore();
  auto value = [&](size_t i) { return static_cast<uint8_t>(s[i]) - 32; };
  return MouseReport(decoder, value(3), true, value(4), value(5), 6);
}

// ---- Control sequences -----------------------------------------------------

// A parsed ESC [ sequence.
struct Csi {
  uint8_t Marker = 0;  // a private marker before the numbers: '<', '=', '>' or '?'
  std::array<int, 4> Params{};
  int Count = 0;  // numbers given; absent ones read as 0
  bool Intermediate = false;
  uint8_t Final = 0;
  size_t Length = 0;  // from the ESC through the final byte; for a broken one, the bytes to drop
};

enum class Scan : uint8_t { Complete, Unfinished, Broken };

// Scans an ESC [ sequence up to its final byte (0x40-0x7E, and rxvt's '$').
// A byte that cannot be part of it ends it as broken, before that byte;
// an endless one is ended by the timeout.
Scan ScanCsi(std::string_view s, Csi& csi) {
  size_t i = 2;
  if (i < s.size() && s[i] >= 0x3C && s[i] <= 0x3F) csi.Marker = static_cast<uint8_t>(s[i++]);
  size_t index = 0;
  bool sub_param = false;
  bool any = false;
  for (; i < s.size(); ++i) {
    auto b = static_cast<uint8_t>(s[i]);
    if (b >= '0' && b <= '9') {
      if (!sub_param && index < csi.Params.size()) {
        int& p = csi.Params[index];
        p = std::min(p * 10 + (b - '0'), 99999);
      }
      any = true;
    } else if (b == ';') {
      ++index;
      sub_param = false;
      any = true;
    } else if (b == ':') {
      sub_param = true;  // kitty's sub-parameters: only the first value counts
    } else if (b == '$' || (b >= 0x40 && b <= 0x7E)) {
      csi.Final = b;
      csi.Length = i + 1;
      csi.Count = any ? static_cast<int>(index) + 1 : 0;
      return Scan::Complete;
    } else if (b >= 0x20 && b <= 0x3F) {
      csi.Intermediate = true;
    } else {
      csi.Length = i;
      return Scan::Broken;
    }
  }
  return Scan::Unfinished;
}

int Param(const Csi& csi, int i) { return i < csi.Count ? csi.Params[static_cast<size_t>(i)] : 0; }

DecodeResult DecodeNumberedKey(KeyDecoder& decoder, const Csi& csi) {
  int number = Param(csi, 0);
  Mods mods = ModsFromParam(Param(csi, 1));
  switch (csi.Final) {
    case '^': mods.Ctrl = true; break;  // rxvt's Ctrl, Ctrl-Shift and Shift forms
    case '@': mods.Ctrl = mods.Shift = true; break;
    case '$': mods.Shift = true; break;
    default: break;
  }
  if (csi.Final == '~') {
    // Bracketed paste: the markers go, the text between decodes as typed.
    if (number == 200 || number == 201) {
      decoder.InPaste = number == 200;
      decoder.PasteAfterCr = false;
      return Drop(csi.Length);
    }
    if (number == 27) return CodePointResult(Param(csi, 2), mods, csi.Length);
  }
  return KeyOrDrop(NumberedKey(number, mods), csi.Length);
}

DecodeResult DecodeCsi(KeyDecoder& decoder, const Csi& csi) {
  size_t n = csi.Length;
  if (csi.Marker == '<' && !csi.Intermediate && csi.Count == 3 && (csi.Final == 'M' || csi.Final == 'm'))
    return MouseReport(decoder, Param(csi, 0), csi.Final == 'M', Param(csi, 1), Param(csi, 2), n);
  if (csi.Marker || csi.Intermediate) return Drop(n);
  Mods mods = ModsFromParam(Param(csi, 1));
  switch (csi.Final) {
    case 'A': return Key(Pick(kUp, mods), n);
    case 'B': return Key(Pick(kDown, mods), n);
    case 'C': return Key(Pick(kRight, mods), n);
    case 'D': return Key(Pick(kLeft, mods), n);
    case 'H': return Key(Pick(kHome, mods), n);
    case 'F': return Key(Pick(kEnd, mods), n);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return Key(FunctionKey(csi.Final - 'P' + 1, mods), n);
    case 'Z': return Key(kKeyShiftTab, n);
    // rxvt's Shift-arrows.
    case 'a': return Key(kKeyUp, n);
    case 'b': return Key(kKeyDown, n);
    case 'c': return Key(kKeyRight, n);
    case 'd': return Key(kKeyLeft, n);
    case '~':
    case '^':
    case '@':
    case '$': return DecodeNumberedKey(decoder, csi);
    case 'u': return CodePointResult(Param(csi, 0), mods, n);
    case 'M':  // urxvt's mouse format: the X10 numbers in decimal
      if (csi.Count == 3) return MouseReport(decoder, Param(csi, 0) - 32, true, Param(csi, 1), Param(csi, 2), n);
      break;
    default: break;
  }
  return Drop(n);
}

// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
DecodeResult DecodeLinuxFunctionKey(std::string_view s, bool timed_out) {
  if (s.size() < 4) return timed_out ? Drop(s.size()) : NeedMore();
  auto b = static_cast<uint8_t>(s[3]);
  if (b >= 'A' && b <= 'E') return Key(FunctionKey(b - 'A' + 1, Mods{}), 4);
  return Drop(b >= 0x20 && b <= 0x7E ? 4 : 3);
}

// s starts with ESC [.
DecodeResult DecodeCsiFront(KeyDecoder& decoder, std::string_view s, bool timed_out) {
  if (s.size() == 2) return timed_out ? Key(AltCharKey('['), 2) : NeedMore();
  if (s[2] == 'M') return DecodeX10Mouse(decoder, s, timed_out);
  if (s[2] == '[') return DecodeLinuxFunctionKey(s, timed_out);
  Csi csi;
  switch (ScanCsi(s, csi)) {
    case Scan::Unfinished: return timed_out ? Drop(s.size()) : NeedMore();
    case Scan::Broken: return Drop(csi.Length);
    case Scan::Complete: break;
  }
  return DecodeCsi(decoder, csi);
}

// The final byte of an ESC O sequence: cursor keys in application mode,
// F1 to F4, rxvt's Ctrl-arrows and the application keypad.
KeyCode Ss3Key(uint8_t final, Mods mods) {
  switch (final) {
    case 'A': return Pick(kUp, mods);
    case 'B': return Pick(kDown, mods);
    case 'C': return Pick(kRight, mods);
    case 'D': return Pick(kLeft, mods);
    case 'H': return Pick(kHome, mods);
    case 'F': return Pick(kEnd, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return FunctionKey(final - 'P' + 1, mods);
    case 'a': return kUp.Ctrl;
    case 'b': return kDown.Ctrl;
    case 'c': return kRight.Ctrl;
    case 'd': return kLeft.Ctrl;
    case 'M': return kKeyEnter;
    case 'I': return kKeyTab;
    case 'X': return CharKey('=');
  }
  if (final >= 'j' && final <= 'y') return CharKey(static_cast<uint8_t>("*+,-./0123456789"[final - 'j']));
  return 0;
}

// s starts with ESC O. Old terminals put a modifier number before the final.
DecodeResult DecodeSs3(std::string_view s, bool timed_out) {
  size_t i = 2;
  int modifier = 0;
  for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'); ++i)
    modifier = s[i] == ';' ? 0 : std::min(modifier * 10 + (s[i] - '0'), 99);
  if (i >= s.size()) {
    if (!timed_out) return NeedMore();
    return i == 2 ? Key(AltCharKey('O'), 2) : Drop(i);
  }
  auto final = static_cast<uint8_t>(s[i]);
  if (final < 0x40 || final > 0x7E) return Drop(i);
  return KeyOrDrop(Ss3Key(final, ModsFromParam(modifier)), i + 1);
}

// s starts with ESC.
DecodeResult DecodeEscape(KeyDecoder& decoder, std::string_view s, bool timed_out) {
  if (s.size() == 1) return timed_out ? Key(kKeyEsc, 1) : NeedMore();
  auto b = static_cast<uint8_t>(s[1]);
  if (b == '[') return DecodeCsiFront(decoder, s, timed_out);
  if (b == 'O') return DecodeSs3(s, timed_out);
  if (b >= 0x20 && b <= 0x7E) return Key(AltCharKey(b), 2);
  if (auto key = AltControlKey(b)) return Key(*key, 2);
  // Esc, then what follows as a key of its own (another Esc, a control key).
  return Key(kKeyEsc, 1);
}

DecodeResult DecodeFront(KeyDecoder& decoder, std::string_view pending, bool timed_out) {
  auto b = static_cast<uint8_t>(pending[0]);
  bool after_cr = decoder.PasteAfterCr;
  decoder.PasteAfterCr = false;
  if (decoder.InPaste && (b == '\r' || b == '\n')) {
    if (b == '\n' && after_cr) return Drop(1);
    decoder.PasteAfterCr = b == '\r';
    return Key(kKeyEnter, 1);
  }
  // Pasted, DEL is a character, not the Backspace key terminals send it for.
  if (decoder.InPaste && b == 0x7F) return Key(CharKey(b), 1);
  if (b == kEscByte) return DecodeEscape(decoder, pending, timed_out);
  if (b >= 0x80) return decoder.Utf8 ? DecodeUtf8(pending, timed_out) : DecodeHighByte(decoder, b);
  return Key(PlainByteKey(b), 1);
}

}  // namespace

DecodeResult DecodeInput(KeyDecoder& decoder, std::string_view pending, bool timed_out) {
  if (pending.empty()) return NeedMore();
  DecodeResult result = DecodeFront(decoder, pending, timed_out);
  // A mouse button pressed during a paste is still the user's own.
  if (result.Status == DecodeStatus::Key && !IsMouseKey(result.Event.Key)) result.Event.Pasted = decoder.InPaste;
  return result;
}

}  // namespace ui
