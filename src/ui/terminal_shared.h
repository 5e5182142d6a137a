// What the files of the terminal backend share, and nothing else includes:
// the state the signal handlers reach and the helpers they may call.
#pragma once
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "ui/terminal_backend.h"

namespace ui {

namespace terminal {

// For the signal handlers and the exit hook: one terminal backend at a time.
extern TerminalBackend* g_active;
extern int g_wake_fd;
// An end signal noted for the next wait, and whether anyone will handle it.
extern volatile std::sig_atomic_t g_end_signal;
extern volatile std::sig_atomic_t g_end_deferred;

void Unblock(int signal);
// The exit hook: the active terminal restored.
void RestoreActiveTerminal();

// Raw: Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z are keys, CR stays CR, and output
// goes out untouched (every move is absolute, no newline is sent).
termios RawModes(const termios& found);

// Writes everything, through interrupted and partial writes. Gives up when
// the terminal is gone; reading then reports the hang-up.
void WriteAll(int fd, const char* data, size_t size);

}  // namespace terminal

struct TerminalBackend::Modes {
  // Something to undo at Restore: bytes to write, or the saved termios.
  struct UndoStep {
    std::string Bytes;
    bool Termios = false;
  };
  termios Saved{};
  termios Raw{};
  std::vector<UndoStep> Undo;  // run in reverse
  std::string EnterBytes;      // the modes turned on, sent again after a stop
  std::vector<std::pair<int, struct sigaction>> OldActions;
};

}  // namespace ui
