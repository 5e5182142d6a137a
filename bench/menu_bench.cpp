// What the terminal is sent for one key in the menu, and how much CPU the
// program spends from start-up to its first complete frame.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>

#include "app/program.h"
#include "ui/memory_backend.h"
#include "ui/terminal_output.h"

namespace {

using namespace ui;

// Bytes sent to the terminal for the last key of keys, after the frames
// for all the keys before it.
size_t BytesForLastKey(std::initializer_list<KeyCode> keys) {
  MemoryBackend backend;
  Program program;
  StartUp(program, backend);
  backend.Script(keys);
  try {
    MainLoop(program);
  } catch (const ScriptExhausted&) {}
  const auto& frames = backend.ShownAtWaits();
  TerminalOutput out;
  size_t bytes = 0;
  for (const Screen& frame : frames) bytes = EncodeFrame(out, frame).size();
  return bytes;
}

void BM_BytesForBarMove(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = BytesForLastKey({kKeyRight});
  state.counters["bytes_per_key"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BytesForBarMove)->Unit(benchmark::kMicrosecond);

void BM_BytesForSubMenuMove(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = BytesForLastKey({'a', kKeyDown});
  state.counters["bytes_per_key"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BytesForSubMenuMove)->Unit(benchmark::kMicrosecond);

void BM_BytesForSubMenuOpen(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = BytesForLastKey({'a'});
  state.counters["bytes_per_key"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BytesForSubMenuOpen)->Unit(benchmark::kMicrosecond);

// Start-up in its order, the menu's first drawing and the whole first frame
// encoded for the terminal.
void BM_StartUpToFirstFrame(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    MemoryBackend backend;
    Program program;
    StartUp(program, backend);
    try {
      MainLoop(program);
    } catch (const ScriptExhausted&) {}
    TerminalOutput out;
    bytes = EncodeFrame(out, backend.Shown()).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["first_frame_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
