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

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Control {
  InkpostFaultSet set = nullptr;
  InkpostFaultAlways always = nullptr;
  InkpostFaultCount count = nullptr;
  InkpostFaultLog log = nullptr;
  bool Loaded() const { return set != nullptr && always != nullptr && count != nullptr && log != nullptr; }
};

Control FindControl() {
  Control c;
  c.set = reinterpret_cast<InkpostFaultSet>(dlsym(RTLD_DEFAULT, "inkpost_fault_set"));
  c.always = reinterpret_cast<InkpostFaultAlways>(dlsym(RTLD_DEFAULT, "inkpost_fault_always"));
  c.count = reinterpret_cast<InkpostFaultCount>(dlsym(RTLD_DEFAULT, "inkpost_fault_count"));
  c.log = reinterpret_cast<InkpostFaultLog>(dlsym(RTLD_DEFAULT, "inkpost_fault_log"));
  return c;
}

// One line of the library's log.
struct Call {
  long number = 0;
  std::string kind, function;
  bool changes = false;
  std::string name, other;
};

std::vector<Call> ParseLog(const std::string& log) {
  std::vector<Call> calls;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    Call c;
    std::string flag;
    in >> c.number >> c.kind >> c.function >> flag >> c.name >> c.other;
    c.changes = flag == "w";
    calls.push_back(c);
  }
  return calls;
}

// The number of the last call that renames a file onto name (0 for none).
long LastRenameOnto(const std::vector<Call>& calls, const std::string& name) {
  long last = 0;
  for (const Call& c : calls)
    if (c.kind == "rename" && c.other == name) last = c.number;
  return last;
}
long FirstRenameOnto(const std::vector<Call>& calls, const std::string& name) {
  for (const Call& c : calls)
    if (c.kind == "rename" && c.other == name) return c.number;
  return 0;
}

// How many failures of each kind were injected, and how many the user was told of.
struct Tally {
  std::map<std::string, std::pair<int, int>> by_kind;
  void Add(const std::string& kind, bool told) {
    ++by_kind[kind].first;
    if (told) ++by_kind[kind].second;
  }
  std::string Text() const {
    std::string out;
    for (const auto& [kind, n] : by_kind)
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

class FaultTest : public ::testing::Test {
 protected:
  Control control = FindControl();
  testing_support::TempDir temp{"inkpost-fault"};
  const std::string dir = temp.Path();
  ui::MemoryBackend backend;
  ui::Crt crt;
  ShellState shell;
  LetterState letter;

  void SetUp() override {
    if (!control.Loaded()) GTEST_SKIP() << "the fault library is not preloaded (LD_PRELOAD)";
    SetUpLetterInMemory(crt, backend, shell, letter);
    letter.WorkDirectory = dir;
  }
  void TearDown() override {
    if (control.Loaded()) {
      control.always("", 0);
      control.set("", 0, 0, 0, "");
    }
  }
  void Clear() {
    for (const std::string& n : Entries(dir)) fs::remove_all(dir + n);
  }
  void EditorHolds(const std::string& name, const std::string& text, bool modified) {
    letter.LetterFileName = name;
    std::copy(text.begin(), text.end(), letter.LetterBuffer.begin());
    letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(letter.LetterMemo, letter.LetterBuffer.data(), letter.LetterBufferSize);
    letter.LetterMemo.modified = modified;
  }
  // The messages shown for the usual time since the count given.
  std::vector<std::string> MessagesSince(size_t from) const {
    std::vector<std::string> out;
    const auto all = testing_support::TimedMessages(backend);
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].second == kTimedMessageMs) out.push_back(all[i].first);
    return out;
  }
  size_t MessageCount() const { return testing_support::TimedMessages(backend).size(); }
  // The calls a clean run of action makes on files in dir.
  std::vector<Call> CleanRun(const std::function<void()>& reset, const std::function<void()>& action) {
    reset();
    control.set("any", 0, 0, 0, Prefix(dir).c_str());
    action();
    const std::vector<Call> calls = ParseLog(control.log());
    control.set("", 0, 0, 0, "");
    return calls;
  }
};

const std::string kOld = "the old letter\r\n\x1a";
const std::string kOlder = "an older letter\r\n\x1a";
const std::string kNew = "the new letter";

// The message a save gives for a failed call, as it always has.
std::string SaveMessage(const std::string& kind, const std::string& name) {
  if (kind == "open") return "Error creating " + name;
  if (kind == "write" || kind == "fsync") return "Error writing to " + name;
  if (kind == "close") return "Error closing " + name;
  return "Error renaming " + name;
}

TEST_F(FaultTest, EveryFailedCallOfASaveLeavesTheOldLetterAndTellsTheUser) {
  const std::string name = dir + "LETTER.TXT";
  for (const bool links : {true, false}) {
    // Without hard links the backup is a copy: more calls, same rule.
    const auto reset = [&] {
      Clear();
      temp.Write("LETTER.TXT", kOld);
      temp.Write("LETTER.BAK", kOlder);
      EditorHolds(name, kNew, true);
      control.always(links ? "" : "link", EPERM);
    };
    const auto save = [&] { SaveLetter(crt, shell, letter); };
    const std::vector<Call> calls = CleanRun(reset, save);
    ASSERT_EQ(temp.Read("LETTER.TXT"), kNew + "\x1a");
    ASSERT_EQ(temp.Read("LETTER.BAK"), kOld);
    const long commit = LastRenameOnto(calls, name);
    ASSERT_GT(commit, 0);
    // The letter's name is never renamed away, not even for a moment.
    for (const Call& call : calls) {
      EXPECT_FALSE(call.kind == "rename" && call.name == name)
          << call.number << " " << call.function << " " << call.name << " " << call.other;
    }
    // The new text's file is the first one made; a failure in keeping the
    // old one as the backup is told as a failed rename, as it always was.
    const std::string new_file = calls.front().name;
    Tally tally;
    for (const Call& call : calls) {
      if (!links && call.kind == "link") continue;
      const std::string what = std::string(links ? "" : "no links: ") + "call " + std::to_string(call.number) +
                               " " + call.function + " " + call.name;
      reset();
      const size_t before = MessageCount();
      control.set("any", call.number, EIO, 0, Prefix(dir).c_str());
      save();
      control.set("", 0, 0, 0, "");
      const std::vector<std::string> messages = MessagesSince(before);
      const bool told = !messages.empty();
      tally.Add(call.kind, told);
      if (call.changes && call.number <= commit) {
        ASSERT_TRUE(told) << what;
        EXPECT_EQ(messages.front(), call.name == new_file && call.kind != "rename" ? SaveMessage(call.kind, name)
                                                                                    : "Error renaming " + name)
            << what;
      }
      if (told) {
        EXPECT_EQ(temp.Read("LETTER.TXT"), kOld) << what;
        const std::string bak = temp.Read("LETTER.BAK");
        EXPECT_TRUE(bak == kOlder || bak == kOld) << what;
        EXPECT_TRUE(letter.LetterMemo.modified) << what;
      } else {
        // A call whose failure costs nothing (closing a file read, syncing
        // the directory after the rename): a save done.
        EXPECT_TRUE(!call.changes || call.number > commit) << what;
        EXPECT_EQ(temp.Read("LETTER.TXT"), kNew + "\x1a") << what;
        EXPECT_EQ(temp.Read("LETTER.BAK"), kOld) << what;
      }
      EXPECT_FALSE(HasTempFile(dir)) << what;
    }
    std::printf("save%s: %zu calls failed in turn: %s\n", links ? "" : " without links", calls.size(),
                tally.Text().c_str());
  }
}

TEST_F(FaultTest, ASaveOrAScratchLetterKilledAtAnyCallKeepsTheNameAndTheLeftoverBecomesARecFile) {
  struct Path {
    const char* what;
    std::string name;
    std::function<void()> run;
  };
  const std::string letter_name = dir + "LETTER.TXT";
  const std::string scratch = dir + "INKPO.TMP";
  const Path paths[] = {
      {"save", letter_name, [&] { SaveLetter(crt, shell, letter); }},
      {"scratch letter", scratch,
       [&] {
         letter.LetterFileName.clear();
         OpenLetter(crt, shell, letter, true);
       }},
  };
  for (const Path& path : paths) {
    const std::string bak = platform::BackupFileName(path.name);
    const std::string bak_part(platform::NamePart(bak));
    const std::string name_part(platform::NamePart(path.name));
    const auto reset = [&] {
      Clear();
      temp.Write(name_part, kOld);
      temp.Write(bak_part, kOlder);
      // The scratch letter is started with nothing to save.
      EditorHolds(letter_name, kNew, path.name != scratch);
    };
    const std::vector<Call> calls = CleanRun(reset, path.run);
    ASSERT_FALSE(calls.empty()) << path.what;
    int recs = 0;
    for (const Call& call : calls) {
      const std::string what = std::string(path.what) + ": killed at call " + std::to_string(call.number) + " " +
                               call.function + " " + call.name;
      reset();
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        control.set("any", call.number, 0, 1, Prefix(dir).c_str());
        path.run();
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what;
      // The name holds the old text or the new, never nothing.
      const bool scratch_path = path.name == scratch;
      const std::string now = fs::exists(path.name) ? temp.Read(name_part) : "(missing)";
      if (scratch_path) {
        // The scratch letter leaves its name on purpose, once its backup holds it.
        EXPECT_TRUE(now == kOld || (now == "(missing)" && temp.Read(bak_part) == kOld)) << what << ": " << now;
      } else {
        EXPECT_TRUE(now == kOld || now == kNew + "\x1a") << what << ": " << now;
      }
      const std::string backup = temp.Read(bak_part);
      EXPECT_TRUE(backup == kOld || backup == kOlder) << what;
      // The next start keeps what the crash left and leaves no temporary file.
      const std::vector<platform::Leftover> kept = platform::KeepLeftoverFiles(dir, "INKPO");
      EXPECT_FALSE(HasTempFile(dir)) << what;
      for (const platform::Leftover& l : kept) {
        ++recs;
        EXPECT_EQ(temp.Read(l.kept), kNew + "\x1a") << what << ": " << l.kept;
      }
    }
    std::printf("%s: killed at each of %zu calls; %d leftovers kept as .REC\n", path.what, calls.size(), recs);
  }
}

TEST_F(FaultTest, EveryFailedCallOfAPlacementInTheLetterLeavesTheLetterAndTellsTheUser) {
  DatabaseState db;
  AddressFields f = testing_support::Member("Jane", "Doe", "TX", 'S', 'R');
  EncodeAddressRecord(f, db.Record);
  db.InfoKind = 1;
  BuildAddressBlock(db.Record, db.Extras, db.InfoKind, db.Block);
  const std::string name = dir + "letter.txt";
  const std::string text = "Dear Sir,\r\nmy letter";
  const std::string old = text + "\x1a";
  const auto reset = [&] {
    Clear();
    temp.Write("letter.txt", old);
    EditorHolds(name, text, false);
    db.ReloadAfterSearch = false;
  };
  const auto place = [&] { PlaceInLetter(crt, shell, letter, db); };
  const std::vector<Call> calls = CleanRun(reset, place);
  const std::string placed = temp.Read("letter.txt");
  ASSERT_NE(placed, old);
  const long saved = FirstRenameOnto(calls, name);
  const long commit = LastRenameOnto(calls, name);
  ASSERT_GT(commit, saved);
  Tally tally;
  for (const Call& call : calls) {
    const std::string what = "call " + std::to_string(call.number) + " " + call.function + " " + call.name;
    reset();
    const size_t before = MessageCount();
    control.set("any", call.number, EIO, 0, Prefix(dir).c_str());
    place();
    control.set("", 0, 0, 0, "");
    const bool told = !MessagesSince(before).empty();
    tally.Add(call.kind, told);
    const std::string now = temp.Read("letter.txt");
    EXPECT_TRUE(now == old || now == placed) << what;
    if (call.changes && call.number <= commit) {
      EXPECT_TRUE(told) << what;
    }
    // A failure in the placement's own writing leaves the letter as it was.
    if (call.changes && call.number > saved && call.number <= commit) {
      EXPECT_EQ(now, old) << what;
    }
    if (!told) {
      EXPECT_EQ(now, placed) << what;
    }
    EXPECT_FALSE(HasTempFile(dir)) << what;
    EXPECT_FALSE(temp.Exists("T_INKPO.TMP")) << what;
  }
  std::printf("place in letter: %zu calls failed in turn: %s\n", calls.size(), tally.Text().c_str());
}

TEST_F(FaultTest, EveryFailedCallOfTheEmergencyCopyKeepsTheOlderCopyAndSaysWhereTheTextWent) {
  fs::create_directories(dir + "letters");
  const std::string letters = dir + "letters/";
  const std::string sav = letters + "LETTER.SAV";
  // The fallback lies outside the directory whose calls fail.
  const std::string fallback = dir + "fallback";
  const auto reset = [&] {
    for (const std::string& n : Entries(letters)) fs::remove_all(letters + n);
    fs::remove_all(fallback);
    WriteFile(letters + "LETTER.TXT", kOld);
    WriteFile(sav, kOlder);
    EditorHolds(letters + "LETTER.TXT", kNew, true);
  };
  EmergencyCopy result;
  const auto copy = [&] { result = WriteEmergencyCopy(letter, {fallback}); };
  reset();
  control.set("any", 0, 0, 0, Prefix(letters).c_str());
  copy();
  const std::vector<Call> calls = ParseLog(control.log());
  control.set("", 0, 0, 0, "");
  ASSERT_EQ(result.result, kEmergencyCopyWritten);
  ASSERT_EQ(result.name, sav);
  const long commit = LastRenameOnto(calls, sav);
  ASSERT_GT(commit, 0);
  Tally tally;
  for (const Call& call : calls) {
    const std::string what = "call " + std::to_string(call.number) + " " + call.function + " " + call.name;
    reset();
    control.set("any", call.number, EIO, 0, Prefix(letters).c_str());
    copy();
    control.set("", 0, 0, 0, "");
    // The line the program then writes on standard error.
    const std::string message = EmergencyCopyMessage(result);
    const bool written = result.result == kEmergencyCopyWritten;
    const bool in_place = written && result.name == sav;
    tally.Add(call.kind, !in_place && !message.empty());
    EXPECT_FALSE(message.empty()) << what;
    if (written) {
      EXPECT_EQ(ReadFile(result.name), kNew + "\x1a") << what;
      EXPECT_NE(message.find(result.name), std::string::npos) << what << ": " << message;
    }
    if (!in_place) {
      EXPECT_EQ(ReadFile(sav), kOlder) << what;
    }
    if (call.changes && call.number <= commit) {
      EXPECT_FALSE(in_place) << what;
    }
    EXPECT_FALSE(HasTempFile(letters)) << what;
    EXPECT_EQ(ReadFile(letters + "LETTER.TXT"), kOld) << what;
  }
  std::printf("emergency copy: %zu calls failed in turn: %s\n", calls.size(), tally.Text().c_str());
}

// Runs the database builder with the fault settings in its environment.
struct MkdbRun {
  int status = -1;
  std::string err;
};
MkdbRun RunMkdb(const std::string& out_dir, const std::string& err_file, const std::vector<std::string>& fault_env) {
  std::vector<std::string> args = {INKPOST_MKDB_BINARY, "--congress", "119", "--as-of", "2026-06-15", "--zip",
                                   INKPOST_ZIP_CSV, INKPOST_MEMBERS_CSV, INKPOST_COMMITTEES_CSV, out_dir};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("FAULT_", 0) != 0) env.emplace_back(*e);
  env.insert(env.end(), fault_env.begin(), fault_env.end());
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
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.err = ReadFile(err_file);
  return run;
}

TEST_F(FaultTest, EveryFailedCallOfTheDatabaseBuilderKeepsTheOldFilesAndEndsWithAMessage) {
  const std::string out = dir + "out/";
  fs::create_directories(out);
  const char* const files[] = {"PASMEN.DAT", "PASCOM.DAT", "PASEXT.DAT", "PASZIP.DAT"};
  const auto reset = [&] {
    for (const std::string& n : Entries(out)) fs::remove_all(out + n);
    for (const char* f : files) WriteFile(out + f, std::string("old ") + f);
  };
  reset();
  const std::string log = dir + "calls.log";
  const MkdbRun clean = RunMkdb(out, dir + "err", {"FAULT_CALL=any", "FAULT_AT=0", "FAULT_PATH=" + Prefix(out), "FAULT_LOG=" + log});
  ASSERT_EQ(clean.status, 0) << clean.err;
  std::map<std::string, std::string> built;
  for (const char* f : files) built[f] = ReadFile(out + f);
  const std::vector<Call> calls = ParseLog(ReadFile(log));
  ASSERT_GE(calls.size(), 15u);
  const long commit = LastRenameOnto(calls, out + "PASZIP.DAT");
  Tally tally;
  int mixed_pairs = 0;
  for (const Call& call : calls) {
    const std::string what = "call " + std::to_string(call.number) + " " + call.function + " " + call.name;
    reset();
    const MkdbRun run = RunMkdb(out, dir + "err", {"FAULT_CALL=any", "FAULT_AT=" + std::to_string(call.number),
                                               "FAULT_ERRNO=EIO", "FAULT_PATH=" + Prefix(out)});
    const bool failed = run.status != 0;
    tally.Add(call.kind, failed && !run.err.empty());
    if (failed) {
      EXPECT_FALSE(run.err.empty()) << what;
    }
    if (call.changes && call.number <= commit) {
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
  std::printf("database builder: %zu calls failed in turn: %s; runs leaving PASMEN.DAT and PASCOM.DAT of "
              "different builds: %d\n",
              calls.size(), tally.Text().c_str(), mixed_pairs);
}

}  // namespace
