#include "database/criteria_screen.h"

#include <gtest/gtest.h>

#include "database/database_in_memory.h"

namespace {

using testing_support::Member;
using ui::kKeyEnter;
using ui::kKeyEsc;
using ui::kKeyF2;
using ui::kKeyTab;

constexpr ui::KeyCode kCtrlJ = 0x240A;
constexpr ui::KeyCode kCtrlY = 0x1519;

class CriteriaScreenTest : public ::testing::Test, public DatabaseInMemory {
 protected:
  void SetUp() override {
    WriteMembers({Member("Ted", "Cruz", "TX", 'S', 'R')});
    WriteCommittees({{"Senate Committee on Agriculture", 'S'},
                     {"Senate Committee on Appropriations", 'S'},
                     {"House Committee on Rules", 'H'}});
    ASSERT_TRUE(SetUpDatabase());
  }
  // Opens the screen on the keys given, which must leave it.
  void Edit(std::initializer_list<ui::KeyCode> keys) {
    backend.Script(keys);
    EditSearchCriteria(crt, shell, db);
  }
  // Every text shown on row 21 at a wait for a key.
  bool PromptRowShowed(const std::string& text) const {
    for (const auto& s : backend.ShownAtWaits())
      if (s.RowText(21).find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(CriteriaScreenTest, FirstOpeningShowsTheStartingValuesInTheFramedWindow) {
  Edit({kKeyEsc});
  const ui::Screen& s = backend.ShownAtWaits().at(0);
  EXPECT_NE(s.RowText(6).find(" Enter the search criteria for the database "), std::string::npos);
  EXPECT_EQ(s.RowText(7).substr(12, 10), "First Name");
  EXPECT_EQ(s.RowText(9).substr(17, 9), "State  NU");
  EXPECT_EQ(s.RowText(11).substr(24, 10), "Not Used  ");
  EXPECT_EQ(s.RowText(12).substr(24, 8), "Not Used");
  EXPECT_EQ(s.RowText(14).substr(1, 24), " Committee 1:  Not Used ");
  EXPECT_EQ(s.RowText(15).substr(1, 78), std::string(78, ' '));
  EXPECT_NE(s.RowText(21).find("Enter FIRST name - case of type is insignificant."), std::string::npos);
  // The window is gone afterwards.
  EXPECT_EQ(Row(6).find("Enter the search"), std::string::npos);
}

TEST_F(CriteriaScreenTest, StateEntryRules) {
  struct Case {
    const char* typed;
    const char* message;  // nullptr: accepted
    const char* state;
  } cases[] = {
      {"tx", nullptr, "TX"},
      {"NU", nullptr, "NU"},
      {"xy", "Not a valid abbreviation for a state.", "NU"},
      {"t ", "Partial entries not allowed here.", "NU"},
  };
  for (const Case& c : cases) {
    db.Criteria.State = "NU";
    db.Entry.current = 2;
    backend.ScriptText(c.typed);
    if (c.message != nullptr) {
      backend.Script({ui::kKeyEnter /* the key the message waits for */, kKeyEsc});
    } else {
      backend.Script({kKeyEsc});
    }
    EditSearchCriteria(crt, shell, db);
    EXPECT_EQ(db.Criteria.State, c.state) << c.typed;
    if (c.message != nullptr) {
      EXPECT_TRUE(PromptRowShowed(std::string(c.message) + " Press any key...")) << c.typed;
    } else {
      EXPECT_EQ(db.Entry.current, 3) << c.typed;  // on to the district by itself
    }
  }
}

TEST_F(CriteriaScreenTest, EmptiedStateIsRefusedAndEscKeepsTheOldValue) {
  db.Entry.current = 2;
  Edit({kCtrlY, kKeyEnter, kKeyEnter, kKeyEsc});
  EXPECT_TRUE(PromptRowShowed("Not a valid abbreviation for a state."));
  EXPECT_EQ(db.Criteria.State, "NU");
}

TEST_F(CriteriaScreenTest, StateListOpensOverAnUnfinishedEntryAndWhereItWasLeft) {
  db.Entry.current = 2;
  backend.ScriptText("t");
  backend.Script(kKeyF2);
  // The list starts at AK; t finds TN, again TX.
  backend.ScriptText("tt");
  backend.Script({kKeyEnter, kKeyEsc});
  EditSearchCriteria(crt, shell, db);
  EXPECT_EQ(db.Criteria.State, "TX");
  EXPECT_EQ(db.StateChoice, 47);

  // Esc in the list: the entry stays as stored when the list opened.
  backend.ScriptText("x");
  backend.Script({kKeyF2, ui::kKeyDown, kKeyEsc, kKeyEsc});
  EditSearchCriteria(crt, shell, db);
  EXPECT_EQ(db.Criteria.State, "X");
  EXPECT_EQ(db.StateChoice, 48);
}

TEST_F(CriteriaScreenTest, DistrictMustBeANumber) {
  db.Entry.current = 3;
  Edit({kCtrlY, kKeyEnter, kKeyEnter, kKeyEsc});
  EXPECT_TRUE(PromptRowShowed("Invalid number format."));
  db.Entry.current = 3;
  backend.ScriptText("12");
  Edit({kKeyEsc});
  EXPECT_EQ(db.Criteria.District, 12);
}

TEST_F(CriteriaScreenTest, ChoicesStepForwardAndBack) {
  db.Entry.current = 4;
  backend.ScriptText(" ");   // party: Republican
  backend.Script(kKeyTab);
  backend.ScriptText("-");   // job: House
  backend.Script(kKeyTab);
  backend.ScriptText("++");  // married: Married
  Edit({kCtrlJ});
  EXPECT_EQ(db.Criteria.Party, 1);
  EXPECT_EQ(db.Criteria.Job, 2);
  EXPECT_EQ(db.Criteria.Married, 2);
}

TEST_F(CriteriaScreenTest, CommitteesThroughTheSpaceBarAndF2) {
  db.Entry.current = 7;
  // Space on an unused committee opens the list at its first entry.
  backend.ScriptText(" ");
  backend.Script({ui::kKeyDown, kKeyEnter, kCtrlJ});
  EditSearchCriteria(crt, shell, db);
  EXPECT_EQ(db.Criteria.Committees[0], 1);
  EXPECT_EQ(db.Criteria.CommitteeUsed[0], 1);
  EXPECT_EQ(backend.ShownAtWaits().back().RowText(15).substr(1, 34), "Senate Committee on Appropriations");

  // F2 opens the list at the committee in use; another choice replaces it.
  backend.Script({kKeyF2, ui::kKeyDown, kKeyEnter, kCtrlJ});
  EditSearchCriteria(crt, shell, db);
  EXPECT_EQ(db.Criteria.Committees[0], 2);

  // The space bar clears a used committee at once.
  backend.ScriptText(" ");
  backend.Script(kCtrlJ);
  EditSearchCriteria(crt, shell, db);
  EXPECT_EQ(db.Criteria.Committees[0], kNoCommittee);
  EXPECT_EQ(db.Criteria.CommitteeUsed[0], 0);
  EXPECT_EQ(backend.ShownAtWaits().back().RowText(15).substr(1, 78), std::string(78, ' '));

  // Esc in the list keeps "Not Used".
  backend.ScriptText(" ");
  backend.Script({kKeyEsc, kCtrlJ});
  EditSearchCriteria(crt, shell, db);
  EXPECT_EQ(db.Criteria.CommitteeUsed[0], 0);
}

TEST_F(CriteriaScreenTest, EscapingACommitteeFieldGivesBackMarkAndNumberTogether) {
  db.Entry.current = 8;
  backend.ScriptText(" ");
  backend.Script({kKeyEnter, kKeyEsc});  // picked, then the field escaped
  EditSearchCriteria(crt, shell, db);
  EXPECT_EQ(db.Criteria.CommitteeUsed[1], 0);
  EXPECT_EQ(db.Criteria.Committees[1], kNoCommittee);

  db.Criteria.CommitteeUsed[1] = 1;
  db.Criteria.Committees[1] = 2;
  backend.ScriptText(" ");
  backend.Script(kKeyEsc);  // cleared, then the field escaped
  EditSearchCriteria(crt, shell, db);
  EXPECT_EQ(db.Criteria.CommitteeUsed[1], 1);
  EXPECT_EQ(db.Criteria.Committees[1], 2);
}

TEST_F(CriteriaScreenTest, TabWrapsAndTheNextOpeningStartsWhereTheLastEnded) {
  Edit({ui::kKeyShiftTab, kKeyEsc});
  EXPECT_EQ(db.Entry.current, 9);
  Edit({kKeyTab, kKeyTab, kKeyTab, kKeyTab, kKeyEsc});
  EXPECT_EQ(db.Entry.current, 3);
}

TEST_F(CriteriaScreenTest, F2ElsewhereDoesNothingAndSpaceIsTypedInANameField) {
  backend.ScriptText("a b");
  backend.Script({kKeyF2, kKeyEsc});
  EditSearchCriteria(crt, shell, db);
  EXPECT_EQ(db.Criteria.FirstName, "a b");
}

TEST_F(CriteriaScreenTest, HelpShowsTheFieldsTopicsAndTheStateListsTopic) {
  // First name 1, last name 1, state 4, district 5, party none; the state list 4.
  Edit({ui::kKeyF1, kKeyTab, ui::kKeyF1, kKeyTab, ui::kKeyF1, kKeyF2, ui::kKeyF1, kKeyEsc, kKeyTab, ui::kKeyF1,
        kKeyTab, ui::kKeyF1, kKeyEsc});
  EXPECT_EQ(topics_shown, (std::vector<uint16_t>{1, 1, 4, 4, 5}));
}

TEST(CheckStateEntry, Table) {
  struct Case {
    const char* entry;
    ui::EntryExit how;
    bool accepted;
    uint8_t code;
  } cases[] = {
      {"TX", ui::EntryExit::Done, true, 0},  {"tx", ui::EntryExit::Done, true, 0},
      {"NU", ui::EntryExit::Done, true, 0},  {"XY", ui::EntryExit::Done, false, 10},
      {"  ", ui::EntryExit::Done, false, 10}, {"T ", ui::EntryExit::Done, false, 8},
      {" T", ui::EntryExit::Done, false, 10}, {"T ", ui::EntryExit::Command, true, 0},
      {"WY", ui::EntryExit::Done, true, 0},  {"AK", ui::EntryExit::PageDown, true, 0},
  };
  for (const Case& c : cases) {
    uint8_t code = 0;
    std::string message;
    EXPECT_EQ(CheckStateEntry(c.entry, c.how, code, message), c.accepted) << c.entry;
    EXPECT_EQ(code, c.code) << c.entry;
  }
}

}  // namespace
