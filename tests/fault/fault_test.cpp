// Every file call of a save, a placement in the letter, the emergency copy
// and the database builder is made to fail in turn, and (for the save) the
// process is killed at each: the old file must stay under its name byte for
// byte, and the user must be told. Runs with the fault library preloaded.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database/address_block.h"
#include "database/database_state.h"
#include "database/db_fixture.h"
#include "database/placements.h"
#include "fault/fault_control.h"
#include "letter/emergency_copy.h"
#include "letter/letter_files.h"
#include "letter/letter_in_memory.h"
#include "shell/messages.h"
#include "platform/files.h"
#include "temp_dir.h"
#include "timed_messages.h"
#include "ui/memory_backend.h"

// Runs an action once from a fixed starting state to list its file calls, then repeats it from
// that state with one listed call at a time failing or killing the process, and checks what is
// left on disk and what was said. A call is picked by its number, so each run has to start from
// exactly the same state. The letter code runs in this process or a forked child and is steered
// through function pointers; the database builder is a spawned program that reads its fault
// settings from the environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Control {
  InkpostFaultSet Set = nullptr;
  InkpostFaultAlways Always = nullptr;
  InkpostFaultCount Count = nullptr;
  InkpostFaultLog Log = nullptr;
  bool Loaded() const { return Set != nullptr && Always != nullptr && Count != nullptr && Log != nullptr; }
};

// dlsym with RTLD_DEFAULT searches what the process has already loaded, so this program links
// without the fault library. A symbol that is not there comes back as null, which Loaded tests
// for.
Control FindControl() {
  Control c;
  c.Set = reinterpret_cast<InkpostFaultSet>(dlsym(RTLD_DEFAULT, "inkpost_fault_set"));
  c.Always = reinterpret_cast<InkpostFaultAlways>(dlsym(RTLD_DEFAULT, "inkpost_fault_always"));
  c.Count = reinterpret_cast<InkpostFaultCount>(dlsym(RTLD_DEFAULT, "inkpost_fault_count"));
  c.Log = reinterpret_cast<InkpostFaultLog>(dlsym(RTLD_DEFAULT, "inkpost_fault_log"));
  return c;
}

// One line of the library's log.
struct Call {
  long Number = 0;
  std::string Kind, Function;
  bool Changes = false;
  // For a rename, Name is the old name and Other the new one; Other stays empty on a log line with
  // only five fields.
  std::string Name, Other;
};

// Splits each log line at blanks, so it can only read names without blanks in them. A w in the
// fourth field sets Changes, which later decides whether the user must hear of the failure.
std::vector<Call> ParseLog(const std::string& log) {
  std::vector<Call> calls;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    Call c;
    std::string flag;
    in >> c.Number >> c.Kind >> c.Function >> flag >> c.Name >> c.Other;
    c.Changes = flag == "w";
    calls.push_back(c);
  }
  return calls;
}

// The number of the last call that renames a file onto name (0 for none).
long LastRenameOnto(const std::vector<Call>& calls, const std::string& name) {
  // Each match overwrites the one before, so a name renamed onto twice, as in a placement, gives
  // the later rename: the point where the final text takes its name.
  long last = 0;
  for (const Call& c : calls)
    if (c.Kind == "rename" && c.Other == name) last = c.Number;
  return last;
}
long FirstRenameOnto(const std::vector<Call>& calls, const std::string& name) {
  for (const Call& c : calls)
    if (c.Kind == "rename" && c.Other == name) return c.Number;
  return 0;
}

// How many failures of each kind were injected, and how many the user was told of.
struct Tally {
  std::map<std::string, std::pair<int, int>> ByKind;
  void Add(const std::string& kind, bool told) {
    ++ByKind[kind].first;
    if (told) ++ByKind[kind].second;
  }
  std::string Text() const {
    std::string out;
    for (const auto& [kind, n] : ByKind)
      out += kind + " " + std::to_string(n.first) + " (told " + std::to_string(n.second) + ") ";
    return out;
  }
};

// The directory without its last '/': its own sync counts too.
std::string Prefix(const std::string& dir) { return dir.substr(0, dir.size() - 1); }

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
bool HasTempFile(const std::string& dir) {
  for (const std::string& n : Entries(dir))
    if (n.rfind(".inkpo-", 0) == 0) return true;
  return false;
}

// Holds a letter in memory, a directory on disk and the fault library's entry points. A test
// resets both states, sets a fault, runs the action and clears the fault before it checks. Members
// are built in the order written, so Temp must stay ahead of Dir, which is taken from it.
class FaultTest : public ::testing::Test {
 protected:
  ::Control Control = FindControl();
  testing_support::TempDir Temp{"inkpost-fault"};
  const std::string Dir = Temp.Path();
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;

  void SetUp() override {
    if (!Control.Loaded()) GTEST_SKIP() << "the fault library is not preloaded (LD_PRELOAD)";
    SetUpLetterInMemory(Crt, Backend, Shell, Letter);
    Letter.WorkDirectory = Dir;
  }
  // Runs after a skipped SetUp too, hence the check before the pointers are used. It also covers a
  // test that returns early on an ASSERT, and the save pass without hard links, which ends with
  // link still refused.
  void TearDown() override {
    if (Control.Loaded()) {
      Control.Always("", 0);
      Control.Set("", 0, 0, 0, "");
    }
  }
  void Clear() {
    for (const std::string& n : Entries(Dir)) fs::remove_all(Dir + n);
  }
  // Fills the letter buffer and closes the text with the end mark; text must be shorter than the
  // buffer, as nothing here checks it. The memo is attached after the bytes are in place, and
  // Modified is set last so that the value asked for stands when the run begins.
  void EditorHolds(const std::string& name, const std::string& text, bool modified) {
    Letter.LetterFileName = name;
    std::copy(text.begin(), text.end(), Letter.LetterBuffer.begin());
    Letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(Letter.LetterMemo, Letter.LetterBuffer.data(), Letter.LetterBufferSize);
    Letter.LetterMemo.Modified = modified;
  }
  // The messages shown for the usual time since the count given.
  std::vector<std::string> MessagesSince(size_t from) const {
    std::vector<std::string> out;
    const auto all = testing_support::TimedMessages(Backend);
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].second == kTimedMessageMs) out.push_back(all[i].first);
    return out;
  }
  // Counts timed messages of any length, not just the usual one, because MessagesSince uses the
  // number as a position in the unfiltered list.
  size_t MessageCount() const { return testing_support::TimedMessages(Backend).size(); }
  // The calls a clean run of action makes on files in dir.
  std::vector<Call> CleanRun(const std::function<void()>& reset, const std::function<void()>& action) {
    // The reset comes before Set so that its own file calls are not numbered. Call number 0
    // matches none, so the action runs through and its calls are only logged.
    reset();
    Control.Set("any", 0, 0, 0, Prefix(Dir).c_str());
    action();
    const std::vector<Call> calls = ParseLog(Control.Log());
    Control.Set("", 0, 0, 0, "");
    return calls;
  }
};

// The three texts differ, so a file's content tells which version it holds. Those that start out
// on disk carry the end mark 0x1A; kNew is the editor's text without it, and a finished save gives
// kNew plus 0x1A.
const std::string kOld = "the old letter\r\n\x1a";
const std::string kOlder = "an older letter\r\n\x1a";
const std::string kNew = "the new letter";

// The message a save gives for a failed call, as it always has.
std::string SaveMessage(const std::string& kind, const std::string& name) {
  // The name shown is the letter's, even when the call failed on a temporary file. A failed fsync
  // reads as a failed write, and a kind not listed here gets the renaming message.
  if (kind == "open") return "Error creating " + name;
  if (kind == "write" || kind == "fsync") return "Error writing to " + name;
  if (kind == "close") return "Error closing " + name;
  return "Error renaming " + name;
}

// Makes one pass with hard links and one with link refused. The last rename onto the letter's name
// divides the calls: a changing call up to it must be reported and leave the old letter, while a
// later one may fail unseen with the save complete.
TEST_F(FaultTest, EveryFailedCallOfASaveLeavesTheOldLetterAndTellsTheUser) {
  const std::string name = Dir + "LETTER.TXT";
  for (const bool links : {true, false}) {
    // Without hard links the backup is a copy: more calls, same rule.
    const auto reset = [&] {
      Clear();
      Temp.Write("LETTER.TXT", kOld);
      Temp.Write("LETTER.BAK", kOlder);
      EditorHolds(name, kNew, true);
      // This refusal of link holds beside the single failure chosen by Set, so the clean run and
      // the failing runs take the same path and their numbers agree. An empty kind lifts it.
      Control.Always(links ? "" : "link", EPERM);
    };
    const auto save = [&] { SaveLetter(Crt, Shell, Letter); };
    const std::vector<Call> calls = CleanRun(reset, save);
    ASSERT_EQ(Temp.Read("LETTER.TXT"), kNew + "\x1a");
    ASSERT_EQ(Temp.Read("LETTER.BAK"), kOld);
    const long commit = LastRenameOnto(calls, name);
    ASSERT_GT(commit, 0);
    // The letter's name is never renamed away, not even for a moment.
    for (const Call& call : calls) {
      EXPECT_FALSE(call.Kind == "rename" && call.Name == name)
          << call.Number << " " << call.Function << " " << call.Name << " " << call.Other;
    }
    // The new text's file is the first one made; a failure in keeping the
    // old one as the backup is told as a failed rename, as it always was.
    const std::string new_file = calls.front().Name;
    Tally tally;
    for (const Call& call : calls) {
      // With link refused throughout, this call already failed in the clean run; failing it again
      // would test nothing new.
      if (!links && call.Kind == "link") continue;
      const std::string what = std::string(links ? "" : "no links: ") + "call " + std::to_string(call.Number) + " " +
                               call.Function + " " + call.Name;
      reset();
      const size_t before = MessageCount();
      // The state is the one the clean run started from, so this number hits the same call, which
      // now fails with EIO.
      Control.Set("any", call.Number, EIO, 0, Prefix(Dir).c_str());
      save();
      Control.Set("", 0, 0, 0, "");
      const std::vector<std::string> messages = MessagesSince(before);
      const bool told = !messages.empty();
      tally.Add(call.Kind, told);
      if (call.Changes && call.Number <= commit) {
        ASSERT_TRUE(told) << what;
        // The text depends on the file as well as the kind: a failed fsync of the new file gives
        // "Error writing to" with the letter's name, while a failed write of the backup copy gives
        // "Error renaming" with that name.
        EXPECT_EQ(messages.front(), call.Name == new_file && call.Kind != "rename" ? SaveMessage(call.Kind, name)
                                                                                   : "Error renaming " + name)
            << what;
      }
      if (told) {
        EXPECT_EQ(Temp.Read("LETTER.TXT"), kOld) << what;
        const std::string bak = Temp.Read("LETTER.BAK");
        EXPECT_TRUE(bak == kOlder || bak == kOld) << what;
        EXPECT_TRUE(Letter.LetterMemo.Modified) << what;
      } else {
        // A call whose failure costs nothing (closing a file read, syncing
        // the directory after the rename): a save done.
        EXPECT_TRUE(!call.Changes || call.Number > commit) << what;
        EXPECT_EQ(Temp.Read("LETTER.TXT"), kNew + "\x1a") << what;
        EXPECT_EQ(Temp.Read("LETTER.BAK"), kOld) << what;
      }
      EXPECT_FALSE(HasTempFile(Dir)) << what;
    }
    std::printf("save%s: %zu calls failed in turn: %s\n", links ? "" : " without links", calls.size(),
                tally.Text().c_str());
  }
}

// For each call a forked child runs the action and is killed by SIGKILL at that call, so none of
// its cleanup code runs. The parent then inspects the directory and calls KeepLeftoverFiles on it.
TEST_F(FaultTest, ASaveOrAScratchLetterKilledAtAnyCallKeepsTheNameAndTheLeftoverBecomesARecFile) {
  struct Path {
    const char* What;
    std::string Name;
    std::function<void()> Run;
  };
  const std::string letter_name = Dir + "LETTER.TXT";
  const std::string scratch = Dir + "INKPO.TMP";
  const Path paths[] = {
      {"save", letter_name, [&] { SaveLetter(Crt, Shell, Letter); }},
      {"scratch letter", scratch,
       [&] {
         // Cleared here and not in reset, because EditorHolds sets the name at the end of each
         // reset.
         Letter.LetterFileName.clear();
         OpenLetter(Crt, Shell, Letter, true);
       }},
  };
  for (const Path& path : paths) {
    const std::string bak = platform::BackupFileName(path.Name);
    const std::string bak_part(platform::NamePart(bak));
    const std::string name_part(platform::NamePart(path.Name));
    const auto reset = [&] {
      Clear();
      Temp.Write(name_part, kOld);
      Temp.Write(bak_part, kOlder);
      // The scratch letter is started with nothing to save.
      EditorHolds(letter_name, kNew, path.Name != scratch);
    };
    const std::vector<Call> calls = CleanRun(reset, path.Run);
    ASSERT_FALSE(calls.empty()) << path.What;
    int recs = 0;
    for (const Call& call : calls) {
      const std::string what = std::string(path.What) + ": killed at call " + std::to_string(call.Number) + " " +
                               call.Function + " " + call.Name;
      reset();
      // The child gets a copy of the state that reset built. What it does to the letter or the
      // fault settings does not reach the parent, which therefore has no fault to clear
      // afterwards.
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        Control.Set("any", call.Number, 0, 1, Prefix(Dir).c_str());
        path.Run();
        // Reached only if the kill did not come. _exit keeps the child from running on into the
        // test code, and the parent's check for SIGKILL then fails.
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what;
      // The name holds the old text or the new, never nothing.
      const bool scratch_path = path.Name == scratch;
      const std::string now = fs::exists(path.Name) ? Temp.Read(name_part) : "(missing)";
      if (scratch_path) {
        // The scratch letter leaves its name on purpose, once its backup holds it.
        EXPECT_TRUE(now == kOld || (now == "(missing)" && Temp.Read(bak_part) == kOld)) << what << ": " << now;
      } else {
        EXPECT_TRUE(now == kOld || now == kNew + "\x1a") << what << ": " << now;
      }
      const std::string backup = Temp.Read(bak_part);
      EXPECT_TRUE(backup == kOld || backup == kOlder) << what;
      // The next start keeps what the crash left and leaves no temporary file.
      const std::vector<platform::Leftover> kept = platform::KeepLeftoverFiles(Dir, "INKPO");
      EXPECT_FALSE(HasTempFile(Dir)) << what;
      for (const platform::Leftover& l : kept) {
        ++recs;
        // A kept file must hold the whole new text with its end mark; a half-written leftover that
        // was kept would fail here.
        EXPECT_EQ(Temp.Read(l.Kept), kNew + "\x1a") << what << ": " << l.Kept;
      }
    }
    std::printf("%s: killed at each of %zu calls; %d leftovers kept as .REC\n", path.What, calls.size(), recs);
  }
}

TEST_F(FaultTest, EveryFailedCallOfAPlacementInTheLetterLeavesTheLetterAndTellsTheUser) {
  DatabaseState db;
  AddressFields f = testing_support::Member("Jane", "Doe", "TX", 'S', 'R');
  EncodeAddressRecord(f, db.Record);
  db.InfoKind = 1;
  BuildAddressBlock(db.Record, db.Extras, db.InfoKind, db.Block);
  const std::string name = Dir + "letter.txt";
  const std::string text = "Dear Sir,\r\nmy letter";
  const std::string old = text + "\x1a";
  const auto reset = [&] {
    Clear();
    Temp.Write("letter.txt", old);
    EditorHolds(name, text, false);
    db.ReloadAfterSearch = false;
  };
  const auto place = [&] { PlaceInLetter(Crt, Shell, Letter, db); };
  const std::vector<Call> calls = CleanRun(reset, place);
  const std::string placed = Temp.Read("letter.txt");
  ASSERT_NE(placed, old);
  const long saved = FirstRenameOnto(calls, name);
  const long commit = LastRenameOnto(calls, name);
  // Holds only if at least two renames went onto the letter, the save first and the placement's
  // writing after it. With a single one both numbers would be equal and the range between them
  // empty.
  ASSERT_GT(commit, saved);
  Tally tally;
  for (const Call& call : calls) {
    const std::string what = "call " + std::to_string(call.Number) + " " + call.Function + " " + call.Name;
    reset();
    const size_t before = MessageCount();
    Control.Set("any", call.Number, EIO, 0, Prefix(Dir).c_str());
    place();
    Control.Set("", 0, 0, 0, "");
    const bool told = !MessagesSince(before).empty();
    tally.Add(call.Kind, told);
    const std::string now = Temp.Read("letter.txt");
    EXPECT_TRUE(now == old || now == placed) << what;
    if (call.Changes && call.Number <= commit) {
      EXPECT_TRUE(told) << what;
    }
    // A failure in the placement's own writing leaves the letter as it was.
    if (call.Changes && call.Number > saved && call.Number <= commit) {
      EXPECT_EQ(now, old) << what;
    }
    if (!told) {
      EXPECT_EQ(now, placed) << what;
    }
    EXPECT_FALSE(HasTempFile(Dir)) << what;
    // Asked for by name, because HasTempFile knows only names that begin with .inkpo-.
    EXPECT_FALSE(Temp.Exists("T_INKPO.TMP")) << what;
  }
  std::printf("place in letter: %zu calls failed in turn: %s\n", calls.size(), tally.Text().c_str());
}

// The copy belongs beside the letter as LETTER.SAV, with the fallback offered for when that fails.
// In every run there must be a message and an unchanged letter, and the older copy may give way
// only to a complete new one.
TEST_F(FaultTest, EveryFailedCallOfTheEmergencyCopyKeepsTheOlderCopyAndSaysWhereTheTextWent) {
  fs::create_directories(Dir + "letters");
  const std::string letters = Dir + "letters/";
  const std::string sav = letters + "LETTER.SAV";
  // The fallback lies outside the directory whose calls fail.
  const std::string fallback = Dir + "fallback";
  const auto reset = [&] {
    for (const std::string& n : Entries(letters)) fs::remove_all(letters + n);
    fs::remove_all(fallback);
    WriteFile(letters + "LETTER.TXT", kOld);
    WriteFile(sav, kOlder);
    EditorHolds(letters + "LETTER.TXT", kNew, true);
  };
  EmergencyCopy result;
  const auto copy = [&] { result = WriteEmergencyCopy(Letter, {fallback}); };
  // These are the steps of CleanRun, written out because it watches the whole of Dir and would
  // take in calls on the fallback as well.
  reset();
  Control.Set("any", 0, 0, 0, Prefix(letters).c_str());
  copy();
  const std::vector<Call> calls = ParseLog(Control.Log());
  Control.Set("", 0, 0, 0, "");
  ASSERT_EQ(result.Result, kEmergencyCopyWritten);
  ASSERT_EQ(result.Name, sav);
  const long commit = LastRenameOnto(calls, sav);
  ASSERT_GT(commit, 0);
  Tally tally;
  for (const Call& call : calls) {
    const std::string what = "call " + std::to_string(call.Number) + " " + call.Function + " " + call.Name;
    reset();
    Control.Set("any", call.Number, EIO, 0, Prefix(letters).c_str());
    copy();
    Control.Set("", 0, 0, 0, "");
    // The line the program then writes on standard error.
    const std::string message = EmergencyCopyMessage(result);
    const bool written = result.Result == kEmergencyCopyWritten;
    const bool in_place = written && result.Name == sav;
    tally.Add(call.Kind, !in_place && !message.empty());
    EXPECT_FALSE(message.empty()) << what;
    if (written) {
      EXPECT_EQ(ReadFile(result.Name), kNew + "\x1a") << what;
      EXPECT_NE(message.find(result.Name), std::string::npos) << what << ": " << message;
    }
    if (!in_place) {
      EXPECT_EQ(ReadFile(sav), kOlder) << what;
    }
    if (call.Changes && call.Number <= commit) {
      EXPECT_FALSE(in_place) << what;
    }
    EXPECT_FALSE(HasTempFile(letters)) << what;
    EXPECT_EQ(ReadFile(letters + "LETTER.TXT"), kOld) << what;
  }
  std::printf("emergency copy: %zu calls failed in turn: %s\n", calls.size(), tally.Text().c_str());
}

// Runs the database builder with the fault settings in its environment.
struct MkdbRun {
  // Stays -1 if the program could not be started or was ended by a signal; the test takes anything
  // but 0 as a failed run.
  int Status = -1;
  std::string Err;
};
// The builder is a process of its own, out of reach of the function pointers, so its fault
// settings go in as FAULT_ variables. The rest of our environment is passed on, LD_PRELOAD with
// it, which loads the library there; FAULT_ variables we were started with are dropped.
MkdbRun RunMkdb(const std::string& out_dir, const std::string& err_file, const std::vector<std::string>& fault_env) {
  std::vector<std::string> args = {INKPOST_MKDB_BINARY,    "--congress", "119",           "--as-of",
                                   "2026-06-15",           "--zip",      INKPOST_ZIP_CSV, INKPOST_MEMBERS_CSV,
                                   INKPOST_COMMITTEES_CSV, out_dir};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("FAULT_", 0) != 0) env.emplace_back(*e);
  env.insert(env.end(), fault_env.begin(), fault_env.end());
  // These arrays point into the strings of args and env, so neither vector may grow or change from
  // here until the spawn. Both arrays must end in a null pointer.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  MkdbRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.Err = ReadFile(err_file);
  return run;
}

// After each run a file must be wholly old or wholly new. A run that succeeds must have all four
// new; one that fails must write something on standard error and leave PASZIP.DAT old. In both
// cases PASMEN.DAT and PASCOM.DAT must come from the same build.
TEST_F(FaultTest, EveryFailedCallOfTheDatabaseBuilderKeepsTheOldFilesAndEndsWithAMessage) {
  const std::string out = Dir + "out/";
  fs::create_directories(out);
  const char* const files[] = {"PASMEN.DAT", "PASCOM.DAT", "PASEXT.DAT", "PASZIP.DAT"};
  const auto reset = [&] {
    for (const std::string& n : Entries(out)) fs::remove_all(out + n);
    for (const char* f : files) WriteFile(out + f, std::string("old ") + f);
  };
  reset();
  const std::string log = Dir + "calls.log";
  const MkdbRun clean =
      RunMkdb(out, Dir + "err", {"FAULT_CALL=any", "FAULT_AT=0", "FAULT_PATH=" + Prefix(out), "FAULT_LOG=" + log});
  ASSERT_EQ(clean.Status, 0) << clean.Err;
  std::map<std::string, std::string> built;
  // The clean build is the measure for all later runs, which relies on the builder giving the same
  // bytes for the same input.
  for (const char* f : files) built[f] = ReadFile(out + f);
  const std::vector<Call> calls = ParseLog(ReadFile(log));
  ASSERT_GE(calls.size(), 15u);
  // PASZIP.DAT counts as the last file to be put in place, so a failed change up to this rename
  // has to fail the run.
  const long commit = LastRenameOnto(calls, out + "PASZIP.DAT");
  Tally tally;
  int mixed_pairs = 0;
  for (const Call& call : calls) {
    const std::string what = "call " + std::to_string(call.Number) + " " + call.Function + " " + call.Name;
    reset();
    const MkdbRun run = RunMkdb(
        out, Dir + "err",
        {"FAULT_CALL=any", "FAULT_AT=" + std::to_string(call.Number), "FAULT_ERRNO=EIO", "FAULT_PATH=" + Prefix(out)});
    const bool failed = run.Status != 0;
    tally.Add(call.Kind, failed && !run.Err.empty());
    if (failed) {
      EXPECT_FALSE(run.Err.empty()) << what;
    }
    if (call.Changes && call.Number <= commit) {
      EXPECT_TRUE(failed) << what;
    }
    std::map<std::string, bool> is_new;
    for (const char* f : files) {
      const std::string now = ReadFile(out + f);
      EXPECT_TRUE(now == std::string("old ") + f || now == built[f]) << what << ": " << f;
      is_new[f] = now == built[f];
      // A failed run leaves a file it has not put in place as it was.
      if (!failed) {
        EXPECT_TRUE(is_new[f]) << what << ": " << f;
      }
    }
    // Members of one build with the committees of another would name the wrong committees.
    EXPECT_EQ(is_new["PASMEN.DAT"], is_new["PASCOM.DAT"]) << what;
    if (is_new["PASMEN.DAT"] != is_new["PASCOM.DAT"]) ++mixed_pairs;
    EXPECT_FALSE(failed && is_new["PASZIP.DAT"]) << what;
    for (const std::string& n : Entries(out)) EXPECT_EQ(n.find(".tmp-"), std::string::npos) << what << ": " << n;
  }
  std::printf(
      "database builder: %zu calls failed in turn: %s; runs leaving PASMEN.DAT and PASCOM.DAT of "
      "different builds: %d\n",
      calls.size(), tally.Text().c_str(), mixed_pairs);
}

}  // namespace
