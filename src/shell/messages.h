// The message line (row 1), the prompt line (row 21 of the criteria
// window) and the waits that go with them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/shell_state.h"
#include "ui/crt.h"
#include "ui/keys.h"

inline constexpr int kMessageRow = 1;
inline constexpr uint8_t kMessageAttr = 0x0F;
inline constexpr int kPromptRow = 21;
inline constexpr int kPromptWidth = 78;
// The short error beep of the entry screen, also used by help and PressAnyKey.
inline constexpr int kBeepHz = 700;
inline constexpr int kBeepMs = 100;

// How long the program's timed messages stay, as a rule.
inline constexpr int kTimedMessageMs = 2000;

void ClearMessageLine(ui::Crt& crt);
// Writes text on row 1, puts the cursor after it and waits; keys typed
// meanwhile stay queued. The message stays until row 1 is written again.
void ShowTimedMessage(ui::Crt& crt, std::string_view text, int ms);
// A text cut to the message line: one too long loses its middle.
std::string FitMessageLine(std::string text);
// A timed message holding host text (UTF-8 file names, system errors),
// shown as the screen's character set can, for kTimedMessageMs.
void ShowHostMessage(ui::Crt& crt, std::string_view text);
// The news that count characters typed or pasted were left out, as the PC
// character set lacks them (crt.LeftOutRoutine): on the message line for
// kTimedMessageMs, which then shows again what it showed.
void TellLeftOut(ui::Crt& crt, int count);
std::string LeftOutMessage(int count);
// Centres text in 78 columns from column 2 of the given row in WindowColor.
void ShowPromptLine(ui::Crt& crt, const ShellState& shell, std::string_view text, int row);
void ClearPromptLine(ui::Crt& crt, const ShellState& shell);
// Shows text (with " Press any key..." when it is short) on the prompt
// line, beeps, drops keys typed before and waits for a fresh one.
void PressAnyKey(ui::Crt& crt, const ShellState& shell, std::string_view text);
// The same for news that is no error: no beep, and the first key ends it.
void ShowNotice(ui::Crt& crt, const ShellState& shell, std::string_view text);
// The entry screen's error routine. Codes 0 to 3 are set-up errors, after
// which the program ends; the active window is cleared for that.
void EntryErrorHook(ui::Crt& crt, const ShellState& shell, uint8_t code, std::string_view text);
