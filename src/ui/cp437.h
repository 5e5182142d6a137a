// The PC character set: every byte 0-255 has a visible glyph.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Unicode code point shown for a CP437 byte. Control bytes map to their
// glyphs (0x04 is the diamond), so no byte ever reaches the terminal raw.
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte for a typed character, or nothing when CP437 lacks it.
// Covers 0x20-0xFE; control codes are never produced from text.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

// The PC characters that stand for one character of text typed, pasted or
// loaded: its own CP437 byte where the set has it, else the plain forms of
// the typographic marks text from mail and the web is full of (’ ‘ ʼ as ',
// “ ” „ as ", – as -, — as --, … as ..., a no-break space as a blank).
// Empty when the set has nothing for it, control codes included: those are
// no text. The bytes are static and at most kMaxCp437Text long.
std::string_view TextCharToCp437(char32_t code_point);
inline constexpr size_t kMaxCp437Text = 3;

// The capital of a letter: a-z and the accented small letters that have a
// capital of their own in the PC character set; any other byte unchanged.
uint8_t UpperCaseCp437(uint8_t ch);

// The next code point of strict UTF-8 text at i (no overlong forms, no
// surrogates, nothing past U+10FFFF), i moved past it; false, i and
// code_point untouched, at bytes that are none.
bool NextUtf8(std::string_view text, size_t& i, char32_t& code_point);

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Names of the host system (file names, paths) are UTF-8 as a rule, the
// screen's text is CP437. A UTF-8 name for the screen, with '?' for what the
// PC character set lacks; a name that is no UTF-8 is shown byte for byte.
std::string HostNameToScreen(std::string_view name);
// A name typed on the screen for the host: each byte as its UTF-8 character.
std::string ScreenNameToHost(std::string_view text);

}  // namespace ui
