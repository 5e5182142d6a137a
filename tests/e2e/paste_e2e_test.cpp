// A letter pasted into the editor through tmux's bracketed paste: it is
// saved exactly as pasted, a 60 KB paste arrives whole within a second, and
// one too big for the text stops with one message. A paste whose end never
// comes does not hold the editor, and its control characters are text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// An indented letter of the given number of lines, in CP437 with CR LF line
// ends (as the editor saves it) and as the UTF-8 text a user would paste.
struct Letter {
  std::string Cp437;
  std::string Utf8;
};

// Indents that auto-indent would double, lines past the margin (78) that
// word wrap would break, blank lines, tabs and a CP437 letter.
Letter IndentedLetter(int lines, int words_per_long_line) {
  Letter letter;
  for (int i = 0; i < lines; ++i) {
    std::string line(static_cast<size_t>((i % 5) * 2), ' ');
    bool acute = false;
    switch (i % 6) {
      case 0:
        line += "Dear Senator " + std::to_string(i) + ", I write to you about the bill before your committee.";
        break;
      case 1: line.clear(); break;
      case 2:
        for (int w = 0; w < words_per_long_line; ++w) line += "word" + std::to_string(w) + " ";
        line += "end";
        break;
      case 3:
        line += "Item\t" + std::to_string(i) + "\tcaf";
        acute = true;
        break;
      default:
        line +=
            "Please vote for H.R. " + std::to_string(1000 + i) + " and tell the committee what it means to us here.";
        break;
    }
    letter.Cp437 += line + (acute ? "\x82" : "") + "\r\n";
    letter.Utf8 += line + (acute ? "\xc3\xa9" : "") + "\n";
  }
  return letter;
}

struct PasteE2E : ::testing::Test {
  void SetUp() override {
    Session = std::make_unique<TmuxSession>(std::vector<std::string>{INKPOST_BINARY});
    ASSERT_TRUE(Session->Started()) << Session->Error();
    ASSERT_TRUE(WaitForInkpostMenu(*Session));
    ASSERT_TRUE(Session->SendKey("w"));
    ASSERT_TRUE(Session->WaitForText(3, 1, "Line:1 "));
  }

  void Paste(const std::string& bytes, bool raw = false) { ASSERT_TRUE(Session->Paste(bytes, raw)); }

  std::string LetterFile() const { return Session->WorkDir() + "/INKPO.TMP"; }

  // Pastes the 200-line letter and saves it with F2.
  void PasteAndSaveLetter(bool crlf) {
    const Letter letter = IndentedLetter(200, 14);
    std::string pasted;
    for (char c : letter.Utf8) pasted += c == '\n' && crlf ? std::string("\r\n") : std::string(1, c);
    Paste(pasted, crlf);
    ASSERT_TRUE(Session->WaitForText(3, 1, "Line:201 "));
    ASSERT_TRUE(Session->SendKey("F2"));
    EXPECT_TRUE(WaitForFile(LetterFile(), letter.Cp437 + "\x1a"));
  }

  // The start of a bracketed paste and some text, and never its end.
  void UnfinishedPaste(const std::string& text) {
    const std::string bytes = "\x1b[200~" + text;
    ASSERT_TRUE(Session->SendHex(std::vector<unsigned char>(bytes.begin(), bytes.end())));
    ASSERT_TRUE(Session->WaitForText(4, 1, text));
  }

  std::unique_ptr<TmuxSession> Session;
};

// tmux sends each LF as CR.
TEST_F(PasteE2E, An200LineIndentedLetterIsSavedExactlyAsPasted) { PasteAndSaveLetter(false); }

// CR LF sent as it is: one line end each.
TEST_F(PasteE2E, CrLfLineEndsInAPasteAreOneLineEndEach) { PasteAndSaveLetter(true); }

TEST_F(PasteE2E, A60KilobytePasteArrivesWholeInUnderASecond) {
  const Letter letter = IndentedLetter(1000, 16);
  ASSERT_GE(letter.Cp437.size(), 60000u);
  ASSERT_LT(letter.Cp437.size(), 65000u);
  const auto start = Clock::now();
  Paste(letter.Utf8);
  ASSERT_TRUE(Session->WaitForText(3, 1, "Line:1001 ", 10000));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  RecordProperty("paste_ms", static_cast<int>(ms));
  std::printf("60 KB paste (%zu bytes): %lld ms\n", letter.Cp437.size(), static_cast<long long>(ms));
  EXPECT_LT(ms, 1000);
  ASSERT_TRUE(Session->SendKey("F2"));
  EXPECT_TRUE(WaitForFile(LetterFile(), letter.Cp437 + "\x1a"));
}

// The rest of a paste too big for the text is dropped: the message comes
// once and stays until a key is pressed, and the text is the paste's start.
TEST_F(PasteE2E, APasteTooBigForTheTextStopsWithOneMessage) {
  const Letter letter = IndentedLetter(1200, 16);
  ASSERT_GT(letter.Cp437.size(), 66000u);
  Paste(letter.Utf8);
  ASSERT_TRUE(Session->WaitForText(1, 1, "Edit buffer is full. Press any key...", 5000));
  // More pasted while the message waits is dropped too: it still waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Paste("more text\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(Session->WaitForText(1, 1, "Edit buffer is full. Press any key..."));
  ASSERT_TRUE(Session->SendKey("Space"));
  ASSERT_TRUE(Session->WaitFor([](const Screen& s) { return s[0].find("Edit buffer is full") == std::string::npos; },
                               "the message cleared"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Session->Capture()[0].find("Edit buffer is full"), std::string::npos) << "the message came back";
  ASSERT_TRUE(Session->SendKey("F2"));
  ASSERT_TRUE(Session->WaitForText(3, 72, "Unchanged"));
  const std::string saved = ReadFile(LetterFile());
  ASSERT_GE(saved.size(), 65500u);
  EXPECT_LE(saved.size(), 65519u);
  EXPECT_EQ(saved.back(), '\x1a');
  const std::string text = saved.substr(0, saved.size() - 1);
  EXPECT_EQ(letter.Cp437.substr(0, text.size()), text) << FirstDifference(text, letter.Cp437);
}

// Esc after an unfinished paste is the Esc key: the editor ends at once and
// says the letter was changed.
TEST_F(PasteE2E, EscAfterAnUnfinishedPasteLeavesTheEditor) {
  UnfinishedPaste("Dear Senator");
  ASSERT_TRUE(Session->SendKey("Escape"));
  EXPECT_TRUE(Session->WaitForSubstring("File was modified", 2000));
}

// After a second without input the paste is over: F2 saves, and typed keys
// are commands again.
TEST_F(PasteE2E, AnUnfinishedPasteIsOverAfterASecond) {
  UnfinishedPaste("Dear Senator");
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ASSERT_TRUE(Session->SendKey("F2"));
  EXPECT_TRUE(WaitForFile(LetterFile(), "Dear Senator\x1a"));
  // Ctrl-Y deletes the line, Ctrl-K Ctrl-X saves and leaves the editor.
  ASSERT_TRUE(Session->SendKeys({"C-y", "C-k", "C-x"}));
  EXPECT_TRUE(WaitForFile(LetterFile(), "\x1a"));
}

// Control characters pasted are characters of the letter, never commands:
// Ctrl-Y does not delete the line, Ctrl-K Ctrl-X does not end the editor.
TEST_F(PasteE2E, ControlCharactersInAPasteAreText) {
  Paste("one\x19two\x0b\x18three", true);
  ASSERT_TRUE(Session->WaitForText(3, 1, "Line:1 "));
  ASSERT_TRUE(Session->WaitForSubstring("three"));
  ASSERT_TRUE(Session->SendKey("F2"));
  EXPECT_TRUE(WaitForFile(LetterFile(), "one\x19two\x0b\x18three\x1a"));
}

}  // namespace
}  // namespace e2e
