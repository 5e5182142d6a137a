#include "letter/emergency_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "letter/letter_editor.h"
#include "shell/menu_tree.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "ui/memory_backend.h"

namespace {

TEST(EmergencyCopyName, ExtensionReplacedBySav) {
  struct Case {
    const char* Letter;
    const char* Copy;
  };
  const Case cases[] = {
      {"INKPO.TMP", "INKPO.SAV"},
      {"LETTER", "LETTER.SAV"},
      {"letter.txt", "letter.SAV"},
      {"/home/ann/INKPO.TMP", "/home/ann/INKPO.SAV"},
      {"/home/ann/v1.0/LETTER", "/home/ann/v1.0/LETTER.SAV"},  // a dot in a directory is no extension
      {"/tmp/a.b.c", "/tmp/a.b.SAV"},
      {"NOTE.", "NOTE.SAV"},
      {"NOTE.SAV", "NOTE.SAV.SAV"},  // never the letter's own name
      {"/d/NOTE.SAV", "/d/NOTE.SAV.SAV"},
      {"", "INKPO.SAV"},  // no name yet: the scratch letter's
  };
  for (const Case& c : cases) EXPECT_EQ(EmergencyCopyName(c.Letter), c.Copy) << "letter \"" << c.Letter << "\"";
}

struct EmergencyCopyTest : ::testing::Test {
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;
  testing_support::TempDir Temp{"inkpost-sav"};
  // Stands for the home directory: the fallbacks go inside it.
  testing_support::TempDir Home{"inkpost-sav-home"};
  std::vector<std::string> Fallbacks = {Home / "state/inkpost", Home / "home"};

  void SetUp() override {
    ui::InitCrt(Crt, Backend);
    BuildMenu(Shell);
    SetUpLetterEditor(Crt, Shell, Letter);
    Letter.WorkDirectory = Temp.Path();
    Letter.LetterFileName = Temp / "INKPO.TMP";
  }

  // The letter as loaded from its file: unchanged.
  void Load(std::string_view text) {
    std::copy(text.begin(), text.end(), Letter.LetterBuffer.begin());
    Letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(Letter.LetterMemo, Letter.LetterBuffer.data(), Letter.LetterBufferSize);
  }

  // Keys into the editor as a session in progress takes them: the line under
  // the cursor stays in the line buffer, not yet stored into the text.
  void Type(std::initializer_list<ui::KeyCode> keys) {
    ui::BeginMemoEdit(Crt, Letter.LetterMemo);
    for (ui::KeyCode key : keys) ui::MemoKey(Crt, Letter.LetterMemo, key);
  }
  void TypeText(std::string_view text) {
    ui::BeginMemoEdit(Crt, Letter.LetterMemo);
    for (char c : text) ui::MemoKey(Crt, Letter.LetterMemo, static_cast<uint8_t>(c));
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Temp.Path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

using ui::kKeyDown, ui::kKeyEnd, ui::kKeyEnter;

TEST_F(EmergencyCopyTest, UnchangedLetterWritesNothing) {
  Temp.Write("INKPO.TMP", "Dear Sir,\x1a");
  Load("Dear Sir,");
  // Moving about changes nothing.
  Type({kKeyEnd});
  const EmergencyCopy copy = WriteEmergencyCopy(Letter, Fallbacks);
  EXPECT_EQ(copy.Result, kEmergencyCopyNotNeeded);
  EXPECT_EQ(copy.Beside, Temp / "INKPO.SAV");
  EXPECT_TRUE(copy.Name.empty());
  EXPECT_EQ(EmergencyCopyMessage(copy), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"INKPO.TMP"});
  EXPECT_FALSE(Home.Exists("state")) << "no fallback made either";
}

TEST_F(EmergencyCopyTest, CopyIsInTheLetterFilesOwnFormat) {
  Letter.LetterFileName = Temp / "LETTER.TXT";
  Load("M\x81ller\r\ncaf");
  Letter.LetterMemo.FileFormat = ui::kUnixFormat;
  Type({kKeyDown, kKeyEnd});
  TypeText("\x82");
  const EmergencyCopy copy = WriteEmergencyCopy(Letter, Fallbacks);
  ASSERT_EQ(copy.Result, kEmergencyCopyWritten);
  // With the LF after the last line, as the letter's file has it.
  EXPECT_EQ(Temp.Read("LETTER.SAV"), "M\xC3\xBCller\ncaf\xC3\xA9\n");
}

TEST_F(EmergencyCopyTest, CopyHoldsTheEditorsTextWithTheLineBeingEdited) {
  const std::string on_disk = "Dear Sir,\r\nold text\x1a";
  Temp.Write("INKPO.TMP", on_disk);
  Temp.Write("INKPO.SAV", "a copy from an earlier run\x1a");
  chmod((Temp / "INKPO.TMP").c_str(), 0640);
  Load("Dear Sir,\r\nold text");
  Type({kKeyEnd});
  TypeText(" & more");
  Type({kKeyDown, kKeyEnd, kKeyEnter});
  TypeText("unsaved line   ");  // still in the line buffer; its trailing blanks go
  ASSERT_TRUE(Letter.LetterMemo.LineLoaded);

  const EmergencyCopy copy = WriteEmergencyCopy(Letter, Fallbacks);
  ASSERT_EQ(copy.Result, kEmergencyCopyWritten);
  EXPECT_EQ(copy.Name, Temp / "INKPO.SAV");
  EXPECT_EQ(EmergencyCopyMessage(copy), "inkpost: the unsaved letter was written to " + Temp / "INKPO.SAV");
  EXPECT_EQ(Temp.Read("INKPO.SAV"), "Dear Sir, & more\r\nold text\r\nunsaved line\x1a");
  EXPECT_EQ(Temp.Read("INKPO.TMP"), on_disk);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"INKPO.SAV", "INKPO.TMP"})) << "no temporary file left";
  struct stat st {};
  ASSERT_EQ(stat((Temp / "INKPO.SAV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the copy takes the letter's rights";
  EXPECT_TRUE(Letter.LetterMemo.Modified) << "the letter itself is still unsaved";
}

TEST_F(EmergencyCopyTest, NewLetterNotYetOnDisk) {
  Letter.LetterFileName = Temp / "draft";
  Load("");
  TypeText("Hello");
  ASSERT_EQ(WriteEmergencyCopy(Letter, Fallbacks).Result, kEmergencyCopyWritten);
  EXPECT_EQ(Temp.Read("draft.SAV"), "Hello\x1a");
  EXPECT_EQ(Entries(), std::vector<std::string>{"draft.SAV"});
}

TEST_F(EmergencyCopyTest, RelativeNameIsTakenFromTheCurrentDirectory) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(Temp.Path());
  Letter.LetterFileName = "LETTER";
  Load("");
  TypeText("Hi");
  const EmergencyCopy copy = WriteEmergencyCopy(Letter, Fallbacks);
  std::filesystem::current_path(before);
  ASSERT_EQ(copy.Result, kEmergencyCopyWritten);
  // Named in full: the shell that reads the message may be elsewhere.
  EXPECT_EQ(copy.Name, std::filesystem::path(Temp / "LETTER.SAV").lexically_normal().string());
  EXPECT_EQ(Temp.Read("LETTER.SAV"), "Hi\x1a");
}

// Failures that hold for root too: a directory in the copy's place, a
// directory that does not exist. Without a fallback nothing is written.
TEST_F(EmergencyCopyTest, FailureLeavesTheLetterFileAndNoTemporaryFile) {
  const std::string on_disk = "Dear Sir,\x1a";
  Temp.Write("INKPO.TMP", on_disk);
  std::filesystem::create_directory(Temp / "INKPO.SAV");
  Temp.Write("INKPO.SAV/keep", "x");
  Load("Dear Sir,");
  TypeText("Changed ");
  EmergencyCopy copy = WriteEmergencyCopy(Letter, {});
  EXPECT_EQ(copy.Result, kEmergencyCopyFailed);
  EXPECT_TRUE(copy.Name.empty());
  EXPECT_EQ(Temp.Read("INKPO.TMP"), on_disk);
  EXPECT_EQ(Temp.Read("INKPO.SAV/keep"), "x");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"INKPO.SAV", "INKPO.TMP"}));

  Letter.LetterFileName = Temp / "gone/INKPO.TMP";
  copy = WriteEmergencyCopy(Letter, {});
  EXPECT_EQ(copy.Result, kEmergencyCopyFailed);
  EXPECT_EQ(copy.Beside, Temp / "gone/INKPO.SAV");
}

TEST(EmergencyCopyFallbacks, StateDirectoryThenHomeThenTmp) {
  struct Case {
    const char* State;  // XDG_STATE_HOME, nullptr: unset
    const char* Home;
    std::vector<std::string> Places;
  };
  const Case cases[] = {
      {nullptr, "/h/ann", {"/h/ann/.local/state/inkpost", "/h/ann", "/tmp"}},
      {"/s/ann", "/h/ann", {"/s/ann/inkpost", "/h/ann", "/tmp"}},
      {"/s/ann/", "/h/ann/", {"/s/ann/inkpost", "/h/ann", "/tmp"}},
      {"rel/state", "/h/ann", {"/h/ann/.local/state/inkpost", "/h/ann", "/tmp"}},  // relative: ignored
      {"", "/h/ann", {"/h/ann/.local/state/inkpost", "/h/ann", "/tmp"}},
  };
  const testing_support::ScopedEnv keep_state{"XDG_STATE_HOME", std::nullopt};
  const testing_support::ScopedEnv keep_home{"HOME", std::nullopt};
  for (const Case& c : cases) {
    if (c.State) setenv("XDG_STATE_HOME", c.State, 1);
    else unsetenv("XDG_STATE_HOME");
    setenv("HOME", c.Home, 1);
    EXPECT_EQ(EmergencyCopyFallbacks(), c.Places) << (c.State ? c.State : "(unset)");
  }
}

TEST(FallbackCopyName, TheFullNameFlattened) {
  EXPECT_EQ(FallbackCopyName("/home/ann/letters/INKPO.SAV"), "home%ann%letters%INKPO.SAV");
  EXPECT_EQ(FallbackCopyName("INKPO.SAV"), "INKPO.SAV");
  // Too long for a file name: the front goes, at a directory's edge.
  std::string deep;
  for (int k = 0; k < 40; ++k) deep += "/dir" + std::to_string(k);
  const std::string name = FallbackCopyName(deep + "/LETTER.SAV");
  EXPECT_LE(name.size(), 251u);
  EXPECT_GT(name.size(), 200u);
  EXPECT_EQ(name.substr(name.size() - 11), "%LETTER.SAV");
  EXPECT_EQ(name.substr(0, 3), "dir") << name;
}

// The letter's directory will not take NAME.SAV: the copy goes to the first
// fallback that will, made for it, in a file only the user may read.
TEST_F(EmergencyCopyTest, FallsBackWhenTheLettersDirectoryWillNotTakeIt) {
  Letter.LetterFileName = Temp / "gone/LETTER.TXT";  // its directory removed since
  Load("");
  TypeText("Kept anyway");
  const EmergencyCopy copy = WriteEmergencyCopy(Letter, Fallbacks);
  ASSERT_EQ(copy.Result, kEmergencyCopyWritten);
  const std::string flat = FallbackCopyName(Temp / "gone/LETTER.SAV");
  EXPECT_EQ(copy.Name, Home / "state/inkpost/" + flat);
  EXPECT_EQ(Home.Read("state/inkpost/" + flat), "Kept anyway\x1a");
  EXPECT_EQ(EmergencyCopyMessage(copy), "inkpost: the unsaved letter was written to " + copy.Name + " (" +
                                            Temp / "gone/LETTER.SAV" + " could not be written)");
  struct stat st {};
  ASSERT_EQ(stat(copy.Name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const char* dir : {"state", "state/inkpost"}) {
    ASSERT_EQ(stat((Home / dir).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(Home / "state/inkpost"), std::filesystem::directory_iterator()),
      1)
      << "no temporary file left";
}

// A fallback that cannot be made (a file in the way) passes to the next; a
// copy or a planted link already there is never written over or through.
TEST_F(EmergencyCopyTest, NeverOverAnotherFileInAFallback) {
  Temp.Write("INKPO.TMP", "Dear Sir,\x1a");
  std::filesystem::create_directory(Temp / "INKPO.SAV");  // the letter's own place is taken
  Home.Write("state", "not a directory");
  std::filesystem::create_directory(Home / "home");
  const std::string flat = FallbackCopyName(Temp / "INKPO.SAV");
  Home.Write("home/" + flat, "an earlier copy");
  Home.Write("victim", "someone's file");
  std::filesystem::create_symlink(Home / "victim", Home / ("home/" + flat + ".2"));
  Load("Dear Sir,");
  TypeText("New ");

  EmergencyCopy copy = WriteEmergencyCopy(Letter, Fallbacks);
  ASSERT_EQ(copy.Result, kEmergencyCopyWritten);
  EXPECT_EQ(copy.Name, Home / "home/" + flat + ".3");
  EXPECT_EQ(Home.Read("home/" + flat + ".3"), "New Dear Sir,\x1a");
  EXPECT_EQ(Home.Read("home/" + flat), "an earlier copy");
  EXPECT_EQ(Home.Read("victim"), "someone's file");
  EXPECT_EQ(Home.Read("state"), "not a directory");

  // Again: a copy of its own once more.
  copy = WriteEmergencyCopy(Letter, Fallbacks);
  EXPECT_EQ(copy.Name, Home / "home/" + flat + ".4");
}

TEST_F(EmergencyCopyTest, NoPlaceTakesItAndTheMessageSaysWhereItWasTried) {
  Letter.LetterFileName = Temp / "gone/INKPO.TMP";
  Home.Write("state", "in the way");
  Home.Write("home", "in the way too");
  Load("");
  TypeText("Lost");
  const EmergencyCopy copy = WriteEmergencyCopy(Letter, Fallbacks);
  EXPECT_EQ(copy.Result, kEmergencyCopyFailed);
  EXPECT_EQ(EmergencyCopyMessage(copy), "inkpost: the unsaved letter could not be written to " +
                                            Temp / "gone/INKPO.SAV" + ", " + Home / "state/inkpost/" + " or " +
                                            Home / "home/");
  EXPECT_EQ(Home.Read("state"), "in the way");
  EXPECT_EQ(Home.Read("home"), "in the way too");
}

}  // namespace
