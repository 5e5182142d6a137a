/*
 * Runs a terminal program inside a private tmux server and lets tests type into it, read its
 * screen and wait for what it shows. A session's constructor builds the directory, socket and
 * environment and starts the program. After that, key sending, captures and queries go through one
 * tmux command each, run as a child process whose output is collected. The wait functions poll a
 * fresh capture until a predicate holds or the time is up, and report the last screen on failure.
 * Callers must check that the session started before relying on it, and the destructor stops the
 * server before it deletes the directory.
 */
#include "e2e/tmux_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A lone Esc needs this much quiet before the next key, or the program reads Alt + key.
constexpr auto kEscapeQuiet = std::chrono::milliseconds(100);
// Pause between two looks at the screen or the exit status. Each look costs a tmux process, so a
// much smaller step would mainly load the machine.
constexpr auto kPollStep = std::chrono::milliseconds(20);

// Length of the UTF-8 sequence that starts with byte b (1 for stray continuation bytes).
size_t Utf8Length(unsigned char b) {
  // The tests run from the highest lead byte down, so the first match decides: 0xE2, which starts
  // the half-block character, is below 0xF0 and at least 0xE0 and gives 3.
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

// One string per encoded character, and callers count each as one screen column. Double-width or
// combining characters would therefore shift the columns after them.
std::vector<std::string> SplitGlyphs(std::string_view text) {
  std::vector<std::string> glyphs;
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8Length(static_cast<unsigned char>(text[i]));
    // A sequence cut off at the end of the text is kept as the bytes that are left.
    if (i + n > text.size()) n = text.size() - i;
    glyphs.emplace_back(text.substr(i, n));
    i += n;
  }
  return glyphs;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Text that ends in a newline gives no extra empty line, while a last line without one is still
  // kept.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// ANSI colour numbers to PC colour numbers (the two orders of red and blue differ).
int AnsiToPc(int ansi) {
  // The low three bits go through the table and the bright bit is carried over: ANSI 1 (red)
  // becomes 4, and ANSI 12 (bright blue) becomes kMap[4] + 8 = 9.
  static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[ansi & 7] + (ansi & 8);
}

// Applies one SGR parameter list to the current state.
void ApplySgr(const std::vector<int>& params, Cell& state) {
  // A bare ESC[m has no parameters and means the same as parameter 0, a full reset.
  if (params.empty()) {
    state = Cell{};
    return;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      state = Cell{};
    } else if (p == 1) {
      state.Bold = true;
    } else if (p == 22) {
      state.Bold = false;
    } else if (p == 5 || p == 6) {
      state.Blink = true;
    } else if (p == 25) {
      state.Blink = false;
    } else if (p == 7) {
      state.Reverse = true;
    } else if (p == 27) {
      state.Reverse = false;
    } else if (p >= 30 && p <= 37) {
      state.Fg = AnsiToPc(p - 30);
    } else if (p >= 90 && p <= 97) {
      state.Fg = AnsiToPc(p - 90 + 8);
    } else if (p == 39) {
      state.Fg = -1;
    } else if (p >= 40 && p <= 47) {
      state.Bg = AnsiToPc(p - 40);
    } else if (p >= 100 && p <= 107) {
      state.Bg = AnsiToPc(p - 100 + 8);
    } else if (p == 49) {
      state.Bg = -1;
    } else if (p == 38 || p == 48) {
      // These two codes take their arguments from the same list, so the index has to move past
      // them. In 38;5;1 the 5 and the 1 would otherwise be applied as blink and bold.
      int& target = p == 38 ? state.Fg : state.Bg;
      if (i + 2 < params.size() && params[i + 1] == 5) {
        const int n = params[i + 2];
        // Palette entries above 15 have no PC colour; keep them visible as out of range.
        target = n < 16 ? AnsiToPc(n) : 100 + n;
        i += 2;
      } else if (i + 4 < params.size() && params[i + 1] == 2) {
        target = 1000;  // direct colour: no PC colour
        i += 4;
      } else {
        // With an unknown colour form there is no telling how many arguments belong to it, so the
        // rest of the list is dropped.
        i = params.size();
      }
    }
  }
}

// Reads both pipes to their end without letting either fill up.
void DrainPipes(int out_fd, int err_fd, std::string& out, std::string& err) {
  // Both pipes are watched together: reading one to its end first could leave the child blocked on
  // the other once that is full. Takes over both descriptors and closes them at end of file.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  int open_count = 2;
  char buf[4096];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      // A closed pipe stays in the array with descriptor -1, which poll ignores. A hang-up may
      // arrive without POLLIN, so any event leads to a read, and a read of 0 bytes then marks the
      // end.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        (k == 0 ? out : err).append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open_count;
      }
    }
  }
}

// The environment for tmux itself: without TMUX, so that a test run inside tmux does not
// talk to the user's server.
std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("TMUX=") || entry.starts_with("TMUX_PANE=")) continue;
    env.emplace_back(entry);
  }
  return env;
}

// The pointers refer into the given strings, which must outlive the result and stay unchanged
// while it is used. The closing null is the end mark that argv and envp need.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

// Packs a cell into a PC text attribute: foreground in the low four bits, background in the next,
// with default colours read as 7 on 0. Yellow 14 on blue 1 gives 0x1E. A bright background sets
// bit 7, the same bit as blink.
int PcAttr(const Cell& cell) {
  int fg = cell.Fg < 0 ? 7 : cell.Fg;
  int bg = cell.Bg < 0 ? 0 : cell.Bg;
  // Without colours, intensity shows as bold, as on a monochrome text screen.
  if (cell.Bold && fg < 8) fg += 8;
  // The swap comes after bold has brightened the foreground, so the brightness moves with it:
  // plain reverse gives 0x70, bold reverse 0xF0.
  if (cell.Reverse) std::swap(fg, bg);
  return (fg & 0xFF) | ((bg & 0x0F) << 4) | (cell.Blink ? 0x80 : 0);
}

// A blank shows no foreground, so it counts as the wanted attribute when the three low background
// bits agree: a blank with 0x07 passes for a wanted 0x0C. Cells with a visible character return
// their real attribute.
int ShownAttr(const Cell& cell, int want) {
  const int attr = PcAttr(cell);
  if (cell.Blank && ((attr >> 4) & 7) == ((want >> 4) & 7)) return want;
  return attr;
}

// The same leniency as ShownAttr between two captured cells, but it needs both to be blank. A
// blank against a character compares the whole attribute.
bool SameLook(const Cell& a, const Cell& b) {
  if (a.Blank && b.Blank) return ((PcAttr(a) >> 4) & 7) == ((PcAttr(b) >> 4) & 7);
  return PcAttr(a) == PcAttr(b);
}

int ColumnCount(std::string_view text) { return static_cast<int>(SplitGlyphs(text).size()); }

// Columns count from 1 and in characters, not bytes. Positions outside the row add nothing, so the
// result can be shorter than len.
std::string Columns(const std::string& row, int col, int len) {
  const std::vector<std::string> glyphs = SplitGlyphs(row);
  std::string result;
  for (int c = col; c < col + len; ++c) {
    if (c >= 1 && c <= static_cast<int>(glyphs.size())) result += glyphs[static_cast<size_t>(c - 1)];
  }
  return result;
}

// Fills up with blanks or cuts off at the right, so the result has exactly width characters,
// though it may have more bytes.
std::string Padded(std::string_view text, int width) {
  std::vector<std::string> glyphs = SplitGlyphs(text);
  glyphs.resize(static_cast<size_t>(width), " ");
  std::string result;
  for (const auto& g : glyphs) result += g;
  return result;
}

// Two ruler lines stand above the rows, tens over units. Their four leading blanks match the width
// of the row label, such as " 7 |", so the digits line up with the columns.
std::string Dump(const Screen& screen) {
  std::ostringstream out;
  const int width = screen.empty() ? 0 : ColumnCount(screen[0]);
  out << "    ";
  for (int c = 1; c <= width; ++c) out << (c % 10 == 0 ? static_cast<char>('0' + (c / 10) % 10) : ' ');
  out << "\n    ";
  for (int c = 1; c <= width; ++c) out << static_cast<char>('0' + c % 10);
  out << "\n";
  for (size_t r = 0; r < screen.size(); ++r) {
    char label[24];
    std::snprintf(label, sizeof label, "%2zu |", r + 1);
    out << label << screen[r] << "|\n";
  }
  return out.str();
}

std::string DumpAttrs(const AttrScreen& attrs, int row) {
  std::string out;
  if (row < 1 || row > static_cast<int>(attrs.size())) return out;
  for (const Cell& cell : attrs[static_cast<size_t>(row - 1)]) {
    // Room for two digits, a blank and the terminator. The mask below keeps out-of-range colours
    // from needing a third digit.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", PcAttr(cell) & 0xFF);
    out += hex;
  }
  return out;
}

// A file that cannot be opened reads as an empty string, which lets WaitForFile poll for a file
// that does not exist yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// When one string is the start of the other, the position is the end of the shorter one, and its
// excerpt is empty.
std::string FirstDifference(const std::string& got, const std::string& expected) {
  size_t i = 0;
  while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
  auto shown = [i](const std::string& s) {
    std::string out;
    // At most 40 bytes are shown. Those outside printable ASCII appear as decimal numbers, so the
    // end mark 0x1A reads <26>.
    for (size_t k = i; k < s.size() && k < i + 40; ++k) {
      const auto c = static_cast<unsigned char>(s[k]);
      out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
    }
    return out;
  };
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
         ", first difference at byte " + std::to_string(i) + ": \"" + shown(got) + "\" where \"" + shown(expected) +
         "\" was expected";
}

::testing::AssertionResult WaitForFile(const std::string& path, const std::string& expected, int timeout_ms) {
  std::string got;
  // Time is counted in sleeps, without the reads themselves. The file is read at least once, even
  // with a timeout of 0, and a timeout of 100 gives up to six reads.
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    got = ReadFile(path);
    if (got == expected) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ::testing::AssertionFailure() << path << ": " << FirstDifference(got, expected);
}

std::string BuildDirectory() {
#ifdef INKPOST_BUILD_DIR
  return INKPOST_BUILD_DIR;
#else
  const std::string binary = INKPOST_BINARY;
  return binary.substr(0, binary.rfind('/'));
#endif
}

// Runs a command to its end and returns its output, errors and status. When it cannot be started,
// Status keeps its initial value, and after a failed spawn Err says why.
CommandResult RunCommand(const std::vector<std::string>& argv) {
  CommandResult result;
  if (argv.empty()) return result;
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps these descriptors out of the child, while the copies that dup2 makes as 1
  // and 2 do not inherit the flag and stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // Standard input is empty, so the command cannot wait for or swallow input meant for the test
  // run.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  std::vector<std::string> args = argv;
  std::vector<std::string> env = TmuxEnvironment();
  std::vector<char*> c_args = CStrings(args);
  std::vector<char*> c_env = CStrings(env);
  pid_t pid = -1;
  // posix_spawnp returns the error number itself instead of setting errno, which is why the
  // message below is made from rc.
  const int rc = posix_spawnp(&pid, c_args[0], &actions, nullptr, c_args.data(), c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write ends must go before the draining starts: while one is open, the read end
  // never reports end of file and DrainPipes would wait forever.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    result.Err = std::string("cannot run ") + argv[0] + ": " + std::strerror(rc);
    return result;
  }
  // Draining comes before waitpid, since a child blocked on a full pipe would never exit.
  DrainPipes(out_pipe[0], err_pipe[0], result.Out, result.Err);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // Follows the shell's convention for signals: a child killed by signal 9 gives 137.
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// A failure does not throw: it fills error_ and leaves started_ unset, for the caller to check
// through Started() and Error().
TmuxSession::TmuxSession(std::vector<std::string> command, SessionOptions options)
    : cols_(options.Cols), rows_(options.Rows) {
  char dir_template[] = "/tmp/inkpost-e2e-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) {
    error_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  dir_ = dir_template;
  socket_ = dir_ + "/tmux.sock";
  target_ = "e2e:0.0";
  // The program gets a directory of its own, so the socket never shows up among its files.
  work_dir_ = options.WorkDir.empty() ? dir_ + "/work" : options.WorkDir;
  // A directory given by the caller must already exist. It is used as it is, and the destructor
  // removes just the session's own directory.
  if (options.WorkDir.empty() && mkdir(work_dir_.c_str(), 0700) != 0) {
    error_ = std::string("mkdir: ") + std::strerror(errno);
    return;
  }

  // The program's environment is fixed here so that the caller's terminal settings
  // (size variables, NO_COLOR, a real printer) and a database the user has
  // refreshed into his data directory never leak into a test.
  std::vector<std::string> program = {
      "env", "-u", "NO_COLOR", "-u", "COLUMNS", "-u", "LINES", "LC_ALL=C.UTF-8", "TERM=tmux-256color",
      "INKPOST_PRINTER=" + dir_ + "/printer.out",
      // An emergency copy that cannot go beside its letter stays inside the test's directory.
      "XDG_STATE_HOME=" + dir_ + "/state", "XDG_DATA_HOME=" + dir_ + "/data-home"};
  // These come after the fixed settings, so a test can override them: NO_COLOR=1 here brings back
  // the variable that -u removed. Each entry must have the form NAME=value, or env would take it
  // for the command to run.
  for (const auto& entry : options.Env) program.push_back(entry);
  for (auto& arg : command) program.push_back(std::move(arg));

  // A ";" argument separates tmux commands, so one call starts the server, sets the options and
  // creates the session. In separate calls the server could exit in between for want of a session,
  // and the options have to be set before the pane exists.
  std::vector<std::string> args = {"start-server", ";", "set", "-g", "default-terminal", "tmux-256color", ";", "set",
                                   "-g", "remain-on-exit", "on", ";",
                                   // No "Pane is dead" line over the last row of the dead pane.
                                   "set", "-g", "remain-on-exit-format", "", ";", "set", "-g", "status", "off", ";",
                                   // Ctrl-Enter, Ctrl-Tab and Ctrl-Backspace only exist with this, set before the pane.
                                   "set", "-s", "extended-keys", "always", ";", "new-session", "-d", "-s", "e2e", "-x",
                                   std::to_string(cols_), "-y", std::to_string(rows_), "-c", work_dir_, "--"};
  if (options.CopyOutput) {
    // The pipe is open before the program starts: a placeholder first, then
    // the program in its place. The path is the test's own mkdtemp directory.
    for (const char* arg : {"sleep", "60", ";", "pipe-pane", "-O", "-t", target_.c_str()}) args.emplace_back(arg);
    // tmux hands this string to a shell, and exec puts cat in the shell's place.
    args.push_back("exec cat > '" + OutputCopy() + "'");
    for (const char* arg : {";", "respawn-pane", "-k", "-c", work_dir_.c_str(), "-t", target_.c_str()})
      args.emplace_back(arg);
  }
  // The program's words must come last, as the command of new-session or, with CopyOutput, of
  // respawn-pane. Passed as separate arguments, they are run without a shell splitting them again.
  for (auto& arg : program) args.push_back(std::move(arg));
  const CommandResult r = Tmux(std::move(args));
  if (r.Status != 0) {
    error_ = "tmux did not start (status " + std::to_string(r.Status) + "): " + r.Err;
    return;
  }
  started_ = true;
}

namespace {

// Whether a process of the group is still running (zombies do not count).
bool GroupRunning(pid_t group) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream in(entry.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    // pid (comm) state ppid pgrp ...: the name may hold blanks and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // After the name come the state, the parent and the group: for "42 (a) b) S 7 40" the last
    // parenthesis leaves "S 7 40", so the group is 40.
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long parent = 0, pgrp = 0;
    if (rest >> state >> parent >> pgrp && pgrp == group && state != "Z") return true;
  }
  return false;
}

}  // namespace

TmuxSession::~TmuxSession() {
  // The hang-up makes the program keep an unsaved letter: its directory must
  // still be there when it does, or the copy would go to the runner's home.
  const pid_t pane = started_ ? static_cast<pid_t>(std::atol(Display("#{pane_pid}").c_str())) : 0;
  // The pane's process id had to be read before this, since no server is left to answer
  // afterwards. It also serves as the group id, because the pane's first process leads its own
  // group.
  if (!socket_.empty()) Tmux({"kill-server"});
  for (int waited = 0; pane > 1 && waited < 3000 && GroupRunning(pane); waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!dir_.empty()) {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

// Each call names the session's own socket, and the empty configuration file keeps the user's tmux
// settings out of the tests.
CommandResult TmuxSession::Tmux(std::vector<std::string> args) {
  std::vector<std::string> argv = {"tmux", "-S", socket_, "-f", "/dev/null"};
  for (auto& a : args) argv.push_back(std::move(a));
  return RunCommand(argv);
}

// Runs before anything is sent and sleeps just for what is left of the quiet time: 30 ms after an
// Esc it waits another 70.
void TmuxSession::PaceAfterEscape() {
  if (!escape_sent_) return;
  const auto since = Clock::now() - escape_time_;
  if (since < kEscapeQuiet) std::this_thread::sleep_for(kEscapeQuiet - since);
  escape_sent_ = false;
}

bool TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  bool ok = true;
  for (const auto& key : keys) {
    PaceAfterEscape();
    // The call stands before "&& ok", so the remaining keys are still sent after one has failed,
    // and the result tells whether all of them went through.
    ok = Tmux({"send-keys", "-t", target_, key}).Status == 0 && ok;
    if (key == "Escape" || key == "C-[") {
      escape_sent_ = true;
      escape_time_ = Clock::now();
    }
  }
  return ok;
}

// With -l tmux takes the text literally, so "Enter" is typed as five letters instead of pressing
// the key.
bool TmuxSession::SendText(const std::string& text) {
  PaceAfterEscape();
  return Tmux({"send-keys", "-t", target_, "-l", text}).Status == 0;
}

// Goes through a tmux buffer. With -p the text gets bracketed-paste marks if the program asked for
// them, and -d drops the buffer afterwards. Without raw, tmux turns line feeds into carriage
// returns.
bool TmuxSession::Paste(const std::string& bytes, bool raw) {
  PaceAfterEscape();
  const std::string file = dir_ + "/paste.txt";
  {
    // The block ends the stream's life, so the file is closed and flushed before tmux loads it.
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    if (!out) return false;
  }
  if (Tmux({"load-buffer", file}).Status != 0) return false;
  std::vector<std::string> args = {"paste-buffer", "-p", "-d", "-t", target_};
  if (raw) args.push_back("-r");
  return Tmux(args).Status == 0;
}

bool TmuxSession::SendHex(const std::vector<unsigned char>& bytes) {
  PaceAfterEscape();
  std::vector<std::string> args = {"send-keys", "-t", target_, "-H"};
  for (unsigned char b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", b);
    args.emplace_back(hex);
  }
  const bool ok = Tmux(std::move(args)).Status == 0;
  // A trailing 0x1B is a lone Esc to the program, so it starts the same quiet time as the named
  // key in SendKeys.
  if (!bytes.empty() && bytes.back() == 0x1B) {
    escape_sent_ = true;
    escape_time_ = Clock::now();
  }
  return ok;
}

// Returns exactly rows_ rows of cols_ characters, whatever tmux printed, so callers can index rows
// freely. A failed capture therefore looks like a blank screen.
Screen TmuxSession::Capture() {
  const CommandResult r = Tmux({"capture-pane", "-p", "-N", "-t", target_});
  Screen screen = SplitLines(r.Out);
  screen.resize(static_cast<size_t>(rows_));
  for (auto& row : screen) row = Padded(row, cols_);
  return screen;
}

// Reads the capture with its escape sequences and gives each character the attributes in force at
// that point. The state is not reset at a newline, so a colour set on one row holds on the next
// until it is changed.
AttrScreen TmuxSession::CaptureAttrs() {
  const CommandResult r = Tmux({"capture-pane", "-p", "-e", "-N", "-t", target_});
  AttrScreen attrs;
  std::vector<Cell> row;
  Cell state;
  const std::string& s = r.Out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == '\n') {
      attrs.push_back(row);
      row.clear();
      ++i;
    } else if (b == 0x1B && i + 1 < s.size() && s[i + 1] == '[') {
      // CSI: parameters up to the final byte; only SGR changes the state.
      size_t j = i + 2;
      std::vector<int> params;
      int value = 0;
      bool have_value = false;
      // A CSI sequence ends at the first byte from 0x40 to 0x7E. Colons separate like semicolons,
      // and an omitted parameter counts as 0.
      while (j < s.size() && (static_cast<unsigned char>(s[j]) < 0x40 || static_cast<unsigned char>(s[j]) > 0x7E)) {
        if (s[j] >= '0' && s[j] <= '9') {
          value = value * 10 + (s[j] - '0');
          have_value = true;
        } else if (s[j] == ';' || s[j] == ':') {
          params.push_back(have_value ? value : 0);
          value = 0;
          have_value = false;
        }
        ++j;
      }
      // The last parameter has no separator after it and is added here. ESC[m leaves the list
      // empty, which ApplySgr takes as a reset.
      if (have_value || !params.empty()) params.push_back(have_value ? value : 0);
      if (j < s.size() && s[j] == 'm') ApplySgr(params, state);
      i = j + 1;
    } else if (b == 0x1B) {
      i += 2;  // other escapes carry no cell
    } else {
      row.push_back(state);
      row.back().Blank = b == ' ';
      i += Utf8Length(b);
    }
  }
  if (!row.empty()) attrs.push_back(row);
  // Cells never written read as the defaults.
  attrs.resize(static_cast<size_t>(rows_));
  Cell blank;
  blank.Blank = true;
  for (auto& cells : attrs) cells.resize(static_cast<size_t>(cols_), blank);
  return attrs;
}

// Asks tmux to expand a format for the pane. The answer is empty when the call fails, so callers
// parse it with that in mind.
std::string TmuxSession::Display(const std::string& format) {
  std::string out = Tmux({"display-message", "-p", "-t", target_, format}).Out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// tmux counts from 0 and the harness from 1, hence the added ones. If the answer does not hold
// three numbers, the default CursorState is returned.
CursorState TmuxSession::Cursor() {
  CursorState cursor;
  int x = -1;
  int y = -1;
  int flag = 0;
  const std::string out = Display("#{cursor_x} #{cursor_y} #{cursor_flag}");
  if (std::sscanf(out.c_str(), "%d %d %d", &x, &y, &flag) == 3) {
    cursor.Col = x + 1;
    cursor.Row = y + 1;
    cursor.Visible = flag != 0;
  }
  return cursor;
}

::testing::AssertionResult TmuxSession::WaitFor(const std::function<bool(const Screen&)>& predicate,
                                                const std::string& what, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  Screen screen;
  while (true) {
    screen = Capture();
    // The predicate is tried before the deadline, so the screen is checked at least once, even
    // with a timeout of 0.
    if (predicate(screen)) return ::testing::AssertionSuccess();
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollStep);
  }
  return ::testing::AssertionFailure() << "timed out after " << timeout_ms << " ms waiting for " << what
                                       << (PaneDead() ? " (the pane is dead)" : "") << "; the screen:\n"
                                       << Dump(screen);
}

::testing::AssertionResult TmuxSession::WaitForRow(int row, std::string_view text, int timeout_ms) {
  // The text is padded to the full width, so anything else on the row, even far to the right,
  // makes the match fail.
  const std::string expected = Padded(text, cols_);
  return WaitFor(
      [&](const Screen& s) {
        return row >= 1 && row <= static_cast<int>(s.size()) && s[static_cast<size_t>(row - 1)] == expected;
      },
      "row " + std::to_string(row) + " to be exactly |" + expected + "|", timeout_ms);
}

::testing::AssertionResult TmuxSession::WaitForText(int row, int col, std::string_view text, int timeout_ms) {
  // The length is in columns, not bytes, to match how Columns counts. Text that would run past the
  // right edge never matches.
  const int len = ColumnCount(text);
  return WaitFor(
      [&](const Screen& s) {
        return row >= 1 && row <= static_cast<int>(s.size()) &&
               Columns(s[static_cast<size_t>(row - 1)], col, len) == text;
      },
      "\"" + std::string(text) + "\" at row " + std::to_string(row) + ", column " + std::to_string(col), timeout_ms);
}

::testing::AssertionResult TmuxSession::WaitForSubstring(std::string_view text, int timeout_ms) {
  return WaitFor(
      [&](const Screen& s) {
        for (const auto& row : s)
          if (row.find(text) != std::string::npos) return true;
        return false;
      },
      "\"" + std::string(text) + "\" anywhere on the screen", timeout_ms);
}

::testing::AssertionResult TmuxSession::WaitForExit(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  auto next_nudge = Clock::now() + std::chrono::milliseconds(100);
  while (ExitStatus() < 0) {
    // tmux 3.3 now and then misses the SIGCHLD of a pane's process and leaves it a zombie
    // with no status; another SIGCHLD to our own server makes it reap.
    if (Clock::now() >= next_nudge && PaneDead()) {
      const int server = std::atoi(Display("#{pid}").c_str());
      // An empty answer from tmux turns into 0, and kill with 0 would signal the test's own
      // process group, so just a real server id is accepted.
      if (server > 1) kill(server, SIGCHLD);
      next_nudge = Clock::now() + std::chrono::milliseconds(100);
    }
    if (Clock::now() >= deadline)
      return ::testing::AssertionFailure()
             << "the program was still running after " << timeout_ms << " ms; the screen:\n"
             << Dump(Capture());
    std::this_thread::sleep_for(kPollStep);
  }
  return ::testing::AssertionSuccess();
}

bool TmuxSession::PaneDead() { return Display("#{pane_dead}") == "1"; }

int TmuxSession::ExitStatus() {
  // tmux sees the pane's end (pty closed) before it reaps the process: until then neither
  // the status nor the signal is known.
  const std::string out = Display("#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}");
  int dead = 0;
  int status = -1;
  int signal = -1;
  // An exit gives "1:3:", read here as status 3. A signal gives "1::15", where this pattern stops
  // at the second colon and the next one returns 128 + 15 = 143. A running program matches neither
  // and gives -1.
  if (std::sscanf(out.c_str(), "%d:%d:", &dead, &status) == 2 && dead == 1) return status;
  if (std::sscanf(out.c_str(), "%d::%d", &dead, &signal) == 2 && dead == 1) return 128 + signal;
  return -1;
}

bool TmuxSession::Resize(int cols, int rows) {
  if (Tmux({"resize-window", "-t", "e2e", "-x", std::to_string(cols), "-y", std::to_string(rows)}).Status != 0)
    return false;
  // The sizes change after tmux has accepted the new ones, because captures are cut and padded to
  // them.
  cols_ = cols;
  rows_ = rows;
  return true;
}

std::string InkpostBarRow() {
  std::string row(80, ' ');
  for (const auto& [col, text] :
       {std::pair<int, std::string>{5, "Address"}, {26, "Write"}, {42, "Save"}, {56, "Load"}, {73, "Quit"}})
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

std::string InkpostStartStatusRow() {
  // "V01" at the left; from column 40 "File: ", two blank drive columns, the name in 13
  // columns, "F1:HELP" and two blanks.
  std::string row(80, ' ');
  row.replace(0, 3, "V01");
  // Index 39 is column 40. The 8 characters of the label, 13 of the name and 9 of the key hint
  // fill the 30 replaced, so the row stays 80 wide.
  row.replace(39, 30, "File:   " + Padded("INKPO.TMP", 13) + "F1:HELP  ");
  return row;
}

::testing::AssertionResult WaitForInkpostMenu(TmuxSession& session) {
  // Reports the start error at once, where waiting would end in a timeout that hides the cause.
  if (!session.Started()) return ::testing::AssertionFailure() << session.Error();
  const std::string help = Padded(kHelpAddress, 80);
  const std::string bar = InkpostBarRow();
  const std::string status = InkpostStartStatusRow();
  return session.WaitFor(
      [&](const Screen& s) { return s.size() >= 3 && s[0] == help && s[1] == bar && s[2] == status; },
      "the start-up menu on rows 1-3:\n 1 |" + help + "|\n 2 |" + bar + "|\n 3 |" + status + "|");
}

::testing::AssertionResult StartWithBundledData(const std::string& work_dir, std::unique_ptr<TmuxSession>& session,
                                                SessionOptions options) {
  for (const char* name : {"PASMEN.DAT", "PASCOM.DAT", "PASEXT.DAT", "PASZIP.DAT"}) {
    std::error_code error;
    std::filesystem::copy_file(std::string(INKPOST_DEMO_DIR) + "/" + name, work_dir + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) return ::testing::AssertionFailure() << "cannot copy " << name << ": " << error.message();
  }
  // The copy's Congress (bytes 24 and 25 of PASEXT.DAT) becomes 0, "not
  // known": the bundled data's Congress ends one day, and no test may
  // depend on the day it runs. Tests of the data's age build their own.
  std::fstream extras(work_dir + "/PASEXT.DAT", std::ios::in | std::ios::out | std::ios::binary);
  // Opening for both reading and writing keeps the rest of the file, and just the two bytes at
  // offset 24 are replaced. The explicit length is needed because the literal begins with a null.
  extras.seekp(24);
  extras.write("\0\0", 2);
  if (!extras) return ::testing::AssertionFailure() << "cannot clear the Congress of PASEXT.DAT";
  // Closed before the program starts, so the change has left the stream's buffer when the program
  // reads the file.
  extras.close();
  // Replaces whatever WorkDir the caller's options held, so the program runs where the data was
  // copied.
  options.WorkDir = work_dir;
  session = std::make_unique<TmuxSession>(std::vector<std::string>{INKPOST_BINARY}, options);
  return WaitForInkpostMenu(*session);
}

}  // namespace e2e
