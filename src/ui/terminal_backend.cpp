// The terminal backend's life: taking the terminal over and giving it back.
// Its other parts: terminal_modes.cpp (raw mode, the alternate screen and
// the other modes, stops and continues), terminal_signals.cpp (signals),
// terminal_input.cpp (the wait for input, the clock), terminal_screen.cpp
// (output and the terminal's size).
#include "ui/terminal_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "ui/terminal_charset.h"
#include "ui/terminal_shared.h"

namespace ui {

// The terminal's colour count from terminfo (-1: none); nothing when TERM is
// unknown. bce: whether it erases in the pen's background; line_drawing:
// its line-drawing set. Defined at the end of this file, after the curses
// headers.
std::optional<int> TerminfoColours(bool& bce, TerminalLineDrawing& line_drawing);

namespace {

bool SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

using terminal::g_active;
using terminal::g_end_deferred;
using terminal::g_end_signal;
using terminal::g_wake_fd;
using terminal::RawModes;

TerminalBackend::TerminalBackend() : modes_(std::make_unique<Modes>()) {}

TerminalBackend::~TerminalBackend() {
  Restore();
  for (int& fd : signal_pipe_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string& error, const TerminalOptions& options) {
  if (g_active) {
    error = "The terminal is already in use.";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must both be a terminal";
    return nullptr;
  }
  std::unique_ptr<TerminalBackend> backend(new TerminalBackend());
  backend->options_ = options;
  if (!backend->Start(error)) return nullptr;
  return backend;
}

bool TerminalBackend::Start(std::string& error) {
  // An unknown terminal is taken for a colour one, as nearly all are today.
  const char* no_color = std::getenv("NO_COLOR");
  bool bce = false;
  TerminalLineDrawing line_drawing;
  std::optional<int> colours = TerminfoColours(bce, line_drawing);
  color_ = !options_.Monochrome && !(no_color && *no_color) && (!colours || *colours >= 8);
  output_.Monochrome = !color_;
  output_.BackColourErase = bce;
  // Outside UTF-8 only what the locale's character set and the terminal's
  // line-drawing set hold is written, and typed bytes are read in that set.
  // The program's own locale stays "C": only the terminal's set matters.
  const std::string codeset = EnvironmentCodeset();
  if (!IsUtf8Codeset(codeset)) {
    output_.Charset = std::make_shared<const TerminalCharset>(BuildTerminalCharset(codeset, line_drawing));
    reader_.SetHighByteChars(BuildHighByteChars(codeset));
  }
  const char* colour_term = std::getenv("COLORTERM");
  true_colour_ =
      colour_term && (std::string_view(colour_term) == "truecolor" || std::string_view(colour_term) == "24bit");

  if (tcgetattr(STDIN_FILENO, &modes_->Saved) != 0) {
    error = "Cannot read the terminal's settings.";
    return false;
  }
  if (pipe(signal_pipe_) != 0 || !SetNonBlocking(signal_pipe_[0]) || !SetNonBlocking(signal_pipe_[1])) {
    error = "Cannot set up the resize notification.";
    return false;
  }

  modes_->Raw = RawModes(modes_->Saved);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &modes_->Raw) != 0) {
    error = "Cannot put the terminal into raw mode.";
    return false;
  }

  // Each mode turned on pushes its own undo; Restore runs them in reverse.
  // The list is complete before a signal handler can read it.
  ListModes();

  active_ = true;
  g_active = this;
  g_wake_fd = signal_pipe_[1];
  g_end_signal = 0;
  g_end_deferred = 0;
  static bool exit_hook = false;
  if (!exit_hook) exit_hook = std::atexit(terminal::RestoreActiveTerminal) == 0;
  InstallSignalHandlers();
  Write(modes_->EnterBytes);
  QuerySize();
  return true;
}

void TerminalBackend::Restore() {
  if (!active_) return;
  active_ = false;
  UndoModes();
  RestoreSignalHandlers();
  if (g_active == this) {
    g_active = nullptr;
    g_wake_fd = -1;
    g_end_deferred = 0;
  }
}

}  // namespace ui

// Included last: terminfo's macros (lines, columns, bell and hundreds more)
// would clash with the code above.
#include <curses.h>
#include <term.h>

std::optional<int> ui::TerminfoColours(bool& bce, TerminalLineDrawing& line_drawing) {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return std::nullopt;
  int colours = tigetnum("colors");
  bce = tigetflag("bce") > 0;
  const auto text = [](const char* name) {
    // tigetstr's const-less prototype, and (char*)-1 for a name it does not know.
    const char* value = tigetstr(const_cast<char*>(name));
    return value && value != reinterpret_cast<const char*>(-1) ? std::string(value) : std::string();
  };
  line_drawing.Acsc = text("acsc");
  line_drawing.Enter = text("smacs");
  line_drawing.Exit = text("rmacs");
  line_drawing.Enable = text("enacs");
  del_curterm(cur_term);
  return colours;
}
