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
constexpr int kLeft = 10, kTop = 5, kBottom = 20;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first);
}

// What a picker window at kLeft, kTop shows.
struct Shown {
  std::vector<std::string> entries;  // down the first column, then the second
  std::string highlighted;
  std::string title_row;
  int right = 0;
};

Shown ReadPicker(const Screen& s) {
  Shown shown;
  int right = kLeft + 1;
  while (right < kScreenCols && s.At(right, kTop).ch != 0xB8) ++right;
  int bottom = kTop + 1;
  while (bottom < kScreenRows && s.At(kLeft, bottom).ch != 0xD4) ++bottom;
  int col_width = (right - kLeft - 1) / 2;
  for (int c = 0; c < 2; ++c)
    for (int r = kTop + 1; r < bottom; ++r) {
      int col = kLeft + 1 + c * col_width;
      std::string cell = Trimmed(s.RowText(r).substr(static_cast<size_t>(col - 1), static_cast<size_t>(col_width)));
      if (cell.empty()) continue;
      shown.entries.push_back(cell);
      if (s.At(col, r).attr == kColors[3]) shown.highlighted = cell;
    }
  shown.title_row = s.RowText(kTop).substr(static_cast<size_t>(kLeft), static_cast<size_t>(right - kLeft - 1));
  shown.right = right;
  return shown;
}

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

class DirPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    root = (fs::temp_directory_path() /
            ("inkpost_picker_" + std::to_string(getpid()) + "_" + std::to_string(serial++)))
               .lexically_normal()
               .string();
    fs::create_directories(root + "/letters");
    fs::create_directories(root + "/Archive");
    fs::create_directories(root + "/.hidden");
    for (const char* f : {"zeta.txt", "alpha.txt", "README", "data.DAT", ".secret.txt"}) Touch(root + "/" + f);
    for (const char* f : {"b.txt", "a.txt", "notes"}) Touch(root + "/letters/" + f);
    backend = MemoryBackend();
    InitCrt(crt, backend);
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenCols; ++c) crt.screen.At(c, r) = Cell{static_cast<uint8_t>('A' + (r + c) % 26), 0x1E};
    background = crt.screen;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  int Pick(const std::string& mask, const std::string& typed) {
    for (char ch : typed) backend.Script(ch == '\r' ? kKeyEnter : ch == '\x1b' ? kKeyEsc : CharKey(static_cast<uint8_t>(ch)));
    name = "left over";
    int rc = PickFile(crt, mask, kLeft, kTop, kBottom, 2, kColors, name);
    EXPECT_EQ(backend.ScriptLeft(), 0u) << "the picker closed before the script ended";
    EXPECT_EQ(crt.screen, background) << "the screen beneath comes back";
    return rc;
  }
  // The picker as it was before the i-th key.
  Shown At(size_t i) const { return ReadPicker(backend.ShownAtWaits().at(i)); }

  std::string root;
  MemoryBackend backend;
  Crt crt;
  Screen background;
  std::string name;
};

TEST_F(DirPickerTest, SubdirectoriesComeFirstThenTheFilesEachSorted) {
  std::string mask = root + "/*.*";
  EXPECT_EQ(Pick(mask, "\x1b"), kPickFileOk);
  EXPECT_EQ(name, "") << "Esc returns no name";
  Shown shown = At(0);
  EXPECT_EQ(shown.entries,
            (std::vector<std::string>{"../", "Archive/", "letters/", "README", "alpha.txt", "data.DAT", "zeta.txt"}));
  EXPECT_EQ(shown.highlighted, "../");
  EXPECT_NE(shown.title_row.find(" " + mask + " "), std::string::npos) << shown.title_row;
  // As wide as the title, which is wider than two columns of these names.
  EXPECT_EQ(shown.right, kLeft + static_cast<int>(mask.size()) + 3);
}

TEST_F(DirPickerTest, MaskChoosesTheFiles) {
  struct Case {
    const char* pattern;
    std::vector<std::string> files;
  };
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
    SCOPED_TRACE(k.pattern);
    TearDown();
    SetUp();
    EXPECT_EQ(Pick(root + "/" + k.pattern, "\x1b"), kPickFileOk);
    std::vector<std::string> expected = {"../", "Archive/", "letters/"};
    expected.insert(expected.end(), k.files.begin(), k.files.end());
    EXPECT_EQ(At(0).entries, expected);
  }
}

TEST_F(DirPickerTest, PatternMatchesLikeTheShellWithThePcsStarDotStar) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "README", true},  {"*.*", "a.b.c", true},     {"*.txt", "a.txt", true},
      {"*.txt", "a.TXT", false}, {"*.txt", "a.txt.bak", false}, {"?.txt", "ab.txt", false},
      {"a?c", "abc", true},      {"a*c*e", "abxxcdde", true}, {"a*c*e", "abxxcdd", false},
      {"note.*", "note", true},  {"note.*", "notes", false},  {"", "anything", true},
      {"*c.*", "a.bc", false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(PatternMatches(k.pattern, k.name), k.matches) << k.pattern << " on " << k.name;
}

TEST_F(DirPickerTest, ChoosingASubdirectoryListsItAndAFileGivesItsPath) {
  // l finds letters/, b finds b.txt there.
  EXPECT_EQ(Pick(root + "/*.txt", "l\rb\r"), kPickFileOk);
  EXPECT_EQ(name, root + "/letters/b.txt");
  Shown inside = At(2);
  EXPECT_EQ(inside.entries, (std::vector<std::string>{"../", "a.txt", "b.txt"}));
  EXPECT_EQ(inside.highlighted, "../");
  EXPECT_NE(inside.title_row.find(" " + root + "/letters/*.txt "), std::string::npos) << inside.title_row;
}

TEST_F(DirPickerTest, DotDotGoesUpToTheDirectoryLeft) {
  EXPECT_EQ(Pick(root + "/letters/*.*", "\rz\r"), kPickFileOk);
  EXPECT_EQ(name, root + "/zeta.txt");
  Shown up = At(1);
  EXPECT_EQ(up.entries.at(2), "letters/");
  EXPECT_EQ(up.highlighted, "letters/") << "the directory just left is highlighted";
  EXPECT_NE(up.title_row.find(" " + root + "/*.* "), std::string::npos) << up.title_row;
}

TEST_F(DirPickerTest, RootHasNoWayUp) {
  EXPECT_EQ(Pick("/*", "\x1b"), kPickFileOk);
  Shown shown = At(0);
  ASSERT_FALSE(shown.entries.empty());
  EXPECT_NE(shown.entries[0], "../");
}

TEST_F(DirPickerTest, MaskWithoutDirectoryListsTheCurrentOne) {
  fs::path before = fs::current_path();
  fs::current_path(root);
  int rc = Pick("*.txt", "z\r");
  fs::current_path(before);
  EXPECT_EQ(rc, kPickFileOk);
  EXPECT_EQ(name, root + "/zeta.txt");
  EXPECT_NE(At(0).title_row.find(" *.txt "), std::string::npos);
}

TEST_F(DirPickerTest, LongNamesAreCutToKeepTheWindowOnTheScreen) {
  std::string long_file(60, 'f');
  std::string long_dir = "d" + std::string(50, 'x');
  fs::create_directories(root + "/letters/" + long_dir);
  Touch(root + "/letters/" + long_file);
  // Left 10: an interior of 69 columns at most, so names of up to 32 in two columns.
  EXPECT_EQ(Pick(root + "/letters/*", "f\r"), kPickFileOk);
  EXPECT_EQ(name, root + "/letters/" + long_file) << "the real name comes back";
  Shown shown = At(0);
  EXPECT_EQ(shown.right, 79);
  EXPECT_EQ(shown.entries,
            (std::vector<std::string>{"../", "d" + std::string(29, 'x') + "\xAF/", "a.txt", "b.txt",
                                      std::string(31, 'f') + "\xAF", "notes"}));
}

TEST_F(DirPickerTest, NamesAreShownInThePcCharacterSetAndReturnedAsOnDisk) {
  fs::create_directories(root + "/intl");
  struct Case {
    std::string on_disk;
    std::string shown;
  };
  const Case cases[] = {
      {"caf\xC3\xA9.txt", "caf\x82.txt"},                 // UTF-8 e acute: CP437 0x82
      {"\xC3\x9C" "ber.txt", "\x9A" "ber.txt"},           // U umlaut: 0x9A
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},      // no PC characters for these
      {"\x82t\xE9.txt", "\x82t\xE9.txt"},                // not UTF-8: the bytes as they are
  };
  for (const Case& c : cases) Touch(root + "/intl/" + c.on_disk);
  EXPECT_EQ(Pick(root + "/intl/*.*", "\x1b"), kPickFileOk);
  std::vector<std::string> shown = At(0).entries;
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> expected = {"../"};
  for (const Case& c : cases) expected.push_back(c.shown);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shown, expected);

  // Each is chosen by its place in the list and comes back as on disk.
  std::vector<std::string> sorted;
  for (const Case& c : cases) sorted.push_back(c.on_disk);
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i) {
    backend = MemoryBackend();
    InitCrt(crt, backend);
    crt.screen = background;
    for (size_t down = 0; down <= i; ++down) backend.Script(kKeyDown);
    EXPECT_EQ(Pick(root + "/intl/*.*", "\r"), kPickFileOk);
    EXPECT_EQ(name, root + "/intl/" + sorted[i]);
  }
}

TEST_F(DirPickerTest, TitleTooLongForTheScreenKeepsTheEndOfTheMask) {
  std::string deep = root + "/" + std::string(40, 'p') + "/" + std::string(30, 'q');
  fs::create_directories(deep);
  std::string mask = deep + "/*.*";
  EXPECT_EQ(Pick(mask, "\x1b"), kPickFileOk);
  Shown shown = At(0);
  EXPECT_EQ(shown.right, kScreenCols);
  // 69 columns inside: a blank, the mark, the last 66 characters, a blank.
  EXPECT_EQ(shown.title_row, " \xAE" + mask.substr(mask.size() - 66) + " ");
}

TEST_F(DirPickerTest, SubdirectoryThatCannotBeReadKeepsThePickerWhereItWas) {
  fs::create_directories(root + "/letters/locked");
  fs::permissions(root + "/letters/locked", fs::perms::none);
  // Root reads every directory: the picker runs as a user who may not.
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    // Into letters/, into locked/ (refused), then the file after it.
    for (KeyCode k : {CharKey('l'), kKeyEnter, CharKey('l'), CharKey('o'), kKeyEnter, kKeyDown, kKeyEnter})
      backend.Script(k);
    const int rc = PickFile(crt, root + "/*.*", kLeft, kTop, kBottom, 2, kColors, name);
    if (rc != kPickFileOk) _exit(10 + rc);
    if (name != root + "/letters/a.txt") _exit(20);
    if (backend.Bells() != 1) _exit(30);
    const Shown after = ReadPicker(backend.ShownAtWaits().at(5));
    if (after.highlighted != "locked/") _exit(40);
    if (after.title_row.find(" " + root + "/letters/*.* ") == std::string::npos) _exit(50);
    if (crt.screen != background) _exit(60);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the picker crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10+: a result code; 20: the name; 30: no bell; 40, 50: a different listing";
}

TEST_F(DirPickerTest, FailuresReturnACodeAndNoName) {
  EXPECT_EQ(Pick(root + "/missing/*.*", ""), kPickFileUnreadable);
  EXPECT_EQ(name, "");
  EXPECT_EQ(Pick(root + "/zeta.txt/*.*", ""), kPickFileUnreadable) << "a file is no directory";
  name = "left over";
  EXPECT_EQ(PickFile(crt, root + "/*.*", 77, kTop, kBottom, 2, kColors, name), kPickFileNoWindow)
      << "no room for two columns of names";
  EXPECT_EQ(name, "");
  EXPECT_EQ(PickFile(crt, root + "/*.*", kLeft, 24, 25, 2, kColors, name), kPickFileNoWindow)
      << "no room for a row";
  EXPECT_EQ(crt.screen, background);
}

}  // namespace
}  // namespace ui
