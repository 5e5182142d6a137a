// The data's age: a database built with inkpost-mkdb --congress N is told
// to be of an ended Congress when a search starts, once a program run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

std::string Mkdb() {
  const std::string binary = INKPOST_BINARY;
  return binary.substr(0, binary.rfind('/')) + "/inkpost-mkdb";
}

struct DataAgeE2E : ::testing::Test {
  testing_support::TempDir Work{"inkpost-age-e2e"};
  std::unique_ptr<TmuxSession> Session;

  // A one-member database of the given Congress in the work directory,
  // and the program started there.
  void StartWithCongress(const std::string& congress, const std::string& as_of) {
    Work.Write("members.csv",
               "first_name,middle_name,last_name,suffix,state,city,street,zip,job,party,phone_ext,fax_ext,district,"
               "dc_zip_ext,married,committees\r\n"
               "Lloyd,,Bentsen,,TX,Houston,1 Main St,77002,S,D,5922,,0,,,0\r\n");
    Work.Write("committees.csv", "number,tag,name\r\n0,S,Senate Committee on Finance\r\n");
    const CommandResult built = RunCommand(
        {Mkdb(), "--congress", congress, "--as-of", as_of, Work / "members.csv", Work / "committees.csv", Work.Path()});
    ASSERT_EQ(built.Status, 0) << built.Err;
    SessionOptions options;
    options.WorkDir = Work.Path();
    Session = std::make_unique<TmuxSession>(std::vector<std::string>{INKPOST_BINARY}, options);
    ASSERT_TRUE(WaitForInkpostMenu(*Session));
  }
  // Address, Search through Database; the search stops at the member.
  void Search() {
    ASSERT_TRUE(Session->SendKey("a"));
    ASSERT_TRUE(Session->WaitForText(4, 3, "Select Database of Addresses"));
    ASSERT_TRUE(Session->SendKey("s"));
  }
  void WaitForTheMember() { ASSERT_TRUE(Session->WaitForText(16, 3, "Senator Lloyd Bentsen", 6000)); }
  static bool SaysCongress(const Screen& s) { return s[0].find("Congress") != std::string::npos; }
};

TEST_F(DataAgeE2E, DataOfAnEndedCongressIsToldOnceAndTheSearchGoesOn) {
  StartWithCongress("100", "1988-06-01");
  Search();
  ASSERT_TRUE(Session->WaitForRow(1, "Data of the 100th Congress, which ended on January 3, 1989 - see man inkpost."));
  WaitForTheMember();
  EXPECT_FALSE(SaysCongress(Session->Capture()));
  // A second search in the same run says nothing of it.
  ASSERT_TRUE(Session->SendKey("Escape"));
  ASSERT_TRUE(Session->WaitFor([](const Screen& s) { return s[14].find("DataBase Info") == std::string::npos; },
                               "the search window to close"));
  Search();
  ASSERT_TRUE(Session->WaitFor(
      [](const Screen& s) { return SaysCongress(s) || s[15].find("Senator Lloyd Bentsen") != std::string::npos; },
      "the member or the message"));
  EXPECT_FALSE(SaysCongress(Session->Capture()));
}

TEST_F(DataAgeE2E, DataOfACongressToComeSaysNothing) {
  StartWithCongress("200", "2186-06-01");
  Search();
  ASSERT_TRUE(Session->WaitFor(
      [](const Screen& s) { return SaysCongress(s) || s[15].find("Senator Lloyd Bentsen") != std::string::npos; },
      "the member or the message"));
  EXPECT_FALSE(SaysCongress(Session->Capture()));
}

}  // namespace
}  // namespace e2e
