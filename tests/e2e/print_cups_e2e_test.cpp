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

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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
// Each run's directory: kTempDir/kRunPrefix and mkdtemp's six characters.
constexpr const char* kTempDir = "/tmp";
constexpr std::string_view kRunPrefix = "inkpost-cups-";
constexpr std::string_view kCupsPdfConfigPrefix = "cups-pdf-";
constexpr std::string_view kCupsPdfConfigSuffix = ".conf";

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

// A run that was killed (a ctest timeout) leaves its cups-pdf configuration in config_dir, and
// mostly its directory in temp_dir too, with no cupsd on its socket. Such a configuration is
// removed once the directory is gone, or once nothing answers on the socket of a directory
// more than a minute old: a run going on at the same time has its cupsd listening within
// seconds of making its directory, and keeps its own.
void RemoveStaleCupsPdfConfigs(const std::string& config_dir, const std::string& temp_dir) {
  constexpr size_t kTempChars = 6;
  constexpr auto kStartTime = std::chrono::minutes(1);
  const size_t name_size = kCupsPdfConfigPrefix.size() + kRunPrefix.size() + kTempChars + kCupsPdfConfigSuffix.size();
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(config_dir, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != name_size || !name.starts_with(kCupsPdfConfigPrefix) || !name.ends_with(kCupsPdfConfigSuffix))
      continue;
    const std::string run = name.substr(kCupsPdfConfigPrefix.size(), kRunPrefix.size() + kTempChars);
    if (!run.starts_with(kRunPrefix) ||
        !std::all_of(run.begin() + static_cast<std::ptrdiff_t>(kRunPrefix.size()), run.end(),
                     [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }))
      continue;
    const std::string dir = temp_dir + "/" + run;
    struct stat st {};
    bool stale = false;
    if (lstat(dir.c_str(), &st) != 0) {
      stale = errno == ENOENT;
    } else {
      const auto changed = std::chrono::system_clock::from_time_t(st.st_mtime);
      stale = std::chrono::system_clock::now() - changed > kStartTime && !CanConnect(dir + "/cupsd.sock");
    }
    if (stale) unlink(entry.path().c_str());
  }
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
    RemoveStaleCupsPdfConfigs(kCupsPdfConfigDir, kTempDir);
    std::string pattern = std::string(kTempDir) + "/" + std::string(kRunPrefix) + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return Fail(std::string("mkdtemp: ") + std::strerror(errno));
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
    config_ = std::string(kCupsPdfConfigDir) + "/" + std::string(kCupsPdfConfigPrefix) + name +
              std::string(kCupsPdfConfigSuffix);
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

// Lines first..last as "Line n" and then text, in the PC format the program saves.
std::string PcLines(int first, int last, const std::string& text) {
  std::string lines;
  for (int n = first; n <= last; ++n) lines += "Line " + std::to_string(n) + text + (n < last ? "\r\n" : "");
  return lines;
}

// "Linen" filled out to a full 80-column line, one word (pdftotext may put the words of
// lines that line up in columns of their own).
std::string FullLine(int n) {
  const std::string start = "Line" + std::to_string(n);
  return start + std::string(79 - start.size(), '-') + "|";
}

TEST(PrintThroughCups, LettersComeOutAsPagesOfTheirText) {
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

  struct Case {
    const char* What;
    const char* File;  // its first letter chooses it in the file list; shown whole, 12 at most
    std::string Letter;
    std::string PageLength;  // typed into Set Page; empty: the 55 at start
    int Pages;
    // Lines on each page (pdftotext's, with their LF) and a start of line that is not.
    std::vector<std::vector<std::string>> On;
    std::vector<std::string> NotOn;
  };
  std::string full_pages;
  for (int n = 1; n <= 132; ++n) full_pages += FullLine(n) + (n < 132 ? "\r\n" : "");
  const Case cases[] = {
      // The form feed after line 55 ends the first page.
      {"60 lines with é, 55 a page",
       "letter.txt",
       PcLines(1, 60, " caf\x82") + "\x1a",
       "",
       2,
       {{"Line 1 café\n", "Line 2 café\n", "Line 55 café\n"}, {"Line 56 café\n", "Line 60 café\n"}},
       {"Line 56 ", ""}},
      // Left to guess, CUPS takes "P1" for the start of a PBM picture.
      {"a letter that starts as a picture file does",
       "p1.txt",
       "P1 Street Association\r\nDear Sir,\r\n\x1a",
       "",
       1,
       {{"P1 Street Association\n", "Dear Sir,\n"}},
       {"", ""}},
      // At 6 lines to the inch each page would run over onto a second sheet; a line of 80
      // columns is not wrapped.
      {"two pages of 66 full lines",
       "two66.txt",
       full_pages + "\x1a",
       "66",
       2,
       {{FullLine(1) + "\n", FullLine(66) + "\n"}, {FullLine(67) + "\n", FullLine(132) + "\n"}},
       {"Line67-", ""}},
  };
  for (const Case& c : cases) std::ofstream(work + "/" + c.File, std::ios::binary) << c.Letter;

  SessionOptions options;
  options.WorkDir = work;
  // No printer device: Print goes to lp, which finds the queue through $PRINTER.
  options.Env = {"INKPOST_PRINTER=", "CUPS_SERVER=" + cups.Socket(), std::string("PRINTER=") + kQueue,
                 "INKPOST_LP_OPTIONS=-o media=letter -t inkpost-letter"};
  TmuxSession session({INKPOST_BINARY}, options);
  ASSERT_TRUE(WaitForInkpostMenu(session));
  size_t jobs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(session.SendKeys({"l", "l"}));  // Load, Load File
    ASSERT_TRUE(session.WaitForSubstring(c.File));
    ASSERT_TRUE(session.WaitForSubstring("*.*"));
    ASSERT_TRUE(session.SendKeys({std::string(1, c.File[0]), "Enter"}));  // letter search, then choose
    ASSERT_TRUE(session.WaitForText(3, 46, "  " + std::string(c.File)));
    if (!c.PageLength.empty()) {
      ASSERT_TRUE(session.SendKeys({"s", "e"}));  // Save menu, Set Page
      ASSERT_TRUE(session.WaitForSubstring("Length (50-66): "));
      ASSERT_TRUE(session.SendKeys({std::string(1, c.PageLength[0]), std::string(1, c.PageLength[1]), "Enter"}));
      ASSERT_TRUE(
          session.WaitFor([](const Screen& screen) { return screen.at(9).find("Length (50-66)") == std::string::npos; },
                          "the Set Page window closed"));
    }
    const auto printed = Clock::now();
    ASSERT_TRUE(session.SendKeys({"s", "p"}));  // Save menu, Print
    ++jobs;
    // A failed print is told on the top line for two seconds.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (std::string finished = cups.FinishedJobs();
         static_cast<size_t>(std::count(finished.begin(), finished.end(), '\n')) < jobs;
         finished = cups.FinishedJobs()) {
      const std::string top = session.Capture().at(0);
      ASSERT_EQ(top.rfind("Printer error", 0), std::string::npos) << top;
      ASSERT_LT(Clock::now(), deadline) << "the job did not finish within 20 s\n" << cups.Logs();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - printed).count();
    std::printf("[ measured ] Print to a finished cups-pdf job (%s): %ld ms\n", c.What, ms);
    std::vector<std::string> pdfs;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(cups.PdfDir(), error))
      if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
    ASSERT_EQ(pdfs.size(), 1u) << "one PDF of the one job\n" << cups.Logs();

    const CommandResult info = RunCommand({"pdfinfo", pdfs[0]});
    ASSERT_EQ(info.Status, 0) << info.Err;
    EXPECT_NE(info.Out.find("\nPages:           " + std::to_string(c.Pages) + "\n"), std::string::npos) << info.Out;
    for (size_t page = 0; page < c.On.size(); ++page) {
      const std::string number = std::to_string(page + 1);
      const std::string text = RunCommand({"pdftotext", "-f", number, "-l", number, pdfs[0], "-"}).Out;
      for (const std::string& line : c.On[page])
        EXPECT_NE(text.find(line), std::string::npos) << line << " on page " << number << ":\n" << text;
      if (!c.NotOn[page].empty()) {
        EXPECT_EQ(text.find(c.NotOn[page]), std::string::npos) << c.NotOn[page] << " on page " << number << ":\n"
                                                               << text;
      }
    }
    // The next job's PDF is then the only one.
    fs::remove(pdfs[0], error);
    ASSERT_TRUE(session.SendKey("Escape"));  // the Save menu closes
    ASSERT_TRUE(session.WaitFor(
        [](const Screen& screen) { return screen.at(3).find("Save File") == std::string::npos; }, "the menu closed"));
  }
}

// The files of runs that are gone go; a live run's, one just starting, and other files stay.
TEST(PrintThroughCups, StartRemovesOnlyTheCupsPdfFilesOfRunsThatAreGone) {
  char pattern[] = "/tmp/inkpost-cups-stale-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  struct RemoveRoot {
    std::string Dir;
    ~RemoveRoot() {
      std::error_code error;
      fs::remove_all(Dir, error);
    }
  } remove_root{root};
  const std::string config = root + "/cups";
  const std::string temp = root + "/tmp";
  fs::create_directory(config);
  fs::create_directory(temp);
  for (const char* run : {"inkpost-cups-Kill42", "inkpost-cups-Live42", "inkpost-cups-Soon42"})
    fs::create_directory(temp + "/" + run);
  // Of a minute and a half ago: the directory of a run killed, and of one whose cupsd listens.
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listening, 0);
  struct CloseSocket {
    int Fd;
    ~CloseSocket() { close(Fd); }
  } close_socket{listening};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (temp + "/inkpost-cups-Live42/cupsd.sock").c_str());
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ASSERT_EQ(listen(listening, 4), 0);
  const timespec minute_and_a_half_ago[2] = {{time(nullptr) - 90, 0}, {time(nullptr) - 90, 0}};
  for (const char* run : {"inkpost-cups-Kill42", "inkpost-cups-Live42"})
    ASSERT_EQ(utimensat(AT_FDCWD, (temp + "/" + run).c_str(), minute_and_a_half_ago, 0), 0);
  const std::pair<const char*, bool> files[] = {
      {"cups-pdf-inkpost-cups-Gone42.conf", false},
      {"cups-pdf-inkpost-cups-Kill42.conf", false},
      {"cups-pdf-inkpost-cups-Live42.conf", true},
      {"cups-pdf-inkpost-cups-Soon42.conf", true},
      {"cups-pdf-office.conf", true},
      {"cups-pdf-inkpost-cups-Gone42.conf.bak", true},
      {"cups-pdf-inkpost-cups-Gone4.conf", true},
      {"cups-pdf-inkpost-cups-Gone-2.conf", true},
  };
  for (const auto& [name, kept] : files) ASSERT_TRUE(WriteNewFile(config + "/" + name, "Out x\n"));
  RemoveStaleCupsPdfConfigs(config, temp);
  for (const auto& [name, kept] : files) EXPECT_EQ(fs::exists(config + "/" + name), kept) << name;
}

}  // namespace
}  // namespace e2e
