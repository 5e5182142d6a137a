#include "letter/printing.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/messages.h"
#include "shell/screen_setup.h"
#include "letter/letter_in_memory.h"
#include "temp_dir.h"
#include "ui/memory_backend.h"

namespace {

// Lines first..last as "Line n", joined by CR LF; with a CR LF after the last
// when ended.
std::string Lines(int first, int last, bool ended) {
  std::string text;
  for (int n = first; n <= last; ++n) {
    text += "Line " + std::to_string(n);
    if (n < last || ended) text += "\r\n";
  }
  return text;
}

const std::string kFF = "\x0c";

class PrintingTest : public ::testing::Test {
 protected:
  ui::MemoryBackend backend;
  ui::Crt crt;
  ShellState shell;
  LetterState letter;
  testing_support::TempDir temp{"inkpost-print"};
  const std::string dir = temp.Path();

  void SetUp() override {
    SetUpLetterInMemory(crt, backend, shell, letter);
    platform::OpenPrinterDevice(letter.Printer, dir + "lpt");
  }
  void TearDown() override { platform::ClosePrinter(letter.Printer); }
  void SetText(const std::string& text) {
    std::copy(text.begin(), text.end(), letter.LetterBuffer.begin());
    letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(letter.LetterMemo, letter.LetterBuffer.data(), letter.LetterBufferSize);
  }
  std::string Printed() const { return temp.Read("lpt"); }
};

TEST_F(PrintingTest, FormFeedFollowsTheLineFeedThatEndsEachPage) {
  struct Case {
    const char* what;
    int page_length;
    std::string text;
    std::string printed;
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
    std::filesystem::resize_file(dir + "lpt", 0);
    letter.PageLength = c.page_length;
    SetText(c.text);
    PrintLetter(crt, letter);
    EXPECT_EQ(Printed(), c.printed) << c.what;
  }
  EXPECT_TRUE(backend.Sleeps().empty()) << "no message after a good print";
}

TEST_F(PrintingTest, PrinterFailureIsToldOnceOnTheMessageLine) {
  platform::OpenPrinterDevice(letter.Printer, dir + "no-dir/lpt");
  SetText(Lines(1, 3, true));
  PrintLetter(crt, letter);
  ASSERT_EQ(backend.Sleeps().size(), 1u);
  EXPECT_EQ(backend.Sleeps()[0].ms, 2000);
  const std::string row = backend.Sleeps()[0].screen.RowText(1);
  // The temporary directory's long path loses its middle; the reason stays.
  EXPECT_EQ(FitMessageLine("Printer error: cannot open " + dir + "no-dir/lpt: No such file or directory"),
            row.substr(0, row.find_last_not_of(' ') + 1));
}

TEST_F(PrintingTest, SpoolerGetsTheLetterAsOneJob) {
  platform::OpenPrinterDevice(letter.Printer, "");
  letter.Printer.spooler = {"/bin/sh", "-c", "cat >> '" + dir + "spooled'; echo >> '" + dir + "jobs'"};
  SetText(Lines(1, 56, false));
  PrintLetter(crt, letter);
  EXPECT_EQ(temp.Read("jobs"), "\n");  // one job
  EXPECT_EQ(temp.Read("spooled"), Lines(1, 55, true) + kFF + Lines(56, 56, false));
}

// While the spooler has the job the message line says so; Esc gives up a
// spooler that does not return, other keys typed meanwhile are dropped.
TEST_F(PrintingTest, EscGivesUpASpoolerThatDoesNotReturn) {
  platform::OpenPrinterDevice(letter.Printer, "");
  letter.Printer.spooler = {"/bin/sh", "-c", "exec sleep 1000"};
  WatchPrinterWaits(crt, letter.Printer);
  std::string shown;
  const auto watch = letter.Printer.keep_waiting;
  letter.Printer.keep_waiting = [&] {
    shown = crt.screen.RowText(1);
    return watch();
  };
  backend.TypeAhead({'x', ui::kKeyEsc});
  SetText(Lines(1, 3, true));
  PrintLetter(crt, letter);
  EXPECT_EQ(shown.rfind("Printing...  Esc gives up.", 0), 0u) << shown;
  EXPECT_EQ(backend.ScriptLeft(), 0u);
  ASSERT_EQ(backend.Sleeps().size(), 1u);
  const std::string row = backend.Sleeps()[0].screen.RowText(1);
  EXPECT_EQ(row.rfind("Printer error: printing given up", 0), 0u) << row;

  // A spooler that returns: the message goes, the keys typed meanwhile too.
  letter.Printer.spooler = {"/bin/sh", "-c", "sleep 0.3; cat > '" + dir + "spooled'"};
  backend.TypeAhead({'y'});
  PrintLetter(crt, letter);
  EXPECT_EQ(temp.Read("spooled"), Lines(1, 3, true));
  EXPECT_EQ(backend.ScriptLeft(), 0u);
  EXPECT_EQ(backend.Sleeps().size(), 1u) << "no message after a good print";
  EXPECT_EQ(crt.screen.RowText(1), std::string(80, ' '));
}

TEST_F(PrintingTest, SetPageLengthTakesOnly50To66) {
  backend.Script({'4', '9', ui::kKeyEnter,  // too small: bell
                  '6', '7', ui::kKeyEnter,  // too large: bell
                  'x', ui::kKeyEnter,       // a letter empties the field: bell
                  '6', '6', ui::kKeyEnter});
  SetPageLength(crt, shell, letter);
  EXPECT_EQ(letter.PageLength, 66);
  EXPECT_EQ(backend.Bells(), 3);
  const ui::Screen& first = backend.ShownAtWaits().front();
  EXPECT_EQ(first.RowText(9).substr(39, 26).find(" Set Page Length "), 4u) << first.RowText(9);
  EXPECT_EQ(first.RowText(10).substr(42, 18), "Length (50-66): 55");
  EXPECT_EQ(first.At(59, 10).attr, 0x4E);
  EXPECT_EQ(first.At(43, 10).attr, 0x0F);
  // The window is gone afterwards.
  EXPECT_EQ(crt.screen.RowText(10).substr(39, 26), std::string(26, ' '));

  backend.Script({'5', '0', ui::kKeyEsc});
  SetPageLength(crt, shell, letter);
  EXPECT_EQ(letter.PageLength, 66);
}

}  // namespace
