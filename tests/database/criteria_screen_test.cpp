#include "database/criteria_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/database_in_memory.h"
#include "shell/help_open.h"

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
    Backend.Script(keys);
    EditSearchCriteria(Crt, Shell, Db);
  }
  // Every text shown on row 21 at a wait for a key.
  bool PromptRowShowed(const std::string& text) const {
    for (const auto& s : Backend.ShownAtWaits())
      if (s.RowText(21).find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(CriteriaScreenTest, FirstOpeningShowsTheStartingValuesInTheFramedWindow) {
  Edit({kKeyEsc});
  const ui::Screen& s = Backend.ShownAtWaits().at(0);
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
    const char* Typed;
    const char* Message;  // nullptr: accepted
    const char* State;
  } cases[] = {
      {"tx", nullptr, "TX"},
      {"NU", nullptr, "NU"},
      {"xy", "Not a valid abbreviation for a state.", "NU"},
      {"t ", "Partial entries not allowed here.", "NU"},
  };
  for (const Case& c : cases) {
    Db.Criteria.State = "NU";
    Db.Entry.Current = 2;
    Backend.ScriptText(c.Typed);
    if (c.Message != nullptr) {
      Backend.Script({ui::kKeyEnter /* the key the message waits for */, kKeyEsc});
    } else {
      Backend.Script({kKeyEsc});
    }
    EditSearchCriteria(Crt, Shell, Db);
    EXPECT_EQ(Db.Criteria.State, c.State) << c.Typed;
    if (c.Message != nullptr) {
      EXPECT_TRUE(PromptRowShowed(std::string(c.Message) + " Press any key...")) << c.Typed;
    } else {
      EXPECT_EQ(Db.Entry.Current, 3) << c.Typed;  // on to the district by itself
    }
  }
}

TEST_F(CriteriaScreenTest, EmptiedStateIsRefusedAndEscKeepsTheOldValue) {
  Db.Entry.Current = 2;
  Edit({kCtrlY, kKeyEnter, kKeyEnter, kKeyEsc});
  EXPECT_TRUE(PromptRowShowed("Not a valid abbreviation for a state."));
  EXPECT_EQ(Db.Criteria.State, "NU");
}

TEST_F(CriteriaScreenTest, StateListOpensOverAnUnfinishedEntryAndWhereItWasLeft) {
  Db.Entry.Current = 2;
  Backend.ScriptText("t");
  Backend.Script(kKeyF2);
  // The list starts at AK; t finds TN, again TX.
  Backend.ScriptText("tt");
  Backend.Script({kKeyEnter, kKeyEsc});
  EditSearchCriteria(Crt, Shell, Db);
  EXPECT_EQ(Db.Criteria.State, "TX");
  EXPECT_EQ(Db.StateChoice, 48);

  // Esc in the list: the entry stays as stored when the list opened.
  Backend.ScriptText("x");
  Backend.Script({kKeyF2, ui::kKeyDown, kKeyEsc, kKeyEsc});
  EditSearchCriteria(Crt, Shell, Db);
  EXPECT_EQ(Db.Criteria.State, "X");
  EXPECT_EQ(Db.StateChoice, 49);
}

TEST(StateTable, InAlphabeticalOrderWithinAnEntryAndNotUsedLast) {
  for (int i = 0; i < kStateCount; ++i) {
    const std::string entry = kStateTable[i];
    EXPECT_LE(entry.size(), 19u) << entry;
    EXPECT_EQ(entry[2], ' ') << entry;
    if (i > 0 && i + 1 < kStateCount) {
      EXPECT_LT(std::string(kStateTable[i - 1]), entry);
    }
  }
  EXPECT_STREQ(kStateTable[kStateCount - 1], "NU Not Used");
  const std::vector<std::string> around_mp(kStateTable + 26, kStateTable + 29);
  EXPECT_EQ(around_mp, (std::vector<std::string>{"MO Missouri", "MP Northern Mariana", "MS Mississippi"}));
  EXPECT_STREQ(kStateTable[20], "LA Louisiana");
}

TEST(StateHasSenators, TheFiftyStatesOnly) {
  int states = 0;
  for (const char* entry : kStateTable) states += StateHasSenators(std::string_view(entry, 2)) ? 1 : 0;
  EXPECT_EQ(states, 50);
  for (const char* no : {"AS", "DC", "GU", "MP", "PR", "VI", "NU", "XX", "", "T"})
    EXPECT_FALSE(StateHasSenators(no)) << no;
  for (const char* yes : {"AK", "TX", "WY", "LA", "MS"}) EXPECT_TRUE(StateHasSenators(yes)) << yes;
}

TEST_F(CriteriaScreenTest, StateListHoldsMpAndScrollsToTheLastEntry) {
  Db.Entry.Current = 2;
  // Home shows the first rows; End scrolls to the last, where NU is.
  Edit({kKeyF2, ui::kKeyHome, ui::kKeyEnd, kKeyEnter, kKeyEsc});
  const auto& waits = Backend.ShownAtWaits();
  ASSERT_GE(waits.size(), 4u);
  const auto shows = [](const ui::Screen& s, const std::string& text) {
    for (int row = 7; row <= 19; ++row)
      if (s.RowText(row).find(text) != std::string::npos) return true;
    return false;
  };
  // Three columns of 19 (the list fills them down), 11 rows at a time.
  EXPECT_TRUE(shows(waits[1], "AK Alaska            KY Kentucky          OH Ohio"));
  EXPECT_TRUE(shows(waits[1], "DC Dist of Columbia  MP Northern Mariana  TN Tennessee"));
  EXPECT_FALSE(shows(waits[1], "NU Not Used"));
  EXPECT_TRUE(shows(waits[3], "KS Kansas            NY New York          NU Not Used"));
  // Nothing is written past the list's frame.
  for (int row = 7; row <= 19; ++row) {
    EXPECT_EQ(waits[3].RowText(row).substr(0, 7), waits[0].RowText(row).substr(0, 7)) << row;
    EXPECT_EQ(waits[3].RowText(row).substr(73), waits[0].RowText(row).substr(73)) << row;
  }
  EXPECT_EQ(Db.Criteria.State, "NU");
  EXPECT_EQ(Db.StateChoice, kStateCount);

  Db.Entry.Current = 2;
  Backend.Script(kKeyF2);
  Backend.ScriptText("mmmmmmm");  // MA MD ME MI MN MO MP
  Edit({kKeyEnter, kKeyEsc});
  EXPECT_EQ(Db.Criteria.State, "MP");
  // At the Enter that chose it, the list showed it.
  const auto& shown = Backend.ShownAtWaits();
  EXPECT_TRUE(shows(shown[shown.size() - 2], "MP Northern Mariana"));
}

TEST_F(CriteriaScreenTest, DistrictMustBeANumber) {
  Db.Entry.Current = 3;
  Edit({kCtrlY, kKeyEnter, kKeyEnter, kKeyEsc});
  EXPECT_TRUE(PromptRowShowed("Invalid number format."));
  Db.Entry.Current = 3;
  Backend.ScriptText("12");
  Edit({kKeyEsc});
  EXPECT_EQ(Db.Criteria.District, 12);
}

TEST_F(CriteriaScreenTest, ChoicesStepForwardAndBack) {
  Db.Entry.Current = 4;
  Backend.ScriptText(" ");  // party: Republican
  Backend.Script(kKeyTab);
  Backend.ScriptText("-");  // job: House
  Backend.Script(kKeyTab);
  Backend.ScriptText("++");  // married: Married
  Edit({kCtrlJ});
  EXPECT_EQ(Db.Criteria.Party, 1);
  EXPECT_EQ(Db.Criteria.Job, 2);
  EXPECT_EQ(Db.Criteria.Married, 2);
}

TEST_F(CriteriaScreenTest, CommitteesThroughTheSpaceBarAndF2) {
  Db.Entry.Current = 7;
  // Space on an unused committee opens the list at its first entry.
  Backend.ScriptText(" ");
  Backend.Script({ui::kKeyDown, kKeyEnter, kCtrlJ});
  EditSearchCriteria(Crt, Shell, Db);
  EXPECT_EQ(Db.Criteria.Committees[0], 1);
  EXPECT_EQ(Db.Criteria.CommitteeUsed[0], 1);
  EXPECT_EQ(Backend.ShownAtWaits().back().RowText(15).substr(1, 34), "Senate Committee on Appropriations");

  // F2 opens the list at the committee in use; another choice replaces it.
  Backend.Script({kKeyF2, ui::kKeyDown, kKeyEnter, kCtrlJ});
  EditSearchCriteria(Crt, Shell, Db);
  EXPECT_EQ(Db.Criteria.Committees[0], 2);

  // The space bar clears a used committee at once.
  Backend.ScriptText(" ");
  Backend.Script(kCtrlJ);
  EditSearchCriteria(Crt, Shell, Db);
  EXPECT_EQ(Db.Criteria.Committees[0], kNoCommittee);
  EXPECT_EQ(Db.Criteria.CommitteeUsed[0], 0);
  EXPECT_EQ(Backend.ShownAtWaits().back().RowText(15).substr(1, 78), std::string(78, ' '));

  // Esc in the list keeps "Not Used".
  Backend.ScriptText(" ");
  Backend.Script({kKeyEsc, kCtrlJ});
  EditSearchCriteria(Crt, Shell, Db);
  EXPECT_EQ(Db.Criteria.CommitteeUsed[0], 0);
}

TEST_F(CriteriaScreenTest, EscapingACommitteeFieldGivesBackMarkAndNumberTogether) {
  Db.Entry.Current = 8;
  Backend.ScriptText(" ");
  Backend.Script({kKeyEnter, kKeyEsc});  // picked, then the field escaped
  EditSearchCriteria(Crt, Shell, Db);
  EXPECT_EQ(Db.Criteria.CommitteeUsed[1], 0);
  EXPECT_EQ(Db.Criteria.Committees[1], kNoCommittee);

  Db.Criteria.CommitteeUsed[1] = 1;
  Db.Criteria.Committees[1] = 2;
  Backend.ScriptText(" ");
  Backend.Script(kKeyEsc);  // cleared, then the field escaped
  EditSearchCriteria(Crt, Shell, Db);
  EXPECT_EQ(Db.Criteria.CommitteeUsed[1], 1);
  EXPECT_EQ(Db.Criteria.Committees[1], 2);
}

TEST_F(CriteriaScreenTest, TabWrapsAndTheNextOpeningStartsWhereTheLastEnded) {
  Edit({ui::kKeyShiftTab, kKeyEsc});
  EXPECT_EQ(Db.Entry.Current, 9);
  Edit({kKeyTab, kKeyTab, kKeyTab, kKeyTab, kKeyEsc});
  EXPECT_EQ(Db.Entry.Current, 3);
}

TEST_F(CriteriaScreenTest, F2ElsewhereDoesNothingAndSpaceIsTypedInANameField) {
  Backend.ScriptText("a b");
  Backend.Script({kKeyF2, kKeyEsc});
  EditSearchCriteria(Crt, Shell, Db);
  EXPECT_EQ(Db.Criteria.FirstName, "a b");
}

TEST_F(CriteriaScreenTest, HelpShowsTheCriteriaTopicFromEachFieldsOwnPage) {
  // Every field and the state list: the criteria topic, led by the field's own text.
  Edit({ui::kKeyF1, kKeyTab,    ui::kKeyF1, kKeyTab,    ui::kKeyF1, kKeyF2,     ui::kKeyF1, kKeyEsc,
        kKeyTab,    ui::kKeyF1, kKeyTab,    ui::kKeyF1, kKeyTab,    ui::kKeyF1, kKeyTab,    ui::kKeyF1,
        kKeyTab,    ui::kKeyF1, kKeyTab,    ui::kKeyF1, kKeyTab,    ui::kKeyF1, kKeyEsc});
  EXPECT_EQ(TopicsShown, std::vector<uint16_t>(11, 3));
  EXPECT_EQ(HelpLeads, (std::vector<std::string>{"First Name", "First Name", "State", "State", "District", "Party",
                                                 "Party", "Party", "Committee", "Committee", "Committee"}));
}

// With the built-in help: the page each field's F1 opens starts with that
// field's own text, and so does the page of the lists its F2 or space opens.
TEST_F(CriteriaScreenTest, TheBuiltInHelpOpensAtTheFieldsOwnText) {
  ASSERT_EQ(OpenHelp(Shell), 0);
  struct Case {
    int Field;
    std::vector<ui::KeyCode> Keys;  // up to and with the F1
    std::string FirstLine;          // the help window's first line of text
  };
  const Case cases[] = {
      {0, {ui::kKeyF1}, "First Name, Last Name:"}, {1, {ui::kKeyF1}, "First Name, Last Name:"},
      {2, {ui::kKeyF1}, "State: the two-letter"},  {2, {kKeyF2, ui::kKeyF1}, "State: the two-letter"},
      {3, {ui::kKeyF1}, "District: a two-digit"},  {4, {ui::kKeyF1}, "Party (Republican"},
      {6, {ui::kKeyF1}, "Party (Republican"},      {7, {ui::kKeyF1}, "Committee 1 to 3:"},
      {9, {ui::kKeyF1}, "Committee 1 to 3:"},      {8, {ui::kKeySpace, ui::kKeyF1}, "Committee 1 to 3:"},
  };
  for (const Case& c : cases) {
    Db.Entry.Current = c.Field;
    for (ui::KeyCode k : c.Keys) Backend.Script(k);
    const size_t in_help = Backend.ShownAtWaits().size() + c.Keys.size();
    // Esc leaves help, Esc the list if one is open, Esc the screen.
    Backend.Script({kKeyEsc, kKeyEsc});
    if (c.Keys.size() > 1) Backend.Script(kKeyEsc);
    EditSearchCriteria(Crt, Shell, Db);
    ASSERT_GT(Backend.ShownAtWaits().size(), in_help) << c.Field;
    const ui::Screen& help = Backend.ShownAtWaits()[in_help];
    EXPECT_NE(help.RowText(10).find(" Set Search Criteria "), std::string::npos) << c.Field;
    EXPECT_EQ(help.RowText(11).substr(11, c.FirstLine.size()), c.FirstLine) << c.Field << ": " << help.RowText(11);
  }
  CloseHelp(Shell);
}

// F3 and the ZIP file in the current directory.
class FindByZipTest : public CriteriaScreenTest {
 protected:
  void SetUp() override {
    CriteriaScreenTest::SetUp();
    WriteZips({{"10001", "NY", 10},
               {"10001", "NY", 12},
               {"20001", "DC", 0},
               {"42223", "KY", 1},
               {"42223", "TN", 7},
               {"78701", "TX", 37},
               {"96950", "MP", 0},
               {"99501", "AK", 0},
               {"99999", "ZZ", 0}});
  }
  struct ZipRow {
    std::string Zip, State;
    uint8_t District;
  };
  void WriteZips(const std::vector<ZipRow>& rows) {
    std::string bytes;
    for (const ZipRow& r : rows) bytes += r.Zip + r.State + static_cast<char>(r.District);
    Temp.Write("PASZIP.DAT", bytes);
  }
  // F3, the ZIP and Enter; the keys after it must leave the screen.
  void FindZip(const std::string& zip, std::initializer_list<ui::KeyCode> then) {
    Backend.Script(ui::kKeyF3);
    Backend.ScriptText(zip);
    Backend.Script(kKeyEnter);
    Edit(then);
  }
  // The screen at the first wait since Mark() that shows text on a row.
  const ui::Screen* WaitShowing(int row, const std::string& text) const {
    const auto& waits = Backend.ShownAtWaits();
    for (size_t i = from_; i < waits.size(); ++i)
      if (waits[i].RowText(row).find(text) != std::string::npos) return &waits[i];
    return nullptr;
  }
  void Mark() { from_ = Backend.ShownAtWaits().size(); }
  // Row 10 from the mark on: blanks, or that F3's senators are included.
  static std::string MarkCell(const ui::Screen& s) { return s.RowText(10).substr(28, 10); }

 private:
  size_t from_ = 0;
};

TEST_F(FindByZipTest, RowTwentyNamesTheKeyAndF3OpensTheWindow) {
  Backend.Script(ui::kKeyF3);
  Edit({kKeyEsc, kKeyEsc});
  const ui::Screen& first = Backend.ShownAtWaits().at(0);
  EXPECT_EQ(first.RowText(20).substr(1, 39), " <F3> find your members by ZIP code    ");
  EXPECT_EQ(first.At(2, 20).Attr, Shell.WindowColor);
  EXPECT_EQ(first.At(36, 20).Attr, Shell.WindowColor);
  const ui::Screen& window = Backend.ShownAtWaits().at(1);
  EXPECT_EQ(window.RowText(10).substr(19, 41).find(" Find by ZIP code "), 11u);
  EXPECT_EQ(window.At(20, 10).Attr, 0x0E);  // frame
  EXPECT_EQ(window.At(31, 10).Attr, 0x02);  // title
  EXPECT_EQ(window.At(60, 12).Attr, 0x0E);
  EXPECT_EQ(window.RowText(11).substr(21, 10), "ZIP code: ");
  EXPECT_EQ(window.At(22, 11).Attr, 0x0F);
  EXPECT_EQ(window.RowText(13), first.RowText(13));  // nothing below it touched
  // Esc in the window: the window goes and nothing changes.
  EXPECT_EQ(Backend.ShownAtWaits().at(2).RowText(10), first.RowText(10));
  EXPECT_EQ(Db.Criteria.State, "NU");
}

TEST_F(FindByZipTest, OneDistrictSetsStateAndDistrictAndJobNotUsed) {
  Db.Criteria.Job = 2;
  Db.Criteria.Party = 2;
  Db.Criteria.LastName = "Doggett";
  FindZip("78701", {kKeyEnter /* the message's key */, kKeyEsc});
  EXPECT_EQ(Db.Criteria.State, "TX");
  EXPECT_EQ(Db.Criteria.District, 37);
  EXPECT_EQ(Db.Criteria.Job, 0);
  EXPECT_EQ(Db.Criteria.Party, 2);
  EXPECT_EQ(Db.Criteria.LastName, "Doggett");
  EXPECT_TRUE(Db.Criteria.WithSenators);
  const ui::Screen* told =
      WaitShowing(21, "ZIP 78701 is TX district 37; the search adds the senators. Press any key...");
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(MarkCell(*told), "+ senators");
  EXPECT_EQ(told->RowText(9).substr(24, 2), "TX");
  EXPECT_EQ(told->RowText(10).substr(24, 2), "37");
  EXPECT_EQ(told->RowText(12).substr(24, 8), "Not Used");
  EXPECT_EQ(told->RowText(11).substr(24, 10), "Democrat  ");
  EXPECT_EQ(Db.Entry.Current, 0);  // the edit went on where F3 was pressed
}

TEST_F(FindByZipTest, FoundZipsSayWhatTheSearchFindsAndWaitForOneKeyWithoutABeep) {
  struct Case {
    const char* Zip;
    const char* State;
    uint8_t District;
    bool Senators;
    const char* Message;
  } cases[] = {
      {"78701", "TX", 37, true, "ZIP 78701 is TX district 37; the search adds the senators. Press any key..."},
      {"99501", "AK", 0, true, "ZIP 99501 is AK at large; the search adds the senators. Press any key..."},
      // After a state with senators: the mark goes.
      {"20001", "DC", 0, false, "ZIP 20001 is DC at large. Press any key..."},
      {"96950", "MP", 0, false, "ZIP 96950 is MP at large. Press any key..."},
  };
  for (const Case& c : cases) {
    Mark();
    const size_t beeps = Backend.Beeps().size();
    Db.Entry.Current = 0;
    // One key ends the notice; Esc then leaves from the field F3 was pressed in.
    FindZip(c.Zip, {kKeyEnter, kKeyEsc});
    EXPECT_EQ(Db.Entry.Current, 0) << c.Zip;
    EXPECT_EQ(Db.Criteria.State, c.State) << c.Zip;
    EXPECT_EQ(Db.Criteria.District, c.District) << c.Zip;
    EXPECT_EQ(Db.Criteria.WithSenators, c.Senators) << c.Zip;
    EXPECT_EQ(Backend.Beeps().size(), beeps) << c.Zip;
    const ui::Screen* told = WaitShowing(21, c.Message);
    ASSERT_NE(told, nullptr) << c.Zip;
    EXPECT_EQ(MarkCell(*told), c.Senators ? "+ senators" : "          ") << c.Zip;
    EXPECT_EQ(told->At(29, 10).Attr, Shell.WindowColor) << c.Zip;
    EXPECT_EQ(told->RowText(20).substr(1, 39), " <F3> find your members by ZIP code    ") << c.Zip;
    // Named: senators only where the state has them.
    EXPECT_EQ(told->RowText(21).find("senator") != std::string::npos, c.Senators) << c.Zip;
  }
}

TEST_F(FindByZipTest, ChangingTheStateOrTheDistrictEndsTheSenators) {
  using Keys = std::vector<ui::KeyCode>;
  const Keys to_state{kKeyTab, kKeyTab}, to_district{kKeyTab, kKeyTab, kKeyTab};
  // From the first field once the notice has gone: keys, text, keys that leave the screen.
  struct Case {
    const char* What;
    Keys Before;
    const char* Text;
    Keys After;
    bool Kept;
  } cases[] = {
      {"another district", to_district, "5", {kKeyTab, kCtrlJ}, false},
      {"another district, Ctrl-J in the field", to_district, "5", {kCtrlJ}, false},
      {"another state typed", to_state, "ok", {kCtrlJ}, false},
      {"another state from the list", {kKeyTab, kKeyTab, kKeyF2}, "o", {kKeyEnter, kCtrlJ}, false},
      {"a district typed, then Esc", to_district, "5", {kKeyEsc}, true},
      {"the job stepped", {kKeyTab, kKeyTab, kKeyTab, kKeyTab, kKeyTab}, " ", {kCtrlJ}, true},
      {"a name typed", {}, "lloyd", {kCtrlJ}, true},
  };
  for (const Case& c : cases) {
    Db.Criteria = SearchCriteria{};
    Db.Entry.Current = 0;
    Backend.Script(ui::kKeyF3);
    Backend.ScriptText("78701");
    Backend.Script({kKeyEnter, kKeyEnter});
    for (ui::KeyCode key : c.Before) Backend.Script(key);
    Backend.ScriptText(c.Text);
    for (ui::KeyCode key : c.After) Backend.Script(key);
    EditSearchCriteria(Crt, Shell, Db);
    EXPECT_EQ(Db.Criteria.WithSenators, c.Kept) << c.What;
    // Opened again, the screen shows it as it stands.
    Mark();
    Edit({kKeyEsc});
    const ui::Screen* again = WaitShowing(20, "<F3> find your members");
    ASSERT_NE(again, nullptr) << c.What;
    EXPECT_EQ(MarkCell(*again), c.Kept ? "+ senators" : "          ") << c.What;
  }

  // The mark goes as soon as the district is left, and changing it back
  // does not bring the senators back.
  Db.Entry.Current = 0;
  Backend.Script(ui::kKeyF3);
  Backend.ScriptText("78701");
  Backend.Script({kKeyEnter, kKeyEnter, kKeyTab, kKeyTab, kKeyTab});
  Backend.ScriptText("5");
  Backend.Script(kKeyTab);
  Backend.Script(ui::kKeyShiftTab);
  Backend.ScriptText("37");
  Mark();
  Edit({kKeyTab, kCtrlJ});
  const ui::Screen* left = WaitShowing(21, "to select PARTY");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(MarkCell(*left), "          ");
  EXPECT_EQ(Db.Criteria.District, 37);
  EXPECT_FALSE(Db.Criteria.WithSenators);
}

TEST_F(FindByZipTest, SplitZipOffersItsDistricts) {
  Db.Entry.Current = 3;
  FindZip("10001", {ui::kKeyDown, kKeyEnter, kKeyEnter, kKeyEsc});
  EXPECT_EQ(Db.Criteria.State, "NY");
  EXPECT_EQ(Db.Criteria.District, 12);
  const ui::Screen* list = WaitShowing(9, " Districts of 10001 ");
  ASSERT_NE(list, nullptr);
  std::string rows = list->RowText(10) + "|" + list->RowText(11);
  EXPECT_NE(rows.find("NY district 10"), std::string::npos) << rows;
  EXPECT_NE(rows.find("NY district 12"), std::string::npos) << rows;
  EXPECT_EQ(list->At(31, 9).Attr, Shell.PickColors[2]);  // the title in the pick colours
  EXPECT_NE(WaitShowing(21, "ZIP 10001 is NY district 12; the search adds the senators."), nullptr);
  EXPECT_TRUE(Db.Criteria.WithSenators);

  // Across states; a letter finds the entry; Esc in the list changes nothing.
  FindZip("42223", {ui::kKeyEsc, kKeyEsc});
  EXPECT_EQ(Db.Criteria.State, "NY");
  EXPECT_EQ(Db.Criteria.District, 12);
  Backend.Script(ui::kKeyF3);
  Backend.ScriptText("42223");
  Backend.Script(kKeyEnter);
  Backend.ScriptText("t");
  Edit({kKeyEnter, kKeyEnter, kKeyEsc});
  EXPECT_EQ(Db.Criteria.State, "TN");
  EXPECT_EQ(Db.Criteria.District, 7);
}

TEST_F(FindByZipTest, WrongOrUnknownZipsAreToldAndChangeNothing) {
  struct Case {
    const char* Typed;
    const char* Message;
  } cases[] = {
      {"20500", "ZIP code 20500 not found - set the state yourself. Press any key..."},
      // A state the state list lacks is no answer either.
      {"99999", "ZIP code 99999 not found - set the state yourself. Press any key..."},
  };
  for (const Case& c : cases) {
    Mark();
    const size_t beeps = Backend.Beeps().size();
    FindZip(c.Typed, {kKeyEnter, kKeyEsc});
    EXPECT_NE(WaitShowing(21, c.Message), nullptr) << c.Typed;
    EXPECT_EQ(Backend.Beeps().size(), beeps + 1) << c.Typed;  // an error, with its beep
    EXPECT_EQ(Db.Criteria.State, "NU") << c.Typed;
    EXPECT_EQ(Db.Criteria.District, 0) << c.Typed;
  }

  // Not five digits: told, and the field stays open with the entry.
  Mark();
  Backend.Script(ui::kKeyF3);
  Backend.ScriptText("1234");
  Backend.Script({kKeyEnter, kKeyEnter});
  Backend.ScriptText("5");
  Edit({kKeyEnter, kKeyEnter, kKeyEsc});
  const ui::Screen* refused = WaitShowing(21, "A ZIP code has five digits. Press any key...");
  ASSERT_NE(refused, nullptr);
  EXPECT_NE(refused->RowText(10).find(" Find by ZIP code "), std::string::npos);
  EXPECT_EQ(Db.Criteria.State, "NU");  // 12345 is not in the file
  EXPECT_NE(WaitShowing(21, "ZIP code 12345 not found"), nullptr);

  std::filesystem::remove(Dir + "PASZIP.DAT");
  Mark();
  FindZip("78701", {kKeyEnter, kKeyEsc});
  EXPECT_NE(WaitShowing(21, "PASZIP.DAT not found. Press any key..."), nullptr);
  EXPECT_EQ(Db.Criteria.State, "NU");
}

TEST_F(FindByZipTest, F3FromAnUnfinishedStateEntryAndTheOtherKeysAsBefore) {
  Db.Entry.Current = 2;
  Backend.ScriptText("t");
  FindZip("99501", {kKeyEnter, kKeyTab, kKeyEsc});
  EXPECT_EQ(Db.Criteria.State, "AK");  // the unfinished entry gave way
  EXPECT_EQ(Db.Criteria.District, 0);
  EXPECT_EQ(Db.Entry.Current, 3);
  // F2 in the state field still opens the state list.
  Db.Entry.Current = 2;
  Edit({kKeyF2, kKeyEsc, kKeyEsc});
  EXPECT_NE(WaitShowing(7, " Abbreviated State Names "), nullptr);
}

TEST(CheckStateEntry, Table) {
  struct Case {
    const char* Entry;
    ui::EntryExit How;
    bool Accepted;
    uint8_t Code;
  } cases[] = {
      {"TX", ui::EntryExit::Done, true, 0},   {"tx", ui::EntryExit::Done, true, 0},
      {"NU", ui::EntryExit::Done, true, 0},   {"XY", ui::EntryExit::Done, false, 10},
      {"  ", ui::EntryExit::Done, false, 10}, {"T ", ui::EntryExit::Done, false, 8},
      {" T", ui::EntryExit::Done, false, 10}, {"T ", ui::EntryExit::Command, true, 0},
      {"WY", ui::EntryExit::Done, true, 0},   {"AK", ui::EntryExit::PageDown, true, 0},
  };
  for (const Case& c : cases) {
    uint8_t code = 0;
    std::string message;
    EXPECT_EQ(CheckStateEntry(c.Entry, c.How, code, message), c.Accepted) << c.Entry;
    EXPECT_EQ(code, c.Code) << c.Entry;
  }
}

}  // namespace
