// CPU of the keys that word-wrap in a full letter, each taken by the running
// editor with the drawing and status line after it, as in EditMemo.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "letter/letter_editor.h"
#include "shell/shell_state.h"
#include "ui/keys.h"
#include "ui/memo.h"
#include "ui/memory_backend.h"

namespace {

using namespace ui;

struct WrapEditor {
  MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;
  std::string Text;

  explicit WrapEditor(std::string text) : Text(std::move(text)) {
    InitCrt(Crt, Backend);
    SetUpLetterEditor(Crt, Shell, Letter);
    Letter.LetterFileName = "/tmp/LETTER.TXT";
    Reload();
  }

  void Reload() {
    std::copy(Text.begin(), Text.end(), Letter.LetterBuffer.begin());
    Letter.LetterBuffer[Text.size()] = kEndMark;
    AttachMemoText(Letter.LetterMemo, Letter.LetterBuffer.data(), Letter.LetterBufferSize);
    BeginMemoEdit(Crt, Letter.LetterMemo);
    RefreshMemo(Crt, Letter.LetterMemo, Letter.LetterFileName);
  }

  void Step(KeyCode key) {
    MemoKey(Crt, Letter.LetterMemo, key);
    RefreshMemo(Crt, Letter.LetterMemo, Letter.LetterFileName);
  }
};

// Paragraphs of eight lines as the editor wraps them at 78, a blank line
// between, up to the given size.
std::string Paragraphs(size_t size) {
  static const char* const kWords[] = {"the",      "citizen",  "writes",  "to",       "a",      "member",  "of",
                                       "Congress", "about",    "federal", "highways", "and",    "schools", "in",
                                       "his",      "district", "asking",  "for",      "support"};
  std::string text;
  size_t w = 0;
  while (text.size() < size) {
    for (int l = 0; l < 8; ++l) {
      std::string line;
      while (line.size() + 1 + std::string_view(kWords[w % std::size(kWords)]).size() <= 78) {
        if (!line.empty()) line += ' ';
        line += kWords[w++ % std::size(kWords)];
      }
      text += line + "\r\n";
    }
    text += "\r\n";
  }
  text.resize(size);
  while (text.back() == '\r' || text.back() == '\n' || text.back() == ' ') text.pop_back();
  return text;
}

// Typing words at the start of a paragraph in the middle of a letter 4 KB
// short of full: every few keys the line passes the margin and a word is
// carried down the paragraph. CPU per key, the carrying keys among them.
void BM_TypeIntoAParagraph(benchmark::State& state) {
  WrapEditor e(Paragraphs(65518 - 4000));
  Memo& m = e.Letter.LetterMemo;
  const auto to_paragraph = [&] {
    e.Step(kKeyCtrlPgUp);
    for (int i = 0; i < 54 * 9; ++i) e.Step(kKeyDown);
  };
  to_paragraph();
  const char* const keys = "word ";
  size_t k = 0;
  for (auto _ : state) {
    e.Step(CharKey(static_cast<uint8_t>(keys[k++ % 5])));
    if (MemoStatusOf(m).TextLength > 65000) {
      state.PauseTiming();
      e.Reload();
      to_paragraph();
      state.ResumeTiming();
    }
  }
  state.counters["text_length"] = static_cast<double>(MemoStatusOf(m).TextLength);
}
BENCHMARK(BM_TypeIntoAParagraph)->Unit(benchmark::kMicrosecond);

// The worst case: the letter one paragraph of lines full to the margin, so
// that a word pushed off the first line is carried through every line below
// it (about 800) and a new line opens after the last. CPU of that one key.
void BM_CarryThroughAWholeLetter(benchmark::State& state) {
  std::string line;
  for (int w = 0; w < 12; ++w) line += "abcde ";
  line += "abcdef";  // 78
  std::string text;
  while (text.size() + line.size() + 2 < 65518 - 1500) text += line + "\r\n";
  text += line;
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  WrapEditor e(text);
  Memo& m = e.Letter.LetterMemo;
  for (auto _ : state) {
    e.Step(CharKey('x'));
    state.PauseTiming();
    if (m.LineCount != lines + 1) state.SkipWithError("the key did not carry to the end");
    e.Reload();
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
}
BENCHMARK(BM_CarryThroughAWholeLetter)->Unit(benchmark::kMicrosecond);

}  // namespace
