// Drives a real program in a private tmux server for end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// Captured screen: one UTF-8 string per row (row 1 is screen[0]), each padded with blanks to
// exactly the pane width in columns.
using Screen = std::vector<std::string>;

// One cell's colours as PC colours 0-15; -1 stands for the terminal's default colour.
struct Cell {
  int Fg = -1;
  int Bg = -1;
  bool Blink = false;
  bool Bold = false;
  bool Reverse = false;
  bool Blank = false;  // a space: only its background shows (its foreground, reversed)
};
using AttrScreen = std::vector<std::vector<Cell>>;

// The PC attribute byte of a cell (default foreground 7, default background 0, bold as the
// bright foreground, reverse as swapped colours, blink 0x80).
int PcAttr(const Cell& cell);
// want where the cell looks as that attribute shows (a blank by its background alone, as the
// program sends it), else the cell's own PcAttr: for comparisons with a wanted attribute.
int ShownAttr(const Cell& cell, int want);
// Whether two cells look alike: blanks by their backgrounds, other cells by their attributes.
bool SameLook(const Cell& a, const Cell& b);

// Cursor position, 1-based like the screen columns and rows, and whether it is shown.
struct CursorState {
  int Col = 0;
  int Row = 0;
  bool Visible = false;
};

// Columns col .. col + len - 1 (1-based) of a captured row, as UTF-8.
std::string Columns(const std::string& row, int col, int len);
// Number of columns (code points) in a UTF-8 string.
int ColumnCount(std::string_view text);
// text padded with blanks (or cut) to width columns.
std::string Padded(std::string_view text, int width);
// The screen with row numbers and a column ruler, for failure messages.
std::string Dump(const Screen& screen);
// The attributes of one row as two-digit hex bytes, for failure messages.
std::string DumpAttrs(const AttrScreen& attrs, int row);

// Result of running a command: exit status (-1 when it could not run) and its output.
struct CommandResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};
// Where got first differs from expected, for failure messages.
std::string FirstDifference(const std::string& got, const std::string& expected);
// The bytes of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
// Waits until the file holds exactly the expected bytes; on timeout the message shows where
// they first differ.
::testing::AssertionResult WaitForFile(const std::string& path, const std::string& expected, int timeout_ms = 3000);

// Runs argv[0] (looked up on PATH) with the arguments, without a shell.
CommandResult RunCommand(const std::vector<std::string>& argv);

// The build directory, for `cmake --install` into a prefix of a test's own.
std::string BuildDirectory();

struct SessionOptions {
  std::string WorkDir;           // empty: a fresh directory inside the session's own
  std::vector<std::string> Env;  // extra NAME=value entries for the program
  int Cols = 80;
  int Rows = 25;
  // Every byte the program writes is copied to OutputCopy() too, from its first one.
  bool CopyOutput = false;
};

// A tmux server of its own (socket in a fresh temporary directory) running one command in
// one pane. The destructor kills the server and removes the directory.
class TmuxSession {
 public:
  explicit TmuxSession(std::vector<std::string> command, SessionOptions options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Whether the server and the pane came up; Error() says why not.
  bool Started() const { return started_; }
  const std::string& Error() const { return error_; }
  // The session's temporary directory (socket, printer output) and the program's working
  // directory (by default the empty "work" inside it).
  const std::string& Dir() const { return dir_; }
  const std::string& WorkDir() const { return work_dir_; }
  // The file the program's output is copied to, with SessionOptions::CopyOutput.
  std::string OutputCopy() const { return dir_ + "/output.bin"; }

  // tmux key names such as "F1", "Escape", "C-F2", "M-a", "Down"; one call per key name.
  bool SendKeys(const std::vector<std::string>& keys);
  bool SendKey(const std::string& key) { return SendKeys(std::vector<std::string>{key}); }
  // Literal text, never read as key names.
  bool SendText(const std::string& text);
  // Raw bytes, for sequences tmux has no key name for (mouse reports, unknown sequences).
  bool SendHex(const std::vector<unsigned char>& bytes);
  // Pastes the bytes as the terminal's bracketed paste would bring them. tmux turns each LF
  // into CR unless raw is set.
  bool Paste(const std::string& bytes, bool raw = false);

  Screen Capture();
  AttrScreen CaptureAttrs();
  CursorState Cursor();
  std::string Display(const std::string& format);

  // Polls every 20 ms until the predicate holds on a capture; on timeout the message names
  // what was awaited and shows the whole screen.
  ::testing::AssertionResult WaitFor(const std::function<bool(const Screen&)>& predicate, const std::string& what,
                                     int timeout_ms = 3000);
  // Row (1-based) equals text padded to the width.
  ::testing::AssertionResult WaitForRow(int row, std::string_view text, int timeout_ms = 3000);
  // text stands at row, col (1-based).
  ::testing::AssertionResult WaitForText(int row, int col, std::string_view text, int timeout_ms = 3000);
  // text stands anywhere on the screen.
  ::testing::AssertionResult WaitForSubstring(std::string_view text, int timeout_ms = 3000);
  // The pane's process has ended and tmux knows how.
  ::testing::AssertionResult WaitForExit(int timeout_ms = 3000);

  bool PaneDead();
  // The exit status, 128 + the signal for a process killed by one, -1 while not known.
  int ExitStatus();
  bool Resize(int cols, int rows);
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }

 private:
  CommandResult Tmux(std::vector<std::string> args);
  void PaceAfterEscape();

  std::string dir_;
  std::string work_dir_;
  std::string socket_;
  std::string target_;
  int cols_ = 80;
  int rows_ = 25;
  bool started_ = false;
  std::string error_;
  bool escape_sent_ = false;
  std::chrono::steady_clock::time_point escape_time_{};
};

// The program under test: what its menu screen shows before any key.
inline constexpr const char* kHelpAddress = "Select a person's address for the letter.";
// Row 2, the menu bar.
std::string InkpostBarRow();
// Row 3, the editor's status line outside the editor, for the start-up letter.
std::string InkpostStartStatusRow();
// Waits until rows 1-3 show the menu at start-up.
::testing::AssertionResult WaitForInkpostMenu(TmuxSession& session);
// Copies the bundled data files (PASMEN.DAT, PASCOM.DAT, PASEXT.DAT with
// its Congress made "not known", PASZIP.DAT) into work_dir, starts the
// program there (with the options, its WorkDir work_dir) and waits for its menu.
::testing::AssertionResult StartWithBundledData(const std::string& work_dir, std::unique_ptr<TmuxSession>& session,
                                                SessionOptions options = {});

}  // namespace e2e
