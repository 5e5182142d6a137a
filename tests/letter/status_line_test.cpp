/*
 * Compares the status line with exact 80-column strings, first the text alone, then the row drawn
 * on an in-memory screen. The text cases go straight to StatusLineText. The drawing case sets up a
 * Crt over a MemoryBackend and reads characters and attributes back from its Screen.
 */
#include "letter/status_line.h"

#include <gtest/gtest.h>

#include "ui/memory_backend.h"

namespace {

TEST(StatusLine, FieldsTakeTheirColumns) {
  struct Case {
    StatusInfo Info;
    std::string Name;
    std::string Expected;
  };
  // Names are cut to 12 characters: the first five, a "~" and the last six. CONGRESS.TXT has
  // exactly 12 and stays whole; CONGRESS.TXT1 has 13 and becomes CONGR~S.TXT1.
  const Case cases[] = {
      // An empty letter: the end mark alone leaves 99 per cent free.
      {StatusInfo{}, "/home/ann/INKPO.TMP",
       "Line:1     Col:1    99% Free  Insert   File:   INKPO.TMP    F1:HELP    Unchanged"},
      // A name longer than a PC name is cut in the middle, a blank kept before F1.
      {StatusInfo{12345, 128, 65519, 65521, false, true}, "LETTER-TO-CONGRESS.TXT",
       "Line:12345 Col:128   0% Free  Typeover File:   LETTE~SS.TXT F1:HELP    Changed  "},
      {StatusInfo{}, "CONGRESS.TXT1",
       "Line:1     Col:1    99% Free  Insert   File:   CONGR~S.TXT1 F1:HELP    Unchanged"},
      {StatusInfo{}, "CONGRESS.TXT",
       "Line:1     Col:1    99% Free  Insert   File:   CONGRESS.TXT F1:HELP    Unchanged"},
      {StatusInfo{7, 30, 32760, 65521, true, false}, "a/b/c.txt",
       "Line:7     Col:30   49% Free  Insert   File:   c.txt        F1:HELP    Unchanged"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusLineText(c.Info, c.Name), c.Expected) << c.Name;
  }
}

TEST(StatusLine, ShortFormShowsVersionAndFileOnly) {
  ui::MemoryBackend backend;
  ui::Crt crt;
  ui::InitCrt(crt, backend);
  // Fills the row first, so that a cell DrawStatusLine misses shows up as "#" or attribute 0x07.
  ui::FastWrite(crt, std::string(80, '#'), kStatusRow, 1, 0x07);
  DrawStatusLine(crt, StatusInfo{}, "/tmp/INKPO.TMP", true, 0x1F);
  EXPECT_EQ(crt.Screen.RowText(kStatusRow),
            "V01" + std::string(36, ' ') + "File:   INKPO.TMP    F1:HELP  " + std::string(11, ' '));
  for (uint8_t a : crt.Screen.RowAttrs(kStatusRow)) EXPECT_EQ(a, 0x1F);
}

}  // namespace
