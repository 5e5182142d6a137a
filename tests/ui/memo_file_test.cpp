/*
 * Exercises loading files into the memo editor and storing them back, against a real temporary
 * directory and an in-memory screen. A test puts text into a shared buffer or loads it from disk,
 * then compares the return code, the editor's text and flags, the drawn rows and the bytes on
 * disk. The buffer, the editor state and the screen are tied together in the fixture's setup, so
 * text placed in the buffer by hand has to be attached again before use. Failure cases check above
 * all that a refused load leaves the editor's text alone and a refused save leaves the old file
 * alone. The last test needs no fixture and checks the wording of the messages.
 */
#include "ui/memo_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "ui/memory_backend.h"

namespace ui {
namespace {

// Counts the whole buffer, not the text. The tests below put the longest text that loads at kSize
// - 3 characters, which with its end mark gives a TextLength of kSize - 2.
constexpr uint16_t kSize = kMemoMaxBufferSize;

// Builds the string code by code because a NUL in a plain string literal would end the text when
// it is converted to std::string.
std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

// The text part of a file as the editor holds it: up to its first 26.
std::string TextOf(const std::string& file) { return file.substr(0, file.find('\x1a')); }

// Member order matters here. Dir is initialised from Temp, so Temp has to be declared first, and
// Memo is handed a raw pointer into Buffer, so Buffer must not be resized during a test. Names are
// appended straight to Dir, which therefore has to end with a separator.
class MemoFileTest : public ::testing::Test {
 protected:
  MemoryBackend Backend;
  ui::Crt Crt;
  // The parentheses ask for kSize zero bytes; braces around kSize would be read as a list holding
  // one element.
  std::vector<uint8_t> Buffer = std::vector<uint8_t>(kSize);
  ui::Memo Memo;
  testing_support::TempDir Temp{"inkpost-memo"};
  const std::string Dir = Temp.Path();

  void SetUp() override {
    InitCrt(Crt, Backend);
    InitMemo(Memo,
             {.Left = 1,
              .Top = 4,
              .Right = 80,
              .Bottom = 25,
              .TextAttr = 0x0A,
              .CtrlAttr = 0x1C,
              .RightMargin = 78,
              .MaxLines = 0x7FFF},
             kSize, Buffer.data());
    chmod(Dir.c_str(), 0755);  // other users may look in, as a home directory lets them
  }

  void Write(const std::string& name, const std::string& bytes) { Temp.Write(name, bytes); }
  std::string Read(const std::string& name) const { return Temp.Read(name); }
  // Puts text (without its end mark) into the editor as if typed.
  void SetText(const std::string& text) {
    // Copies over the start of the buffer and leaves older bytes behind the new end mark. The text
    // must be shorter than kSize, since its mark goes at index text.size(), and the mark must be
    // in place before the buffer is attached.
    std::copy(text.begin(), text.end(), Buffer.begin());
    Buffer[text.size()] = kEndMark;
    AttachMemoText(Memo, Buffer.data(), kSize);
    // Set by hand because writing to the buffer directly bypasses the editor's keys. A later load
    // or save that clears the flag, or fails and must keep it, can then be told apart.
    Memo.Modified = true;
  }
  int Load(const std::string& name, bool& refilled, bool allow_cutting = false) {
    uint32_t size = 0;
    return LoadMemoFile(Crt, Memo, Buffer.data(), kSize, name, allow_cutting, size, refilled);
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to let whole lists be
    // compared. Subdirectories are listed by name but not entered.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs f as a user without rights to the test's files (root passes every
  // permission check); returns f's result.
  int AsOtherUser(const std::function<int()>& f) {
    // An ordinary user is already bound by the permission bits, so f can run in this process; its
    // changes to the fixture then stay.
    if (geteuid() != 0) return f();
    // The child gives up root for good, which the test process itself must not do. It works on a
    // copy of memory, so what f does to Memo is lost to the parent and only the exit status comes
    // back. That status holds 8 bits, so f has to return 0 to 255.
    const pid_t pid = fork();
    if (pid == 0) {
      // The group goes first, because after setuid the process no longer has the right to change
      // it. Exit code 99 marks a failed switch.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
      // _exit skips destructors and exit handlers, so the child does not run the fixture's cleanup
      // on the directory that the parent still uses.
      _exit(f());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(MemoFileTest, AnyBytesLoadAndAreWrittenBackAsTheyWere) {
  struct Case {
    const char* What;
    std::string File;
  };
  // The run starts with byte 128, which cannot begin a UTF-8 character, so this file is not valid
  // UTF-8 and its bytes must reach the editor unconverted.
  const std::string all_high = [] {
    std::string s;
    for (int b = 128; b < 256; ++b) s += static_cast<char>(b);
    return s;
  }();
  const Case cases[] = {
      {"lines with an end mark", "Dear Senator,\r\nthank you.\r\n\x1a"},
      {"no end mark", "Dear Senator,\r\nthank you."},
      {"NUL and Tab", Bytes({'a', 0, 'b', 9, 'c', 13, 10, 0})},
      {"26 in the middle",
       "kept\r\n\x1a"
       "dropped after the mark\r\n\x1a"},
      {"lone CR and LF", "one\rtwo\nthree\r\n\n\r"},
      {"bytes 128-255", all_high},
      {"one 64 KB line", std::string(65000, 'w')},
      {"only an end mark", "\x1a"},
  };
  for (const Case& c : cases) {
    // Leaves a different text and a set Modified flag behind, so that the checks below can pass
    // only if the load replaced both.
    SetText("previous");
    Write("in.txt", c.File);
    bool refilled = false;
    EXPECT_EQ(Load(Dir + "in.txt", refilled), kMemoFileOk) << c.What;
    EXPECT_TRUE(refilled) << c.What;
    EXPECT_FALSE(Memo.Modified) << c.What;
    EXPECT_EQ(MemoText(Memo), TextOf(c.File) + "\x1a") << c.What;
    EXPECT_EQ(Memo.CurrentLine, 1);
    EXPECT_EQ(StoreMemoFile(Memo, Dir + "out.txt", true), kMemoFileOk) << c.What;
    // The end mark goes back only where there was one.
    const bool marked = c.File.find('\x1a') != std::string::npos;
    // For the file with 26 in the middle, the editor holds "kept", CR, LF and the mark, and those
    // 7 bytes are all that is written; the part after the mark is gone from the saved copy.
    EXPECT_EQ(Read("out.txt"), TextOf(c.File) + (marked ? "\x1a" : "")) << c.What;
    // Otherwise the next case would find an old out.txt and save over it with a backup, instead of
    // creating a new file.
    std::filesystem::remove(Dir + "out.txt");
  }
}

TEST_F(MemoFileTest, AUtf8FileIsEditedAsPcTextAndSavedInItsOwnFormat) {
  Write("in.txt", "M\xC3\xBCller\ncaf\xC3\xA9\n");
  bool refilled = false;
  MemoLoadNote note;
  uint32_t size = 0;
  ASSERT_EQ(LoadMemoFile(Crt, Memo, Buffer.data(), kSize, Dir + "in.txt", false, size, refilled, &note), kMemoFileOk);
  // The size is that of the file on disk: 8 bytes for the first line and 6 for the second, each
  // with a two-byte letter and an LF. The editor's text is 12 characters and a mark.
  EXPECT_EQ(size, 14u);
  EXPECT_TRUE(note.FromFile);
  // The last LF ends the last line: no empty line after it in the editor.
  EXPECT_EQ(MemoText(Memo), "M\x81ller\r\ncaf\x82\x1a");
  EXPECT_EQ(Memo.FileFormat, kUnixFormat);
  EXPECT_FALSE(Memo.Modified);
  EXPECT_EQ(Crt.Screen.RowText(5).substr(0, 5), "caf\x82 ");
  ASSERT_EQ(StoreMemoFile(Memo, Dir + "in.txt", true), kMemoFileOk);
  EXPECT_EQ(Read("in.txt"), "M\xC3\xBCller\ncaf\xC3\xA9\n");
  // The same conversion is available without writing a file, and it also restores the final LF
  // that the editor does not show as a line.
  EXPECT_EQ(MemoFileBytes(Memo), "M\xC3\xBCller\ncaf\xC3\xA9\n");

  // Typographic marks made plain: the text is not the file's any more.
  Write("marks.txt",
        "It\xE2\x80\x99s \xE2\x80\x9C"
        "fine\xE2\x80\x9D\n");
  ASSERT_EQ(LoadMemoFile(Crt, Memo, Buffer.data(), kSize, Dir + "marks.txt", false, size, refilled, &note),
            kMemoFileOk);
  EXPECT_EQ(MemoText(Memo), "It's \"fine\"\x1a");
  EXPECT_EQ(note.Plained, 3u);
  EXPECT_TRUE(Memo.Modified);
  EXPECT_EQ(MemoLoadMessage(kMemoFileOk, note, Dir + "marks.txt"),
            "3 typographic characters were changed to their plain forms.");
  note.Plained = 1;
  EXPECT_EQ(MemoLoadMessage(kMemoFileOk, note, "a"), "1 typographic character was changed to its plain form.");
}

TEST_F(MemoFileTest, AFileWithACharacterThePcSetLacksChangesNothing) {
  Write("LETTER.TXT", "Dear Sir,\n\nI read \xD0\x96 today.\n");
  SetText("kept");
  Memo.FileFormat = kPcFormat;
  DrawMemoWindow(Crt, Memo);
  // Starts as true so that the check for false proves the load set it.
  bool refilled = true;
  MemoLoadNote note;
  uint32_t size = 0;
  const int code = LoadMemoFile(Crt, Memo, Buffer.data(), kSize, Dir + "LETTER.TXT", false, size, refilled, &note);
  ASSERT_EQ(code, kMemoNotPcText);
  EXPECT_FALSE(refilled);
  EXPECT_EQ(MemoText(Memo), "kept\x1a");
  EXPECT_TRUE(Memo.Modified);
  EXPECT_EQ(Memo.FileFormat, kPcFormat);
  EXPECT_EQ(Crt.Screen.RowText(4).substr(0, 5), "kept ");
  const std::string message = MemoLoadMessage(code, note, Dir + "LETTER.TXT");
  EXPECT_EQ(message, "LETTER.TXT line 3, column 8: the PC character set lacks U+0416 - not loaded");
  // A long name loses its front, so that the place stays in the line.
  const std::string long_name = Dir + std::string(60, 'n') + "\xC3\xA9.txt";
  const std::string cut = MemoLoadMessage(code, note, long_name);
  EXPECT_LE(cut.size(), 78u);
  EXPECT_EQ(cut.substr(0, 3), "...");
  EXPECT_NE(cut.find("n\xC3\xA9.txt line 3, column 8"), std::string::npos) << cut;
  EXPECT_EQ(Read("LETTER.TXT"), "Dear Sir,\n\nI read \xD0\x96 today.\n");
}

TEST_F(MemoFileTest, TheSizeLimitIsOnThePcText) {
  bool refilled = false;
  // Two bytes on disk for each character, one in the editor.
  std::string full;
  // On disk this is 2 * (kSize - 3) bytes, more than the buffer holds, yet it must load because
  // the limit is applied after conversion.
  for (int i = 0; i < kSize - 3; ++i) full += "\xC3\xA9";
  Write("full.txt", full);
  ASSERT_EQ(Load(Dir + "full.txt", refilled), kMemoFileOk);
  EXPECT_EQ(MemoText(Memo), std::string(kSize - 3, '\x82') + "\x1a");
  Write("over.txt", full + "\xC3\xA9");
  SetText("kept");
  EXPECT_EQ(Load(Dir + "over.txt", refilled), kMemoTooLarge);
  EXPECT_EQ(MemoText(Memo), "kept\x1a");
  // Each LF becomes CR LF but the last, the final newline: half the limit
  // on disk and one fills it.
  Write("lines.txt", std::string((kSize - 3) / 2 + 1, '\n'));
  ASSERT_EQ(Load(Dir + "lines.txt", refilled), kMemoFileOk);
  // With n = (kSize - 3) / 2 + 1 line feeds, n - 1 of them become pairs, giving kSize - 3
  // characters when that number is even, and the end mark makes kSize - 2. One more LF adds two
  // characters and is refused.
  EXPECT_EQ(Memo.TextLength, kSize - 2);
  Write("more-lines.txt", std::string((kSize - 3) / 2 + 2, '\n'));
  SetText("kept");
  EXPECT_EQ(Load(Dir + "more-lines.txt", refilled), kMemoTooLarge);
  EXPECT_EQ(MemoText(Memo), "kept\x1a");
  // Far too large to hold whatever it is: not read at all.
  Write("huge.txt", std::string(5 * kSize, '\n'));
  EXPECT_EQ(Load(Dir + "huge.txt", refilled), kMemoTooLarge);
  ASSERT_EQ(Load(Dir + "more-lines.txt", refilled, true), kMemoCut);
  EXPECT_EQ(Memo.TextLength, kSize - 2);
}

TEST_F(MemoFileTest, LoadRedrawsTheWindow) {
  SetText("old text");
  DrawMemoWindow(Crt, Memo);
  Write("a.txt", "Dear Representative,\r\n");
  bool refilled = false;
  ASSERT_EQ(Load(Dir + "a.txt", refilled), kMemoFileOk);
  EXPECT_EQ(Crt.Screen.RowText(4).substr(0, 21), "Dear Representative, ");
  EXPECT_EQ(Crt.Screen.RowText(5).substr(0, 8), std::string(8, ' '));
}

TEST_F(MemoFileTest, FilesUpToTheBufferLimitLoadAndLargerAreRefused) {
  Write("full.txt", std::string(kSize - 3, 'x'));
  Write("over.txt", std::string(kSize - 2, 'y'));
  bool refilled = false;
  ASSERT_EQ(Load(Dir + "full.txt", refilled), kMemoFileOk);
  EXPECT_EQ(Memo.TextLength, kSize - 2);

  SetText("kept");
  EXPECT_EQ(Load(Dir + "over.txt", refilled), kMemoTooLarge);
  EXPECT_FALSE(refilled);
  EXPECT_EQ(MemoText(Memo), "kept\x1a");
  EXPECT_TRUE(Memo.Modified);

  // The same file that was refused now loads with cutting allowed: it is one character too long,
  // so exactly the last 'y' is dropped.
  ASSERT_EQ(Load(Dir + "over.txt", refilled, true), kMemoCut);
  EXPECT_TRUE(refilled);
  EXPECT_EQ(MemoText(Memo), std::string(kSize - 3, 'y') + "\x1a");
}

TEST_F(MemoFileTest, LoadsThatReadNothing) {
  std::filesystem::create_directory(Dir + "sub");
  Write("empty.txt", "");
  Write("plain", "x");
  // Mode 0 matters only to the check at the end of this test. In the table "plain" serves as a
  // file used as if it were a directory, which makes the path itself bad.
  chmod((Dir + "plain").c_str(), 0);
  struct Case {
    std::string Name;
    int Code;
    bool Refilled;  // false: the text in the editor stays
  };
  // A name that is missing in an existing directory counts as a new, empty text and clears the
  // editor. A bad path, a directory or an empty name gives no text to start from, so the old one
  // stays.
  const Case cases[] = {
      {Dir + "missing.txt", kMemoNothingRead, true}, {Dir + "empty.txt", kMemoNothingRead, true},
      {Dir + "no-dir/a.txt", kMemoBadPath, false},   {Dir + "plain/a.txt", kMemoBadPath, false},
      {Dir + "sub", kMemoNothingRead, false},        {"", kMemoNothingRead, false},
  };
  for (const Case& c : cases) {
    SetText("kept");
    // Preset to the opposite of what is expected, so a load that forgets to set it fails the
    // check.
    bool refilled = !c.Refilled;
    EXPECT_EQ(Load(c.Name, refilled), c.Code) << c.Name;
    EXPECT_EQ(refilled, c.Refilled) << c.Name;
    EXPECT_EQ(MemoText(Memo), c.Refilled ? "\x1a" : "kept\x1a") << c.Name;
    EXPECT_EQ(Memo.Modified, !c.Refilled) << c.Name;
  }
  // A file that exists but may not be read.
  SetText("kept");
  const int seen = AsOtherUser([&] {
    bool refilled = true;
    const int code = Load(Dir + "plain", refilled);
    // Packs three results into one number that can pass through an exit status: the code times 10,
    // plus 1 if the editor was refilled, plus 5 if the text changed. A bare multiple of 10
    // therefore means that both stayed as they should.
    return code * 10 + (refilled ? 1 : 0) + (MemoText(Memo) == "kept\x1a" ? 0 : 5);
  });
  EXPECT_EQ(seen, kMemoNothingRead * 10);
}

TEST_F(MemoFileTest, SavingTwiceKeepsTheFirstVersionAsBackup) {
  SetText("first");
  ASSERT_EQ(StoreMemoFile(Memo, Dir + "INKPO.TMP", true), kMemoFileOk);
  EXPECT_FALSE(Memo.Modified);
  EXPECT_EQ(Read("INKPO.TMP"), "first\x1a");
  // There was no older file to keep, so the first save makes no backup.
  EXPECT_FALSE(std::filesystem::exists(Dir + "INKPO.BAK"));
  SetText("second");
  ASSERT_EQ(StoreMemoFile(Memo, Dir + "INKPO.TMP", true), kMemoFileOk);
  EXPECT_EQ(Read("INKPO.TMP"), "second\x1a");
  EXPECT_EQ(Read("INKPO.BAK"), "first\x1a");
  SetText("third");
  ASSERT_EQ(StoreMemoFile(Memo, Dir + "INKPO.TMP", true), kMemoFileOk);
  // One backup is kept, and each save with the flag overwrites it with the version just replaced;
  // "first" is gone by now.
  EXPECT_EQ(Read("INKPO.BAK"), "second\x1a");
  // No temporary file is left behind.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"INKPO.BAK", "INKPO.TMP"}));

  // Without the backup flag the file is replaced alone; a name that is its
  // own backup name is replaced, never lost.
  SetText("fourth");
  ASSERT_EQ(StoreMemoFile(Memo, Dir + "INKPO.TMP", false), kMemoFileOk);
  EXPECT_EQ(Read("INKPO.BAK"), "second\x1a");
  Write("NOTE.BAK", "old\x1a");
  ASSERT_EQ(StoreMemoFile(Memo, Dir + "NOTE.BAK", true), kMemoFileOk);
  EXPECT_EQ(Read("NOTE.BAK"), "fourth\x1a");
}

TEST_F(MemoFileTest, SaveKeepsThePermissionsOfTheOldFile) {
  Write("a.txt", "old\x1a");
  chmod((Dir + "a.txt").c_str(), 0640);
  SetText("new");
  ASSERT_EQ(StoreMemoFile(Memo, Dir + "a.txt", true), kMemoFileOk);
  struct stat st {};
  ASSERT_EQ(stat((Dir + "a.txt").c_str(), &st), 0);
  // The mask strips the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // The mode of a new file depends on the umask, so it is fixed here: 0666 without 022 gives 0644.
  // It belongs to the whole process and is put back after the save.
  const mode_t old_mask = umask(022);
  ASSERT_EQ(StoreMemoFile(Memo, Dir + "fresh.txt", true), kMemoFileOk);
  umask(old_mask);
  ASSERT_EQ(stat((Dir + "fresh.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(MemoFileTest, SaveThroughASymlinkReplacesTheFileItNamesAndKeepsTheLink) {
  namespace fs = std::filesystem;
  fs::create_directories(Dir + "real");
  fs::create_directories(Dir + "links");
  Write("real/a.txt", "old\x1a");
  struct Case {
    const char* What;
    std::string Link;
    std::string Target;  // what the link points at, as written in it
    std::string File;    // the file that must get the text, from dir
    std::string Backup;  // its backup, "" for none
  };
  // The order counts: the third link points at the first one, and the first three cases save to
  // the same file, so each finds the text of the case before it in the backup.
  const Case cases[] = {
      {"relative link", "links/rel.txt", "../real/a.txt", "real/a.txt", "real/a.BAK"},
      {"absolute link", "links/abs.txt", Dir + "real/a.txt", "real/a.txt", "real/a.BAK"},
      {"link to a link", "links/chain.txt", "rel.txt", "real/a.txt", "real/a.BAK"},
      {"link to no file yet", "links/new.txt", "../real/new.txt", "real/new.txt", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The target is stored as written and read from the link's own directory, so "../real/a.txt"
    // leads from links to real.
    fs::create_symlink(c.Target, Dir + c.Link);
    const std::string text = "text " + std::to_string(++n);
    SetText(text);
    ASSERT_EQ(StoreMemoFile(Memo, Dir + c.Link, true), kMemoFileOk) << c.What;
    EXPECT_TRUE(fs::is_symlink(Dir + c.Link)) << c.What;
    EXPECT_EQ(fs::read_symlink(Dir + c.Link).string(), c.Target) << c.What;
    EXPECT_EQ(Read(c.File), text + "\x1a") << c.What;
    if (!c.Backup.empty()) {
      // The first save replaces the original "old"; the third, through the chain, writes "text 3"
      // and must leave "text 2" in real/a.BAK.
      const std::string before = n == 1 ? "old" : "text " + std::to_string(n - 1);
      EXPECT_EQ(Read(c.Backup), before + "\x1a") << c.What;
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir + "links"), {}), 4)
      << "no backup or temporary file beside the links";
  // These are a.txt, a.BAK and new.txt.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir + "real"), {}), 3);

  // A link that leads round in a circle names no file: nothing is written.
  fs::create_symlink("loop2", Dir + "links/loop1");
  fs::create_symlink("loop1", Dir + "links/loop2");
  SetText("lost?");
  EXPECT_EQ(StoreMemoFile(Memo, Dir + "links/loop1", true), kMemoCreateError);
  EXPECT_TRUE(fs::is_symlink(Dir + "links/loop1"));
  EXPECT_TRUE(Memo.Modified);
}

TEST_F(MemoFileTest, FailedSavesLoseNothing) {
  std::filesystem::create_directory(Dir + "sub");
  std::filesystem::create_directory(Dir + "locked");
  // A directory already holds the backup name, and a file cannot be renamed onto a directory, so
  // the backup step fails.
  std::filesystem::create_directory(Dir + "bak-is-dir.BAK");
  Write("bak-is-dir.txt", "old\x1a");
  Write("locked/a.txt", "old\x1a");
  chmod((Dir + "locked/a.txt").c_str(), 0666);  // only the directory stands in the way
  chmod((Dir + "locked").c_str(), 0555);
  std::filesystem::create_directory(Dir + "open");
  // Anyone may create and rename files in here, so only the mode of read-only.txt can be the
  // reason for refusing the save.
  chmod((Dir + "open").c_str(), 0777);
  Write("open/read-only.txt", "old\x1a");
  chmod((Dir + "open/read-only.txt").c_str(), 0444);
  Write("disk.txt", "old\x1a");

  struct Case {
    const char* What;
    std::string Name;
    int Code;
    std::function<int(ui::Memo&, const std::string&)> Store;
  };
  const auto plain = [](ui::Memo& m, const std::string& name) { return StoreMemoFile(m, name, true); };
  // A full disk: writes past the file size limit fail as ENOSPC would.
  const auto full_disk = [](ui::Memo& m, const std::string& name) {
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    // Only the soft limit is lowered, so that it can be raised again afterwards. At 1000 bytes it
    // is well below the 5000 characters each case saves.
    small.rlim_cur = 1000;
    // By default this signal ends the process; ignored, it lets the write return an error that the
    // save can report. The limit is restored before the default action is.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const int code = StoreMemoFile(m, name, true);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, SIG_DFL);
    return code;
  };
  const auto read_only = [this](ui::Memo& m, const std::string& name) {
    return AsOtherUser([&] { return StoreMemoFile(m, name, true); });
  };
  const Case cases[] = {
      {"missing directory", Dir + "no-dir/a.txt", kMemoCreateError, plain},
      {"directory as name", Dir + "sub", kMemoCreateError, plain},
      {"empty name", "", kMemoCreateError, plain},
      {"read-only directory", Dir + "locked/a.txt", kMemoCreateError, read_only},
      {"read-only file", Dir + "open/read-only.txt", kMemoReadOnly, read_only},
      // Root may write any file; the file's own mode still keeps it.
      {"read-only file, whoever saves", Dir + "open/read-only.txt", kMemoReadOnly, plain},
      {"full disk", Dir + "disk.txt", kMemoWriteError, full_disk},
      {"backup cannot be made", Dir + "bak-is-dir.txt", kMemoRenameError, plain},
  };
  // Taken after all the files are set up, so any extra name later is something a failed save left.
  // It covers the top directory only; "open" and "locked" are checked on their own below.
  const std::vector<std::string> before = Entries();
  for (const Case& c : cases) {
    SetText(std::string(5000, 'n'));
    EXPECT_EQ(c.Store(Memo, c.Name), c.Code) << c.What;
    EXPECT_TRUE(Memo.Modified) << c.What;
  }
  EXPECT_EQ(Entries(), before) << "a temporary file was left";
  EXPECT_EQ(Read("locked/a.txt"), "old\x1a");
  EXPECT_EQ(Read("disk.txt"), "old\x1a");
  EXPECT_EQ(Read("open/read-only.txt"), "old\x1a");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir + "open"), {}), 1);
  EXPECT_EQ(Read("bak-is-dir.txt"), "old\x1a");
  EXPECT_EQ(std::filesystem::directory_iterator(Dir + "locked")->path().filename(), "a.txt");
}

TEST(MemoFileMessageTest, NamesWhatFailed) {
  struct Case {
    int Code;
    const char* Message;
  };
  // An empty message does not always mean success: a load that read nothing and one that was cut
  // are also silent here, and the caller has to tell them by their code.
  const Case cases[] = {
      {kMemoFileOk, ""},
      {kMemoNothingRead, ""},
      {kMemoBadPath, "/w/a is an invalid pathname"},
      {kMemoReadError, "Error reading /w/a"},
      {kMemoTooLarge, "/w/a is too large to edit"},
      {kMemoCut, ""},
      {kMemoCreateError, "Error creating /w/a"},
      {kMemoReadOnly, "/w/a is read-only - not replaced"},
      {kMemoWriteError, "Error writing to /w/a"},
      {kMemoCloseError, "Error closing /w/a"},
      {kMemoRenameError, "Error renaming /w/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(MemoFileMessage(c.Code, "/w/a"), c.Message) << c.Code;
}

}  // namespace
}  // namespace ui
