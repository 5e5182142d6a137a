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
#include <string>
#include <thread>

#include "temp_dir.h"

namespace platform {
namespace {

struct PrinterTest : ::testing::Test {
  testing_support::TempDir temp{"inkpost-printer"};
  const std::string dir = temp.Path();
  PrinterChannel printer;
  void TearDown() override { ClosePrinter(printer); }
  std::string Read(const std::string& name) const { return temp.Read(name); }
  // A spooler that writes its input to a file.
  void SpoolTo(const std::string& name) { printer.spooler = {"/bin/sh", "-c", "cat > '" + dir + name + "'"}; }
  // A spooler that notes its process id in "pid", then runs script.
  void Spooler(const std::string& script) {
    printer.spooler = {"/bin/sh", "-c", "echo $$ > '" + dir + "pid'; " + script};
  }
  pid_t SpoolerPid() const { return static_cast<pid_t>(std::atol(temp.Read("pid").c_str())); }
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
  temp.Write("lpt", "old");
  OpenPrinterDevice(printer, dir + "lpt");
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  BeginPrintJob(printer);
  EXPECT_TRUE(PrintBytes(printer, all_bytes));
  EXPECT_TRUE(PrintBytes(printer, "\x0c"));
  EXPECT_TRUE(EndPrintJob(printer));
  BeginPrintJob(printer);
  EXPECT_TRUE(PrintBytes(printer, "next\r\n"));
  EXPECT_TRUE(EndPrintJob(printer));
  EXPECT_EQ(Read("lpt"), "old" + all_bytes + "\x0c" + "next\r\n");
}

TEST_F(PrinterTest, OpenPrinterTakesTheDeviceFromTheEnvironment) {
  setenv("INKPOST_PRINTER", (dir + "env-lpt").c_str(), 1);
  OpenPrinter(printer);
  unsetenv("INKPOST_PRINTER");
  EXPECT_EQ(printer.device, dir + "env-lpt");
  EXPECT_GE(printer.fd, 0);
  struct stat st {};
  ASSERT_EQ(stat((dir + "env-lpt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(PrintBytes(printer, "a"));
  EXPECT_TRUE(EndPrintJob(printer));
  EXPECT_EQ(Read("env-lpt"), "a");

  OpenPrinter(printer);
  EXPECT_TRUE(printer.device.empty());
  EXPECT_LT(printer.fd, 0);
}

TEST_F(PrinterTest, DeviceThatCannotBeOpenedFailsEachJobWithItsReason) {
  OpenPrinterDevice(printer, dir + "no-such-dir/lpt");
  for (int job = 0; job < 2; ++job) {
    BeginPrintJob(printer);
    EXPECT_FALSE(PrintBytes(printer, "x"));
    EXPECT_FALSE(EndPrintJob(printer));
    EXPECT_NE(printer.error.find("cannot open " + dir + "no-such-dir/lpt"), std::string::npos) << printer.error;
  }
}

TEST_F(PrinterTest, WriteErrorStopsTheJob) {
  OpenPrinterDevice(printer, "/dev/full");
  ASSERT_GE(printer.fd, 0);
  BeginPrintJob(printer);
  EXPECT_FALSE(PrintBytes(printer, "page"));
  EXPECT_FALSE(PrintBytes(printer, "more"));
  EXPECT_FALSE(EndPrintJob(printer));
  EXPECT_NE(printer.error.find("cannot write to /dev/full"), std::string::npos) << printer.error;
  // The next job starts afresh.
  BeginPrintJob(printer);
  EXPECT_FALSE(printer.failed);
  EXPECT_TRUE(printer.error.empty());
}

TEST_F(PrinterTest, DeviceWhoseReaderHasGoneFailsTheJobWithoutEndingTheProgram) {
  // A named pipe read by a print filter that has since ended: the write
  // would raise SIGPIPE, whose default ends the program and its letter.
  ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0600), 0);
  const int reader = open((dir + "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OpenPrinterDevice(printer, dir + "pipe");
  ASSERT_GE(printer.fd, 0);
  close(reader);
  BeginPrintJob(printer);
  EXPECT_FALSE(PrintBytes(printer, "page"));
  EXPECT_FALSE(EndPrintJob(printer));
  EXPECT_NE(printer.error.find("cannot write to " + dir + "pipe"), std::string::npos) << printer.error;
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the program's own handling of SIGPIPE is left as it was";
}

TEST_F(PrinterTest, PipeWithoutReaderDoesNotHoldUpTheOpen) {
  // Opened at start-up, before the screen: a wait there would hang the
  // program with nothing shown. The alarm ends a hung test.
  ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0600), 0);
  alarm(5);
  OpenPrinterDevice(printer, dir + "pipe");
  alarm(0);
  EXPECT_LT(printer.fd, 0);
  BeginPrintJob(printer);
  EXPECT_FALSE(PrintBytes(printer, "x"));
  EXPECT_NE(printer.error.find("cannot open " + dir + "pipe"), std::string::npos) << printer.error;
  EXPECT_FALSE(EndPrintJob(printer));

  // Once a filter reads it, the next job gets there, written as usual.
  const int reader = open((dir + "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  BeginPrintJob(printer);
  EXPECT_TRUE(PrintBytes(printer, "page"));
  EXPECT_TRUE(EndPrintJob(printer)) << printer.error;
  ASSERT_GE(printer.fd, 0);
  EXPECT_EQ(fcntl(printer.fd, F_GETFL) & O_NONBLOCK, 0);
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
  BeginPrintJob(printer);
  EXPECT_TRUE(PrintBytes(printer, big.substr(0, 1000)));
  EXPECT_TRUE(PrintBytes(printer, big.substr(1000)));
  EXPECT_FALSE(std::filesystem::exists(dir + "job1"));  // nothing until the job ends
  EXPECT_TRUE(EndPrintJob(printer)) << printer.error;
  EXPECT_EQ(Read("job1"), big);
  EXPECT_TRUE(printer.job.empty());

  SpoolTo("job2");
  BeginPrintJob(printer);
  EXPECT_TRUE(PrintBytes(printer, "second"));
  EXPECT_TRUE(EndPrintJob(printer));
  EXPECT_EQ(Read("job2"), "second");
}

TEST_F(PrinterTest, EmptySpoolerJobStartsNoSpooler) {
  SpoolTo("never");
  BeginPrintJob(printer);
  EXPECT_TRUE(EndPrintJob(printer));
  EXPECT_FALSE(std::filesystem::exists(dir + "never"));
}

TEST_F(PrinterTest, SpoolerFailuresAreToldWithTheirReason) {
  struct Case {
    std::vector<std::string> spooler;
    const char* error_part;
  };
  const Case cases[] = {
      {{"false"}, "false ended with status 1"},
      {{"/bin/sh", "-c", "echo 'lp: no default destination' >&2; exit 1"}, "lp: no default destination"},
      {{"/bin/sh", "-c", "kill -9 $$"}, "stopped by signal 9"},
      {{"inkpost-no-such-spooler"}, "cannot start inkpost-no-such-spooler"},
      {{}, "no print spooler"},
  };
  for (const Case& c : cases) {
    printer.spooler = c.spooler;
    BeginPrintJob(printer);
    EXPECT_TRUE(PrintBytes(printer, std::string(100000, 'p')));
    EXPECT_FALSE(EndPrintJob(printer)) << c.error_part;
    EXPECT_NE(printer.error.find(c.error_part), std::string::npos) << printer.error;
  }
}

// A spooler that does not return holds the job until keep_waiting says no:
// then it is stopped (killed if it will not stop) and the job fails.
TEST_F(PrinterTest, SpoolerThatDoesNotReturnIsGivenUp) {
  struct Case {
    const char* what;
    std::string script;
  };
  const Case cases[] = {
      {"never reads, never ends", "exec sleep 1000"},
      {"takes the job, closes its output, never ends", "cat > /dev/null; exec 2>&-; exec sleep 1000"},
      {"will not stop for SIGTERM", "trap '' TERM; exec sleep 1000"},
  };
  for (const Case& c : cases) {
    Spooler(c.script);
    int asked = 0;
    Clock::time_point refused;
    printer.keep_waiting = [&] {
      if (++asked < 3) return true;
      refused = Clock::now();
      return false;
    };
    const Clock::time_point start = Clock::now();
    BeginPrintJob(printer);
    EXPECT_TRUE(PrintBytes(printer, "page"));
    EXPECT_FALSE(EndPrintJob(printer)) << c.what;
    const auto ended = Clock::now();
    EXPECT_EQ(printer.error, "printing given up") << c.what;
    EXPECT_EQ(asked, 3) << c.what;
    // Asked about every 100 ms; a spooler that ignores SIGTERM gets a second,
    // then SIGKILL (the slack is for a loaded machine).
    EXPECT_GE(refused - start, std::chrono::milliseconds(250)) << c.what;
    EXPECT_LT(ended - refused, std::chrono::milliseconds(3000)) << c.what;
    EXPECT_TRUE(Gone(SpoolerPid())) << c.what << ": the spooler is stopped and waited for";
    EXPECT_EQ(printer.spooler_pid, -1) << c.what;
  }
}

TEST_F(PrinterTest, SlowSpoolerIsWaitedForWhileKeepWaitingSaysSo) {
  Spooler("sleep 0.5; cat > '" + dir + "job'");
  int asked = 0;
  printer.keep_waiting = [&] {
    ++asked;
    return true;
  };
  BeginPrintJob(printer);
  EXPECT_TRUE(PrintBytes(printer, "slow page"));
  EXPECT_TRUE(EndPrintJob(printer)) << printer.error;
  EXPECT_EQ(Read("job"), "slow page");
  EXPECT_GE(asked, 3);
  EXPECT_LE(asked, 7);
}

// The program ends during the wait: a spooler still short of the job is
// stopped, so that it prints no part of it; one that has it all is left.
TEST_F(PrinterTest, AbandonedJobStopsOnlyASpoolerShortOfTheJob) {
  struct Case {
    const char* what;
    size_t job_size;
    bool stopped;
  };
  const Case cases[] = {
      {"the whole job handed over", 100, false},
      {"more than the spooler has read", 4u << 20, true},
  };
  for (const Case& c : cases) {
    Spooler("exec sleep 1000");
    std::string state;
    printer.keep_waiting = [&] {
      const pid_t pid = printer.spooler_pid;
      AbandonPrintJob(printer);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      state = ProcessState(pid);
      return false;
    };
    BeginPrintJob(printer);
    EXPECT_TRUE(PrintBytes(printer, std::string(c.job_size, 'j')));
    EXPECT_FALSE(EndPrintJob(printer));
    EXPECT_EQ(state == "Z", c.stopped) << c.what << ": state " << state;
  }
}

}  // namespace
}  // namespace platform
