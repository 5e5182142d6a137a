/*
 * Feeds the program input from two queues and logs what it shows and sounds, on a clock that only
 * timed waits, sleeps and beeps advance. ReadEvent drains the typed-ahead queue first and takes
 * from the script only when the timeout is negative. Present sets the screen that later waits,
 * sleeps and beeps copy into their records.
 */
#include "ui/memory_backend.h"

namespace ui {

void MemoryBackend::Script(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys) script_.push_back(InputEvent{k, 0, 0});
}

void MemoryBackend::ScriptText(std::string_view text) {
  for (char ch : text) script_.push_back(InputEvent{CharKey(static_cast<uint8_t>(ch)), 0, 0});
}

void MemoryBackend::ScriptMouse(KeyCode button, int col, int row) {
  // Both are narrowed to 8 bits, so col and row must lie in 0 to 255.
  script_.push_back(InputEvent{button, static_cast<uint8_t>(col), static_cast<uint8_t>(row)});
}

void MemoryBackend::ScriptLeftOut(int count, bool pasted) {
  InputEvent news;
  news.LeftOut = count;
  news.Pasted = pasted;
  script_.push_back(news);
}

void MemoryBackend::TypeAhead(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys) typed_ahead_.push_back(InputEvent{k, 0, 0});
}

void MemoryBackend::Present(const Screen& screen) {
  shown_ = screen;
  ++presents_;
  picture_on_display_ = false;
}

bool MemoryBackend::ShowPicture(const Picture& picture) {
  pictures_.push_back(picture);
  picture_on_display_ = true;
  return true;
}

bool MemoryBackend::ReadEvent(int timeout_ms, InputEvent& event) {
  if (!typed_ahead_.empty()) {
    event = typed_ahead_.front();
    typed_ahead_.pop_front();
    return true;
  }
  if (timeout_ms >= 0) {
    // Scripted keys arrive only once the program waits for them.
    now_ms_ += static_cast<uint64_t>(timeout_ms);
    return false;
  }
  // Logged before the script is checked, so a wait that throws still leaves its screen; both lists
  // grow together to keep their indexes matched.
  waits_.push_back(shown_);
  picture_at_waits_.push_back(picture_on_display_);
  if (script_.empty()) throw ScriptExhausted();
  event = script_.front();
  script_.pop_front();
  return true;
}

void MemoryBackend::Sleep(int ms) {
  // Stamped with the start time: Sleep(100) at 20 logs 20 and leaves the clock at 120.
  sleeps_.push_back(SleepRecord{now_ms_, ms, shown_});
  now_ms_ += static_cast<uint64_t>(ms);
}

void MemoryBackend::Beep(int frequency_hz, int duration_ms) {
  beeps_.push_back(BeepRecord{now_ms_, frequency_hz, duration_ms, shown_});
  now_ms_ += static_cast<uint64_t>(duration_ms);
}

}  // namespace ui
