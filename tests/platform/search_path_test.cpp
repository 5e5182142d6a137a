/*
 * Checks where a data file is looked for and which name comes back, using a directory tree built
 * afresh for each fixture test. The fixture points XDG_DATA_HOME and HOME into that tree and moves
 * into work/, and the tests set PATH themselves. Copies of PASMEN.DAT are then placed or removed,
 * and the path returned tells which place won. The last test stands apart and compares
 * ProgramDirectory with the running executable.
 */
#include "platform/search_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "scoped_env.h"
#include "temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing_support::ScopedEnv;

struct ScopedPath : ScopedEnv {
  explicit ScopedPath(const std::string& value) : ScopedEnv("PATH", value) {}
};

// A tree with every place a data file is looked for: the current directory
// (work/), the user's data directory (xdg/inkpost/), the program's
// (root/bin/), the share directory beside it and two PATH directories.
struct SearchPathTest : ::testing::Test {
  // Members are initialised in the order they are declared: the directory must exist before Root
  // is read, and Root must be set before the paths and variables built from it.
  testing_support::InTempDir InTemp{"inkpost-search"};
  const std::string Root = InTemp.Dir().Path();
  const std::string Work = Root + "work/";
  const std::string User = Root + "xdg/inkpost/";
  const std::string Bin = Root + "bin/";
  const std::string Share = Root + "share/inkpost/";
  const std::string Path1 = Root + "p1/";
  const std::string Path2 = Root + "p2/";
  ScopedEnv Xdg{"XDG_DATA_HOME", Root + "xdg"};
  ScopedEnv Home{"HOME", Root + "home"};

  SearchPathTest() {
    for (const std::string& dir : {Work, User, Bin, Share, Path1, Path2}) fs::create_directories(dir);
    // Only possible once Work has been created. From here on, bare and relative names are resolved
    // against it.
    fs::current_path(Work);
  }
  static void Put(const std::string& name) { std::ofstream(name) << "x"; }
  // An empty program_dir stands for Bin here, so a test of a really empty one has to call
  // LocateDataFile itself.
  std::string Found(const std::string& program_dir = "") {
    std::string full = "unchanged";
    // On failure the returned text includes full, so "not found: unchanged" checks both the result
    // and that the output string was left alone.
    return LocateDataFile("PASMEN.DAT", program_dir.empty() ? Bin : program_dir, full) ? full : "not found: " + full;
  }
};

TEST_F(SearchPathTest, LooksInTheCurrentDirThenUserDataDirThenProgramDirThenShareThenPathInOrder) {
  ScopedPath path(Path1 + ":" + Root + "p2");  // one entry without its '/'
  // Every place starts with a copy. Removing the current winner each time uncovers the next one,
  // which proves the order pair by pair.
  for (const std::string& dir : {Work, User, Bin, Share, Path1, Path2}) Put(dir + "PASMEN.DAT");
  EXPECT_EQ(Found(), Work + "PASMEN.DAT");
  fs::remove(Work + "PASMEN.DAT");
  EXPECT_EQ(Found(), User + "PASMEN.DAT");
  fs::remove(User + "PASMEN.DAT");
  EXPECT_EQ(Found(), Bin + "PASMEN.DAT");
  fs::remove(Bin + "PASMEN.DAT");
  // The share directory is reached from the program's, and the ".." stays in the result. It is the
  // same file as the one in Share, which the next line removes.
  EXPECT_EQ(Found(), Bin + "../share/inkpost/PASMEN.DAT");
  fs::remove(Share + "PASMEN.DAT");
  EXPECT_EQ(Found(), Path1 + "PASMEN.DAT");
  fs::remove(Path1 + "PASMEN.DAT");
  EXPECT_EQ(Found(), Path2 + "PASMEN.DAT");
  fs::remove(Path2 + "PASMEN.DAT");
  EXPECT_EQ(Found(), "not found: unchanged");
}

TEST_F(SearchPathTest, ProgramDirectoryWithoutSlashAndEmptyProgramDirectory) {
  ScopedPath path(Path1);
  Put(Bin + "PASMEN.DAT");
  Put(Path1 + "PASMEN.DAT");
  EXPECT_EQ(Found(Root + "bin"), Bin + "PASMEN.DAT");
  std::string full;
  // With no program directory the search goes on to PATH, and the copy in Bin is not seen.
  ASSERT_TRUE(LocateDataFile("PASMEN.DAT", "", full));
  EXPECT_EQ(full, Path1 + "PASMEN.DAT");
}

TEST_F(SearchPathTest, DirectoriesOfTheNameAreNoFilesButLinksToFilesAre) {
  ScopedPath path(Path1 + ":" + Path2);
  // A directory with the right name must not end the search, neither in the current directory nor
  // in the program's.
  fs::create_directory(Work + "PASMEN.DAT");
  fs::create_directory(Bin + "PASMEN.DAT");
  Put(Root + "real.dat");
  fs::create_symlink(Root + "real.dat", Path1 + "PASMEN.DAT");
  EXPECT_EQ(Found(), Path1 + "PASMEN.DAT");
  fs::remove(Path1 + "PASMEN.DAT");
  // A link whose target is missing counts as no file.
  fs::create_symlink(Root + "missing.dat", Path1 + "PASMEN.DAT");
  EXPECT_EQ(Found(), "not found: unchanged");
}

TEST_F(SearchPathTest, EmptyAndRelativePathEntriesAreTakenFromTheCurrentDirectory) {
  fs::create_directory(Work + "rel");
  Put(Work + "rel/PASMEN.DAT");
  {
    ScopedPath path(Path1 + "::" + Path2);
    Put(Path2 + "PASMEN.DAT");
    // The empty entry (the current directory, searched first already) does
    // not end the search.
    EXPECT_EQ(Found(), Path2 + "PASMEN.DAT");
  }
  ScopedPath path("rel:" + Path2);
  // Path2 still holds its copy, but the relative entry stands first. The result is a full path
  // although the entry was not.
  EXPECT_EQ(Found(), Work + "rel/PASMEN.DAT");
}

TEST_F(SearchPathTest, BareNameFoundInTheCurrentDirectoryGetsAFullName) {
  ScopedPath path("");
  Put(Work + "PASCOM.DAT");
  std::string full;
  // ASSERT, because front() below needs a string that is not empty.
  ASSERT_TRUE(LocateDataFile("PASCOM.DAT", Bin, full));
  EXPECT_EQ(full, Work + "PASCOM.DAT");
  EXPECT_EQ(full.front(), '/');
}

// An empty or relative XDG_DATA_HOME counts as unset. A slash at the end of either variable is not
// doubled, so a HOME of "/" gives "/.local/share/inkpost/".
TEST_F(SearchPathTest, UserDataDirectoryIsXdgDataHomeElseLocalShareOfHome) {
  struct Case {
    std::optional<std::string> Xdg, Home;
    std::string Expected;
  };
  const Case cases[] = {
      {Root + "xdg", Root + "home", Root + "xdg/inkpost/"},
      {Root + "xdg/", Root + "home", Root + "xdg/inkpost/"},
      {std::nullopt, Root + "home", Root + "home/.local/share/inkpost/"},
      {"", Root + "home/", Root + "home/.local/share/inkpost/"},
      {"relative/dir", Root + "home", Root + "home/.local/share/inkpost/"},  // to be ignored
      {std::nullopt, "/", "/.local/share/inkpost/"},
  };
  for (const Case& c : cases) {
    // These override the fixture's values for one round; nullopt leaves the variable unset.
    ScopedEnv set_xdg("XDG_DATA_HOME", c.Xdg);
    ScopedEnv set_home("HOME", c.Home);
    EXPECT_EQ(UserDataDirectory(), c.Expected) << c.Xdg.value_or("(unset)") << " " << c.Home.value_or("(unset)");
  }
}

TEST_F(SearchPathTest, WithoutXdgDataHomeTheDatabaseOfHomeIsFound) {
  ScopedPath path("");
  ScopedEnv unset_xdg("XDG_DATA_HOME", std::nullopt);
  fs::create_directories(Root + "home/.local/share/inkpost");
  Put(Root + "home/.local/share/inkpost/PASMEN.DAT");
  // A second copy in the program's directory, so the test also shows that the user's own file
  // comes first.
  Put(Bin + "PASMEN.DAT");
  EXPECT_EQ(Found(), Root + "home/.local/share/inkpost/PASMEN.DAT");
}

TEST(ProgramDirectoryTest, IsTheDirectoryOfThisTestProgram) {
  const std::string dir = ProgramDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  // Both sides are made canonical, so links or ".." in the program's path do not matter.
  EXPECT_EQ(fs::canonical(fs::path(dir)), fs::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace platform
