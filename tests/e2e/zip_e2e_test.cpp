// Finding one's members of Congress by ZIP code with the bundled data: F3 on
// the criteria screen, then the search.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

struct ZipE2E : ::testing::Test {
  testing_support::TempDir work{"inkpost-zip-e2e"};
  std::unique_ptr<TmuxSession> session;

  void SetUp() override {
    ASSERT_TRUE(StartWithBundledData(work.Path(), session));
    ASSERT_TRUE(session->SendKey("a"));
    ASSERT_TRUE(session->WaitForText(4, 3, "Select Database of Addresses"));
    ASSERT_TRUE(session->SendKey("h"));
    ASSERT_TRUE(session->WaitForText(20, 2, " <F3> find your members by ZIP code"));
  }
  // F3 and the ZIP typed into the window, then Enter.
  void FindZip(const std::string& zip) {
    ASSERT_TRUE(session->SendKey("F3"));
    ASSERT_TRUE(session->WaitForText(11, 22, "ZIP code: "));
    ASSERT_TRUE(session->SendText(zip));
    ASSERT_TRUE(session->WaitForText(11, 32, zip));
    ASSERT_TRUE(session->SendKey("Enter"));
  }
  // A message waits for a key, dropping those typed while it beeps: Enter
  // until it is gone.
  void Acknowledge(const std::string& message) {
    ASSERT_TRUE(session->WaitForSubstring(message));
    const auto gone = [&message](const Screen& s) { return s[20].find(message) == std::string::npos; };
    for (int tries = 0; tries < 10; ++tries) {
      ASSERT_TRUE(session->SendKey("Enter"));
      if (session->WaitFor(gone, "the message to go", 300)) return;
    }
    FAIL() << "the message stayed: " << message;
  }
};

TEST_F(ZipE2E, OneDistrictSetsTheCriteriaAndTheSearchFindsTheRepresentative) {
  FindZip("78701");
  ASSERT_TRUE(session->WaitForSubstring("ZIP 78701 is TX district 37. District 0 finds the senators as well."));
  ASSERT_TRUE(session->WaitForText(9, 25, "TX"));
  ASSERT_TRUE(session->WaitForText(10, 25, "37"));
  Acknowledge("ZIP 78701 is TX district 37.");
  ASSERT_TRUE(session->WaitForSubstring("Enter FIRST name"));
  ASSERT_TRUE(session->SendKey("C-j"));
  ASSERT_TRUE(session->WaitFor([](const Screen& s) { return s[5].find("Enter the search") == std::string::npos; },
                               "the criteria window to close"));
  ASSERT_TRUE(session->SendKeys({"a", "s"}));
  ASSERT_TRUE(session->WaitForText(16, 3, "Representative Lloyd A. Doggett"));
  // The only one: Next finds him again.
  ASSERT_TRUE(session->SendKey("Enter"));
  ASSERT_TRUE(session->WaitForText(16, 3, "Representative Lloyd A. Doggett"));
  ASSERT_TRUE(session->SendKey("Escape"));
}

TEST_F(ZipE2E, SplitZipOffersItsDistrictsAndWrongZipsAreTold) {
  FindZip("10001");
  ASSERT_TRUE(session->WaitForSubstring(" Districts of 10001 "));
  ASSERT_TRUE(session->WaitForSubstring("NY district 10"));
  ASSERT_TRUE(session->WaitForSubstring("NY district 12"));
  ASSERT_TRUE(session->SendKeys({"Down", "Enter"}));
  ASSERT_TRUE(session->WaitForText(10, 25, "12"));
  Acknowledge("ZIP 10001 is NY district 12.");

  FindZip("20500");
  Acknowledge("ZIP code 20500 not found - set the state yourself. Press any key...");
  ASSERT_TRUE(session->WaitForText(9, 25, "NY"));

  FindZip("1234");
  Acknowledge("A ZIP code has five digits. Press any key...");
  ASSERT_TRUE(session->WaitForText(11, 22, "ZIP code: 1234"));
  ASSERT_TRUE(session->SendKey("Escape"));
  ASSERT_TRUE(session->WaitFor([](const Screen& s) { return s[9].find("Find by ZIP code") == std::string::npos; },
                               "the ZIP window to close"));
  ASSERT_TRUE(session->WaitForText(10, 25, "12"));
}

}  // namespace
}  // namespace e2e
