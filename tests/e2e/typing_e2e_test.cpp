// What the user types or pastes, as the letter gets it: typographic marks
// from mail and the web in their plain PC forms, what the PC set lacks told
// on the message line; and nothing acts while the terminal is too small.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

struct TypingE2E : ::testing::Test {
  void SetUp() override {
    Session = std::make_unique<TmuxSession>(std::vector<std::string>{INKPOST_BINARY});
    ASSERT_TRUE(Session->Started()) << Session->Error();
    ASSERT_TRUE(WaitForInkpostMenu(*Session));
  }

  void Edit() {
    ASSERT_TRUE(Session->SendKey("w"));
    ASSERT_TRUE(Session->WaitForText(3, 1, "Line:1 "));
  }

  std::string LetterFile() const { return Session->WorkDir() + "/INKPO.TMP"; }

  std::unique_ptr<TmuxSession> Session;
};

TEST_F(TypingE2E, PastedTypographicMarksAreSavedInTheirPlainForms) {
  Edit();
  ASSERT_TRUE(Session->Paste("I don\u2019t think it\u2019s \u201cfair\u201d \u2014 really\u2026"));
  const std::string plain = "I don't think it's \"fair\" -- really...";
  ASSERT_TRUE(Session->WaitForText(4, 1, plain));
  // Typed too: each is a key of its own.
  ASSERT_TRUE(Session->SendText(" \u2018Yes\u2019 \u201eno\u201c \u2013\u00a0ok"));
  ASSERT_TRUE(Session->SendKey("F2"));
  EXPECT_TRUE(WaitForFile(LetterFile(), plain + " 'Yes' \"no\" - ok\x1a"));
  // Nothing was left out: no message came.
  EXPECT_EQ(Session->Capture()[0], std::string(80, ' '));
}

// What the PC set lacks is left out and told once for the paste, for a while,
// and the key typed next is not lost to the message; a key typed alone is
// told on its own.
TEST_F(TypingE2E, WhatThePcSetLacksIsToldOncePerPasteAndTheNextKeyStillCounts) {
  Edit();
  ASSERT_TRUE(Session->Paste("5 \u20ac or \u00a3 or \U0001F600!"));
  ASSERT_TRUE(Session->SendText("x"));
  ASSERT_TRUE(Session->WaitForText(1, 1, "2 characters the PC character set lacks were left out."));
  ASSERT_TRUE(Session->WaitForText(4, 1, "5  or \u00a3 or !x"));
  ASSERT_TRUE(Session->WaitForRow(1, "", 4000));
  ASSERT_TRUE(Session->SendText("\u20ac"));
  ASSERT_TRUE(Session->WaitForText(1, 1, "1 character the PC character set lacks was left out."));
  ASSERT_TRUE(Session->WaitForRow(1, "", 4000));
  ASSERT_TRUE(Session->SendKey("F2"));
  EXPECT_TRUE(WaitForFile(LetterFile(), "5  or \x9c or !x\x1a"));
}

// While the terminal is too small, keys and clicks do nothing but beep: `w`
// opens no editor, typing changes no letter, `q q` quits nothing; once the
// terminal is large enough the screen is as it was and the program goes on.
TEST_F(TypingE2E, KeysWhileTheTerminalIsTooSmallChangeNothing) {
  const Screen menu = Session->Capture();
  ASSERT_TRUE(Session->Resize(79, 25));
  ASSERT_TRUE(Session->WaitForSubstring("Inkpost needs 80 x 25, this is 79 x 25: enlarge it; keys only beep."));
  EXPECT_EQ(Session->Display("#{window_bell_flag}"), "0");
  ASSERT_TRUE(Session->SendKey("w"));
  ASSERT_TRUE(Session->SendText("Dear Senator"));
  ASSERT_TRUE(Session->SendKeys({"q", "q", "Enter"}));
  ASSERT_TRUE(Session->WaitFor([&](const Screen&) { return Session->Display("#{window_bell_flag}") == "1"; },
                               "the bell for the refused keys"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_FALSE(Session->PaneDead()) << "q q quit the program";
  ASSERT_TRUE(Session->Resize(80, 25));
  ASSERT_TRUE(Session->WaitFor([&](const Screen& screen) { return screen == menu; },
                               "the menu as before the resize:\n" + Dump(menu)));

  // In the editor: the letter typed before stays as it was.
  Edit();
  ASSERT_TRUE(Session->SendText("Dear Senator,"));
  ASSERT_TRUE(Session->WaitForText(3, 1, "Line:1     Col:14 "));
  const Screen editing = Session->Capture();
  ASSERT_TRUE(Session->Resize(60, 25));
  ASSERT_TRUE(Session->WaitForSubstring("Please enlarge the terminal to 80 x 25; keys only beep."));
  ASSERT_TRUE(Session->SendText(" I write"));
  ASSERT_TRUE(Session->Paste("pasted text\n"));
  ASSERT_TRUE(Session->SendKeys({"Escape", "q", "q", "C-y"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Session->Resize(80, 25));
  ASSERT_TRUE(Session->WaitFor([&](const Screen& screen) { return screen == editing; },
                               "the editor as before the resize:\n" + Dump(editing)));
  ASSERT_TRUE(Session->SendText(" again"));
  ASSERT_TRUE(Session->SendKey("F2"));
  EXPECT_TRUE(WaitForFile(LetterFile(), "Dear Senator, again\x1a"));
}

}  // namespace
}  // namespace e2e
