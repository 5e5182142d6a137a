// The program in the C locale: the bytes it writes (copied from the pane
// as the program writes them, before tmux translates anything) are ASCII
// alone, frames are drawn with the terminal's line-drawing set and left out
// of it, and every cell stays one cell wide: the criteria window stands
// where it stands in UTF-8.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"
#include "ui/escaped_bytes.h"

namespace e2e {
namespace {

// The line-drawing set's state after the bytes, as a VT100 keeps it.
struct ShiftState {
  bool G0Lines = false, G1Lines = false, ShiftedOut = false;
  bool Lines() const { return ShiftedOut ? G1Lines : G0Lines; }
};

ShiftState StateAfter(const std::string& bytes) {
  ShiftState state;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0x0E || bytes[i] == 0x0F) state.ShiftedOut = bytes[i] == 0x0E;
    if (bytes[i] == 0x1B && i + 2 < bytes.size() && (bytes[i + 1] == '(' || bytes[i + 1] == ')'))
      (bytes[i + 1] == '(' ? state.G0Lines : state.G1Lines) = bytes[i + 2] == '0';
  }
  return state;
}

// The copy holds the criteria window's frame, ended out of the line-drawing set.
std::string SettledOutput(const std::string& path) {
  std::string bytes;
  for (int waited = 0; waited < 3000; waited += 20) {
    bytes = ReadFile(path);
    if (bytes.find("Enter the search criteria for the database") != std::string::npos && !StateAfter(bytes).Lines())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return bytes;
}

// Opens the criteria window and enters a state, as in UTF-8.
void OpenCriteria(TmuxSession& s) {
  ASSERT_TRUE(s.SendKey("a"));
  ASSERT_TRUE(s.WaitForText(4, 3, "Select Database of Addresses"));
  ASSERT_TRUE(s.SendKey("h"));
  ASSERT_TRUE(s.WaitForSubstring(" Enter the search criteria for the database "));
  ASSERT_TRUE(s.SendKeys({"Tab", "Tab"}));
  ASSERT_TRUE(s.WaitForSubstring("Enter state or press <F2>"));
  ASSERT_TRUE(s.SendText("tx"));
  ASSERT_TRUE(s.WaitForText(9, 25, "TX"));
}

TEST(Locale, UnderCOnlyAsciiIsWrittenAndFramesUseTheLineDrawingSet) {
  testing_support::TempDir utf8_work{"inkpost-locale-e2e"};
  std::unique_ptr<TmuxSession> utf8;
  ASSERT_TRUE(StartWithBundledData(utf8_work.Path(), utf8));
  OpenCriteria(*utf8);
  ASSERT_FALSE(HasFatalFailure());
  const Screen reference = utf8->Capture();

  struct Case {
    const char* Term;
    std::string Shift;  // what terminfo's smacs says
  };
  // xterm designates the set into G0; tmux and screen shift into G1.
  for (const Case& c : {Case{"xterm-256color", "\x1b(0"}, Case{"tmux-256color", "\x0e"}}) {
    SCOPED_TRACE(c.Term);
    testing_support::TempDir work{"inkpost-locale-e2e"};
    SessionOptions options;
    options.Env = {"LC_ALL=C", std::string("TERM=") + c.Term};
    options.CopyOutput = true;
    std::unique_ptr<TmuxSession> s;
    ASSERT_TRUE(StartWithBundledData(work.Path(), s, options));
    OpenCriteria(*s);
    ASSERT_FALSE(HasFatalFailure());

    // Cell for cell where UTF-8 has it: its ASCII the same, its lines and
    // blocks ASCII too (tmux's capture shows line-drawing cells by their
    // VT100 letters).
    const Screen screen = s->Capture();
    for (size_t row = 0; row < screen.size(); ++row) {
      ASSERT_EQ(ColumnCount(screen[row]), 80) << Dump(screen);
      for (int col = 1; col <= 80; ++col) {
        const std::string want = Columns(reference[row], col, 1);
        const std::string got = Columns(screen[row], col, 1);
        ASSERT_EQ(got.size(), 1u) << "row " << row + 1 << " col " << col << "\n" << Dump(screen);
        if (want.size() == 1) {
          ASSERT_EQ(got, want) << "row " << row + 1 << " col " << col << "\n" << Dump(screen);
        }
      }
    }

    const std::string bytes = SettledOutput(s->OutputCopy());
    ASSERT_FALSE(bytes.empty());
    for (size_t i = 0; i < bytes.size(); ++i)
      ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "at " << i << ": " << EscapedBytes(bytes.substr(i, 40));
    EXPECT_NE(bytes.find(c.Shift + "lq"), std::string::npos) << "no frame's corner drawn: " << EscapedBytes(bytes);
    EXPECT_FALSE(StateAfter(bytes).Lines()) << "left in the line-drawing set";
  }
}

// The title picture's half blocks are UTF-8's alone, and a cell a pixel
// would leave its lettering unreadable: outside UTF-8 it is passed over,
// straight to the menu, though the picture is there (it waits for a key).
TEST(Locale, UnderCTheTitlePictureIsPassedOver) {
  testing_support::TempDir work{"inkpost-locale-picture-e2e"};
  std::string binary = INKPOST_BINARY;
  std::filesystem::copy_file(binary.substr(0, binary.rfind('/')) + "/demo/INKPO.PIC", work.Path() + "INKPO.PIC");
  SessionOptions options;
  options.WorkDir = work.Path();
  options.Env = {"LC_ALL=C", "TERM=xterm-256color", "COLORTERM="};
  options.CopyOutput = true;
  TmuxSession s({INKPOST_BINARY}, options);
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(WaitForInkpostMenu(s));
  const std::string bytes = ReadFile(s.OutputCopy());
  for (size_t i = 0; i < bytes.size(); ++i)
    ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "at " << i << ": " << EscapedBytes(bytes.substr(i, 40));
}

}  // namespace
}  // namespace e2e
