#include "platform/search_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Sets (or, given nullopt, unsets) an environment variable for one test
// and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct ScopedPath : ScopedEnv {
  explicit ScopedPath(const std::string& value) : ScopedEnv("PATH", value) {}
};

// A tree with every place a data file is looked for: the current directory
// (work/), the user's data directory (xdg/inkpost/), the program's
// (root/bin/), the share directory beside it and two PATH directories.
struct SearchPathTest : ::testing::Test {
  testing_support::InTempDir in_temp{"inkpost-search"};
  const std::string root = in_temp.Dir().Path();
  const std::string work = root + "work/";
  const std::string user = root + "xdg/inkpost/";
  const std::string bin = root + "bin/";
  const std::string share = root + "share/inkpost/";
  const std::string path1 = root + "p1/";
  const std::string path2 = root + "p2/";
  ScopedEnv xdg{"XDG_DATA_HOME", root + "xdg"};
  ScopedEnv home{"HOME", root + "home"};

  SearchPathTest() {
    for (const std::string& dir : {work, user, bin, share, path1, path2}) fs::create_directories(dir);
    fs::current_path(work);
  }
  static void Put(const std::string& name) { std::ofstream(name) << "x"; }
  std::string Found(const std::string& program_dir = "") {
    std::string full = "unchanged";
    return LocateDataFile("PASMEN.DAT", program_dir.empty() ? bin : program_dir, full) ? full : "not found: " + full;
  }
};

TEST_F(SearchPathTest, LooksInTheCurrentDirThenUserDataDirThenProgramDirThenShareThenPathInOrder) {
  ScopedPath path(path1 + ":" + root + "p2");  // one entry without its '/'
  for (const std::string& dir : {work, user, bin, share, path1, path2}) Put(dir + "PASMEN.DAT");
  EXPECT_EQ(Found(), work + "PASMEN.DAT");
  fs::remove(work + "PASMEN.DAT");
  EXPECT_EQ(Found(), user + "PASMEN.DAT");
  fs::remove(user + "PASMEN.DAT");
  EXPECT_EQ(Found(), bin + "PASMEN.DAT");
  fs::remove(bin + "PASMEN.DAT");
  EXPECT_EQ(Found(), bin + "../share/inkpost/PASMEN.DAT");
  fs::remove(share + "PASMEN.DAT");
  EXPECT_EQ(Found(), path1 + "PASMEN.DAT");
  fs::remove(path1 + "PASMEN.DAT");
  EXPECT_EQ(Found(), path2 + "PASMEN.DAT");
  fs::remove(path2 + "PASMEN.DAT");
  EXPECT_EQ(Found(), "not found: unchanged");
}

TEST_F(SearchPathTest, ProgramDirectoryWithoutSlashAndEmptyProgramDirectory) {
  ScopedPath path(path1);
  Put(bin + "PASMEN.DAT");
  Put(path1 + "PASMEN.DAT");
  EXPECT_EQ(Found(root + "bin"), bin + "PASMEN.DAT");
  std::string full;
  ASSERT_TRUE(LocateDataFile("PASMEN.DAT", "", full));
  EXPECT_EQ(full, path1 + "PASMEN.DAT");
}

TEST_F(SearchPathTest, DirectoriesOfTheNameAreNoFilesButLinksToFilesAre) {
  ScopedPath path(path1 + ":" + path2);
  fs::create_directory(work + "PASMEN.DAT");
  fs::create_directory(bin + "PASMEN.DAT");
  Put(root + "real.dat");
  fs::create_symlink(root + "real.dat", path1 + "PASMEN.DAT");
  EXPECT_EQ(Found(), path1 + "PASMEN.DAT");
  fs::remove(path1 + "PASMEN.DAT");
  fs::create_symlink(root + "missing.dat", path1 + "PASMEN.DAT");
  EXPECT_EQ(Found(), "not found: unchanged");
}

TEST_F(SearchPathTest, EmptyAndRelativePathEntriesAreTakenFromTheCurrentDirectory) {
  fs::create_directory(work + "rel");
  Put(work + "rel/PASMEN.DAT");
  {
    ScopedPath path(path1 + "::" + path2);
    Put(path2 + "PASMEN.DAT");
    // The empty entry (the current directory, searched first already) does
    // not end the search.
    EXPECT_EQ(Found(), path2 + "PASMEN.DAT");
  }
  ScopedPath path("rel:" + path2);
  EXPECT_EQ(Found(), work + "rel/PASMEN.DAT");
}

TEST_F(SearchPathTest, BareNameFoundInTheCurrentDirectoryGetsAFullName) {
  ScopedPath path("");
  Put(work + "PASCOM.DAT");
  std::string full;
  ASSERT_TRUE(LocateDataFile("PASCOM.DAT", bin, full));
  EXPECT_EQ(full, work + "PASCOM.DAT");
  EXPECT_EQ(full.front(), '/');
}

TEST_F(SearchPathTest, UserDataDirectoryIsXdgDataHomeElseLocalShareOfHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {root + "xdg", root + "home", root + "xdg/inkpost/"},
      {root + "xdg/", root + "home", root + "xdg/inkpost/"},
      {std::nullopt, root + "home", root + "home/.local/share/inkpost/"},
      {"", root + "home/", root + "home/.local/share/inkpost/"},
      {"relative/dir", root + "home", root + "home/.local/share/inkpost/"},  // to be ignored
      {std::nullopt, "/", "/.local/share/inkpost/"},
  };
  for (const Case& c : cases) {
    ScopedEnv set_xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv set_home("HOME", c.home);
    EXPECT_EQ(UserDataDirectory(), c.expected) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

TEST_F(SearchPathTest, WithoutXdgDataHomeTheDatabaseOfHomeIsFound) {
  ScopedPath path("");
  ScopedEnv unset_xdg("XDG_DATA_HOME", std::nullopt);
  fs::create_directories(root + "home/.local/share/inkpost");
  Put(root + "home/.local/share/inkpost/PASMEN.DAT");
  Put(bin + "PASMEN.DAT");
  EXPECT_EQ(Found(), root + "home/.local/share/inkpost/PASMEN.DAT");
}

TEST(ProgramDirectoryTest, IsTheDirectoryOfThisTestProgram) {
  const std::string dir = ProgramDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(fs::canonical(fs::path(dir)), fs::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace platform
