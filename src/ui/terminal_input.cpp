// The wait for input: the terminal and the signals' self-pipe polled
// together, the bytes fed to the key reader with the time they came.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "ui/terminal_backend.h"

namespace ui {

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

bool TerminalBackend::WaitForInput(int wait_ms) {
  std::array<pollfd, 2> fds = {{{signal_pipe_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
  // While the terminal is not ours, only a signal can change anything.
  const nfds_t count = suspended_ ? 1 : 2;
  if (poll(fds.data(), count, wait_ms) <= 0) return false;  // timeout, or EINTR: the pipe tells
  if (fds[0].revents & POLLIN) {
    // A stop may have come between: the terminal is polled anew before a read.
    HandleSignals();
    return true;
  }
  if (count < 2) return false;
  if (fds[1].revents & POLLNVAL) HangUp(0);
  if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[4096];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      reader_.Feed(std::string_view(buffer, static_cast<size_t>(n)), NowMs());
      return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) HangUp(0);
  }
  return false;
}

void TerminalBackend::Refuse(const InputEvent& event) {
  if (!event.Pasted) {
    Bell();
    return;
  }
  // The news of what a refused paste left out comes after its keys.
  if (refused_paste_ == reader_.PasteNumber()) return;
  refused_paste_ = reader_.PasteNumber();
  Bell();
}

void TerminalBackend::RefuseWaitingInput() {
  for (;;) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0 || !(in.revents & POLLIN)) break;
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;  // a lost terminal is found by the next wait
    reader_.Feed(std::string_view(buffer, static_cast<size_t>(n)), NowMs());
  }
  InputEvent event;
  while (reader_.Next(event)) Refuse(event);
}

bool TerminalBackend::ReadEvent(int timeout_ms, InputEvent& event) {
  uint64_t deadline = NowMs() + static_cast<uint64_t>(timeout_ms > 0 ? timeout_ms : 0);
  bool waited = false;
  for (;;) {
    if (reader_.Next(event)) {
      if (!ShowsSizeRequest()) return true;
      Refuse(event);
      continue;
    }
    uint64_t now = NowMs();
    const std::optional<uint64_t> wake = reader_.WakeAt();
    if (wake && now >= *wake) {
      // Settled only once what came meanwhile is read: time the program
      // spent busy is no pause.
      if (!WaitForInput(0)) reader_.Settle(now);
      continue;
    }
    int wait = -1;
    if (timeout_ms >= 0) {
      if (waited && now >= deadline) return false;
      wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
    }
    if (wake) {
      // Something waits on a timeout: wake when it is up.
      const int timer_wait = static_cast<int>(*wake - now);
      wait = wait < 0 ? timer_wait : std::min(wait, timer_wait);
    }
    WaitForInput(wait);
    waited = true;
  }
}

}  // namespace ui
