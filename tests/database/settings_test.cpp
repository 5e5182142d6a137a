/*
 * Drives the database setup and the three selection lists with scripted keys, then checks the
 * kinds and file names left in Db and the screen as it stood at each key wait. Keys have to be
 * queued before a list is called, because the list reads them until it closes. Choices persist in
 * Db from one call to the next within a test, and several tests build on that.
 */
#include "database/settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "database/database_in_memory.h"

namespace {

using testing_support::Member;
using ui::kKeyEnter;
using ui::kKeyEsc;
using ui::kKeyF1;

// GoogleTest builds a new fixture for each test, so files and settings carry over between calls
// inside a test but not between tests.
class SettingsTest : public ::testing::Test, public DatabaseInMemory {};

TEST_F(SettingsTest, DatabaseChoiceCarriesTheLabelOnlyWhenBothFilesWereFound) {
  struct Case {
    bool Members, Committees;
    const char* Shown;
  } cases[] = {{true, true, "Congressional 19"}, {true, false, "Congressional xx"}, {false, true, "Congressional xx"}};
  for (const Case& c : cases) {
    // Both files go first, or a case without one of them would still find the file the previous
    // case wrote.
    std::filesystem::remove(Dir + "PASMEN.DAT");
    std::filesystem::remove(Dir + "PASCOM.DAT");
    if (c.Members) WriteMembers({Member("Ted", "Cruz", "TX", 'S', 'R')}, "19");
    if (c.Committees) WriteCommittees({{"Senate Committee on Finance", 'S'}});
    // A fresh state in its place: it can be neither copied nor moved.
    std::destroy_at(&Db);
    // Must directly follow the destroy: the code below uses Db again, and the fixture destroys it
    // once more at the end.
    std::construct_at(&Db);
    // The result follows the committee file alone, while the label needs both: with members but no
    // committees it is false and the text ends in "xx".
    EXPECT_EQ(SetUpDatabase(), c.Committees);
    EXPECT_EQ(DatabaseChoiceText(Db, 1), c.Shown) << c.Members << c.Committees;
  }
}

TEST_F(SettingsTest, DatabaseListShowsItsThreeChoicesAndKeepsTheOtherSettings) {
  SetUpDatabase();
  Db.InfoKind = 3;
  Db.PlaceKind = 6;
  Backend.Script({ui::kKeyDown, kKeyEnter});
  SelectDatabase(Crt, Shell, Db);
  EXPECT_EQ(Db.DatabaseKind, 2);
  EXPECT_EQ(Db.InfoKind, 3);
  EXPECT_EQ(Db.PlaceKind, 6);
  // Rows 5 to 9: the frame, three entries, the frame.
  EXPECT_EQ(RowAtWait(0, 5).substr(3, 23).find(" Select one "), 5u);
  EXPECT_EQ(RowAtWait(0, 6).substr(4, 16), "Congressional xx");
  EXPECT_EQ(RowAtWait(0, 7).substr(4, 16), "Fortune 500     ");
  EXPECT_EQ(RowAtWait(0, 8).substr(4, 16), "Personal        ");
  Backend.Script(kKeyEsc);
  SelectDatabase(Crt, Shell, Db);
  EXPECT_EQ(Db.DatabaseKind, 2);
}

TEST_F(SettingsTest, InformationListShrinksToItsFourEntriesAndNeedsTheCongressionalDatabase) {
  SetUpDatabase();
  // Row 13 lies just below the list's bottom frame, so it has to look the same while the list is
  // open.
  const std::string before = Row(13);
  Backend.Script({ui::kKeyEnd, kKeyEnter});
  SelectInformation(Crt, Shell, Db);
  EXPECT_EQ(Db.InfoKind, 4);
  EXPECT_EQ(static_cast<uint8_t>(RowAtWait(0, 12)[2]), 0xD4);  // the bottom frame on row 12
  EXPECT_EQ(RowAtWait(0, 13), before);
  EXPECT_EQ(RowAtWait(0, 8).substr(3, 28), "Name & Home Address         ");

  Db.DatabaseKind = 3;
  SelectInformation(Crt, Shell, Db);  // nothing shown, no key read
  EXPECT_EQ(Db.InfoKind, 4);
  EXPECT_EQ(Backend.ScriptLeft(), 0u);
}

TEST_F(SettingsTest, PlacementLetterSearchCyclesThroughTheEntriesStartingWithP) {
  struct Case {
    const char* Keys;
    uint16_t Kind;
  } cases[] = {{"p", 5}, {"pp", 6}, {"ppp", 7}, {"pppp", 5}, {"q", 1}, {"P", 5}};
  for (const Case& c : cases) {
    // Puts the kind back to 1; otherwise the list would open on the entry the previous case chose.
    SetUpDatabase();
    Backend.ScriptText(c.Keys);
    Backend.Script(kKeyEnter);
    // 6 and 7 ask for a file name: take the default.
    if (c.Kind == 6 || c.Kind == 7) Backend.Script(kKeyEnter);
    SelectPlacement(Crt, Shell, Db);
    EXPECT_EQ(Db.PlaceKind, c.Kind) << c.Keys;
  }
}

TEST_F(SettingsTest, PlacementInFileAsksTheOutputNameAndAShortNameFallsBackToTheLetter) {
  SetUpDatabase();
  Backend.Script({ui::kKeyDown, kKeyEnter});
  Backend.ScriptText("out.txt");
  Backend.Script(kKeyEnter);
  SelectPlacement(Crt, Shell, Db);
  EXPECT_EQ(Db.PlaceKind, 2);
  EXPECT_EQ(Db.OutputFileName, "out.txt");
  // The prompt showed the old name first.
  bool saw_default = false;
  for (const auto& s : Backend.ShownAtWaits())
    for (int r = 1; r <= 25; ++r) saw_default |= s.RowText(r).find("IPINFO.DAT") != std::string::npos;
  EXPECT_TRUE(saw_default);

  // The list opens on entry 2 from the first call, so Enter takes it again. Ctrl-Y empties the
  // name, and accepting an empty name drops the kind back to 1.
  Backend.Script({kKeyEnter, 0x1519 /* Ctrl-Y */, kKeyEnter});
  SelectPlacement(Crt, Shell, Db);
  EXPECT_EQ(Db.PlaceKind, 1);
  EXPECT_EQ(Db.OutputFileName, "");
}

TEST_F(SettingsTest, EscapedNamePromptKeepsTheKindAndTheOldMergeName) {
  SetUpDatabase();
  Backend.Script({ui::kKeyEnd, kKeyEnter, kKeyEsc});
  SelectPlacement(Crt, Shell, Db);
  EXPECT_EQ(Db.PlaceKind, 7);
  EXPECT_EQ(Db.MergeFileName, "WP2ND.ASC");
  // The list opens on 7, so Home and four Downs are needed to reach entry 5.
  Backend.Script({ui::kKeyHome, ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, kKeyEnter});
  SelectPlacement(Crt, Shell, Db);  // Print all asks nothing
  EXPECT_EQ(Db.PlaceKind, 5);
  Backend.Script(kKeyEsc);
  SelectPlacement(Crt, Shell, Db);
  EXPECT_EQ(Db.PlaceKind, 5);
}

TEST_F(SettingsTest, HelpInTheListsShowsTheTopicOfTheHighlightedEntry) {
  SetUpDatabase();
  Backend.Script({ui::kKeyEnd, kKeyF1, kKeyEsc});
  SelectDatabase(Crt, Shell, Db);
  Backend.Script({ui::kKeyEnd, kKeyF1, kKeyEsc});
  SelectPlacement(Crt, Shell, Db);
  Backend.Script({kKeyF1, kKeyEsc});
  SelectInformation(Crt, Shell, Db);
  // Three lists get F1 but two topics are recorded: the information list adds none.
  EXPECT_EQ(TopicsShown, (std::vector<uint16_t>{23, 30}));
}

}  // namespace
