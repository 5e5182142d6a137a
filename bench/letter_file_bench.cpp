// Loading and saving a full letter (65,518 bytes, about 1,000 lines) through
// the memo load and the safe save with its backup, wall time included: the
// save's flush to disk is part of what the user waits for.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/memo_file.h"
#include "ui/memory_backend.h"

namespace {

constexpr uint16_t kSize = ui::kMemoMaxBufferSize;

// 65,518 bytes of 64-character lines: the fullest letter the buffer takes.
std::string FullLetter() {
  std::string text;
  while (text.size() < kSize - 3u) text += std::string(62, 'a' + static_cast<char>(text.size() % 26)) + "\r\n";
  text.resize(kSize - 3u);
  return text;
}

struct Fixture {
  ui::MemoryBackend backend;
  ui::Crt crt;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kSize);
  ui::Memo memo;
  std::string dir;
  std::string file;

  Fixture() {
    ui::InitCrt(crt, backend);
    ui::InitMemo(memo, {.left = 1, .top = 4, .right = 80, .bottom = 25, .text_attr = 0x0A, .ctrl_attr = 0x1C, .right_margin = 78, .max_lines = 0x7FFF}, kSize, buffer.data());
    std::string pattern = (std::filesystem::temp_directory_path() / "inkpost-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern + "/";
    file = dir + "LETTER.TXT";
    std::ofstream(file, std::ios::binary) << FullLetter();
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

void BM_LoadFullLetter(benchmark::State& state) {
  Fixture f;
  uint32_t size = 0;
  bool refilled = false;
  for (auto _ : state) {
    const int code = ui::LoadMemoFile(f.crt, f.memo, f.buffer.data(), kSize, f.file, false, size, refilled);
    if (code != ui::kMemoFileOk) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(f.buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kSize - 3));
}
BENCHMARK(BM_LoadFullLetter)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveFullLetter(benchmark::State& state) {
  Fixture f;
  uint32_t size = 0;
  bool refilled = false;
  ui::LoadMemoFile(f.crt, f.memo, f.buffer.data(), kSize, f.file, false, size, refilled);
  for (auto _ : state) {
    f.memo.modified = true;
    if (ui::StoreMemoFile(f.memo, f.file, true) != ui::kMemoFileOk) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kSize - 2));
}
BENCHMARK(BM_SaveFullLetter)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
