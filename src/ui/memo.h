// The memo editor: a full-screen editor over one block of text with CR LF
// line ends and the end mark 26. The line under the cursor is edited in a
// line buffer and stored back into the block when the cursor leaves it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/crt.h"
#include "ui/keys.h"
#include "ui/memo_undo.h"
#include "ui/text_format.h"

namespace ui {

inline constexpr uint8_t kEndMark = 26;
// Longest line the editor keeps; what is typed past it goes on at the next line.
inline constexpr int kMemoLineLimit = 127;
// Room of the line buffer while a line is edited.
inline constexpr int kMemoLineBufferSize = 255;
inline constexpr uint16_t kMemoMaxBufferSize = 65521;

// The code EditMemo returns for Esc and the right mouse button.
inline constexpr uint8_t kMemoQuit = 4;
// Commands from this code to the last make EditMemo return with their code.
inline constexpr uint8_t kMemoFirstUserCommand = 35;
inline constexpr uint8_t kMemoLastUserCommand = 54;

// Codes handed to the error routine.
inline constexpr uint8_t kMemoBufferFull = 1;
inline constexpr uint8_t kMemoLineTooLong = 2;
inline constexpr uint8_t kMemoLineLimitReached = 3;
inline constexpr uint8_t kMemoLineLimitExceeded = 4;

// The editor's own commands in its command table. kMemoQuit (4) is one of
// them; codes from kMemoFirstUserCommand up belong to the program.
enum MemoCommandCode : uint8_t {
  kMemoLiteral = 1,  // the next key as a character
  kMemoNewLine = 2,
  kMemoRestoreLine = 3,
  kMemoLineStart = 5,
  kMemoLineEnd = 6,
  kMemoCharLeft = 7,
  kMemoCharRight = 8,
  kMemoLineUp = 9,
  kMemoLineDown = 10,
  kMemoScrollUp = 11,  // the window moves up over the text by a line
  kMemoScrollDown = 12,
  kMemoPageUp = 13,
  kMemoPageDown = 14,
  kMemoWindowTop = 15,
  kMemoWindowBottom = 16,
  kMemoTextStart = 17,
  kMemoTextEnd = 18,
  kMemoWordLeft = 19,
  kMemoWordRight = 20,
  kMemoDeleteLeft = 21,
  kMemoDeleteChar = 22,
  kMemoDeleteLineEnd = 23,
  kMemoDeleteLine = 24,
  kMemoDeleteWord = 25,
  kMemoTab = 26,
  kMemoToggleInsert = 27,
  kMemoToggleIndent = 28,
  kMemoToggleWrap = 29,
  kMemoReformatParagraph = 30,
  kMemoReformatText = 31,
  kMemoHelp = 32,
  kMemoMouseCursor = 33,  // the left button: the cursor to the cell clicked
  kMemoUndo = 34,
  // The codes below 35 are all taken: redo has the first above the program's.
  kMemoRedo = 55,
};

// Room of the command table.
inline constexpr size_t kMemoMaxCommands = 128;

// What needs drawing before the next key.
enum class MemoRedraw : uint8_t { None, Line, Window };

// What the status line shows.
struct MemoStatus {
  int Line = 1;
  int Column = 1;
  uint32_t TextLength = 1;  // raised by the growth of the line being edited
  uint32_t BufferSize = kMemoMaxBufferSize;
  bool Insert = true;
  bool Modified = false;
};

struct MemoBinding {
  uint8_t Command = 0;
  int KeyCount = 1;
  KeyCode First = 0;
  KeyCode Second = 0;
};

struct Memo {
  // Editing window on the screen, 1-based, no frame.
  int Left = 1, Top = 4, Right = kScreenCols, Bottom = kScreenRows;
  uint8_t* Buffer = nullptr;
  uint16_t BufferSize = 0;
  int16_t MaxLines = 0x7FFF;
  // Bytes up to and including the end mark.
  uint16_t TextLength = 1;
  int16_t LineCount = 1;
  int TopLine = 1;
  uint32_t TopPos = 0;
  int CurrentLine = 1;
  uint32_t CurrentPos = 0;
  int CurrentColumn = 1;  // 1 to 128
  int HorizontalOffset = 0;
  uint8_t TextAttr = 0x0A;
  uint8_t CtrlAttr = 0x1C;
  bool Insert = true;
  bool AutoIndent = true;
  bool ReadOnly = false;
  // A line typed past RightMargin breaks at a blank; in insert mode what
  // goes on is carried into the paragraph's next line.
  bool WordWrap = true;
  bool Modified = false;
  // The format of the file the text came from, for saving it back so.
  TextFileFormat FileFormat;
  uint8_t TabSize = 8;
  uint8_t RightMargin = 78;
  uint16_t HelpIndex = 0;
  bool Mouse = false;

  // The program's routines: the status line (called before each key), the
  // error display and the editor's own help command.
  std::function<void(Crt&, const MemoStatus&, std::string_view file_name, bool short_form)> StatusRoutine;
  std::function<void(Crt&, uint8_t code)> ErrorRoutine;
  std::function<void(Crt&, uint16_t help_index)> HelpRoutine;

  std::vector<MemoBinding> Commands;

  // Working state of the line being edited.
  std::string Line;  // the current line while loaded
  bool LineLoaded = false;
  uint32_t LineStoredLength = 0;  // its length in the block
  std::string LineOnArrival;      // for restore line
  MemoRedraw Redraw = MemoRedraw::Window;
  bool CommandsReady = false;  // the default table is in place
  // While a pasted key is taken: auto-indent and word wrap are held back so
  // that pasted text arrives as it was.
  bool Pasting = false;
  // The pasted line outgrew the line limit: it is word-wrapped to its end.
  bool PasteWrap = false;

  // Undo and redo. UndoText is the text as the history last saw it (the
  // line buffer with its trailing blanks dropped, as it will be stored).
  // After each key only the bytes that may have changed are compared with
  // it: those the block changed (ReplaceRange widens UndoFrom and
  // UndoKeep, the bytes kept at the block's start and end) and the line
  // buffer, now and as it was when the text was last seen (UndoLinePos,
  // UndoLineTail: its start and the bytes after it).
  MemoUndo Undo;
  std::string UndoText;
  bool UndoReady = false;
  uint32_t UndoFrom = UINT32_MAX;
  uint32_t UndoKeep = UINT32_MAX;
  bool UndoLineLoaded = false;
  uint32_t UndoLinePos = 0;
  uint32_t UndoLineTail = 0;
  // Where keys of a kind that changed nothing yet began.
  MemoCursor UndoStart;
  MemoEditKind UndoStartKind = MemoEditKind::Other;
  // A paste is under way: it becomes a step at the next key not pasted.
  bool UndoPasting = false;
  MemoCursor UndoPasteStart;
};

// Fills the settings and the default command table. right_margin 0 means the
// window width; it is never more than kMemoLineLimit. max_lines <= 0 means 32,767.
// Bindings added before it, the routines and the mouse setting stay.
struct MemoOptions {
  int Left = 1, Top = 1, Right = 80, Bottom = 25;  // the window, on the screen
  uint8_t TextAttr = 0x07;
  uint8_t CtrlAttr = 0x07;  // control characters show as code + 64 in this
  bool Insert = true;
  bool AutoIndent = true;
  bool WordWrap = true;
  uint8_t TabSize = 8;
  uint16_t HelpIndex = 0;
  int RightMargin = 0;
  int MaxLines = 0;
};
void InitMemo(Memo& memo, const MemoOptions& options, uint16_t buffer_size, uint8_t* buffer);
// Binds a sequence of one or two keys to a command; a sequence already bound
// gets the new command. False when the table cannot take it.
bool AddMemoCommand(Memo& memo, uint8_t command, int key_count, KeyCode first, KeyCode second);
void EnableMemoMouse(Memo& memo);

// Attaches a buffer whose text ends with an end mark (one is placed at
// buffer_size - 1 when none is found) and resets to line 1, column 1, top
// line 1, modified off, with no undo history.
void AttachMemoText(Memo& memo, uint8_t* buffer, uint16_t buffer_size);
// Replaces the whole text with text, up to its first end mark (the same
// file's new content), as one
// step that undo takes back, the history before it kept: line 1, column 1,
// top line 1, modified off. False, with nothing changed, when the text
// would not fit (more than BufferSize - 3 bytes).
bool ReplaceMemoText(Memo& memo, std::string_view text);
// Stores the line buffer back into the block, removing its trailing blanks.
void StoreMemoLine(Memo& memo);
// The text up to and including its end mark (after StoreMemoLine).
std::string_view MemoText(const Memo& memo);

// Runs the editor until a command that ends it; returns that command's code
// (kMemoQuit, or a bound code from 35 up). The line is stored back first.
uint8_t EditMemo(Crt& crt, Memo& memo, bool read_only, const std::vector<uint8_t>& preset_commands,
                 std::string_view file_name);

// Offsets in the block (the stored text; the line buffer is not looked at).
// Length of the line starting at pos, up to its CR LF or the end mark.
uint32_t MemoLineLength(const Memo& memo, uint32_t pos);
// True when a line follows the one starting at pos.
bool MemoHasNextLine(const Memo& memo, uint32_t pos);
// Start of the line before the one starting at pos (pos > 0).
uint32_t MemoPrevLine(const Memo& memo, uint32_t pos);
// Start of the last line.
uint32_t MemoLastLine(const Memo& memo);

// Reflows text (lines separated by CR LF, no end mark) to the right margin.
// Paragraphs are runs of lines that are not blank; words are kept in order,
// one blank apart. A paragraph's first line keeps its indentation; the next
// lines take the second line's, or with one line the first's when
// auto_indent is on. Blank lines stay, emptied.
std::string ReformatText(std::string_view text, int right_margin, bool auto_indent);

// The steps of EditMemo, for callers that drive the editor themselves.
// Starts a run: reports a text over the line limit, loads the line under
// the cursor (splitting one that is too long; in a text too full for the
// line end it stays whole, with the buffer-full error) and marks the window
// for drawing.
void BeginMemoEdit(Crt& crt, Memo& memo);
// Before each key: draws what changed, places the cursor in its shape
// (thick in insert mode) and calls the status routine.
void RefreshMemo(Crt& crt, Memo& memo, std::string_view file_name);
// Takes one key as the editor does (the second key of a sequence and the
// key after Ctrl-P are read through ReadKey). Returns the code of a
// command that ends the editor, else 0.
// A pasted key is text, never a command: characters are typed and Enter
// ends the line, without auto-indent or word wrap; a tab is stored as the
// byte 9, as Ctrl-P Tab does (as the Tab key when control characters
// cannot be shown), and so is any other control character but the end mark
// (dropped when they cannot be shown); other keys are dropped. A pasted line that would pass
// kMemoLineLimit is word-wrapped from there to its end. An error during a
// paste (a full text) drops the rest of the paste (crt.DropPaste), so it
// is reported once.
// Each key's change becomes a step of the undo history when it is taken; a
// paste's keys become one step at the next key that is not pasted.
uint8_t MemoKey(Crt& crt, Memo& memo, KeyCode key, bool pasted = false);
// Runs one command of the table; returns its code when it ends the editor, else 0.
uint8_t RunMemoCommand(Crt& crt, Memo& memo, uint8_t command);

// Redraws the editing window from the text.
void DrawMemoWindow(Crt& crt, const Memo& memo);
// Redraws only the cursor's row from the line buffer.
void DrawMemoLine(Crt& crt, const Memo& memo);
MemoStatus MemoStatusOf(const Memo& memo);
// Calls the status routine.
void DrawMemoStatus(Crt& crt, const Memo& memo, std::string_view file_name, bool short_form);

}  // namespace ui
