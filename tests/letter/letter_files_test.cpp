/*
 * Runs the letter's file commands against real files in a temporary directory, with keys and
 * prompt answers scripted in advance. A test puts files on disk, places a text in the editor as if
 * it had been edited, queues the answers and calls one command. It then compares the files, the
 * letter's name and changed flag, the status line and the timed messages. Messages and screens
 * pile up in the backend for a whole test, so loops note the count beforehand and look at what was
 * added. Failures are held to one rule throughout: the text, its name and the old file stay as
 * they were.
 */
#include "letter/letter_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/screen_setup.h"
#include "letter/letter_in_memory.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "timed_messages.h"
#include "ui/memory_backend.h"

namespace {

using ui::kKeyEnter;
using ui::kKeyEsc;

// Each test gets a fresh letter, screen and directory. Dir is initialised from Temp and so has to
// be declared after it.
class LetterFilesTest : public ::testing::Test {
 protected:
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;
  // New DIR changes the current directory; each test gets its own back.
  std::filesystem::path OldCwd = std::filesystem::current_path();
  testing_support::TempDir Temp{"inkpost-letter"};
  // Ends with '/', so a file name can be appended directly.
  const std::string Dir = Temp.Path();

  void SetUp() override {
    SetUpLetterInMemory(Crt, Backend, Shell, Letter);
    // Set after the letter is set up, so the scratch letter and its backup land in the test's
    // directory.
    Letter.WorkDirectory = Dir;
  }
  // Runs before the members are destroyed, so the process has left the temporary directory by the
  // time Temp goes.
  void TearDown() override { std::filesystem::current_path(OldCwd); }

  void Write(const std::string& name, const std::string& bytes) { Temp.Write(name, bytes); }
  std::string Read(const std::string& name) const { return Temp.Read(name); }
  bool Exists(const std::string& name) const { return Temp.Exists(name); }
  // The letter as if it had been loaded from name and then edited.
  void Edited(const std::string& name, const std::string& text) {
    Letter.LetterFileName = name.empty() ? "" : Dir + name;
    std::copy(text.begin(), text.end(), Letter.LetterBuffer.begin());
    // The text has to be shorter than the buffer, because the end mark takes the place behind it.
    Letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(Letter.LetterMemo, Letter.LetterBuffer.data(), Letter.LetterBufferSize);
    // Set last, after attaching the text. Tests that don't want the question about saving changes
    // clear it again.
    Letter.LetterMemo.Modified = true;
  }
  // The end mark is kept, so expected texts end in \x1a and an empty letter is "\x1a", not "".
  std::string Text() const { return std::string(ui::MemoText(Letter.LetterMemo)); }
  // The start with StartLetterName, which must succeed: its message.
  std::string Started() {
    std::string message;
    EXPECT_TRUE(StartLetter(Crt, Shell, Letter, message)) << message;
    return message;
  }
  // Only queues the keys; the command called afterwards reads them. In a prompt the typed text
  // replaces the name offered there.
  void Type(const std::string& text) { Backend.ScriptText(text); }
  // The messages shown for a time, in order, with their times.
  std::vector<std::string> Messages() const { return testing_support::TimedMessageTexts(Backend); }
  std::string StatusRow() const { return Crt.Screen.RowText(3); }
};

TEST_F(LetterFilesTest, ScratchLetterStartsEmptyAndKeepsTheLastRunsLetterAsBackup) {
  Write("INKPO.TMP", "last run's letter\x1a");
  Write("INKPO.BAK", "older\x1a");
  // With true no picker is shown: an empty name starts the scratch letter, and a name already set
  // is loaded again.
  OpenLetter(Crt, Shell, Letter, true);
  EXPECT_EQ(Letter.LetterFileName, Dir + "INKPO.TMP");
  EXPECT_EQ(Text(), "\x1a");
  EXPECT_FALSE(Letter.LetterMemo.Modified);
  EXPECT_EQ(Read("INKPO.BAK"), "last run's letter\x1a");
  // The old file was moved to the backup, and the new letter exists in the editor alone until it
  // is saved.
  EXPECT_FALSE(Exists("INKPO.TMP"));
  EXPECT_NE(StatusRow().find("File:   INKPO.TMP"), std::string::npos) << StatusRow();
  EXPECT_TRUE(Letter.WorkDrive.empty());

  // Without an old scratch letter no backup appears.
  std::filesystem::remove(Dir + "INKPO.BAK");
  // With the name still set, the call would reload that letter instead of starting the scratch
  // letter anew.
  Letter.LetterFileName.clear();
  OpenLetter(Crt, Shell, Letter, true);
  EXPECT_FALSE(Exists("INKPO.BAK"));
}

TEST_F(LetterFilesTest, LastRunsScratchLetterIsKeptWhenItsBackupCannotBeMade) {
  Write("INKPO.TMP", "last run's letter\x1a");
  // A directory under the backup's name cannot be replaced by a file, so moving the old letter
  // there fails.
  std::filesystem::create_directory(Dir + "INKPO.BAK");
  OpenLetter(Crt, Shell, Letter, true);
  EXPECT_EQ(Letter.LetterFileName, Dir + "INKPO.TMP");
  EXPECT_EQ(Text(), "\x1a");
  // Saving the new letter there would have to replace it: refused, and said.
  Edited("INKPO.TMP", "new letter");
  SaveLetter(Crt, Shell, Letter);
  // The notice that a save has begun comes first, so the error is the last message.
  EXPECT_EQ(Messages().back(), "Error renaming " + Dir + "INKPO.TMP @2000");
  EXPECT_TRUE(Letter.LetterMemo.Modified);
  EXPECT_EQ(Read("INKPO.TMP"), "last run's letter\x1a");
}

TEST_F(LetterFilesTest, LettersLeftByCrashedRunsAreKeptAndToldOnce) {
  // Names without a process id come from writers that do not say theirs:
  // kept once they are ten minutes old.
  const auto leftover = [&](const std::string& name, const std::string& bytes) {
    Write(name, bytes);
    // An hour old, well past the ten minutes. The times are set after writing, which would make
    // the file new again.
    const timeval old_times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimes((Dir + name).c_str(), old_times);
  };
  leftover(".inkpo-Ab3dE9", "Dear Senator,\r\nI write about\x1a");
  // An empty leftover holds no letter: it is removed, gets no .REC file and is not counted in the
  // message.
  leftover(".inkpo-Zz0000", "");
  KeepLeftoverLetters(Crt, Letter);
  EXPECT_EQ(Read("INKPO.REC"), "Dear Senator,\r\nI write about\x1a");
  EXPECT_FALSE(Exists(".inkpo-Ab3dE9"));
  EXPECT_FALSE(Exists(".inkpo-Zz0000"));
  EXPECT_EQ(Messages(), std::vector<std::string>{"A letter from an earlier run was kept as INKPO.REC. @2000"});
  // Told once: nothing is left to tell at the next start.
  KeepLeftoverLetters(Crt, Letter);
  // Messages add up over the test, so a count still at 1 means the second call showed nothing.
  EXPECT_EQ(Messages().size(), 1u);

  // INKPO.REC is taken by the first letter now, so these two get the numbered names and the
  // earlier one is not overwritten.
  leftover(".inkpo-sav-Q1w2E3", "one");
  leftover(".inkpo-R4t5Y6", "two");
  KeepLeftoverLetters(Crt, Letter);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages().back(), "2 letters from an earlier run were kept as INKPO1.REC to INKPO2.REC. @2000");
  EXPECT_EQ(Read("INKPO.REC"), "Dear Senator,\r\nI write about\x1a");
}

TEST_F(LetterFilesTest, SavingTwiceLeavesTheFirstVersionInTheBackup) {
  struct Case {
    const char* Name;
    const char* Backup;
  };
  // A letter that is itself a .BAK file keeps its backup under a name of its own.
  const Case cases[] = {{"INKPO.TMP", "INKPO.BAK"}, {"LETTER.BAK", "LETTER.BAK.BAK"}, {"note.bak", "note.bak.BAK"}};
  for (const Case& c : cases) {
    // The backend still holds the pauses of earlier cases; the slice below starts here.
    const size_t before = Backend.Sleeps().size();
    Edited(c.Name, "first");
    SaveLetter(Crt, Shell, Letter);
    EXPECT_FALSE(Letter.LetterMemo.Modified) << c.Name;
    // The first save had no old file to back up. This one finds "first" on disk and moves it to
    // the backup name before "second" takes its place.
    Edited(c.Name, "second");
    SaveLetter(Crt, Shell, Letter);
    EXPECT_EQ(Read(c.Name), "second\x1a") << c.Name;
    EXPECT_EQ(Read(c.Backup), "first\x1a") << c.Name;
    const std::vector<std::string> shown = Messages();
    // Two notices and nothing else: neither save reported an error.
    EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end()),
              (std::vector<std::string>{"Saving file... @1", "Saving file... @1"}))
        << c.Name;
    EXPECT_EQ(Crt.Screen.RowText(1), std::string(80, ' '));
  }
}

TEST_F(LetterFilesTest, FailedSaveTellsWhatFailedAndKeepsTheChange) {
  // A directory in the letter's place cannot be replaced by a file, which gives the second case
  // its failure.
  std::filesystem::create_directory(Dir + "sub");
  struct Case {
    std::string Name;
    std::string Message;
  };
  const Case cases[] = {
      {"no-dir/a.txt", "Error creating " + Dir + "no-dir/a.txt @2000"},
      {"sub", "Error creating " + Dir + "sub @2000"},
  };
  for (const Case& c : cases) {
    Edited(c.Name, "text");
    const size_t before = Backend.Sleeps().size();
    SaveLetter(Crt, Shell, Letter);
    // One pause for the notice that saving has begun and one for the error, so the error is at
    // before + 1.
    ASSERT_EQ(Backend.Sleeps().size(), before + 2) << c.Name;
    EXPECT_EQ(Messages()[before + 1], c.Message);
    EXPECT_TRUE(Letter.LetterMemo.Modified);
    EXPECT_EQ(Text(), "text\x1a");
  }
}

TEST_F(LetterFilesTest, LoadFileChoosesInThePickerAndLoads) {
  Write("LETTER1.TXT", "first\x1a");
  Write("z-letter.txt",
        "Dear Senator,\r\n\x1a"
        "junk");
  Edited("LETTER1.TXT", "first");
  // With the changed flag set, the question about saving would come first and take the End key
  // meant for the picker.
  Letter.LetterMemo.Modified = false;
  // End goes to the last name in the list, which is z-letter.txt.
  Backend.Script({ui::kKeyEnd, kKeyEnter});
  OpenLetter(Crt, Shell, Letter, false);
  EXPECT_EQ(Letter.LetterFileName, Dir + "z-letter.txt");
  // In this CR LF file the text stops at the first end mark, and "junk" behind it is left out.
  EXPECT_EQ(Text(), "Dear Senator,\r\n\x1a");
  EXPECT_NE(StatusRow().find("File:   z-letter.txt"), std::string::npos) << StatusRow();
  // The picker showed the letter's directory.
  const std::string title = Backend.ShownAtWaits().front().RowText(5);
  EXPECT_NE(title.find(" " + Dir + "*.* "), std::string::npos) << title;
  EXPECT_EQ(Crt.Screen.RowText(4).substr(0, 13), "Dear Senator,");
}

TEST_F(LetterFilesTest, LoadWithEscChangesNothingButOffersToSaveFirst) {
  Write("LETTER1.TXT", "old\x1a");
  Edited("LETTER1.TXT", "changed");
  // The 'n' declines the save and Esc then leaves the picker. Two waits are needed because the
  // question comes before the list.
  Backend.Script({'n', kKeyEsc});
  OpenLetter(Crt, Shell, Letter, false);
  const ui::Screen& question = Backend.ShownAtWaits()[0];
  EXPECT_NE(question.RowText(9).substr(14, 46).find("Save Changes?"), std::string::npos) << question.RowText(9);
  EXPECT_EQ(question.RowText(10).substr(15, 39), " Current editor has changes. Save? [Y] ");
  EXPECT_EQ(Letter.LetterFileName, Dir + "LETTER1.TXT");
  EXPECT_EQ(Text(), "changed\x1a");
  EXPECT_TRUE(Letter.LetterMemo.Modified);
  EXPECT_EQ(Read("LETTER1.TXT"), "old\x1a");
  // No pause at all means that neither a save nor an error was announced.
  EXPECT_TRUE(Backend.Sleeps().empty());
}

TEST_F(LetterFilesTest, PickerFailureIsToldAndChangesNothing) {
  Edited("gone/LETTER1.TXT", "text");
  Letter.LetterMemo.Modified = false;
  // No keys are queued: the directory "gone" does not exist, so the picker gives up before it
  // waits for a choice.
  OpenLetter(Crt, Shell, Letter, false);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Error finding files. @2000"}));
  EXPECT_EQ(Letter.LetterFileName, Dir + "gone/LETTER1.TXT");
  EXPECT_EQ(Text(), "text\x1a");
}

TEST_F(LetterFilesTest, FailedLoadKeepsTheNameAndTheText) {
  Write("LETTER1.TXT", "old\x1a");
  // One byte more than the 65,518 that a letter may hold.
  Write("y-big.txt", std::string(65519, 'b'));
  // A fifo has no writer here, so simply opening it for reading would block. It has to be refused
  // by its file type.
  ASSERT_EQ(mkfifo((Dir + "z-fifo").c_str(), 0600), 0);
  // A path longer than a letter's name holds: cut, it would name another file.
  const std::string long_name = "x" + std::string(240, 'l');
  Write(long_name, "long");
  struct Case {
    std::vector<ui::KeyCode> Keys;  // in the picker
    std::string Chosen;
    std::string Message;
  };
  // The list is sorted, so the first letters of the names fix the keys: End reaches z-fifo, one Up
  // y-big.txt, two Ups the long name.
  const Case cases[] = {
      // No room for the sizes beside the whole name.
      {{ui::kKeyEnd, ui::kKeyUp, kKeyEnter}, "y-big.txt", Dir + "y-big.txt is too large to edit @2000"},
      {{ui::kKeyEnd, kKeyEnter}, "z-fifo", Dir + "z-fifo is not a regular file @2000"},
      {{ui::kKeyEnd, ui::kKeyUp, ui::kKeyUp, kKeyEnter},
       long_name,
       (Dir + long_name).substr(0, 50) + " is an invalid pathname @2000"},
  };
  for (const Case& c : cases) {
    Edited("LETTER1.TXT", "changed");
    Letter.LetterMemo.Modified = false;  // nothing to ask
    for (ui::KeyCode k : c.Keys) Backend.Script(k);
    const size_t before = Backend.Sleeps().size();
    OpenLetter(Crt, Shell, Letter, false);
    // A single pause, the refusal itself.
    ASSERT_EQ(Backend.Sleeps().size(), before + 1) << c.Chosen;
    EXPECT_EQ(Messages()[before], c.Message);
    // While the refusal shows, the status line names the letter still there.
    const std::string status = Backend.Sleeps()[before].Screen.RowText(3);
    EXPECT_NE(status.find("File:   LETTER1.TXT"), std::string::npos) << c.Chosen << ": " << status;
    EXPECT_EQ(Letter.LetterFileName, Dir + "LETTER1.TXT") << c.Chosen;
    EXPECT_EQ(Text(), "changed\x1a") << c.Chosen;
    EXPECT_NE(StatusRow().find("File:   LETTER1.TXT"), std::string::npos) << StatusRow();
  }
  // So a save afterwards goes where the text came from.
  Letter.LetterMemo.Modified = true;
  SaveLetter(Crt, Shell, Letter);
  EXPECT_EQ(Read("LETTER1.TXT"), "changed\x1a");
  EXPECT_EQ(Read("y-big.txt"), std::string(65519, 'b'));
}

TEST_F(LetterFilesTest, ReloadOfTheNamedLetter) {
  Write("LETTER1.TXT", "Dear Representative Smith,\r\nold text\x1a");
  // The editor's text is deliberately shorter than the file, so the reload has something to bring
  // and the undo something to take back.
  Edited("LETTER1.TXT", "old text");
  Letter.LetterMemo.Modified = false;
  OpenLetter(Crt, Shell, Letter, true);
  EXPECT_EQ(Text(), "Dear Representative Smith,\r\nold text\x1a");
  EXPECT_FALSE(Letter.LetterMemo.Modified);
  // The text the reload brought (after Place in letter) is one step of the
  // editor's undo; the letter before it differs from the file.
  Backend.Script({ui::kKeyAltU, kKeyEsc});
  ui::EditMemo(Crt, Letter.LetterMemo, false, {}, Letter.LetterFileName);
  EXPECT_EQ(Text(), "old text\x1a");
  // After the undo the text no longer matches the file, so it has to count as unsaved.
  EXPECT_TRUE(Letter.LetterMemo.Modified);
}

TEST_F(LetterFilesTest, TheLetterNamedAtStartIsOpenedInsteadOfTheScratchLetter) {
  Write("INKPO.TMP", "last run's letter\x1a");
  // A UTF-8 file with LF line ends. Loading turns each accented letter into one PC character, here
  // C3 BC into 81 and C3 A9 into 82.
  Write("LETTER.TXT", "M\xC3\xBCller caf\xC3\xA9\n");
  Letter.StartLetterName = Dir + "LETTER.TXT";
  EXPECT_EQ(StartLetterRefusal(Letter.StartLetterName, "LETTER.TXT"), "");
  EXPECT_EQ(Started(), "");
  EXPECT_EQ(Letter.LetterFileName, Dir + "LETTER.TXT");
  // The last line's LF ends it: no empty line after it.
  EXPECT_EQ(Text(), "M\x81ller caf\x82\x1a");
  EXPECT_EQ(Crt.Screen.RowText(4).substr(0, 12), "M\x81ller caf\x82 ");
  EXPECT_NE(StatusRow().find("File:   LETTER.TXT"), std::string::npos) << StatusRow();
  EXPECT_TRUE(Messages().empty());
  // The scratch letter of an earlier run is not touched.
  EXPECT_EQ(Read("INKPO.TMP"), "last run's letter\x1a");
  EXPECT_FALSE(Exists("INKPO.BAK"));
  Edited("LETTER.TXT", "M\x81ller caf\x82!\r\nZo\x89");
  SaveLetter(Crt, Shell, Letter);
  // Saving goes back to the format the file was loaded in: CR LF becomes LF, the PC characters
  // become UTF-8, and the last line gets its LF again without an end mark.
  EXPECT_EQ(Read("LETTER.TXT"), "M\xC3\xBCller caf\xC3\xA9!\nZo\xC3\xAB\n");
}

TEST_F(LetterFilesTest, NewLettersTakeThePcFormatUnlessUnixIsAsked) {
  Write("EMPTY.TXT", "");
  struct Case {
    const char* What;
    std::string Start;  // "" : the scratch letter
    bool Unix;
    std::string Saved;  // after "caf\x82", CR LF, "ok" is typed
  };
  const Case cases[] = {
      {"the scratch letter", "", false, "caf\x82\r\nok\x1a"},
      {"the scratch letter, --unix", "", true, "caf\xC3\xA9\nok\n"},
      {"a file not there yet", "NEW.TXT", false, "caf\x82\r\nok\x1a"},
      {"a file not there yet, --unix", "NEW.TXT", true, "caf\xC3\xA9\nok\n"},
      // An empty file had no end mark; saved unchanged it stays empty.
      {"an empty file", "EMPTY.TXT", false, "caf\x82\r\nok"},
      {"an empty file, --unix", "EMPTY.TXT", true, "caf\xC3\xA9\nok\n"},
  };
  for (const Case& c : cases) {
    // Both cases for this file save text into it, so it is emptied again before each of them.
    if (c.Start == "EMPTY.TXT") Write("EMPTY.TXT", "");
    // Removed for the same reason: the second case must not find what the first one saved.
    std::filesystem::remove(Dir + "NEW.TXT");
    Letter.StartLetterName = c.Start.empty() ? "" : Dir + c.Start;
    Letter.NewLettersUnix = c.Unix;
    const size_t before = Messages().size();
    EXPECT_EQ(Started(), "") << c.What;
    const std::string name = c.Start.empty() ? "INKPO.TMP" : c.Start;
    ASSERT_EQ(Letter.LetterFileName, Dir + name) << c.What;
    EXPECT_EQ(Text(), "\x1a") << c.What;
    EXPECT_EQ(Messages().size(), before) << c.What << ": " << Messages().back();
    if (c.Start == "EMPTY.TXT") {
      SaveLetter(Crt, Shell, Letter);
      // Holds for --unix as well: an empty text gets neither an end mark nor a final LF.
      EXPECT_EQ(Read(name), "") << c.What;
    }
    // Kept aside and put back after Edited, so the save below is judged by the format that the
    // start chose.
    const ui::TextFileFormat format = Letter.LetterMemo.FileFormat;
    Edited(name, "caf\x82\r\nok");
    Letter.LetterMemo.FileFormat = format;
    SaveLetter(Crt, Shell, Letter);
    EXPECT_EQ(Read(name), c.Saved) << c.What;
    // There was no old file to back up, so no backup may appear.
    EXPECT_FALSE(Exists("NEW.BAK")) << c.What;
  }
  // New edit starts the scratch letter in the same format.
  Letter.NewLettersUnix = true;
  // Set to the other format on purpose, so the check below shows that NewLetter itself chose the
  // Unix format.
  Letter.LetterMemo.FileFormat = ui::kPcFormat;
  Letter.LetterMemo.Modified = false;
  NewLetter(Crt, Shell, Letter);
  EXPECT_EQ(Letter.LetterMemo.FileFormat, ui::kUnixFormat);
}

// A letter named at start that cannot be loaded is refused, as the load
// judges it, before the screen is taken (StartLetterRefusal, with the name
// as typed) and by the start itself (a file that changed since): nothing is
// touched, the scratch letter and its backup least of all.
TEST_F(LetterFilesTest, ALetterNamedAtStartThatCannotBeLoadedIsRefusedAndNothingIsTouched) {
  std::filesystem::create_directory(Dir + "sub");
  ASSERT_EQ(mkfifo((Dir + "fifo").c_str(), 0600), 0);
  Write("INKPO.TMP", "last run's letter\x1a");
  Write("INKPO.BAK", "the run before's\x1a");
  // Each file fails for one reason. In RU.TXT the bytes D0 96 are U+0416, the fourth character
  // after "Dea". HUGE.TXT has 4 * 65,518 + 5 = 262,077 bytes and is refused with its file size,
  // not a text size. In ZZ.TXT the second Ctrl-Z already counts as text after the first. The
  // literal of ZMORE.TXT is split because the 'a' of "and" would otherwise be read as part of the
  // \x1a escape.
  const std::map<std::string, std::string> files = {
      {"RU.TXT", "Dea\xD0\x96 Sir\n"},
      {"BIG.TXT", std::string(65519, 'b')},
      // Two bytes a line end in the editor: 32,761 LF make 65,520 (the last is the final newline).
      {"LF.TXT", std::string(32761, '\n')},
      {"HUGE.TXT", std::string(4 * 65518 + 5, 'h')},
      {"ZMORE.TXT",
       "Dear Sir,\nthanks\n\x1a"
       "and more\n"},
      {"ZZ.TXT", "caf\xC3\xA9\r\n\x1a\x1a"},
  };
  for (const auto& [name, bytes] : files) Write(name, bytes);
  struct Case {
    std::string Typed;    // from Dir
    std::string Message;  // with the name as typed
  };
  // In the last two cases the part before the slash is not a directory: nodir does not exist and
  // RU.TXT is a file.
  const Case cases[] = {
      {"RU.TXT", "RU.TXT line 1, column 4: the PC character set lacks U+0416 - not loaded"},
      {"BIG.TXT", "BIG.TXT is too large to edit (65,519 bytes of text; at most 65,518)"},
      {"LF.TXT", "LF.TXT is too large to edit (65,520 bytes of text; at most 65,518)"},
      {"HUGE.TXT", "HUGE.TXT is too large to edit (262,077 bytes; at most 65,518 of text)"},
      {"ZMORE.TXT", "ZMORE.TXT line 3, column 1: text after the end mark Ctrl-Z - not loaded"},
      {"ZZ.TXT", "ZZ.TXT line 2, column 1: text after the end mark Ctrl-Z - not loaded"},
      {"sub", "sub is not a regular file"},
      {"fifo", "fifo is not a regular file"},
      {"nodir/A.TXT", "nodir/A.TXT is an invalid pathname"},
      {"RU.TXT/A.TXT", "RU.TXT/A.TXT is an invalid pathname"},
  };
  for (const Case& c : cases) {
    Letter.StartLetterName = Dir + c.Typed;
    // The file is found by its full path, while the message names it the way the user typed it.
    EXPECT_EQ(StartLetterRefusal(Letter.StartLetterName, c.Typed), c.Message);
    const size_t before = Messages().size();
    std::string message;
    EXPECT_FALSE(StartLetter(Crt, Shell, Letter, message)) << c.Typed;
    // The same judgement, the file named by its full path.
    EXPECT_EQ(message, StartLetterRefusal(Letter.StartLetterName, Letter.StartLetterName));
    // Compares the 20 characters that follow the name, since the name itself is the full path
    // here.
    EXPECT_NE(message.find(c.Message.substr(c.Typed.size(), 20)), std::string::npos) << message;
    // The refusal is handed back in the string and not shown on the screen for a time.
    EXPECT_EQ(Messages().size(), before) << c.Typed;
    EXPECT_EQ(Letter.LetterFileName, "") << c.Typed;
    EXPECT_EQ(Read("INKPO.TMP"), "last run's letter\x1a") << c.Typed;
    EXPECT_EQ(Read("INKPO.BAK"), "the run before's\x1a") << c.Typed;
  }
  // The refused files themselves must also be unchanged, byte for byte.
  for (const auto& [name, bytes] : files) EXPECT_EQ(Read(name), bytes) << name;
  // The last part alone has 256 characters. The message shows the first 50 characters of the path.
  const std::string too_long = Dir + std::string(256, 'x');
  EXPECT_EQ(StartLetterRefusal(too_long, too_long), too_long.substr(0, 50) + " is an invalid pathname");
  // What loads is no refusal: a new letter too, and the scratch letter.
  for (const std::string name : {"NEW.TXT", "INKPO.TMP", ""})
    EXPECT_EQ(StartLetterRefusal(name.empty() ? "" : Dir + name, name), "") << name;
}

TEST_F(LetterFilesTest, ALoadThatMadeTypographicMarksPlainSaysSoAndCountsAsAChange) {
  // The bytes E2 80 99 are the typographic apostrophe U+2019, which becomes a plain ' in the
  // letter.
  Write("marks.txt", "It\xE2\x80\x99s fine\n");
  Letter.StartLetterName = Dir + "marks.txt";
  EXPECT_EQ(Started(), "1 typographic character was changed to its plain form.");
  EXPECT_EQ(Text(), "It's fine\x1a");
  // The text now differs from the file, so leaving without saving would lose the conversion.
  EXPECT_TRUE(Letter.LetterMemo.Modified);
}

TEST_F(LetterFilesTest, SaveToAnswersThatChangeNothing) {
  Write("LETTER1.TXT", "old\x1a");
  Write("OTHER.TXT", "other\x1a");
  struct Case {
    const char* What;
    std::vector<ui::KeyCode> Keys;
  };
  // Ctrl-Y clears the name offered by the prompt, so Enter then gives an empty answer. An answer
  // of blanks is treated in the same way.
  const Case cases[] = {
      {"Esc", {kKeyEsc}},
      {"empty answer", {ui::CtrlKey('Y'), kKeyEnter}},
      {"blanks only", {' ', ' ', kKeyEnter}},
  };
  for (const Case& c : cases) {
    Edited("LETTER1.TXT", "changed");
    for (ui::KeyCode k : c.Keys) Backend.Script(k);
    SaveLetterAs(Crt, Shell, Letter);
    EXPECT_EQ(Letter.LetterFileName, Dir + "LETTER1.TXT") << c.What;
    EXPECT_TRUE(Letter.LetterMemo.Modified) << c.What;
    EXPECT_EQ(Read("LETTER1.TXT"), "old\x1a") << c.What;
  }
  // An existing name answered N.
  Edited("LETTER1.TXT", "changed");
  Type(Dir + "OTHER.TXT");
  // Enter accepts the name and 'N' answers the question about overwriting, which comes up because
  // OTHER.TXT exists.
  Backend.Script({kKeyEnter, 'N'});
  SaveLetterAs(Crt, Shell, Letter);
  EXPECT_EQ(Letter.LetterFileName, Dir + "LETTER1.TXT");
  EXPECT_EQ(Read("OTHER.TXT"), "other\x1a");
  EXPECT_FALSE(Exists("OTHER.BAK"));
  EXPECT_TRUE(Letter.LetterMemo.Modified);
  const ui::Screen& asked = Backend.ShownAtWaits().back();
  EXPECT_EQ(asked.RowText(11).substr(31, 36), "File already exists. Overwrite? [N] ");
  // Covers the whole test: none of the answers got as far as starting a save.
  EXPECT_TRUE(Backend.Sleeps().empty());
}

TEST_F(LetterFilesTest, SaveToSavesUnderTheNewName) {
  Write("OTHER.TXT", "other\x1a");
  Edited("LETTER1.TXT", "text one");
  Type(Dir + "New.txt");
  // No second answer is queued, because New.txt does not exist yet and nothing asks about
  // overwriting.
  Backend.Script(kKeyEnter);
  SaveLetterAs(Crt, Shell, Letter);
  EXPECT_EQ(Letter.LetterFileName, Dir + "New.txt");
  EXPECT_EQ(Read("New.txt"), "text one\x1a");
  EXPECT_TRUE(Letter.WorkDrive.empty());
  EXPECT_NE(StatusRow().find("File:   New.txt"), std::string::npos) << StatusRow();
  const ui::Screen& window = Backend.ShownAtWaits().front();
  EXPECT_NE(window.RowText(9).substr(29, 41).find("Save to..."), std::string::npos);
  EXPECT_EQ(window.RowText(10).substr(31, 5), "File:");
  EXPECT_EQ(window.At(37, 10).Attr, 0x4E);
  EXPECT_EQ(Crt.PromptOptions.FieldWidth, 30);

  Edited("LETTER1.TXT", "text two");
  Type(Dir + "OTHER.TXT");
  Backend.Script({kKeyEnter, 'y'});
  SaveLetterAs(Crt, Shell, Letter);
  EXPECT_EQ(Letter.LetterFileName, Dir + "OTHER.TXT");
  EXPECT_EQ(Read("OTHER.TXT"), "text two\x1a");
  // Overwriting with consent still keeps the replaced file, under the backup name of the new file
  // and not of the letter's old one.
  EXPECT_EQ(Read("OTHER.BAK"), "other\x1a");
  EXPECT_FALSE(Letter.LetterMemo.Modified);
}

TEST_F(LetterFilesTest, SaveToThatFailsKeepsTheLettersName) {
  std::filesystem::create_directory(Dir + "sub");
  Write("LOCKED.TXT", "locked\x1a");
  // Renaming over a file needs rights to the directory, not to the file, so mode 0444 alone would
  // not stop the replacement. The save has to look at the mode itself.
  ASSERT_EQ(chmod((Dir + "LOCKED.TXT").c_str(), 0444), 0);
  struct Case {
    std::string Typed;
    std::vector<ui::KeyCode> Then;
    std::string Message;
  };
  // The directory "sub" exists, yet no question about overwriting comes up, so Enter is its whole
  // answer. For LOCKED.TXT the 'y' is given and the save is refused all the same.
  const Case cases[] = {
      {"no-dir/LETTER.TXT", {kKeyEnter}, "Error creating " + Dir + "no-dir/LETTER.TXT @2000"},
      {"sub", {kKeyEnter}, "Error creating " + Dir + "sub @2000"},
      {"LOCKED.TXT", {kKeyEnter, 'y'}, Dir + "LOCKED.TXT is read-only - not replaced @2000"},
  };
  for (const Case& c : cases) {
    Edited("INKPO.TMP", "text");
    Type(Dir + c.Typed);
    for (ui::KeyCode k : c.Then) Backend.Script(k);
    const size_t before = Backend.Sleeps().size();
    SaveLetterAs(Crt, Shell, Letter);
    ASSERT_EQ(Backend.Sleeps().size(), before + 2) << c.Typed;
    EXPECT_EQ(Messages()[before + 1], c.Message);
    // The new name is taken over only if the save succeeds. Otherwise later saves would go to a
    // place that has already failed.
    EXPECT_EQ(Letter.LetterFileName, Dir + "INKPO.TMP") << c.Typed;
    EXPECT_TRUE(Letter.LetterMemo.Modified) << c.Typed;
    EXPECT_NE(StatusRow().find("File:   INKPO.TMP"), std::string::npos) << c.Typed << ": " << StatusRow();
  }
  EXPECT_EQ(Read("LOCKED.TXT"), "locked\x1a");
  // The next save goes where the letter came from.
  SaveLetter(Crt, Shell, Letter);
  EXPECT_EQ(Read("INKPO.TMP"), "text\x1a");
}

TEST_F(LetterFilesTest, NamesAreTypedAndShownInPcCharactersAndStoredAsUtf8) {
  // "café.txt" typed with the PC's é is the file of that name in UTF-8.
  Edited("LETTER1.TXT", "text");
  Type(Dir + "caf\x82.txt");
  Backend.Script(kKeyEnter);
  SaveLetterAs(Crt, Shell, Letter);
  EXPECT_EQ(Letter.LetterFileName, Dir + "caf\xC3\xA9.txt");
  EXPECT_EQ(Read("caf\xC3\xA9.txt"), "text\x1a");
  EXPECT_NE(StatusRow().find("File:   caf\x82.txt"), std::string::npos) << StatusRow();
  // A name with a character the screen lacks, taken as it stands, stays
  // exactly that name.
  const std::string euro = Dir + "\xE2\x82\xAC.txt";
  Edited("\xE2\x82\xAC.txt", "euro");
  // Enter alone accepts the offered name. The file name must come from the stored name and not
  // from the text on the screen, or it would turn into "?.txt".
  Backend.Script(kKeyEnter);
  SaveLetterAs(Crt, Shell, Letter);
  EXPECT_EQ(Letter.LetterFileName, euro);
  EXPECT_EQ(Read("\xE2\x82\xAC.txt"), "euro\x1a");
  // The prompt showed it with '?' for the euro sign.
  EXPECT_NE(Backend.ShownAtWaits().back().RowText(10).find("?.txt"), std::string::npos)
      << Backend.ShownAtWaits().back().RowText(10);
}

TEST_F(LetterFilesTest, NewEditSavesTheChangedLetterThenStartsTheScratchLetter) {
  Write("LETTER1.TXT", "old\x1a");
  Edited("LETTER1.TXT", "changed");
  // Saves before the scratch letter replaces the text; the file's old content goes to the backup.
  Backend.Script('y');
  NewLetter(Crt, Shell, Letter);
  EXPECT_EQ(Read("LETTER1.TXT"), "changed\x1a");
  EXPECT_EQ(Read("LETTER1.BAK"), "old\x1a");
  EXPECT_EQ(Letter.LetterFileName, Dir + "INKPO.TMP");
  EXPECT_EQ(Text(), "\x1a");
  EXPECT_FALSE(Letter.LetterMemo.Modified);

  // Answered N nothing is written.
  Edited("LETTER1.TXT", "changed again");
  Backend.Script('n');
  NewLetter(Crt, Shell, Letter);
  // Still the text of the first save: "changed again" was given up along with the letter.
  EXPECT_EQ(Read("LETTER1.TXT"), "changed\x1a");
  EXPECT_EQ(Text(), "\x1a");
}

TEST_F(LetterFilesTest, SaveAnsweredYesThatFailsKeepsTheChangedLetter) {
  // Load File would show the picker next, New edit an empty letter: neither
  // may happen while the changes exist nowhere but in the editor.
  struct Case {
    const char* What;
    std::function<void()> Command;
  };
  // Both commands first ask whether to save. Only the 'y' is queued for them, so they have to stop
  // at the failed save without waiting for another key.
  const Case cases[] = {
      {"Load File", [&] { OpenLetter(Crt, Shell, Letter, false); }},
      {"New edit", [&] { NewLetter(Crt, Shell, Letter); }},
  };
  // The backup cannot be made, so the old file is not replaced.
  Write("LETTER1.TXT", "old\x1a");
  // A directory under the backup's name makes the renaming of the old file fail.
  std::filesystem::create_directory(Dir + "LETTER1.BAK");
  for (const Case& c : cases) {
    Edited("LETTER1.TXT", "changed");
    Backend.Script('y');
    const size_t before = Backend.Sleeps().size();
    c.Command();
    // The notice of the save and its error; the picker and the empty letter never got their turn.
    ASSERT_EQ(Backend.Sleeps().size(), before + 2) << c.What;
    EXPECT_EQ(Messages()[before + 1], "Error renaming " + Dir + "LETTER1.TXT @2000") << c.What;
    EXPECT_EQ(Letter.LetterFileName, Dir + "LETTER1.TXT") << c.What;
    EXPECT_EQ(Text(), "changed\x1a") << c.What;
    EXPECT_TRUE(Letter.LetterMemo.Modified) << c.What;
    EXPECT_EQ(Read("LETTER1.TXT"), "old\x1a") << c.What;
  }
}

TEST_F(LetterFilesTest, NewDirMakesAnExistingDirectoryTheWorkDirectory) {
  std::filesystem::create_directories(Dir + "sub/deeper");
  Write("file", "x");
  // The current directory is reported with symbolic links resolved, so the expected paths have to
  // be resolved too, in case the temporary directory lies behind a link.
  const std::string real = std::filesystem::canonical(Dir).string() + "/";
  // Makes "~/deeper" mean sub/deeper inside the test's directory, away from the user's real home.
  const testing_support::ScopedEnv home{"HOME", Dir + "sub"};
  struct Case {
    std::vector<ui::KeyCode> Keys;
    std::string Typed;  // replaces the default
    std::string WorkDirectory;
  };
  const Case cases[] = {
      {{}, "sub", real + "sub/"},
      {{}, "~/deeper", real + "sub/deeper/"},
      {{}, Dir + "sub/deeper/..", real + "sub/"},
      {{}, "missing", real},
      {{}, "file", real},
      {{kKeyEsc}, "", real},
      {{ui::CtrlKey('Y')}, "", real},
  };
  for (const Case& c : cases) {
    Letter.WorkDirectory = real;
    // Undoes the previous case. A relative answer such as "sub" is taken from here and would be
    // looked up inside sub otherwise.
    std::filesystem::current_path(real);
    Letter.LetterFileName = real + "LETTER1.TXT";
    for (ui::KeyCode k : c.Keys) Backend.Script(k);
    Type(c.Typed);
    // Esc has already closed the prompt. An Enter after it would stay in the queue and answer the
    // next case's prompt.
    if (c.Keys.empty() || c.Keys[0] != kKeyEsc) Backend.Script(kKeyEnter);
    ChangeWorkDrive(Crt, Shell, Letter);
    EXPECT_EQ(Letter.WorkDirectory, c.WorkDirectory) << c.Typed;
    // The letter moves along with the work directory: its last part stays and the directory before
    // it is exchanged. Where the answer is refused, both stay as they were.
    EXPECT_EQ(Letter.LetterFileName, c.WorkDirectory + "LETTER1.TXT") << c.Typed;
    // Names typed later are taken from the work directory.
    EXPECT_EQ(std::filesystem::current_path().string() + "/", c.WorkDirectory) << c.Typed;
    EXPECT_EQ(Crt.PromptOptions.FieldWidth, 0);
    EXPECT_TRUE(Letter.WorkDrive.empty());
  }
  const ui::Screen& window = Backend.ShownAtWaits().front();
  EXPECT_NE(window.RowText(9).substr(29, 41).find("New Dir"), std::string::npos) << window.RowText(9);
  EXPECT_EQ(window.RowText(10).substr(31, 10), "Directory:");
  EXPECT_NE(StatusRow().find("File:   LETTER1.TXT"), std::string::npos);
  // A missing directory or a plain file is passed over without a timed message.
  EXPECT_TRUE(Backend.Sleeps().empty());
}

TEST_F(LetterFilesTest, AskFileNameChangesTheNameOnlyWhenConfirmed) {
  Write("IPINFO.DAT", "x");
  struct Case {
    std::vector<ui::KeyCode> Keys;  // after the typed name
    std::string Typed;
    std::string Result;
  };
  // The question about overwriting appears for IPINFO.DAT alone, the one name that exists.
  // Declining it or pressing Esc leaves the caller's name untouched, even though another name was
  // typed.
  const Case cases[] = {
      {{kKeyEnter}, Dir + "fresh.dat", Dir + "fresh.dat"},
      {{kKeyEnter, 'n'}, Dir + "IPINFO.DAT", "WP2ND.ASC"},
      {{kKeyEnter, 'Y'}, Dir + "IPINFO.DAT", Dir + "IPINFO.DAT"},
      {{kKeyEsc}, Dir + "other", "WP2ND.ASC"},
  };
  for (const Case& c : cases) {
    std::string name = "WP2ND.ASC";
    Type(c.Typed);
    for (ui::KeyCode k : c.Keys) Backend.Script(k);
    AskFileName(Crt, Shell, name);
    EXPECT_EQ(name, c.Result) << c.Typed;
  }
  const ui::Screen& window = Backend.ShownAtWaits().front();
  EXPECT_NE(window.RowText(8).substr(0, 40).find("Enter File Name"), std::string::npos) << window.RowText(8);
  EXPECT_EQ(window.RowText(9).substr(2, 5), "File:");
  // The window is gone afterwards and has left nothing behind on its row.
  EXPECT_EQ(Crt.Screen.RowText(9), std::string(80, ' '));
}

TEST(LetterNamesTest, BackupNameAndDirectoryPart) {
  struct Case {
    const char* Name;
    const char* Backup;
    const char* Directory;
  };
  // Only a dot in the last part starts an extension, so /a.b/letter gets .BAK appended. A .BAK
  // file gets a second .BAK, since its backup would otherwise be the file itself. The directory
  // comes without its final slash except for the root, and a bare name has none.
  const Case cases[] = {
      {"/home/me/letters/INKPO.TMP", "/home/me/letters/INKPO.BAK", "/home/me/letters"},
      {"/home/me/letter", "/home/me/letter.BAK", "/home/me"},
      {"/a.b/letter", "/a.b/letter.BAK", "/a.b"},
      {"/LETTER1.TXT", "/LETTER1.BAK", "/"},
      {"NOTE.TXT", "NOTE.BAK", ""},
      {"/home/me/LETTER.BAK", "/home/me/LETTER.BAK.BAK", "/home/me"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackupName(c.Name), c.Backup) << c.Name;
    EXPECT_EQ(DirectoryPart(c.Name), c.Directory) << c.Name;
  }
}

}  // namespace
