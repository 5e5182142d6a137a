// Printing as it comes out of a printer of today: the program prints a letter with Print
// through lp to a CUPS queue whose printer is cups-pdf, and the PDF is read back. The queue
// belongs to a cupsd of the test's own (its configuration, spool and socket in a temporary
// directory), so that two runs at once, or a system CUPS, never meet.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_harness.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// cups-pdf reads its settings from here only; "cups-pdf:/NAME" reads cups-pdf-NAME.conf.
constexpr const char* kCupsPdfConfigDir = "/etc/cups";
constexpr const char* kCupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kCupsPdfPpdDir = "/usr/share/ppd/cups-pdf";
constexpr const char* kQueue = "inkpost";

// The program by name on PATH, or in the system directories root's PATH holds.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    start = end + 1;
  }
  return "";
}

bool WriteNewFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && written;
}

bool CanConnect(const std::string& socket_path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

std::string Tail(const std::string& text, size_t size) {
  return text.size() <= size ? text : "..." + text.substr(text.size() - size);
}

// A cupsd of the test's own with one cups-pdf queue. Skip() tells why one cannot run here.
class PrivateCups {
 public:
  PrivateCups() {
    if (geteuid() != 0) {
      skip_ = "needs root: cups-pdf only runs as root, under a cupsd run as root";
      return;
    }
    cupsd_ = FindProgram("cupsd");
    lpadmin_ = FindProgram("lpadmin");
    for (const auto& [program, name] : {std::pair{cupsd_, "cupsd"},
                                        {lpadmin_, "lpadmin"},
                                        {FindProgram("lp"), "lp"},
                                        {FindProgram("lpstat"), "lpstat"},
                                        {FindProgram("pdfinfo"), "pdfinfo"},
                                        {FindProgram("pdftotext"), "pdftotext"}}) {
      if (program.empty()) {
        skip_ = std::string(name) + " is not installed (cups, poppler-utils)";
        return;
      }
    }
    if (access(kCupsPdfBackend, X_OK) != 0) {
      skip_ = std::string("cups-pdf is not installed (printer-driver-cups-pdf): no ") + kCupsPdfBackend;
      return;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kCupsPdfPpdDir, error))
      if (entry.path().extension() == ".ppd" && (ppd_.empty() || entry.path().string() < ppd_)) ppd_ = entry.path();
    if (ppd_.empty()) {
      skip_ = std::string("no cups-pdf PPD in ") + kCupsPdfPpdDir;
      return;
    }
    Start();
  }

  ~PrivateCups() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      const auto deadline = Clock::now() + std::chrono::seconds(5);
      while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
          kill(pid_, SIGKILL);
          waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (!config_.empty()) unlink(config_.c_str());
    std::error_code error;
    if (!dir_.empty()) fs::remove_all(dir_, error);
  }
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  const std::string& Skip() const { return skip_; }
  const std::string& Error() const { return error_; }
  const std::string& Socket() const { return socket_; }
  std::string PdfDir() const { return dir_ + "/pdf"; }

  // The lpstat output of the queue's finished jobs.
  std::string FinishedJobs() const {
    return RunCommand({"env", "CUPS_SERVER=" + socket_, "lpstat", "-W", "completed", "-o", kQueue}).Out;
  }
  // What cupsd and cups-pdf said, for failure messages.
  std::string Logs() const {
    std::string logs = "cupsd error_log:\n" + Tail(ReadFile(dir_ + "/log/error_log"), 3000);
    return logs + "\ncups-pdf log:\n" + Tail(ReadFile(dir_ + "/log/cups-pdf-" + std::string(kQueue) + "_log"), 2000);
  }

 private:
  void Fail(const std::string& what) { error_ = what; }

  void Start() {
    char pattern[] = "/tmp/inkpost-cups-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return Fail(std::string("mkdtemp: ") + std::strerror(errno));
    dir_ = pattern;
    // The filters run as the user lp and read the spool inside.
    chmod(dir_.c_str(), 0711);
    for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "pdf", "cups-pdf-spool"})
      fs::create_directory(dir_ + "/" + sub);
    socket_ = dir_ + "/cupsd.sock";
    const std::string conf = dir_ + "/conf/";
    const bool written =
        WriteNewFile(conf + "cupsd.conf",
                     "Listen " + socket_ +
                         "\nBrowsing Off\nWebInterface No\nLogLevel info\nDefaultAuthType None\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n") &&
        WriteNewFile(conf + "cups-files.conf",
                     "ServerRoot " + dir_ + "/conf\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
                         "/spool/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ + "/state\nErrorLog " + dir_ +
                         "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ +
                         "/log/page_log\nPrintcap " + dir_ + "/printcap\nSystemGroup root\n");
    if (!written) return Fail("cannot write the cupsd configuration in " + conf);
    // Named after the directory, so that each run has its own.
    const std::string name = fs::path(dir_).filename().string();
    config_ = std::string(kCupsPdfConfigDir) + "/cups-pdf-" + name + ".conf";
    if (!WriteNewFile(config_, "Out " + PdfDir() + "\nAnonDirName " + PdfDir() + "\nSpool " + dir_ +
                                   "/cups-pdf-spool\nLog " + dir_ + "/log\nLogType 3\nGrp root\n")) {
      const int error = errno;
      config_.clear();
      skip_ =
          "cannot write a cups-pdf configuration into " + std::string(kCupsPdfConfigDir) + ": " + std::strerror(error);
      return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {cupsd_, "-f", "-c", conf + "cupsd.conf", "-s", conf + "cups-files.conf"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, cupsd_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      skip_ = "cupsd cannot start: " + std::string(std::strerror(spawned));
      return;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!CanConnect(socket_)) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        skip_ = "cupsd cannot start here: " + Tail(ReadFile(dir_ + "/log/cupsd.out"), 500) +
                Tail(ReadFile(dir_ + "/log/error_log"), 500);
        return;
      }
      if (Clock::now() > deadline) return Fail("cupsd did not listen on " + socket_ + " within 10 s\n" + Logs());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // pdftocairo keeps the text of the PDF readable (the default renderer leaves glyphs
    // that pdftotext cannot name).
    const CommandResult added =
        RunCommand({"env", "CUPS_SERVER=" + socket_, lpadmin_, "-p", kQueue, "-E", "-v", "cups-pdf:/" + name, "-P",
                    ppd_, "-o", "pdftops-renderer-default=pdftocairo"});
    if (added.Status != 0) return Fail("lpadmin failed (status " + std::to_string(added.Status) + "): " + added.Err);
  }

  std::string skip_;
  std::string error_;
  std::string cupsd_;
  std::string lpadmin_;
  std::string ppd_;
  std::string dir_;
  std::string socket_;
  std::string config_;
  pid_t pid_ = -1;
};

// A letter of 60 lines, each with an é (0x82), in the PC format the program saves.
std::string SixtyLineLetter() {
  std::string letter;
  for (int n = 1; n <= 60; ++n) {
    letter += "Line " + std::to_string(n) + " caf\x82";
    if (n < 60) letter += "\r\n";
  }
  return letter + "\x1a";
}

TEST(PrintThroughCups, ASixtyLineLetterComesOutAsTwoPagesOfItsText) {
  PrivateCups cups;
  if (!cups.Skip().empty()) GTEST_SKIP() << cups.Skip();
  ASSERT_TRUE(cups.Error().empty()) << cups.Error();

  char work_pattern[] = "/tmp/inkpost-cups-work-XXXXXX";
  ASSERT_NE(mkdtemp(work_pattern), nullptr);
  const std::string work = work_pattern;
  struct RemoveWork {
    std::string Dir;
    ~RemoveWork() {
      std::error_code error;
      fs::remove_all(Dir, error);
    }
  } remove_work{work};
  std::ofstream(work + "/letter.txt", std::ios::binary) << SixtyLineLetter();

  SessionOptions options;
  options.WorkDir = work;
  // No printer device: Print goes to lp, which finds the queue through $PRINTER.
  options.Env = {"INKPOST_PRINTER=", "CUPS_SERVER=" + cups.Socket(), std::string("PRINTER=") + kQueue,
                 "INKPOST_LP_OPTIONS=-o media=letter -t inkpost-letter"};
  TmuxSession session({INKPOST_BINARY}, options);
  ASSERT_TRUE(WaitForInkpostMenu(session));
  ASSERT_TRUE(session.SendKeys({"l", "l"}));  // Load, Load File
  ASSERT_TRUE(session.WaitForSubstring("letter.txt"));
  ASSERT_TRUE(session.WaitForSubstring("*.*"));
  ASSERT_TRUE(session.SendKeys({"l", "Enter"}));  // letter search, then choose
  ASSERT_TRUE(session.WaitForText(4, 1, "Line 1 café"));
  ASSERT_TRUE(session.WaitForText(3, 46, "  letter.txt"));
  const auto printed = Clock::now();
  ASSERT_TRUE(session.SendKeys({"s", "p"}));  // Save menu, Print
  // A failed print is told on the top line for two seconds.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (cups.FinishedJobs().empty()) {
    const std::string top = session.Capture().at(0);
    ASSERT_EQ(top.rfind("Printer error", 0), std::string::npos) << top;
    ASSERT_LT(Clock::now(), deadline) << "the job did not finish within 20 s\n" << cups.Logs();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - printed).count();
  std::printf("[ measured ] Print to a finished cups-pdf job: %ld ms\n", ms);
  std::vector<std::string> pdfs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(cups.PdfDir(), error))
    if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
  ASSERT_EQ(pdfs.size(), 1u) << "one PDF of the one job\n" << cups.Logs();

  const CommandResult info = RunCommand({"pdfinfo", pdfs[0]});
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_NE(info.Out.find("\nPages:           2\n"), std::string::npos) << info.Out;
  // The form feed after line 55 ends the first page.
  const CommandResult first = RunCommand({"pdftotext", "-f", "1", "-l", "1", pdfs[0], "-"});
  const CommandResult second = RunCommand({"pdftotext", "-f", "2", "-l", "2", pdfs[0], "-"});
  for (const char* line : {"Line 1 café\n", "Line 2 café\n", "Line 55 café\n"})
    EXPECT_NE(first.Out.find(line), std::string::npos) << line << " on page 1:\n" << first.Out;
  EXPECT_EQ(first.Out.find("Line 56 "), std::string::npos) << first.Out;
  for (const char* line : {"Line 56 café\n", "Line 60 café\n"})
    EXPECT_NE(second.Out.find(line), std::string::npos) << line << " on page 2:\n" << second.Out;
}

}  // namespace
}  // namespace e2e
