// Help as the terminal shows it: the topic index over the screen, and F1 on the
// criteria screen's fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

TEST(Help, TheTopicIndexStandsCleanlyOnTheScreenBeneathTheHelpWindow) {
  TmuxSession s({INKPOST_BINARY});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const Screen base = s.Capture();
  ASSERT_TRUE(s.SendKey("F1"));
  ASSERT_TRUE(s.WaitForSubstring(" Address "));
  ASSERT_TRUE(s.SendKey("F1"));
  ASSERT_TRUE(s.WaitForSubstring(" Topics "));
  const Screen index = s.Capture();
  // The index's frame: its corners and nothing of the help window right of it.
  const size_t right = index[9].rfind("╕");
  ASSERT_NE(right, std::string::npos) << Dump(index);
  const int right_col = ColumnCount(index[9].substr(0, right)) + 1;
  EXPECT_EQ(Columns(index[9], 10, 1), "╒") << Dump(index);
  EXPECT_EQ(Columns(index[19], right_col, 1), "╛") << Dump(index);
  EXPECT_LT(right_col, 64) << Dump(index);
  for (int row = 2; row <= 25; ++row) {
    const std::string& now = index[static_cast<size_t>(row - 1)];
    const std::string& was = base[static_cast<size_t>(row - 1)];
    EXPECT_EQ(Columns(now, right_col + 1, 80 - right_col), Columns(was, right_col + 1, 80 - right_col))
        << "row " << row << "\n"
        << Dump(index);
  }
  // Enter shows the chosen topic in the help window again.
  ASSERT_TRUE(s.SendKey("Enter"));
  ASSERT_TRUE(s.WaitForText(20, 64, "╛"));
  EXPECT_NE(s.Capture()[9].find(" Address "), std::string::npos);
}

TEST(Help, F1OnACriteriaFieldOpensThePageOfThatField) {
  testing_support::TempDir work{"inkpost-help-e2e"};
  std::unique_ptr<TmuxSession> s;
  ASSERT_TRUE(StartWithBundledData(work.Path(), s));
  ASSERT_TRUE(s->SendKeys({"a", "h"}));  // Address, Set How to search
  ASSERT_TRUE(s->WaitForSubstring("Enter FIRST name"));
  ASSERT_TRUE(s->SendKeys({"Tab", "Tab", "Tab"}));  // District
  ASSERT_TRUE(s->WaitForSubstring("DISTRICT number"));
  ASSERT_TRUE(s->SendKey("F1"));
  ASSERT_TRUE(s->WaitForSubstring(" Set Search Criteria "));
  EXPECT_TRUE(s->WaitForText(11, 12, "District: a two-digit House district number;")) << Dump(s->Capture());
  ASSERT_TRUE(s->SendKey("Escape"));
  ASSERT_TRUE(s->SendKeys({"Tab", "Tab", "Tab", "Tab"}));  // Committee 1
  ASSERT_TRUE(s->WaitForSubstring("select a committee"));
  ASSERT_TRUE(s->SendKey("F1"));
  EXPECT_TRUE(s->WaitForText(11, 12, "Committee 1 to 3:")) << Dump(s->Capture());
}

}  // namespace
}  // namespace e2e
