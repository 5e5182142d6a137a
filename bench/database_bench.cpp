// The search run over a database of a million members, against cat of the
// same file in the same run: RunSearch itself on the in-memory backend, with
// criteria that match nothing, so it reads and tests every record and
// stops at the end of the file. Its CPU is the thread's scheduler count
// around the call, cat's the child's user and system time from wait4. The
// limit is 1.3 times cat. The buffered reader alone is measured as well.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/companion_file.h"
#include "database/data_files.h"
#include "database/database_state.h"
#include "database/records.h"
#include "database/search_run.h"
#include "letter/letter_state.h"
#include "mkdb/record_writer.h"
#include "shell/shell_state.h"
#include "ui/crt.h"
#include "ui/memory_backend.h"

extern char** environ;

namespace {

constexpr uint32_t kMembers = 1'000'000;
constexpr int16_t kCommitteeOfNoOne = 48;

// A PASMEN.DAT of a million varied members and the information record,
// written once per process with the builder's writer and removed at exit;
// beside it a second directory holds a hard link to it and a PASEXT.DAT
// that belongs to it.
class MillionMembers {
 public:
  MillionMembers() {
    std::string pattern = (std::filesystem::temp_directory_path() / "inkpost-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    const std::string path = dir_ + "/PASMEN.DAT";
    static constexpr std::array<const char*, 8> kFirst = {"Lisa",  "Dan",  "Katie", "Pablo",
                                                          "Maria", "John", "Ann",   "Christopher"};
    static constexpr std::array<const char*, 8> kLast = {"Murkowski",    "Sullivan", "Britt",  "Rivera",
                                                         "Featherstone", "Smith",    "Garcia", "Lee"};
    static constexpr std::array<const char*, 10> kStates = {"AK", "AL", "CA", "NY", "TX", "FL", "OH", "PR", "VT", "WY"};
    mkdb::RecordWriter writer;
    std::string error;
    if (!mkdb::BeginRecords(writer, path, error)) return;
    AddressRecord record;
    for (uint32_t n = 0; n < kMembers; ++n) {
      AddressFields f;
      f.FirstName = kFirst[n % kFirst.size()];
      f.MiddleName = n % 3 ? "A." : "";
      f.LastName = kLast[(n / 8) % kLast.size()];
      f.State = kStates[(n / 64) % kStates.size()];
      f.City = "Anchorage";
      f.Street = "510 L St., Suite 600";
      f.Zip = "99501";
      f.Job = n % 5 ? 'H' : 'S';
      f.Party = n % 2 ? 'R' : 'D';
      f.PhoneExt = "6665";
      f.District = static_cast<uint8_t>(n % 53);
      f.DcZipExt = "0200";
      for (int slot = 0; slot < static_cast<int>(n % 9); ++slot)
        f.Committees[static_cast<size_t>(slot)] = static_cast<int16_t>((n + static_cast<uint32_t>(slot) * 5) % 44);
      EncodeAddressRecord(f, record);
      if (!mkdb::AppendRecord(writer, record.Bytes.data(), record.Bytes.size(), error)) break;
    }
    EncodeInformationRecord("26", record);
    if (mkdb::AppendRecord(writer, record.Bytes.data(), record.Bytes.size(), error) &&
        mkdb::FinishRecords(writer, error) && mkdb::CommitRecords(writer, error))
      path_ = path;
    mkdb::AbandonRecords(writer);
    if (!path_.empty()) MakeCompanion();
  }
  ~MillionMembers() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& Path() const { return path_; }  // empty when it could not be made
  // The directory of PASMEN.DAT alone and the one with its companion.
  std::string Directory() const { return dir_; }
  const std::string& CompanionDirectory() const { return companion_dir_; }  // empty when not made

 private:
  void MakeCompanion() {
    const std::string dir = dir_ + "/with-companion";
    std::error_code failed;
    std::filesystem::create_directory(dir, failed);
    if (failed) return;
    std::filesystem::create_hard_link(path_, dir + "/PASMEN.DAT", failed);
    if (failed) return;
    uint64_t check = kFnvOffsetBasis;
    {
      RecordFile file;
      if (!OpenRecordFile(file, path_, kAddressRecordSize)) return;
      AddressRecord record;
      for (uint32_t n = 0; n < file.Count; ++n) {
        if (!ReadRecord(file, n, record.Bytes.data())) return;
        check = Fnv1a64(record.Bytes.data(), record.Bytes.size(), check);
      }
      CloseRecordFile(file);
    }
    mkdb::RecordWriter writer;
    std::string error;
    if (!mkdb::BeginRecords(writer, dir + "/PASEXT.DAT", error)) return;
    std::vector<uint8_t> bytes(kExtrasRecordSize);
    // Congress 0: not known, so no message about the data's age.
    EncodeExtrasHeader(kMembers, check, 0, "2026-06-15", bytes.data());
    bool written = mkdb::AppendRecord(writer, bytes.data(), bytes.size(), error);
    MemberExtras extras;
    extras.DcOffice = "510 Hart Senate Office Building";
    extras.ZipExt = "0200";
    for (uint32_t n = 0; written && n < kMembers; ++n) {
      extras.LastName = n % 7 ? "" : "Featherstonehaugh";
      extras.OtherFirstName = n % 11 ? "" : "Chris";
      EncodeExtrasEntry(extras, bytes.data());
      written = mkdb::AppendRecord(writer, bytes.data(), bytes.size(), error);
    }
    if (written && mkdb::FinishRecords(writer, error) && mkdb::CommitRecords(writer, error)) companion_dir_ = dir;
    mkdb::AbandonRecords(writer);
  }

  std::string dir_;
  std::string path_;
  std::string companion_dir_;
};

const MillionMembers& Database() {
  static MillionMembers file;
  return file;
}
const std::string& DatabasePath() { return Database().Path(); }

constexpr int64_t kFileBytes = static_cast<int64_t>(kMembers + 1) * static_cast<int64_t>(kAddressRecordSize);

// Every record through the buffered reader, for comparison.
void BM_ScanReadRecord(benchmark::State& state) {
  const std::string& path = DatabasePath();
  if (path.empty()) return state.SkipWithError("the database file could not be made");
  for (auto _ : state) {
    RecordFile file;
    if (!OpenRecordFile(file, path, kAddressRecordSize)) return state.SkipWithError("cannot open");
    AddressRecord record;
    uint32_t read = 0;
    for (uint32_t n = 0; n + 1 < file.Count; ++n) read += ReadRecord(file, n, record.Bytes.data());
    CloseRecordFile(file);
    if (read != kMembers) return state.SkipWithError("records missing");
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_ScanReadRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

// cat of the file to /dev/null as a child process: its user and system
// CPU in ms from wait4, or a negative number when it failed.
double CatCpuMs(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char cat[] = "/bin/cat";
  std::string name = path;
  char* argv[] = {cat, name.data(), nullptr};
  char* no_environment[] = {nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, cat, &actions, nullptr, argv, no_environment);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Ms(usage.ru_utime) + Ms(usage.ru_stime);
}

// The thread's user time alone (the system time is the reading).
double ThreadUserMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return Ms(usage.ru_utime);
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The yardstick alone, timed the same way.
void BM_CatFile(benchmark::State& state) {
  const std::string& path = DatabasePath();
  if (path.empty()) return state.SkipWithError("the database file could not be made");
  double total = 0;
  for (auto _ : state) {
    const double ms = CatCpuMs(path);
    if (ms < 0) return state.SkipWithError("cat failed");
    total += ms;
    state.SetIterationTime(ms / 1e3);
  }
  state.counters["cat_cpu_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond)->UseManualTime();

// For the time of a benchmark: the current directory, which the search
// looks in first for PASMEN.DAT, and one CPU for the search and for cat
// (which inherits it), so both read the file with the same core and caches.
class InDirectoryOnOneCpu {
 public:
  explicit InDirectoryOnOneCpu(const std::string& dir) : old_dir_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
    const int cpu = sched_getcpu();
    pinned_ = cpu >= 0 && sched_getaffinity(0, sizeof old_cpus_, &old_cpus_) == 0;
    if (pinned_) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
  }
  ~InDirectoryOnOneCpu() {
    if (pinned_) sched_setaffinity(0, sizeof old_cpus_, &old_cpus_);
    std::error_code ignored;
    std::filesystem::current_path(old_dir_, ignored);
  }
  InDirectoryOnOneCpu(const InDirectoryOnOneCpu&) = delete;
  InDirectoryOnOneCpu& operator=(const InDirectoryOnOneCpu&) = delete;

 private:
  std::filesystem::path old_dir_;
  cpu_set_t old_cpus_{};
  bool pinned_ = false;
};

// RunSearch with criteria that match nothing, each iteration beside one cat
// of the same file. range(0): 0 a last name no one has, with state and
// party in use (the names of that state and party are compared); 1 a
// committee no one sits on (all 22 slots looked at). range(1): 1 with a
// PASEXT.DAT beside PASMEN.DAT, which the run reads and checks against an
// FNV-1a hash of all of PASMEN.DAT. range(2): 0 the first search of a
// program run (a new DatabaseState each time); 1 a later one (one state
// for all, after a search before the timing), which finds the check kept.
// The iteration time is the search's CPU; x_cat is its total over cat's.
void BM_SearchRunNoMatch(benchmark::State& state) {
  const MillionMembers& database = Database();
  if (database.Path().empty()) return state.SkipWithError("the database file could not be made");
  const bool with_companion = state.range(1) != 0;
  const bool later = state.range(2) != 0;
  const std::string dir = with_companion ? database.CompanionDirectory() : database.Directory();
  if (dir.empty()) return state.SkipWithError("the companion file could not be made");
  const InDirectoryOnOneCpu place(dir);
  const auto set_criteria = [&](DatabaseState& db) {
    if (state.range(0) == 0) {
      db.Criteria.LastName = "Nobody";
      db.Criteria.State = "TX";
      db.Criteria.Party = 2;
    } else {
      db.Criteria.Committees[0] = kCommitteeOfNoOne;
    }
    db.PlaceKind = 6;
  };
  // One search run in this state: its CPU, or -1 when it did not run as
  // expected (one pause, for the no-match message; the companion read).
  double user_ms = 0;
  const auto search = [&](DatabaseState& db) {
    ui::MemoryBackend backend;
    ui::Crt crt;
    ui::InitCrt(crt, backend);
    ShellState shell;
    LetterState letter;
    const double t0 = ThreadCpuMs(), user0 = ThreadUserMs();
    RunSearch(crt, shell, letter, db);
    const double search_ms = ThreadCpuMs() - t0;
    user_ms = ThreadUserMs() - user0;
    return backend.Sleeps().size() == 1 && db.Companion.Loaded == with_companion ? search_ms : -1;
  };
  DatabaseState kept;
  set_criteria(kept);
  if (later && search(kept) < 0) return state.SkipWithError("the search did not run as expected");
  double search_total = 0, cat_total = 0, user_total = 0;
  for (auto _ : state) {
    const double cat_ms = CatCpuMs(dir + "/PASMEN.DAT");
    if (cat_ms < 0) return state.SkipWithError("cat failed");
    std::unique_ptr<DatabaseState> fresh;
    if (!later) {
      fresh = std::make_unique<DatabaseState>();
      set_criteria(*fresh);
    }
    DatabaseState& db = later ? kept : *fresh;
    const double search_ms = search(db);
    if (search_ms < 0) return state.SkipWithError("the search did not run as expected");
    // A later search hashes nothing again.
    if (later && kept.CompanionChecked.Checks != (with_companion ? 1u : 0u))
      return state.SkipWithError("the companion was checked again");
    user_total += user_ms;
    search_total += search_ms;
    cat_total += cat_ms;
    state.SetIterationTime(search_ms / 1e3);
  }
  state.counters["search_cpu_ms"] = benchmark::Counter(search_total, benchmark::Counter::kAvgIterations);
  state.counters["search_user_ms"] = benchmark::Counter(user_total, benchmark::Counter::kAvgIterations);
  state.counters["cat_cpu_ms"] = benchmark::Counter(cat_total, benchmark::Counter::kAvgIterations);
  state.counters["x_cat"] = cat_total > 0 ? search_total / cat_total : 0;
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_SearchRunNoMatch)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"committee", "companion", "later"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
