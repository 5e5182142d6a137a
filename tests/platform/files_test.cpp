/*
 * Runs the file functions on real files in a temporary directory and checks what is on disk
 * afterwards: bytes, modes, inode numbers and directory entries. Functions that only work on names
 * are checked from literal paths. The temporary-file test pins the name pattern (prefix, process
 * id, six characters) that the leftover test spells out by hand, so a change of pattern has to be
 * made in both.
 */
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

#include "scoped_env.h"
#include "temp_dir.h"

namespace platform {
namespace {

struct FilesTest : ::testing::Test {
  testing_support::TempDir Temp{"inkpost-files"};
  // Initialised from Temp, so it must stay declared after it. The tests append names directly,
  // which relies on the path ending in a slash.
  const std::string Dir = Temp.Path();
  void Write(const std::string& name, const std::string& bytes) { Temp.Write(name, bytes); }
};

// Links are followed, so a link to a regular file counts as one. A directory and a device such as
// /dev/null exist but are not regular files.
TEST_F(FilesTest, FileExistsOnlyForRegularFiles) {
  Write("a.txt", "x");
  std::filesystem::create_directory(Dir + "sub");
  std::filesystem::create_symlink(Dir + "a.txt", Dir + "link");
  EXPECT_TRUE(FileExists(Dir + "a.txt"));
  EXPECT_TRUE(FileExists(Dir + "link"));
  EXPECT_FALSE(FileExists(Dir + "sub"));
  EXPECT_FALSE(FileExists(Dir + "missing"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("/dev/null"));
  EXPECT_TRUE(DirectoryExists(Dir + "sub"));
  EXPECT_FALSE(DirectoryExists(Dir + "a.txt"));
  EXPECT_FALSE(DirectoryExists(""));
}

TEST_F(FilesTest, DeleteAndRename) {
  Write("a.txt", "first");
  Write("b.txt", "second");
  // The target exists already: renaming replaces it, and b.txt then holds the bytes of a.txt.
  EXPECT_TRUE(RenameFile(Dir + "a.txt", Dir + "b.txt"));
  EXPECT_FALSE(FileExists(Dir + "a.txt"));
  EXPECT_EQ(Temp.Read("b.txt"), "first");
  // Fails because the first rename took the source name away.
  EXPECT_FALSE(RenameFile(Dir + "a.txt", Dir + "c.txt"));
  EXPECT_TRUE(DeleteFile(Dir + "b.txt"));
  EXPECT_FALSE(FileExists(Dir + "b.txt"));
  EXPECT_TRUE(DeleteFile(Dir + "b.txt"));  // already gone
  std::filesystem::create_directory(Dir + "sub");
  // Only a missing name counts as already deleted. A directory is refused, even an empty one, and
  // stays.
  EXPECT_FALSE(DeleteFile(Dir + "sub"));
  EXPECT_TRUE(DirectoryExists(Dir + "sub"));
}

// Only a dot after the last slash starts an extension, so /w.d/letter gains .BAK and keeps its
// directory. A name that already ends in .BAK, in upper, lower or mixed case, gets a second one:
// replacing it would give x.BAK itself as the backup of x.BAK. The whole extension is compared, so
// x.BAKE becomes x.BAK.
TEST(BackupFileNameTest, ReplacesTheExtensionOfTheLastPart) {
  struct Case {
    const char* Name;
    const char* Backup;
  };
  const Case cases[] = {
      {"/w/INKPO.TMP", "/w/INKPO.BAK"},
      {"/w/letter", "/w/letter.BAK"},
      {"/w.d/letter", "/w.d/letter.BAK"},
      {"a.b.c", "a.b.BAK"},
      {"NOTE.", "NOTE.BAK"},
      {"x.BAK", "x.BAK.BAK"},
      {"x.bak", "x.bak.BAK"},
      {"x.Bak.BAK", "x.Bak.BAK.BAK"},
      {"x.BAKE", "x.BAK"},
      {"/w.BAK/letter", "/w.BAK/letter.BAK"},
      {"", ".BAK"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupFileName(c.Name), c.Backup) << c.Name;
}

// The result has no slash at its end except for the root, and a bare name gives "." so that the
// result can always be used as a directory.
TEST(ContainingDirectoryTest, GivesTheDirectoryToCreateBesideIn) {
  EXPECT_EQ(ContainingDirectory("/home/me/a.txt"), "/home/me");
  EXPECT_EQ(ContainingDirectory("/a.txt"), "/");
  EXPECT_EQ(ContainingDirectory("a.txt"), ".");
  EXPECT_EQ(ContainingDirectory("sub/a.txt"), "sub");
}

TEST(PathFromTest, ExpandsHomeAndTakesRelativePathsFromTheBase) {
  // The slash at the end is deliberate input: HomeDirectory drops it, so joining "/letters" does
  // not give two slashes.
  const testing_support::ScopedEnv home("HOME", "/home/writer/");
  EXPECT_EQ(HomeDirectory(), "/home/writer");
  EXPECT_EQ(PathFrom("/work/", "~/letters"), "/home/writer/letters");
  EXPECT_EQ(PathFrom("/work/", "~"), "/home/writer");
  EXPECT_EQ(PathFrom("/work/", "letters"), "/work/letters");
  EXPECT_EQ(PathFrom("/work", "letters"), "/work/letters");
  EXPECT_EQ(PathFrom("/work/", "/tmp"), "/tmp");
  // The tilde stands for the home directory only when alone or followed by a slash. "~other" is an
  // ordinary relative name here, not another user's home.
  EXPECT_EQ(PathFrom("/work/", "~other/x"), "/work/~other/x");
}

TEST_F(FilesTest, FullDirectoryPathResolvesAndEndsInSlash) {
  std::filesystem::create_directories(Dir + "a/b");
  Write("a/file", "x");
  std::string full;
  ASSERT_TRUE(FullDirectoryPath(Dir + "a/b/..", full));
  // The expected value goes through canonical too, because the temporary directory may itself be
  // reached through a link.
  EXPECT_EQ(full, std::filesystem::canonical(Dir + "a").string() + "/");
  ASSERT_TRUE(FullDirectoryPath("/", full));
  EXPECT_EQ(full, "/");
  // A marker value: a failed call must leave the caller's string as it was, both for a regular
  // file and for a missing path.
  full = "unchanged";
  EXPECT_FALSE(FullDirectoryPath(Dir + "a/file", full));
  EXPECT_FALSE(FullDirectoryPath(Dir + "none", full));
  EXPECT_EQ(full, "unchanged");
}

TEST_F(FilesTest, TemporaryFilesArePrivateExclusiveAndNameTheirWriter) {
  std::string a, b;
  const int fa = CreateTempFile(Dir, a);
  const int fb = CreateTempFile(Dir, b);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  close(fa);
  close(fb);
  EXPECT_NE(a, b);
  // The process id in the name is what lets KeepLeftoverFiles tell the file of a running writer
  // from that of an ended one.
  const std::string prefix = Dir + ".inkpo-" + std::to_string(getpid()) + "-";
  EXPECT_EQ(a.substr(0, prefix.size()), prefix);
  EXPECT_EQ(a.size(), prefix.size() + 6);
  struct stat st {};
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  // The mask drops the file type bits. Only the owner may read or write, since the file holds the
  // text of a letter being saved.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string none;
  EXPECT_LT(CreateTempFile(Dir + "missing", none), 0);
}

TEST_F(FilesTest, KeepAsBackupGivesTheOldFileASecondNameAndLeavesTheFirst) {
  Write("a.txt", "old");
  Write("a.BAK", "older");
  ASSERT_TRUE(KeepAsBackup(Dir + "a.txt", Dir + "a.BAK"));
  EXPECT_EQ(Temp.Read("a.txt"), "old");
  // The older backup is replaced, not kept beside the new one.
  EXPECT_EQ(Temp.Read("a.BAK"), "old");
  struct stat name {
  }, backup{};
  ASSERT_EQ(stat((Dir + "a.txt").c_str(), &name), 0);
  ASSERT_EQ(stat((Dir + "a.BAK").c_str(), &backup), 0);
  EXPECT_EQ(name.st_ino, backup.st_ino) << "a link, not a copy";
  // Again: already so.
  EXPECT_TRUE(KeepAsBackup(Dir + "a.txt", Dir + "a.BAK"));
  // A backup name taken by a directory: refused, nothing left behind.
  std::filesystem::create_directory(Dir + "b.BAK");
  Write("b.txt", "b");
  EXPECT_FALSE(KeepAsBackup(Dir + "b.txt", Dir + "b.BAK"));
  EXPECT_FALSE(KeepAsBackup(Dir + "none.txt", Dir + "none.BAK"));
  // Lists the whole directory, so a temporary name left by a refused call would show as an extra
  // entry.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.BAK", "a.txt", "b.BAK", "b.txt"}));
}

TEST_F(FilesTest, ASaveKeepsTheOldFileItselfAsTheBackup) {
  Write("a.txt", "old");
  struct stat before {
  }, after{}, backup{};
  ASSERT_EQ(stat((Dir + "a.txt").c_str(), &before), 0);
  ASSERT_EQ(SaveFileContents(Dir + "a.txt", "new", Dir + "a.BAK"), SaveStep::kDone);
  EXPECT_EQ(Temp.Read("a.txt"), "new");
  ASSERT_EQ(stat((Dir + "a.txt").c_str(), &after), 0);
  ASSERT_EQ(stat((Dir + "a.BAK").c_str(), &backup), 0);
  // The inode numbers show how the save worked: the backup is the old file itself under another
  // name, and a.txt is a new file. Rewriting a.txt in place would have kept its inode and changed
  // the backup as well if both were links to it.
  EXPECT_EQ(backup.st_ino, before.st_ino);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(Temp.Read("a.BAK"), "old");
}

// A process id that no running process has: a child that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  // _exit skips the exit handlers and stream flushing that the child has inherited from the test
  // program.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its id still counts as in use.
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
    const char* What;
    std::string Name;
    std::string Bytes;
    time_t Modified;  // 0: now
    bool Stays;
  };
  // A name with a process id is judged by that process: CCCCCC carries a running id but is older
  // than that process, so something else wrote it. Names without an id are judged by age: DDDDDD
  // is fresh and stays, while EEEEEE, an hour old, is taken. GGGGG has five characters instead of
  // six, and ".inkpost-" is another prefix, so neither matches.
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
    Write(c.Name, c.Bytes);
    // Must follow Write, which would set the time to now again.
    if (c.Modified != 0) SetModified(Dir + c.Name, c.Modified);
  }
  Write("INKPO.REC", "an earlier recovery");
  // Nothing in it: removed. A second name of a file that has one: removed.
  Write(".inkpo-" + dead + "-IIIIII", "");
  Write("letter.txt", "the letter");
  // A second link to the same inode. Removing the leftover name loses nothing, as the bytes remain
  // under letter.txt.
  ASSERT_EQ(link((Dir + "letter.txt").c_str(), (Dir + ".inkpo-" + dead + "-JJJJJJ").c_str()), 0);
  // A link of that name, and another user's file, are not ours to take.
  std::filesystem::create_symlink("letter.txt", Dir + ".inkpo-" + dead + "-KKKKKK");
  Write(".inkpo-" + dead + "-LLLLLL", "another user's");
  const bool other_user = chown((Dir + ".inkpo-" + dead + "-LLLLLL").c_str(), 54321, 54321) == 0;

  const std::vector<Leftover> kept = KeepLeftoverFiles(Dir, "INKPO");
  // Oldest first, never over a file that is there.
  ASSERT_EQ(kept.size(), 4u);
  // The numbers follow age: CCCCCC, then EEEEEE at 3600 seconds, FFFFFF at 3500 and AAAAAA at 30.
  // INKPO.REC is taken, so numbering starts at INKPO1.REC.
  EXPECT_EQ(kept[0].From, ".inkpo-" + running + "-CCCCCC");
  EXPECT_EQ(kept[0].Kept, "INKPO1.REC");
  EXPECT_EQ(Temp.Read("INKPO1.REC"), "reused");
  EXPECT_EQ(kept[1].Kept, "INKPO2.REC");
  EXPECT_EQ(Temp.Read("INKPO2.REC"), "old save");
  EXPECT_EQ(Temp.Read("INKPO3.REC"), "old copy");
  EXPECT_EQ(Temp.Read("INKPO4.REC"), "crashed");
  EXPECT_EQ(Temp.Read("INKPO.REC"), "an earlier recovery");
  for (const Case& c : cases) EXPECT_EQ(Temp.Exists(c.Name), c.Stays) << c.What;
  EXPECT_FALSE(Temp.Exists(".inkpo-" + dead + "-IIIIII"));
  EXPECT_FALSE(Temp.Exists(".inkpo-" + dead + "-JJJJJJ"));
  EXPECT_EQ(Temp.Read("letter.txt"), "the letter");
  EXPECT_TRUE(std::filesystem::is_symlink(Dir + ".inkpo-" + dead + "-KKKKKK"));
  if (other_user) {
    EXPECT_TRUE(Temp.Exists(".inkpo-" + dead + "-LLLLLL"));
  }
  // Kept once: the next start finds nothing more.
  std::filesystem::remove(Dir + ".inkpo-" + dead + "-LLLLLL");
  EXPECT_TRUE(KeepLeftoverFiles(Dir, "INKPO").empty());
}

}  // namespace
}  // namespace platform
