// CPU per editor step on a full letter (65,518 bytes, about 1,000 lines):
// each step is one key taken by the running editor plus the drawing and
// status line before the next key, as in EditMemo.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "letter/letter_editor.h"
#include "shell/shell_state.h"
#include "ui/keys.h"
#include "ui/memo.h"
#include "ui/memo_undo.h"
#include "ui/memory_backend.h"

namespace {

using namespace ui;

constexpr size_t kFullText = 65518;

// Paragraphs of eight lines of up to 70 characters, a blank line between.
constexpr const char* kWords[] = {"the",      "citizen",  "writes",  "to",       "a",      "member",  "of",
                                  "Congress", "about",    "federal", "highways", "and",    "schools", "in",
                                  "his",      "district", "asking",  "for",      "support"};

std::string FullLetter() {
  std::string text;
  size_t w = 0;
  int line_in_paragraph = 0;
  while (text.size() < kFullText) {
    std::string line;
    while (line.size() < 62) {
      if (!line.empty()) line += ' ';
      line += kWords[w++ % std::size(kWords)];
    }
    text += line;
    if (++line_in_paragraph == 8) {
      text += "\r\n";
      line_in_paragraph = 0;
    }
    text += "\r\n";
  }
  text.resize(kFullText);
  // Keep the end clean: no half CR LF pair, no trailing blank.
  while (text.back() == '\r' || text.back() == '\n' || text.back() == ' ') text.back() = 'x';
  return text;
}

struct Editor {
  MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;
  std::string Text;

  explicit Editor(std::string text = FullLetter()) : Text(std::move(text)) {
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

// The letter less the line the cursor types on, to make room for the typing,
// the cursor at line 501.
Editor& TypingEditor(Editor& e) {
  e.Text.erase(e.Text.size() - 60);
  e.Reload();
  for (int i = 0; i < 500; ++i) e.Step(kKeyDown);
  return e;
}

// Keeps the typed line short of the margin, so that typing never wraps.
void ShortenLine(Editor& e) {
  e.Step(kKeyHome);
  for (int i = 0; i < 10; ++i) e.Step(kKeyDel);
}

void BM_TypeCharacter(benchmark::State& state) {
  Editor e;
  TypingEditor(e);
  Memo& m = e.Letter.LetterMemo;
  for (auto _ : state) {
    e.Step(CharKey('x'));
    if (m.Line.size() > 70) {
      state.PauseTiming();
      ShortenLine(e);
      state.ResumeTiming();
    }
  }
  state.counters["text_length"] = static_cast<double>(MemoStatusOf(m).TextLength);
}
BENCHMARK(BM_TypeCharacter)->Unit(benchmark::kMicrosecond);

void MoveBench(benchmark::State& state, KeyCode key, bool edited) {
  Editor e;
  Memo& m = e.Letter.LetterMemo;
  if (edited) {
    // Each line left has changed, so it goes back into the middle of the block.
    e.Text.erase(e.Text.size() - 4000);
    e.Reload();
  }
  for (auto _ : state) {
    if (edited) {
      state.PauseTiming();
      e.Step(kKeyEnd);
      e.Step(CharKey('!'));
      state.ResumeTiming();
    }
    e.Step(key);
    if (m.CurrentLine >= m.LineCount) {
      state.PauseTiming();
      if (edited) e.Reload();
      else e.Step(kKeyCtrlPgUp);
      state.ResumeTiming();
    }
  }
  state.counters["lines"] = m.LineCount;
}

void BM_LineDown(benchmark::State& state) { MoveBench(state, kKeyDown, false); }
BENCHMARK(BM_LineDown)->Unit(benchmark::kMicrosecond);

void BM_LineDownAfterTyping(benchmark::State& state) { MoveBench(state, kKeyDown, true); }
BENCHMARK(BM_LineDownAfterTyping)->Unit(benchmark::kMicrosecond);

void BM_PageDown(benchmark::State& state) { MoveBench(state, kKeyPgDn, false); }
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);

// The letter as in BM_TypeCharacter, with steps of the undo history behind
// it: a character typed and taken out again, one step each, at the cursor.
void FillHistory(Editor& e, size_t steps) {
  Memo& m = e.Letter.LetterMemo;
  // At the limit each step forgets the oldest: the history is then full.
  while (m.Undo.Steps.size() < steps && m.Undo.Bytes + 2 * MemoUndoStepBytes(MemoUndoStep{}) <= m.Undo.Limit) {
    e.Step(CharKey('y'));
    e.Step(kKeyBackspace);
  }
}

// Typing with 10,000 steps behind: each key joins the run it is part of.
void BM_TypeCharacterWithUndoHistory(benchmark::State& state) {
  Editor e;
  TypingEditor(e);
  Memo& m = e.Letter.LetterMemo;
  FillHistory(e, static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    e.Step(CharKey('x'));
    if (m.Line.size() > 70) {
      state.PauseTiming();
      ShortenLine(e);
      FillHistory(e, static_cast<size_t>(state.range(0)));
      state.ResumeTiming();
    }
  }
  state.counters["steps"] = static_cast<double>(m.Undo.Steps.size());
  state.counters["history_bytes"] = static_cast<double>(m.Undo.Bytes);
  state.counters["text_length"] = static_cast<double>(MemoStatusOf(m).TextLength);
}
BENCHMARK(BM_TypeCharacterWithUndoHistory)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Each key a step of its own (a move before it ends the run); at the
// history's limit each new step also forgets the oldest.
void BM_NewUndoStep(benchmark::State& state) {
  Editor e;
  TypingEditor(e);
  Memo& m = e.Letter.LetterMemo;
  if (state.range(0) == 0) {
    m.Undo.Limit = 10000 * MemoUndoStepBytes(MemoUndoStep{});
    FillHistory(e, 10000);
  } else {
    FillHistory(e, SIZE_MAX);
  }
  for (auto _ : state) {
    state.PauseTiming();
    e.Step(kKeyLeft);
    if (m.Line.size() > 70) {
      ShortenLine(e);
    }
    state.ResumeTiming();
    e.Step(CharKey('x'));
  }
  state.counters["steps"] = static_cast<double>(m.Undo.Steps.size());
  state.counters["history_bytes"] = static_cast<double>(m.Undo.Bytes);
}
BENCHMARK(BM_NewUndoStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Alt-U then Alt-E of one typed character, 10,000 steps behind.
void BM_UndoRedo(benchmark::State& state) {
  Editor e;
  TypingEditor(e);
  Memo& m = e.Letter.LetterMemo;
  FillHistory(e, 10000);
  e.Step(CharKey('x'));
  for (auto _ : state) {
    e.Step(kKeyAltU);
    e.Step(kKeyAltE);
  }
  state.counters["steps"] = static_cast<double>(m.Undo.Steps.size());
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMicrosecond);

// A paste of 2,000 bytes (lines of 60 characters) into the middle of the
// letter, one step of the history, and Alt-U taking it back.
void BM_PasteWithUndo(benchmark::State& state) {
  Editor e;
  e.Text.erase(e.Text.size() - 3000);
  e.Reload();
  Memo& m = e.Letter.LetterMemo;
  for (int i = 0; i < 500; ++i) e.Step(kKeyDown);
  std::string paste;
  while (paste.size() < 2000) paste += std::string(59, 'p') + "\r";
  for (auto _ : state) {
    for (char ch : paste) MemoKey(e.Crt, m, ch == '\r' ? kKeyEnter : CharKey(static_cast<uint8_t>(ch)), true);
    RefreshMemo(e.Crt, m, e.Letter.LetterFileName);
    e.Step(kKeyAltU);
  }
  state.counters["steps"] = static_cast<double>(m.Undo.Steps.size());
}
BENCHMARK(BM_PasteWithUndo)->Unit(benchmark::kMicrosecond);

void BM_ReformatWholeText(benchmark::State& state) {
  Editor e;
  for (auto _ : state) {
    e.Step(kKeyAltR);
    state.PauseTiming();
    e.Reload();
    state.ResumeTiming();
  }
  state.counters["lines_before"] = static_cast<double>(std::count(e.Text.begin(), e.Text.end(), '\n') + 1);
}
BENCHMARK(BM_ReformatWholeText)->Unit(benchmark::kMillisecond);

// The keys that word-wrap in a full letter.

// Paragraphs of eight lines as the editor wraps them at 78, a blank line
// between, up to the given size.
std::string Paragraphs(size_t size) {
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
  Editor e(Paragraphs(65518 - 4000));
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
  Editor e(text);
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
