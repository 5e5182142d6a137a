// Printing the letter and the page length.
#pragma once
#include "letter/letter_state.h"
#include "shell/shell_state.h"
#include "ui/crt.h"

// Sends the letter to the printer with a form feed after every PageLength
// lines. While the spooler has it, the message line says so and Esc gives
// the job up.
void PrintLetter(ui::Crt& crt, LetterState& letter);
// Lets the printer's waits on the spooler see the keys: Esc gives the job
// up, other keys are dropped. Reading them also lets a signal end the
// program from there, with its emergency copy.
void WatchPrinterWaits(ui::Crt& crt, platform::PrinterChannel& printer);
// Tells on the message line what failed in the printer's job.
void ShowPrinterError(ui::Crt& crt, const platform::PrinterChannel& printer);
// Set Page: asks a page length from 50 to 66.
void SetPageLength(ui::Crt& crt, ShellState& shell, LetterState& letter);
