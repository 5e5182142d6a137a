// Finding one's members of Congress by ZIP code with the bundled data: F3 on
// the criteria screen, then the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

// Drives the running program through its ZIP lookup and checks both the criteria it fills in and
// the people the search then finds. SetUp leaves a test on the criteria screen, and the helpers
// send keys and wait between them for the screen those keys should bring. FindZip, LeaveCriteria,
// PlaceAllInFile and Search build on one another in that order, as each starts from the screen the
// one before leaves. WaitForNameLines then reads the outcome from a file in the temporary
// directory, not from the screen.
struct ZipE2E : ::testing::Test {
  // Declared before Session so that it is destroyed after it: the session ends while its directory
  // still exists.
  testing_support::TempDir Work{"inkpost-zip-e2e"};
  std::unique_ptr<TmuxSession> Session;

  void SetUp() override {
    ASSERT_TRUE(StartWithBundledData(Work.Path(), Session));
    ASSERT_TRUE(Session->SendKey("a"));
    ASSERT_TRUE(Session->WaitForText(4, 3, "Select Database of Addresses"));
    ASSERT_TRUE(Session->SendKey("h"));
    ASSERT_TRUE(Session->WaitForText(20, 2, " <F3> find your members by ZIP code"));
  }
  // F3 and the ZIP typed into the window, then Enter.
  void FindZip(const std::string& zip) {
    ASSERT_TRUE(Session->SendKey("F3"));
    ASSERT_TRUE(Session->WaitForText(11, 22, "ZIP code: "));
    ASSERT_TRUE(Session->SendText(zip));
    // The prompt starts in column 22 and is ten characters long, so the digits stand from column
    // 32. Enter is sent only once they are all shown.
    ASSERT_TRUE(Session->WaitForText(11, 32, zip));
    ASSERT_TRUE(Session->SendKey("Enter"));
  }
  // Ctrl-J: the criteria as they stand.
  void LeaveCriteria() {
    ASSERT_TRUE(Session->SendKey("C-j"));
    // Screen rows count from 0 and WaitForText rows from 1, so s[5] is row 6. The keys that follow
    // belong to the menu and must not reach the open window.
    ASSERT_TRUE(Session->WaitFor([](const Screen& s) { return s[5].find("Enter the search") == std::string::npos; },
                                 "the criteria window to close"));
  }
  // Set where to Place info: "Place all in file", into IPINFO.DAT.
  void PlaceAllInFile() {
    ASSERT_TRUE(Session->SendKeys({"a", "p"}));
    ASSERT_TRUE(Session->WaitForText(9, 2, "View, select, place in letter"));
    // Home first, so that the count does not depend on which entry was highlighted. The first
    // entry is on row 9, and five steps down lead to row 14, which is s[13] below.
    ASSERT_TRUE(Session->SendKeys({"Home", "Down", "Down", "Down", "Down", "Down"}));
    ASSERT_TRUE(Session->WaitFor([](const Screen& s) { return s[13].find("Place all in file") != std::string::npos; },
                                 "Place all in file"));
    // This Enter picks the entry and brings up the file name; the second one accepts the name as
    // offered.
    ASSERT_TRUE(Session->SendKey("Enter"));
    ASSERT_TRUE(Session->WaitForSubstring("IPINFO.DAT"));
    ASSERT_TRUE(Session->SendKey("Enter"));
  }
  void Search() {
    ASSERT_TRUE(Session->SendKey("a"));
    ASSERT_TRUE(Session->WaitForText(4, 3, "Select Database of Addresses"));
    ASSERT_TRUE(Session->SendKey("s"));
  }
  // IPINFO.DAT holds these blocks and no others, by their first lines.
  ::testing::AssertionResult WaitForNameLines(const std::vector<std::string>& expected) {
    const std::string path = Work / "IPINFO.DAT";
    std::vector<std::string> names;
    // The search writes while this reads, so the whole file is read and split afresh on each try.
    // With 20 ms between tries it gives up after three seconds at the earliest.
    for (int tries = 0; tries < 150; ++tries) {
      names.clear();
      const std::string text = ReadFile(path);
      // Blocks are parted by an empty line. For "A\r\nx\r\n\r\nB\r\n\r\n" the first block ends at
      // 4 and the next starts at 8; after B the position equals the size, so the closing separator
      // adds no empty name.
      for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n\r\n", at);
        const std::string block = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        names.push_back(block.substr(0, block.find("\r\n")));
        if (end == std::string::npos) break;
        at = end + 4;
      }
      // The run is over once the Address menu is back without the search window.
      const Screen screen = Session->Capture();
      // The right names alone are not enough: a search still running could add another block after
      // them.
      const bool over = screen[3].find("Select Database of Addresses") != std::string::npos &&
                        std::none_of(screen.begin(), screen.end(), [](const std::string& row) {
                          return row.find("DataBase Info") != std::string::npos;
                        });
      // The comparison is exact, so order, missing names and repeated names all count.
      if (names == expected && over) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string got;
    for (const std::string& name : names) got += "[" + name + "]";
    return ::testing::AssertionFailure() << "IPINFO.DAT holds " << got;
  }
  // A message waits for a key, dropping those typed while it beeps: Enter
  // until it is gone.
  void Acknowledge(const std::string& message) {
    ASSERT_TRUE(Session->WaitForSubstring(message));
    const auto gone = [&message](const Screen& s) { return s[20].find(message) == std::string::npos; };
    for (int tries = 0; tries < 10; ++tries) {
      ASSERT_TRUE(Session->SendKey("Enter"));
      // A short wait per Enter, as a dropped key shows only by the message staying. Returning at
      // once keeps further Enters from reaching the screen below.
      if (Session->WaitFor(gone, "the message to go", 300)) return;
    }
    FAIL() << "the message stayed: " << message;
  }
};

TEST_F(ZipE2E, OneDistrictFindsItsMemberAndTheSenatorsIntoTheFile) {
  FindZip("78701");
  ASSERT_TRUE(Session->WaitForSubstring("ZIP 78701 is TX district 37; the search adds the senators. Press any key..."));
  ASSERT_TRUE(Session->WaitForText(9, 25, "TX"));
  ASSERT_TRUE(Session->WaitForText(10, 25, "37  + senators"));
  // One key, sent as soon as the notice shows, ends it and goes nowhere else.
  ASSERT_TRUE(Session->SendKey("x"));
  // Only one key is sent here, unlike in Acknowledge, because the test is that a notice needs no
  // second one.
  ASSERT_TRUE(Session->WaitFor([](const Screen& s) { return s[20].find("ZIP 78701") == std::string::npos; },
                               "the notice to go after one key"));
  ASSERT_TRUE(Session->WaitForSubstring("Enter FIRST name"));
  // Row 7, columns 25 to 49, is the first name field. Were the x passed on after ending the
  // notice, it would stand here and narrow the search.
  ASSERT_EQ(Session->Capture()[6].substr(24, 25), std::string(25, ' '));
  LeaveCriteria();
  PlaceAllInFile();
  Search();
  EXPECT_TRUE(WaitForNameLines({"Senator John Cornyn", "Senator Ted Cruz", "Representative Lloyd A. Doggett"}));
}

TEST_F(ZipE2E, NorthernMarianaIslandsByStateAndByZip) {
  ASSERT_TRUE(Session->SendKeys({"Tab", "Tab"}));
  ASSERT_TRUE(Session->WaitForSubstring("Enter state or press <F2>"));
  // Typed in small letters and shown as MP below. The second letter fills the field, and the
  // prompt moves on to the district without Enter.
  ASSERT_TRUE(Session->SendText("mp"));
  ASSERT_TRUE(Session->WaitForSubstring("Enter a two digit DISTRICT number"));
  ASSERT_TRUE(Session->WaitForText(9, 25, "MP"));
  LeaveCriteria();
  Search();
  // The place for results has not been set yet in this test, so the member is looked for on the
  // screen rather than in the file.
  ASSERT_TRUE(Session->WaitFor([](const Screen& s) { return s[15].find("King-Hinds") != std::string::npos; },
                               "King-Hinds found by state"));
  ASSERT_TRUE(Session->SendKey("Escape"));
  ASSERT_TRUE(Session->WaitForText(4, 3, "Select Database of Addresses"));
  ASSERT_TRUE(Session->SendKey("h"));
  ASSERT_TRUE(Session->WaitForText(20, 2, " <F3> find your members by ZIP code"));
  FindZip("96950");
  // A delegate and no senators: the notice does not speak of them.
  ASSERT_TRUE(Session->WaitForSubstring("ZIP 96950 is MP at large. Press any key..."));
  // At large is shown as district 0, and the blanks after it prove that no "+ senators" follows.
  ASSERT_TRUE(Session->WaitForText(10, 25, " 0            "));
  ASSERT_TRUE(Session->SendKey("Enter"));
  ASSERT_TRUE(Session->WaitForSubstring("Enter a two digit DISTRICT number"));  // where F3 was pressed
  LeaveCriteria();
  PlaceAllInFile();
  Search();
  EXPECT_TRUE(WaitForNameLines({"Representative Kimberlyn Kay King-Hinds"}));
}

TEST_F(ZipE2E, SplitZipOffersItsDistrictsAndWrongZipsAreTold) {
  FindZip("10001");
  ASSERT_TRUE(Session->WaitForSubstring(" Districts of 10001 "));
  ASSERT_TRUE(Session->WaitForSubstring("NY district 10"));
  ASSERT_TRUE(Session->WaitForSubstring("NY district 12"));
  // The list opens on its first entry, district 10, so one Down reaches 12.
  ASSERT_TRUE(Session->SendKeys({"Down", "Enter"}));
  ASSERT_TRUE(Session->WaitForText(10, 25, "12"));
  ASSERT_TRUE(Session->WaitForSubstring("ZIP 10001 is NY district 12; the search adds the senators. Press any key..."));
  ASSERT_TRUE(Session->WaitForText(10, 25, "12  + senators"));
  ASSERT_TRUE(Session->SendKey("Enter"));

  FindZip("20500");
  // An error beeps and drops the keys typed meanwhile: Enter until it goes.
  Acknowledge("ZIP code 20500 not found - set the state yourself. Press any key...");
  // The failed lookup leaves the state from the ZIP before it in place.
  ASSERT_TRUE(Session->WaitForText(9, 25, "NY"));

  FindZip("1234");
  Acknowledge("A ZIP code has five digits. Press any key...");
  // A ZIP of the wrong length keeps the window open with what was typed, so Escape is needed to
  // leave it.
  ASSERT_TRUE(Session->WaitForText(11, 22, "ZIP code: 1234"));
  ASSERT_TRUE(Session->SendKey("Escape"));
  ASSERT_TRUE(Session->WaitFor([](const Screen& s) { return s[9].find("Find by ZIP code") == std::string::npos; },
                               "the ZIP window to close"));
  // Leaving the window without a valid ZIP keeps the district chosen earlier.
  ASSERT_TRUE(Session->WaitForText(10, 25, "12"));
}

}  // namespace
}  // namespace e2e
