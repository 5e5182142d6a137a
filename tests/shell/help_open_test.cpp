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
  ui::MemoryBackend backend;
  ui::Crt crt;
  ShellState shell;
  void SetUp() override {
    ui::InitCrt(crt, backend);
    shell.HelpColors = kColorHelpColors;
    ASSERT_EQ(OpenHelp(shell), 0);
  }
  // The name in the help window's top frame line, between its blanks.
  static std::string Header(const ui::Screen& s) {
    std::string row = s.RowText(10).substr(10, 53);
    const size_t start = row.find_first_not_of('\xCD');
    const size_t end = row.find_last_not_of('\xCD');
    return start == std::string::npos ? "" : row.substr(start, end - start + 1);
  }
};

TEST_F(HelpOpenTest, EveryTopicShowsUnderItsName) {
  for (uint16_t topic = 1; topic <= kHelpTopicCount; ++topic) {
    backend.Script(ui::kKeyEsc);
    ShowHelpTopic(crt, shell, topic);
    const ui::Screen& shown = backend.ShownAtWaits().back();
    EXPECT_EQ(Header(shown), " " + std::string(HelpTopicName(topic)) + " ") << "topic " << topic;
    EXPECT_EQ(shown.RowText(1), std::string(HelpKeyLine));
    bool text = false;
    for (int row = 11; row <= 19; ++row) text = text || shown.RowText(row).substr(11, 51) != std::string(51, ' ');
    EXPECT_TRUE(text) << "topic " << topic << " shows text";
  }
  EXPECT_TRUE(backend.Beeps().empty());
  EXPECT_EQ(Header(backend.ShownAtWaits()[27]), " PLACE: print out ");
}

TEST_F(HelpOpenTest, TopicsOutsideTheFileAndClosedHelpBeep) {
  ShowHelpTopic(crt, shell, 0);
  ShowHelpTopic(crt, shell, kHelpTopicCount + 1);
  EXPECT_EQ(backend.Beeps().size(), 2u);
  CloseHelp(shell);
  EXPECT_FALSE(shell.ShowTopic);
  ShowHelpTopic(crt, shell, 1);
  EXPECT_EQ(backend.Beeps().size(), 3u);
}

TEST_F(HelpOpenTest, PreviousTopicOnlyOnceOneWasShown) {
  backend.Script({ui::kKeyAltF1, ui::kKeyEsc});
  ShowHelpTopic(crt, shell, 18);
  EXPECT_EQ(Header(backend.ShownAtWaits()[1]), " Quit ");
  // The viewer keeps its history between calls: Alt-F1 brings topic 18 back.
  backend.Script({ui::kKeyAltF1, ui::kKeyEsc});
  ShowHelpTopic(crt, shell, 6);
  EXPECT_EQ(Header(backend.ShownAtWaits()[2]), " Search ");
  EXPECT_EQ(Header(backend.ShownAtWaits()[3]), " Quit ");
}

TEST_F(HelpOpenTest, WindowTakesTheShellsColours) {
  shell.HelpColors = kMonoHelpColors;
  ASSERT_EQ(OpenHelp(shell), 0);
  backend.Script(ui::kKeyEsc);
  ShowHelpTopic(crt, shell, 7);
  const ui::Screen& shown = backend.ShownAtWaits().back();
  EXPECT_EQ(shown.At(10, 10).attr, kMonoHelpColors[0]);
  EXPECT_EQ(shown.At(11, 11).attr, kMonoHelpColors[1]);
  const size_t name = shown.RowText(10).find("Write");
  ASSERT_NE(name, std::string::npos);
  EXPECT_EQ(shown.At(static_cast<int>(name) + 1, 10).attr, kMonoHelpColors[2]);
}

}  // namespace
