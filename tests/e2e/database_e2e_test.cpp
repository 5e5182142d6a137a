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

struct DatabaseE2E : ::testing::Test {
  testing_support::TempDir work{"inkpost-db-e2e"};

  void Start() {
    ASSERT_TRUE(StartWithBundledData(work.Path(), session));
  }
  // Address, then the item by its letter.
  void Address(const std::string& item) {
    ASSERT_TRUE(session->SendKey("a"));
    ASSERT_TRUE(session->WaitForText(4, 3, "Select Database of Addresses"));
    ASSERT_TRUE(session->SendKey(item));
  }
  // Criteria: state TX, job Senate.
  void TexasSenators() {
    Address("h");
    ASSERT_TRUE(session->WaitForSubstring(" Enter the search criteria for the database "));
    ASSERT_TRUE(session->SendKeys({"Tab", "Tab"}));
    ASSERT_TRUE(session->WaitForSubstring("Enter state or press <F2>"));
    ASSERT_TRUE(session->SendText("tx"));
    ASSERT_TRUE(session->WaitForSubstring("Enter a two digit DISTRICT number"));
    ASSERT_TRUE(session->SendKeys({"Tab", "Tab"}));
    ASSERT_TRUE(session->WaitForSubstring("to select JOB"));
    ASSERT_TRUE(session->SendText(" "));
    ASSERT_TRUE(session->WaitForText(12, 25, "Senate  "));
    ASSERT_TRUE(session->WaitForText(9, 25, "TX"));
    ASSERT_TRUE(session->SendKey("C-j"));
    ASSERT_TRUE(session->WaitFor([](const Screen& s) { return s[5].find("Enter the search") == std::string::npos; },
                                 "the criteria window to close"));
  }
  // Picks a placement kind by its entry number (1 to 7); the list opens at
  // the current one.
  void Placement(int entry) {
    Address("p");
    ASSERT_TRUE(session->WaitForText(9, 2, "View, select, place in letter"));
    ASSERT_TRUE(session->SendKey("Home"));
    for (int i = 1; i < entry; ++i) ASSERT_TRUE(session->SendKey("Down"));
    ASSERT_TRUE(session->SendKey("Enter"));
  }
  void WaitForMatch(const std::string& name) { ASSERT_TRUE(session->WaitForText(16, 3, name)); }
  std::unique_ptr<TmuxSession> session;
};

TEST_F(DatabaseE2E, DatabaseListShowsTheBundledLabel) {
  Start();
  Address("d");
  ASSERT_TRUE(session->WaitForText(6, 5, "Congressional 26"));
  ASSERT_TRUE(session->SendKey("Escape"));
}

TEST_F(DatabaseE2E, TexasSenatorsStepNextAndPreviousThenGoIntoTheLetter) {
  Start();
  TexasSenators();
  Address("s");
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(session->WaitForText(10, 3, "Search for Next"));
  ASSERT_TRUE(session->SendKey("Enter"));
  WaitForMatch("Senator Ted Cruz   ");
  ASSERT_TRUE(session->SendKey("Enter"));  // only two: back to the first
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(session->SendKeys({"Down", "Enter"}));  // previous
  WaitForMatch("Senator Ted Cruz   ");
  ASSERT_TRUE(session->SendKeys({"Down", "Enter"}));
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(session->SendKeys({"Down", "Down", "Enter"}));  // place in letter & quit
  ASSERT_TRUE(WaitForFile(work / "INKPO.TMP",
                          "Senator John Cornyn\r\nChase Tower\r\n221 W. Sixth St.\r\nSuite 1350\r\n"
                          "Austin, TX 78701\r\n\r\nDear Senator Cornyn,\r\n"));
  ASSERT_TRUE(session->WaitForRow(1, "Select a person's address for the letter."));
  ASSERT_TRUE(session->SendKey("w"));
  ASSERT_TRUE(session->WaitForText(4, 1, "Senator John Cornyn"));
  ASSERT_TRUE(session->WaitForText(10, 1, "Dear Senator Cornyn,"));
}

TEST_F(DatabaseE2E, OutputFileAndMergeFileHoldTheirFormats) {
  Start();
  TexasSenators();
  Placement(2);
  ASSERT_TRUE(session->WaitForSubstring("IPINFO.DAT"));
  ASSERT_TRUE(session->SendKey("Enter"));
  Address("s");
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(session->SendKey("Enter"));
  WaitForMatch("Senator Ted Cruz   ");
  ASSERT_TRUE(session->SendKeys({"Down", "Down", "Enter"}));  // place info in file
  WaitForMatch("Senator John Cornyn");                        // and on to the next
  ASSERT_TRUE(session->SendKey("Escape"));
  ASSERT_TRUE(WaitForFile(work / "IPINFO.DAT", "Senator Ted Cruz\r\n300 E 8th\r\nSuite 961\r\nAustin, TX 78701\r\n\r\n"));

  // Washington addresses into the merge file, both senators.
  Address("i");
  ASSERT_TRUE(session->WaitForText(8, 4, "Name & Home Address"));
  ASSERT_TRUE(session->SendKeys({"Down", "Enter"}));
  Placement(3);
  ASSERT_TRUE(session->WaitForSubstring("WP2ND.ASC"));
  ASSERT_TRUE(session->SendKey("Enter"));
  Address("s");
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(session->WaitForText(17, 3, "517 Hart Senate Office Building"));
  ASSERT_TRUE(session->SendKeys({"Down", "Down", "Enter"}));
  WaitForMatch("Senator Ted Cruz   ");
  ASSERT_TRUE(session->SendKeys({"Down", "Down", "Enter"}));
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(session->SendKey("Escape"));
  ASSERT_TRUE(WaitForFile(work / "WP2ND.ASC",
                          "Senator John Cornyn\r\n517 Hart Senate Office Building\r\nWashington, D.C. 20510\x12\r\n"
                          "Senator Cornyn\x12\r\n\x05\r\n"
                          "Senator Ted Cruz\r\n167 Russell Senate Office Building\r\nWashington, D.C. 20510\x12\r\n"
                          "Senator Cruz\x12\r\n\x05"));
  ASSERT_TRUE(session->WaitForRow(1, "Select a person's address for the letter."));
}

TEST_F(DatabaseE2E, WithoutTheDataFilesTheCommandsSaySo) {
  SessionOptions options;
  options.work_dir = work.Path();
  // Only the files of the empty work directory: nothing is found.
  options.env = {"PATH=/usr/bin:/bin"};
  session = std::make_unique<TmuxSession>(std::vector<std::string>{INKPOST_BINARY}, options);
  ASSERT_TRUE(session->Started()) << session->Error();
  ASSERT_TRUE(WaitForInkpostMenu(*session));
  Address("h");
  ASSERT_TRUE(session->WaitForText(1, 1, "PASCOM.DAT not found - needed for operation."));
  ASSERT_TRUE(session->SendKey("s"));
  ASSERT_TRUE(session->WaitForText(1, 1, "Congressional database file - PASMEN.DAT - not found!"));
  ASSERT_TRUE(session->SendKey("d"));
  ASSERT_TRUE(session->WaitForText(6, 5, "Congressional xx", 6000));
}

// A read-only letter file, which Save refuses, is not replaced by Place in letter either, even
// for root: the file stays byte for byte, the editor keeps the unsaved text.
TEST_F(DatabaseE2E, PlaceInLetterLeavesAReadOnlyLetterFileAsItWas) {
  Start();
  ASSERT_TRUE(session->SendKey("w"));
  ASSERT_TRUE(session->WaitForText(3, 1, "Line:1"));
  ASSERT_TRUE(session->SendText("My unsaved words"));
  ASSERT_TRUE(session->WaitForText(4, 1, "My unsaved words"));
  ASSERT_TRUE(session->SendKey("Escape"));
  ASSERT_TRUE(session->WaitForText(3, 1, "V01", 4000));
  const std::string on_disk = "Dear Sir,\r\nthe letter on disk\r\n\x1a";
  work.Write("INKPO.TMP", on_disk);
  std::filesystem::permissions(work / "INKPO.TMP", std::filesystem::perms(0444));

  TexasSenators();
  Address("s");
  WaitForMatch("Senator John Cornyn");
  ASSERT_TRUE(session->SendKeys({"Down", "Down", "Enter"}));  // place in letter & quit
  ASSERT_TRUE(session->WaitForText(1, 1, work / "INKPO.TMP" + " is read-only - not replaced"));
  ASSERT_TRUE(session->WaitForRow(1, "This will start the search process through the selected database.", 4000));
  EXPECT_EQ(ReadFile(work / "INKPO.TMP"), on_disk);
  EXPECT_EQ(std::filesystem::status(work / "INKPO.TMP").permissions(), std::filesystem::perms(0444));
  EXPECT_FALSE(work.Exists("T_INKPO.TMP"));
  ASSERT_TRUE(session->SendKey("Escape"));
  ASSERT_TRUE(session->WaitForRow(1, "Select a person's address for the letter."));
  ASSERT_TRUE(session->SendKey("w"));
  EXPECT_TRUE(session->WaitForText(4, 1, "My unsaved words  "));
  EXPECT_TRUE(session->WaitForText(3, 72, "Changed"));
}

}  // namespace
}  // namespace e2e
