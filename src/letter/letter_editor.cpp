/*
 * Runs the letter editor on the memo and buffer in LetterState. SetUpLetterEditor has to come
 * first: it sizes the buffer, gives it to the memo and binds the program's keys to command codes.
 * EditLetter then calls ui::EditMemo in a loop and acts on the code it returns: a plain save or
 * help goes back into the same text, while quitting, save-and-leave and the menu keys end the
 * loop. The status row is drawn by a callback during editing and by DrawLetterStatus afterwards.
 */
#include "letter/letter_editor.h"

#include <string>

#include "help/help_topics.h"
#include "letter/letter_files.h"
#include "letter/status_line.h"
#include "shell/help_display.h"
#include "shell/menu_commands.h"
#include "shell/messages.h"
#include "ui/keys.h"
#include "ui/memo.h"
#include "ui/menu.h"

namespace {

// Codes of the program's own editor commands.
constexpr uint8_t kSaveCommand = 35;
constexpr uint8_t kSaveAndLeaveCommand = 36;
constexpr uint8_t kHelpCommand = 37;
constexpr uint8_t kAddressCommand = 38;
constexpr uint8_t kSaveMenuCommand = 39;
constexpr uint8_t kLoadMenuCommand = 40;
constexpr uint8_t kQuitMenuCommand = 41;

// One key sequence for a command. Second is 0 when KeyCount is 1.
struct LetterBinding {
  uint8_t Command;
  int KeyCount;
  ui::KeyCode First;
  ui::KeyCode Second;
};

// A command may have several rows: Ctrl-K Ctrl-S and F2 both return the save code, so EditLetter
// needs one case for them.
constexpr LetterBinding kLetterBindings[] = {
    {kSaveCommand, 2, ui::kCtrlK, ui::kCtrlS},
    {kSaveCommand, 1, ui::kKeyF2, 0},
    {kSaveAndLeaveCommand, 2, ui::kCtrlK, ui::kCtrlX},
    {kSaveAndLeaveCommand, 1, ui::kKeyCtrlF2, 0},
    {kHelpCommand, 1, ui::kKeyF1, 0},  // in place of the editor's own help
    {kAddressCommand, 1, ui::kKeyAltA, 0},
    {kSaveMenuCommand, 1, ui::kKeyAltS, 0},
    {kLoadMenuCommand, 1, ui::kKeyAltL, 0},
    {kQuitMenuCommand, 1, ui::kKeyAltQ, 0},
};

std::string ErrorText(uint8_t code) {
  switch (code) {
    case ui::kMemoBufferFull: return "Edit buffer is full";
    case ui::kMemoLineTooLong: return "Line too long, carriage return inserted";
    case ui::kMemoLineLimitReached: return "Limit on number of lines has been reached";
    case ui::kMemoLineLimitExceeded: return "Limit on number of lines has been exceeded";
    default: return "Unknown error";
  }
}

// The editor's messages wait on the message row for one fresh key.
void ShowEditorError(ui::Crt& crt, uint8_t code) {
  // Padding to the full row width overwrites whatever stood on the message row; a longer text
  // would be cut to the row.
  std::string line = ErrorText(code) + ". Press any key...";
  line.resize(ui::kScreenCols, ' ');
  ui::FastWrite(crt, line, kMessageRow, 1, kMessageAttr);
  // Keys typed ahead are dropped first, or one of them would dismiss the message before it is
  // read.
  ui::FlushKeys(crt);
  ui::ReadKey(crt);
  ClearMessageLine(crt);
}

// The menu item each leaving command selects.
MenuCommand MenuItemFor(uint8_t code) {
  // Alt-Q has no case of its own and takes the default. A new leaving command needs a case here as
  // well as in EditLetter, or it would select the quit menu.
  switch (code) {
    case kAddressCommand: return MenuCommand::AddressMenu;
    case kSaveMenuCommand: return MenuCommand::SaveMenu;
    case kLoadMenuCommand: return MenuCommand::LoadMenu;
    default: return MenuCommand::QuitMenu;
  }
}

}  // namespace

void SetUpLetterEditor(ui::Crt& crt, ShellState& shell, LetterState& letter) {
  // The buffer gets its full size before its data() pointer is passed on below; resizing it later
  // could move the storage and leave such a pointer stale.
  letter.LetterBufferSize = kLetterBufferSize;
  letter.LetterBuffer.assign(kLetterBufferSize, 0);
  ui::Memo& memo = letter.LetterMemo;

  const uint8_t status_attr = StatusAttr(shell.MonochromeFlag);
  // The attribute is captured by value because the routine outlives this function. A later change
  // of MonochromeFlag therefore does not reach it, though DrawLetterStatus reads the flag afresh.
  memo.StatusRoutine = [status_attr](ui::Crt& c, const ui::MemoStatus& status, std::string_view file_name,
                                     bool short_form) {
    DrawStatusLine(c, status, file_name, short_form, status_attr);
  };
  memo.ErrorRoutine = ShowEditorError;

  if (crt.MousePresent) ui::EnableMemoMouse(memo);
  for (const LetterBinding& b : kLetterBindings) ui::AddMemoCommand(memo, b.Command, b.KeyCount, b.First, b.Second);

  const bool mono = shell.MonochromeFlag;
  // In colour, text is light green on black and control characters light red on blue; monochrome
  // uses grey and bright white on black.
  const uint8_t text_attr = mono ? 0x07 : 0x0A, ctrl_attr = mono ? 0x0F : 0x1C;
  ui::InitMemo(memo,
               {.Left = 1,
                .Top = 4,
                .Right = ui::kScreenCols,
                .Bottom = ui::kScreenRows,
                .TextAttr = text_attr,
                .CtrlAttr = ctrl_attr,
                .RightMargin = ui::kScreenCols - 2,
                .MaxLines = 0x7FFF},
               letter.LetterBufferSize, letter.LetterBuffer.data());
  // An empty text until the first letter is started.
  letter.LetterBuffer[0] = ui::kEndMark;
  // The end mark is stored before this call, so the memo is given an empty text.
  ui::AttachMemoText(memo, letter.LetterBuffer.data(), letter.LetterBufferSize);

  ui::FillRect(crt, ui::Rect{1, kStatusRow, ui::kScreenCols, kStatusRow}, ' ', status_attr);
  // The empty name tells EditLetter that no letter has been started yet, and the cleared flag
  // keeps OpenLetter from asking to save this empty text.
  letter.LetterFileName.clear();
  memo.Modified = false;
}

void EditLetter(ui::Crt& crt, ShellState& shell, LetterState& letter) {
  ClearMessageLine(crt);
  // With no name, OpenLetter starts the scratch letter and names it; SaveLetter does nothing while
  // the name is empty.
  if (letter.LetterFileName.empty()) OpenLetter(crt, shell, letter, true);
  bool editing = true;
  while (editing) {
    const uint8_t code = ui::EditMemo(crt, letter.LetterMemo, false, {}, letter.LetterFileName);
    switch (code) {
      case kSaveCommand: SaveLetter(crt, shell, letter); break;
      case kSaveAndLeaveCommand:
        SaveLetter(crt, shell, letter);
        editing = false;
        break;
      case kHelpCommand:
        WriteHelpKeyLine(crt);
        // ShowTopic may be unset; then the key line is simply cleared again.
        if (shell.ShowTopic) shell.ShowTopic(crt, kHelpEditor, {});
        ClearMessageLine(crt);
        break;
      case kAddressCommand:
      case kSaveMenuCommand:
      case kLoadMenuCommand:
      case kQuitMenuCommand:
        // The menu item is selected before the editor is left: Alt-S returns 39, which MenuItemFor
        // turns into SaveMenu.
        ui::SelectMenuItem(crt, shell.Menu, CommandNumber(MenuItemFor(code)));
        editing = false;
        break;
      case ui::kMemoQuit:
        // Quitting only gives a reminder. It neither saves nor discards, so the changes stay in
        // the memo and Modified stays set.
        if (letter.LetterMemo.Modified)
          ShowTimedMessage(crt, "File was modified - save when you can.", kTimedMessageMs);
        editing = false;
        break;
      // A code without a case goes straight back into the editor.
      default: break;
    }
  }
  // The terminal's own pointer is the mouse cursor: there is none to hide.
  DrawLetterStatus(crt, shell, letter, true);
}

void DrawLetterStatus(ui::Crt& crt, const ShellState& shell, const LetterState& letter, bool short_form) {
  DrawStatusLine(crt, ui::MemoStatusOf(letter.LetterMemo), letter.LetterFileName, short_form,
                 StatusAttr(shell.MonochromeFlag));
}
