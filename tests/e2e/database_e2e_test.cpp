// Finding members of Congress in the bundled database and placing their
// addresses: into the letter, the output file and the merge file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

// Drives the program through its menus in a work directory of its own. Session stays empty until
// Start or the test fills it, and the other helpers use it unchecked. It is declared after Work,
// so it is destroyed before the directory. A failed ASSERT inside a helper leaves that helper, not
// the test that called it.
struct DatabaseE2E : ::testing::Test {
  testing_support::TempDir Work{"inkpost-db-e2e"};

  void Start() { ASSERT_TRUE(StartWithBundledData(Work.Path(), Session)); }
  // Address, then the item by its letter.
  void Address(const std::string& item) {
    ASSERT_TRUE(Session->SendKey("a"));
    // Waits for the list to open so that the item's letter is not sent ahead of it.
    ASSERT_TRUE(Session->WaitForText(4, 3, "Select Database of Addresses"));
    ASSERT_TRUE(Session->SendKey(item));
  }
  // Criteria: state TX, job Senate.
  void TexasSenators() {
    Address("h");
    ASSERT_TRUE(Session->WaitForSubstring(" Enter the search criteria for the database "));
    // Two Tabs lead from the first name to the state.
    ASSERT_TRUE(Session->SendKeys({"Tab", "Tab"}));
    ASSERT_TRUE(Session->WaitForSubstring("Enter state or press <F2>"));
    // Two letters fill the state field and the cursor moves on to the district without a Tab. They
    // are typed in lower case and shown as TX, which is checked below.
    ASSERT_TRUE(Session->SendText("tx"));
    ASSERT_TRUE(Session->WaitForSubstring("Enter a two digit DISTRICT number"));
    ASSERT_TRUE(Session->SendKeys({"Tab", "Tab"}));
    ASSERT_TRUE(Session->WaitForSubstring("to select JOB"));
    // A space in the job field brings up Senate.
    ASSERT_TRUE(Session->SendText(" "));
    ASSERT_TRUE(Session->WaitForText(12, 25, "Senate  "));
    ASSERT_TRUE(Session->WaitForText(9, 25, "TX"));
    ASSERT_TRUE(Session->SendKey("C-j"));
    // Waits until the title has gone, so that the next keys do not land in the criteria window.
    // Screen counts rows from 0, so s[5] is row 6 in WaitForText's counting.
    ASSERT_TRUE(Session->WaitFor([](const Screen& s) { return s[5].find("Enter the search") == std::string::npos; },
                                 "the criteria window to close"));
  }
  // Picks a placement kind by its entry number (1 to 7); the list opens at
  // the current one.
  void Placement(int entry) {
    Address("p");
    ASSERT_TRUE(Session->WaitForText(9, 2, "View, select, place in letter"));
    // Home makes the count independent of the current kind: from entry 1, Placement(3) sends Down
    // twice.
    ASSERT_TRUE(Session->SendKey("Home"));
    for (int i = 1; i < entry; ++i) ASSERT_TRUE(Session->SendKey("Down"));
    ASSERT_TRUE(Session->SendKey("Enter"));
  }
  // The search shows the matching member's name at row 16, column 3; waiting for it also shows
  // that the last key has taken effect.
  void WaitForMatch(const std::string& name) { ASSERT_TRUE(Session->WaitForText(16, 3, name)); }
  std::unique_ptr<TmuxSession> Session;
};

TEST_F(DatabaseE2E, DatabaseListShowsTheBundledLabel) {
  Start();
  Address("d");
  ASSERT_TRUE(Session->WaitForText(6, 5, "Congressional 26"));
  ASSERT_TRUE(Session->SendKey("Escape"));
}

TEST_F(DatabaseE2E, TexasSenatorsStepNextAndPreviousThenGoIntoTheLetter) {
  Start();
  TexasSenators();
  Address("s");
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(Session->WaitForText(10, 3, "Search for Next"));
  ASSERT_TRUE(Session->SendKey("Enter"));
  // The three spaces cover the end of the longer name shown before: "Senator John Cornyn" has 19
  // characters, "Senator Ted Cruz" 16.
  WaitForMatch("Senator Ted Cruz   ");
  ASSERT_TRUE(Session->SendKey("Enter"));  // only two: back to the first
  WaitForMatch("Senator John Cornyn");
  // The keys count from Search for Next, the first entry, each time: one Down reaches the previous
  // match, two reach the placement.
  ASSERT_TRUE(Session->SendKeys({"Down", "Enter"}));  // previous
  WaitForMatch("Senator Ted Cruz   ");
  ASSERT_TRUE(Session->SendKeys({"Down", "Enter"}));
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(Session->SendKeys({"Down", "Down", "Enter"}));  // place in letter & quit
  // Home address, empty line and salutation, with each line ended by CR LF.
  ASSERT_TRUE(WaitForFile(Work / "INKPO.TMP",
                          "Senator John Cornyn\r\nChase Tower\r\n221 W. Sixth St.\r\nSuite 1350\r\n"
                          "Austin, TX 78701\r\n\r\nDear Senator Cornyn,\r\n"));
  ASSERT_TRUE(Session->WaitForRow(1, "Select a person's address for the letter."));
  ASSERT_TRUE(Session->SendKey("w"));
  // The letter's text begins in row 4, so its seventh line, the salutation, stands in row 10.
  ASSERT_TRUE(Session->WaitForText(4, 1, "Senator John Cornyn"));
  ASSERT_TRUE(Session->WaitForText(10, 1, "Dear Senator Cornyn,"));
}

TEST_F(DatabaseE2E, OutputFileAndMergeFileHoldTheirFormats) {
  Start();
  TexasSenators();
  Placement(2);
  ASSERT_TRUE(Session->WaitForSubstring("IPINFO.DAT"));
  ASSERT_TRUE(Session->SendKey("Enter"));
  Address("s");
  WaitForMatch("Senator John Cornyn");
  // Steps to the second match first, so the file must receive the member on show and not the first
  // one found.
  ASSERT_TRUE(Session->SendKey("Enter"));
  WaitForMatch("Senator Ted Cruz   ");
  ASSERT_TRUE(Session->SendKeys({"Down", "Down", "Enter"}));  // place info in file
  WaitForMatch("Senator John Cornyn");                        // and on to the next
  ASSERT_TRUE(Session->SendKey("Escape"));
  // An entry in the output file has no salutation and is closed by an empty line.
  ASSERT_TRUE(
      WaitForFile(Work / "IPINFO.DAT", "Senator Ted Cruz\r\n300 E 8th\r\nSuite 961\r\nAustin, TX 78701\r\n\r\n"));

  // Washington addresses into the merge file, both senators.
  Address("i");
  ASSERT_TRUE(Session->WaitForText(8, 4, "Name & Home Address"));
  ASSERT_TRUE(Session->SendKeys({"Down", "Enter"}));
  Placement(3);
  ASSERT_TRUE(Session->WaitForSubstring("WP2ND.ASC"));
  ASSERT_TRUE(Session->SendKey("Enter"));
  // The criteria set at the start still hold, so this search begins with Cornyn again.
  Address("s");
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(Session->WaitForText(17, 3, "517 Hart Senate Office Building"));
  // Placing moves on to the next match, so the same keys then place Cruz. When Cornyn comes round
  // again, Escape leaves before he is written twice.
  ASSERT_TRUE(Session->SendKeys({"Down", "Down", "Enter"}));
  WaitForMatch("Senator Ted Cruz   ");
  ASSERT_TRUE(Session->SendKeys({"Down", "Down", "Enter"}));
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(Session->SendKey("Escape"));
  // Byte 0x12 ends the address block and the salutation name, and 0x05 ends each person's record.
  // CR LF separates the two records.
  ASSERT_TRUE(WaitForFile(Work / "WP2ND.ASC",
                          "Senator John Cornyn\r\n517 Hart Senate Office Building\r\nWashington, D.C. 20510\x12\r\n"
                          "Senator Cornyn\x12\r\n\x05\r\n"
                          "Senator Ted Cruz\r\n167 Russell Senate Office Building\r\nWashington, D.C. 20510\x12\r\n"
                          "Senator Cruz\x12\r\n\x05"));
  ASSERT_TRUE(Session->WaitForRow(1, "Select a person's address for the letter."));
}

TEST_F(DatabaseE2E, WithoutTheDataFilesTheCommandsSaySo) {
  // Start would bring in the bundled data, so this test opens its session itself.
  SessionOptions options;
  options.WorkDir = Work.Path();
  // Only the files of the empty work directory: nothing is found.
  options.Env = {"PATH=/usr/bin:/bin"};
  Session = std::make_unique<TmuxSession>(std::vector<std::string>{INKPOST_BINARY}, options);
  ASSERT_TRUE(Session->Started()) << Session->Error();
  ASSERT_TRUE(WaitForInkpostMenu(*Session));
  Address("h");
  ASSERT_TRUE(Session->WaitForText(1, 1, "PASCOM.DAT not found - needed for operation."));
  // The Address list is still open after the refusal, so the item's letter is enough without
  // another "a".
  ASSERT_TRUE(Session->SendKey("s"));
  ASSERT_TRUE(Session->WaitForText(1, 1, "Congressional database file - PASMEN.DAT - not found!"));
  ASSERT_TRUE(Session->SendKey("d"));
  // The label has xx where the bundled data gives 26.
  ASSERT_TRUE(Session->WaitForText(6, 5, "Congressional xx", 6000));
}

// A read-only letter file, which Save refuses, is not replaced by Place in letter either, even
// for root: the file stays byte for byte, the editor keeps the unsaved text.
TEST_F(DatabaseE2E, PlaceInLetterLeavesAReadOnlyLetterFileAsItWas) {
  Start();
  ASSERT_TRUE(Session->SendKey("w"));
  ASSERT_TRUE(Session->WaitForText(3, 1, "Line:1"));
  ASSERT_TRUE(Session->SendText("My unsaved words"));
  ASSERT_TRUE(Session->WaitForText(4, 1, "My unsaved words"));
  ASSERT_TRUE(Session->SendKey("Escape"));
  ASSERT_TRUE(Session->WaitForText(3, 1, "V01", 4000));
  const std::string on_disk = "Dear Sir,\r\nthe letter on disk\r\n\x1a";
  // Written after leaving the editor, so the file and the text held in memory differ and each can
  // be recognized later. The mode is changed last because it would stop an ordinary user from
  // writing.
  Work.Write("INKPO.TMP", on_disk);
  std::filesystem::permissions(Work / "INKPO.TMP", std::filesystem::perms(0444));

  TexasSenators();
  Address("s");
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(Session->SendKeys({"Down", "Down", "Enter"}));  // place in letter & quit
  ASSERT_TRUE(Session->WaitForText(1, 1, Work / "INKPO.TMP" + " is read-only - not replaced"));
  // The item's help is back in row 1, so the search has ended and the file can be examined.
  ASSERT_TRUE(Session->WaitForRow(1, "This will start the search process through the selected database.", 4000));
  EXPECT_EQ(ReadFile(Work / "INKPO.TMP"), on_disk);
  EXPECT_EQ(std::filesystem::status(Work / "INKPO.TMP").permissions(), std::filesystem::perms(0444));
  // The refusal must not leave a T_INKPO.TMP beside the letter either.
  EXPECT_FALSE(Work.Exists("T_INKPO.TMP"));
  ASSERT_TRUE(Session->SendKey("Escape"));
  ASSERT_TRUE(Session->WaitForRow(1, "Select a person's address for the letter."));
  ASSERT_TRUE(Session->SendKey("w"));
  // Had the editor taken in the file, "Dear Sir," would stand here. Changed shows that the typed
  // words still count as unsaved.
  EXPECT_TRUE(Session->WaitForText(4, 1, "My unsaved words  "));
  EXPECT_TRUE(Session->WaitForText(3, 72, "Changed"));
}

}  // namespace
}  // namespace e2e
