/*
 * Puts short texts on two lines of the screen and waits, for a set time on the message line and
 * for a key on the prompt line. ShowTimedMessage does the first; ShowHostMessage converts and
 * shortens its text beforehand, and TellLeftOut saves and restores the row and cursor around it.
 * PressAnyKey and ShowNotice share WaitOnPromptLine and differ only in the beep and the dropping
 * of queued keys.
 */
#include "shell/messages.h"

#include <string>
#include <vector>

#include "ui/cp437.h"
#include "ui/window.h"

void ClearMessageLine(ui::Crt& crt) {
  ui::FillRect(crt, ui::Rect{1, kMessageRow, ui::kScreenCols, kMessageRow}, ' ', kMessageAttr);
}

void ShowTimedMessage(ui::Crt& crt, std::string_view text, int ms) {
  ClearMessageLine(crt);
  ui::FastWrite(crt, text, kMessageRow, 1, kMessageAttr);
  // One blank stays between text and cursor: 10 characters fill columns 1 to 10 and the cursor
  // goes to 12.
  ui::GotoXY(crt, static_cast<int>(text.size()) + 2, kMessageRow);
  ui::Delay(crt, ms);
}

std::string FitMessageLine(std::string text) {
  // Room for the text and the cursor after it; a long path loses its
  // middle, so the words before it and the file's own name both stay.
  constexpr size_t kRoom = ui::kScreenCols - 2, kHead = 32;
  if (text.size() <= kRoom) return text;
  // On 80 columns this keeps 32 characters, three dots and the last 43, 78 in all; a text of 100
  // loses its characters 33 to 57.
  return text.substr(0, kHead) + "..." + text.substr(text.size() - (kRoom - kHead - 3));
}

void ShowHostMessage(ui::Crt& crt, std::string_view text) {
  // Converted before it is cut: the limit counts bytes as screen cells, and cutting UTF-8 first
  // could split a character.
  ShowTimedMessage(crt, FitMessageLine(ui::HostNameToScreen(text)), kTimedMessageMs);
}

std::string LeftOutMessage(int count) {
  return count == 1 ? "1 character the PC character set lacks was left out."
                    : std::to_string(count) + " characters the PC character set lacks were left out.";
}

void TellLeftOut(ui::Crt& crt, int count) {
  const ui::Rect message_row{1, kMessageRow, ui::kScreenCols, kMessageRow};
  const std::vector<ui::Cell> saved = ui::SaveRect(crt, message_row);
  const int col = ui::WhereXAbs(crt), row = ui::WhereYAbs(crt);
  ShowTimedMessage(crt, LeftOutMessage(count), kTimedMessageMs);
  ui::RestoreRect(crt, message_row, saved);
  ui::GotoXY(crt, col, row);
}

void ShowPromptLine(ui::Crt& crt, const ShellState& shell, std::string_view text, int row) {
  std::string line(text);
  if (line.size() < kPromptWidth) {
    // Filling the full width also wipes what the row held, which is how ClearPromptLine works with
    // an empty text. An odd spare column goes to the right: 75 characters get one blank before and
    // two after.
    size_t spare = kPromptWidth - line.size();
    line = std::string(spare / 2, ' ') + line + std::string(spare - spare / 2, ' ');
  }
  ui::FastWrite(crt, line, row, 2, shell.WindowColor);
}

void ClearPromptLine(ui::Crt& crt, const ShellState& shell) { ShowPromptLine(crt, shell, "", kPromptRow); }

namespace {

// The text on the prompt line until a key: an error beeps first and drops
// the keys typed before it was seen.
void WaitOnPromptLine(ui::Crt& crt, const ShellState& shell, std::string_view text, bool error) {
  const int col = ui::WhereXAbs(crt);
  const int row = ui::WhereYAbs(crt);
  const ui::CursorShape shape = ui::GetCursorShape(crt);
  ui::BlockCursor(crt);
  std::string line(text);
  // The suffix has 17 characters, so the longest text that gets it, 59, comes to 76 and still fits
  // the 78 columns.
  if (line.size() < 60) line += " Press any key...";
  ShowPromptLine(crt, shell, line, kPromptRow);
  if (error) {
    ui::Sound(crt, kBeepHz, kBeepMs);
    ui::FlushKeys(crt);
  }
  // The result is not tested, so a mouse button ends this wait too, unlike the one in the
  // information screen.
  ui::ReadKeyFromBackend(crt);
  ClearPromptLine(crt, shell);
  ui::GotoXY(crt, col, row);
  ui::SetCursorShape(crt, shape);
}

}  // namespace

void PressAnyKey(ui::Crt& crt, const ShellState& shell, std::string_view text) {
  WaitOnPromptLine(crt, shell, text, true);
}

void ShowNotice(ui::Crt& crt, const ShellState& shell, std::string_view text) {
  WaitOnPromptLine(crt, shell, text, false);
}

void EntryErrorHook(ui::Crt& crt, const ShellState& shell, uint8_t code, std::string_view text) {
  PressAnyKey(crt, shell, text);
  if (code <= 3) {
    ui::NormalCursor(crt);
    ui::ClearWindow(crt);
  }
}
