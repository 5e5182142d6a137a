// Scanning a database of a million members: the buffered record reader
// alone, the reader with the match test on every record, and reading the
// same file with cat as the yardstick. A search that matches nothing should
// take at most twice as long as cat.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "database/data_files.h"
#include "database/database_state.h"
#include "database/match.h"
#include "database/records.h"
#include "mkdb/record_writer.h"

extern char** environ;

namespace {

constexpr uint32_t kMembers = 1'000'000;
constexpr int16_t kCommitteeOfNoOne = 48;

// A PASMEN.DAT of a million varied members and the information record,
// written once per process with the builder's writer and removed at exit.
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
  }
  ~MillionMembers() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& Path() const { return path_; }  // empty when it could not be made

 private:
  std::string dir_;
  std::string path_;
};

const std::string& DatabasePath() {
  static MillionMembers file;
  return file.Path();
}

constexpr int64_t kFileBytes = static_cast<int64_t>(kMembers + 1) * static_cast<int64_t>(kAddressRecordSize);

// (a) Every record through the buffered reader.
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

// (b) The yardstick: `cat FILE > /dev/null` as a process of its own.
void BM_CatFile(benchmark::State& state) {
  const std::string& path = DatabasePath();
  if (path.empty()) return state.SkipWithError("the database file could not be made");
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char cat[] = "cat";
    std::string name = path;
    char* argv[] = {cat, name.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// (c) A search that matches nothing: the reader and the match test on every
// record. 0: a last name no one has, with state and party in use (the
// names are compared for the records of that state and party); 1: a
// committee no one sits on (all 22 slots looked at).
void BM_ScanNoMatch(benchmark::State& state) {
  const std::string& path = DatabasePath();
  if (path.empty()) return state.SkipWithError("the database file could not be made");
  SearchCriteria criteria;
  if (state.range(0) == 0) {
    criteria.LastName = "Nobody";
    criteria.State = "TX";
    criteria.Party = 2;
  } else {
    criteria.Committees[0] = kCommitteeOfNoOne;
  }
  for (auto _ : state) {
    RecordFile file;
    if (!OpenRecordFile(file, path, kAddressRecordSize)) return state.SkipWithError("cannot open");
    AddressRecord record;
    uint32_t matches = 0;
    for (uint32_t n = 0; n + 1 < file.Count; ++n) {
      if (!ReadRecord(file, n, record.Bytes.data())) break;
      matches += MatchRecord(record, nullptr, criteria);
    }
    CloseRecordFile(file);
    if (matches != 0) return state.SkipWithError("the criteria should match nothing");
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_ScanNoMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
