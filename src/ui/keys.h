// PC key codes: the character in the low byte, the scan code in the high
// byte. A key without a character has 0 in the low byte.
#pragma once
#include <cstdint>

namespace ui {

using KeyCode = uint16_t;

constexpr uint8_t KeyChar(KeyCode k) { return static_cast<uint8_t>(k & 0xFF); }
constexpr uint8_t KeyScan(KeyCode k) { return static_cast<uint8_t>(k >> 8); }
constexpr KeyCode MakeKey(uint8_t scan, uint8_t ch) { return static_cast<KeyCode>((scan << 8) | ch); }

// Control characters: the low byte of a Ctrl-letter key (Ctrl-A is 1).
inline constexpr uint8_t kCtrlA = 0x01, kCtrlB = 0x02, kCtrlC = 0x03, kCtrlD = 0x04, kCtrlE = 0x05, kCtrlF = 0x06,
                         kCtrlG = 0x07, kCtrlH = 0x08, kCtrlI = 0x09, kCtrlJ = 0x0A, kCtrlK = 0x0B, kCtrlL = 0x0C,
                         kCtrlM = 0x0D, kCtrlN = 0x0E, kCtrlO = 0x0F, kCtrlP = 0x10, kCtrlQ = 0x11, kCtrlR = 0x12,
                         kCtrlS = 0x13, kCtrlT = 0x14, kCtrlU = 0x15, kCtrlV = 0x16, kCtrlW = 0x17, kCtrlX = 0x18,
                         kCtrlY = 0x19, kCtrlZ = 0x1A;
// The characters of Tab, Enter, Esc and Ctrl-Backspace.
inline constexpr uint8_t kTabChar = 0x09, kEnterChar = 0x0D, kEscChar = 0x1B, kDelChar = 0x7F;

// Keys with a character.
inline constexpr KeyCode kKeyEsc = 0x011B;
inline constexpr KeyCode kKeyEnter = 0x1C0D;
inline constexpr KeyCode kKeyTab = 0x0F09;
inline constexpr KeyCode kKeyBackspace = 0x0E08;
inline constexpr KeyCode kKeyCtrlBackspace = 0x0E7F;
inline constexpr KeyCode kKeySpace = 0x3920;

// Keys without a character.
inline constexpr KeyCode kKeyShiftTab = 0x0F00;
inline constexpr KeyCode kKeyF1 = 0x3B00;
inline constexpr KeyCode kKeyF2 = 0x3C00;
inline constexpr KeyCode kKeyF3 = 0x3D00;
inline constexpr KeyCode kKeyF4 = 0x3E00;
inline constexpr KeyCode kKeyF5 = 0x3F00;
inline constexpr KeyCode kKeyF6 = 0x4000;
inline constexpr KeyCode kKeyF7 = 0x4100;
inline constexpr KeyCode kKeyF8 = 0x4200;
inline constexpr KeyCode kKeyF9 = 0x4300;
inline constexpr KeyCode kKeyF10 = 0x4400;
inline constexpr KeyCode kKeyF11 = 0x8500;
inline constexpr KeyCode kKeyF12 = 0x8600;
inline constexpr KeyCode kKeyShiftF1 = 0x5400;  // Shift-F1..F10: 0x54..0x5D
inline constexpr KeyCode kKeyCtrlF1 = 0x5E00;   // Ctrl-F1..F10: 0x5E..0x67
inline constexpr KeyCode kKeyCtrlF2 = 0x5F00;
inline constexpr KeyCode kKeyAltF1 = 0x6800;  // Alt-F1..F10: 0x68..0x71
inline constexpr KeyCode kKeyHome = 0x4700;
inline constexpr KeyCode kKeyUp = 0x4800;
inline constexpr KeyCode kKeyPgUp = 0x4900;
inline constexpr KeyCode kKeyLeft = 0x4B00;
inline constexpr KeyCode kKeyRight = 0x4D00;
inline constexpr KeyCode kKeyEnd = 0x4F00;
inline constexpr KeyCode kKeyDown = 0x5000;
inline constexpr KeyCode kKeyPgDn = 0x5100;
inline constexpr KeyCode kKeyIns = 0x5200;
inline constexpr KeyCode kKeyDel = 0x5300;
inline constexpr KeyCode kKeyCtrlLeft = 0x7300;
inline constexpr KeyCode kKeyCtrlRight = 0x7400;
inline constexpr KeyCode kKeyCtrlEnd = 0x7500;
inline constexpr KeyCode kKeyCtrlPgDn = 0x7600;
inline constexpr KeyCode kKeyCtrlHome = 0x7700;
inline constexpr KeyCode kKeyCtrlPgUp = 0x8400;

// Alt-letters carry the letter key's scan code and no character.
inline constexpr KeyCode kKeyAltA = 0x1E00;
inline constexpr KeyCode kKeyAltE = 0x1200;
inline constexpr KeyCode kKeyAltL = 0x2600;
inline constexpr KeyCode kKeyAltQ = 0x1000;
inline constexpr KeyCode kKeyAltR = 0x1300;
inline constexpr KeyCode kKeyAltS = 0x1F00;
inline constexpr KeyCode kKeyAltU = 0x1600;

// Mouse buttons, delivered like keys; the cell clicked is in Crt.
inline constexpr KeyCode kMouseLeft = 0xEF00;
inline constexpr KeyCode kMouseRight = 0xEE00;
inline constexpr KeyCode kMouseBoth = 0xED00;
inline constexpr KeyCode kMouseCentre = 0xEC00;

constexpr bool IsMouseKey(KeyCode k) {
  return k == kMouseLeft || k == kMouseRight || k == kMouseBoth || k == kMouseCentre;
}

// Scan code of the US keyboard key for an ASCII letter ('a'..'z' or 'A'..'Z').
uint8_t LetterScanCode(char letter);

// Ctrl-letter key: Ctrl-A is 0x1E01, Ctrl-Z 0x2C1A.
KeyCode CtrlKey(char letter);
// Alt-letter key: Alt-A is 0x1E00.
KeyCode AltKey(char letter);
// The PC key code for typing a CP437 character byte (scan code of the US key
// where there is one, else 0).
KeyCode CharKey(uint8_t ch);

// The second key of a pair (Ctrl-K, Ctrl-Q or Ctrl-O, then a key), as every
// unit compares it: a letter counts in either case and with or without
// Ctrl, so 's', 'S' and Ctrl-S all give kCtrlS. Any other key with a
// character gives that character, one without its whole code (a mouse
// button included), so it matches no letter.
KeyCode SecondKey(KeyCode key);

struct Crt;
// Reads the second key of a pair through the program's key reader.
KeyCode ReadSecondKey(Crt& crt);

}  // namespace ui
