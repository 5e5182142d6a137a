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

// Sets PATH for one test and puts the old value back.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    if (old_) setenv("PATH", old_->c_str(), 1);
    else unsetenv("PATH");
  }

 private:
  std::optional<std::string> old_;
};

// A tree with every place a data file is looked for: the current directory
// (work/), the program's (root/bin/), the share directory beside it and two
// PATH directories.
struct SearchPathTest : ::testing::Test {
  testing_support::InTempDir in_temp{"inkpost-search"};
  const std::string root = in_temp.Dir().Path();
  const std::string work = root + "work/";
  const std::string bin = root + "bin/";
  const std::string share = root + "share/inkpost/";
  const std::string path1 = root + "p1/";
  const std::string path2 = root + "p2/";

  SearchPathTest() {
    for (const std::string& dir : {work, bin, share, path1, path2}) fs::create_directories(dir);
    fs::current_path(work);
  }
  static void Put(const std::string& name) { std::ofstream(name) << "x"; }
  std::string Found(const std::string& program_dir = "") {
    std::string full = "unchanged";
    return LocateDataFile("PASMEN.DAT", program_dir.empty() ? bin : program_dir, full) ? full : "not found: " + full;
  }
};

TEST_F(SearchPathTest, LooksInTheCurrentDirThenProgramDirThenShareThenPathInOrder) {
  ScopedPath path(path1 + ":" + root + "p2");  // one entry without its '/'
  for (const std::string& dir : {work, bin, share, path1, path2}) Put(dir + "PASMEN.DAT");
  EXPECT_EQ(Found(), work + "PASMEN.DAT");
  fs::remove(work + "PASMEN.DAT");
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

TEST(ProgramDirectoryTest, IsTheDirectoryOfThisTestProgram) {
  const std::string dir = ProgramDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(fs::canonical(fs::path(dir)), fs::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace platform
