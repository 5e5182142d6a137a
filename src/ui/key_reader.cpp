#include "ui/key_reader.h"

#include "ui/keys.h"

namespace ui {

void KeyReader::Feed(std::string_view bytes, uint64_t now_ms) {
  if (bytes.empty()) return;
  if (front_ > 0) {
    pending_.erase(0, front_);
    for (Arrival& a : arrivals_) a.End -= front_;
    front_ = 0;
  }
  pending_.append(bytes);
  arrivals_.push_back(Arrival{pending_.size(), now_ms});
  last_feed_ms_ = now_ms;
}

uint64_t KeyReader::HeadArrival() const { return arrivals_.empty() ? last_feed_ms_ : arrivals_.front().AtMs; }

void KeyReader::EndPaste() {
  decoder_.InPaste = false;
  decoder_.PasteAfterCr = false;
  paste_bytes_ = 0;
}

KeyReader::Step KeyReader::TakeFront(bool timed_out, InputEvent& event) {
  const bool was_in_paste = decoder_.InPaste;
  DecodeResult result = DecodeInput(decoder_, Pending(), timed_out);
  if (result.Status == DecodeStatus::NeedMore) return Step::NeedMore;
  front_ += result.Consumed;
  while (!arrivals_.empty() && arrivals_.front().End <= front_) arrivals_.pop_front();
  if (front_ >= pending_.size()) {
    pending_.clear();
    front_ = 0;
    arrivals_.clear();
  }

  if (was_in_paste && !decoder_.InPaste) {
    // Its end marker.
    EndPaste();
  } else if (was_in_paste) {
    paste_bytes_ += result.Consumed;
  }
  if (result.Status != DecodeStatus::Key) return Step::Nothing;

  if (decoder_.InPaste && timed_out && result.Event.Key == kKeyEsc) {
    // The user's Esc key after a paste that stopped short of its end.
    EndPaste();
    result.Event.Pasted = false;
  }
  // Past kPasteLimitBytes the rest of the paste is dropped; a mouse button
  // is the user's own, overflow or not.
  if (paste_bytes_ > kPasteLimitBytes && decoder_.InPaste && !IsMouseKey(result.Event.Key)) return Step::Nothing;
  event = result.Event;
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
  if (decoder_.InPaste) return last_feed_ms_ + kPasteIdleMs;
  return std::nullopt;
}

void KeyReader::Settle(uint64_t now_ms) {
  if (settled_) return;
  if (!Pending().empty()) {
    if (now_ms < HeadArrival() + kEscTimeoutMs) return;
    InputEvent event;
    if (TakeFront(true, event) == Step::Event) settled_ = event;
  } else if (decoder_.InPaste && now_ms >= last_feed_ms_ + kPasteIdleMs) {
    EndPaste();
  }
}

}  // namespace ui
