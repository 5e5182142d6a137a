/*
 * Turns fed bytes into a queue of input events. Feed appends bytes and stamps their arrival; Next
 * hands out queued events and has TakeFront decode more when the queue is empty. Once Next returns
 * false, WakeAt gives the deadline and Settle applies it. Pending bytes, the taken offset and the
 * arrival list describe one buffer and must change together.
 */
#include "ui/key_reader.h"

#include "ui/keys.h"

namespace ui {

void KeyReader::Feed(std::string_view bytes, uint64_t now_ms) {
  if (bytes.empty()) return;
  if (front_ > 0) {
    pending_.erase(0, front_);
    // Offsets follow the erased prefix: with 3 bytes taken, an End of 5 becomes 2. TakeFront has
    // already dropped entries ending at or before front_, so the subtraction cannot wrap.
    for (Arrival& a : arrivals_) a.End -= front_;
    front_ = 0;
  }
  pending_.append(bytes);
  arrivals_.push_back(Arrival{pending_.size(), now_ms});
  last_feed_ms_ = now_ms;
}

int KeyReader::HeadTimeoutMs() const {
  const std::string_view pending = Pending();
  const auto lead = pending.empty() ? 0 : static_cast<uint8_t>(pending.front());
  return decoder_.Utf8 && lead >= 0xC2 && lead <= 0xF4 ? kUtf8TimeoutMs : kEscTimeoutMs;
}

uint64_t KeyReader::HeadArrival() const { return arrivals_.empty() ? last_feed_ms_ : arrivals_.front().AtMs; }

void KeyReader::EndPaste() {
  decoder_.InPaste = false;
  decoder_.PasteAfterCr = false;
  paste_bytes_ = 0;
  if (paste_left_out_ > 0) TellLeftOut(paste_left_out_, true);
  paste_left_out_ = 0;
}

void KeyReader::TellLeftOut(int count, bool pasted) {
  InputEvent notice;
  notice.LeftOut = count;
  notice.Pasted = pasted;
  ready_.push_back(notice);
}

bool KeyReader::TakeFront(bool timed_out) {
  // DecodeInput may flip InPaste; comparing the values before and after it is how a paste's start
  // and end are noticed.
  const bool was_in_paste = decoder_.InPaste;
  DecodeResult result = DecodeInput(decoder_, Pending(), timed_out);
  if (result.Status == DecodeStatus::NeedMore) return false;
  front_ += result.Consumed;
  while (!arrivals_.empty() && arrivals_.front().End <= front_) arrivals_.pop_front();
  if (front_ >= pending_.size()) {
    pending_.clear();
    front_ = 0;
    arrivals_.clear();
  }

  if (!was_in_paste && decoder_.InPaste) ++paste_number_;
  if (was_in_paste && !decoder_.InPaste) {
    // Its end marker.
    EndPaste();
  } else if (was_in_paste) {
    paste_bytes_ += result.Consumed;
  }
  // Past kPasteLimitBytes the rest of the paste is dropped; a mouse button
  // is the user's own, overflow or not.
  const bool overflow = paste_bytes_ > kPasteLimitBytes && decoder_.InPaste;
  if (result.LeftOut > 0 && !overflow) {
    if (decoder_.InPaste) paste_left_out_ += result.LeftOut;
    else TellLeftOut(result.LeftOut, false);
  }
  if (result.Status != DecodeStatus::Key) return true;

  if (decoder_.InPaste && timed_out && result.Event.Key == kKeyEsc) {
    // The user's Esc key after a paste that stopped short of its end.
    EndPaste();
    result.Event.Pasted = false;
  }
  // InPaste is tested again because EndPaste may just have cleared it: the Esc that ends an
  // oversized paste must still be queued.
  if (overflow && decoder_.InPaste && !IsMouseKey(result.Event.Key)) return true;
  ready_.push_back(result.Event);
  for (uint8_t i = 0; i < result.MoreCount; ++i) {
    InputEvent more;
    more.Key = result.MoreKeys[i];
    more.Pasted = result.Event.Pasted;
    ready_.push_back(more);
  }
  return true;
}

bool KeyReader::Next(InputEvent& event) {
  for (;;) {
    if (!ready_.empty()) {
      event = ready_.front();
      ready_.pop_front();
      return true;
    }
    // TakeFront can succeed without queueing anything, as for a dropped sequence, so the loop goes
    // on until an event is ready or the bytes run short.
    if (Pending().empty() || !TakeFront(false)) return false;
  }
}

std::optional<uint64_t> KeyReader::WakeAt() const {
  if (!Pending().empty()) return HeadArrival() + static_cast<uint64_t>(HeadTimeoutMs());
  if (decoder_.InPaste) return last_feed_ms_ + kPasteIdleMs;
  return std::nullopt;
}

void KeyReader::Settle(uint64_t now_ms) {
  if (!ready_.empty()) return;
  if (!Pending().empty()) {
    if (now_ms < HeadArrival() + static_cast<uint64_t>(HeadTimeoutMs())) return;
    // Only the front sequence is settled; bytes behind it are left for Next to decode normally.
    TakeFront(true);
  } else if (decoder_.InPaste && now_ms >= last_feed_ms_ + kPasteIdleMs) {
    EndPaste();
  }
}

}  // namespace ui
