/*
 * Checks how a letter travels from the editor's buffer to a printer device or a spooler, and how
 * the page length is set. The fixture sets up the letter on a backend in memory and opens the
 * printer on a file in a temporary directory; SetText fills the buffer, PrintLetter sends it, and
 * the test reads the file back. Spooler tests open the printer again and put a small shell command
 * in the spooler's place, which writes what it receives to files. Messages to the user are read
 * from the screens that the backend records at each sleep.
 */
#include "letter/printing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/messages.h"
#include "shell/screen_setup.h"
#include "letter/letter_in_memory.h"
#include "temp_dir.h"
#include "ui/memory_backend.h"

namespace {

// Lines first..last as "Line n", joined by CR LF (or the line end given);
// with one after the last when ended.
std::string Lines(int first, int last, bool ended, const std::string& line_end = "\r\n") {
  std::string text;
  for (int n = first; n <= last; ++n) {
    text += "Line " + std::to_string(n);
    if (n < last || ended) text += line_end;
  }
  return text;
}
// The same lines as the spooler gets them.
std::string LfLines(int first, int last, bool ended) { return Lines(first, last, ended, "\n"); }

const std::string kFF = "\x0c";

class PrintingTest : public ::testing::Test {
 protected:
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;
  testing_support::TempDir Temp{"inkpost-print"};
  // Initialised from Temp, so it must stay declared after it. File names are appended as they are,
  // with no separator added.
  const std::string Dir = Temp.Path();

  void SetUp() override {
    SetUpLetterInMemory(Crt, Backend, Shell, Letter);
    platform::OpenPrinterDevice(Letter.Printer, Dir + "lpt");
  }
  void TearDown() override { platform::ClosePrinter(Letter.Printer); }
  // Puts the text at the front of the buffer with the end mark right behind it, so bytes of a
  // longer earlier text stay beyond the mark. The text must be short enough to leave room for the
  // mark. The memo is attached again last, once text and mark are in place.
  void SetText(const std::string& text) {
    std::copy(text.begin(), text.end(), Letter.LetterBuffer.begin());
    Letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(Letter.LetterMemo, Letter.LetterBuffer.data(), Letter.LetterBufferSize);
  }
  std::string Printed() const { return Temp.Read("lpt"); }
};

TEST_F(PrintingTest, FormFeedFollowsTheLineFeedThatEndsEachPage) {
  struct Case {
    const char* What;
    int PageLength;
    std::string Text;
    std::string Printed;
  };
  const Case cases[] = {
      {"empty letter", 55, "", ""},
      {"120 lines, last without CR LF", 55, Lines(1, 120, false),
       Lines(1, 55, true) + kFF + Lines(56, 110, true) + kFF + Lines(111, 120, false)},
      {"ends with its 55th CR LF", 55, Lines(1, 55, true), Lines(1, 55, true) + kFF},
      {"55 lines without the last CR LF", 55, Lines(1, 55, false), Lines(1, 55, false)},
      {"page length 50", 50, Lines(1, 100, true), Lines(1, 50, true) + kFF + Lines(51, 100, true) + kFF},
      {"page length 66", 66, Lines(1, 67, false), Lines(1, 66, true) + kFF + Lines(67, 67, false)},
      {"bytes as they are", 55, "a\tb\rc\nd\x01\x7f\x80\xff\x0c", "a\tb\rc\nd\x01\x7f\x80\xff\x0c"},
  };
  for (const Case& c : cases) {
    // The cases share the device file opened in SetUp; without emptying it, Printed() would also
    // return the pages of earlier cases. resize_file throws if the file is missing, so opening the
    // device must already have created it.
    std::filesystem::resize_file(Dir + "lpt", 0);
    Letter.PageLength = c.PageLength;
    SetText(c.Text);
    PrintLetter(Crt, Letter);
    EXPECT_EQ(Printed(), c.Printed) << c.What;
  }
  EXPECT_TRUE(Backend.Sleeps().empty()) << "no message after a good print";
}

TEST_F(PrintingTest, PrinterFailureIsToldOnceOnTheMessageLine) {
  // The directory no-dir is never made, so the device cannot be opened.
  platform::OpenPrinterDevice(Letter.Printer, Dir + "no-dir/lpt");
  SetText(Lines(1, 3, true));
  PrintLetter(Crt, Letter);
  // An assertion that stops the test, because the next lines index the first sleep.
  ASSERT_EQ(Backend.Sleeps().size(), 1u);
  EXPECT_EQ(Backend.Sleeps()[0].Ms, 2000);
  const std::string row = Backend.Sleeps()[0].Screen.RowText(1);
  // The temporary directory's long path loses its middle; the reason stays.
  EXPECT_EQ(FitMessageLine("Printer error: cannot open " + Dir + "no-dir/lpt: No such file or directory"),
            row.substr(0, row.find_last_not_of(' ') + 1));
}

TEST(SpoolerText, PcBytesBecomeUtf8TextWithLfLineEnds) {
  struct Case {
    const char* What;
    std::string Pc;
    std::string Text;
  };
  // Some literals are split because a \x escape takes in every hex digit that follows: "\x0c" and
  // "c" in one piece would be a single escape. The control byte case gives its length, 13, since
  // the string would otherwise end at its zero byte, after the "a".
  const Case cases[] = {
      {"plain text", "Dear Sir,", "Dear Sir,"},
      {"CR LF line ends", "a\r\nb\r\n", "a\nb\n"},
      {"a lone LF is kept, a lone CR dropped", "a\nb\rc\r", "a\nbc"},
      {"form feeds and tabs kept",
       "a\tb\r\n\x0c"
       "c",
       "a\tb\n\x0c"
       "c"},
      {"accents and symbols of the PC set", "caf\x82 M\x81ller \x9c \xe1", "caf\u00e9 M\u00fcller \u00a3 \u00df"},
      {"line drawing, and the blank at the top", "\xc4\xb3\xdb\xff", "\u2500\u2502\u2588 "},
      {"the house glyph the editor types as 127", "\x7f", "\u2302"},
      {"printer control bytes dropped",
       std::string("a\x00\x01\x07\x08\x0b\x0e\x0f\x12\x1a\x1b\x1f"
                   "b",
                   13),
       "ab"},
      {"an escape sequence loses its escape",
       "\x1b"
       "E"
       "bold",
       "Ebold"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PcBytesToSpoolerText(c.Pc), c.Text) << c.What;
}

TEST_F(PrintingTest, SpoolerGetsTheLetterAsOneJobOfText) {
  platform::OpenPrinterDevice(Letter.Printer, "");
  // Both files are appended to, so a second job would show: each run of the command adds one
  // newline to jobs.
  Letter.Printer.Spooler = {"/bin/sh", "-c", "cat >> '" + Dir + "spooled'; echo >> '" + Dir + "jobs'"};
  SetText("caf\x82\r\n" + Lines(2, 56, false));
  PrintLetter(Crt, Letter);
  EXPECT_EQ(Temp.Read("jobs"), "\n");  // one job
  EXPECT_EQ(Temp.Read("spooled"), "caf\u00e9\n" + LfLines(2, 55, true) + kFF + LfLines(56, 56, false));
}

// CUPS's text filter fits 60 lines on a page at its 6 lines per inch, and a
// page of 60 before a form feed gives an empty page: those take 7 per inch.
TEST(LetterSpoolerOptions, LinesPerInchOnlyWhereTheDefaultDoesNotFitThePage) {
  // Sixty lines at 6 per inch are 10 inches, which hold 70 lines at 7 per inch, enough for the
  // longest page of 66. The cases stand on both sides of the change between 59 and 60.
  const std::vector<std::string> lpi7 = {"-o", "lpi=7"};
  const std::pair<int, std::vector<std::string>> cases[] = {{50, {}},   {55, {}},   {59, {}},
                                                            {60, lpi7}, {64, lpi7}, {66, lpi7}};
  for (const auto& [length, options] : cases) EXPECT_EQ(LetterSpoolerOptions(length), options) << length;
}

TEST_F(PrintingTest, SpoolerJobOfALetterFitsItsPageLength) {
  platform::OpenPrinterDevice(Letter.Printer, "");
  platform::SetLpOptions(Letter.Printer, "-d office");
  // The word after the script becomes the shell's $0, so "$*" holds just the options added for the
  // job. The cat reads the job to its end, so that the writer does not meet a closed pipe.
  Letter.Printer.Spooler = {"/bin/sh", "-c", "echo \"$*\" >> '" + Dir + "args'; cat > /dev/null", "spooler"};
  SetText(Lines(1, 70, false));
  for (const int length : {66, 55}) {
    Letter.PageLength = length;
    PrintLetter(Crt, Letter);
  }
  // The letter's own options come before the user's, and lpi=7 from the first print does not carry
  // over to the second.
  EXPECT_EQ(Temp.Read("args"), "-o lpi=7 -d office\n-d office\n");
  EXPECT_TRUE(Backend.Sleeps().empty()) << "no printer error";
}

// Refused lp options fail the print with their reason, and no spooler runs.
TEST_F(PrintingTest, RefusedLpOptionsAreToldAndPrintNothing) {
  platform::OpenPrinterDevice(Letter.Printer, "");
  platform::SetLpOptions(Letter.Printer, "-d office letter.txt");
  Letter.Printer.Spooler = {"/bin/sh", "-c", "cat > '" + Dir + "spooled'"};
  SetText(Lines(1, 3, true));
  PrintLetter(Crt, Letter);
  // The shell's redirection would create the file even for an empty job, so its absence shows that
  // the command never ran.
  EXPECT_FALSE(Temp.Exists("spooled"));
  ASSERT_EQ(Backend.Sleeps().size(), 1u);
  const std::string row = Backend.Sleeps()[0].Screen.RowText(1);
  EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1),
            FitMessageLine("Printer error: INKPOST_LP_OPTIONS: \"letter.txt\" would be a file for lp to print"));
}

// While the spooler has the job the message line says so; Esc gives up a
// spooler that does not return, other keys typed meanwhile are dropped.
TEST_F(PrintingTest, EscGivesUpASpoolerThatDoesNotReturn) {
  platform::OpenPrinterDevice(Letter.Printer, "");
  // With exec the sleep replaces the shell, so the spooler is one process with no child behind it.
  Letter.Printer.Spooler = {"/bin/sh", "-c", "exec sleep 1000"};
  WatchPrinterWaits(Crt, Letter.Printer);
  std::string shown;
  // A copy of the hook that WatchPrinterWaits installed, taken before it is replaced; the wrapper
  // notes the message line and then leaves the decision to it. The wrapper refers to locals, so
  // printing must stay inside this test.
  const auto watch = Letter.Printer.KeepWaiting;
  Letter.Printer.KeepWaiting = [&] {
    shown = Crt.Screen.RowText(1);
    return watch();
  };
  Backend.TypeAhead({'x', ui::kKeyEsc});
  SetText(Lines(1, 3, true));
  PrintLetter(Crt, Letter);
  EXPECT_EQ(shown.rfind("Printing...  Esc gives up.", 0), 0u) << shown;
  // Both keys were taken: the x was dropped without ending the wait, and Esc ended it.
  EXPECT_EQ(Backend.ScriptLeft(), 0u);
  ASSERT_EQ(Backend.Sleeps().size(), 1u);
  const std::string row = Backend.Sleeps()[0].Screen.RowText(1);
  EXPECT_EQ(row.rfind("Printer error: printing given up", 0), 0u) << row;

  // A spooler that returns: the message goes, the keys typed meanwhile too.
  Letter.Printer.Spooler = {"/bin/sh", "-c", "sleep 0.3; cat > '" + Dir + "spooled'"};
  Backend.TypeAhead({'y'});
  PrintLetter(Crt, Letter);
  EXPECT_EQ(Temp.Read("spooled"), LfLines(1, 3, true));
  EXPECT_EQ(Backend.ScriptLeft(), 0u);
  // Still the one sleep from the print given up above, as the record is not cleared between
  // prints.
  EXPECT_EQ(Backend.Sleeps().size(), 1u) << "no message after a good print";
  EXPECT_EQ(Crt.Screen.RowText(1), std::string(80, ' '));
}

TEST_F(PrintingTest, SetPageLengthTakesOnly50To66) {
  // Each refused entry leaves the prompt open for the next, so one call takes the whole script and
  // ends at 66.
  Backend.Script({'4', '9', ui::kKeyEnter,  // too small: bell
                  '6', '7', ui::kKeyEnter,  // too large: bell
                  'x', ui::kKeyEnter,       // a letter empties the field: bell
                  '6', '6', ui::kKeyEnter});
  SetPageLength(Crt, Shell, Letter);
  EXPECT_EQ(Letter.PageLength, 66);
  EXPECT_EQ(Backend.Bells(), 3);
  // The screen at the first wait, before any key is taken, so the field still shows the old
  // length, 55.
  const ui::Screen& first = Backend.ShownAtWaits().front();
  // The title's 17 characters are centred in the window's 26 columns: 9 are left over, 4 of them
  // in front.
  EXPECT_EQ(first.RowText(9).substr(39, 26).find(" Set Page Length "), 4u) << first.RowText(9);
  EXPECT_EQ(first.RowText(10).substr(42, 18), "Length (50-66): 55");
  EXPECT_EQ(first.At(59, 10).Attr, 0x4E);
  EXPECT_EQ(first.At(43, 10).Attr, 0x0F);
  // The window is gone afterwards.
  EXPECT_EQ(Crt.Screen.RowText(10).substr(39, 26), std::string(26, ' '));

  // 50 would be a valid length, so a value still at 66 shows that Esc discards what was typed.
  Backend.Script({'5', '0', ui::kKeyEsc});
  SetPageLength(Crt, Shell, Letter);
  EXPECT_EQ(Letter.PageLength, 66);
}

}  // namespace
