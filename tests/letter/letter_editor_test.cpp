#include "letter/letter_editor.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "letter/status_line.h"
#include "shell/help_display.h"
#include "shell/menu_tree.h"
#include "temp_dir.h"
#include "ui/memory_backend.h"

namespace {

using ui::KeyCode;

constexpr KeyCode kCtrlK = 0x250B, kCtrlS = 0x1F13, kCtrlX = 0x2D18;

std::string Padded(std::string text) {
  text.resize(ui::kScreenCols, ' ');
  return text;
}

struct LetterFixture {
  ui::MemoryBackend backend;
  ui::Crt crt;
  ShellState shell;
  LetterState letter;
  testing_support::TempDir temp{"inkpost-editor"};
  // Without the trailing '/'.
  const std::string dir = temp.Path().substr(0, temp.Path().size() - 1);

  explicit LetterFixture(bool color = true) : backend(color) {
    ui::InitCrt(crt, backend);
    shell.MonochromeFlag = !color;
    BuildMenu(shell);
    SetUpLetterEditor(crt, shell, letter);
    letter.WorkDirectory = temp.Path();
    letter.LetterFileName = dir + "/LETTER.TXT";
  }

  void Load(std::string_view text) {
    std::copy(text.begin(), text.end(), letter.LetterBuffer.begin());
    letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(letter.LetterMemo, letter.LetterBuffer.data(), letter.LetterBufferSize);
  }

  void Edit(std::initializer_list<KeyCode> keys) {
    backend.Script(keys);
    EditLetter(crt, shell, letter);
    EXPECT_EQ(backend.ScriptLeft(), 0u);
  }

  std::string Text() const {
    const std::string_view t = ui::MemoText(letter.LetterMemo);
    return std::string(t.substr(0, t.size() - 1));
  }

  std::string File() const {
    std::ifstream in(letter.LetterFileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST(LetterEditorSetUp, MemoSettingsByDisplay) {
  for (bool color : {true, false}) {
    LetterFixture f(color);
    const ui::Memo& m = f.letter.LetterMemo;
    EXPECT_EQ(f.letter.LetterBufferSize, 65521);
    EXPECT_EQ(f.letter.LetterBuffer.size(), 65521u);
    EXPECT_EQ(m.buffer, f.letter.LetterBuffer.data());
    EXPECT_EQ(ui::MemoText(m), "\x1A");
    EXPECT_EQ(m.line_count, 1);
    EXPECT_EQ(m.text_attr, color ? 0x0A : 0x07);
    EXPECT_EQ(m.ctrl_attr, color ? 0x1C : 0x0F);
    EXPECT_EQ((ui::Rect{m.left, m.top, m.right, m.bottom}), (ui::Rect{1, 4, 80, 25}));
    EXPECT_EQ(m.right_margin, 78);
    EXPECT_EQ(m.max_lines, 0x7FFF);
    EXPECT_EQ(m.tab_size, 8);
    EXPECT_TRUE(m.insert && m.auto_indent && m.word_wrap && m.mouse);
    EXPECT_FALSE(m.modified);
    EXPECT_EQ(f.crt.screen.RowText(kStatusRow), std::string(80, ' '));
    for (uint8_t a : f.crt.screen.RowAttrs(kStatusRow)) EXPECT_EQ(a, color ? 0x1F : 0x70);
    // F1 is the program's help command, not the editor's own.
    const auto f1 = std::find_if(m.commands.begin(), m.commands.end(),
                                 [](const ui::MemoBinding& b) { return b.key_count == 1 && b.first == ui::kKeyF1; });
    ASSERT_NE(f1, m.commands.end());
    EXPECT_EQ(f1->command, 37);
  }
}

TEST(LetterEditorStatus, FreeSpaceOfEmptyAndFullLetters) {
  std::string full;
  while (full.size() + 72 <= 65518) full += std::string(70, 'x') + "\r\n";
  full += std::string(65518 - full.size(), 'y');
  struct Case {
    std::string text;
    const char* percent;
  };
  const Case cases[] = {{"", " 99"}, {full, "  0"}};
  for (const Case& c : cases) {
    LetterFixture f;
    f.Load(c.text);
    f.Edit({ui::kKeyEsc});
    const std::string row = f.backend.ShownAtWaits().at(0).RowText(kStatusRow);
    EXPECT_EQ(row.substr(0, 18), "Line:1     Col:1  ");
    EXPECT_EQ(row.substr(19, 9), std::string(c.percent) + "% Free");
    EXPECT_EQ(row.substr(71, 9), "Unchanged");
  }
}

TEST(LetterEditorErrors, MessagesWaitForAFreshKey) {
  struct Case {
    uint8_t code;
    const char* message;
  };
  const Case cases[] = {
      {1, "Edit buffer is full"},
      {2, "Line too long, carriage return inserted"},
      {3, "Limit on number of lines has been reached"},
      {4, "Limit on number of lines has been exceeded"},
      {9, "Unknown error"},
  };
  for (const Case& c : cases) {
    LetterFixture f;
    // The key typed before the message is dropped; a fresh one ends it.
    f.backend.TypeAhead({ui::CharKey('q')});
    f.backend.Script(ui::CharKey('k'));
    f.letter.LetterMemo.error_routine(f.crt, c.code);
    EXPECT_EQ(f.backend.ScriptLeft(), 0u) << c.message;
    const ui::Screen& shown = f.backend.ShownAtWaits().back();
    EXPECT_EQ(shown.RowText(1), Padded(std::string(c.message) + ". Press any key...")) << c.message;
    for (uint8_t a : shown.RowAttrs(1)) EXPECT_EQ(a, 0x0F);
    EXPECT_EQ(f.crt.screen.RowText(1), std::string(80, ' '));
  }
}

TEST(LetterEditorErrors, LongLoadedLineIsBrokenWithItsMessage) {
  LetterFixture f;
  f.Load("top\r\n" + std::string(200, 'w'));
  f.Edit({ui::kKeyDown, ui::CharKey(' '), ui::kKeyEsc});
  EXPECT_EQ(f.backend.ShownAtWaits().at(1).RowText(1),
            Padded("Line too long, carriage return inserted. Press any key..."));
  EXPECT_EQ(f.Text(), "top\r\n" + std::string(127, 'w') + "\r\n" + std::string(73, 'w'));
}

TEST(LetterEditorLeave, EscShowsTheModifiedMessageOnlyWithChanges) {
  for (bool change : {false, true}) {
    LetterFixture f;
    if (change) f.backend.ScriptText("Dear");
    f.Edit({ui::kKeyEsc});
    const auto& sleeps = f.backend.Sleeps();
    if (!change) {
      EXPECT_TRUE(sleeps.empty());
      continue;
    }
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0].ms, 2000);
    EXPECT_EQ(sleeps[0].screen.RowText(1), Padded("File was modified - save when you can."));
    EXPECT_EQ(f.Text(), "Dear");
    EXPECT_EQ(f.crt.screen.RowText(kStatusRow).substr(0, 3), "V01");
    EXPECT_EQ(f.crt.screen.RowText(kStatusRow).substr(39, 17), "File:   LETTER.TX");
  }
}

TEST(LetterEditorLeave, AltKeysSelectTheMenuItemWithoutTheMessage) {
  struct Case {
    KeyCode key;
    int bar_item;  // Address, Write, Save, Load, Quit
  };
  const Case cases[] = {{ui::kKeyAltA, 0}, {ui::kKeyAltS, 2}, {ui::kKeyAltL, 3}, {ui::kKeyAltQ, 4}};
  for (const Case& c : cases) {
    LetterFixture f;
    f.Edit({ui::CharKey('x'), c.key});
    EXPECT_EQ(f.shell.Menu.levels[0].highlighted, c.bar_item) << c.key;
    EXPECT_TRUE(f.backend.Sleeps().empty()) << c.key;
    EXPECT_TRUE(f.letter.LetterMemo.modified);
  }
}

TEST(LetterEditorHelp, F1ShowsTopic20AndEditingGoesOn) {
  LetterFixture f;
  std::vector<uint16_t> topics;
  std::string row_while_shown;
  uint8_t attr_while_shown = 0;
  f.shell.ShowTopic = [&](ui::Crt& c, uint16_t topic) {
    topics.push_back(topic);
    row_while_shown = c.screen.RowText(1);
    attr_while_shown = c.screen.At(1, 1).attr;
    return false;  // even a topic that cannot be shown does not beep here
  };
  f.Edit({ui::kKeyF1, ui::kKeyEsc});
  EXPECT_EQ(topics, std::vector<uint16_t>{20});
  EXPECT_EQ(row_while_shown, std::string(HelpKeyLine));
  EXPECT_EQ(attr_while_shown, kHelpKeyLineAttr);
  EXPECT_EQ(f.crt.screen.RowText(1), std::string(80, ' '));
  EXPECT_TRUE(f.backend.Beeps().empty());
}

TEST(LetterEditorSave, SaveKeysWriteTheFile) {
  struct Case {
    std::initializer_list<KeyCode> save;
    bool goes_on;
  };
  const Case cases[] = {
      {{kCtrlK, kCtrlS}, true},
      {{ui::kKeyF2}, true},
      {{kCtrlK, kCtrlX}, false},
      {{ui::kKeyCtrlF2}, false},
  };
  for (const Case& c : cases) {
    LetterFixture f;
    f.backend.ScriptText("Hi  ");
    f.backend.Script(c.save);
    if (c.goes_on) f.backend.Script({ui::CharKey('!'), ui::kKeyEsc});
    EditLetter(f.crt, f.shell, f.letter);
    EXPECT_EQ(f.backend.ScriptLeft(), 0u);
    EXPECT_EQ(f.File(), "Hi\x1A");
    // Saving stored the line without its blanks; editing went on at the same column.
    EXPECT_EQ(f.Text(), c.goes_on ? "Hi  !" : "Hi");
    EXPECT_EQ(f.letter.LetterMemo.modified, c.goes_on);
  }
}

TEST(LetterEditorResume, ReenteringGoesOnWhereTheCursorWas) {
  LetterFixture f;
  f.Load("ab\r\ncd");
  f.Edit({ui::kKeyDown, ui::kKeyRight, ui::kKeyEsc});
  f.Edit({ui::CharKey('X'), ui::kKeyF2, ui::kKeyEsc});
  EXPECT_EQ(f.Text(), "ab\r\ncXd");
}

TEST(LetterEditorResume, EmptyNameStartsTheScratchLetter) {
  LetterFixture f;
  f.letter.LetterFileName.clear();
  f.Edit({ui::kKeyEsc});
  EXPECT_EQ(f.letter.LetterFileName, f.dir + "/INKPO.TMP");
}

}  // namespace
