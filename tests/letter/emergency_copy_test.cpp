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
#include "temp_dir.h"
#include "ui/memory_backend.h"

namespace {

TEST(EmergencyCopyName, ExtensionReplacedBySav) {
  struct Case {
    const char* letter;
    const char* copy;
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
  for (const Case& c : cases)
    EXPECT_EQ(EmergencyCopyName(c.letter), c.copy) << "letter \"" << c.letter << "\"";
}

struct EmergencyCopyTest : ::testing::Test {
  ui::MemoryBackend backend;
  ui::Crt crt;
  ShellState shell;
  LetterState letter;
  testing_support::TempDir temp{"inkpost-sav"};
  // Stands for the home directory: the fallbacks go inside it.
  testing_support::TempDir home{"inkpost-sav-home"};
  std::vector<std::string> fallbacks = {home / "state/inkpost", home / "home"};

  void SetUp() override {
    ui::InitCrt(crt, backend);
    BuildMenu(shell);
    SetUpLetterEditor(crt, shell, letter);
    letter.WorkDirectory = temp.Path();
    letter.LetterFileName = temp / "INKPO.TMP";
  }

  // The letter as loaded from its file: unchanged.
  void Load(std::string_view text) {
    std::copy(text.begin(), text.end(), letter.LetterBuffer.begin());
    letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(letter.LetterMemo, letter.LetterBuffer.data(), letter.LetterBufferSize);
  }

  // Keys into the editor as a session in progress takes them: the line under
  // the cursor stays in the line buffer, not yet stored into the text.
  void Type(std::initializer_list<ui::KeyCode> keys) {
    ui::BeginMemoEdit(crt, letter.LetterMemo);
    for (ui::KeyCode key : keys) ui::MemoKey(crt, letter.LetterMemo, key);
  }
  void TypeText(std::string_view text) {
    ui::BeginMemoEdit(crt, letter.LetterMemo);
    for (char c : text) ui::MemoKey(crt, letter.LetterMemo, static_cast<uint8_t>(c));
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(temp.Path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

using ui::kKeyDown, ui::kKeyEnd, ui::kKeyEnter;

TEST_F(EmergencyCopyTest, UnchangedLetterWritesNothing) {
  temp.Write("INKPO.TMP", "Dear Sir,\x1a");
  Load("Dear Sir,");
  // Moving about changes nothing.
  Type({kKeyEnd});
  const EmergencyCopy copy = WriteEmergencyCopy(letter, fallbacks);
  EXPECT_EQ(copy.result, kEmergencyCopyNotNeeded);
  EXPECT_EQ(copy.beside, temp / "INKPO.SAV");
  EXPECT_TRUE(copy.name.empty());
  EXPECT_EQ(EmergencyCopyMessage(copy), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"INKPO.TMP"});
  EXPECT_FALSE(home.Exists("state")) << "no fallback made either";
}

TEST_F(EmergencyCopyTest, CopyHoldsTheEditorsTextWithTheLineBeingEdited) {
  const std::string on_disk = "Dear Sir,\r\nold text\x1a";
  temp.Write("INKPO.TMP", on_disk);
  temp.Write("INKPO.SAV", "a copy from an earlier run\x1a");
  chmod((temp / "INKPO.TMP").c_str(), 0640);
  Load("Dear Sir,\r\nold text");
  Type({kKeyEnd});
  TypeText(" & more");
  Type({kKeyDown, kKeyEnd, kKeyEnter});
  TypeText("unsaved line   ");  // still in the line buffer; its trailing blanks go
  ASSERT_TRUE(letter.LetterMemo.line_loaded);

  const EmergencyCopy copy = WriteEmergencyCopy(letter, fallbacks);
  ASSERT_EQ(copy.result, kEmergencyCopyWritten);
  EXPECT_EQ(copy.name, temp / "INKPO.SAV");
  EXPECT_EQ(EmergencyCopyMessage(copy), "inkpost: the unsaved letter was written to " + temp / "INKPO.SAV");
  EXPECT_EQ(temp.Read("INKPO.SAV"), "Dear Sir, & more\r\nold text\r\nunsaved line\x1a");
  EXPECT_EQ(temp.Read("INKPO.TMP"), on_disk);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"INKPO.SAV", "INKPO.TMP"})) << "no temporary file left";
  struct stat st {};
  ASSERT_EQ(stat((temp / "INKPO.SAV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the copy takes the letter's rights";
  EXPECT_TRUE(letter.LetterMemo.modified) << "the letter itself is still unsaved";
}

TEST_F(EmergencyCopyTest, NewLetterNotYetOnDisk) {
  letter.LetterFileName = temp / "draft";
  Load("");
  TypeText("Hello");
  ASSERT_EQ(WriteEmergencyCopy(letter, fallbacks).result, kEmergencyCopyWritten);
  EXPECT_EQ(temp.Read("draft.SAV"), "Hello\x1a");
  EXPECT_EQ(Entries(), std::vector<std::string>{"draft.SAV"});
}

TEST_F(EmergencyCopyTest, RelativeNameIsTakenFromTheCurrentDirectory) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(temp.Path());
  letter.LetterFileName = "LETTER";
  Load("");
  TypeText("Hi");
  const EmergencyCopy copy = WriteEmergencyCopy(letter, fallbacks);
  std::filesystem::current_path(before);
  ASSERT_EQ(copy.result, kEmergencyCopyWritten);
  // Named in full: the shell that reads the message may be elsewhere.
  EXPECT_EQ(copy.name, std::filesystem::path(temp / "LETTER.SAV").lexically_normal().string());
  EXPECT_EQ(temp.Read("LETTER.SAV"), "Hi\x1a");
}

// Failures that hold for root too: a directory in the copy's place, a
// directory that does not exist. Without a fallback nothing is written.
TEST_F(EmergencyCopyTest, FailureLeavesTheLetterFileAndNoTemporaryFile) {
  const std::string on_disk = "Dear Sir,\x1a";
  temp.Write("INKPO.TMP", on_disk);
  std::filesystem::create_directory(temp / "INKPO.SAV");
  temp.Write("INKPO.SAV/keep", "x");
  Load("Dear Sir,");
  TypeText("Changed ");
  EmergencyCopy copy = WriteEmergencyCopy(letter, {});
  EXPECT_EQ(copy.result, kEmergencyCopyFailed);
  EXPECT_TRUE(copy.name.empty());
  EXPECT_EQ(temp.Read("INKPO.TMP"), on_disk);
  EXPECT_EQ(temp.Read("INKPO.SAV/keep"), "x");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"INKPO.SAV", "INKPO.TMP"}));

  letter.LetterFileName = temp / "gone/INKPO.TMP";
  copy = WriteEmergencyCopy(letter, {});
  EXPECT_EQ(copy.result, kEmergencyCopyFailed);
  EXPECT_EQ(copy.beside, temp / "gone/INKPO.SAV");
}

TEST(EmergencyCopyFallbacks, StateDirectoryThenHomeThenTmp) {
  struct Case {
    const char* state;  // XDG_STATE_HOME, nullptr: unset
    const char* home;
    std::vector<std::string> places;
  };
  const Case cases[] = {
      {nullptr, "/h/ann", {"/h/ann/.local/state/inkpost", "/h/ann", "/tmp"}},
      {"/s/ann", "/h/ann", {"/s/ann/inkpost", "/h/ann", "/tmp"}},
      {"/s/ann/", "/h/ann/", {"/s/ann/inkpost", "/h/ann", "/tmp"}},
      {"rel/state", "/h/ann", {"/h/ann/.local/state/inkpost", "/h/ann", "/tmp"}},  // relative: ignored
      {"", "/h/ann", {"/h/ann/.local/state/inkpost", "/h/ann", "/tmp"}},
  };
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const char* old_home = std::getenv("HOME");
  const std::string saved_state = old_state ? old_state : "", saved_home = old_home ? old_home : "";
  for (const Case& c : cases) {
    if (c.state)
      setenv("XDG_STATE_HOME", c.state, 1);
    else
      unsetenv("XDG_STATE_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(EmergencyCopyFallbacks(), c.places) << (c.state ? c.state : "(unset)");
  }
  if (old_state) setenv("XDG_STATE_HOME", saved_state.c_str(), 1); else unsetenv("XDG_STATE_HOME");
  if (old_home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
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
  letter.LetterFileName = temp / "gone/LETTER.TXT";  // its directory removed since
  Load("");
  TypeText("Kept anyway");
  const EmergencyCopy copy = WriteEmergencyCopy(letter, fallbacks);
  ASSERT_EQ(copy.result, kEmergencyCopyWritten);
  const std::string flat = FallbackCopyName(temp / "gone/LETTER.SAV");
  EXPECT_EQ(copy.name, home / "state/inkpost/" + flat);
  EXPECT_EQ(home.Read("state/inkpost/" + flat), "Kept anyway\x1a");
  EXPECT_EQ(EmergencyCopyMessage(copy), "inkpost: the unsaved letter was written to " + copy.name + " (" +
                                            temp / "gone/LETTER.SAV" + " could not be written)");
  struct stat st {};
  ASSERT_EQ(stat(copy.name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const char* dir : {"state", "state/inkpost"}) {
    ASSERT_EQ(stat((home / dir).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home / "state/inkpost"),
                          std::filesystem::directory_iterator()),
            1) << "no temporary file left";
}

// A fallback that cannot be made (a file in the way) passes to the next; a
// copy or a planted link already there is never written over or through.
TEST_F(EmergencyCopyTest, NeverOverAnotherFileInAFallback) {
  temp.Write("INKPO.TMP", "Dear Sir,\x1a");
  std::filesystem::create_directory(temp / "INKPO.SAV");  // the letter's own place is taken
  home.Write("state", "not a directory");
  std::filesystem::create_directory(home / "home");
  const std::string flat = FallbackCopyName(temp / "INKPO.SAV");
  home.Write("home/" + flat, "an earlier copy");
  home.Write("victim", "someone's file");
  std::filesystem::create_symlink(home / "victim", home / ("home/" + flat + ".2"));
  Load("Dear Sir,");
  TypeText("New ");

  EmergencyCopy copy = WriteEmergencyCopy(letter, fallbacks);
  ASSERT_EQ(copy.result, kEmergencyCopyWritten);
  EXPECT_EQ(copy.name, home / "home/" + flat + ".3");
  EXPECT_EQ(home.Read("home/" + flat + ".3"), "New Dear Sir,\x1a");
  EXPECT_EQ(home.Read("home/" + flat), "an earlier copy");
  EXPECT_EQ(home.Read("victim"), "someone's file");
  EXPECT_EQ(home.Read("state"), "not a directory");

  // Again: a copy of its own once more.
  copy = WriteEmergencyCopy(letter, fallbacks);
  EXPECT_EQ(copy.name, home / "home/" + flat + ".4");
}

TEST_F(EmergencyCopyTest, NoPlaceTakesItAndTheMessageSaysWhereItWasTried) {
  letter.LetterFileName = temp / "gone/INKPO.TMP";
  home.Write("state", "in the way");
  home.Write("home", "in the way too");
  Load("");
  TypeText("Lost");
  const EmergencyCopy copy = WriteEmergencyCopy(letter, fallbacks);
  EXPECT_EQ(copy.result, kEmergencyCopyFailed);
  EXPECT_EQ(EmergencyCopyMessage(copy), "inkpost: the unsaved letter could not be written to " +
                                            temp / "gone/INKPO.SAV" + ", " + home / "state/inkpost/" + " or " +
                                            home / "home/");
  EXPECT_EQ(home.Read("state"), "in the way");
  EXPECT_EQ(home.Read("home"), "in the way too");
}

}  // namespace
