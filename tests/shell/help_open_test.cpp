/*
 * Runs ShowHelpTopic through the viewer that OpenHelp puts into Shell.ShowTopic, over the real
 * help topics. The viewer waits for keys, so each test scripts them before the call. The backend
 * keeps a copy of the screen at each wait, and the checks read those copies. Colours have to be in
 * Shell before OpenHelp.
 */
#include "shell/help_open.h"

#include <gtest/gtest.h>

#include <string>

#include "help/help_topics.h"
#include "shell/help_display.h"
#include "shell/screen_setup.h"
#include "ui/keys.h"
#include "ui/memory_backend.h"

namespace {

struct HelpOpenTest : ::testing::Test {
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  void SetUp() override {
    ui::InitCrt(Crt, Backend);
    Shell.HelpColors = kColorHelpColors;
    ASSERT_EQ(OpenHelp(Shell), 0);
  }
  // The name in the help window's top frame line, between its blanks.
  static std::string Header(const ui::Screen& s) {
    // Index 10 is column 11, just right of the frame's edge at column 10. Stripping the 0xCD line
    // characters leaves the name with a blank on each side, or nothing when the row is all line.
    std::string row = s.RowText(10).substr(10, 53);
    const size_t start = row.find_first_not_of('\xCD');
    const size_t end = row.find_last_not_of('\xCD');
    return start == std::string::npos ? "" : row.substr(start, end - start + 1);
  }
};

TEST_F(HelpOpenTest, EveryTopicShowsUnderItsName) {
  for (uint16_t topic = 1; topic <= kHelpTopicCount; ++topic) {
    Backend.Script(ui::kKeyEsc);
    ShowHelpTopic(Crt, Shell, topic);
    const ui::Screen& shown = Backend.ShownAtWaits().back();
    EXPECT_EQ(Header(shown), " " + std::string(HelpTopicName(topic)) + " ") << "topic " << topic;
    EXPECT_EQ(shown.RowText(1), std::string(HelpKeyLine));
    bool text = false;
    for (int row = 11; row <= 19; ++row) text = text || shown.RowText(row).substr(11, 51) != std::string(51, ' ');
    EXPECT_TRUE(text) << "topic " << topic << " shows text";
  }
  EXPECT_TRUE(Backend.Beeps().empty());
  // One Esc per topic makes one wait per topic, so index 27 is the screen of topic 28.
  EXPECT_EQ(Header(Backend.ShownAtWaits()[27]), " PLACE: print out ");
}

TEST_F(HelpOpenTest, TopicsOutsideTheFileAndClosedHelpBeep) {
  ShowHelpTopic(Crt, Shell, 0);
  // 0 and count + 1 are the nearest numbers outside the range. No key is scripted, so neither call
  // may get as far as waiting.
  ShowHelpTopic(Crt, Shell, kHelpTopicCount + 1);
  EXPECT_EQ(Backend.Beeps().size(), 2u);
  CloseHelp(Shell);
  EXPECT_FALSE(Shell.ShowTopic);
  ShowHelpTopic(Crt, Shell, 1);
  EXPECT_EQ(Backend.Beeps().size(), 3u);
}

TEST_F(HelpOpenTest, PreviousTopicOnlyOnceOneWasShown) {
  Backend.Script({ui::kKeyAltF1, ui::kKeyEsc});
  ShowHelpTopic(Crt, Shell, 18);
  // No topic came before 18, so Alt-F1 changes nothing and the second wait still shows it.
  EXPECT_EQ(Header(Backend.ShownAtWaits()[1]), " Quit ");
  // The viewer keeps its history between calls: Alt-F1 brings topic 18 back.
  Backend.Script({ui::kKeyAltF1, ui::kKeyEsc});
  ShowHelpTopic(Crt, Shell, 6);
  // Waits add up over both calls: 0 and 1 belong to the first, 2 and 3 to this one.
  EXPECT_EQ(Header(Backend.ShownAtWaits()[2]), " Search ");
  EXPECT_EQ(Header(Backend.ShownAtWaits()[3]), " Quit ");
}

TEST_F(HelpOpenTest, WindowTakesTheShellsColours) {
  Shell.HelpColors = kMonoHelpColors;
  ASSERT_EQ(OpenHelp(Shell), 0);
  Backend.Script(ui::kKeyEsc);
  ShowHelpTopic(Crt, Shell, 7);
  const ui::Screen& shown = Backend.ShownAtWaits().back();
  EXPECT_EQ(shown.At(10, 10).Attr, kMonoHelpColors[0]);
  EXPECT_EQ(shown.At(11, 11).Attr, kMonoHelpColors[1]);
  const size_t name = shown.RowText(10).find("Write");
  ASSERT_NE(name, std::string::npos);
  // find counts from 0 and At from column 1, hence the + 1.
  EXPECT_EQ(shown.At(static_cast<int>(name) + 1, 10).Attr, kMonoHelpColors[2]);
}

}  // namespace
