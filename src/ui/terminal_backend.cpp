#include "ui/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace ui {

// The terminal's colour count from terminfo (-1: none); nothing when TERM is
// unknown. Defined at the end of this file, after the curses headers.
std::optional<int> TerminfoColours();

namespace {

constexpr std::array<int, 2> kWakeSignals = {SIGWINCH, SIGCONT};
// Signals that ask the program to end: the routine set for a hang-up runs
// first, outside the handler (kill sends SIGINT and SIGQUIT: in raw mode
// Ctrl-C and Ctrl-\ are keys).
constexpr std::array<int, 4> kEndSignals = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
// Signals that end the program at once: the terminal is given back first.
constexpr std::array<int, 5> kFatalSignals = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// More end signals within this time of the first are the same request (a
// closing window sends a hang-up and more); a later one ends the program at
// once, should the routine be stuck.
constexpr long kRepeatedEndMs = 2000;

// For the signal handlers and the exit hook: one terminal backend at a time.
TerminalBackend* g_active = nullptr;
int g_wake_fd = -1;
// An end signal noted for the next wait, and whether anyone will handle it.
volatile std::sig_atomic_t g_end_signal = 0;
volatile std::sig_atomic_t g_end_deferred = 0;
// When the noted end signal came; only the end handler reads it, and end
// handlers never run over each other.
timespec g_end_time{};
// A stack of their own for the fatal handlers: a stack overflow still gets
// the terminal back.
alignas(16) char g_fatal_stack[64 * 1024];

// The self-pipe wakes the key wait; the notes say what happened.
void Note(char note) {
  if (g_wake_fd >= 0) {
    ssize_t ignored = write(g_wake_fd, &note, 1);
    (void)ignored;  // a full pipe already holds a wake-up
  }
}

void OnWakeSignal(int signal) {
  int saved_errno = errno;
  Note(signal == SIGWINCH ? 'W' : signal == SIGTSTP ? 'Z' : 'C');
  errno = saved_errno;
}

void SetDisposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  sigaction(signal, &action, nullptr);
}

void Unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Whether the terminal is ours to change: only its foreground process
// group may, others are stopped by SIGTTOU or SIGTTIN. A terminal that
// cannot tell counts as ours; reading it then reports the hang-up.
bool InForeground() {
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  return group < 0 || group == getpgrp();
}

// A job-control shell, in our session but another process group, sees a
// stop and continues us later. Without one (a program started straight in
// a terminal window) the group is orphaned and the kernel drops the default
// action of SIGTSTP, SIGTTOU and SIGTTIN; only SIGSTOP stops it then.
bool ShellWatchesStops() {
  const pid_t parent = getppid();
  return getsid(parent) == getsid(0) && getpgid(parent) != getpgrp();
}

// Raw: Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z are keys, CR stays CR, and output
// goes out untouched (every move is absolute, no newline is sent).
termios RawModes(const termios& found) {
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;  // read() after poll() returns what is there; 0 only at a hang-up
  raw.c_cc[VTIME] = 0;
  return raw;
}

void RestoreActiveTerminal() {
  if (g_active) g_active->Restore();
}

// Writes everything, through interrupted and partial writes. Gives up when
// the terminal is gone; reading then reports the hang-up.
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) return;
    } else {
      return;
    }
  }
}

bool SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

struct TerminalBackend::Modes {
  // Something to undo at Restore: bytes to write, or the saved termios.
  struct Undo {
    std::string bytes;
    bool termios = false;
  };
  termios saved{};
  termios raw{};
  std::vector<Undo> undo;   // run in reverse
  std::string enter_bytes;  // the modes turned on, sent again after a stop
  std::vector<std::pair<int, struct sigaction>> old_actions;
};

TerminalBackend::TerminalBackend() : modes_(std::make_unique<Modes>()) {}

TerminalBackend::~TerminalBackend() {
  Restore();
  for (int& fd : signal_pipe_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string& error) {
  if (g_active) {
    error = "The terminal is already in use.";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "Inkpost needs a terminal: standard input and output must both be one.";
    return nullptr;
  }
  std::unique_ptr<TerminalBackend> backend(new TerminalBackend());
  if (!backend->Start(error)) return nullptr;
  return backend;
}

bool TerminalBackend::Start(std::string& error) {
  // An unknown terminal is taken for a colour one, as nearly all are today.
  const char* no_color = std::getenv("NO_COLOR");
  std::optional<int> colours = TerminfoColours();
  color_ = !(no_color && *no_color) && (!colours || *colours >= 8);
  output_.monochrome = !color_;
  const char* colour_term = std::getenv("COLORTERM");
  true_colour_ = colour_term && (std::string_view(colour_term) == "truecolor" ||
                                 std::string_view(colour_term) == "24bit");

  if (tcgetattr(STDIN_FILENO, &modes_->saved) != 0) {
    error = "Cannot read the terminal's settings.";
    return false;
  }
  if (pipe(signal_pipe_) != 0 || !SetNonBlocking(signal_pipe_[0]) || !SetNonBlocking(signal_pipe_[1])) {
    error = "Cannot set up the resize notification.";
    return false;
  }

  modes_->raw = RawModes(modes_->saved);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &modes_->raw) != 0) {
    error = "Cannot put the terminal into raw mode.";
    return false;
  }

  // Each mode turned on pushes its own undo; Restore runs them in reverse.
  // The list is complete before a signal handler can read it.
  modes_->undo.push_back(Modes::Undo{{}, true});
  const std::pair<const char*, const char*> kModes[] = {
      {"\x1b[?1049h", "\x1b[0m\x1b[H\x1b[2J\x1b[?1049l"},     // alternate screen, cleared on leaving
      {"\x1b[?2004h", "\x1b[?2004l"},                         // bracketed paste
      {"\x1b[?1000h\x1b[?1006h", "\x1b[?1006l\x1b[?1000l"},  // mouse buttons, SGR format
      {"", "\x1b[0 q"},                                       // cursor shape: the terminal's default
      {"", "\x1b[?25h"},                                      // cursor shown
  };
  for (const auto& [on, off] : kModes) {
    modes_->enter_bytes += on;
    modes_->undo.push_back(Modes::Undo{off, false});
  }

  active_ = true;
  g_active = this;
  g_wake_fd = signal_pipe_[1];
  g_end_signal = 0;
  g_end_deferred = 0;
  static bool exit_hook = false;
  if (!exit_hook) exit_hook = std::atexit(RestoreActiveTerminal) == 0;
  InstallSignalHandlers();
  Write(modes_->enter_bytes);
  QuerySize();
  return true;
}

void TerminalBackend::InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnWakeSignal;
  for (int signal : kWakeSignals) {
    struct sigaction old {};
    if (sigaction(signal, &action, &old) == 0) modes_->old_actions.emplace_back(signal, old);
  }
  // Signals ignored by whoever started us (nohup, a shell without job
  // control) are kept ignored.
  auto install = [this](int signal, const struct sigaction& handler) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    if (sigaction(signal, &handler, &old) == 0) modes_->old_actions.emplace_back(signal, old);
  };
  install(SIGTSTP, action);

  // One end signal at a time: a second one waits for the first's handler.
  action.sa_handler = OnEndSignal;
  for (int signal : kEndSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kEndSignals) install(signal, action);

  stack_t old_stack{};
  if (sigaltstack(nullptr, &old_stack) == 0 && (old_stack.ss_flags & SS_DISABLE)) {
    stack_t stack{};
    stack.ss_sp = g_fatal_stack;
    stack.ss_size = sizeof g_fatal_stack;
    sigaltstack(&stack, nullptr);
  }
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int signal : kFatalSignals) install(signal, action);
}

void TerminalBackend::StopBy(int signal) {
  struct sigaction defaults {}, old {};
  sigemptyset(&defaults.sa_mask);
  defaults.sa_handler = SIG_DFL;
  sigaction(signal, &defaults, &old);
  Unblock(signal);
  raise(ShellWatchesStops() ? signal : SIGSTOP);
  // Here again after SIGCONT.
  sigaction(signal, &old, nullptr);
}

void TerminalBackend::SetHangUpRoutine(std::function<void(int signal)> routine) {
  on_hangup_ = std::move(routine);
  g_end_deferred = active_ && g_active == this && on_hangup_ ? 1 : 0;
}

void TerminalBackend::RestoreSignalHandlers() {
  for (auto it = modes_->old_actions.rbegin(); it != modes_->old_actions.rend(); ++it)
    sigaction(it->first, &it->second, nullptr);
  modes_->old_actions.clear();
}

void TerminalBackend::OnFatalSignal(int signal) {
  if (g_active) g_active->UndoModes();
  raise(signal);  // SA_RESETHAND: the default action, once this returns
}

void TerminalBackend::OnEndSignal(int signal) {
  int saved_errno = errno;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long since_ms = (now.tv_sec - g_end_time.tv_sec) * 1000L + (now.tv_nsec - g_end_time.tv_nsec) / 1000000L;
  if (!g_end_deferred || (g_end_signal != 0 && since_ms >= kRepeatedEndMs)) {
    // Nobody to run the routine, or asked again long after: end now.
    if (g_active) g_active->UndoModes();
    SetDisposition(signal, SIG_DFL);
    raise(signal);  // blocked in its own handler; the default action once this returns
  } else if (g_end_signal == 0) {
    g_end_signal = signal;
    g_end_time = now;
    Note('E');
  }
  errno = saved_errno;
}

void TerminalBackend::UndoModes() {
  if (restored_) return;
  restored_ = 1;
  // Given back already for a stop, or someone else's terminal just now.
  if (!suspended_) GiveTerminalBack();
}

void TerminalBackend::GiveTerminalBack() {
  for (auto it = modes_->undo.rbegin(); it != modes_->undo.rend(); ++it) {
    if (it->termios) {
      tcsetattr(STDIN_FILENO, TCSANOW, &modes_->saved);
    } else {
      WriteAll(STDOUT_FILENO, it->bytes.data(), it->bytes.size());
    }
  }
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

void TerminalBackend::Write(const std::string& bytes) {
  if (!active_ || restored_ || suspended_) return;
  WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void TerminalBackend::QuerySize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    cols_ = size.ws_col;
    rows_ = size.ws_row;
  }
}

// ---- Output ----------------------------------------------------------------

void TerminalBackend::Draw() {
  if (TooSmall()) {
    // The program's screen is kept; it comes back whole once there is room.
    if (!request_shown_) Write(EncodeSizeRequest(output_, cols_, rows_));
    request_shown_ = true;
    return;
  }
  request_shown_ = false;
  if (has_screen_) Write(EncodeFrame(output_, screen_));
}

void TerminalBackend::Present(const Screen& screen) {
  picture_.reset();
  screen_ = screen;
  has_screen_ = true;
  Draw();
}

void TerminalBackend::Repaint() {
  ForgetTerminal(output_);
  request_shown_ = false;
  if (picture_) {
    DrawPicture();
  } else {
    Draw();
  }
}

// Whatever the size: a picture is never too big, only smaller.
void TerminalBackend::DrawPicture() {
  Write(EncodePicture(*picture_, cols_, rows_,
                      true_colour_ ? PictureColours::TrueColour : PictureColours::Sixteen));
  // The picture covers every cell: the next frame must repaint them all.
  ForgetTerminal(output_);
  request_shown_ = false;
}

bool TerminalBackend::ShowPicture(const Picture& picture) {
  if (!color_) return false;
  picture_ = picture;
  DrawPicture();
  return true;
}

void TerminalBackend::Bell() { Write("\a"); }

// A terminal has only its bell; the tone's length is kept as a pause, as the
// PC's speaker held the program for it.
void TerminalBackend::Beep(int /*frequency_hz*/, int duration_ms) {
  Bell();
  if (duration_ms > 0) Sleep(duration_ms);
}

// ---- Time and input --------------------------------------------------------

uint64_t TerminalBackend::NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec / 1000000);
}

void TerminalBackend::Sleep(int ms) {
  uint64_t end = NowMs() + static_cast<uint64_t>(ms > 0 ? ms : 0);
  // Only the self-pipe is watched: keys typed meanwhile stay queued.
  for (uint64_t now = NowMs(); now < end; now = NowMs()) {
    pollfd wake{signal_pipe_[0], POLLIN, 0};
    if (poll(&wake, 1, static_cast<int>(end - now)) > 0) HandleSignals();
  }
}

void TerminalBackend::HandleSignals() {
  bool resized = false, continued = false, stop = false;
  auto take_notes = [&] {
    char notes[64];
    ssize_t n;
    while ((n = read(signal_pipe_[0], notes, sizeof notes)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (notes[i] == 'W') resized = true;
        if (notes[i] == 'C') continued = true;
        if (notes[i] == 'Z') stop = true;
      }
    }
  };
  take_notes();
  if (!active_) return;
  while (stop && g_end_signal == 0) {
    stop = false;
    Stop();
    take_notes();  // the continue that woke us, and whatever came meanwhile
    continued = true;
  }
  if (g_end_signal != 0 && !hanging_up_) HangUp(g_end_signal);
  // Whoever stopped us may have changed the terminal: take it over again.
  if (continued) TakeTerminalBack();
  if (g_end_signal != 0 && !hanging_up_) HangUp(g_end_signal);
  if ((resized || continued) && !suspended_) {
    QuerySize();
    Repaint();
  }
}

void TerminalBackend::Stop() {
  // Only the foreground may change the terminal; in the background it is
  // someone else's already.
  if (!suspended_ && InForeground()) {
    GiveTerminalBack();
    given_back_ = true;
  }
  suspended_ = 1;
  StopBy(SIGTSTP);
}

void TerminalBackend::TakeTerminalBack() {
  // Continued in the background (bg): stopped again, as the terminal would
  // stop a background job that touches it (whether or not SIGTTOU is
  // ignored), so that the shell knows and its fg continues us. Waiting
  // quietly instead would leave a running job that fg never wakes.
  while (!InForeground() && g_end_signal == 0) {
    suspended_ = 1;
    StopBy(SIGTTOU);
  }
  if (g_end_signal != 0) return;
  if (given_back_) {
    // The modes to give back at the end are those found now.
    termios found{};
    if (tcgetattr(STDIN_FILENO, &found) == 0) {
      sigset_t all, old;
      sigfillset(&all);
      sigprocmask(SIG_BLOCK, &all, &old);  // the fatal handler reads them
      modes_->saved = found;
      modes_->raw = RawModes(found);
      sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    given_back_ = false;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &modes_->raw);
  suspended_ = 0;
  Write(modes_->enter_bytes);
}

bool TerminalBackend::TakeEvent(InputEvent& event) {
  while (!pending_.empty()) {
    uint64_t now = NowMs();
    bool timed_out = pending_since_ && now - *pending_since_ >= static_cast<uint64_t>(kEscTimeoutMs);
    DecodeResult result = DecodeInput(decoder_, pending_, timed_out);
    if (result.status == DecodeStatus::NeedMore) {
      if (!pending_since_) pending_since_ = now;
      return false;
    }
    pending_.erase(0, result.consumed);
    pending_since_.reset();
    if (result.status == DecodeStatus::Key) {
      event = result.event;
      return true;
    }
  }
  return false;
}

void TerminalBackend::WaitForInput(int wait_ms) {
  std::array<pollfd, 2> fds = {{{signal_pipe_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
  // While the terminal is not ours, only a signal can change anything.
  const nfds_t count = suspended_ ? 1 : 2;
  if (poll(fds.data(), count, wait_ms) <= 0) return;  // timeout, or EINTR: the pipe tells
  if (fds[0].revents & POLLIN) {
    // A stop may have come between: the terminal is polled anew before a read.
    HandleSignals();
    return;
  }
  if (count < 2) return;
  if (fds[1].revents & POLLNVAL) HangUp(0);
  if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[4096];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      HangUp(0);
    }
  }
}

bool TerminalBackend::ReadEvent(int timeout_ms, InputEvent& event) {
  uint64_t deadline = NowMs() + static_cast<uint64_t>(timeout_ms > 0 ? timeout_ms : 0);
  bool waited = false;
  for (;;) {
    if (TakeEvent(event)) return true;
    uint64_t now = NowMs();
    int wait = -1;
    if (timeout_ms >= 0) {
      if (waited && now >= deadline) return false;
      wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
    }
    if (pending_since_) {
      // An unfinished sequence: wake when its time is up.
      uint64_t due = *pending_since_ + static_cast<uint64_t>(kEscTimeoutMs);
      int esc_wait = due > now ? static_cast<int>(due - now) : 0;
      wait = wait < 0 ? esc_wait : std::min(wait, esc_wait);
    }
    WaitForInput(wait);
    waited = true;
  }
}

void TerminalBackend::HangUp(int signal) {
  const bool first = !hanging_up_;
  hanging_up_ = true;
  // The terminal first, so the user's shell is usable whatever follows. The
  // end signals stay caught while the routine runs, so the rest of a burst
  // does not cost the copy; the dispositions found at start go back after.
  UndoModes();
  if (first && on_hangup_) on_hangup_(signal);
  Restore();
  if (signal != 0) {
    // Ended on purpose, not crashed: no core for SIGQUIT.
    if (signal == SIGQUIT) {
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
    }
    SetDisposition(signal, SIG_DFL);
    Unblock(signal);
    raise(signal);
  }
  std::_Exit(signal != 0 ? 128 + signal : 1);
}

}  // namespace ui

// Included last: terminfo's macros (lines, columns, bell and hundreds more)
// would clash with the code above.
#include <curses.h>
#include <term.h>

std::optional<int> ui::TerminfoColours() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return std::nullopt;
  int colours = tigetnum("colors");
  del_curterm(cur_term);
  return colours;
}
