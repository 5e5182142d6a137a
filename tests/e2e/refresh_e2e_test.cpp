// inkpost-refresh as a user without root runs it: the installed command on
// the bundled snapshot, with an empty HOME, writes the database into
// ~/.local/share/inkpost, and the installed program started in an empty
// directory reads it from there (the share directory's copy is taken away).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

TEST(RefreshE2E, RefreshedDatabaseInTheUserDataDirectoryIsFoundFromAnEmptyDirectory) {
  if (RunCommand({"python3", "-c", "import yaml"}).Status != 0)
    GTEST_SKIP() << "python3 with the module yaml is missing (apt-get install python3-yaml)";
  testing_support::TempDir prefix{"inkpost-refresh-e2e"};
  testing_support::TempDir home{"inkpost-refresh-home"};
  testing_support::TempDir elsewhere{"inkpost-refresh-work"};
  const CommandResult install = RunCommand({"cmake", "--install", BuildDirectory(), "--prefix", prefix.Path()});
  ASSERT_EQ(install.Status, 0) << install.Out << install.Err;

  const CommandResult refresh =
      RunCommand({"env", "-u", "XDG_DATA_HOME", "HOME=" + home.Path(), prefix.Path() + "bin/inkpost-refresh",
                  std::string(INKPOST_SOURCE_DIR) + "/data/congress-legislators"});
  ASSERT_EQ(refresh.Status, 0) << refresh.Out << refresh.Err;
  EXPECT_NE(refresh.Out.find("119th Congress as of 2026-06-15"), std::string::npos) << refresh.Out;
  const fs::path user = home.Path() + ".local/share/inkpost";
  for (const char* name : {"PASMEN.DAT", "PASCOM.DAT", "PASEXT.DAT", "PASZIP.DAT"})
    EXPECT_TRUE(fs::is_regular_file(user / name)) << name;
  // Nothing of the build is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 4);
  for (const char* name : {"PASMEN.DAT", "PASCOM.DAT", "PASEXT.DAT"})
    fs::remove(prefix.Path() + "share/inkpost/" + name);

  SessionOptions options;
  options.WorkDir = elsewhere.Path();
  options.Env = {"HOME=" + home.Path(), "XDG_DATA_HOME="};
  TmuxSession session({prefix.Path() + "bin/inkpost"}, options);
  ASSERT_TRUE(session.Started()) << session.Error();
  ASSERT_TRUE(session.WaitForSubstring("\xE2\x96\x80"));
  ASSERT_TRUE(session.SendKey("Enter"));
  ASSERT_TRUE(WaitForInkpostMenu(session));
  ASSERT_TRUE(session.SendKey("a"));
  ASSERT_TRUE(session.WaitForText(4, 3, "Select Database of Addresses"));
  ASSERT_TRUE(session.SendKey("d"));
  ASSERT_TRUE(session.WaitForSubstring("Congressional 26"));
  ASSERT_TRUE(session.SendKeys({"Escape", "Escape", "Escape"}));
  ASSERT_TRUE(session.SendKeys({"q", "q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
}

}  // namespace
}  // namespace e2e
