#include "letter/emergency_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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
  std::string name;
  EXPECT_EQ(WriteEmergencyCopy(letter, name), kEmergencyCopyNotNeeded);
  EXPECT_EQ(name, temp / "INKPO.SAV");
  EXPECT_EQ(Entries(), std::vector<std::string>{"INKPO.TMP"});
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

  std::string name;
  ASSERT_EQ(WriteEmergencyCopy(letter, name), kEmergencyCopyWritten);
  EXPECT_EQ(name, temp / "INKPO.SAV");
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
  std::string name;
  ASSERT_EQ(WriteEmergencyCopy(letter, name), kEmergencyCopyWritten);
  EXPECT_EQ(temp.Read("draft.SAV"), "Hello\x1a");
  EXPECT_EQ(Entries(), std::vector<std::string>{"draft.SAV"});
}

TEST_F(EmergencyCopyTest, RelativeNameIsTakenFromTheCurrentDirectory) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(temp.Path());
  letter.LetterFileName = "LETTER";
  Load("");
  TypeText("Hi");
  std::string name;
  const int result = WriteEmergencyCopy(letter, name);
  std::filesystem::current_path(before);
  ASSERT_EQ(result, kEmergencyCopyWritten);
  EXPECT_EQ(name, "LETTER.SAV");
  EXPECT_EQ(temp.Read("LETTER.SAV"), "Hi\x1a");
}

// Failures that hold for root too: a directory in the copy's place, a
// directory that does not exist.
TEST_F(EmergencyCopyTest, FailureLeavesTheLetterFileAndNoTemporaryFile) {
  const std::string on_disk = "Dear Sir,\x1a";
  temp.Write("INKPO.TMP", on_disk);
  std::filesystem::create_directory(temp / "INKPO.SAV");
  temp.Write("INKPO.SAV/keep", "x");
  Load("Dear Sir,");
  TypeText("Changed ");
  std::string name;
  EXPECT_EQ(WriteEmergencyCopy(letter, name), kEmergencyCopyFailed);
  EXPECT_EQ(temp.Read("INKPO.TMP"), on_disk);
  EXPECT_EQ(temp.Read("INKPO.SAV/keep"), "x");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"INKPO.SAV", "INKPO.TMP"}));

  letter.LetterFileName = temp / "gone/INKPO.TMP";
  EXPECT_EQ(WriteEmergencyCopy(letter, name), kEmergencyCopyFailed);
  EXPECT_EQ(name, temp / "gone/INKPO.SAV");
}

}  // namespace
