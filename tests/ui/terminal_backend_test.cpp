// The terminal backend on a pseudo-terminal of its own: while the terminal
// is too small for the screen, keys, clicks and pastes are refused with a
// beep each (one for a paste) and never delivered; once it is large enough
// the next key is the first the program gets.
#include "ui/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "ui/keys.h"

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;

// In the child: the pseudo-terminal becomes its controlling terminal, its
// standard input and output.
void TakeTerminal(const char* slave_name) {
  setsid();
  const int slave = open(slave_name, O_RDWR);
  if (slave < 0) _exit(10);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  if (slave > STDOUT_FILENO) close(slave);
}

// The program's side: takes the terminal, shows a screen, waits sleep_ms
// (busy, reading no keys) and exits with 0 when the first key it gets is a
// typed k.
[[noreturn]] void RunProgram(const char* slave_name, int sleep_ms) {
  TakeTerminal(slave_name);
  std::string error;
  std::unique_ptr<TerminalBackend> backend = TerminalBackend::Open(error);
  if (!backend) _exit(11);
  Screen screen;
  backend->Present(screen);
  if (sleep_ms > 0) backend->Sleep(sleep_ms);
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

// Reads what the program writes for ms, however little it is.
void Drain(int master, std::string& out, int ms) {
  ReadUntil(
      master, out, [](const std::string&) { return false; }, ms);
}

size_t Bells(const std::string& out) { return static_cast<size_t>(std::count(out.begin(), out.end(), '\a')); }

void Send(int master, const std::string& bytes) {
  ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A program on a pseudo-terminal of 79 x 25 columns, and what it wrote.
struct SmallTerminal {
  int Master = -1;
  pid_t Child = -1;
  std::string Out;

  explicit SmallTerminal(int sleep_ms) {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return;
    const std::string slave_name = ptsname(Master);
    winsize small{25, 79, 0, 0};
    if (ioctl(Master, TIOCSWINSZ, &small) != 0) return;
    Child = fork();
    if (Child == 0) RunProgram(slave_name.c_str(), sleep_ms);
  }
  ~SmallTerminal() {
    if (Child > 0 && waitpid(Child, nullptr, WNOHANG) == 0) {
      kill(Child, SIGKILL);
      waitpid(Child, nullptr, 0);
    }
    if (Master >= 0) close(Master);
  }

  bool ShowsRequest() {
    return ReadUntil(Master, Out, [](const std::string& o) { return o.find("keys only beep") != std::string::npos; });
  }
  // Enlarged to 80 x 25: true once the screen is drawn anew, in one write.
  bool Enlarge() {
    const size_t before = Out.size();
    winsize large{25, 80, 0, 0};
    if (ioctl(Master, TIOCSWINSZ, &large) != 0) return false;
    return ReadUntil(Master, Out, [&](const std::string& o) { return o.size() > before; });
  }
  // The program's exit status once it has ended (-1 if it did not).
  int ExitStatus() {
    int status = -1;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (waitpid(Child, &status, WNOHANG) == 0) {
      if (Clock::now() >= end) return -1;
      Drain(Master, Out, 20);
    }
    Child = -1;
    Drain(Master, Out, 50);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + status;
  }
};

TEST(TerminalBackend, KeysWhileTheTerminalIsTooSmallAreRefusedWithABeepAndDropped) {
  SmallTerminal t(0);
  if (t.Master < 0) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_GT(t.Child, 0);
  ASSERT_TRUE(t.ShowsRequest()) << t.Out;
  // Typed keys, a character the PC set lacks, a paste with one too, a click.
  Send(t.Master, "wq");
  Send(t.Master, "\xe2\x82\xac");
  Send(t.Master, "\x1b[200~pasted \xe2\x82\xac text\r\x1b[201~");
  Send(t.Master, "\x1b[<0;3;4M\x1b[<0;3;4m");
  EXPECT_TRUE(ReadUntil(t.Master, t.Out, [](const std::string& o) { return Bells(o) >= 5; })) << Bells(t.Out);
  ASSERT_TRUE(t.Enlarge());
  Send(t.Master, "k");
  EXPECT_EQ(t.ExitStatus(), 0) << "a refused key or its news reached the program";
  // w, q, the euro sign, the paste once, the click (its release is no key).
  EXPECT_EQ(Bells(t.Out), 5u);
}

// Keys typed while the program is busy (here in a delay) and the terminal
// too small are refused at the resize that ends it, not delivered after.
TEST(TerminalBackend, KeysTypedTooSmallDuringADelayAreRefusedAtTheResize) {
  SmallTerminal t(1500);
  if (t.Master < 0) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_GT(t.Child, 0);
  ASSERT_TRUE(t.ShowsRequest()) << t.Out;
  Send(t.Master, "wq");
  usleep(50 * 1000);
  ASSERT_TRUE(t.Enlarge());
  EXPECT_TRUE(ReadUntil(t.Master, t.Out, [](const std::string& o) { return Bells(o) >= 2; })) << Bells(t.Out);
  Send(t.Master, "k");
  EXPECT_EQ(t.ExitStatus(), 0) << "a key typed while too small reached the program";
  EXPECT_EQ(Bells(t.Out), 2u);
}

// The program's side in the C locale, on a terminal whose line-drawing set
// is shifted in with SO (tmux's): a frame with a line and a letter, then
// the end, or a crash.
[[noreturn]] void RunLineProgram(const char* slave_name, bool crash) {
  TakeTerminal(slave_name);
  setenv("LC_ALL", "C", 1);
  setenv("TERM", "tmux-256color", 1);
  std::string error;
  std::unique_ptr<TerminalBackend> backend = TerminalBackend::Open(error);
  if (!backend) _exit(11);
  Screen screen;
  for (int col = 1; col <= kScreenCols; ++col) screen.At(col, 1) = Cell{0xC4, 0x1F};
  screen.At(40, 1).Ch = 0x82;  // e acute
  backend->Present(screen);
  if (crash) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    std::abort();
  }
  backend->Restore();
  _exit(0);
}

// Outside UTF-8 the terminal is never given back in the line-drawing set,
// and its own setting for Alt is put back, at the end as at a crash.
TEST(TerminalBackend, TheTerminalIsGivenBackAsItWasAtTheEndAndAtACrash) {
  for (bool crash : {false, true}) {
    SCOPED_TRACE(crash ? "crash" : "end");
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal here";
    const std::string slave_name = ptsname(master);
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    const pid_t child = fork();
    if (child == 0) RunLineProgram(slave_name.c_str(), crash);
    std::string out;
    int status = 0;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (waitpid(child, &status, WNOHANG) == 0 && Clock::now() < end) Drain(master, out, 20);
    Drain(master, out, 50);
    close(master);
    EXPECT_EQ(
        crash ? WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT : WIFEXITED(status) && WEXITSTATUS(status) == 0,
        true)
        << status;
    for (char b : out) ASSERT_LT(static_cast<unsigned char>(b), 0x80) << out;
    // G1 made the line-drawing set first, the line drawn in it, the letter
    // without its accent outside it.
    const size_t enable = out.find("\x1b(B\x1b)0");
    const size_t line = out.find("\x0eqqq");
    ASSERT_NE(enable, std::string::npos) << out;
    ASSERT_NE(line, std::string::npos) << out;
    EXPECT_LT(enable, line);
    EXPECT_NE(out.find("qq\x0f"
                       "e\x0eqq"),
              std::string::npos)
        << out;
    // The last shift is out of the set, and it comes again after the main
    // screen is back.
    const size_t main_screen = out.rfind("\x1b[?1049l");
    ASSERT_NE(main_screen, std::string::npos) << out;
    EXPECT_NE(out.find('\x0f', main_screen), std::string::npos);
    EXPECT_GT(out.rfind('\x0f'), out.rfind('\x0e'));
    // Alt as an Esc prefix: the user's setting saved first, then restored.
    const size_t alt = out.find("\x1b[?1036s\x1b[?1036h");
    ASSERT_NE(alt, std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[?1036r", alt + 1), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace ui
