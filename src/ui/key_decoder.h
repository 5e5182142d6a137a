// Turns the bytes a terminal sends into PC key codes and mouse buttons.
// Pure: the caller (the key reader) keeps the pending bytes and the clock,
// so the decoder is tested with byte strings and a flag instead of a
// terminal and sleeps.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/backend.h"
#include "ui/cp437.h"
#include "ui/terminal_charset.h"

namespace ui {

// What the decoder remembers between calls.
struct KeyDecoder {
  // Mouse buttons held down (bit 0 left, 1 middle, 2 right), so a press of
  // the second of left and right reads as both buttons.
  uint8_t ButtonsDown = 0;
  // Inside a bracketed paste the keys are marked pasted, CR and LF are both
  // Enter (CR LF is one Enter) and DEL is a character.
  bool InPaste = false;
  bool PasteAfterCr = false;
  // Text beyond ASCII comes as UTF-8, or in a locale of a single-byte
  // character set one byte a character: HighBytes then gives the code point
  // of each (0: none, and the byte goes as a byte that is no UTF-8 would).
  bool Utf8 = true;
  HighByteChars HighBytes{};
};

enum class DecodeStatus : uint8_t {
  Key,       // event holds a key or mouse button
  NeedMore,  // the bytes so far start a sequence: wait for more or the timeout
  Drop,      // the bytes mean nothing to the program (or only change decoder state)
};

struct DecodeResult {
  DecodeStatus Status = DecodeStatus::NeedMore;
  size_t Consumed = 0;  // bytes to remove from the front of the pending input
  InputEvent Event;
  // A character the PC set writes as several (an em dash as --): the keys
  // after Event's, in order.
  std::array<KeyCode, kMaxCp437Text - 1> MoreKeys{};
  uint8_t MoreCount = 0;
  // A character the PC set lacks was left out (Status is then Drop).
  uint8_t LeftOut = 0;
};

// Decodes the front of pending. With timed_out set (the first pending byte
// has waited the Esc timeout, ui/key_reader.h), an unfinished sequence is settled as it stands,
// so the result for non-empty input is then never NeedMore. Key and Drop
// always consume at least one byte.
DecodeResult DecodeInput(KeyDecoder& decoder, std::string_view pending, bool timed_out);

}  // namespace ui
