#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

extern char** environ;

namespace platform {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

void OpenDevice(PrinterChannel& printer) {
  // Not held up by a named pipe that no filter reads yet (ENXIO: the job
  // fails and the next one tries again); writes then wait as usual.
  printer.Fd = open(printer.Device.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (printer.Fd >= 0) fcntl(printer.Fd, F_SETFL, fcntl(printer.Fd, F_GETFL) & ~O_NONBLOCK);
}

void Fail(PrinterChannel& printer, std::string error) {
  printer.Failed = true;
  printer.Error = std::move(error);
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The first line of what the spooler said, without trailing blanks.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
  return line;
}

// How often a wait on the spooler asks whether to go on, and how long a
// spooler told to stop gets before it is killed.
constexpr std::chrono::milliseconds kAskEvery{100};
constexpr int kPollStepMs = 10;
constexpr int kStopGraceMs = 1000;

// Asks the channel's keep_waiting, at most once per kAskEvery.
class WaitWatch {
 public:
  explicit WaitWatch(PrinterChannel& printer) : printer_(printer) {}
  bool GoOn() {
    if (!printer_.KeepWaiting) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - asked_ < kAskEvery) return true;
    asked_ = now;
    return printer_.KeepWaiting();
  }

 private:
  PrinterChannel& printer_;
  std::chrono::steady_clock::time_point asked_ = std::chrono::steady_clock::now();
};

// Stops a spooler given up on: SIGTERM, then SIGKILL once its grace is up.
void StopSpooler(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int waited = 0; waited < kStopGraceMs; waited += kPollStepMs) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    poll(nullptr, 0, kPollStepMs);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// Hands the job to the spooler on its standard input. The input is a socket
// so that a spooler that stops reading gives an error, not SIGPIPE.
bool RunSpooler(PrinterChannel& printer) {
  std::vector<std::string> args = SpoolerArgv(printer);
  const std::string program = args.empty() ? std::string() : args.front();
  if (program.empty()) {
    Fail(printer, "no print spooler");
    return false;
  }
  int input[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
    Fail(printer, "cannot start " + program + ": " + ErrnoText(errno));
    return false;
  }
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) {
    Fail(printer, "cannot start " + program + ": " + ErrnoText(errno));
    CloseFd(input[0]);
    CloseFd(input[1]);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[1], 0);
  // Its chatter ("request id is ...") must not reach the screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &no_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  CloseFd(input[1]);
  CloseFd(errors[1]);
  if (spawned != 0) {
    CloseFd(input[0]);
    CloseFd(errors[0]);
    Fail(printer, "cannot start " + program + ": " + ErrnoText(spawned));
    return false;
  }

  fcntl(input[0], F_SETFL, fcntl(input[0], F_GETFL) | O_NONBLOCK);
  fcntl(errors[0], F_SETFL, fcntl(errors[0], F_GETFL) | O_NONBLOCK);
  const std::string_view job = printer.Job;
  size_t written = 0;
  bool input_refused = false;
  std::string said;
  printer.SpoolerPid = pid;
  printer.SpoolerFed = job.empty();
  if (job.empty()) CloseFd(input[0]);
  // The waits are short, so that a key or a signal is seen while a spooler
  // that does not return holds the job.
  WaitWatch watch(printer);
  bool given_up = false;
  while ((input[0] >= 0 || errors[0] >= 0) && !given_up) {
    pollfd fds[2] = {{input[0], POLLOUT, 0}, {errors[0], POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(kAskEvery.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && input[0] >= 0 && fds[0].revents != 0) {
      const ssize_t n = send(input[0], job.data() + written, job.size() - written, MSG_NOSIGNAL);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 && errno != EINTR && errno != EAGAIN) input_refused = true;
      if (written == job.size()) printer.SpoolerFed = true;
      if (written == job.size() || input_refused) CloseFd(input[0]);
    }
    if (ready > 0 && errors[0] >= 0 && fds[1].revents != 0) {
      char buffer[512];
      const ssize_t n = read(errors[0], buffer, sizeof buffer);
      if (n > 0 && said.size() < 4096) said.append(buffer, static_cast<size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) CloseFd(errors[0]);
    }
    given_up = !watch.GoOn();
  }
  CloseFd(input[0]);
  CloseFd(errors[0]);

  // A spooler may close its output and still not end.
  int status = 0;
  while (!given_up) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      printer.SpoolerPid = -1;
      Fail(printer, program + ": " + ErrnoText(errno));
      return false;
    }
    given_up = !watch.GoOn();
    if (!given_up) poll(nullptr, 0, kPollStepMs);
  }
  printer.SpoolerPid = -1;
  if (given_up) {
    StopSpooler(pid);
    Fail(printer, "printing given up");
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !input_refused) return true;
  std::string error = FirstLine(said);
  if (error.empty()) {
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      error = program + " ended with status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status)) error = program + " was stopped by signal " + std::to_string(WTERMSIG(status));
    else error = program + " did not take the whole job";
  }
  Fail(printer, error);
  return false;
}

// The options of lp(1): those that take a value, and those that stand alone.
constexpr std::string_view kLpValueOptions = "dhHnoPqtU";
constexpr std::string_view kLpFlagOptions = "cEms";
constexpr std::string_view kBlanks = " \t\n\r\v\f";
constexpr std::string_view kLpOptionsName = "INKPOST_LP_OPTIONS: ";

}  // namespace

bool LpOptionWords(std::string_view options, std::vector<std::string>& words, std::string& error) {
  words.clear();
  error.clear();
  std::vector<std::string> split;
  for (size_t start = options.find_first_not_of(kBlanks); start != std::string_view::npos;) {
    const size_t end = std::min(options.find_first_of(kBlanks, start), options.size());
    split.emplace_back(options.substr(start, end - start));
    start = options.find_first_not_of(kBlanks, end);
  }
  // Read as lp reads them, so that no word it would take for a file to
  // print gets through.
  for (size_t i = 0; i < split.size(); ++i) {
    const std::string& word = split[i];
    if (word == "-") {
      error = std::string(kLpOptionsName) + "\"-\" is not an option of lp";
      return false;
    }
    if (word[0] != '-') {
      error = std::string(kLpOptionsName) + "\"" + word + "\" would be a file for lp to print";
      return false;
    }
    for (size_t at = 1; at < word.size(); ++at) {
      const char letter = word[at];
      const std::string option = std::string("-") + letter;
      if (letter == 'i') {
        error = std::string(kLpOptionsName) + "-i changes a queued job, it prints nothing";
        return false;
      }
      if (kLpValueOptions.find(letter) != std::string_view::npos) {
        // The rest of the word is the value, or else the next word is.
        if (at + 1 == word.size() && ++i == split.size()) {
          error = std::string(kLpOptionsName) + option + " needs a value";
          return false;
        }
        break;
      }
      if (kLpFlagOptions.find(letter) == std::string_view::npos) {
        error = std::string(kLpOptionsName) + "\"" + (letter == '-' ? word : option) + "\" is not an option of lp";
        return false;
      }
    }
  }
  words = std::move(split);
  return true;
}

void SetLpOptions(PrinterChannel& printer, std::string_view options) {
  printer.Spooler = PrinterChannel().Spooler;
  LpOptionWords(options, printer.LpOptions, printer.SpoolerError);
}

std::vector<std::string> SpoolerArgv(const PrinterChannel& printer) {
  if (printer.Spooler.empty()) return {};
  std::vector<std::string> argv = printer.Spooler;
  argv.insert(argv.end(), printer.JobOptions.begin(), printer.JobOptions.end());
  argv.insert(argv.end(), printer.LpOptions.begin(), printer.LpOptions.end());
  return argv;
}

void OpenPrinter(PrinterChannel& printer) {
  const char* device = std::getenv("INKPOST_PRINTER");
  OpenPrinterDevice(printer, device != nullptr ? device : "");
  const char* options = std::getenv("INKPOST_LP_OPTIONS");
  SetLpOptions(printer, options != nullptr ? options : "");
}

void OpenPrinterDevice(PrinterChannel& printer, std::string_view device) {
  ClosePrinter(printer);
  printer.Device = std::string(device);
  if (!printer.Device.empty()) OpenDevice(printer);
}

void ClosePrinter(PrinterChannel& printer) {
  CloseFd(printer.Fd);
  printer.InJob = false;
  printer.Job.clear();
  printer.JobOptions.clear();
}

void BeginPrintJob(PrinterChannel& printer, std::vector<std::string> spooler_options) {
  printer.InJob = true;
  printer.Failed = false;
  printer.Error.clear();
  printer.Job.clear();
  printer.JobOptions = std::move(spooler_options);
  if (printer.Device.empty()) {
    if (!printer.SpoolerError.empty()) Fail(printer, printer.SpoolerError);
    return;
  }
  // A device that was not there at start-up may have come since.
  if (printer.Fd < 0) OpenDevice(printer);
  if (printer.Fd < 0) Fail(printer, "cannot open " + printer.Device + ": " + ErrnoText(errno));
}

bool PrintBytes(PrinterChannel& printer, std::string_view bytes) {
  if (!printer.InJob) BeginPrintJob(printer);
  if (printer.Failed) return false;
  if (printer.Device.empty()) {
    printer.Job.append(bytes);
    return true;
  }
  // A pipe whose reader has gone must fail the job (EPIPE), not end the
  // program with SIGPIPE and the letter with it.
  struct sigaction ignore {};
  struct sigaction old {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  const bool ignoring = sigaction(SIGPIPE, &ignore, &old) == 0;
  int error = 0;
  const bool written = WriteAll(printer.Fd, bytes, error);
  if (ignoring) sigaction(SIGPIPE, &old, nullptr);
  if (!written) {
    Fail(printer, "cannot write to " + printer.Device + ": " + ErrnoText(error));
    return false;
  }
  return true;
}

bool EndPrintJob(PrinterChannel& printer) {
  if (!printer.InJob) return !printer.Failed;
  printer.InJob = false;
  bool ok = !printer.Failed;
  if (ok && printer.Device.empty() && !printer.Job.empty()) ok = RunSpooler(printer);
  printer.Job.clear();
  printer.JobOptions.clear();
  return ok;
}

void AbandonPrintJob(PrinterChannel& printer) {
  if (printer.SpoolerPid <= 0) return;
  if (!printer.SpoolerFed) kill(printer.SpoolerPid, SIGTERM);
  printer.SpoolerPid = -1;
}

}  // namespace platform
