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

// Bytes sent to the terminal for each key of keys and then text, after the
// first frame.
std::vector<size_t> BytesPerKey(const std::vector<KeyCode>& keys, std::string_view text = "") {
  MemoryBackend backend;
  Program program;
  StartUp(program, backend);
  for (KeyCode key : keys) backend.Script(key);
  backend.ScriptText(text);
  try {
    MainLoop(program);
  } catch (const ScriptExhausted&) {}
  TerminalOutput out = XtermOutput();
  std::vector<size_t> bytes;
  for (const Screen& frame : backend.ShownAtWaits()) bytes.push_back(EncodeFrame(out, frame).size());
  bytes.erase(bytes.begin());
  return bytes;
}

size_t BytesForLastKey(const std::vector<KeyCode>& keys, std::string_view text = "") {
  return BytesPerKey(keys, text).back();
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
// the character and the status line's column, here one digit of it (as many
// bytes where both digits change, 9 to 10); and the whole line typed.
void BM_BytesForTypedCharacter(benchmark::State& state) {
  size_t bytes = 0;
  size_t line = 0;
  for (auto _ : state) {
    std::vector<size_t> keys = BytesPerKey({'w'}, "Dear Senator Smith,");
    bytes = keys[keys.size() - 2];  // the h
    line = 0;
    for (size_t i = 1; i < keys.size(); ++i) line += keys[i];
  }
  state.counters["bytes_per_key"] = static_cast<double>(bytes);
  state.counters["line_bytes"] = static_cast<double>(line);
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
