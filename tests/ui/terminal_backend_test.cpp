// The terminal backend on a pseudo-terminal of its own: while the terminal
// is too small for the screen, keys, clicks and pastes are refused with a
// beep each (one for a paste) and never delivered; once it is large enough
// the next key is the first the program gets.
#include "ui/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "ui/keys.h"

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;

// The program's side: takes the terminal, shows a screen and exits with 0
// when the first key it gets is a typed k.
[[noreturn]] void RunProgram(const char* slave_name) {
  setsid();
  const int slave = open(slave_name, O_RDWR);
  if (slave < 0) _exit(10);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  if (slave > STDOUT_FILENO) close(slave);
  std::string error;
  std::unique_ptr<TerminalBackend> backend = TerminalBackend::Open(error);
  if (!backend) _exit(11);
  Screen screen;
  backend->Present(screen);
  InputEvent event;
  const bool got = backend->ReadEvent(-1, event);
  backend->Restore();
  _exit(got && event.Key == CharKey('k') && !event.Pasted && event.LeftOut == 0 ? 0 : 12);
}

// Reads what the program writes until the predicate holds on all of it or
// the time is up.
template <typename Predicate>
bool ReadUntil(int master, std::string& out, Predicate done, int timeout_ms = 3000) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done(out)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return done(out);
    out.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

size_t Bells(const std::string& out) { return static_cast<size_t>(std::count(out.begin(), out.end(), '\a')); }

void Send(int master, const std::string& bytes) {
  ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(TerminalBackend, KeysWhileTheTerminalIsTooSmallAreRefusedWithABeepAndDropped) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave_name = ptsname(master);
  winsize small{25, 79, 0, 0};
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &small), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunProgram(slave_name.c_str());

  std::string out;
  EXPECT_TRUE(ReadUntil(master, out, [](const std::string& o) { return o.find("keys wait") != std::string::npos; }))
      << out;
  // Typed keys, a character the PC set lacks, a paste with one too, a click.
  Send(master, "wq");
  Send(master, "\xe2\x82\xac");
  Send(master, "\x1b[200~pasted \xe2\x82\xac text\r\x1b[201~");
  Send(master, "\x1b[<0;3;4M\x1b[<0;3;4m");
  EXPECT_TRUE(ReadUntil(master, out, [](const std::string& o) { return Bells(o) >= 5; })) << Bells(out);

  const size_t before_resize = out.size();
  winsize large{25, 80, 0, 0};
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &large), 0);
  // The screen drawn anew, in one write.
  EXPECT_TRUE(ReadUntil(master, out, [&](const std::string& o) { return o.size() > before_resize; }));
  Send(master, "k");

  int status = -1;
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (waitpid(child, &status, WNOHANG) == 0 && Clock::now() < end) {
    ReadUntil(
        master, out, [](const std::string&) { return false; }, 20);
  }
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the program never got the k";
  }
  ReadUntil(
      master, out, [](const std::string&) { return false; }, 50);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a refused key or its news reached the program";
  // w, q, the euro sign, the paste once, the click (its release is no key).
  EXPECT_EQ(Bells(out), 5u);
}

}  // namespace
}  // namespace ui
