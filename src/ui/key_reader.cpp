#include "ui/key_reader.h"

#include "ui/keys.h"

namespace ui {

void KeyReader::Feed(std::string_view bytes, uint64_t now_ms) {
  if (bytes.empty()) return;
  if (front_ > 0) {
    pending_.erase(0, front_);
    for (Arrival& a : arrivals_) a.end -= front_;
    front_ = 0;
  }
  pending_.append(bytes);
  arrivals_.push_back(Arrival{pending_.size(), now_ms});
  last_feed_ms_ = now_ms;
}

uint64_t KeyReader::HeadArrival() const { return arrivals_.empty() ? last_feed_ms_ : arrivals_.front().at_ms; }

void KeyReader::Consume(size_t count) {
  front_ += count;
  while (!arrivals_.empty() && arrivals_.front().end <= front_) arrivals_.pop_front();
  if (front_ >= pending_.size()) {
    pending_.clear();
    front_ = 0;
    arrivals_.clear();
  }
}

void KeyReader::EndPaste() {
  decoder_.in_paste = false;
  decoder_.paste_after_cr = false;
  paste_bytes_ = 0;
  paste_overflow_ = false;
}

bool KeyReader::Next(uint64_t now_ms, InputEvent& event) {
  for (;;) {
    const std::string_view pending = Pending();
    if (pending.empty()) {
      if (decoder_.in_paste && now_ms >= last_feed_ms_ + kPasteIdleMs) EndPaste();
      return false;
    }
    const bool was_in_paste = decoder_.in_paste;
    DecodeResult result = DecodeInput(decoder_, pending, false);
    bool timed_out = false;
    if (result.status == DecodeStatus::NeedMore) {
      if (now_ms < HeadArrival() + kEscTimeoutMs) return false;
      result = DecodeInput(decoder_, pending, true);
      timed_out = true;
    }
    Consume(result.consumed);

    if (was_in_paste && !decoder_.in_paste) {
      // Its end marker.
      EndPaste();
    } else if (was_in_paste) {
      paste_bytes_ += result.consumed;
      if (paste_bytes_ > kPasteLimitBytes) paste_overflow_ = true;
    }
    if (result.status != DecodeStatus::Key) continue;

    if (decoder_.in_paste && timed_out && result.event.key == kKeyEsc) {
      // The user's Esc key after a paste that stopped short of its end.
      EndPaste();
      result.event.pasted = false;
    }
    // A mouse button is the user's own, overflow or not.
    if (paste_overflow_ && decoder_.in_paste && !IsMouseKey(result.event.key)) continue;
    event = result.event;
    return true;
  }
}

std::optional<uint64_t> KeyReader::WakeAt() const {
  if (!Pending().empty()) return HeadArrival() + kEscTimeoutMs;
  if (decoder_.in_paste) return last_feed_ms_ + kPasteIdleMs;
  return std::nullopt;
}

}  // namespace ui
