// Signals from outside: a hang-up or SIGTERM keeps a changed letter as INKPO.SAV and ends
// the program with the signal's status; a stop from outside gives the terminal back and a
// continue brings the program's screen back as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The process state letter from /proc ("T" when stopped).
std::string ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  in >> field >> field >> field;
  return field;
}

bool SameAttrs(const AttrScreen& a, const AttrScreen& b) {
  if (a.size() != b.size()) return false;
  for (size_t row = 0; row < a.size(); ++row) {
    if (a[row].size() != b[row].size()) return false;
    for (size_t col = 0; col < a[row].size(); ++col)
      if (!SameLook(a[row][col], b[row][col])) return false;
  }
  return true;
}

// A shell line, the program, then a report of its exit status and of whether the terminal
// modes came back; the shell stays for one more line of input. The program is the shell's
// child, not the pane's process: tmux continues a pane's process the moment it stops.
const char* const kWrapper =
    "ulimit -c 0; printf 'shell line\\n'; before=$(stty -g); \"$0\"; status=$?; after=$(stty -g); "
    "if [ \"$before\" = \"$after\" ]; then tty=same; else tty=changed; fi; "
    "printf 'exit %d, tty %s\\n' \"$status\" \"$tty\"; read line; exit \"$status\"";

// The one child of a process, 0 while there is none.
pid_t ChildOf(pid_t parent) {
  const std::string task = std::to_string(parent);
  std::ifstream in("/proc/" + task + "/task/" + task + "/children");
  long child = 0;
  return in >> child ? static_cast<pid_t>(child) : 0;
}

struct SignalsE2E : ::testing::Test {
  void Start() {
    Session = std::make_unique<TmuxSession>(std::vector<std::string>{"sh", "-c", kWrapper, INKPOST_BINARY});
    ASSERT_TRUE(Session->Started()) << Session->Error();
    ASSERT_TRUE(WaitForInkpostMenu(*Session));
    Pid = ChildOf(static_cast<pid_t>(std::stol(Session->Display("#{pane_pid}"))));
    ASSERT_GT(Pid, 1);
  }
  void Write() {
    ASSERT_TRUE(Session->SendKey("w"));
    ASSERT_TRUE(Session->WaitForText(3, 1, "Line:1"));
  }
  ::testing::AssertionResult WaitForAlternateScreen(bool on) {
    const std::string want = on ? "1" : "0";
    return Session->WaitFor([&](const Screen&) { return Session->Display("#{alternate_on}") == want; },
                            std::string("alternate screen ") + (on ? "on" : "off"));
  }
  std::string Work(const std::string& name) const { return Session->WorkDir() + "/" + name; }

  std::unique_ptr<TmuxSession> Session;
  pid_t Pid = 0;
};

struct EndCase {
  const char* Name;
  int Signal;
  bool Changed;
  bool InEditor;  // killed while the editor waits for a key, else at the menu
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.Name; }

class EndSignal : public SignalsE2E, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndSignal, KeepsAChangedLetterAsSavAndEndsWithTheSignal) {
  const EndCase& c = GetParam();
  Start();
  Write();
  std::string expected_saved;
  if (c.Changed) {
    // Saved once, then changed: the copy holds the newer text, the letter file the saved one.
    ASSERT_TRUE(Session->SendText("Dear Madam,"));
    ASSERT_TRUE(Session->SendKey("F2"));
    ASSERT_TRUE(Session->WaitForText(3, 72, "Unchanged"));
    expected_saved = "Dear Madam,\x1a";
    ASSERT_TRUE(Session->SendKey("Enter"));
    ASSERT_TRUE(Session->SendText("  Thank you.  "));  // the line being edited, not yet stored
    ASSERT_TRUE(Session->WaitForText(5, 1, "  Thank you."));
    ASSERT_TRUE(Session->WaitForText(3, 72, "Changed"));
  }
  if (!c.InEditor) {
    ASSERT_TRUE(Session->SendKey("Escape"));
    ASSERT_TRUE(Session->WaitForText(3, 1, "V01"));
  }
  ASSERT_EQ(kill(Pid, c.Signal), 0);
  ASSERT_TRUE(Session->WaitForSubstring("exit " + std::to_string(128 + c.Signal) + ", tty same"));

  if (c.Changed) {
    EXPECT_EQ(ReadFile(Work("INKPO.SAV")), "Dear Madam,\r\n  Thank you.\x1a");
    EXPECT_EQ(ReadFile(Work("INKPO.TMP")), expected_saved) << "the letter file stays as saved";
    EXPECT_TRUE(Session->WaitForSubstring("inkpost: the unsaved letter was written to "));
  } else {
    EXPECT_FALSE(Exists(Work("INKPO.SAV")));
  }
  // The terminal is given back: the shell's screen with its line, the cursor shown.
  EXPECT_EQ(Session->Display("#{alternate_on}"), "0");
  EXPECT_TRUE(Session->WaitForRow(1, "shell line"));
  EXPECT_TRUE(Session->Cursor().Visible);
  ASSERT_TRUE(Session->SendHex({'\n'}));
  ASSERT_TRUE(Session->WaitForExit());
  EXPECT_EQ(Session->ExitStatus(), 128 + c.Signal);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndSignal,
    ::testing::Values(EndCase{"HupInEditor", SIGHUP, true, true}, EndCase{"TermAtMenu", SIGTERM, true, false},
                      EndCase{"QuitInEditor", SIGQUIT, true, true}, EndCase{"QuitAtMenu", SIGQUIT, true, false},
                      EndCase{"HupUnchanged", SIGHUP, false, true}, EndCase{"TermUnchanged", SIGTERM, false, false}),
    [](const ::testing::TestParamInfo<EndCase>& param_info) { return std::string(param_info.param.Name); });

struct FatalCase {
  const char* Name;
  const char* Binary;
  const char* Ready;  // shown once the program waits for keys
  int Signal;
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.Name; }

// A crash, or a hang-up before any hang-up routine is set (the key viewer sets none): the
// terminal is given back before the signal's default action ends the program.
class FatalSignal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalSignal, RestoresTheTerminalThenTakesTheDefaultAction) {
  const FatalCase& c = GetParam();
  TmuxSession s({"sh", "-c", kWrapper, c.Binary});
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitForSubstring(c.Ready));
  const pid_t pid = ChildOf(static_cast<pid_t>(std::stol(s.Display("#{pane_pid}"))));
  ASSERT_GT(pid, 1);
  ASSERT_EQ(kill(pid, c.Signal), 0);
  ASSERT_TRUE(s.WaitForSubstring("exit " + std::to_string(128 + c.Signal) + ", tty same"));
  EXPECT_EQ(s.Display("#{alternate_on}"), "0");
  EXPECT_TRUE(s.WaitForRow(1, "shell line"));
  EXPECT_TRUE(s.Cursor().Visible);
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal,
                         ::testing::Values(FatalCase{"Abort", INKPOST_BINARY, "Address", SIGABRT},
                                           FatalCase{"Segv", INKPOST_BINARY, "Address", SIGSEGV},
                                           FatalCase{"HupWithoutRoutine", INKPOST_KEYS_BINARY, "Press keys", SIGHUP}),
                         [](const ::testing::TestParamInfo<FatalCase>& param_info) {
                           return std::string(param_info.param.Name);
                         });

TEST_F(SignalsE2E, StopGivesTheTerminalBackAndContinueRedrawsTheScreenAsItWas) {
  Start();
  Write();
  ASSERT_TRUE(Session->SendText("Hello"));
  ASSERT_TRUE(Session->WaitForText(4, 1, "Hello"));
  const Screen before = Session->Capture();
  const AttrScreen before_attrs = Session->CaptureAttrs();
  const CursorState before_cursor = Session->Cursor();

  ASSERT_EQ(kill(Pid, SIGTSTP), 0);
  ASSERT_TRUE(WaitForAlternateScreen(false));
  EXPECT_TRUE(Session->WaitForRow(1, "shell line"));
  EXPECT_TRUE(Session->Cursor().Visible);
  EXPECT_EQ(ProcessState(Pid), "T") << "the program must be stopped";

  ASSERT_EQ(kill(Pid, SIGCONT), 0);
  ASSERT_TRUE(WaitForAlternateScreen(true));
  ASSERT_TRUE(Session->WaitFor([&](const Screen& s) { return s == before; },
                               "the screen from before the stop:\n" + Dump(before)));
  EXPECT_TRUE(SameAttrs(Session->CaptureAttrs(), before_attrs)) << "the colours come back too";
  const CursorState cursor = Session->Cursor();
  EXPECT_EQ(cursor.Col, before_cursor.Col);
  EXPECT_EQ(cursor.Row, before_cursor.Row);
  EXPECT_EQ(cursor.Visible, before_cursor.Visible);

  // Still in the editor, in raw mode: Ctrl-Z is an ordinary key (no stop), typing goes on.
  ASSERT_TRUE(Session->SendText(" there"));
  EXPECT_TRUE(Session->WaitForText(4, 1, "Hello there"));
  // Ctrl-Z scrolls (and Ctrl-W scrolls back): a key like the others, no stop.
  ASSERT_TRUE(Session->SendKeys({"C-z", "C-w"}));
  ASSERT_TRUE(Session->SendText("!"));
  EXPECT_TRUE(Session->WaitForText(4, 1, "Hello there!"));
  EXPECT_EQ(Session->Display("#{alternate_on}"), "1");
}

// A terminal resized while the program was stopped: the continue takes the new size, and the
// screen stands whole at the top left.
TEST_F(SignalsE2E, ResizeWhileStoppedKeepsTheScreen) {
  Start();
  Write();
  ASSERT_TRUE(Session->SendText("Dear Sir,"));
  ASSERT_TRUE(Session->WaitForText(4, 1, "Dear Sir,"));
  const Screen before = Session->Capture();
  ASSERT_EQ(kill(Pid, SIGTSTP), 0);
  ASSERT_TRUE(WaitForAlternateScreen(false));
  ASSERT_TRUE(Session->Resize(100, 30));
  ASSERT_EQ(kill(Pid, SIGCONT), 0);
  ASSERT_TRUE(Session->WaitFor(
      [&](const Screen& screen) {
        if (screen.size() != 30) return false;
        for (size_t row = 0; row < 30; ++row) {
          const std::string left = Columns(screen[row], 1, 80);
          if (left != (row < 25 ? before[row] : std::string(80, ' '))) return false;
          if (Columns(screen[row], 81, 20) != std::string(20, ' ')) return false;
        }
        return true;
      },
      "the 80 x 25 screen at the top left of a 100 x 30 terminal"));
  ASSERT_TRUE(Session->SendText(" Madam"));
  EXPECT_TRUE(Session->WaitForText(4, 1, "Dear Sir, Madam"));
}

// A shell line, the program with its standard error in $INKPOST_TEST_ERRORS, then its exit
// status; the shell stays for one more line of input.
const char* const kWrapperKeepingErrors =
    "ulimit -c 0; printf 'shell line\\n'; \"$0\" 2>\"$INKPOST_TEST_ERRORS\"; status=$?; "
    "printf 'exit %d\\n' \"$status\"; read line; exit \"$status\"";

// The name a copy gets in a fallback directory: its full path, each '/' as '%'.
std::string Flat(const std::string& path) {
  std::string name = path.substr(1);
  for (char& ch : name)
    if (ch == '/') ch = '%';
  return name;
}

// The program ended (gone, or a zombie its shell has not reaped yet).
bool Ended(pid_t pid) { return ProcessState(pid).empty() || ProcessState(pid) == "Z"; }

// Milliseconds until the program has ended, polled every 5 ms; -1 after 5 s.
long MsUntilEnded(pid_t pid, std::chrono::steady_clock::time_point since) {
  while (!Ended(pid)) {
    if (std::chrono::steady_clock::now() - since > std::chrono::seconds(5)) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

struct FallbackCase {
  const char* Name;
  bool StateUsable;  // else XDG_STATE_HOME lies under a regular file: the home directory
  bool ReadOnly;     // the letters' directory a tmpfs remounted read-only, else removed
};

// A tmpfs of the test's own, unmounted at the end.
struct TmpfsMount {
  std::string Dir;
  ~TmpfsMount() {
    if (!Dir.empty()) RunCommand({"umount", Dir});
  }
};

void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.Name; }

class CopyFallback : public ::testing::TestWithParam<FallbackCase> {};

// The letter's directory goes away (as after a Save to... a directory since removed) or turns
// read-only, which stops root too: SIGTERM writes the copy into the state directory, or the
// home directory, and standard error names it.
TEST_P(CopyFallback, LettersDirectoryUnwritableThenSigtermKeepsTheTextElsewhere) {
  const FallbackCase& c = GetParam();
  testing_support::TempDir top("inkpost-e2e-fallback");
  const std::string home = std::filesystem::canonical(top / "").string() + "/home";
  const std::string letters = std::filesystem::canonical(top / "").string() + "/letters";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(letters);
  top.Write("blocker", "a file, not a directory");
  TmpfsMount mount;
  if (c.ReadOnly) {
    if (RunCommand({"mount", "-t", "tmpfs", "-o", "size=1m,mode=0755", "tmpfs", letters}).Status != 0)
      GTEST_SKIP() << "no tmpfs can be mounted here (that needs root with CAP_SYS_ADMIN)";
    mount.Dir = letters;
  }
  SessionOptions options;
  options.WorkDir = letters;
  options.Env = {"HOME=" + home, c.StateUsable ? "XDG_STATE_HOME=" : "XDG_STATE_HOME=" + top / "blocker/state",
                 "INKPOST_TEST_ERRORS=" + top / "stderr"};
  TmuxSession s({"sh", "-c", kWrapperKeepingErrors, INKPOST_BINARY}, options);
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const pid_t pid = ChildOf(static_cast<pid_t>(std::stol(s.Display("#{pane_pid}"))));
  ASSERT_GT(pid, 1);
  ASSERT_TRUE(s.SendKey("w"));
  ASSERT_TRUE(s.SendText("Nowhere to go"));
  ASSERT_TRUE(s.WaitForText(4, 1, "Nowhere to go"));
  if (c.ReadOnly) ASSERT_EQ(RunCommand({"mount", "-o", "remount,ro", letters}).Status, 0);
  else std::filesystem::remove_all(letters);

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(s.WaitForSubstring("exit 143"));
  const std::string beside = letters + "/INKPO.SAV";
  const std::string copy = (c.StateUsable ? home + "/.local/state/inkpost/" : home + "/") + Flat(beside);
  EXPECT_EQ(ReadFile(copy), "Nowhere to go\x1a");
  // The one line of the program's (the shell may add its own word on the signal).
  const std::string errors = ReadFile(top / "stderr");
  EXPECT_EQ(errors.substr(0, errors.find('\n') + 1),
            "inkpost: the unsaved letter was written to " + copy + " (" + beside + " could not be written)\n");
  EXPECT_EQ(errors.find("inkpost:", 1), std::string::npos) << errors;
  struct stat st {};
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(s.WaitForRow(1, "shell line")) << "the terminal is given back before the message";
}

INSTANTIATE_TEST_SUITE_P(Signals, CopyFallback,
                         ::testing::Values(FallbackCase{"StateDirectory", true, false},
                                           FallbackCase{"Home", false, false},
                                           FallbackCase{"ReadOnlyTmpfs", true, true}),
                         [](const ::testing::TestParamInfo<FallbackCase>& param_info) {
                           return std::string(param_info.param.Name);
                         });

// An `lp` first on PATH that notes its process id and never returns, as a hung spooler.
struct HungSpooler : SignalsE2E {
  testing_support::TempDir Bin{"inkpost-e2e-lp"};

  void StartPrinting() {
    Bin.Write("lp", "#!/bin/sh\necho $$ > '" + Bin / "lp.pid" + "'\nexec sleep 1000\n");
    std::filesystem::permissions(Bin / "lp", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    SessionOptions options;
    options.Env = {"INKPOST_PRINTER=", "PATH=" + Bin.Path() + ":" + (path ? path : "/usr/bin:/bin")};
    Session = std::make_unique<TmuxSession>(std::vector<std::string>{"sh", "-c", kWrapper, INKPOST_BINARY}, options);
    ASSERT_TRUE(Session->Started()) << Session->Error();
    ASSERT_TRUE(WaitForInkpostMenu(*Session));
    Pid = ChildOf(static_cast<pid_t>(std::stol(Session->Display("#{pane_pid}"))));
    ASSERT_GT(Pid, 1);
    Write();
    ASSERT_TRUE(Session->SendText("Print me"));
    ASSERT_TRUE(Session->WaitForText(4, 1, "Print me"));
    ASSERT_TRUE(Session->SendKey("Escape"));
    ASSERT_TRUE(Session->WaitForText(3, 1, "V01"));
    ASSERT_TRUE(Session->SendKeys({"s", "p"}));  // Save menu, Print
    ASSERT_TRUE(Session->WaitForText(1, 1, "Printing...  Esc gives up."));
    for (int waited = 0; waited < 3000 && LpPid() <= 0; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(LpPid(), 1);
  }
  pid_t LpPid() const { return static_cast<pid_t>(std::atol(ReadFile(Bin / "lp.pid").c_str())); }
  void TearDown() override {
    if (LpPid() > 1) kill(LpPid(), SIGKILL);
  }
};

struct HungCase {
  const char* Name;
  std::vector<int> Signals;  // sent one right after the other
};

void PrintTo(const HungCase& c, std::ostream* os) { *os << c.Name; }

class SignalWhilePrinting : public HungSpooler, public ::testing::WithParamInterface<HungCase> {};

// A signal while the spooler holds the job leaves the copy at once and ends the program
// within a second; so do two in a row, as a closing window sends.
TEST_P(SignalWhilePrinting, LeavesTheCopyAndEndsWithinASecond) {
  const HungCase& c = GetParam();
  StartPrinting();
  const auto sent = std::chrono::steady_clock::now();
  for (int signal : c.Signals) ASSERT_EQ(kill(Pid, signal), 0);
  const long ms = MsUntilEnded(Pid, sent);
  ASSERT_GE(ms, 0) << "the program did not end";
  EXPECT_LT(ms, 1000) << "ended " << ms << " ms after the first signal";
  ASSERT_TRUE(Session->WaitForSubstring("exit " + std::to_string(128 + c.Signals.front()) + ", tty same"));
  EXPECT_EQ(ReadFile(Work("INKPO.SAV")), "Print me\x1a");
  EXPECT_TRUE(Session->WaitForSubstring("inkpost: the unsaved letter was written to "));
  std::printf("[ measured ] %s: the program ended %ld ms after the first signal\n", c.Name, ms);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhilePrinting,
                         ::testing::Values(HungCase{"Term", {SIGTERM}}, HungCase{"HupThenTerm", {SIGHUP, SIGTERM}},
                                           HungCase{"TermTwice", {SIGTERM, SIGTERM}}),
                         [](const ::testing::TestParamInfo<HungCase>& param_info) {
                           return std::string(param_info.param.Name);
                         });

// Esc while "Printing..." shows gives the job up: the spooler is stopped, the program goes on.
TEST_F(HungSpooler, EscGivesUpThePrint) {
  StartPrinting();
  const pid_t lp = LpPid();
  ASSERT_TRUE(Session->SendKey("Escape"));
  ASSERT_TRUE(Session->WaitForText(1, 1, "Printer error: printing given up"));
  EXPECT_TRUE(Session->WaitFor([&](const Screen&) { return Ended(lp); }, "lp stopped"));
  EXPECT_FALSE(Ended(Pid));
  ASSERT_TRUE(Session->WaitForRow(1, "Print the current editor file.", 4000));
  ASSERT_TRUE(Session->SendKey("Escape"));
  ASSERT_TRUE(Session->WaitForRow(4, "Print me"));
  ASSERT_TRUE(Session->SendKey("w"));
  EXPECT_TRUE(Session->WaitForText(3, 1, "Line:1"));
  EXPECT_TRUE(Session->WaitForText(4, 1, "Print me"));
}

// The terminal goes away (the tmux server ends) with SIGHUP ignored, as under nohup: the
// program sees the end of its input, keeps the letter and ends with exit code 1.
TEST(SignalsLostTerminal, EndOfInputKeepsTheLetterAndExitsWithOne) {
  testing_support::TempDir work("inkpost-e2e-lost");
  SessionOptions options;
  options.WorkDir = work.Path().substr(0, work.Path().size() - 1);
  auto s = std::make_unique<TmuxSession>(
      std::vector<std::string>{"sh", "-c", "trap '' HUP; \"$0\"; echo $? > status", INKPOST_BINARY}, options);
  ASSERT_TRUE(s->Started()) << s->Error();
  ASSERT_TRUE(WaitForInkpostMenu(*s));
  ASSERT_TRUE(s->SendKey("w"));
  ASSERT_TRUE(s->SendText("Lost line"));
  ASSERT_TRUE(s->WaitForText(4, 1, "Lost line"));
  s.reset();

  std::string status;
  for (int waited = 0; waited < 3000 && status.empty(); waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    status = ReadFile(work / "status");
  }
  EXPECT_EQ(status, "1\n");
  EXPECT_EQ(ReadFile(work / "INKPO.SAV"), "Lost line\x1a");
}

// Under a job-control shell: the stop is a real SIGTSTP the shell reports; bg continues the
// program in the background, where it stops again rather than wait for an fg that would
// never wake it; fg brings it back.
TEST(SignalsJobControl, StopBgAndFgUnderAnInteractiveShell) {
  SessionOptions options;
  options.Env = {"PS1=$ ", "HISTFILE="};
  TmuxSession s({"bash", "--norc", "--noprofile", "-i"}, options);
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitForSubstring("$ "));
  ASSERT_TRUE(s.SendText(INKPOST_BINARY));
  ASSERT_TRUE(s.SendKey("Enter"));
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const pid_t shell = static_cast<pid_t>(std::stol(s.Display("#{pane_pid}")));
  const pid_t pid = ChildOf(shell);
  ASSERT_GT(pid, 1);
  ASSERT_TRUE(s.SendKey("w"));
  ASSERT_TRUE(s.SendText("Hello"));
  ASSERT_TRUE(s.WaitForText(4, 1, "Hello"));
  const Screen before = s.Capture();

  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(s.WaitForSubstring("Stopped"));
  EXPECT_EQ(s.Display("#{alternate_on}"), "0");

  ASSERT_TRUE(s.SendText("bg"));
  ASSERT_TRUE(s.SendKey("Enter"));
  ASSERT_TRUE(s.WaitForSubstring("inkpost &"));
  ASSERT_TRUE(s.WaitFor([&](const Screen&) { return ProcessState(pid) == "T"; },
                        "the program stopped again in the background"));
  EXPECT_EQ(s.Display("#{alternate_on}"), "0") << "nothing drawn from the background";

  ASSERT_TRUE(s.SendText("fg"));
  ASSERT_TRUE(s.SendKey("Enter"));
  ASSERT_TRUE(s.WaitFor([&](const Screen& screen) { return screen == before; },
                        "the screen from before the stop:\n" + Dump(before)));
  ASSERT_TRUE(s.SendText(" there"));
  EXPECT_TRUE(s.WaitForText(4, 1, "Hello there"));
}

}  // namespace
}  // namespace e2e
