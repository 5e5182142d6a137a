// Loading and saving a full letter (65,518 bytes, about 1,000 lines) through
// the memo load and the safe save with its backup, wall time included: the
// save's flush to disk is part of what the user waits for. The same in UTF-8
// with LF line ends, converted on the way in and out.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "letter/letter_editor.h"
#include "shell/shell_state.h"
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

// The same letter as a Linux program keeps it: UTF-8, LF line ends, every
// fourth character an accented letter (two bytes on disk).
std::string FullUtf8Letter() {
  std::string text;
  for (char ch : FullLetter()) {
    if (ch == '\r') continue;
    if (ch != '\n' && text.size() % 4 == 0) text += "\xC3\xA9";
    else text += ch;
  }
  return text;
}

// The letter editor as the program sets it up, so that load and save run on
// the memo the user edits.
struct Fixture {
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;
  ui::Memo& Memo = Letter.LetterMemo;
  std::string Dir;
  std::string File;

  explicit Fixture(bool utf8 = false) {
    ui::InitCrt(Crt, Backend);
    SetUpLetterEditor(Crt, Shell, Letter);
    std::string pattern = (std::filesystem::temp_directory_path() / "inkpost-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) Dir = pattern + "/";
    File = Dir + "LETTER.TXT";
    std::ofstream(File, std::ios::binary) << (utf8 ? FullUtf8Letter() : FullLetter());
  }
  int Load(uint32_t& size, bool& refilled) {
    return ui::LoadMemoFile(Crt, Memo, Letter.LetterBuffer.data(), Letter.LetterBufferSize, File, false, size,
                            refilled);
  }
  ~Fixture() { std::filesystem::remove_all(Dir); }
};

void BM_LoadFullLetter(benchmark::State& state) {
  Fixture f;
  uint32_t size = 0;
  bool refilled = false;
  for (auto _ : state) {
    if (f.Load(size, refilled) != ui::kMemoFileOk) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(f.Letter.LetterBuffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kSize - 3));
}
BENCHMARK(BM_LoadFullLetter)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadFullUtf8Letter(benchmark::State& state) {
  Fixture f(true);
  uint32_t size = 0;
  bool refilled = false;
  for (auto _ : state) {
    if (f.Load(size, refilled) != ui::kMemoFileOk) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(f.Letter.LetterBuffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_LoadFullUtf8Letter)->Unit(benchmark::kMicrosecond)->UseRealTime();

void SaveFullLetter(benchmark::State& state, bool utf8) {
  Fixture f(utf8);
  uint32_t size = 0;
  bool refilled = false;
  f.Load(size, refilled);
  for (auto _ : state) {
    f.Memo.Modified = true;
    if (ui::StoreMemoFile(f.Memo, f.File, true) != ui::kMemoFileOk) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kSize - 2));
}
void BM_SaveFullLetter(benchmark::State& state) { SaveFullLetter(state, false); }
BENCHMARK(BM_SaveFullLetter)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_SaveFullUtf8Letter(benchmark::State& state) { SaveFullLetter(state, true); }
BENCHMARK(BM_SaveFullUtf8Letter)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
