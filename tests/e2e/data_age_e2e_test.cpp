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
  testing_support::TempDir work{"inkpost-age-e2e"};
  std::unique_ptr<TmuxSession> session;

  // A one-member database of the given Congress in the work directory,
  // and the program started there.
  void StartWithCongress(const std::string& congress, const std::string& as_of) {
    work.Write("members.csv",
               "first_name,middle_name,last_name,suffix,state,city,street,zip,job,party,phone_ext,fax_ext,district,"
               "dc_zip_ext,married,committees\r\n"
               "Lloyd,,Bentsen,,TX,Houston,1 Main St,77002,S,D,5922,,0,,,0\r\n");
    work.Write("committees.csv", "number,tag,name\r\n0,S,Senate Committee on Finance\r\n");
    const CommandResult built = RunCommand({Mkdb(), "--congress", congress, "--as-of", as_of, work / "members.csv",
                                            work / "committees.csv", work.Path()});
    ASSERT_EQ(built.status, 0) << built.err;
    SessionOptions options;
    options.work_dir = work.Path();
    session = std::make_unique<TmuxSession>(std::vector<std::string>{INKPOST_BINARY}, options);
    ASSERT_TRUE(WaitForInkpostMenu(*session));
  }
  // Address, Search through Database; the search stops at the member.
  void Search() {
    ASSERT_TRUE(session->SendKey("a"));
    ASSERT_TRUE(session->WaitForText(4, 3, "Select Database of Addresses"));
    ASSERT_TRUE(session->SendKey("s"));
  }
  void WaitForTheMember() { ASSERT_TRUE(session->WaitForText(16, 3, "Senator Lloyd Bentsen", 6000)); }
  static bool SaysCongress(const Screen& s) { return s[0].find("Congress") != std::string::npos; }
};

TEST_F(DataAgeE2E, DataOfAnEndedCongressIsToldOnceAndTheSearchGoesOn) {
  StartWithCongress("100", "1988-06-01");
  Search();
  ASSERT_TRUE(session->WaitForRow(1, "Data of the 100th Congress, which ended on January 3, 1989 - see man inkpost."));
  WaitForTheMember();
  EXPECT_FALSE(SaysCongress(session->Capture()));
  // A second search in the same run says nothing of it.
  ASSERT_TRUE(session->SendKey("Escape"));
  ASSERT_TRUE(session->WaitFor([](const Screen& s) { return s[14].find("DataBase Info") == std::string::npos; },
                               "the search window to close"));
  Search();
  ASSERT_TRUE(session->WaitFor(
      [](const Screen& s) { return SaysCongress(s) || s[15].find("Senator Lloyd Bentsen") != std::string::npos; },
      "the member or the message"));
  EXPECT_FALSE(SaysCongress(session->Capture()));
}

TEST_F(DataAgeE2E, DataOfACongressToComeSaysNothing) {
  StartWithCongress("200", "2186-06-01");
  Search();
  ASSERT_TRUE(session->WaitFor(
      [](const Screen& s) { return SaysCongress(s) || s[15].find("Senator Lloyd Bentsen") != std::string::npos; },
      "the member or the message"));
  EXPECT_FALSE(SaysCongress(session->Capture()));
}

}  // namespace
}  // namespace e2e
