#include "letter/printing.h"

#include <string>
#include <vector>

#include "shell/messages.h"
#include "ui/cp437.h"
#include "ui/memo.h"
#include "ui/prompts.h"
#include "shell/popup_window.h"
#include "ui/window.h"

namespace {

constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kTab = 9;
constexpr int kLowestPageLength = 50;
constexpr int kHighestPageLength = 66;
constexpr std::string_view kPrintingMessage = "Printing...  Esc gives up.";
// CUPS's text filter sets 6 lines to the inch inside the printer's margins,
// or half an inch in from the top and bottom where the queue names none:
// 10 inches of text on Letter, 60 lines, and more on A4. A page that fills
// them, form feed and all, runs over: 60 lines print as a full sheet and an
// empty one, 66 as a sheet of 60 and one of 6.
constexpr int kSpoolerTextInches = 10;
constexpr int kSpoolerLinesPerInch = 6;

}  // namespace

std::string PcBytesToSpoolerText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) {
    const uint8_t byte = static_cast<uint8_t>(ch);
    if (byte >= 127) {
      // 127 too: it is the house glyph the editor shows and lets one type.
      ui::AppendUtf8(text, ui::Cp437ToUnicode(byte));
    } else if (byte >= 32 || byte == kTab || byte == kLineFeed || byte == kFormFeed) {
      text += ch;
    }
  }
  return text;
}

bool PrintPcBytes(platform::PrinterChannel& printer, std::string_view bytes) {
  if (!printer.Device.empty()) return platform::PrintBytes(printer, bytes);
  return platform::PrintBytes(printer, PcBytesToSpoolerText(bytes));
}

std::vector<std::string> LetterSpoolerOptions(int page_length) {
  int lines_per_inch = kSpoolerLinesPerInch;
  while (lines_per_inch * kSpoolerTextInches <= page_length) ++lines_per_inch;
  // The queue's own setting stands where the default fits.
  if (lines_per_inch == kSpoolerLinesPerInch) return {};
  return {"-o", "lpi=" + std::to_string(lines_per_inch)};
}

void PrintLetter(ui::Crt& crt, LetterState& letter) {
  const std::string_view text = ui::MemoText(letter.LetterMemo);
  const int page_length = letter.PageLength > 0 ? letter.PageLength : 1;
  // The whole letter is one job: the spooler must get it in one piece.
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 40);
  int line_end = 1;
  for (const char ch : text) {
    if (static_cast<uint8_t>(ch) == ui::kEndMark) break;
    bytes += ch;
    if (static_cast<uint8_t>(ch) == kLineFeed) {
      if (line_end % page_length == 0) bytes += static_cast<char>(kFormFeed);
      ++line_end;
    }
  }
  platform::PrinterChannel& printer = letter.Printer;
  platform::BeginPrintJob(printer, LetterSpoolerOptions(page_length));
  if (!bytes.empty()) PrintPcBytes(printer, bytes);
  // A spooler may take its time, or never return.
  const bool spooling = printer.Device.empty() && !printer.Failed && !bytes.empty();
  if (spooling) {
    ClearMessageLine(crt);
    ui::FastWrite(crt, kPrintingMessage, kMessageRow, 1, kMessageAttr);
    ui::Present(crt);
  }
  const bool printed = platform::EndPrintJob(printer);
  if (spooling) ClearMessageLine(crt);
  if (!printed) ShowPrinterError(crt, printer);
}

void WatchPrinterWaits(ui::Crt& crt, platform::PrinterChannel& printer) {
  printer.KeepWaiting = [&crt] {
    while (ui::KeyPressed(crt))
      if (ui::ReadKeyFromBackend(crt) == ui::kKeyEsc) return false;
    return true;
  };
}

void ShowPrinterError(ui::Crt& crt, const platform::PrinterChannel& printer) {
  ShowHostMessage(crt, "Printer error: " + printer.Error);
}

void SetPageLength(ui::Crt& crt, ShellState& /*shell*/, LetterState& letter) {
  ui::Window w;
  if (!OpenPopUpWindow(crt, w, ui::Rect{40, 9, 65, 11}, " Set Page Length ")) return;
  int16_t value = static_cast<int16_t>(letter.PageLength);
  bool escaped = false;
  ui::ReadInteger(crt, "Length (50-66): ", 1, 3, 2, 0x0F, 0x4E, kLowestPageLength, kHighestPageLength, escaped, value);
  if (!escaped) letter.PageLength = value;
  ClosePopUpWindow(crt, w);
}
