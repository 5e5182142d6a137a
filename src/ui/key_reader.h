// Assembles the bytes a terminal sends into key events, with the timeouts
// that settle what the bytes alone cannot: a lone Esc, and a bracketed
// paste whose end marker never comes. Pure: the caller feeds the bytes with
// the time it read them and asks for events at a time it gives, so the
// timeouts are tested with numbers instead of a terminal and sleeps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "ui/backend.h"
#include "ui/key_decoder.h"

namespace ui {

// How long the first byte of an unfinished sequence waits for the rest;
// after that a lone Esc is the Esc key. No one types faster than this, and
// terminals send a whole sequence in one write.
inline constexpr int kEscTimeoutMs = 25;
// The first byte of a UTF-8 character waits longer for the rest: it is no
// key of its own, so waiting costs nothing, and a terminal or multiplexer
// slowed by a busy machine may deliver a character in two pieces.
inline constexpr int kUtf8TimeoutMs = 200;
// A paste comes in one burst: this long without a byte inside one, and the
// paste is over, end marker or not.
inline constexpr int kPasteIdleMs = 1000;
// The most a paste may bring: the largest letter's buffer. Past it the rest
// of the paste is dropped, as no letter could take it.
inline constexpr size_t kPasteLimitBytes = 65521;

class KeyReader {
 public:
  // Bytes as read from the terminal, at now_ms.
  void Feed(std::string_view bytes, uint64_t now_ms);

  // The next key or mouse button the bytes make. False when what is left
  // waits for more bytes or for a timeout (WakeAt, Settle). One character
  // may make several keys (an em dash is --). Characters the PC set lacks
  // are left out; an event with no key tells how many (LeftOut): at once
  // for one typed, at its end for a paste, which is never broken into.
  bool Next(InputEvent& event);

  // After Next said false: when Settle must be called if no bytes come
  // before; nothing when nothing waits on a timeout.
  std::optional<uint64_t> WakeAt() const;

  // Settles what has waited its time at now_ms, the key it makes then
  // coming from Next: an unfinished sequence whose first byte came
  // kEscTimeoutMs ago or more (kUtf8TimeoutMs for a character's first UTF-8
  // byte) is taken as it stands (a lone Esc so taken is
  // the Esc key even inside a paste, and ends it: a paste's bytes never
  // stop after an Esc), and a paste with no byte for kPasteIdleMs ends.
  // The caller reads whatever came meanwhile first: time it spent busy is
  // no pause.
  void Settle(uint64_t now_ms);

  // Typed text comes in a single-byte character set, not in UTF-8.
  void SetHighByteChars(const HighByteChars& chars) {
    decoder_.Utf8 = false;
    decoder_.HighBytes = chars;
  }

  // Inside a bracketed paste: its keys come marked pasted.
  bool InPaste() const { return decoder_.InPaste; }
  // Counts the bracketed pastes begun, so a caller tells one from the next.
  uint32_t PasteNumber() const { return paste_number_; }

 private:
  struct Arrival {
    size_t End;  // offset in pending_ just past the bytes of one Feed
    uint64_t AtMs;
  };

  std::string_view Pending() const { return std::string_view(pending_).substr(front_); }
  // How long the unfinished sequence at the head waits for its rest.
  int HeadTimeoutMs() const;
  // When the first pending byte arrived.
  uint64_t HeadArrival() const;
  // Decodes the front of the pending bytes and takes it off, its keys
  // queued, settling an unfinished sequence as it stands when timed_out.
  // False when the bytes wait for more.
  bool TakeFront(bool timed_out);
  // The paste is over: what it left out is told.
  void EndPaste();
  void TellLeftOut(int count, bool pasted);

  KeyDecoder decoder_;
  std::string pending_;  // bytes fed, decoded up to front_
  size_t front_ = 0;
  std::deque<Arrival> arrivals_;
  uint64_t last_feed_ms_ = 0;
  std::deque<InputEvent> ready_;  // decoded, for Next
  size_t paste_bytes_ = 0;        // bytes taken inside the current paste
  int paste_left_out_ = 0;        // characters the current paste left out
  uint32_t paste_number_ = 0;
};

}  // namespace ui
