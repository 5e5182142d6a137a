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

void KeyReader::EndPaste() {
  decoder_.in_paste = false;
  decoder_.paste_after_cr = false;
  paste_bytes_ = 0;
  paste_overflow_ = false;
}

KeyReader::Step KeyReader::TakeFront(bool timed_out, InputEvent& event) {
  const bool was_in_paste = decoder_.in_paste;
  DecodeResult result = DecodeInput(decoder_, Pending(), timed_out);
  if (result.status == DecodeStatus::NeedMore) return Step::NeedMore;
  front_ += result.consumed;
  while (!arrivals_.empty() && arrivals_.front().end <= front_) arrivals_.pop_front();
  if (front_ >= pending_.size()) {
    pending_.clear();
    front_ = 0;
    arrivals_.clear();
  }

  if (was_in_paste && !decoder_.in_paste) {
    // Its end marker.
    EndPaste();
  } else if (was_in_paste) {
    paste_bytes_ += result.consumed;
    if (paste_bytes_ > kPasteLimitBytes) paste_overflow_ = true;
  }
  if (result.status != DecodeStatus::Key) return Step::Nothing;

  if (decoder_.in_paste && timed_out && result.event.key == kKeyEsc) {
    // The user's Esc key after a paste that stopped short of its end.
    EndPaste();
    result.event.pasted = false;
  }
  // A mouse button is the user's own, overflow or not.
  if (paste_overflow_ && decoder_.in_paste && !IsMouseKey(result.event.key)) return Step::Nothing;
  event = result.event;
  return Step::Event;
}

bool KeyReader::Next(InputEvent& event) {
  if (settled_) {
    event = *settled_;
    settled_.reset();
    return true;
  }
  while (!Pending().empty()) {
    switch (TakeFront(false, event)) {
      case Step::Event: return true;
      case Step::NeedMore: return false;
      case Step::Nothing: break;
    }
  }
  return false;
}

std::optional<uint64_t> KeyReader::WakeAt() const {
  if (!Pending().empty()) return HeadArrival() + kEscTimeoutMs;
  if (decoder_.in_paste) return last_feed_ms_ + kPasteIdleMs;
  return std::nullopt;
}

void KeyReader::Settle(uint64_t now_ms) {
  if (settled_) return;
  if (!Pending().empty()) {
    if (now_ms < HeadArrival() + kEscTimeoutMs) return;
    InputEvent event;
    if (TakeFront(true, event) == Step::Event) settled_ = event;
  } else if (decoder_.in_paste && now_ms >= last_feed_ms_ + kPasteIdleMs) {
    EndPaste();
  }
}

}  // namespace ui
