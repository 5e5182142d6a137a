// Printing the letter and the page length.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "letter/letter_state.h"
#include "shell/shell_state.h"
#include "ui/crt.h"

// Sends the letter to the printer with a form feed after every PageLength
// lines, to the spooler with LetterSpoolerOptions. While the spooler has it,
// the message line says so and Esc gives the job up.
void PrintLetter(ui::Crt& crt, LetterState& letter);
// The lp options that fit a page of page_length lines on one sheet: none
// where the text filter's 6 lines per inch fit it, else the fewest lines per
// inch above that which do.
std::vector<std::string> LetterSpoolerOptions(int page_length);
// The PC bytes of a print as the text a spooler job is: UTF-8, LF line ends,
// the form feeds and tabs kept. CR is dropped (CR LF becomes LF; a lone CR
// would make the text filter print the rest of its line over the start).
// The other control bytes are printer commands on a PC printer, never
// typed text: they are dropped, as one of them in a job makes the spooler
// take it for binary data and print a blank page.
std::string PcBytesToSpoolerText(std::string_view bytes);
// Prints PC bytes: a device or file gets them unchanged, the spooler as
// text (PcBytesToSpoolerText). False once the job has failed.
bool PrintPcBytes(platform::PrinterChannel& printer, std::string_view bytes);
// Lets the printer's waits on the spooler see the keys: Esc gives the job
// up, other keys are dropped. Reading them also lets a signal end the
// program from there, with its emergency copy.
void WatchPrinterWaits(ui::Crt& crt, platform::PrinterChannel& printer);
// Tells on the message line what failed in the printer's job.
void ShowPrinterError(ui::Crt& crt, const platform::PrinterChannel& printer);
// Set Page: asks a page length from 50 to 66.
void SetPageLength(ui::Crt& crt, ShellState& shell, LetterState& letter);
