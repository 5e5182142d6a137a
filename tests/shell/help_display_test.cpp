/*
 * Drives ShowHelpTopic and HelpHook against an in-memory screen, with the viewer behind
 * Shell.ShowTopic either left empty or replaced by a recording lambda. A fresh ShellState has no
 * viewer, which is how the first test gets its beep. The other tests call InstallViewer first and
 * then read from the recorded vectors which topic was asked for and with which lead text.
 */
#include "shell/help_display.h"

#include <gtest/gtest.h>

#include "ui/memory_backend.h"

namespace {

struct HelpDisplayTest : ::testing::Test {
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  std::vector<uint16_t> ShownTopics;
  std::vector<std::string> ShownLeads;
  void SetUp() override { ui::InitCrt(Crt, Backend); }
  void InstallViewer(bool succeeds) {
    Shell.ShowTopic = [this, succeeds](ui::Crt&, uint16_t topic, std::string_view lead) {
      ShownLeads.emplace_back(lead);
      ShownTopics.push_back(topic);
      return succeeds;
    };
  }
};

TEST_F(HelpDisplayTest, KeyLineCoversRowOneAndAFailureBeeps) {
  ASSERT_EQ(HelpKeyLine.size(), 80u);
  ShowHelpTopic(Crt, Shell, 7);
  EXPECT_EQ(Crt.Screen.RowText(1), std::string(HelpKeyLine));
  for (uint8_t a : Crt.Screen.RowAttrs(1)) EXPECT_EQ(a, 0x4E);
  ASSERT_EQ(Backend.Beeps().size(), 1u);
  EXPECT_EQ(Backend.Beeps()[0].FrequencyHz, 700);
}

TEST_F(HelpDisplayTest, ShownTopicDoesNotBeep) {
  InstallViewer(true);
  ShowHelpTopic(Crt, Shell, 18);
  EXPECT_EQ(ShownTopics, std::vector<uint16_t>{18});
  EXPECT_TRUE(Backend.Beeps().empty());
}

TEST_F(HelpDisplayTest, HookRoutesByCaller) {
  InstallViewer(true);
  // The two ints lend their addresses as list identities; only the first is registered with the
  // shell.
  int state_list = 0, committee_list = 0;
  Shell.StateListIdentity = &state_list;
  struct Case {
    uint8_t Unit;
    const void* Requester;
    uint16_t Index;
    std::vector<uint16_t> Expected;
  };
  const Case cases[] = {
      {kHelpFromPickList, &state_list, 17, {3}},    // the state list always shows the criteria topic
      {kHelpFromPickList, &committee_list, 3, {}},  // other lists show nothing
      {kHelpFromPickList, &state_list, 0, {}},      // index 0 is never help
      {kHelpFromEntryScreen, nullptr, 5, {5}},     {kHelpFromEditor, nullptr, 0, {}},
      {kHelpFromEditor, nullptr, 20, {20}},
  };
  for (const Case& c : cases) {
    // The records belong to the fixture and outlive a case: without clearing, the {3} of the first
    // case would still be there when the second expects nothing.
    ShownTopics.clear();
    ShownLeads.clear();
    HelpHook(Crt, Shell, c.Unit, c.Requester, c.Index);
    EXPECT_EQ(ShownTopics, c.Expected) << "unit " << int(c.Unit) << " index " << c.Index;
    // The state list's page is the one on the state field.
    if (c.Requester == &state_list && !c.Expected.empty()) {
      EXPECT_EQ(ShownLeads, std::vector<std::string>{"State"});
    }
  }
}

}  // namespace
