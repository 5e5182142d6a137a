#include "database/search_run.h"

#include <gtest/gtest.h>

#include "database/database_in_memory.h"
#include "letter/letter_files.h"
#include "platform/printer.h"

namespace {

using testing_support::Member;
using ui::kKeyDown;
using ui::kKeyEnter;
using ui::kKeyEsc;

class SearchRunTest : public ::testing::Test, public DatabaseInMemory {
 protected:
  void SetUp() override {
    WriteMembers({Member("Ted", "Cruz", "TX", 'S', 'R'), Member("Maria", "Cantwell", "WA", 'S', 'D'),
                  Member("John", "Cornyn", "TX", 'S', 'R'), Member("Lloyd", "Doggett", "TX", 'H', 'D', 37)});
    WriteCommittees({{"Senate Committee on Finance", 'S'}});
    ASSERT_TRUE(SetUpDatabase());
    Letter.LetterFileName = Dir + "letter.txt";
  }
  // The letter in the editor as if loaded from letter.txt.
  void LetterText(const std::string& text) {
    std::copy(text.begin(), text.end(), Letter.LetterBuffer.begin());
    Letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(Letter.LetterMemo, Letter.LetterBuffer.data(), Letter.LetterBufferSize);
  }
  void Search(std::initializer_list<ui::KeyCode> keys) {
    Backend.Script(keys);
    SearchCommand(Crt, Shell, Letter, Db);
  }
};

TEST_F(SearchRunTest, StateAndJobFindTheTwoSenatorsAndNextWrapsAround) {
  Db.Criteria.State = "TX";
  Db.Criteria.Job = 1;
  Search({kNext, kNext, kNext, kKeyEsc});
  EXPECT_EQ(NamesShown(), (std::vector<std::string>{"Senator Ted Cruz", "Senator John Cornyn", "Senator Ted Cruz",
                                                    "Senator John Cornyn"}));
  // The window with its title was there and is gone.
  EXPECT_NE(Backend.ShownAtWaits()[0].RowText(15).find(" DataBase Info "), std::string::npos);
  EXPECT_EQ(Row(15).find("DataBase Info"), std::string::npos);
}

TEST_F(SearchRunTest, PreviousAtTheFirstRecordGoesOnFromTheLast) {
  Search({kKeyDown, kKeyEnter, kKeyDown, kKeyEnter, kKeyEsc});
  EXPECT_EQ(NamesShown(),
            (std::vector<std::string>{"Senator Ted Cruz", "Representative Lloyd Doggett", "Senator John Cornyn"}));
}

TEST_F(SearchRunTest, NoMatchShowsTheMessageForThreeSecondsAndPlacesNothing) {
  Db.Criteria.LastName = "Nobody";
  Db.PlaceKind = 6;
  SearchCommand(Crt, Shell, Letter, Db);
  ASSERT_EQ(Backend.Sleeps().size(), 1u);
  EXPECT_EQ(Backend.Sleeps()[0].Ms, 3000);
  EXPECT_EQ(Backend.Sleeps()[0].Screen.RowText(19).substr(3, 20), "No matches found for");
  EXPECT_EQ(Backend.Sleeps()[0].Screen.RowText(20).substr(3, 21), "your search criteria.");
  EXPECT_EQ(Backend.Sleeps()[0].Screen.RowAttrs(19)[3], kSearchingAttr);
  EXPECT_FALSE(Temp.Exists("IPINFO.DAT"));
}

// "Searching....." is written once and again only after a match cleared
// it: the frames the user is shown are those of a run that wrote it for
// every record. It is covered before any frame is shown (by a block or by
// the no-match lines), so no frame holds it.
TEST_F(SearchRunTest, FramesAroundTheScanShowTheBlockOrTheNoMatchLinesOnly) {
  std::vector<AddressFields> members;
  for (int i = 0; i < 300; ++i)
    members.push_back(Member("M" + std::to_string(i), i == 7 || i == 250 ? "Wanted" : "Other", "TX", 'H', 'D'));
  WriteMembers(members);
  Db.Criteria.LastName = "wanted";
  // Next, Next (wraps to record 7), Previous (back over the wrap to 250), Esc.
  Search({kNext, kNext, kKeyDown, kKeyEnter, kKeyEsc});
  EXPECT_EQ(NamesShown(), (std::vector<std::string>{"Representative M7 Wanted", "Representative M250 Wanted",
                                                    "Representative M7 Wanted", "Representative M250 Wanted"}));
  const std::string blank_interior(58, ' ');
  for (const ui::Screen& frame : Backend.ShownAtWaits()) {
    for (int row = 16; row <= 23; ++row) EXPECT_EQ(frame.RowText(row).find("Searching"), std::string::npos) << row;
    // The block's rows below the name, the rest of the interior blank.
    EXPECT_EQ(frame.RowText(23).substr(1, 58), blank_interior);
  }

  Db.Criteria.LastName = "nobody";
  SearchCommand(Crt, Shell, Letter, Db);
  ASSERT_EQ(Backend.Sleeps().size(), 1u);
  const ui::Screen& shown = Backend.Sleeps()[0].Screen;
  for (int row = 16; row <= 23; ++row) {
    const std::string interior = shown.RowText(row).substr(1, 58);
    const std::string expected = row == 19   ? "  No matches found for" + std::string(36, ' ')
                                 : row == 20 ? "  your search criteria." + std::string(35, ' ')
                                             : blank_interior;
    EXPECT_EQ(interior, expected) << row;
    const auto attrs = shown.RowAttrs(row);
    for (int col = 2; col <= 59; ++col) {
      const bool text = (row == 19 && col >= 4 && col < 24) || (row == 20 && col >= 4 && col < 25);
      EXPECT_EQ(attrs[static_cast<size_t>(col - 1)], text ? kSearchingAttr : 0x0F) << row << "," << col;
    }
  }
}

TEST_F(SearchRunTest, PlaceAllInFileVisitsEveryMatchOnceInFileOrder) {
  Db.Criteria.State = "TX";
  Db.PlaceKind = 6;
  Db.InfoKind = 4;
  SearchCommand(Crt, Shell, Letter, Db);
  EXPECT_EQ(Temp.Read("IPINFO.DAT"),
            "Senator Ted Cruz\r\n   State: TX\r\nDistrict: 0\r\n\r\n"
            "Senator John Cornyn\r\n   State: TX\r\nDistrict: 0\r\n\r\n"
            "Representative Lloyd Doggett\r\n   State: TX\r\nDistrict: 37\r\n\r\n");
  EXPECT_FALSE(Db.ReloadAfterSearch);
}

TEST_F(SearchRunTest, PlacingInTheLetterReloadsIt) {
  LetterText("Old first line\r\n");
  Db.Criteria.LastName = "doggett";
  Search({kKeyDown, kKeyDown, kKeyEnter});
  EXPECT_TRUE(Db.ReloadAfterSearch);
  const std::string text(ui::MemoText(Letter.LetterMemo));
  EXPECT_EQ(text.rfind("Representative Lloyd Doggett\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\n\r\nDear Representative Doggett,\r\nOld first line"), std::string::npos) << text;
}

// The placement rewrites the letter file in the letter's own format; the
// letter reloaded keeps it, end mark and final newline included, for the
// next save.
TEST_F(SearchRunTest, PlacingInTheLetterKeepsTheLettersFormat) {
  struct Case {
    const char* What;
    ui::TextFileFormat Format;
    std::string Text;      // the letter's last line in the editor, and what follows it
    std::string Reloaded;  // the same after the placement
    std::string Placed;    // the letter's lines as the placed file holds them
    std::string Saved;     // the same lines after the next save
  };
  const std::string cafe = "M\x81ller caf\x82";
  const std::string utf8_cafe = "M\xC3\xBCller caf\xC3\xA9";
  const Case cases[] = {
      // The last line's LF is the final newline, no line end in the editor.
      {"UTF-8 with LF", ui::kUnixFormat, cafe, cafe + "\x1a", "Dear Representative Doggett,\n" + utf8_cafe + "\n",
       "Dear Representative Doggett,\n" + utf8_cafe + "\n"},
      {"UTF-8 with LF, an empty line last", ui::kUnixFormat, cafe + "\r\n", cafe + "\r\n\x1a",
       "Doggett,\n" + utf8_cafe + "\n\n", "Doggett,\n" + utf8_cafe + "\n\n"},
      // As in the PC format, the last line gets its line end.
      {"UTF-8 with LF, no final newline", ui::TextFileFormat{.Utf8 = true, .LfEnds = true, .EndMark = false}, cafe,
       cafe + "\r\n\x1a", "Doggett,\n" + utf8_cafe + "\n", "Doggett,\n" + utf8_cafe + "\n"},
      {"PC", ui::kPcFormat, cafe + "\r\n", cafe + "\r\n\x1a", "Dear Representative Doggett,\r\n" + cafe + "\r\n",
       "Dear Representative Doggett,\r\n" + cafe + "\r\n\x1a"},
  };
  for (const Case& c : cases) {
    LetterText(c.Text);
    Letter.LetterMemo.FileFormat = c.Format;
    Db.Criteria.LastName = "doggett";
    // A second placement adds no empty line either.
    for (int placement = 1; placement <= 2; ++placement) {
      Search({kKeyDown, kKeyDown, kKeyEnter});
      const std::string placed = Temp.Read("letter.txt");
      EXPECT_EQ(placed.substr(placed.size() - c.Placed.size()), c.Placed) << c.What << " " << placement;
      EXPECT_EQ(Letter.LetterMemo.FileFormat, c.Format) << c.What;
      const std::string text(ui::MemoText(Letter.LetterMemo));
      EXPECT_TRUE(text.ends_with("Doggett,\r\n" + c.Reloaded)) << c.What << ": " << text;
    }
    SaveLetter(Crt, Shell, Letter);
    const std::string saved = Temp.Read("letter.txt");
    EXPECT_EQ(saved.substr(saved.size() - c.Saved.size()), c.Saved) << c.What;
  }
}

TEST_F(SearchRunTest, MergePlacementReloadsEvenAfterEsc) {
  LetterText("Text\r\n");
  Db.PlaceKind = 3;
  Search({kKeyDown, kKeyDown, kKeyEnter, kKeyEsc});
  EXPECT_TRUE(Db.ReloadAfterSearch);
  EXPECT_TRUE(Temp.Exists("WP2ND.ASC"));
}

TEST_F(SearchRunTest, MissingMemberFileIsToldAndNoWindowOpens) {
  std::filesystem::remove(Dir + "PASMEN.DAT");
  SearchCommand(Crt, Shell, Letter, Db);
  ASSERT_EQ(TimedMessages().size(), 1u);
  EXPECT_EQ(TimedMessages()[0].first, "Congressional database file - PASMEN.DAT - not found!");
  EXPECT_EQ(TimedMessages()[0].second, 3000);
  EXPECT_EQ(Backend.Sleeps()[0].Screen.RowText(15).find("DataBase Info"), std::string::npos);
}

TEST_F(SearchRunTest, DatabasesWithoutMembersGiveARunWithoutMatches) {
  struct Case {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"empty file", ""},
      {"information record only", std::string(235, '\0')},
      {"a partial record", std::string(100, 'x')},
  };
  for (const Case& c : cases) {
    Temp.Write("PASMEN.DAT", c.Bytes);
    const size_t before = Backend.Sleeps().size();
    SearchCommand(Crt, Shell, Letter, Db);
    ASSERT_EQ(Backend.Sleeps().size(), before + 1) << c.Name;
    EXPECT_EQ(Backend.Sleeps().back().Screen.RowText(19).substr(3, 20), "No matches found for") << c.Name;
  }
}

TEST_F(SearchRunTest, OnlyARunThatPrintsTouchesThePrinter) {
  platform::OpenPrinterDevice(Letter.Printer, Dir + "no-such-dir/lp");
  Db.Criteria.LastName = "Cruz";
  Search({ui::kKeyEnd, kKeyEnter});  // Quit Search
  EXPECT_TRUE(TimedMessages().empty());

  Db.PlaceKind = 5;  // print all: told once, however many blocks
  Db.Criteria.LastName.clear();
  SearchCommand(Crt, Shell, Letter, Db);
  const auto messages = TimedMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first.rfind("Printer error: ", 0), 0u) << messages[0].first;

  const std::string printed = Dir + "lp";
  platform::OpenPrinterDevice(Letter.Printer, printed);
  Db.Criteria.LastName = "Cruz";
  Db.InfoKind = 4;
  SearchCommand(Crt, Shell, Letter, Db);
  EXPECT_EQ(Temp.Read("lp"), "Senator Ted Cruz\r\n   State: TX\r\nDistrict: 0\r\n\r\n");
}

TEST_F(SearchRunTest, PrintAllGivesTheSpoolerOneJobOfText) {
  WriteMembers({Member("Ted", "Cruz", "TX", 'S', 'R'), Member("Jos\x82", "Serrano", "NY", 'H', 'D', 15)});
  platform::OpenPrinterDevice(Letter.Printer, "");
  // Its lines are the spooler's own, whatever the letter's page length.
  Letter.PageLength = 66;
  Letter.Printer.Spooler = {"/bin/sh", "-c", "cat >> '" + Dir + "spooled'; echo \"$*\" >> '" + Dir + "jobs'",
                            "spooler"};
  Db.PlaceKind = 5;
  Db.InfoKind = 4;
  SearchCommand(Crt, Shell, Letter, Db);
  EXPECT_EQ(Temp.Read("jobs"), "\n");
  EXPECT_EQ(Temp.Read("spooled"),
            "Senator Ted Cruz\n   State: TX\nDistrict: 0\n\n"
            "Representative Jos\u00e9 Serrano\n   State: NY\nDistrict: 15\n\n");
}

TEST_F(SearchRunTest, OtherDatabasesDoNothing) {
  Db.DatabaseKind = 2;
  SearchCommand(Crt, Shell, Letter, Db);
  EXPECT_TRUE(Backend.Sleeps().empty());
  EXPECT_EQ(Backend.ScriptLeft(), 0u);
}

}  // namespace
