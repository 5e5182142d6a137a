#include "shell/help_display.h"

#include <gtest/gtest.h>

#include "ui/memory_backend.h"

namespace {

struct HelpDisplayTest : ::testing::Test {
  ui::MemoryBackend backend;
  ui::Crt crt;
  ShellState shell;
  std::vector<uint16_t> shown_topics;
  void SetUp() override { ui::InitCrt(crt, backend); }
  void InstallViewer(bool succeeds) {
    shell.ShowTopic = [this, succeeds](ui::Crt&, uint16_t topic) {
      shown_topics.push_back(topic);
      return succeeds;
    };
  }
};

TEST_F(HelpDisplayTest, KeyLineCoversRowOneAndAFailureBeeps) {
  ASSERT_EQ(HelpKeyLine.size(), 80u);
  ShowHelpTopic(crt, shell, 7);
  EXPECT_EQ(crt.screen.RowText(1), std::string(HelpKeyLine));
  for (uint8_t a : crt.screen.RowAttrs(1)) EXPECT_EQ(a, 0x4E);
  ASSERT_EQ(backend.Beeps().size(), 1u);
  EXPECT_EQ(backend.Beeps()[0].frequency_hz, 700);
}

TEST_F(HelpDisplayTest, ShownTopicDoesNotBeep) {
  InstallViewer(true);
  ShowHelpTopic(crt, shell, 18);
  EXPECT_EQ(shown_topics, std::vector<uint16_t>{18});
  EXPECT_TRUE(backend.Beeps().empty());
}

TEST_F(HelpDisplayTest, HookRoutesByCaller) {
  InstallViewer(true);
  int state_list = 0, committee_list = 0;
  shell.StateListIdentity = &state_list;
  struct Case {
    uint8_t unit;
    const void* requester;
    uint16_t index;
    std::vector<uint16_t> expected;
  };
  const Case cases[] = {
      {kHelpFromPickList, &state_list, 17, {4}},    // the state list always shows topic 4
      {kHelpFromPickList, &committee_list, 3, {}},  // other lists show nothing
      {kHelpFromPickList, &state_list, 0, {}},      // index 0 is never help
      {kHelpFromEntryScreen, nullptr, 5, {5}},
      {kHelpFromEditor, nullptr, 0, {}},
      {kHelpFromEditor, nullptr, 20, {20}},
  };
  for (const Case& c : cases) {
    shown_topics.clear();
    HelpHook(crt, shell, c.unit, c.requester, c.index);
    EXPECT_EQ(shown_topics, c.expected) << "unit " << int(c.unit) << " index " << c.index;
  }
}

}  // namespace
