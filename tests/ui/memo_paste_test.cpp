// Pasting into the editor: the text arrives as it was pasted, the screen is
// drawn once the keys stop coming, and a paste too big for the text stops
// with one message.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "ui/key_reader.h"
#include "ui/memo.h"
#include "ui/memo_script.h"
#include "ui/memory_backend.h"

namespace ui {
namespace {

constexpr uint8_t kText = 0x0A, kCtrl = 0x1C;
constexpr int kTop = 4;

// The events the key reader makes of these bytes.
std::vector<InputEvent> ReaderEvents(std::string_view bytes) {
  KeyReader reader;
  reader.Feed(bytes, 0);
  std::vector<InputEvent> events;
  InputEvent event;
  while (reader.Next(event)) events.push_back(event);
  return events;
}

// The keys the key reader makes of a terminal's bracketed paste of these bytes.
std::vector<InputEvent> PastedKeys(std::string_view bytes) {
  KeyReader reader;
  reader.Feed("\x1b[200~" + std::string(bytes) + "\x1b[201~", 0);
  std::vector<InputEvent> events;
  InputEvent event;
  while (reader.Next(event)) events.push_back(event);
  return events;
}

// The memory backend with bursts: the first key of a burst arrives when the
// program waits for a key, the others are already waiting behind it, as a
// paste arrives in a few large reads. A typed key is a burst of one.
class BurstBackend : public MemoryBackend {
 public:
  void Type(KeyCode key) { bursts_.push_back({InputEvent{key, 0, 0}}); }
  void Type(std::string_view text) {
    for (char ch : text) Type(CharKey(static_cast<uint8_t>(ch)));
  }
  // Keys typed as a terminal sends them (UTF-8): a burst for each event.
  void TypeBytes(std::string_view bytes) {
    for (const InputEvent& e : ReaderEvents(bytes)) bursts_.push_back({e});
  }
  // The paste in the given number of reads.
  void Paste(std::string_view bytes, size_t reads = 1) {
    const std::vector<InputEvent> keys = PastedKeys(bytes);
    const size_t step = (keys.size() + reads - 1) / reads;
    for (size_t i = 0; i < keys.size(); i += step)
      bursts_.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(i),
                           keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), i + step)));
  }

  bool ReadEvent(int timeout_ms, InputEvent& event) override {
    if (waiting_.empty() && timeout_ms < 0 && !bursts_.empty()) {
      ++waits_;
      waiting_.assign(bursts_.front().begin(), bursts_.front().end());
      bursts_.pop_front();
    }
    if (waiting_.empty()) return MemoryBackend::ReadEvent(timeout_ms, event);
    event = waiting_.front();
    waiting_.pop_front();
    return true;
  }
  int Waits() const { return waits_; }

 private:
  std::deque<std::vector<InputEvent>> bursts_;
  std::deque<InputEvent> waiting_;
  int waits_ = 0;
};

// The letter's editor (rows 4 to 25, margin 78, auto-indent and word wrap
// on) on a buffer of its own; errors are recorded.
struct PasteFixture {
  BurstBackend Backend;
  ui::Crt Crt;
  ui::Memo Memo;
  std::vector<uint8_t> Buffer;
  std::vector<uint8_t> Errors;

  explicit PasteFixture(uint16_t buffer_size = kMemoMaxBufferSize, uint8_t ctrl_attr = kCtrl) : Buffer(buffer_size, 0) {
    InitCrt(Crt, Backend);
    InitMemo(Memo,
             {.Left = 1,
              .Top = kTop,
              .Right = 80,
              .Bottom = 25,
              .TextAttr = kText,
              .CtrlAttr = ctrl_attr,
              .RightMargin = 78,
              .MaxLines = 0x7FFF},
             buffer_size, Buffer.data());
    Memo.ErrorRoutine = [this](ui::Crt&, uint8_t code) { Errors.push_back(code); };
    Buffer[0] = kEndMark;
    AttachMemoText(Memo, Buffer.data(), buffer_size);
  }

  // Runs the editor until the Esc typed last.
  void Edit() {
    Backend.Type(kKeyEsc);
    EXPECT_EQ(EditMemo(Crt, Memo, false, {}, ""), kMemoQuit);
    EXPECT_EQ(Backend.ScriptLeft(), 0u);
  }

  // The text without its end mark, after checking the buffer's form.
  std::string Text() const {
    const std::string_view t = MemoText(Memo);
    EXPECT_EQ(static_cast<uint8_t>(t.back()), kEndMark);
    EXPECT_LE(t.size(), Buffer.size() - 2u);
    int pairs = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i)
      if (t[i] == '\r' && t[i + 1] == '\n') ++pairs;
    EXPECT_EQ(Memo.LineCount, pairs + 1);
    return std::string(t.substr(0, t.size() - 1));
  }
};

// A letter of 200 lines that typing would not give back: indents that
// auto-indent would double, lines over the margin that word wrap would
// break, blank lines, a tab, a CP437 letter.
std::vector<std::string> IndentedLetter() {
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) {
    std::string line(static_cast<size_t>((i % 5) * 2), ' ');
    switch (i % 7) {
      case 0: line += "Dear Senator " + std::to_string(i) + ","; break;
      case 1: line.clear(); break;
      case 2:
        for (int w = 0; line.size() < 110; ++w) line += "word" + std::to_string(w) + " ";
        line += "end";
        break;
      case 3: line += "Item\t" + std::to_string(i) + "\tcaf\x82"; break;
      case 4: line += std::string(40, '-'); break;
      default: line += "I ask you to vote for bill H.R. " + std::to_string(1000 + i) + "."; break;
    }
    lines.push_back(line);
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::string_view end, bool cp437) {
  std::string out;
  for (const std::string& line : lines) {
    for (char ch : line) out += cp437 || ch != '\x82' ? std::string(1, ch) : std::string("\xc3\xa9");
    out += end;
  }
  return out;
}

TEST(MemoPaste, AnIndentedLetterArrivesByteForByteWithAnyLineEnds) {
  const std::vector<std::string> letter = IndentedLetter();
  const std::string expected = Joined(letter, "\r\n", true);
  for (const char* end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(Escaped(end));
    PasteFixture f;
    f.Backend.Paste(Joined(letter, end, false), 3);
    f.Edit();
    EXPECT_EQ(f.Text(), expected) << Escaped(f.Text());
    EXPECT_EQ(f.Memo.CurrentLine, 201);
    EXPECT_EQ(f.Memo.CurrentColumn, 1);
    EXPECT_TRUE(f.Errors.empty());
    // Drawn when the keys stop: before each wait for keys, never per key.
    EXPECT_EQ(f.Backend.Presents(), f.Backend.Waits());
    // The last frame shows the end of the letter (a tab shows as I).
    std::string last = letter[199];
    std::replace(last.begin(), last.end(), '\t', 'I');
    EXPECT_EQ(f.Backend.Shown().RowText(24).substr(0, last.size()), last);
  }
}

TEST(MemoPaste, TheTabIsStoredAsItsByteOrAsTheTabKeyWhereControlsLookLikeText) {
  {
    PasteFixture f;
    f.Backend.Paste("a\tb");
    f.Edit();
    EXPECT_EQ(f.Text(), "a\tb");
    EXPECT_EQ(f.Crt.Screen.At(2, kTop).Ch, 'I');
    EXPECT_EQ(f.Crt.Screen.At(2, kTop).Attr, kCtrl);
  }
  {
    PasteFixture f(kMemoMaxBufferSize, kText);
    f.Backend.Paste("a\tb");
    f.Edit();
    EXPECT_EQ(f.Text(), "a       b");
  }
  // Its blanks pushing a line past 127 characters: the line is wrapped, as
  // a pasted line that long is.
  std::string words;
  while (words.size() < 120) words += "word ";
  words += "abcdefg";  // 127
  PasteFixture f(kMemoMaxBufferSize, kText);
  f.Memo.WordWrap = false;
  f.Backend.Type(words);
  f.Backend.Type(kKeyHome);
  f.Backend.Type(CtrlKey('f'));
  f.Backend.Paste("\t");
  f.Edit();
  const std::string text = f.Text();
  const size_t end = text.find("\r\n");
  ASSERT_NE(end, std::string::npos) << Escaped(text);
  EXPECT_EQ(text.substr(0, 8), "word    ");
  EXPECT_LE(end, 78u);
  EXPECT_EQ(text.substr(0, end) + " " + text.substr(end + 2), words.substr(0, 5) + "   " + words.substr(5));
  EXPECT_EQ(f.Memo.CurrentLine, 1);
  EXPECT_EQ(f.Memo.CurrentColumn, 9);
  EXPECT_TRUE(f.Errors.empty());
}

TEST(MemoPaste, PastedTextIsNeverACommand) {
  const struct {
    const char* Name;
    std::string Pasted;
    std::string Text;
  } cases[] = {
      // Ctrl-A (word left), Ctrl-Y (delete line), DEL (Backspace), Esc alone:
      // control characters are characters of the text, DEL has no place in it.
      {"control keys",
       "ab\x01"
       "c\x19"
       "d\x7f"
       "e\x1b",
       "ab\x01"
       "c\x19"
       "de\x1b"},
      // Ctrl-K Ctrl-X would end the editor, Ctrl-Q Ctrl-Y delete to the line end.
      {"two-key commands",
       "a\x0b\x18"
       "b\x11\x19"
       "c",
       "a\x0b\x18"
       "b\x11\x19"
       "c"},
      // Ctrl-Z is the text's end mark.
      {"the end mark",
       "a\x1a"
       "b",
       "ab"},
      {"F1 and an arrow", "a\x1bOPb\x1b[Dc", "abc"},
      {"a character CP437 lacks",
       "1\xe2\x82\xac"
       "2",
       "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PasteFixture f;
    f.Backend.Paste(c.Pasted);
    f.Edit();
    EXPECT_EQ(f.Text(), c.Text);
  }
  // Where control characters look like text they are left out.
  PasteFixture f(kMemoMaxBufferSize, kText);
  f.Backend.Paste(
      "a\x19"
      "b\x0b"
      "c");
  f.Edit();
  EXPECT_EQ(f.Text(), "abc");
}

// Auto-indent and word wrap are held back for the pasted keys only: the
// keys typed before and after the paste indent and wrap.
TEST(MemoPaste, AutoIndentAndWordWrapHoldBackOnlyDuringThePaste) {
  std::string long_line = "  ";
  for (int w = 0; w < 12; ++w) long_line += "pasted" + std::to_string(w) + " ";
  long_line += "end";  // past the margin
  std::string typed_words;
  for (int w = 0; w < 12; ++w) typed_words += " typed" + std::to_string(w);

  PasteFixture f;
  f.Backend.Type("  one");
  f.Backend.Type(kKeyEnter);  // to column 3
  f.Backend.Paste("two\r\n    three\r\n" + long_line + "\r\n");
  f.Backend.Type("  four");
  f.Backend.Type(kKeyEnter);
  f.Backend.Type("five" + typed_words);
  f.Edit();

  std::string wrapped = "  five";
  for (int w = 0; w < 10; ++w) wrapped += " typed" + std::to_string(w);
  EXPECT_EQ(f.Text(),
            "  one\r\n  two\r\n    three\r\n" + long_line + "\r\n  four\r\n" + wrapped + "\r\n  typed10 typed11")
      << Escaped(f.Text());
}

// A pasted line the editor cannot hold (over 127 characters) is word-wrapped
// from the point it overflows to its end, and the next line that fits is
// kept whole; a line without a blank to break at goes on at the next line
// after 127 characters, as typing does.
TEST(MemoPaste, ALineOverTheLineLimitIsWordWrapped) {
  std::string paragraph;
  for (int w = 0; w < 40; ++w) paragraph += (w ? " " : "") + std::string("word") + std::to_string(w);
  std::string fits = "fits";
  while (fits.size() < 110) fits += " more";
  const std::string unbroken(140, 'x');

  PasteFixture f;
  f.Backend.Paste(paragraph + "\r\n" + fits + "\r\n" + unbroken + "\r\nlast");
  f.Edit();

  const std::string text = f.Text();
  std::vector<std::string> lines;
  for (size_t from = 0;;) {
    const size_t end = text.find("\r\n", from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 2;
  }
  ASSERT_GE(lines.size(), 6u) << Escaped(text);
  std::string words;
  for (size_t i = 0; i + 4 < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 78u) << lines[i];
    if (i + 5 < lines.size()) {
      const size_t next_word = std::min(lines[i + 1].find(' '), lines[i + 1].size());
      EXPECT_GT(lines[i].size() + 1 + next_word, 78u) << "line " << i << " could have held the next word";
    }
    words += (i ? " " : "") + lines[i];
  }
  EXPECT_EQ(words, paragraph);
  EXPECT_EQ(lines[lines.size() - 4], fits);
  EXPECT_EQ(lines[lines.size() - 3], unbroken.substr(0, kMemoLineLimit));
  EXPECT_EQ(lines[lines.size() - 2], unbroken.substr(kMemoLineLimit));
  EXPECT_EQ(lines.back(), "last");
}

// A pasted line over the limit that has no blank within the margin (a bill's
// address) keeps every character: the address gets a line of its own, and
// the line below the paste stays as it was.
TEST(MemoPaste, ALongWordInALineOverTheLimitKeepsEveryCharacter) {
  const std::string url = "https://www.congress.gov/bill/119th-congress/senate-bill/1234/text?format=txt&version=is";
  const std::string rest = "before the vote next week, and tell me how you will vote on it.";
  PasteFixture f;
  f.Backend.Type("x");
  f.Backend.Type(kKeyEnter);
  f.Backend.Type("next line");
  f.Backend.Type(kKeyUp);
  f.Backend.Type(kKeyEnd);
  f.Backend.Type(" ");
  f.Backend.Paste(url + " " + rest);
  f.Edit();
  EXPECT_EQ(Escaped(f.Text()), Escaped("x\r\n" + url + "\r\n" + rest + "\r\nnext line"));
  EXPECT_TRUE(f.Errors.empty());
}

// The text fills up in the middle of a paste that comes in three reads: one
// message, the rest of the paste dropped (not taken for the key that
// dismisses the message), and the keys typed after it work.
TEST(MemoPaste, APasteThatFillsTheTextStopsWithOneMessage) {
  constexpr uint16_t kSize = 300;
  std::string pasted;
  for (int i = 0; i < 60; ++i) pasted += "line " + std::to_string(100 + i) + "\r\n";

  PasteFixture f(kSize);
  std::vector<KeyCode> dismissed_by;
  f.Memo.ErrorRoutine = [&](Crt& crt, uint8_t code) {
    f.Errors.push_back(code);
    FlushKeys(crt);
    dismissed_by.push_back(ReadKey(crt));
  };
  f.Backend.Paste(pasted, 3);  // full in the second
  f.Backend.Type(kKeySpace);   // the key that dismisses the message
  f.Backend.Type(kKeyBackspace);
  f.Backend.Type(kKeyBackspace);
  f.Backend.Type("Z");
  f.Edit();

  EXPECT_EQ(f.Errors, std::vector<uint8_t>{kMemoBufferFull});
  EXPECT_EQ(dismissed_by, std::vector<KeyCode>{kKeySpace});
  const std::string text = f.Text();
  ASSERT_GE(text.size(), kSize - 10u);
  const std::string kept = text.substr(0, text.size() - 1);
  EXPECT_EQ(pasted.substr(0, kept.size()), kept) << Escaped(text);
  EXPECT_EQ(text.back(), 'Z');
}

// Outside the editor pasted keys are keys like typed ones; the flag tells
// them apart, and the screen is shown only when no key is waiting.
TEST(PastedKeys, ReadAsTypedKeysAndDrawnOnlyWhenNoneIsWaiting) {
  BurstBackend backend;
  Crt crt;
  InitCrt(crt, backend);
  backend.Type(CharKey('t'));
  backend.Paste("p\r");
  backend.Type(CharKey('u'));
  const std::vector<std::pair<KeyCode, bool>> expected = {
      {CharKey('t'), false}, {CharKey('p'), true}, {kKeyEnter, true}, {CharKey('u'), false}};
  for (const auto& [key, pasted] : expected) {
    EXPECT_EQ(ReadKeyFromBackend(crt), key);
    EXPECT_EQ(crt.KeyPasted, pasted);
  }
  EXPECT_EQ(backend.Presents(), 3);
  EXPECT_EQ(backend.Waits(), 3);
}

TEST(PastedKeys, DropPasteDropsPastedKeysUpToATypedOne) {
  BurstBackend backend;
  Crt crt;
  InitCrt(crt, backend);
  backend.Paste("abc", 2);
  backend.Type(CharKey('t'));
  backend.Paste("de");
  EXPECT_EQ(ReadKeyFromBackend(crt), CharKey('a'));
  crt.DropPaste = true;
  EXPECT_FALSE(KeyPressed(crt));  // the rest of this read goes
  EXPECT_EQ(ReadKeyFromBackend(crt), CharKey('t'));
  EXPECT_FALSE(crt.DropPaste);
  EXPECT_EQ(ReadKeyFromBackend(crt), CharKey('d'));
  EXPECT_TRUE(crt.KeyPasted);
}

// Typographic marks pasted or typed reach the letter as their plain forms;
// what the PC set lacks is told once for the paste, after its last key and
// before the key typed next, which still reaches the editor; once for each
// such key typed; and not at all when the rest of the paste is dropped.
TEST(PastedKeys, TypographicMarksArePlainAndWhatThePcSetLacksIsToldOnce) {
  PasteFixture f;
  std::vector<std::pair<int, int>> told;  // the count, and the editor's column then
  f.Crt.LeftOutRoutine = [&](Crt& crt, int count) {
    told.emplace_back(count, f.Memo.CurrentColumn);
    EXPECT_EQ(&crt, &f.Crt);
  };
  f.Backend.Paste(
      "I don\xe2\x80\x99t think it\xe2\x80\x99s \xe2\x80\x9c"
      "fair\xe2\x80\x9d \xe2\x80\x94 really\xe2\x80\xa6\xe2\x82\xac\xe2\x82\xac",
      3);
  f.Backend.Type(CharKey('!'));
  f.Backend.TypeBytes("\xe2\x80\x94\xf0\x9f\x98\x80\xe2\x80\x98x");
  f.Edit();
  const std::string pasted = "I don't think it's \"fair\" -- really...";
  EXPECT_EQ(f.Text(), pasted + "!--'x");
  // The paste's news after its last key and before the '!', the emoji's
  // after the dashes.
  const std::vector<std::pair<int, int>> expected = {{2, static_cast<int>(pasted.size()) + 1},
                                                     {1, static_cast<int>(pasted.size()) + 4}};
  EXPECT_EQ(told, expected);
}

TEST(PastedKeys, APasteWhoseRestIsDroppedDoesNotTellWhatItLeftOut) {
  constexpr uint16_t kSize = 64;
  PasteFixture f(kSize);
  std::vector<int> told;
  f.Crt.LeftOutRoutine = [&](Crt&, int count) { told.push_back(count); };
  f.Memo.ErrorRoutine = [&](Crt&, uint8_t code) { f.Errors.push_back(code); };
  f.Backend.Paste(std::string(100, 'a') + "\xe2\x82\xac");
  f.Backend.TypeBytes("\xe2\x82\xac");
  f.Edit();
  EXPECT_EQ(f.Errors, std::vector<uint8_t>{kMemoBufferFull});
  EXPECT_EQ(told, std::vector<int>{1});  // the one typed after
}

}  // namespace
}  // namespace ui
