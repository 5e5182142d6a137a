// The terminal input decoder over any byte stream, as the backend feeds it:
// bytes arriving in pieces, with the Esc timeout passing now and then.
//
// Input: byte 0 picks a known key to send after the stream, bytes 1-4 seed
// where the stream is split and where the timeout passes, the rest is the
// stream. Checked:
// - the decoder keeps its contract (Key and Drop take at least one byte and
//   no more than are pending; after the timeout nothing stays pending);
// - every key is one a PC keyboard gives (ValidKey below), mouse buttons
//   with a cell on the screen's scale, other keys without one;
// - the pieces do not matter as long as the timeout does not pass: the
//   stream split anywhere gives the keys of the stream at once;
// - after the stream and a timeout, the known key arrives as itself.
// The key reader over the same stream, fed in pieces at rising times:
// - its keys (and its news of characters left out) are valid, it settles everything it holds by the time it asked
//   to be woken, and a second of silence ends any paste;
// - fed all at one time, the pieces do not matter;
// - after the stream and a pause, the known key arrives as itself, typed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ui/key_decoder.h"
#include "ui/key_reader.h"
#include "ui/keys.h"

namespace {

using ui::KeyCode;

// Keys with a character that are not the typed character itself: the
// control keys the decoder knows.
bool ValidControlKey(KeyCode key) {
  switch (key) {
    case ui::kKeyEsc:
    case ui::kKeyEnter:
    case ui::kKeyTab:
    case ui::kKeyBackspace:
    case ui::kKeyCtrlBackspace:
    case 0x1C0A:  // Ctrl-Enter
    case 0x2B1C:
    case 0x1B1D:
    case 0x071E:
    case 0x0C1F:  // Ctrl-\ Ctrl-] Ctrl-^ Ctrl-_
      return true;
    default: break;
  }
  for (char c = 'a'; c <= 'z'; ++c)
    if (key == ui::CtrlKey(c)) return true;
  return false;
}

// Scan codes of the keys without a character (the extended codes of the
// PC's enhanced keyboard BIOS) that a terminal can send.
bool ValidExtendedScan(uint8_t scan) {
  switch (scan) {
    case 0x01:  // Alt-Esc
    case 0x03:  // Ctrl-2 (Ctrl-@)
    case 0x0E:  // Alt-Backspace
    case 0x0F:  // Shift-Tab
    case 0x1C:  // Alt-Enter
    case 0x47:
    case 0x48:
    case 0x49:
    case 0x4B:
    case 0x4D:  // Home Up PgUp Left Right
    case 0x4F:
    case 0x50:
    case 0x51:
    case 0x52:
    case 0x53:  // End Down PgDn Ins Del
    case 0x8D:
    case 0x91:
    case 0x92:
    case 0x93:
    case 0x94:  // Ctrl-Up -Down -Ins -Del -Tab
    case 0x97:
    case 0x98:
    case 0x99:
    case 0x9B:
    case 0x9D:  // Alt-Home -Up -PgUp -Left -Right
    case 0x9F:
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3:  // Alt-End -Down -PgDn -Ins -Del
    case 0xA5:  // Alt-Tab
      return true;
    default: break;
  }
  if (scan >= 0x10 && scan <= 0x35 && scan != 0x1C && scan != 0x1D && scan != 0x2A)
    return true;                                  // Alt-letters and punctuation
  if (scan >= 0x3B && scan <= 0x44) return true;  // F1-F10
  if (scan >= 0x54 && scan <= 0x71) return true;  // Shift-, Ctrl-, Alt-F1 to F10
  if (scan >= 0x73 && scan <= 0x77) return true;  // Ctrl-Left -Right -End -PgDn -Home
  if (scan >= 0x78 && scan <= 0x83) return true;  // Alt with the digit row
  if (scan >= 0x84 && scan <= 0x8C) return true;  // Ctrl-PgUp, F11, F12 and their forms
  return false;
}

bool ValidKey(const ui::InputEvent& e) {
  if (ui::IsMouseKey(e.Key)) return e.Col >= 1 && e.Row >= 1;
  if (e.Col != 0 || e.Row != 0) return false;
  const uint8_t ch = ui::KeyChar(e.Key);
  if (ch == 0) return ValidExtendedScan(ui::KeyScan(e.Key));
  // A typed character: printable ASCII with its key's scan code, or a
  // character of the PC set from UTF-8 (0x7F and up have no key).
  if (ch >= 0x20 && ch <= 0xFE && e.Key == ui::CharKey(ch)) return true;
  return ValidControlKey(e.Key);
}

void Fail() { __builtin_trap(); }

// A key, or the reader's news of characters left out, which has no key.
bool ValidEvent(const ui::InputEvent& e) {
  if (e.LeftOut != 0) return e.LeftOut > 0 && e.Key == 0 && e.Col == 0 && e.Row == 0;
  return ValidKey(e);
}

bool SameEvent(const ui::InputEvent& a, const ui::InputEvent& b) {
  return a.Key == b.Key && a.Col == b.Col && a.Row == b.Row && a.LeftOut == b.LeftOut;
}

// Decodes what is pending, as the backend does: until the decoder wants
// more; after a timeout, until nothing is left.
void Drain(ui::KeyDecoder& decoder, std::string& pending, bool timed_out, std::vector<ui::InputEvent>& events) {
  for (;;) {
    const ui::DecodeResult r = ui::DecodeInput(decoder, pending, timed_out);
    if (r.Status == ui::DecodeStatus::NeedMore) {
      if (r.Consumed != 0 || (timed_out && !pending.empty())) Fail();
      return;
    }
    if (r.Consumed < 1 || r.Consumed > pending.size()) Fail();
    if (r.LeftOut > 1 || (r.LeftOut != 0 && r.Status != ui::DecodeStatus::Drop)) Fail();
    if (r.MoreCount > r.MoreKeys.size() || (r.MoreCount != 0 && r.Status != ui::DecodeStatus::Key)) Fail();
    pending.erase(0, r.Consumed);
    if (r.Status == ui::DecodeStatus::Key) {
      if (!ValidKey(r.Event)) Fail();
      events.push_back(r.Event);
      // The further keys of one character are characters too.
      for (uint8_t i = 0; i < r.MoreCount; ++i) {
        if (ui::KeyChar(r.MoreKeys[i]) < 0x20 || !ValidKey(ui::InputEvent{r.MoreKeys[i], 0, 0})) Fail();
        events.push_back(ui::InputEvent{r.MoreKeys[i], 0, 0});
      }
    }
  }
}

struct KnownKey {
  std::string_view Bytes;
  KeyCode Key;
};

// Keys in the forms terminals send them; Esc alone needs the timeout.
constexpr KnownKey kKnownKeys[] = {
    {"a", 0x1E61},          {"\r", ui::kKeyEnter},    {"\x1b", ui::kKeyEsc},           {"\x1b[A", ui::kKeyUp},
    {"\x1bOP", ui::kKeyF1}, {"\x1b[15~", ui::kKeyF5}, {"\x1b[1;5D", ui::kKeyCtrlLeft}, {"\x1b[1;5Q", ui::kKeyCtrlF2},
    {"\x1bx", 0x2D00},     // Alt-X
    {"\xc3\xa9", 0x0082},  // e acute
};

// Every event the reader has ready at now_ms, asked for as the backend
// does. Each settling takes a byte or ends the paste: a stream of at most
// a few thousand bytes settles in as many rounds.
void Take(ui::KeyReader& reader, uint64_t now_ms, std::vector<ui::InputEvent>& events) {
  ui::InputEvent event;
  for (size_t rounds = 0;; ++rounds) {
    while (reader.Next(event)) {
      if (!ValidEvent(event)) Fail();
      events.push_back(event);
    }
    const std::optional<uint64_t> wake = reader.WakeAt();
    if (!wake || *wake > now_ms) return;
    if (rounds > (1u << 20)) Fail();
    reader.Settle(now_ms);
  }
}

void CheckReader(std::string_view stream, uint32_t seed, const KnownKey& known) {
  {
    std::minstd_rand split(seed ^ 0x9e3779b9u);
    ui::KeyReader reader;
    std::vector<ui::InputEvent> events;
    uint64_t now = 1000;
    for (size_t i = 0; i < stream.size();) {
      const size_t piece = 1 + split() % 16;
      reader.Feed(stream.substr(i, piece), now);
      i += piece;
      Take(reader, now, events);
      // Now and then a pause, up to past the paste's second.
      now += split() % 8 == 0 ? split() % 1100 : split() % 3;
      // Asked when it wanted to be, before the time runs on.
      if (auto wake = reader.WakeAt(); wake && *wake <= now) Take(reader, *wake, events);
    }
    // Each wake-up settles a sequence or ends the paste.
    for (size_t round = 0; round <= stream.size() + 1; ++round) {
      auto wake = reader.WakeAt();
      if (!wake) break;
      now = std::max(now, *wake);
      Take(reader, now, events);
    }
    if (reader.WakeAt() || reader.InPaste()) Fail();
    const size_t before = events.size();
    now += 5000;
    reader.Feed(known.Bytes, now);
    Take(reader, now, events);
    Take(reader, now + 1000, events);
    if (events.size() != before + 1 || events.back().Key != known.Key || events.back().Pasted) Fail();
  }
  {
    ui::KeyReader whole;
    whole.Feed(stream, 0);
    std::vector<ui::InputEvent> whole_events;
    Take(whole, 0, whole_events);

    std::minstd_rand split(seed ^ 0x85ebca6bu);
    ui::KeyReader reader;
    std::vector<ui::InputEvent> events;
    for (size_t i = 0; i < stream.size();) {
      const size_t piece = 1 + split() % 8;
      reader.Feed(stream.substr(i, piece), 0);
      i += piece;
      Take(reader, 0, events);
    }
    if (events.size() != whole_events.size()) Fail();
    for (size_t i = 0; i < events.size(); ++i)
      if (!SameEvent(events[i], whole_events[i]) || events[i].Pasted != whole_events[i].Pasted) Fail();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const KnownKey& known = kKnownKeys[data[0] % std::size(kKnownKeys)];
  const uint32_t seed = data[1] | (data[2] << 8) | (data[3] << 16) | (static_cast<uint32_t>(data[4]) << 24);
  const std::string_view stream(reinterpret_cast<const char*>(data + 5), size - 5);

  // In pieces, with timeouts between some of them.
  {
    std::minstd_rand split(seed);
    ui::KeyDecoder decoder;
    std::string pending;
    std::vector<ui::InputEvent> events;
    for (size_t i = 0; i < stream.size();) {
      const size_t piece = 1 + split() % 16;
      pending.append(stream.substr(i, piece));
      i += piece;
      Drain(decoder, pending, false, events);
      if (split() % 4 == 0) Drain(decoder, pending, true, events);
    }
    Drain(decoder, pending, true, events);
    // The known key after the stream, as it would follow a pause.
    const size_t before = events.size();
    pending.append(known.Bytes);
    Drain(decoder, pending, false, events);
    Drain(decoder, pending, true, events);
    if (events.size() != before + 1 || events.back().Key != known.Key) Fail();
  }

  // Without timeouts the pieces change nothing.
  {
    ui::KeyDecoder whole_decoder;
    std::string whole(stream);
    std::vector<ui::InputEvent> whole_events;
    Drain(whole_decoder, whole, false, whole_events);
    Drain(whole_decoder, whole, true, whole_events);

    std::minstd_rand split(seed ^ 0x5bd1e995u);
    ui::KeyDecoder decoder;
    std::string pending;
    std::vector<ui::InputEvent> events;
    for (size_t i = 0; i < stream.size();) {
      const size_t piece = 1 + split() % 8;
      pending.append(stream.substr(i, piece));
      i += piece;
      Drain(decoder, pending, false, events);
    }
    Drain(decoder, pending, true, events);
    if (events.size() != whole_events.size()) Fail();
    for (size_t i = 0; i < events.size(); ++i)
      if (!SameEvent(events[i], whole_events[i])) Fail();
  }

  CheckReader(stream, seed, known);
  return 0;
}
