// Signals: a resize and a continue wake the wait for input, a stop gives the
// terminal back first, an end signal runs the hang-up routine outside its
// handler, a crash restores the terminal before the signal's default action.
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "ui/terminal_backend.h"
#include "ui/terminal_shared.h"

namespace ui {
namespace terminal {

TerminalBackend* g_active = nullptr;
int g_wake_fd = -1;
volatile std::sig_atomic_t g_end_signal = 0;
volatile std::sig_atomic_t g_end_deferred = 0;

void Unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void RestoreActiveTerminal() {
  if (g_active) g_active->Restore();
}

}  // namespace terminal

namespace {

using terminal::g_active;
using terminal::g_end_deferred;
using terminal::g_end_signal;
using terminal::g_wake_fd;
using terminal::Unblock;

// The self-pipe wakes the key wait; the notes say what happened.
void Note(char note) {
  if (g_wake_fd >= 0) {
    ssize_t ignored = write(g_wake_fd, &note, 1);
    (void)ignored;  // a full pipe already holds a wake-up
  }
}

void SetDisposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  sigaction(signal, &action, nullptr);
}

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
// When the noted end signal came; only the end handler reads it, and end
// handlers never run over each other.
timespec g_end_time{};

// A stack of their own for the fatal handlers: a stack overflow still gets
// the terminal back.
alignas(16) char g_fatal_stack[64 * 1024];

void OnWakeSignal(int signal) {
  int saved_errno = errno;
  Note(signal == SIGWINCH ? 'W' : signal == SIGTSTP ? 'Z' : 'C');
  errno = saved_errno;
}

}  // namespace

void TerminalBackend::InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnWakeSignal;
  for (int signal : kWakeSignals) {
    struct sigaction old {};
    if (sigaction(signal, &action, &old) == 0) modes_->OldActions.emplace_back(signal, old);
  }
  // Signals ignored by whoever started us (nohup, a shell without job
  // control) are kept ignored.
  auto install = [this](int signal, const struct sigaction& handler) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    if (sigaction(signal, &handler, &old) == 0) modes_->OldActions.emplace_back(signal, old);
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

void TerminalBackend::RestoreSignalHandlers() {
  for (auto it = modes_->OldActions.rbegin(); it != modes_->OldActions.rend(); ++it)
    sigaction(it->first, &it->second, nullptr);
  modes_->OldActions.clear();
}

void TerminalBackend::SetHangUpRoutine(std::function<void(int signal)> routine) {
  on_hangup_ = std::move(routine);
  g_end_deferred = active_ && g_active == this && on_hangup_ ? 1 : 0;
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
    if (ShowsSizeRequest()) RefuseWaitingInput();
    QuerySize();
    Repaint();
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
