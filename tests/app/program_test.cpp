/*
 * Runs the whole program against a display held in memory, with keys scripted beforehand, and
 * checks the screens it showed. The fixture starts the program before each test; the test then
 * queues its keys and calls MainLoop, which has to be brought to an end by the script itself, here
 * by choosing Quit. The backend keeps the screen shown at each wait for a key, so Before(i) is the
 * result of keys 0 to i - 1. Screen rows and columns count from 1, key indexes and string offsets
 * from 0.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"
#include "ui/memory_backend.h"

namespace {

using namespace ui;

struct ProgramTest : ::testing::Test {
  // Start-up works on the scratch letter of the current directory.
  testing_support::InTempDir Temp{"inkpost-program"};
  MemoryBackend Backend;
  ::Program Program;
  // The topics asked for, in order; filled only after RecordHelp.
  std::vector<uint16_t> Topics;

  void SetUp() override { StartUp(Program, Backend); }
  // Pretends a help viewer is installed and records what it was asked for.
  void RecordHelp() {
    // Set from the test body, after SetUp has started the program, so this handler is in place
    // when MainLoop runs. It captures the fixture, which outlives the loop.
    Program.Shell.ShowTopic = [this](Crt&, uint16_t topic, std::string_view) {
      Topics.push_back(topic);
      return true;
    };
  }
  // The screen just before scripted key i was delivered.
  const Screen& Before(size_t i) const { return Backend.ShownAtWaits().at(i); }
};

// Gives the text the full width of a screen row, so that comparing it also shows anything left
// over to its right.
std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

TEST_F(ProgramTest, FirstScreenShowsTheBarItsHelpLineAndTheStatusRow) {
  // The first q opens the Quit menu from the bar, the second chooses Quit in it.
  Backend.Script({'q', 'q'});
  MainLoop(Program);
  const Screen& s = Before(0);
  EXPECT_EQ(s.RowText(1), Padded("Select a person's address for the letter."));
  std::string bar(80, ' ');
  // Offsets count from 0 and columns from 1, so Address at offset 4 starts in column 5, the cell
  // whose highlight is checked below.
  bar.replace(4, 7, "Address");
  bar.replace(25, 5, "Write");
  bar.replace(41, 4, "Save");
  bar.replace(55, 4, "Load");
  bar.replace(72, 4, "Quit");
  EXPECT_EQ(s.RowText(2), bar);
  // 3 + 36 + 30 + 11 = 80 characters, which puts "File:" in column 40.
  EXPECT_EQ(s.RowText(3), "V01" + std::string(36, ' ') + "File:   INKPO.TMP    F1:HELP  " + std::string(11, ' '));
  for (int r = 4; r <= 25; ++r) EXPECT_EQ(s.RowText(r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(s.At(1, 1).Attr, 0x0C);   // help line
  EXPECT_EQ(s.At(5, 2).Attr, 0x0F);   // highlighted Address
  EXPECT_EQ(s.At(26, 2).Attr, 0x0E);  // select character W
  EXPECT_EQ(s.At(27, 2).Attr, 0x01);  // menu body
  EXPECT_EQ(s.At(1, 3).Attr, 0x1F);   // status row
  EXPECT_EQ(s.CursorShape, CursorShape::Hidden);
  EXPECT_EQ(Program.Letter.LetterFileName, Program.Letter.WorkDirectory + "INKPO.TMP");
  EXPECT_EQ(Program.Letter.WorkDirectory.back(), '/');
}

TEST_F(ProgramTest, F1OnEveryItemAsksForTheTopicOfItsCommand) {
  RecordHelp();
  // From the bar, Down opens an item's menu and then moves through it; Esc closes it before Right
  // goes on to the next item. Write has no menu, so Right alone leaves it. The last two keys go up
  // from "Orvan info" to Quit and choose it.
  Backend.Script({kKeyF1,  // Address
                  kKeyDown,  kKeyF1,  kKeyDown,  kKeyF1, kKeyDown, kKeyF1,   kKeyDown, kKeyF1,    kKeyDown,
                  kKeyF1,    kKeyEsc, kKeyRight, kKeyF1,  // Write
                  kKeyRight, kKeyF1,                      // Save
                  kKeyDown,  kKeyF1,  kKeyDown,  kKeyF1, kKeyDown, kKeyF1,   kKeyDown, kKeyF1,    kKeyEsc,
                  kKeyRight, kKeyF1,                                                                       // Load
                  kKeyDown,  kKeyF1,  kKeyDown,  kKeyF1, kKeyDown, kKeyF1,   kKeyEsc,  kKeyRight, kKeyF1,  // Quit
                  kKeyDown,  kKeyF1,  kKeyDown,  kKeyF1, kKeyUp,   kKeyEnter});
  MainLoop(Program);
  std::vector<uint16_t> expected;
  // Topics are numbered in command order: Address 1 to 6, Write 7, Save 8 to 12, Load 13 to 16,
  // Quit 17 to 19.
  for (uint16_t t = 1; t <= 19; ++t) expected.push_back(t);
  EXPECT_EQ(Topics, expected);
  // Nothing left over means the program ended on the last key and not on an earlier one.
  EXPECT_EQ(Backend.ScriptLeft(), 0u);
}

TEST_F(ProgramTest, F1OnEveryItemShowsItsTopicUnderItsName) {
  // The built-in help, opened at start-up: each item's topic in the frame.
  const char* names[] = {"Address",
                         "Select a Database",
                         "Set Search Criteria",
                         "Select what info to get",
                         "Select info place",
                         "Search",
                         "Write",
                         "Save",
                         "Save File",
                         "Save to...",
                         "Print",
                         "Set Page",
                         "Load",
                         "Load File",
                         "New edit",
                         "New DIR",
                         "Quit",
                         "Quit",
                         "Orvan info"};
  // The moves from one item to the next, in command order.
  const std::vector<std::vector<KeyCode>> moves = {{},
                                                   {kKeyDown},
                                                   {kKeyDown},
                                                   {kKeyDown},
                                                   {kKeyDown},
                                                   {kKeyDown},  // Address 1-6
                                                   {kKeyEsc, kKeyRight},
                                                   {kKeyRight},  // Write, Save
                                                   {kKeyDown},
                                                   {kKeyDown},
                                                   {kKeyDown},
                                                   {kKeyDown},  // 9-12
                                                   {kKeyEsc, kKeyRight},
                                                   {kKeyDown},
                                                   {kKeyDown},
                                                   {kKeyDown},  // Load 13-16
                                                   {kKeyEsc, kKeyRight},
                                                   {kKeyDown},
                                                   {kKeyDown}};  // Quit 17-19
  std::vector<size_t> in_help;                                   // index of the key that leaves each topic
  size_t keys = 0;
  for (const auto& move : moves) {
    for (KeyCode k : move) Backend.Script(k);
    Backend.Script({kKeyF1, kKeyEsc});
    keys += move.size() + 2;
    // Index of the Esc just queued, so Before of it is the screen with the topic still open. The
    // first item has no moves: F1 is key 0 and Esc key 1. The second adds Down, F1 and Esc as keys
    // 2 to 4, so its entry is 4.
    in_help.push_back(keys - 1);
  }
  Backend.Script({kKeyUp, kKeyEnter});
  MainLoop(Program);
  // Guards the loop below, which uses the same index for names.
  ASSERT_EQ(in_help.size(), 19u);
  for (size_t i = 0; i < in_help.size(); ++i) {
    const Screen& s = Before(in_help[i]);
    EXPECT_EQ(s.RowText(1).substr(0, 14), "<ESC>- exit   ") << names[i];
    const std::string frame = s.RowText(10);
    EXPECT_NE(frame.find(std::string(" ") + names[i] + " "), std::string::npos) << "topic " << i + 1 << ": " << frame;
  }
  EXPECT_TRUE(Backend.Beeps().empty());
}

TEST_F(ProgramTest, HelpKeyLineGivesWayToTheItemsHelpTextAgain) {
  // F1 on "Save to..." opens its topic under the help key line; Esc leaves
  // help and the menu goes on where it was.
  Backend.Script({'s', kKeyDown, kKeyF1, kKeyEsc, kKeyEsc, kKeyEsc, 'q', 'q'});
  MainLoop(Program);
  EXPECT_TRUE(Backend.Beeps().empty());
  const Screen& help = Before(3);
  EXPECT_EQ(help.RowText(1).substr(0, 14), "<ESC>- exit   ");
  EXPECT_EQ(help.At(1, 1).Attr, 0x4E);
  EXPECT_NE(help.RowText(10).find(" Save to... "), std::string::npos);
  // The Save sub-menu is still open on "Save to..." after help, and row 1
  // shows that item's help text again.
  EXPECT_EQ(Before(4).RowText(5).substr(38, 12), " Save to... ");
  EXPECT_EQ(Before(4).RowText(1), Padded("Save the current editor to a file name you input."));
  EXPECT_EQ(Before(5).RowText(1), Padded("Save the letter to a file on disk."));
}

TEST_F(ProgramTest, OrvanInfoReturnsToTheQuitMenuAsItWas) {
  // Key 2 closes the information box; F1 serves here as a plain key press.
  Backend.Script({'q', 'o', kKeyF1, 'q'});
  MainLoop(Program);
  const Screen& info = Before(2);
  EXPECT_EQ(info.RowText(3).substr(34, 12), " Orvan Info ");
  const Screen& after = Before(3);
  EXPECT_EQ(after.RowText(1), Padded("Information about the creators of Inkpost."));
  // Starts at row 2 because row 1 now tells about Orvan info. Only the characters are compared, so
  // the highlight may be on another item than before o was pressed.
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(after.RowText(r), Before(1).RowText(r)) << "row " << r;
  EXPECT_TRUE(Program.Shell.QuitRequested);
}

TEST_F(ProgramTest, EscOnTheBarIsAChoiceThatOnlyWriteActsOn) {
  // Esc on Address, Save, Load and Quit leaves everything as it was.
  Backend.Script({kKeyEsc, kKeyRight, kKeyRight, kKeyEsc, 'q', 'q'});
  MainLoop(Program);
  EXPECT_EQ(Before(1).RowText(2), Before(0).RowText(2));
  EXPECT_EQ(Before(4).RowText(1), Padded("Save the letter to a file on disk."));
}

TEST_F(ProgramTest, QuitClearsTheScreenInTheStartUpAttribute) {
  // Enter suffices because the Quit menu opens with Quit highlighted.
  Backend.Script({'q', kKeyEnter});
  MainLoop(Program);
  ShutDown(Program);
  const Screen& s = Backend.Shown();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(s.RowText(r), std::string(80, ' ')) << "row " << r;
    // ASSERT ends the test at the first wrong cell instead of reporting up to 80 for a row.
    for (uint8_t a : s.RowAttrs(r)) ASSERT_EQ(a, 0x07) << "row " << r;
  }
  EXPECT_EQ(s.CursorShape, CursorShape::Normal);
}

TEST_F(ProgramTest, MonochromeDisplayTakesTheMonochromeSet) {
  // The fixture's program is already started on a colour display, so this test starts one of its
  // own; false asks for a monochrome display.
  MemoryBackend mono(false);
  ::Program p;
  StartUp(p, mono);
  mono.Script({'q', 'q'});
  MainLoop(p);
  // The same three cells have 0x0C, 0x0F and 0x1F on the colour display.
  EXPECT_EQ(mono.ShownAtWaits().at(0).At(1, 1).Attr, 0x70);  // help line
  EXPECT_EQ(mono.ShownAtWaits().at(0).At(5, 2).Attr, 0x70);  // highlighted item
  EXPECT_EQ(mono.ShownAtWaits().at(0).At(1, 3).Attr, 0x70);  // status row
}

TEST_F(ProgramTest, TheLetterNamedAtStartIsInTheEditorWithItsName) {
  // UTF-8 with a line feed at the end, as Linux programs write it: C3 BC is ü and C3 A9 is é. In
  // the editor's PC character set they are the single bytes 81 and 82, which row 4 must show.
  Temp.Dir().Write("LETTER.TXT", "M\xC3\xBCller caf\xC3\xA9\n");
  MemoryBackend backend;
  ::Program p;
  // Has to be set before StartUp, which loads the letter.
  p.Letter.StartLetterName = Temp.Dir() / "LETTER.TXT";
  StartUp(p, backend);
  EXPECT_EQ(p.Letter.LetterFileName, Temp.Dir() / "LETTER.TXT");
  // MainLoop is not run here, so the program's own screen is read instead of the backend's record
  // of waits.
  EXPECT_EQ(p.Crt.Screen.RowText(4).substr(0, 12), "M\x81ller caf\x82 ");
  EXPECT_NE(p.Crt.Screen.RowText(3).find("File:   LETTER.TXT"), std::string::npos) << p.Crt.Screen.RowText(3);
}

}  // namespace
