#include "database/settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "database/database_in_memory.h"

namespace {

using testing_support::Member;
using ui::kKeyEnter;
using ui::kKeyEsc;
using ui::kKeyF1;

class SettingsTest : public ::testing::Test, public DatabaseInMemory {};

TEST_F(SettingsTest, DatabaseChoiceCarriesTheLabelOnlyWhenBothFilesWereFound) {
  struct Case {
    bool members, committees;
    const char* shown;
  } cases[] = {{true, true, "Congressional 19"}, {true, false, "Congressional xx"}, {false, true, "Congressional xx"}};
  for (const Case& c : cases) {
    std::filesystem::remove(dir + "PASMEN.DAT");
    std::filesystem::remove(dir + "PASCOM.DAT");
    if (c.members) WriteMembers({Member("Ted", "Cruz", "TX", 'S', 'R')}, "19");
    if (c.committees) WriteCommittees({{"Senate Committee on Finance", 'S'}});
    // A fresh state in its place: it can be neither copied nor moved.
    std::destroy_at(&db);
    std::construct_at(&db);
    EXPECT_EQ(SetUpDatabase(), c.committees);
    EXPECT_EQ(DatabaseChoiceText(db, 1), c.shown) << c.members << c.committees;
  }
}

TEST_F(SettingsTest, DatabaseListShowsItsThreeChoicesAndKeepsTheOtherSettings) {
  SetUpDatabase();
  db.InfoKind = 3;
  db.PlaceKind = 6;
  backend.Script({ui::kKeyDown, kKeyEnter});
  SelectDatabase(crt, shell, db);
  EXPECT_EQ(db.DatabaseKind, 2);
  EXPECT_EQ(db.InfoKind, 3);
  EXPECT_EQ(db.PlaceKind, 6);
  // Rows 5 to 9: the frame, three entries, the frame.
  EXPECT_EQ(RowAtWait(0, 5).substr(3, 23).find(" Select one "), 5u);
  EXPECT_EQ(RowAtWait(0, 6).substr(4, 16), "Congressional xx");
  EXPECT_EQ(RowAtWait(0, 7).substr(4, 16), "Fortune 500     ");
  EXPECT_EQ(RowAtWait(0, 8).substr(4, 16), "Personal        ");
  backend.Script(kKeyEsc);
  SelectDatabase(crt, shell, db);
  EXPECT_EQ(db.DatabaseKind, 2);
}

TEST_F(SettingsTest, InformationListShrinksToItsFourEntriesAndNeedsTheCongressionalDatabase) {
  SetUpDatabase();
  const std::string before = Row(13);
  backend.Script({ui::kKeyEnd, kKeyEnter});
  SelectInformation(crt, shell, db);
  EXPECT_EQ(db.InfoKind, 4);
  EXPECT_EQ(static_cast<uint8_t>(RowAtWait(0, 12)[2]), 0xD4);  // the bottom frame on row 12
  EXPECT_EQ(RowAtWait(0, 13), before);
  EXPECT_EQ(RowAtWait(0, 8).substr(3, 28), "Name & Home Address         ");

  db.DatabaseKind = 3;
  SelectInformation(crt, shell, db);  // nothing shown, no key read
  EXPECT_EQ(db.InfoKind, 4);
  EXPECT_EQ(backend.ScriptLeft(), 0u);
}

TEST_F(SettingsTest, PlacementLetterSearchCyclesThroughTheEntriesStartingWithP) {
  struct Case {
    const char* keys;
    uint16_t kind;
  } cases[] = {{"p", 5}, {"pp", 6}, {"ppp", 7}, {"pppp", 5}, {"q", 1}, {"P", 5}};
  for (const Case& c : cases) {
    SetUpDatabase();
    backend.ScriptText(c.keys);
    backend.Script(kKeyEnter);
    // 6 and 7 ask for a file name: take the default.
    if (c.kind == 6 || c.kind == 7) backend.Script(kKeyEnter);
    SelectPlacement(crt, shell, db);
    EXPECT_EQ(db.PlaceKind, c.kind) << c.keys;
  }
}

TEST_F(SettingsTest, PlacementInFileAsksTheOutputNameAndAShortNameFallsBackToTheLetter) {
  SetUpDatabase();
  backend.Script({ui::kKeyDown, kKeyEnter});
  backend.ScriptText("out.txt");
  backend.Script(kKeyEnter);
  SelectPlacement(crt, shell, db);
  EXPECT_EQ(db.PlaceKind, 2);
  EXPECT_EQ(db.OutputFileName, "out.txt");
  // The prompt showed the old name first.
  bool saw_default = false;
  for (const auto& s : backend.ShownAtWaits())
    for (int r = 1; r <= 25; ++r) saw_default |= s.RowText(r).find("IPINFO.DAT") != std::string::npos;
  EXPECT_TRUE(saw_default);

  backend.Script({kKeyEnter, 0x1519 /* Ctrl-Y */, kKeyEnter});
  SelectPlacement(crt, shell, db);
  EXPECT_EQ(db.PlaceKind, 1);
  EXPECT_EQ(db.OutputFileName, "");
}

TEST_F(SettingsTest, EscapedNamePromptKeepsTheKindAndTheOldMergeName) {
  SetUpDatabase();
  backend.Script({ui::kKeyEnd, kKeyEnter, kKeyEsc});
  SelectPlacement(crt, shell, db);
  EXPECT_EQ(db.PlaceKind, 7);
  EXPECT_EQ(db.MergeFileName, "WP2ND.ASC");
  backend.Script({ui::kKeyHome, ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, kKeyEnter});
  SelectPlacement(crt, shell, db);  // Print all asks nothing
  EXPECT_EQ(db.PlaceKind, 5);
  backend.Script(kKeyEsc);
  SelectPlacement(crt, shell, db);
  EXPECT_EQ(db.PlaceKind, 5);
}

TEST_F(SettingsTest, HelpInTheListsShowsTheTopicOfTheHighlightedEntry) {
  SetUpDatabase();
  backend.Script({ui::kKeyEnd, kKeyF1, kKeyEsc});
  SelectDatabase(crt, shell, db);
  backend.Script({ui::kKeyEnd, kKeyF1, kKeyEsc});
  SelectPlacement(crt, shell, db);
  backend.Script({kKeyF1, kKeyEsc});
  SelectInformation(crt, shell, db);
  EXPECT_EQ(topics_shown, (std::vector<uint16_t>{23, 30}));
}

}  // namespace
