// The backend on a real terminal: raw mode, the alternate screen, mouse and
// bracketed paste on; keys assembled by key_reader, frames encoded by
// terminal_output. A terminal smaller than the screen shows a request to
// enlarge it instead; keys and clicks meanwhile are refused with a beep (one
// for a whole paste) and dropped, as the user cannot see what they would
// do, and the program waits on as it was. A stop from
// outside (SIGTSTP) gives the terminal back first, and the continue takes it
// again and draws the screen anew; a crash gives it back before the
// signal's default action.
#pragma once
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/backend.h"
#include "ui/key_reader.h"
#include "ui/picture_output.h"
#include "ui/terminal_output.h"

namespace ui {

// What the command line asks of the terminal.
struct TerminalOptions {
  bool Mouse = true;        // false: the terminal's mouse reporting stays off
  bool Monochrome = false;  // no colours, as with NO_COLOR
};

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal on standard input and output. Fails, with the
  // reason in error, when they are not a terminal or one is already open.
  static std::unique_ptr<TerminalBackend> Open(std::string& error, const TerminalOptions& options = {});
  ~TerminalBackend() override;

  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Colour when terminfo gives the terminal 8 colours or more (an unknown
  // TERM counts as colour), NO_COLOR is not set and no monochrome asked for.
  bool ColorDisplay() const override { return color_; }
  void Present(const Screen& screen) override;
  bool ReadEvent(int timeout_ms, InputEvent& event) override;
  uint64_t NowMs() override;
  void Sleep(int ms) override;
  // The terminal's bell, then a pause as long as the tone.
  void Beep(int frequency_hz, int duration_ms) override;
  void Bell() override;
  // Draws the picture over the whole terminal in one write; it stays (and
  // is drawn again at a resize) until the next Present.
  bool ShowPicture(const Picture& picture) override;
  void Restore() override;

  // Draws the whole screen anew.
  void Repaint();

  // The routine run when the program is made to end: by SIGHUP, SIGTERM,
  // SIGINT or SIGQUIT (the signal's number), or by the terminal going away,
  // at the end of input or a read error (0). The signal handler only notes
  // the signal; the routine runs at the next wait for a key or a delay (at
  // once when the program is waiting), with the terminal already restored.
  // When it returns the program ends: by the signal itself (status 128 + its
  // number), or with exit code 1 for a lost terminal. More such signals
  // within 2 s of the first change nothing; until a routine is set, and for
  // one that comes later than that, the handler restores the terminal and
  // the signal ends the program at once.
  void SetHangUpRoutine(std::function<void(int signal)> routine);

 private:
  struct Modes;  // termios and signal dispositions, saved to be given back

  TerminalBackend();
  bool Start(std::string& error);
  void InstallSignalHandlers();
  void RestoreSignalHandlers();
  // Stops the process as signal's default action would (SIGSTOP where the
  // kernel would drop it); returns after SIGCONT.
  static void StopBy(int signal);
  // Lists the modes to turn on and how each is undone.
  void ListModes();
  // Gives the terminal back for good; uses only write and tcsetattr, so a
  // fatal signal's handler can call it too.
  void UndoModes();
  // Undoes every mode, for the end or for a stop.
  void GiveTerminalBack();
  // After a continue: raw mode and the modes on again, once the terminal is
  // ours (we are in its foreground process group).
  void TakeTerminalBack();
  // SIGTSTP from outside: the terminal given back, then the stop itself.
  void Stop();
  static void OnFatalSignal(int signal);
  static void OnEndSignal(int signal);
  void Write(const std::string& bytes);
  void QuerySize();
  bool TooSmall() const { return cols_ < kScreenCols || rows_ < kScreenRows; }
  // The request to enlarge the terminal is on it (a picture fits any size).
  bool ShowsSizeRequest() const { return TooSmall() && !picture_; }
  // A key or click while the size request shows: dropped, with a beep.
  void Refuse(const InputEvent& event);
  // At a resize while the request shows: what was typed meanwhile and not
  // yet read (the program was busy or in a delay) is refused too.
  void RefuseWaitingInput();
  void Draw();
  void DrawPicture();
  // Waits up to wait_ms (negative: without limit) for input or a signal.
  // True when bytes were read or signals handled.
  bool WaitForInput(int wait_ms);
  void HandleSignals();
  [[noreturn]] void HangUp(int signal);

  TerminalOptions options_;
  bool color_ = true;
  // COLORTERM says the terminal takes 24-bit colour.
  bool true_colour_ = false;
  bool active_ = false;                      // between Start and Restore
  volatile std::sig_atomic_t restored_ = 0;  // also set by a fatal signal's handler
  // The terminal is not ours just now: given back for a stop, or we were
  // continued in the background. Nothing is written or read meanwhile.
  volatile std::sig_atomic_t suspended_ = 0;
  bool given_back_ = false;  // the modes were undone for a stop: read them anew on return
  bool hanging_up_ = false;
  std::function<void(int)> on_hangup_;
  std::unique_ptr<Modes> modes_;
  int signal_pipe_[2] = {-1, -1};
  int cols_ = kScreenCols;
  int rows_ = kScreenRows;
  TerminalOutput output_;
  bool request_shown_ = false;  // the terminal shows the size request
  bool has_screen_ = false;
  Screen screen_;                   // the latest screen presented
  std::optional<Picture> picture_;  // on display instead of screen_ until the next Present
  KeyReader reader_;                // fed every byte read, with the time it was read
  // The paste last refused, to beep once for it.
  std::optional<uint32_t> refused_paste_;
};

}  // namespace ui
