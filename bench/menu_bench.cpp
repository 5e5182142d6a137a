// What the terminal is sent for one key in the menu and in the letter
// editor, and how much CPU the program spends from start-up to its first
// complete frame. The bytes are those for xterm (TERM=xterm-256color, which
// has bce), as the terminal backend encodes them.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "ui/memory_backend.h"
#include "ui/terminal_output.h"

namespace {

using namespace ui;

TerminalOutput XtermOutput() {
  TerminalOutput out;
  out.BackColourErase = true;
  return out;
}

// Bytes sent to the terminal for the last key of keys and text, after the
// frames for all the keys before it.
size_t BytesForLastKey(const std::vector<KeyCode>& keys, std::string_view text = "") {
  MemoryBackend backend;
  Program program;
  StartUp(program, backend);
  for (KeyCode key : keys) backend.Script(key);
  backend.ScriptText(text);
  try {
    MainLoop(program);
  } catch (const ScriptExhausted&) {}
  const auto& frames = backend.ShownAtWaits();
  TerminalOutput out = XtermOutput();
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

// A character typed inside a line of the letter editor (Write opens it):
// the character and the status line's column.
void BM_BytesForTypedCharacter(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = BytesForLastKey({'w'}, "Dear Senator Smith,");
  state.counters["bytes_per_key"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BytesForTypedCharacter)->Unit(benchmark::kMicrosecond);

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
    TerminalOutput out = XtermOutput();
    bytes = EncodeFrame(out, backend.Shown()).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["first_frame_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
