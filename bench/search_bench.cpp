// The match test and the address block, the work a search does for each
// record: the scan tests every record, and builds and shows a block for
// each match. Both together stay under a microsecond a record.
#include <benchmark/benchmark.h>

#include "database/address_block.h"
#include "database/database_state.h"
#include "database/match.h"
#include "database/records.h"
#include "ui/memory_backend.h"
#include "ui/window.h"

namespace {

// A full record: every name field used, a street with two commas, three committees.
AddressRecord TypicalRecord() {
  AddressFields f;
  f.FirstName = "Christopher";
  f.MiddleName = "Alexander";
  f.LastName = "Featherstone";
  f.Suffix = "Jr.";
  f.State = "TX";
  f.City = "San Antonio";
  f.Street = "1100 Commerce Street, Room 300, Federal Building";
  f.Zip = "78205";
  f.Job = 'H';
  f.Party = 'D';
  f.PhoneExt = "4511";
  f.FaxExt = "4512";
  f.District = 20;
  f.DcZipExt = "4320";
  f.Married = 'Y';
  f.Committees[0] = 4;
  f.Committees[5] = 17;
  f.Committees[21] = 30;
  AddressRecord record;
  EncodeAddressRecord(f, record);
  return record;
}

// Every criterion in use, so that a match runs all the tests.
SearchCriteria AllCriteria() {
  SearchCriteria c;
  c.FirstName = "CHRISTOPHER";
  c.LastName = "featherstone";
  c.State = "TX";
  c.Job = 2;
  c.Party = 2;
  c.District = 20;
  c.Married = 2;
  c.Committees = {30, 4, 17};
  return c;
}

void BM_MatchRecordMatching(benchmark::State& state) {
  const AddressRecord record = TypicalRecord();
  const SearchCriteria criteria = AllCriteria();
  for (auto _ : state) benchmark::DoNotOptimize(MatchRecord(record, nullptr, criteria));
  if (!MatchRecord(record, nullptr, criteria)) state.SkipWithError("the record should match");
}
BENCHMARK(BM_MatchRecordMatching);

// The common case of a scan: the last test fails (a first name of the same
// length that differs in its last letter), after all the others passed.
void BM_MatchRecordNotMatching(benchmark::State& state) {
  const AddressRecord record = TypicalRecord();
  SearchCriteria criteria = AllCriteria();
  criteria.FirstName = "CHRISTOPHEX";
  for (auto _ : state) benchmark::DoNotOptimize(MatchRecord(record, nullptr, criteria));
  if (MatchRecord(record, nullptr, criteria)) state.SkipWithError("the record should not match");
}
BENCHMARK(BM_MatchRecordNotMatching);

// The same with the record's extras: the failed first name is tried again
// on the other first name, the slowest way a record fails.
void BM_MatchRecordNotMatchingWithExtras(benchmark::State& state) {
  const AddressRecord record = TypicalRecord();
  MemberExtras extras;
  extras.LastName = "Featherstone Smith";
  extras.OtherFirstName = "CHRISTOPHEY";
  SearchCriteria criteria = AllCriteria();
  criteria.FirstName = "CHRISTOPHEX";
  for (auto _ : state) benchmark::DoNotOptimize(MatchRecord(record, &extras, criteria));
  if (MatchRecord(record, &extras, criteria)) state.SkipWithError("the record should not match");
}
BENCHMARK(BM_MatchRecordNotMatchingWithExtras);

void BM_BuildAddressBlock(benchmark::State& state) {
  const AddressRecord record = TypicalRecord();
  const auto kind = static_cast<uint16_t>(state.range(0));
  AddressBlock block;
  for (auto _ : state) {
    BuildAddressBlock(record, nullptr, kind, block);
    benchmark::DoNotOptimize(block.Lines[0].data());
  }
}
BENCHMARK(BM_BuildAddressBlock)->DenseRange(1, 4);

// A match as the search shows it: the test, then the block built and
// written into the search window.
void BM_MatchAndShowBlock(benchmark::State& state) {
  ui::MemoryBackend backend;
  ui::Crt crt;
  ui::InitCrt(crt, backend);
  ui::Window window;
  if (!ui::MakeWindow(window, ui::Rect{1, 15, 60, 24},
                      {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02, .Header = " DataBase Info "}) ||
      !ui::DisplayWindow(crt, window)) {
    state.SkipWithError("no window");
    return;
  }
  const AddressRecord record = TypicalRecord();
  const SearchCriteria criteria = AllCriteria();
  const auto kind = static_cast<uint16_t>(state.range(0));
  AddressBlock block;
  for (auto _ : state) {
    if (MatchRecord(record, nullptr, criteria)) ShowAddressBlock(crt, record, nullptr, kind, block);
    benchmark::DoNotOptimize(crt.Screen.Cells.data());
  }
}
BENCHMARK(BM_MatchAndShowBlock)->DenseRange(1, 4);

}  // namespace
