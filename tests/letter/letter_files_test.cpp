#include "letter/letter_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/screen_setup.h"
#include "letter/letter_in_memory.h"
#include "temp_dir.h"
#include "timed_messages.h"
#include "ui/memory_backend.h"

namespace {

using ui::kKeyEnter;
using ui::kKeyEsc;

class LetterFilesTest : public ::testing::Test {
 protected:
  ui::MemoryBackend backend;
  ui::Crt crt;
  ShellState shell;
  LetterState letter;
  // New DIR changes the current directory; each test gets its own back.
  std::filesystem::path old_cwd = std::filesystem::current_path();
  testing_support::TempDir temp{"inkpost-letter"};
  const std::string dir = temp.Path();

  void SetUp() override {
    SetUpLetterInMemory(crt, backend, shell, letter);
    letter.WorkDirectory = dir;
  }
  void TearDown() override { std::filesystem::current_path(old_cwd); }

  void Write(const std::string& name, const std::string& bytes) { temp.Write(name, bytes); }
  std::string Read(const std::string& name) const { return temp.Read(name); }
  bool Exists(const std::string& name) const { return temp.Exists(name); }
  // The letter as if it had been loaded from name and then edited.
  void Edited(const std::string& name, const std::string& text) {
    letter.LetterFileName = name.empty() ? "" : dir + name;
    std::copy(text.begin(), text.end(), letter.LetterBuffer.begin());
    letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(letter.LetterMemo, letter.LetterBuffer.data(), letter.LetterBufferSize);
    letter.LetterMemo.modified = true;
  }
  std::string Text() const { return std::string(ui::MemoText(letter.LetterMemo)); }
  void Type(const std::string& text) { backend.ScriptText(text); }
  // The messages shown for a time, in order, with their times.
  std::vector<std::string> Messages() const { return testing_support::TimedMessageTexts(backend); }
  std::string StatusRow() const { return crt.screen.RowText(3); }
};

TEST_F(LetterFilesTest, ScratchLetterStartsEmptyAndKeepsTheLastRunsLetterAsBackup) {
  Write("INKPO.TMP", "last run's letter\x1a");
  Write("INKPO.BAK", "older\x1a");
  OpenLetter(crt, shell, letter, true);
  EXPECT_EQ(letter.LetterFileName, dir + "INKPO.TMP");
  EXPECT_EQ(Text(), "\x1a");
  EXPECT_FALSE(letter.LetterMemo.modified);
  EXPECT_EQ(Read("INKPO.BAK"), "last run's letter\x1a");
  EXPECT_FALSE(Exists("INKPO.TMP"));
  EXPECT_NE(StatusRow().find("File:   INKPO.TMP"), std::string::npos) << StatusRow();
  EXPECT_TRUE(letter.WorkDrive.empty());

  // Without an old scratch letter no backup appears.
  std::filesystem::remove(dir + "INKPO.BAK");
  letter.LetterFileName.clear();
  OpenLetter(crt, shell, letter, true);
  EXPECT_FALSE(Exists("INKPO.BAK"));
}

TEST_F(LetterFilesTest, LastRunsScratchLetterIsKeptWhenItsBackupCannotBeMade) {
  Write("INKPO.TMP", "last run's letter\x1a");
  std::filesystem::create_directory(dir + "INKPO.BAK");
  OpenLetter(crt, shell, letter, true);
  EXPECT_EQ(letter.LetterFileName, dir + "INKPO.TMP");
  EXPECT_EQ(Text(), "\x1a");
  // Saving the new letter there would have to replace it: refused, and said.
  Edited("INKPO.TMP", "new letter");
  SaveLetter(crt, shell, letter);
  EXPECT_EQ(Messages().back(), "Error renaming " + dir + "INKPO.TMP @2000");
  EXPECT_TRUE(letter.LetterMemo.modified);
  EXPECT_EQ(Read("INKPO.TMP"), "last run's letter\x1a");
}

TEST_F(LetterFilesTest, LettersLeftByCrashedRunsAreKeptAndToldOnce) {
  // Names without a process id come from writers that do not say theirs:
  // kept once they are ten minutes old.
  const auto leftover = [&](const std::string& name, const std::string& bytes) {
    Write(name, bytes);
    const timeval old_times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimes((dir + name).c_str(), old_times);
  };
  leftover(".inkpo-Ab3dE9", "Dear Senator,\r\nI write about\x1a");
  leftover(".inkpo-Zz0000", "");
  KeepLeftoverLetters(crt, letter);
  EXPECT_EQ(Read("INKPO.REC"), "Dear Senator,\r\nI write about\x1a");
  EXPECT_FALSE(Exists(".inkpo-Ab3dE9"));
  EXPECT_FALSE(Exists(".inkpo-Zz0000"));
  EXPECT_EQ(Messages(), std::vector<std::string>{"A letter from an earlier run was kept as INKPO.REC. @2000"});
  // Told once: nothing is left to tell at the next start.
  KeepLeftoverLetters(crt, letter);
  EXPECT_EQ(Messages().size(), 1u);

  leftover(".inkpo-sav-Q1w2E3", "one");
  leftover(".inkpo-R4t5Y6", "two");
  KeepLeftoverLetters(crt, letter);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages().back(), "2 letters from an earlier run were kept as INKPO1.REC to INKPO2.REC. @2000");
  EXPECT_EQ(Read("INKPO.REC"), "Dear Senator,\r\nI write about\x1a");
}

TEST_F(LetterFilesTest, SavingTwiceLeavesTheFirstVersionInTheBackup) {
  Edited("INKPO.TMP", "first");
  SaveLetter(crt, shell, letter);
  EXPECT_FALSE(letter.LetterMemo.modified);
  Edited("INKPO.TMP", "second");
  SaveLetter(crt, shell, letter);
  EXPECT_EQ(Read("INKPO.TMP"), "second\x1a");
  EXPECT_EQ(Read("INKPO.BAK"), "first\x1a");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Saving file... @1", "Saving file... @1"}));
  EXPECT_EQ(crt.screen.RowText(1), std::string(80, ' '));
}

TEST_F(LetterFilesTest, FailedSaveTellsWhatFailedAndKeepsTheChange) {
  std::filesystem::create_directory(dir + "sub");
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"no-dir/a.txt", "Error creating " + dir + "no-dir/a.txt @2000"},
      {"sub", "Error creating " + dir + "sub @2000"},
  };
  for (const Case& c : cases) {
    Edited(c.name, "text");
    const size_t before = backend.Sleeps().size();
    SaveLetter(crt, shell, letter);
    ASSERT_EQ(backend.Sleeps().size(), before + 2) << c.name;
    EXPECT_EQ(Messages()[before + 1], c.message);
    EXPECT_TRUE(letter.LetterMemo.modified);
    EXPECT_EQ(Text(), "text\x1a");
  }
}

TEST_F(LetterFilesTest, LoadFileChoosesInThePickerAndLoads) {
  Write("LETTER1.TXT", "first\x1a");
  Write("z-letter.txt", "Dear Senator,\r\n\x1a" "junk");
  Edited("LETTER1.TXT", "first");
  letter.LetterMemo.modified = false;
  backend.Script({ui::kKeyEnd, kKeyEnter});
  OpenLetter(crt, shell, letter, false);
  EXPECT_EQ(letter.LetterFileName, dir + "z-letter.txt");
  EXPECT_EQ(Text(), "Dear Senator,\r\n\x1a");
  EXPECT_NE(StatusRow().find("File:   z-letter.txt"), std::string::npos) << StatusRow();
  // The picker showed the letter's directory.
  const std::string title = backend.ShownAtWaits().front().RowText(5);
  EXPECT_NE(title.find(" " + dir + "*.* "), std::string::npos) << title;
  EXPECT_EQ(crt.screen.RowText(4).substr(0, 13), "Dear Senator,");
}

TEST_F(LetterFilesTest, LoadWithEscChangesNothingButOffersToSaveFirst) {
  Write("LETTER1.TXT", "old\x1a");
  Edited("LETTER1.TXT", "changed");
  backend.Script({'n', kKeyEsc});
  OpenLetter(crt, shell, letter, false);
  const ui::Screen& question = backend.ShownAtWaits()[0];
  EXPECT_NE(question.RowText(9).substr(14, 46).find("Save Changes?"), std::string::npos) << question.RowText(9);
  EXPECT_EQ(question.RowText(10).substr(15, 39), " Current editor has changes. Save? [Y] ");
  EXPECT_EQ(letter.LetterFileName, dir + "LETTER1.TXT");
  EXPECT_EQ(Text(), "changed\x1a");
  EXPECT_TRUE(letter.LetterMemo.modified);
  EXPECT_EQ(Read("LETTER1.TXT"), "old\x1a");
  EXPECT_TRUE(backend.Sleeps().empty());
}

TEST_F(LetterFilesTest, PickerFailureIsToldAndChangesNothing) {
  Edited("gone/LETTER1.TXT", "text");
  letter.LetterMemo.modified = false;
  OpenLetter(crt, shell, letter, false);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Error finding files. @2000"}));
  EXPECT_EQ(letter.LetterFileName, dir + "gone/LETTER1.TXT");
  EXPECT_EQ(Text(), "text\x1a");
}

TEST_F(LetterFilesTest, FailedLoadKeepsTheNameAndTheText) {
  Write("LETTER1.TXT", "old\x1a");
  Write("y-big.txt", std::string(65519, 'b'));
  ASSERT_EQ(mkfifo((dir + "z-fifo").c_str(), 0600), 0);
  // A path longer than a letter's name holds: cut, it would name another file.
  const std::string long_name = "x" + std::string(240, 'l');
  Write(long_name, "long");
  struct Case {
    std::vector<ui::KeyCode> keys;  // in the picker
    std::string chosen;
    std::string message;
  };
  const Case cases[] = {
      {{ui::kKeyEnd, ui::kKeyUp, kKeyEnter}, "y-big.txt", dir + "y-big.txt is too large to edit @2000"},
      {{ui::kKeyEnd, kKeyEnter}, "z-fifo", "Error opening " + dir + "z-fifo @2000"},
      {{ui::kKeyEnd, ui::kKeyUp, ui::kKeyUp, kKeyEnter}, long_name,
       (dir + long_name).substr(0, 50) + " is an invalid pathname @2000"},
  };
  for (const Case& c : cases) {
    Edited("LETTER1.TXT", "changed");
    letter.LetterMemo.modified = false;  // nothing to ask
    for (ui::KeyCode k : c.keys) backend.Script(k);
    const size_t before = backend.Sleeps().size();
    OpenLetter(crt, shell, letter, false);
    ASSERT_EQ(backend.Sleeps().size(), before + 1) << c.chosen;
    EXPECT_EQ(Messages()[before], c.message);
    EXPECT_EQ(letter.LetterFileName, dir + "LETTER1.TXT") << c.chosen;
    EXPECT_EQ(Text(), "changed\x1a") << c.chosen;
    EXPECT_NE(StatusRow().find("File:   LETTER1.TXT"), std::string::npos) << StatusRow();
  }
  // So a save afterwards goes where the text came from.
  letter.LetterMemo.modified = true;
  SaveLetter(crt, shell, letter);
  EXPECT_EQ(Read("LETTER1.TXT"), "changed\x1a");
  EXPECT_EQ(Read("y-big.txt"), std::string(65519, 'b'));
}

TEST_F(LetterFilesTest, ReloadOfTheNamedLetter) {
  Write("LETTER1.TXT", "Dear Representative Smith,\r\nold text\x1a");
  Edited("LETTER1.TXT", "old text");
  letter.LetterMemo.modified = false;
  OpenLetter(crt, shell, letter, true);
  EXPECT_EQ(Text(), "Dear Representative Smith,\r\nold text\x1a");
  EXPECT_FALSE(letter.LetterMemo.modified);
}

TEST_F(LetterFilesTest, SaveToAnswersThatChangeNothing) {
  Write("LETTER1.TXT", "old\x1a");
  Write("OTHER.TXT", "other\x1a");
  struct Case {
    const char* what;
    std::vector<ui::KeyCode> keys;
  };
  const Case cases[] = {
      {"Esc", {kKeyEsc}},
      {"empty answer", {ui::CtrlKey('Y'), kKeyEnter}},
      {"blanks only", {' ', ' ', kKeyEnter}},
  };
  for (const Case& c : cases) {
    Edited("LETTER1.TXT", "changed");
    for (ui::KeyCode k : c.keys) backend.Script(k);
    SaveLetterAs(crt, shell, letter);
    EXPECT_EQ(letter.LetterFileName, dir + "LETTER1.TXT") << c.what;
    EXPECT_TRUE(letter.LetterMemo.modified) << c.what;
    EXPECT_EQ(Read("LETTER1.TXT"), "old\x1a") << c.what;
  }
  // An existing name answered N.
  Edited("LETTER1.TXT", "changed");
  Type(dir + "OTHER.TXT");
  backend.Script({kKeyEnter, 'N'});
  SaveLetterAs(crt, shell, letter);
  EXPECT_EQ(letter.LetterFileName, dir + "LETTER1.TXT");
  EXPECT_EQ(Read("OTHER.TXT"), "other\x1a");
  EXPECT_FALSE(Exists("OTHER.BAK"));
  EXPECT_TRUE(letter.LetterMemo.modified);
  const ui::Screen& asked = backend.ShownAtWaits().back();
  EXPECT_EQ(asked.RowText(11).substr(31, 36), "File already exists. Overwrite? [N] ");
  EXPECT_TRUE(backend.Sleeps().empty());
}

TEST_F(LetterFilesTest, SaveToSavesUnderTheNewName) {
  Write("OTHER.TXT", "other\x1a");
  Edited("LETTER1.TXT", "text one");
  Type(dir + "New.txt");
  backend.Script(kKeyEnter);
  SaveLetterAs(crt, shell, letter);
  EXPECT_EQ(letter.LetterFileName, dir + "New.txt");
  EXPECT_EQ(Read("New.txt"), "text one\x1a");
  EXPECT_TRUE(letter.WorkDrive.empty());
  EXPECT_NE(StatusRow().find("File:   New.txt"), std::string::npos) << StatusRow();
  const ui::Screen& window = backend.ShownAtWaits().front();
  EXPECT_NE(window.RowText(9).substr(29, 41).find("Save to..."), std::string::npos);
  EXPECT_EQ(window.RowText(10).substr(31, 5), "File:");
  EXPECT_EQ(window.At(37, 10).attr, 0x4E);
  EXPECT_EQ(crt.prompt_options.field_width, 30);

  Edited("LETTER1.TXT", "text two");
  Type(dir + "OTHER.TXT");
  backend.Script({kKeyEnter, 'y'});
  SaveLetterAs(crt, shell, letter);
  EXPECT_EQ(letter.LetterFileName, dir + "OTHER.TXT");
  EXPECT_EQ(Read("OTHER.TXT"), "text two\x1a");
  EXPECT_EQ(Read("OTHER.BAK"), "other\x1a");
  EXPECT_FALSE(letter.LetterMemo.modified);
}

TEST_F(LetterFilesTest, NamesAreTypedAndShownInPcCharactersAndStoredAsUtf8) {
  // "café.txt" typed with the PC's é is the file of that name in UTF-8.
  Edited("LETTER1.TXT", "text");
  Type(dir + "caf\x82.txt");
  backend.Script(kKeyEnter);
  SaveLetterAs(crt, shell, letter);
  EXPECT_EQ(letter.LetterFileName, dir + "caf\xC3\xA9.txt");
  EXPECT_EQ(Read("caf\xC3\xA9.txt"), "text\x1a");
  EXPECT_NE(StatusRow().find("File:   caf\x82.txt"), std::string::npos) << StatusRow();
  // A name with a character the screen lacks, taken as it stands, stays
  // exactly that name.
  const std::string euro = dir + "\xE2\x82\xAC.txt";
  Edited("\xE2\x82\xAC.txt", "euro");
  backend.Script(kKeyEnter);
  SaveLetterAs(crt, shell, letter);
  EXPECT_EQ(letter.LetterFileName, euro);
  EXPECT_EQ(Read("\xE2\x82\xAC.txt"), "euro\x1a");
  // The prompt showed it with '?' for the euro sign.
  EXPECT_NE(backend.ShownAtWaits().back().RowText(10).find("?.txt"), std::string::npos)
      << backend.ShownAtWaits().back().RowText(10);
}

TEST_F(LetterFilesTest, NewEditSavesTheChangedLetterThenStartsTheScratchLetter) {
  Write("LETTER1.TXT", "old\x1a");
  Edited("LETTER1.TXT", "changed");
  backend.Script('y');
  NewLetter(crt, shell, letter);
  EXPECT_EQ(Read("LETTER1.TXT"), "changed\x1a");
  EXPECT_EQ(Read("LETTER1.BAK"), "old\x1a");
  EXPECT_EQ(letter.LetterFileName, dir + "INKPO.TMP");
  EXPECT_EQ(Text(), "\x1a");
  EXPECT_FALSE(letter.LetterMemo.modified);

  // Answered N nothing is written.
  Edited("LETTER1.TXT", "changed again");
  backend.Script('n');
  NewLetter(crt, shell, letter);
  EXPECT_EQ(Read("LETTER1.TXT"), "changed\x1a");
  EXPECT_EQ(Text(), "\x1a");
}

TEST_F(LetterFilesTest, SaveAnsweredYesThatFailsKeepsTheChangedLetter) {
  // Load File would show the picker next, New edit an empty letter: neither
  // may happen while the changes exist nowhere but in the editor.
  struct Case {
    const char* what;
    std::function<void()> command;
  };
  const Case cases[] = {
      {"Load File", [&] { OpenLetter(crt, shell, letter, false); }},
      {"New edit", [&] { NewLetter(crt, shell, letter); }},
  };
  // The backup cannot be made, so the old file is not replaced.
  Write("LETTER1.TXT", "old\x1a");
  std::filesystem::create_directory(dir + "LETTER1.BAK");
  for (const Case& c : cases) {
    Edited("LETTER1.TXT", "changed");
    backend.Script('y');
    const size_t before = backend.Sleeps().size();
    c.command();
    ASSERT_EQ(backend.Sleeps().size(), before + 2) << c.what;
    EXPECT_EQ(Messages()[before + 1], "Error renaming " + dir + "LETTER1.TXT @2000") << c.what;
    EXPECT_EQ(letter.LetterFileName, dir + "LETTER1.TXT") << c.what;
    EXPECT_EQ(Text(), "changed\x1a") << c.what;
    EXPECT_TRUE(letter.LetterMemo.modified) << c.what;
    EXPECT_EQ(Read("LETTER1.TXT"), "old\x1a") << c.what;
  }
}

TEST_F(LetterFilesTest, NewDirMakesAnExistingDirectoryTheWorkDirectory) {
  std::filesystem::create_directories(dir + "sub/deeper");
  Write("file", "x");
  const std::string real = std::filesystem::canonical(dir).string() + "/";
  const char* old_home = std::getenv("HOME");
  const std::string saved_home = old_home != nullptr ? old_home : "";
  setenv("HOME", (dir + "sub").c_str(), 1);
  struct Case {
    std::vector<ui::KeyCode> keys;
    std::string typed;  // replaces the default
    std::string work_directory;
  };
  const Case cases[] = {
      {{}, "sub", real + "sub/"},
      {{}, "~/deeper", real + "sub/deeper/"},
      {{}, dir + "sub/deeper/..", real + "sub/"},
      {{}, "missing", real},
      {{}, "file", real},
      {{kKeyEsc}, "", real},
      {{ui::CtrlKey('Y')}, "", real},
  };
  for (const Case& c : cases) {
    letter.WorkDirectory = real;
    std::filesystem::current_path(real);
    letter.LetterFileName = real + "LETTER1.TXT";
    for (ui::KeyCode k : c.keys) backend.Script(k);
    Type(c.typed);
    if (c.keys.empty() || c.keys[0] != kKeyEsc) backend.Script(kKeyEnter);
    ChangeWorkDrive(crt, shell, letter);
    EXPECT_EQ(letter.WorkDirectory, c.work_directory) << c.typed;
    EXPECT_EQ(letter.LetterFileName, c.work_directory + "LETTER1.TXT") << c.typed;
    // Names typed later are taken from the work directory.
    EXPECT_EQ(std::filesystem::current_path().string() + "/", c.work_directory) << c.typed;
    EXPECT_EQ(crt.prompt_options.field_width, 0);
    EXPECT_TRUE(letter.WorkDrive.empty());
  }
  if (old_home != nullptr) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
  const ui::Screen& window = backend.ShownAtWaits().front();
  EXPECT_NE(window.RowText(9).substr(29, 41).find("New Dir"), std::string::npos) << window.RowText(9);
  EXPECT_EQ(window.RowText(10).substr(31, 10), "Directory:");
  EXPECT_NE(StatusRow().find("File:   LETTER1.TXT"), std::string::npos);
  EXPECT_TRUE(backend.Sleeps().empty());
}

TEST_F(LetterFilesTest, AskFileNameChangesTheNameOnlyWhenConfirmed) {
  Write("IPINFO.DAT", "x");
  struct Case {
    std::vector<ui::KeyCode> keys;  // after the typed name
    std::string typed;
    std::string result;
  };
  const Case cases[] = {
      {{kKeyEnter}, dir + "fresh.dat", dir + "fresh.dat"},
      {{kKeyEnter, 'n'}, dir + "IPINFO.DAT", "WP2ND.ASC"},
      {{kKeyEnter, 'Y'}, dir + "IPINFO.DAT", dir + "IPINFO.DAT"},
      {{kKeyEsc}, dir + "other", "WP2ND.ASC"},
  };
  for (const Case& c : cases) {
    std::string name = "WP2ND.ASC";
    Type(c.typed);
    for (ui::KeyCode k : c.keys) backend.Script(k);
    AskFileName(crt, shell, name);
    EXPECT_EQ(name, c.result) << c.typed;
  }
  const ui::Screen& window = backend.ShownAtWaits().front();
  EXPECT_NE(window.RowText(8).substr(0, 40).find("Enter File Name"), std::string::npos) << window.RowText(8);
  EXPECT_EQ(window.RowText(9).substr(2, 5), "File:");
  EXPECT_EQ(crt.screen.RowText(9), std::string(80, ' '));
}

TEST(LetterNamesTest, BackupNameAndDirectoryPart) {
  struct Case {
    const char* name;
    const char* backup;
    const char* directory;
  };
  const Case cases[] = {
      {"/home/me/letters/INKPO.TMP", "/home/me/letters/INKPO.BAK", "/home/me/letters"},
      {"/home/me/letter", "/home/me/letter.BAK", "/home/me"},
      {"/a.b/letter", "/a.b/letter.BAK", "/a.b"},
      {"/LETTER1.TXT", "/LETTER1.BAK", "/"},
      {"NOTE.TXT", "NOTE.BAK", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackupName(c.name), c.backup) << c.name;
    EXPECT_EQ(DirectoryPart(c.name), c.directory) << c.name;
  }
}

}  // namespace
