// One ZIP lookup in the bundled PASZIP.DAT: halving down to a small span of
// the open file and reading it should take under 10 microseconds. Beside it
// the whole of F3's work (open, look up, close) and the same search over the
// file's bytes in memory, the least a lookup can cost.
#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/zip_lookup.h"

namespace {

// Single, split, across states, at the ends, and missing.
constexpr std::array<const char*, 8> kZips = {"78701", "10001", "42223", "00601", "99950", "20500", "91711", "55555"};

void BM_ZipOpenLookUpClose(benchmark::State& state) {
  std::vector<ZipDistrict> pairs;
  if (LookUpZip(INKPOST_ZIP_FILE, "78701", pairs) != ZipLookup::Found) {
    state.SkipWithError("the bundled PASZIP.DAT is missing or has no 78701");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookUpZip(INKPOST_ZIP_FILE, kZips[i++ % kZips.size()], pairs));
    benchmark::DoNotOptimize(pairs.data());
  }
}
BENCHMARK(BM_ZipOpenLookUpClose);

void BM_ZipLookupInOpenFile(benchmark::State& state) {
  ZipFile file;
  if (!OpenZipFile(file, INKPOST_ZIP_FILE)) {
    state.SkipWithError("the bundled PASZIP.DAT is missing");
    return;
  }
  std::vector<ZipDistrict> pairs;
  size_t i = 0;
  for (auto _ : state) {
    FindZipInFile(file, kZips[i++ % kZips.size()], pairs);
    benchmark::DoNotOptimize(pairs.data());
  }
  CloseZipFile(file);
}
BENCHMARK(BM_ZipLookupInOpenFile);

void BM_ZipLookupInMemory(benchmark::State& state) {
  std::ifstream in(INKPOST_ZIP_FILE, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<ZipDistrict> pairs;
  size_t i = 0;
  for (auto _ : state) {
    FindZipDistricts(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kZips[i++ % kZips.size()], pairs);
    benchmark::DoNotOptimize(pairs.data());
  }
}
BENCHMARK(BM_ZipLookupInMemory);

}  // namespace
