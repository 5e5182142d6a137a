// The terminal's modes: raw mode, the alternate screen, mouse and bracketed
// paste, Alt as an Esc prefix, the cursor; given back at the end and for a stop, taken again at
// the continue.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "ui/terminal_backend.h"
#include "ui/terminal_shared.h"

namespace ui {
namespace {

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

}  // namespace

namespace terminal {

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

}  // namespace terminal

using terminal::g_end_signal;
using terminal::RawModes;
using terminal::Unblock;
using terminal::WriteAll;

void TerminalBackend::ListModes() {
  modes_->Undo.push_back(Modes::UndoStep{{}, true});
  // Frames leave the line-drawing set as they end, but a crash may come in
  // the middle of one: the user's shell never gets the terminal in it.
  if (output_.Charset && output_.Charset->UsesLineDrawing()) {
    modes_->EnterBytes += output_.Charset->EnableLineDrawing;
    modes_->Undo.push_back(Modes::UndoStep{output_.Charset->ExitLineDrawing, false});
  }
  struct Mode {
    const char* On;
    const char* Off;
    bool Mouse = false;
  };
  const Mode kModes[] = {
      {"\x1b[?1049h", "\x1b[0m\x1b[H\x1b[2J\x1b[?1049l"},  // alternate screen, cleared on leaving
      {"\x1b[?2004h", "\x1b[?2004l"},                      // bracketed paste
      // Alt+key as Esc, key: xterm's default sets the eighth bit instead,
      // which reads as a letter of another script (Alt-U as u-tilde). The
      // user's setting is saved and put back (XTSAVE, XTRESTORE).
      {"\x1b[?1036s\x1b[?1036h", "\x1b[?1036r"},
      {"\x1b[?1000h\x1b[?1006h", "\x1b[?1006l\x1b[?1000l", true},  // mouse buttons, SGR format
      {"", "\x1b[0 q"},                                            // cursor shape: the terminal's default
      {"", "\x1b[?25h"},                                           // cursor shown
  };
  for (const auto& [on, off, mouse] : kModes) {
    if (mouse && !options_.Mouse) continue;
    modes_->EnterBytes += on;
    modes_->Undo.push_back(Modes::UndoStep{off, false});
  }
}

void TerminalBackend::UndoModes() {
  if (restored_) return;
  restored_ = 1;
  // Given back already for a stop, or someone else's terminal just now.
  if (!suspended_) GiveTerminalBack();
}

void TerminalBackend::GiveTerminalBack() {
  for (auto it = modes_->Undo.rbegin(); it != modes_->Undo.rend(); ++it) {
    if (it->Termios) {
      tcsetattr(STDIN_FILENO, TCSANOW, &modes_->Saved);
    } else {
      WriteAll(STDOUT_FILENO, it->Bytes.data(), it->Bytes.size());
    }
  }
}

void TerminalBackend::StopBy(int signal) {
  struct sigaction defaults {
  }, old{};
  sigemptyset(&defaults.sa_mask);
  defaults.sa_handler = SIG_DFL;
  sigaction(signal, &defaults, &old);
  Unblock(signal);
  raise(ShellWatchesStops() ? signal : SIGSTOP);
  // Here again after SIGCONT.
  sigaction(signal, &old, nullptr);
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
      modes_->Saved = found;
      modes_->Raw = RawModes(found);
      sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    given_back_ = false;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &modes_->Raw);
  suspended_ = 0;
  Write(modes_->EnterBytes);
}

}  // namespace ui
