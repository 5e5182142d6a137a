#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace platform {
namespace {

struct FilesTest : ::testing::Test {
  testing_support::TempDir temp{"inkpost-files"};
  const std::string dir = temp.Path();
  void Write(const std::string& name, const std::string& bytes) { temp.Write(name, bytes); }
};

TEST_F(FilesTest, FileExistsOnlyForRegularFiles) {
  Write("a.txt", "x");
  std::filesystem::create_directory(dir + "sub");
  std::filesystem::create_symlink(dir + "a.txt", dir + "link");
  EXPECT_TRUE(FileExists(dir + "a.txt"));
  EXPECT_TRUE(FileExists(dir + "link"));
  EXPECT_FALSE(FileExists(dir + "sub"));
  EXPECT_FALSE(FileExists(dir + "missing"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("/dev/null"));
  EXPECT_TRUE(DirectoryExists(dir + "sub"));
  EXPECT_FALSE(DirectoryExists(dir + "a.txt"));
  EXPECT_FALSE(DirectoryExists(""));
}

TEST_F(FilesTest, DeleteAndRename) {
  Write("a.txt", "first");
  Write("b.txt", "second");
  EXPECT_TRUE(RenameFile(dir + "a.txt", dir + "b.txt"));
  EXPECT_FALSE(FileExists(dir + "a.txt"));
  EXPECT_EQ(temp.Read("b.txt"), "first");
  EXPECT_FALSE(RenameFile(dir + "a.txt", dir + "c.txt"));
  EXPECT_TRUE(DeleteFile(dir + "b.txt"));
  EXPECT_FALSE(FileExists(dir + "b.txt"));
  EXPECT_TRUE(DeleteFile(dir + "b.txt"));  // already gone
  std::filesystem::create_directory(dir + "sub");
  EXPECT_FALSE(DeleteFile(dir + "sub"));
  EXPECT_TRUE(DirectoryExists(dir + "sub"));
}

TEST(BackupFileNameTest, ReplacesTheExtensionOfTheLastPart) {
  struct Case {
    const char* name;
    const char* backup;
  };
  const Case cases[] = {
      {"/w/INKPO.TMP", "/w/INKPO.BAK"},   {"/w/letter", "/w/letter.BAK"},
      {"/w.d/letter", "/w.d/letter.BAK"}, {"a.b.c", "a.b.BAK"},
      {"NOTE.", "NOTE.BAK"},              {"x.BAK", "x.BAK"},
      {"", ".BAK"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupFileName(c.name), c.backup) << c.name;
}

TEST(ContainingDirectoryTest, GivesTheDirectoryToCreateBesideIn) {
  EXPECT_EQ(ContainingDirectory("/home/me/a.txt"), "/home/me");
  EXPECT_EQ(ContainingDirectory("/a.txt"), "/");
  EXPECT_EQ(ContainingDirectory("a.txt"), ".");
  EXPECT_EQ(ContainingDirectory("sub/a.txt"), "sub");
}

TEST(PathFromTest, ExpandsHomeAndTakesRelativePathsFromTheBase) {
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home != nullptr ? old_home : "";
  setenv("HOME", "/home/writer/", 1);
  EXPECT_EQ(HomeDirectory(), "/home/writer");
  EXPECT_EQ(PathFrom("/work/", "~/letters"), "/home/writer/letters");
  EXPECT_EQ(PathFrom("/work/", "~"), "/home/writer");
  EXPECT_EQ(PathFrom("/work/", "letters"), "/work/letters");
  EXPECT_EQ(PathFrom("/work", "letters"), "/work/letters");
  EXPECT_EQ(PathFrom("/work/", "/tmp"), "/tmp");
  EXPECT_EQ(PathFrom("/work/", "~other/x"), "/work/~other/x");
  if (old_home != nullptr) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
}

TEST_F(FilesTest, FullDirectoryPathResolvesAndEndsInSlash) {
  std::filesystem::create_directories(dir + "a/b");
  Write("a/file", "x");
  std::string full;
  ASSERT_TRUE(FullDirectoryPath(dir + "a/b/..", full));
  EXPECT_EQ(full, std::filesystem::canonical(dir + "a").string() + "/");
  ASSERT_TRUE(FullDirectoryPath("/", full));
  EXPECT_EQ(full, "/");
  full = "unchanged";
  EXPECT_FALSE(FullDirectoryPath(dir + "a/file", full));
  EXPECT_FALSE(FullDirectoryPath(dir + "none", full));
  EXPECT_EQ(full, "unchanged");
}

}  // namespace
}  // namespace platform
