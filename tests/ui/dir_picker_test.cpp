/*
 * Drives the file picker with scripted keys over a real directory tree and reads the result from
 * the cells of an in-memory screen. The fixture makes a fresh tree and a patterned screen for each
 * test. Pick queues the keys, runs PickFile to its end and checks that the keys were used up and
 * the screen came back; At then decodes the picker as it stood before a given key. The keys have
 * to be queued before PickFile starts, since nothing adds more while it runs. One test forks, to
 * run the picker as a user without rights to a directory.
 */
#include "ui/dir_picker.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/memory_backend.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// The program's colours: window, frame, title, selected, alternate normal, alternate selected.
constexpr PickColorSet kColors = {0x07, 0x07, 0x0F, 0x70, 0x0F, 0x78};
// Columns and rows count from 1. ReadPicker looks for the window at kLeft, kTop, so a test that
// reads the picker has to open it there.
constexpr int kLeft = 10, kTop = 5, kBottom = 20;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // A string of blanks is empty by now, find_first_not_of gives npos and the result is "".
  // ReadPicker skips such cells.
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first);
}

// What a picker window at kLeft, kTop shows.
struct Shown {
  std::vector<std::string> Entries;  // down the first column, then the second
  // The entry whose cell has the selected colour; empty when there is none.
  std::string Highlighted;
  // The top border between its corners, with the title in it.
  std::string TitleRow;
  // The column of the top right corner.
  int Right = 0;
};

// Finds the window's edges by its corner characters, going right along the top row to 0xB8 and
// down the left column to 0xD4, or to the screen's edge. It then cuts the inside into two columns
// of equal width and reads down one after the other.
Shown ReadPicker(const Screen& s) {
  Shown shown;
  int right = kLeft + 1;
  while (right < kScreenCols && s.At(right, kTop).Ch != 0xB8) ++right;
  int bottom = kTop + 1;
  while (bottom < kScreenRows && s.At(kLeft, bottom).Ch != 0xD4) ++bottom;
  // The borders do not count: with the corners at 10 and 79, (79 - 10 - 1) / 2 gives 34 positions
  // a column.
  int col_width = (right - kLeft - 1) / 2;
  for (int c = 0; c < 2; ++c)
    for (int r = kTop + 1; r < bottom; ++r) {
      int col = kLeft + 1 + c * col_width;
      // Screen columns count from 1 and the row's text from 0, hence col - 1.
      std::string cell = Trimmed(s.RowText(r).substr(static_cast<size_t>(col - 1), static_cast<size_t>(col_width)));
      if (cell.empty()) continue;
      shown.Entries.push_back(cell);
      // The colour is read at the first position of the cell, so the highlight has to begin there.
      if (s.At(col, r).Attr == kColors[3]) shown.Highlighted = cell;
    }
  // Index kLeft of the text is column kLeft + 1, the first one after the corner.
  shown.TitleRow = s.RowText(kTop).substr(static_cast<size_t>(kLeft), static_cast<size_t>(right - kLeft - 1));
  shown.Right = right;
  return shown;
}

// The unnamed stream is closed at the end of the statement, so the file is complete when the
// function returns. The directory has to exist.
void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

class DirPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side apart, and the counter keeps
    // repeated SetUp calls in one process apart.
    static int serial = 0;
    // The tests compare Root as text with names and titles from the picker, so it is put in normal
    // form first.
    Root = (fs::temp_directory_path() / ("inkpost_picker_" + std::to_string(getpid()) + "_" + std::to_string(serial++)))
               .lexically_normal()
               .string();
    fs::create_directories(Root + "/letters");
    fs::create_directories(Root + "/Archive");
    fs::create_directories(Root + "/.hidden");
    // .secret.txt, like the directory .hidden, is there to be left out: the expected lists do not
    // contain it.
    for (const char* f : {"zeta.txt", "alpha.txt", "README", "data.DAT", ".secret.txt"}) Touch(Root + "/" + f);
    for (const char* f : {"b.txt", "a.txt", "notes"}) Touch(Root + "/letters/" + f);
    Backend = MemoryBackend();
    InitCrt(Crt, Backend);
    // The letter changes with row and column, so a cell that is not put back, or comes back one
    // row or column off, shows up in the comparison with Background.
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenCols; ++c) Crt.Screen.At(c, r) = Cell{static_cast<uint8_t>('A' + (r + c) % 26), 0x1E};
    Background = Crt.Screen;
  }
  void TearDown() override {
    // With an error code remove_all reports a failure there instead of throwing.
    std::error_code ec;
    fs::remove_all(Root, ec);
  }

  // Runs one picker session. In typed, \r stands for Enter and \x1b for Esc; other characters are
  // typed as they are.
  int Pick(const std::string& mask, const std::string& typed) {
    for (char ch : typed)
      Backend.Script(ch == '\r' ? kKeyEnter : ch == '\x1b' ? kKeyEsc : CharKey(static_cast<uint8_t>(ch)));
    // A value that is no result, so a test can tell that the picker cleared or set the name.
    Name = "left over";
    int rc = PickFile(Crt, mask, kLeft, kTop, kBottom, 2, kColors, Name);
    EXPECT_EQ(Backend.ScriptLeft(), 0u) << "the picker closed before the script ended";
    EXPECT_EQ(Crt.Screen, Background) << "the screen beneath comes back";
    return rc;
  }
  // The picker as it was before the i-th key.
  Shown At(size_t i) const { return ReadPicker(Backend.ShownAtWaits().at(i)); }

  std::string Root;
  MemoryBackend Backend;
  ui::Crt Crt;
  // The screen before the picker opened, which has to be there again when it closes.
  Screen Background;
  std::string Name;
};

TEST_F(DirPickerTest, SubdirectoriesComeFirstThenTheFilesEachSorted) {
  std::string mask = Root + "/*.*";
  EXPECT_EQ(Pick(mask, "\x1b"), kPickFileOk);
  EXPECT_EQ(Name, "") << "Esc returns no name";
  Shown shown = At(0);
  // Within each group the order is by byte value, so capitals come first: README before alpha.txt.
  EXPECT_EQ(shown.Entries,
            (std::vector<std::string>{"../", "Archive/", "letters/", "README", "alpha.txt", "data.DAT", "zeta.txt"}));
  EXPECT_EQ(shown.Highlighted, "../");
  EXPECT_NE(shown.TitleRow.find(" " + mask + " "), std::string::npos) << shown.TitleRow;
  // As wide as the title, which is wider than two columns of these names.
  EXPECT_EQ(shown.Right, kLeft + static_cast<int>(mask.size()) + 3);
}

TEST_F(DirPickerTest, MaskChoosesTheFiles) {
  struct Case {
    const char* Pattern;
    std::vector<std::string> Files;
  };
  // The mask filters files only; the directories are listed with each pattern. Case counts, so
  // "*.dat" does not find data.DAT.
  const Case cases[] = {
      {"*.txt", {"alpha.txt", "zeta.txt"}},
      {"*.*", {"README", "alpha.txt", "data.DAT", "zeta.txt"}},
      {"*", {"README", "alpha.txt", "data.DAT", "zeta.txt"}},
      {"?eta.*", {"zeta.txt"}},
      {"*.dat", {}},
      {"README.*", {"README"}},
      {"a*", {"alpha.txt"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Pattern);
    // At(0) reads the first wait the backend recorded, so each pattern needs a new backend, and
    // with it a new tree.
    TearDown();
    SetUp();
    EXPECT_EQ(Pick(Root + "/" + k.Pattern, "\x1b"), kPickFileOk);
    std::vector<std::string> expected = {"../", "Archive/", "letters/"};
    expected.insert(expected.end(), k.Files.begin(), k.Files.end());
    EXPECT_EQ(At(0).Entries, expected);
  }
}

TEST_F(DirPickerTest, PatternMatchesLikeTheShellWithThePcsStarDotStar) {
  struct Case {
    const char* Pattern;
    const char* Name;
    bool Matches;
  };
  // A final ".*" also takes a name without a dot: "note.*" matches note, but not notes. It may not
  // be dropped for a name that has one, so "*c.*" refuses a.bc although that ends in c. An empty
  // pattern matches any name.
  const Case cases[] = {
      {"*.*", "README", true},   {"*.*", "a.b.c", true},        {"*.txt", "a.txt", true},
      {"*.txt", "a.TXT", false}, {"*.txt", "a.txt.bak", false}, {"?.txt", "ab.txt", false},
      {"a?c", "abc", true},      {"a*c*e", "abxxcdde", true},   {"a*c*e", "abxxcdd", false},
      {"note.*", "note", true},  {"note.*", "notes", false},    {"", "anything", true},
      {"*c.*", "a.bc", false},
  };
  for (const Case& k : cases) EXPECT_EQ(PatternMatches(k.Pattern, k.Name), k.Matches) << k.Pattern << " on " << k.Name;
}

TEST_F(DirPickerTest, ChoosingASubdirectoryListsItAndAFileGivesItsPath) {
  // l finds letters/, b finds b.txt there.
  EXPECT_EQ(Pick(Root + "/*.txt", "l\rb\r"), kPickFileOk);
  EXPECT_EQ(Name, Root + "/letters/b.txt");
  // Keys 0 and 1 are l and Enter, so the screen before key 2 is the first that shows letters/.
  Shown inside = At(2);
  EXPECT_EQ(inside.Entries, (std::vector<std::string>{"../", "a.txt", "b.txt"}));
  EXPECT_EQ(inside.Highlighted, "../");
  EXPECT_NE(inside.TitleRow.find(" " + Root + "/letters/*.txt "), std::string::npos) << inside.TitleRow;
}

TEST_F(DirPickerTest, DotDotGoesUpToTheDirectoryLeft) {
  // The picker opens with ../ highlighted, so Enter alone goes up.
  EXPECT_EQ(Pick(Root + "/letters/*.*", "\rz\r"), kPickFileOk);
  EXPECT_EQ(Name, Root + "/zeta.txt");
  Shown up = At(1);
  EXPECT_EQ(up.Entries.at(2), "letters/");
  EXPECT_EQ(up.Highlighted, "letters/") << "the directory just left is highlighted";
  EXPECT_NE(up.TitleRow.find(" " + Root + "/*.* "), std::string::npos) << up.TitleRow;
}

TEST_F(DirPickerTest, RootHasNoWayUp) {
  EXPECT_EQ(Pick("/*", "\x1b"), kPickFileOk);
  Shown shown = At(0);
  // Entries[0] is read next, so an empty list has to end the test here.
  ASSERT_FALSE(shown.Entries.empty());
  EXPECT_NE(shown.Entries[0], "../");
}

TEST_F(DirPickerTest, MaskWithoutDirectoryListsTheCurrentOne) {
  fs::path before = fs::current_path();
  fs::current_path(Root);
  int rc = Pick("*.txt", "z\r");
  // The current directory belongs to the whole process, and TearDown removes Root, so it is put
  // back before the checks.
  fs::current_path(before);
  EXPECT_EQ(rc, kPickFileOk);
  EXPECT_EQ(Name, Root + "/zeta.txt");
  EXPECT_NE(At(0).TitleRow.find(" *.txt "), std::string::npos);
}

TEST_F(DirPickerTest, LongNamesAreCutToKeepTheWindowOnTheScreen) {
  std::string long_file(60, 'f');
  std::string long_dir = "d" + std::string(50, 'x');
  fs::create_directories(Root + "/letters/" + long_dir);
  Touch(Root + "/letters/" + long_file);
  // Left 10: an interior of 69 columns at most, so names of up to 32 in two columns.
  EXPECT_EQ(Pick(Root + "/letters/*", "f\r"), kPickFileOk);
  EXPECT_EQ(Name, Root + "/letters/" + long_file) << "the real name comes back";
  Shown shown = At(0);
  // Two columns of 34 fill 68 positions, 11 to 78, so the border is at 79 and not at the screen's
  // last column.
  EXPECT_EQ(shown.Right, 79);
  // The cut names are 32 characters long with the mark \xAF; a directory keeps its slash behind
  // the mark, so one letter less of it is shown.
  EXPECT_EQ(shown.Entries, (std::vector<std::string>{"../", "d" + std::string(29, 'x') + "\xAF/", "a.txt", "b.txt",
                                                     std::string(31, 'f') + "\xAF", "notes"}));
}

TEST_F(DirPickerTest, NamesAreShownInThePcCharacterSetAndReturnedAsOnDisk) {
  fs::create_directories(Root + "/intl");
  struct Case {
    std::string OnDisk;
    std::string Shown;
  };
  const Case cases[] = {
      {"caf\xC3\xA9.txt", "caf\x82.txt"},  // UTF-8 e acute: CP437 0x82
      {"\xC3\x9C"
       "ber.txt",
       "\x9A"
       "ber.txt"},                                 // U umlaut: 0x9A
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},  // no PC characters for these
      {"\x82t\xE9.txt", "\x82t\xE9.txt"},          // not UTF-8: the bytes as they are
  };
  for (const Case& c : cases) Touch(Root + "/intl/" + c.OnDisk);
  EXPECT_EQ(Pick(Root + "/intl/*.*", "\x1b"), kPickFileOk);
  std::vector<std::string> shown = At(0).Entries;
  // Both lists are sorted here, so this part compares the names alone. The order is checked by the
  // loop below.
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> expected = {"../"};
  for (const Case& c : cases) expected.push_back(c.Shown);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shown, expected);

  // Each is chosen by its place in the list and comes back as on disk.
  std::vector<std::string> sorted;
  for (const Case& c : cases) sorted.push_back(c.OnDisk);
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i) {
    // Pick compares the screen with Background and expects an empty script at the end, so each
    // round starts with a new backend, bound to Crt again, and the patterned screen.
    Backend = MemoryBackend();
    InitCrt(Crt, Backend);
    Crt.Screen = Background;
    // The first entry is ../, so name i is i + 1 steps down.
    for (size_t down = 0; down <= i; ++down) Backend.Script(kKeyDown);
    EXPECT_EQ(Pick(Root + "/intl/*.*", "\r"), kPickFileOk);
    EXPECT_EQ(Name, Root + "/intl/" + sorted[i]);
  }
}

TEST_F(DirPickerTest, TitleTooLongForTheScreenKeepsTheEndOfTheMask) {
  // Below Root the mask alone has 1 + 40 + 1 + 30 + 4 = 76 characters, more than the 66 that fit,
  // so the title is cut wherever Root lies.
  std::string deep = Root + "/" + std::string(40, 'p') + "/" + std::string(30, 'q');
  fs::create_directories(deep);
  std::string mask = deep + "/*.*";
  EXPECT_EQ(Pick(mask, "\x1b"), kPickFileOk);
  Shown shown = At(0);
  EXPECT_EQ(shown.Right, kScreenCols);
  // 69 columns inside: a blank, the mark, the last 66 characters, a blank.
  EXPECT_EQ(shown.TitleRow, " \xAE" + mask.substr(mask.size() - 66) + " ");
}

TEST_F(DirPickerTest, SubdirectoryThatCannotBeReadKeepsThePickerWhereItWas) {
  fs::create_directories(Root + "/letters/locked");
  fs::permissions(Root + "/letters/locked", fs::perms::none);
  // Root reads every directory: the picker runs as a user who may not.
  const pid_t pid = fork();
  // A failed EXPECT in the child would not reach the test in the parent, so the child tells its
  // result by exit code. _exit keeps it from running the exit handlers it inherited.
  if (pid == 0) {
    // The group goes first, because after giving up its user the process may no longer change its
    // group. 90 means that the change failed.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    // Into letters/, into locked/ (refused), then the file after it.
    for (KeyCode k : {CharKey('l'), kKeyEnter, CharKey('l'), CharKey('o'), kKeyEnter, kKeyDown, kKeyEnter})
      Backend.Script(k);
    const int rc = PickFile(Crt, Root + "/*.*", kLeft, kTop, kBottom, 2, kColors, Name);
    if (rc != kPickFileOk) _exit(10 + rc);
    if (Name != Root + "/letters/a.txt") _exit(20);
    if (Backend.Bells() != 1) _exit(30);
    // Keys 0 to 4 are l, Enter, l, o and Enter, so wait 5 is the first one after the refused
    // directory.
    const Shown after = ReadPicker(Backend.ShownAtWaits().at(5));
    if (after.Highlighted != "locked/") _exit(40);
    if (after.TitleRow.find(" " + Root + "/letters/*.* ") == std::string::npos) _exit(50);
    if (Crt.Screen != Background) _exit(60);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the picker crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10+: a result code; 20: the name; 30: no bell; 40, 50: a different listing";
}

TEST_F(DirPickerTest, FailuresReturnACodeAndNoName) {
  // The empty script shows that the picker gives up before it waits for a key.
  EXPECT_EQ(Pick(Root + "/missing/*.*", ""), kPickFileUnreadable);
  EXPECT_EQ(Name, "");
  EXPECT_EQ(Pick(Root + "/zeta.txt/*.*", ""), kPickFileUnreadable) << "a file is no directory";
  Name = "left over";
  // Called directly, since Pick fixes the window's place. From column 77 only 78 and 79 are left
  // inside the borders.
  EXPECT_EQ(PickFile(Crt, Root + "/*.*", 77, kTop, kBottom, 2, kColors, Name), kPickFileNoWindow)
      << "no room for two columns of names";
  EXPECT_EQ(Name, "");
  // Rows 24 and 25 are taken by the borders, with none between them.
  EXPECT_EQ(PickFile(Crt, Root + "/*.*", kLeft, 24, 25, 2, kColors, Name), kPickFileNoWindow) << "no room for a row";
  EXPECT_EQ(Crt.Screen, Background);
}

}  // namespace
}  // namespace ui
