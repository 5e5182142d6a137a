// The letter as a user writes it: typing, saving with F2 and its backup, loading through
// the directory picker, and printing to the printer file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

struct LetterE2E : ::testing::Test {
  void Start(SessionOptions options = {}) {
    Session = std::make_unique<TmuxSession>(std::vector<std::string>{INKPOST_BINARY}, options);
    ASSERT_TRUE(Session->Started()) << Session->Error();
    ASSERT_TRUE(WaitForInkpostMenu(*Session));
  }
  // Opens the editor from the bar and waits for its full status line.
  void Write() {
    ASSERT_TRUE(Session->SendKey("w"));
    ASSERT_TRUE(Session->WaitForText(3, 1, "Line:1"));
  }
  std::unique_ptr<TmuxSession> Session;
};

TEST_F(LetterE2E, F2SavesWhatWasTypedAndTheSecondSaveKeepsTheFirstAsBak) {
  Start();
  Write();
  ASSERT_TRUE(Session->SendText("Dear Madam,"));
  ASSERT_TRUE(Session->SendKey("Enter"));
  ASSERT_TRUE(Session->SendText("Thank you."));
  ASSERT_TRUE(Session->WaitForText(5, 1, "Thank you."));
  ASSERT_TRUE(Session->SendKey("F2"));
  const std::string tmp = Session->WorkDir() + "/INKPO.TMP";
  const std::string first = "Dear Madam,\r\nThank you.\x1a";
  ASSERT_TRUE(WaitForFile(tmp, first));
  ASSERT_TRUE(Session->WaitForText(3, 72, "Unchanged"));

  ASSERT_TRUE(Session->SendKey("Enter"));
  ASSERT_TRUE(Session->SendText("Yours,"));
  ASSERT_TRUE(Session->WaitForText(3, 72, "Changed"));
  ASSERT_TRUE(Session->SendKey("F2"));
  EXPECT_TRUE(WaitForFile(tmp, "Dear Madam,\r\nThank you.\r\nYours,\x1a"));
  EXPECT_TRUE(WaitForFile(Session->WorkDir() + "/INKPO.BAK", first));

  // Esc leaves the editor without a word: the letter is saved.
  ASSERT_TRUE(Session->SendKey("Escape"));
  EXPECT_TRUE(Session->WaitForText(3, 1, "V01"));
  EXPECT_TRUE(Session->WaitForRow(1, "Write a letter."));
}

TEST_F(LetterE2E, ALongParagraphWrapsAndTheFileHoldsTheLinesSeenOnScreen) {
  Start();
  Write();
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i % 10) + " ";
  ASSERT_TRUE(Session->SendText(words));
  ASSERT_TRUE(Session->WaitForSubstring("word9 word0 word1"));
  ASSERT_TRUE(Session->SendKey("C-F2"));  // save and leave
  ASSERT_TRUE(Session->WaitForText(3, 1, "V01"));
  const Screen s = Session->Capture();
  std::string expected;
  for (int row = 4; row <= 25; ++row) {
    std::string line = s[static_cast<size_t>(row - 1)];
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) break;
    if (row > 4) expected += "\r\n";
    expected += line;
  }
  EXPECT_GT(expected.find("\r\n"), 0u);
  EXPECT_NE(expected.find("\r\n"), std::string::npos) << "the paragraph must have wrapped";
  EXPECT_TRUE(WaitForFile(Session->WorkDir() + "/INKPO.TMP", expected + "\x1a"));
}

// Typed key by key: a sentence with a bill's address keeps every word, the
// address on a line of its own; words inserted into a wrapped paragraph
// push the rest on down, leaving its lines full.
TEST_F(LetterE2E, WordWrapKeepsALongAddressAndCarriesInsertedWords) {
  Start();
  Write();
  const std::string url = "https://www.congress.gov/bill/119th-congress/senate-bill/1234/text?format=txt&version=is";
  ASSERT_TRUE(
      Session->SendText("Please read " + url + " before the vote next week, and tell me how you will vote on it."));
  ASSERT_TRUE(Session->SendKeys({"Enter", "Enter"}));
  ASSERT_TRUE(Session->SendText(
      "Dear Senator, I am writing to ask you to support the public library funding bill that is now before the "
      "committee. Our town library serves thousands of readers every week."));
  ASSERT_TRUE(Session->WaitForText(3, 1, "Line:7"));
  ASSERT_TRUE(Session->SendKeys({"Up", "Up", "Home", "C-f"}));
  ASSERT_TRUE(Session->SendText("VERY VERY VERY VERY "));
  ASSERT_TRUE(Session->WaitForText(8, 1, "Dear VERY VERY VERY VERY Senator,"));
  // The window shows the lines from their left edge.
  EXPECT_TRUE(Session->WaitForText(4, 1, "Please read"));
  ASSERT_TRUE(Session->SendKey("F2"));
  EXPECT_TRUE(WaitForFile(Session->WorkDir() + "/INKPO.TMP",
                          "Please read\r\n" + url +
                              "\r\nbefore the vote next week, and tell me how you will vote on it.\r\n\r\n"
                              "Dear VERY VERY VERY VERY Senator, I am writing to ask you to support the\r\n"
                              "public library funding bill that is now before the committee. Our town library\r\n"
                              "serves thousands of readers every week.\x1a"));
}

TEST_F(LetterE2E, LoadFileThroughThePickerShowsTheLetter) {
  Start();
  WriteFile(Session->WorkDir() + "/letter.txt", "To the Senator\r\nfrom Ohio\x1a");
  ASSERT_TRUE(Session->SendKeys({"l", "l"}));  // Load, Load File
  ASSERT_TRUE(Session->WaitForSubstring("letter.txt"));
  ASSERT_TRUE(Session->WaitForSubstring("*.*"));
  ASSERT_TRUE(Session->SendKeys({"l", "Enter"}));  // letter search, then choose
  ASSERT_TRUE(Session->WaitForText(4, 1, "To the Senator"));
  EXPECT_TRUE(Session->WaitForText(5, 1, "from Ohio"));
  EXPECT_TRUE(Session->WaitForText(3, 46, "  letter.txt"));
}

TEST_F(LetterE2E, ARefusedSaveToOrLoadKeepsTheLettersNameOnTheStatusLine) {
  Start();
  const std::string name_on_status = "File:   " + Padded("INKPO.TMP", 13);
  Write();
  ASSERT_TRUE(Session->SendText("Dear Madam,"));
  ASSERT_TRUE(Session->SendKey("Escape"));
  ASSERT_TRUE(Session->WaitForText(3, 1, "V01"));
  ASSERT_TRUE(Session->SendKeys({"s", "a"}));  // Save, Save to...
  ASSERT_TRUE(Session->WaitForSubstring("File:"));
  ASSERT_TRUE(Session->SendText("nodir/LETTER.TXT"));
  ASSERT_TRUE(Session->SendKey("Enter"));
  ASSERT_TRUE(Session->WaitForText(1, 1, "Error creating nodir/LETTER.TXT"));
  ASSERT_TRUE(Session->WaitForText(3, 40, name_on_status, 5000));
  EXPECT_TRUE(Session->WaitForSubstring("Save the letter to a file on disk."));

  // A letter too large to load: while it is refused, the status line names the letter still there.
  WriteFile(Session->WorkDir() + "/big.txt", std::string(70000, 'x'));
  ASSERT_TRUE(Session->SendKeys({"l", "l"}));  // Load, Load File
  ASSERT_TRUE(Session->WaitForSubstring("Current editor has changes. Save?"));
  ASSERT_TRUE(Session->SendKey("n"));
  ASSERT_TRUE(Session->WaitForSubstring("big.txt"));
  ASSERT_TRUE(Session->SendKeys({"b", "Enter"}));  // letter search, then choose
  ASSERT_TRUE(Session->WaitForSubstring("big.txt is too large to edit"));
  EXPECT_EQ(Columns(Session->Capture()[2], 40, 21), name_on_status);
  ASSERT_TRUE(Session->SendKey("w"));
  EXPECT_TRUE(Session->WaitForText(4, 1, "Dear Madam,"));
  EXPECT_TRUE(Session->WaitForText(3, 40, name_on_status));
}

TEST_F(LetterE2E, PrintSendsTheLetterWithAFormFeedAfterEachPage) {
  Start();
  Write();
  // 60 short lines: one form feed after the 55th line end, none at the end.
  std::string expected;
  for (int i = 1; i <= 60; ++i) {
    const std::string line = "L" + std::to_string(i);
    ASSERT_TRUE(Session->SendText(line));
    expected += line;
    if (i < 60) {
      ASSERT_TRUE(Session->SendKey("Enter"));
      expected += "\r\n";
      if (i == 55) expected += "\f";
    }
  }
  ASSERT_TRUE(Session->WaitForSubstring("L60"));
  ASSERT_TRUE(Session->SendKey("Escape"));
  ASSERT_TRUE(Session->WaitForText(3, 1, "V01"));
  ASSERT_TRUE(Session->SendKeys({"s", "p"}));  // Save menu, Print
  EXPECT_TRUE(WaitForFile(Session->Dir() + "/printer.out", expected));
}

}  // namespace
}  // namespace e2e
