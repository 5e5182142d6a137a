#include "database/search_run.h"

#include <gtest/gtest.h>

#include "database/database_in_memory.h"
#include "platform/printer.h"

namespace {

using testing_support::Member;
using ui::kKeyDown;
using ui::kKeyEnter;
using ui::kKeyEsc;

constexpr ui::KeyCode kNext = kKeyEnter;  // the list opens on "Search for Next"

class SearchRunTest : public ::testing::Test, public DatabaseInMemory {
 protected:
  void SetUp() override {
    WriteMembers({Member("Ted", "Cruz", "TX", 'S', 'R'), Member("Maria", "Cantwell", "WA", 'S', 'D'),
                  Member("John", "Cornyn", "TX", 'S', 'R'), Member("Lloyd", "Doggett", "TX", 'H', 'D', 37)});
    WriteCommittees({{"Senate Committee on Finance", 'S'}});
    ASSERT_TRUE(SetUpDatabase());
    letter.LetterFileName = dir + "letter.txt";
  }
  // The letter in the editor as if loaded from letter.txt.
  void LetterText(const std::string& text) {
    std::copy(text.begin(), text.end(), letter.LetterBuffer.begin());
    letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(letter.LetterMemo, letter.LetterBuffer.data(), letter.LetterBufferSize);
  }
  void Search(std::initializer_list<ui::KeyCode> keys) {
    backend.Script(keys);
    SearchCommand(crt, shell, letter, db);
  }
};

TEST_F(SearchRunTest, StateAndJobFindTheTwoSenatorsAndNextWrapsAround) {
  db.Criteria.State = "TX";
  db.Criteria.Job = 1;
  Search({kNext, kNext, kNext, kKeyEsc});
  EXPECT_EQ(NamesShown(), (std::vector<std::string>{"Senator Ted Cruz", "Senator John Cornyn", "Senator Ted Cruz",
                                                    "Senator John Cornyn"}));
  // The window with its title was there and is gone.
  EXPECT_NE(backend.ShownAtWaits()[0].RowText(15).find(" DataBase Info "), std::string::npos);
  EXPECT_EQ(Row(15).find("DataBase Info"), std::string::npos);
}

TEST_F(SearchRunTest, PreviousAtTheFirstRecordGoesOnFromTheLast) {
  Search({kKeyDown, kKeyEnter, kKeyDown, kKeyEnter, kKeyEsc});
  EXPECT_EQ(NamesShown(),
            (std::vector<std::string>{"Senator Ted Cruz", "Representative Lloyd Doggett", "Senator John Cornyn"}));
}

TEST_F(SearchRunTest, NoMatchShowsTheMessageForThreeSecondsAndPlacesNothing) {
  db.Criteria.LastName = "Nobody";
  db.PlaceKind = 6;
  SearchCommand(crt, shell, letter, db);
  ASSERT_EQ(backend.Sleeps().size(), 1u);
  EXPECT_EQ(backend.Sleeps()[0].ms, 3000);
  EXPECT_EQ(backend.Sleeps()[0].screen.RowText(19).substr(3, 20), "No matches found for");
  EXPECT_EQ(backend.Sleeps()[0].screen.RowText(20).substr(3, 21), "your search criteria.");
  EXPECT_EQ(backend.Sleeps()[0].screen.RowAttrs(19)[3], kSearchingAttr);
  EXPECT_FALSE(temp.Exists("IPINFO.DAT"));
}

TEST_F(SearchRunTest, PlaceAllInFileVisitsEveryMatchOnceInFileOrder) {
  db.Criteria.State = "TX";
  db.PlaceKind = 6;
  db.InfoKind = 4;
  SearchCommand(crt, shell, letter, db);
  EXPECT_EQ(temp.Read("IPINFO.DAT"),
            "Senator Ted Cruz\r\n   State: TX\r\nDistrict: 0\r\n\r\n"
            "Senator John Cornyn\r\n   State: TX\r\nDistrict: 0\r\n\r\n"
            "Representative Lloyd Doggett\r\n   State: TX\r\nDistrict: 37\r\n\r\n");
  EXPECT_FALSE(db.ReloadAfterSearch);
}

TEST_F(SearchRunTest, PlacingInTheLetterReloadsIt) {
  LetterText("Old first line\r\n");
  db.Criteria.LastName = "doggett";
  Search({kKeyDown, kKeyDown, kKeyEnter});
  EXPECT_TRUE(db.ReloadAfterSearch);
  const std::string text(ui::MemoText(letter.LetterMemo));
  EXPECT_EQ(text.rfind("Representative Lloyd Doggett\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\n\r\nDear Representative Doggett,\r\nOld first line"), std::string::npos) << text;
}

TEST_F(SearchRunTest, MergePlacementReloadsEvenAfterEsc) {
  LetterText("Text\r\n");
  db.PlaceKind = 3;
  Search({kKeyDown, kKeyDown, kKeyEnter, kKeyEsc});
  EXPECT_TRUE(db.ReloadAfterSearch);
  EXPECT_TRUE(temp.Exists("WP2ND.ASC"));
}

TEST_F(SearchRunTest, MissingMemberFileIsToldAndNoWindowOpens) {
  std::filesystem::remove(dir + "PASMEN.DAT");
  SearchCommand(crt, shell, letter, db);
  ASSERT_EQ(TimedMessages().size(), 1u);
  EXPECT_EQ(TimedMessages()[0].first, "Congressional database file - PASMEN.DAT - not found!");
  EXPECT_EQ(TimedMessages()[0].second, 3000);
  EXPECT_EQ(backend.Sleeps()[0].screen.RowText(15).find("DataBase Info"), std::string::npos);
}

TEST_F(SearchRunTest, DatabasesWithoutMembersGiveARunWithoutMatches) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"information record only", std::string(235, '\0')},
      {"a partial record", std::string(100, 'x')},
  };
  for (const Case& c : cases) {
    temp.Write("PASMEN.DAT", c.bytes);
    const size_t before = backend.Sleeps().size();
    SearchCommand(crt, shell, letter, db);
    ASSERT_EQ(backend.Sleeps().size(), before + 1) << c.name;
    EXPECT_EQ(backend.Sleeps().back().screen.RowText(19).substr(3, 20), "No matches found for") << c.name;
  }
}

TEST_F(SearchRunTest, OnlyARunThatPrintsTouchesThePrinter) {
  platform::OpenPrinterDevice(letter.Printer, dir + "no-such-dir/lp");
  db.Criteria.LastName = "Cruz";
  Search({ui::kKeyEnd, kKeyEnter});  // Quit Search
  EXPECT_TRUE(TimedMessages().empty());

  db.PlaceKind = 5;  // print all: told once, however many blocks
  db.Criteria.LastName.clear();
  SearchCommand(crt, shell, letter, db);
  const auto messages = TimedMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first.rfind("Printer error: ", 0), 0u) << messages[0].first;

  const std::string printed = dir + "lp";
  platform::OpenPrinterDevice(letter.Printer, printed);
  db.Criteria.LastName = "Cruz";
  db.InfoKind = 4;
  SearchCommand(crt, shell, letter, db);
  EXPECT_EQ(temp.Read("lp"), "Senator Ted Cruz\r\n   State: TX\r\nDistrict: 0\r\n\r\n");
}

TEST_F(SearchRunTest, OtherDatabasesDoNothing) {
  db.DatabaseKind = 2;
  SearchCommand(crt, shell, letter, db);
  EXPECT_TRUE(backend.Sleeps().empty());
  EXPECT_EQ(backend.ScriptLeft(), 0u);
}

}  // namespace
