#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

TEST_F(FilesTest, TemporaryFilesArePrivateExclusiveAndNameTheirWriter) {
  std::string a, b;
  const int fa = CreateTempFile(dir, a);
  const int fb = CreateTempFile(dir, b);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  close(fa);
  close(fb);
  EXPECT_NE(a, b);
  const std::string prefix = dir + ".inkpo-" + std::to_string(getpid()) + "-";
  EXPECT_EQ(a.substr(0, prefix.size()), prefix);
  EXPECT_EQ(a.size(), prefix.size() + 6);
  struct stat st {};
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string none;
  EXPECT_LT(CreateTempFile(dir + "missing", none), 0);
}

TEST_F(FilesTest, KeepAsBackupGivesTheOldFileASecondNameAndLeavesTheFirst) {
  Write("a.txt", "old");
  Write("a.BAK", "older");
  ASSERT_TRUE(KeepAsBackup(dir + "a.txt", dir + "a.BAK"));
  EXPECT_EQ(temp.Read("a.txt"), "old");
  EXPECT_EQ(temp.Read("a.BAK"), "old");
  struct stat name {}, backup {};
  ASSERT_EQ(stat((dir + "a.txt").c_str(), &name), 0);
  ASSERT_EQ(stat((dir + "a.BAK").c_str(), &backup), 0);
  EXPECT_EQ(name.st_ino, backup.st_ino) << "a link, not a copy";
  // Again: already so.
  EXPECT_TRUE(KeepAsBackup(dir + "a.txt", dir + "a.BAK"));
  // A backup name taken by a directory: refused, nothing left behind.
  std::filesystem::create_directory(dir + "b.BAK");
  Write("b.txt", "b");
  EXPECT_FALSE(KeepAsBackup(dir + "b.txt", dir + "b.BAK"));
  EXPECT_FALSE(KeepAsBackup(dir + "none.txt", dir + "none.BAK"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.BAK", "a.txt", "b.BAK", "b.txt"}));
}

TEST_F(FilesTest, ASaveKeepsTheOldFileItselfAsTheBackup) {
  Write("a.txt", "old");
  struct stat before {}, after {}, backup {};
  ASSERT_EQ(stat((dir + "a.txt").c_str(), &before), 0);
  ASSERT_EQ(SaveFileContents(dir + "a.txt", "new", dir + "a.BAK"), SaveStep::kDone);
  EXPECT_EQ(temp.Read("a.txt"), "new");
  ASSERT_EQ(stat((dir + "a.txt").c_str(), &after), 0);
  ASSERT_EQ(stat((dir + "a.BAK").c_str(), &backup), 0);
  EXPECT_EQ(backup.st_ino, before.st_ino);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(temp.Read("a.BAK"), "old");
}

// A process id that no running process has: a child that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

void SetModified(const std::string& path, time_t when) {
  const timeval times[2] = {{when, 0}, {when, 0}};
  utimes(path.c_str(), times);
}

TEST_F(FilesTest, LeftoversOfEndedRunsAreKeptAsRecFilesAndOthersStay) {
  const std::string dead = std::to_string(EndedProcess());
  // The parent started before these files were written: a running writer.
  const std::string running = std::to_string(getppid());
  const time_t now = time(nullptr);
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    time_t modified;  // 0: now
    bool stays;
  };
  const Case cases[] = {
      {"a crashed save", ".inkpo-" + dead + "-AAAAAA", "crashed", now - 30, false},
      {"a running instance's save", ".inkpo-" + running + "-BBBBBB", "running", 0, true},
      {"an id used again by a later process", ".inkpo-" + running + "-CCCCCC", "reused", 946684800, false},
      {"an earlier version's save, fresh", ".inkpo-DDDDDD", "fresh", 0, true},
      {"an earlier version's save, old", ".inkpo-EEEEEE", "old save", now - 3600, false},
      {"an emergency copy's, old", ".inkpo-sav-FFFFFF", "old copy", now - 3500, false},
      {"not our name", ".inkpo-" + dead + "-GGGGG", "not ours", now - 3600, true},
      {"not our name either", ".inkpost-HHHHHH", "not ours", now - 3600, true},
  };
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    if (c.modified != 0) SetModified(dir + c.name, c.modified);
  }
  Write("INKPO.REC", "an earlier recovery");
  // Nothing in it: removed. A second name of a file that has one: removed.
  Write(".inkpo-" + dead + "-IIIIII", "");
  Write("letter.txt", "the letter");
  ASSERT_EQ(link((dir + "letter.txt").c_str(), (dir + ".inkpo-" + dead + "-JJJJJJ").c_str()), 0);
  // A link of that name, and another user's file, are not ours to take.
  std::filesystem::create_symlink("letter.txt", dir + ".inkpo-" + dead + "-KKKKKK");
  Write(".inkpo-" + dead + "-LLLLLL", "another user's");
  const bool other_user = chown((dir + ".inkpo-" + dead + "-LLLLLL").c_str(), 54321, 54321) == 0;

  const std::vector<Leftover> kept = KeepLeftoverFiles(dir, "INKPO");
  // Oldest first, never over a file that is there.
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[0].from, ".inkpo-" + running + "-CCCCCC");
  EXPECT_EQ(kept[0].kept, "INKPO1.REC");
  EXPECT_EQ(temp.Read("INKPO1.REC"), "reused");
  EXPECT_EQ(kept[1].kept, "INKPO2.REC");
  EXPECT_EQ(temp.Read("INKPO2.REC"), "old save");
  EXPECT_EQ(temp.Read("INKPO3.REC"), "old copy");
  EXPECT_EQ(temp.Read("INKPO4.REC"), "crashed");
  EXPECT_EQ(temp.Read("INKPO.REC"), "an earlier recovery");
  for (const Case& c : cases) EXPECT_EQ(temp.Exists(c.name), c.stays) << c.what;
  EXPECT_FALSE(temp.Exists(".inkpo-" + dead + "-IIIIII"));
  EXPECT_FALSE(temp.Exists(".inkpo-" + dead + "-JJJJJJ"));
  EXPECT_EQ(temp.Read("letter.txt"), "the letter");
  EXPECT_TRUE(std::filesystem::is_symlink(dir + ".inkpo-" + dead + "-KKKKKK"));
  if (other_user) {
    EXPECT_TRUE(temp.Exists(".inkpo-" + dead + "-LLLLLL"));
  }
  // Kept once: the next start finds nothing more.
  std::filesystem::remove(dir + ".inkpo-" + dead + "-LLLLLL");
  EXPECT_TRUE(KeepLeftoverFiles(dir, "INKPO").empty());
}

}  // namespace
}  // namespace platform
