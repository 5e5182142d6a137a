// The installed program: `cmake --install` into a prefix of the test's own,
// then the installed inkpost started from an unrelated, empty directory
// finds its title picture and database under PREFIX/share/inkpost/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

TEST(InstallE2E, InstalledProgramFindsItsDataFromAnyDirectory) {
  testing_support::TempDir prefix{"inkpost-install-e2e"};
  testing_support::TempDir elsewhere{"inkpost-install-work"};
  const CommandResult install = RunCommand({"cmake", "--install", BuildDirectory(), "--prefix", prefix.Path()});
  ASSERT_EQ(install.Status, 0) << install.Out << install.Err;

  for (const char* name : {"bin/inkpost", "bin/inkpost-mkdb", "bin/inkpost-refresh", "share/inkpost/PASMEN.DAT",
                           "share/inkpost/PASCOM.DAT", "share/inkpost/PASEXT.DAT", "share/inkpost/INKPO.PIC",
                           "share/inkpost/refresh_data.py", "share/inkpost/zip-districts.csv",
                           "share/inkpost/congress-legislators/SNAPSHOT", "share/doc/inkpost/data-README.md"})
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / name)) << name;
  EXPECT_NE(std::filesystem::status(prefix / "bin/inkpost-refresh").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  for (const char* page : {"inkpost", "inkpost-mkdb", "inkpost-refresh"}) {
    const std::string base = prefix.Path() + "share/man/man1/" + page + ".1";
    EXPECT_TRUE(std::filesystem::is_regular_file(base + ".gz") || std::filesystem::is_regular_file(base)) << base;
  }
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));

  SessionOptions options;
  options.WorkDir = elsewhere.Path();
  TmuxSession session({prefix / "bin/inkpost"}, options);
  ASSERT_TRUE(session.Started()) << session.Error();
  // The title picture in half blocks, found in the share directory.
  ASSERT_TRUE(session.WaitForSubstring("\xE2\x96\x80"));
  ASSERT_TRUE(session.SendKey("Enter"));
  ASSERT_TRUE(WaitForInkpostMenu(session));

  ASSERT_TRUE(session.SendKey("a"));
  ASSERT_TRUE(session.WaitForText(4, 3, "Select Database of Addresses"));
  ASSERT_TRUE(session.SendKey("d"));
  ASSERT_TRUE(session.WaitForSubstring("Congressional 26"));
  // The criteria screen opens only with PASCOM.DAT found.
  ASSERT_TRUE(session.SendKeys({"Escape", "h"}));
  ASSERT_TRUE(session.WaitForSubstring(" Enter the search criteria for the database "));
  ASSERT_TRUE(session.SendKeys({"Escape", "Escape", "Escape"}));
  ASSERT_TRUE(session.WaitForRow(1, kHelpAddress));

  ASSERT_TRUE(session.SendKeys({"q", "q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
}

}  // namespace
}  // namespace e2e
