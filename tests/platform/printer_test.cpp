#include "platform/printer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "scoped_env.h"
#include "temp_dir.h"

namespace platform {
namespace {

struct PrinterTest : ::testing::Test {
  testing_support::TempDir Temp{"inkpost-printer"};
  const std::string Dir = Temp.Path();
  PrinterChannel Printer;
  void TearDown() override { ClosePrinter(Printer); }
  std::string Read(const std::string& name) const { return Temp.Read(name); }
  // A spooler that writes its input to a file.
  void SpoolTo(const std::string& name) { Printer.Spooler = {"/bin/sh", "-c", "cat > '" + Dir + name + "'"}; }
  // A spooler that notes its process id in "pid", then runs script.
  void Spooler(const std::string& script) {
    Printer.Spooler = {"/bin/sh", "-c", "echo $$ > '" + Dir + "pid'; " + script};
  }
  pid_t SpoolerPid() const { return static_cast<pid_t>(std::atol(Temp.Read("pid").c_str())); }
};

// The process state letter from /proc ("Z" once it has ended, not yet
// waited for), "" when there is no such process.
std::string ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  in >> field >> field >> field;
  return field;
}

bool Gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

using Clock = std::chrono::steady_clock;

TEST_F(PrinterTest, DeviceGetsEveryByteAppendedInOrder) {
  Temp.Write("lpt", "old");
  OpenPrinterDevice(Printer, Dir + "lpt");
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  BeginPrintJob(Printer);
  EXPECT_TRUE(PrintBytes(Printer, all_bytes));
  EXPECT_TRUE(PrintBytes(Printer, "\x0c"));
  EXPECT_TRUE(EndPrintJob(Printer));
  BeginPrintJob(Printer);
  EXPECT_TRUE(PrintBytes(Printer, "next\r\n"));
  EXPECT_TRUE(EndPrintJob(Printer));
  EXPECT_EQ(Read("lpt"), "old" + all_bytes + "\x0c" + "next\r\n");
}

TEST_F(PrinterTest, OpenPrinterTakesTheDeviceFromTheEnvironment) {
  setenv("INKPOST_PRINTER", (Dir + "env-lpt").c_str(), 1);
  OpenPrinter(Printer);
  unsetenv("INKPOST_PRINTER");
  EXPECT_EQ(Printer.Device, Dir + "env-lpt");
  EXPECT_GE(Printer.Fd, 0);
  struct stat st {};
  ASSERT_EQ(stat((Dir + "env-lpt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(PrintBytes(Printer, "a"));
  EXPECT_TRUE(EndPrintJob(Printer));
  EXPECT_EQ(Read("env-lpt"), "a");

  OpenPrinter(Printer);
  EXPECT_TRUE(Printer.Device.empty());
  EXPECT_LT(Printer.Fd, 0);
}

TEST_F(PrinterTest, DeviceThatCannotBeOpenedFailsEachJobWithItsReason) {
  OpenPrinterDevice(Printer, Dir + "no-such-dir/lpt");
  for (int job = 0; job < 2; ++job) {
    BeginPrintJob(Printer);
    EXPECT_FALSE(PrintBytes(Printer, "x"));
    EXPECT_FALSE(EndPrintJob(Printer));
    EXPECT_NE(Printer.Error.find("cannot open " + Dir + "no-such-dir/lpt"), std::string::npos) << Printer.Error;
  }
}

TEST_F(PrinterTest, WriteErrorStopsTheJob) {
  OpenPrinterDevice(Printer, "/dev/full");
  ASSERT_GE(Printer.Fd, 0);
  BeginPrintJob(Printer);
  EXPECT_FALSE(PrintBytes(Printer, "page"));
  EXPECT_FALSE(PrintBytes(Printer, "more"));
  EXPECT_FALSE(EndPrintJob(Printer));
  EXPECT_NE(Printer.Error.find("cannot write to /dev/full"), std::string::npos) << Printer.Error;
  // The next job starts afresh.
  BeginPrintJob(Printer);
  EXPECT_FALSE(Printer.Failed);
  EXPECT_TRUE(Printer.Error.empty());
}

TEST_F(PrinterTest, DeviceWhoseReaderHasGoneFailsTheJobWithoutEndingTheProgram) {
  // A named pipe read by a print filter that has since ended: the write
  // would raise SIGPIPE, whose default ends the program and its letter.
  ASSERT_EQ(mkfifo((Dir + "pipe").c_str(), 0600), 0);
  const int reader = open((Dir + "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OpenPrinterDevice(Printer, Dir + "pipe");
  ASSERT_GE(Printer.Fd, 0);
  close(reader);
  BeginPrintJob(Printer);
  EXPECT_FALSE(PrintBytes(Printer, "page"));
  EXPECT_FALSE(EndPrintJob(Printer));
  EXPECT_NE(Printer.Error.find("cannot write to " + Dir + "pipe"), std::string::npos) << Printer.Error;
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the program's own handling of SIGPIPE is left as it was";
}

TEST_F(PrinterTest, PipeWithoutReaderDoesNotHoldUpTheOpen) {
  // Opened at start-up, before the screen: a wait there would hang the
  // program with nothing shown. The alarm ends a hung test.
  ASSERT_EQ(mkfifo((Dir + "pipe").c_str(), 0600), 0);
  alarm(5);
  OpenPrinterDevice(Printer, Dir + "pipe");
  alarm(0);
  EXPECT_LT(Printer.Fd, 0);
  BeginPrintJob(Printer);
  EXPECT_FALSE(PrintBytes(Printer, "x"));
  EXPECT_NE(Printer.Error.find("cannot open " + Dir + "pipe"), std::string::npos) << Printer.Error;
  EXPECT_FALSE(EndPrintJob(Printer));

  // Once a filter reads it, the next job gets there, written as usual.
  const int reader = open((Dir + "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  BeginPrintJob(Printer);
  EXPECT_TRUE(PrintBytes(Printer, "page"));
  EXPECT_TRUE(EndPrintJob(Printer)) << Printer.Error;
  ASSERT_GE(Printer.Fd, 0);
  EXPECT_EQ(fcntl(Printer.Fd, F_GETFL) & O_NONBLOCK, 0);
  char got[8] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 4);
  EXPECT_EQ(std::string(got, 4), "page");
  close(reader);
}

TEST_F(PrinterTest, SpoolerGetsEachJobWhole) {
  SpoolTo("job1");
  std::string big(200000, 'x');  // larger than a pipe holds
  big[0] = '\0';
  big[199999] = '\x1a';
  BeginPrintJob(Printer);
  EXPECT_TRUE(PrintBytes(Printer, big.substr(0, 1000)));
  EXPECT_TRUE(PrintBytes(Printer, big.substr(1000)));
  EXPECT_FALSE(std::filesystem::exists(Dir + "job1"));  // nothing until the job ends
  EXPECT_TRUE(EndPrintJob(Printer)) << Printer.Error;
  EXPECT_EQ(Read("job1"), big);
  EXPECT_TRUE(Printer.Job.empty());

  SpoolTo("job2");
  BeginPrintJob(Printer);
  EXPECT_TRUE(PrintBytes(Printer, "second"));
  EXPECT_TRUE(EndPrintJob(Printer));
  EXPECT_EQ(Read("job2"), "second");
}

TEST_F(PrinterTest, EmptySpoolerJobStartsNoSpooler) {
  SpoolTo("never");
  BeginPrintJob(Printer);
  EXPECT_TRUE(EndPrintJob(Printer));
  EXPECT_FALSE(std::filesystem::exists(Dir + "never"));
}

TEST_F(PrinterTest, SpoolerFailuresAreToldWithTheirReason) {
  struct Case {
    std::vector<std::string> Spooler;
    const char* ErrorPart;
  };
  const Case cases[] = {
      {{"false"}, "false ended with status 1"},
      {{"/bin/sh", "-c", "echo 'lp: no default destination' >&2; exit 1"}, "lp: no default destination"},
      {{"/bin/sh", "-c", "kill -9 $$"}, "stopped by signal 9"},
      {{"inkpost-no-such-spooler"}, "cannot start inkpost-no-such-spooler"},
      {{}, "no print spooler"},
  };
  for (const Case& c : cases) {
    Printer.Spooler = c.Spooler;
    BeginPrintJob(Printer);
    EXPECT_TRUE(PrintBytes(Printer, std::string(100000, 'p')));
    EXPECT_FALSE(EndPrintJob(Printer)) << c.ErrorPart;
    EXPECT_NE(Printer.Error.find(c.ErrorPart), std::string::npos) << Printer.Error;
  }
}

// A spooler that does not return holds the job until keep_waiting says no:
// then it is stopped (killed if it will not stop) and the job fails.
TEST_F(PrinterTest, SpoolerThatDoesNotReturnIsGivenUp) {
  struct Case {
    const char* What;
    std::string Script;
  };
  const Case cases[] = {
      {"never reads, never ends", "exec sleep 1000"},
      {"takes the job, closes its output, never ends", "cat > /dev/null; exec 2>&-; exec sleep 1000"},
      {"will not stop for SIGTERM", "trap '' TERM; exec sleep 1000"},
  };
  for (const Case& c : cases) {
    Spooler(c.Script);
    int asked = 0;
    Clock::time_point refused;
    Printer.KeepWaiting = [&] {
      if (++asked < 3) return true;
      refused = Clock::now();
      return false;
    };
    const Clock::time_point start = Clock::now();
    BeginPrintJob(Printer);
    EXPECT_TRUE(PrintBytes(Printer, "page"));
    EXPECT_FALSE(EndPrintJob(Printer)) << c.What;
    const auto ended = Clock::now();
    EXPECT_EQ(Printer.Error, "printing given up") << c.What;
    EXPECT_EQ(asked, 3) << c.What;
    // Asked about every 100 ms; a spooler that ignores SIGTERM gets a second,
    // then SIGKILL (the slack is for a loaded machine).
    EXPECT_GE(refused - start, std::chrono::milliseconds(250)) << c.What;
    EXPECT_LT(ended - refused, std::chrono::milliseconds(3000)) << c.What;
    EXPECT_TRUE(Gone(SpoolerPid())) << c.What << ": the spooler is stopped and waited for";
    EXPECT_EQ(Printer.SpoolerPid, -1) << c.What;
  }
}

TEST_F(PrinterTest, SlowSpoolerIsWaitedForWhileKeepWaitingSaysSo) {
  Spooler("sleep 0.5; cat > '" + Dir + "job'");
  int asked = 0;
  Printer.KeepWaiting = [&] {
    ++asked;
    return true;
  };
  BeginPrintJob(Printer);
  EXPECT_TRUE(PrintBytes(Printer, "slow page"));
  EXPECT_TRUE(EndPrintJob(Printer)) << Printer.Error;
  EXPECT_EQ(Read("job"), "slow page");
  EXPECT_GE(asked, 3);
  EXPECT_LE(asked, 7);
}

// The program ends during the wait: a spooler still short of the job is
// stopped, so that it prints no part of it; one that has it all is left.
TEST_F(PrinterTest, AbandonedJobStopsOnlyASpoolerShortOfTheJob) {
  struct Case {
    const char* What;
    size_t JobSize;
    bool Stopped;
  };
  const Case cases[] = {
      {"the whole job handed over", 100, false},
      {"more than the spooler has read", 4u << 20, true},
  };
  for (const Case& c : cases) {
    Spooler("exec sleep 1000");
    std::string state;
    Printer.KeepWaiting = [&] {
      const pid_t pid = Printer.SpoolerPid;
      AbandonPrintJob(Printer);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      state = ProcessState(pid);
      return false;
    };
    BeginPrintJob(Printer);
    EXPECT_TRUE(PrintBytes(Printer, std::string(c.JobSize, 'j')));
    EXPECT_FALSE(EndPrintJob(Printer));
    EXPECT_EQ(state == "Z", c.Stopped) << c.What << ": state " << state;
  }
}

// INKPOST_LP_OPTIONS as lp's argv: words split at blanks and taken only
// where lp would read them as options, never as files to print.
TEST(LpOptions, WordsAreOptionsAndTheirValuesOnly) {
  struct Case {
    const char* Options;
    std::vector<std::string> Words;  // when taken
    const char* Error;               // when refused
  };
  const Case cases[] = {
      {"", {}, ""},
      {" \t ", {}, ""},
      {"-d office", {"-d", "office"}, ""},
      {"  -d\toffice   -o cpi=12\n", {"-d", "office", "-o", "cpi=12"}, ""},
      {"-dofficeb -ocpi=12", {"-dofficeb", "-ocpi=12"}, ""},
      {"-o media=a4 -o sides=two-sided-long-edge -n 2",
       {"-o", "media=a4", "-o", "sides=two-sided-long-edge", "-n", "2"},
       ""},
      {"-h server:631 -U me -q 80 -t Letter -H hold -P 1-2",
       {"-h", "server:631", "-U", "me", "-q", "80", "-t", "Letter", "-H", "hold", "-P", "1-2"},
       ""},
      {"-s -E -c -m", {"-s", "-E", "-c", "-m"}, ""},
      {"-sd office", {"-sd", "office"}, ""},
      {"-d -funny-queue", {"-d", "-funny-queue"}, ""},
      {"-d 'my queue'", {}, "\"queue'\" would be a file for lp to print"},
      {"letter.txt", {}, "\"letter.txt\" would be a file for lp to print"},
      {"-d office /etc/passwd", {}, "\"/etc/passwd\" would be a file for lp to print"},
      {"-s office", {}, "\"office\" would be a file for lp to print"},
      {"-o", {}, "-o needs a value"},
      {"-d office -n", {}, "-n needs a value"},
      {"-sd", {}, "-d needs a value"},
      {"-", {}, "\"-\" is not an option of lp"},
      {"-- file", {}, "\"--\" is not an option of lp"},
      {"--help", {}, "\"--help\" is not an option of lp"},
      {"-x", {}, "\"-x\" is not an option of lp"},
      {"-sx", {}, "\"-x\" is not an option of lp"},
      {"-i 12 -o x=y", {}, "-i changes a queued job, it prints nothing"},
      {"-si12", {}, "-i changes a queued job, it prints nothing"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"left over"};
    std::string error = "left over";
    const bool taken = LpOptionWords(c.Options, words, error);
    EXPECT_EQ(taken, *c.Error == '\0') << c.Options;
    EXPECT_EQ(words, c.Words) << c.Options;
    EXPECT_EQ(error, *c.Error == '\0' ? "" : std::string("INKPOST_LP_OPTIONS: ") + c.Error) << c.Options;
  }
}

TEST_F(PrinterTest, OpenPrinterRunsLpWithTheOptionsOfTheEnvironment) {
  struct Case {
    std::optional<std::string> Options;
    std::vector<std::string> Spooler;
    std::string Error;
  };
  // Told that the job is text, lp does not let CUPS guess its type from
  // its first bytes.
  const std::vector<std::string> lp = {"lp", "-o", "document-format=text/plain"};
  const Case cases[] = {
      {std::nullopt, lp, ""},
      {"", lp, ""},
      {"-d office -o cpi=12", {"lp", "-o", "document-format=text/plain", "-d", "office", "-o", "cpi=12"}, ""},
      {"-d office notes", lp, "INKPOST_LP_OPTIONS: \"notes\" would be a file for lp to print"},
  };
  testing_support::ScopedEnv device("INKPOST_PRINTER", std::nullopt);
  for (const Case& c : cases) {
    testing_support::ScopedEnv options("INKPOST_LP_OPTIONS", c.Options);
    OpenPrinter(Printer);
    EXPECT_EQ(SpoolerArgv(Printer), c.Spooler) << c.Error;
    EXPECT_EQ(Printer.SpoolerError, c.Error);
    // Refused options fail each job as it starts, before any spooler runs.
    BeginPrintJob(Printer);
    EXPECT_EQ(Printer.Failed, !c.Error.empty());
    EXPECT_EQ(Printer.Error, c.Error);
    ClosePrinter(Printer);
  }
}

// A job's own spooler options come between lp's and the user's, so that the
// user's win, and go with that job only.
TEST_F(PrinterTest, SpoolerOptionsOfAJobGoWithThatJobOnly) {
  SetLpOptions(Printer, "-o lpi=8 -d office");
  BeginPrintJob(Printer, {"-o", "lpi=7"});
  EXPECT_EQ(SpoolerArgv(Printer), (std::vector<std::string>{"lp", "-o", "document-format=text/plain", "-o", "lpi=7",
                                                            "-o", "lpi=8", "-d", "office"}));
  EndPrintJob(Printer);

  // Each run of the spooler notes its arguments on a line.
  Printer.Spooler = {"/bin/sh", "-c", "echo \"$*\" >> '" + Dir + "args'; cat > /dev/null", "spooler"};
  BeginPrintJob(Printer, {"-o", "lpi=7"});
  EXPECT_TRUE(PrintBytes(Printer, "letter"));
  EXPECT_TRUE(EndPrintJob(Printer)) << Printer.Error;
  BeginPrintJob(Printer);
  EXPECT_TRUE(PrintBytes(Printer, "label"));
  EXPECT_TRUE(EndPrintJob(Printer)) << Printer.Error;
  // A job begun by its bytes, after an empty one with options.
  BeginPrintJob(Printer, {"-o", "lpi=7"});
  EXPECT_TRUE(EndPrintJob(Printer));
  EXPECT_TRUE(PrintBytes(Printer, "label"));
  EXPECT_TRUE(EndPrintJob(Printer)) << Printer.Error;
  EXPECT_EQ(Read("args"), "-o lpi=7 -o lpi=8 -d office\n-o lpi=8 -d office\n-o lpi=8 -d office\n");
}

TEST_F(PrinterTest, RefusedLpOptionsLeaveADeviceAlone) {
  testing_support::ScopedEnv device("INKPOST_PRINTER", Dir + "lpt");
  testing_support::ScopedEnv options("INKPOST_LP_OPTIONS", "stray");
  OpenPrinter(Printer);
  EXPECT_FALSE(Printer.SpoolerError.empty());
  BeginPrintJob(Printer);
  EXPECT_TRUE(PrintBytes(Printer, "\x82\r\n"));
  EXPECT_TRUE(EndPrintJob(Printer)) << Printer.Error;
  EXPECT_EQ(Read("lpt"), "\x82\r\n");
}

}  // namespace
}  // namespace platform
