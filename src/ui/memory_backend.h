// A backend in memory for tests: keys from a script, a virtual clock, and a
// record of what was shown, slept and sounded.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ui/backend.h"

namespace ui {

// Thrown when the program waits for a key the script does not have, so a
// test whose script runs dry fails at once instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out while the program waited for a key") {}
};

class MemoryBackend : public Backend {
 public:
  struct SleepRecord {
    uint64_t AtMs;
    int Ms;
    ui::Screen Screen;  // what was shown while sleeping
  };
  struct BeepRecord {
    uint64_t AtMs;
    int FrequencyHz;
    int DurationMs;
    ui::Screen Screen;  // what was shown while it sounded
  };

  explicit MemoryBackend(bool color = true) : color_(color) {}

  // Keys given to the program one at a time, each only when it waits for one.
  void Script(std::initializer_list<KeyCode> keys);
  void Script(KeyCode key) { Script({key}); }
  // Printable text as typed keys.
  void ScriptText(std::string_view text);
  // A mouse button pressed on a cell.
  void ScriptMouse(KeyCode button, int col, int row);
  // News that count characters were left out (InputEvent::LeftOut), as the
  // terminal backend gives it after a key or a paste.
  void ScriptLeftOut(int count, bool pasted = false);
  // Keys already typed before the program next looks: visible to polling.
  void TypeAhead(std::initializer_list<KeyCode> keys);

  bool ColorDisplay() const override { return color_; }
  void Present(const Screen& screen) override;
  bool ReadEvent(int timeout_ms, InputEvent& event) override;
  uint64_t NowMs() override { return now_ms_; }
  CalendarDate Today() override { return today_; }
  void SetToday(CalendarDate today) { today_ = today; }
  void Sleep(int ms) override;
  void Beep(int frequency_hz, int duration_ms) override;
  void Bell() override { ++bells_; }
  bool ShowPicture(const Picture& picture) override;
  void Restore() override { ++restores_; }

  size_t ScriptLeft() const { return script_.size() + typed_ahead_.size(); }
  const Screen& Shown() const { return shown_; }
  // What was on screen each time the program waited for a scripted key:
  // entry i is the screen just before key i of the script was delivered.
  const std::vector<Screen>& ShownAtWaits() const { return waits_; }
  int Presents() const { return presents_; }
  const std::vector<SleepRecord>& Sleeps() const { return sleeps_; }
  const std::vector<BeepRecord>& Beeps() const { return beeps_; }
  int Bells() const { return bells_; }
  int Restores() const { return restores_; }
  // Every picture shown, in order.
  const std::vector<Picture>& Pictures() const { return pictures_; }
  // A picture is on display: shown, and no Present since.
  bool PictureOnDisplay() const { return picture_on_display_; }
  // Beside ShownAtWaits: whether a picture was on display at each wait.
  const std::vector<bool>& PictureAtWaits() const { return picture_at_waits_; }

 private:
  bool color_;
  std::deque<InputEvent> script_;
  std::deque<InputEvent> typed_ahead_;
  Screen shown_;
  int presents_ = 0;
  uint64_t now_ms_ = 0;
  // A fixed day, so that no test depends on when it runs.
  CalendarDate today_{2026, 6, 15};
  std::vector<Screen> waits_;
  std::vector<SleepRecord> sleeps_;
  std::vector<BeepRecord> beeps_;
  int bells_ = 0;
  int restores_ = 0;
  std::vector<Picture> pictures_;
  bool picture_on_display_ = false;
  std::vector<bool> picture_at_waits_;
};

}  // namespace ui
