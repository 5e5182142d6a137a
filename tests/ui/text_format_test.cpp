#include "ui/text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

std::string TextPart(const std::string& text) { return text.substr(0, text.find('\x1a')); }

TEST(TextFormat, FilesReadAsPcTextAndWrittenBack) {
  struct Case {
    const char* What;
    std::string File;
    std::string Pc;  // the PC text, with what follows a 26 as it was
    TextFileFormat Format;
    std::string Saved;  // "" : the file itself
    size_t Plained = 0;
  };
  const TextFileFormat pc_open{.EndMark = false};
  const TextFileFormat utf8_crlf{.Utf8 = true, .EndMark = false};
  const TextFileFormat utf8_lf_marked{.Utf8 = true, .LfEnds = true, .EndMark = true, .FinalNewline = true};
  const TextFileFormat pc_lf{.LfEnds = true, .EndMark = false, .FinalNewline = true};
  const TextFileFormat utf8_lf_open{.Utf8 = true, .LfEnds = true, .EndMark = false};
  const Case cases[] = {
      {"PC, CR LF and end mark", "Dear Senator,\r\nthank you.\r\n\x1a", "Dear Senator,\r\nthank you.\r\n\x1a",
       kPcFormat, ""},
      {"PC without end mark", "Dear Senator,\r\ncaf\x82", "Dear Senator,\r\ncaf\x82", pc_open, ""},
      {"UTF-8 with LF", "M\xC3\xBCller caf\xC3\xA9\n\xE2\x94\x8C\xE2\x94\x80\n", "M\x81ller caf\x82\r\n\xDA\xC4",
       kUnixFormat, ""},
      {"ASCII with LF, UTF-8 for what is typed later", "Dear Senator,\nthank you.\n", "Dear Senator,\r\nthank you.",
       kUnixFormat, ""},
      {"UTF-8 with CR LF", "M\xC3\xBCller\r\ncaf\xC3\xA9\r\n", "M\x81ller\r\ncaf\x82\r\n", utf8_crlf, ""},
      {"UTF-8 with an end mark", "caf\xC3\xA9\n\x1a", "caf\x82\x1a", utf8_lf_marked, ""},
      {"UTF-8 with a byte order mark",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\r\n",
       "caf\x82\r\n",
       {.Utf8 = true, .EndMark = false, .ByteOrderMark = true},
       ""},
      {"typographic marks made plain",
       "It\xE2\x80\x99s \xE2\x80\x9C"
       "fine\xE2\x80\x9D \xE2\x80\x94 ok\xE2\x80\xA6\xC2\xA0\n",
       "It's \"fine\" -- ok... ", kUnixFormat, "It's \"fine\" -- ok... \n", 6},
      {"not UTF-8: Latin-1 read as PC", "caf\xE9 cr\xE8me\r\n", "caf\xE9 cr\xE8me\r\n", pc_open, ""},
      {"PC with LF ends",
       "caf\x82\nna\xA4"
       "a\n",
       "caf\x82\r\nna\xA4"
       "a",
       pc_lf, ""},
      // An empty file is a new letter (the letter's own choice); as a file
      // it is one line with no end mark, as a one-line UTF-8 letter is saved.
      {"empty", "", "", kUnixFormat, ""},
      {"tabs and form feeds in UTF-8", "Name:\tM\xC3\xBCller\n\x0cPage 2\n", "Name:\tM\x81ller\r\n\x0cPage 2",
       kUnixFormat, ""},
      {"tabs and form feeds in PC text", "a\tb\r\n\x0c\r\n\x1a", "a\tb\r\n\x0c\r\n\x1a", kPcFormat, ""},
      {"a lone LF among CR LF stays a byte", "a\r\nb\nc", "a\r\nb\nc", pc_open, ""},
      {"a lone CR among LF stays a byte", "a\rb\nc\n", "a\rb\r\nc", kUnixFormat, ""},
      {"DEL in ASCII with LF", "a\x7f\n", "a\x7f", kUnixFormat, ""},
      {"one line without a line end or end mark, as UTF-8 saved it", "hello", "hello", utf8_lf_open, ""},
      {"one line with an end mark, as the PC format saves it", "hello\x1a", "hello\x1a", kPcFormat, ""},
      {"one line of PC text without an end mark", "caf\x82", "caf\x82", pc_open, ""},
      {"what follows the end mark is dropped",
       "kept\r\n\x1a"
       "caf\xC3\xA9\n",
       "kept\r\n\x1a"
       "caf\xC3\xA9\n",
       kPcFormat, "kept\r\n\x1a"},
  };
  for (const Case& c : cases) {
    const DecodedText d = DecodeTextFile(c.File);
    EXPECT_EQ(d.Lacking, 0u) << c.What;
    EXPECT_EQ(d.Text, c.Pc) << c.What;
    EXPECT_EQ(d.Format, c.Format) << c.What;
    EXPECT_EQ(d.Plained, c.Plained) << c.What;
    EXPECT_EQ(DetectTextFormat(c.File), c.Format) << c.What;
    EXPECT_EQ(EncodeTextFile(TextPart(d.Text), d.Format), c.Saved.empty() ? c.File : c.Saved) << c.What;
  }
}

// With LF ends, the LF after the last line ends that line: the editor shows
// no empty line after it, and a save puts it back. Each file comes back
// byte for byte, a file of one LF too.
TEST(TextFormat, TheFinalNewlineOfAnLfFileIsTheEndOfItsLastLine) {
  struct Case {
    std::string File;
    std::string Pc;  // the editor's text
    bool Final;
  };
  const Case cases[] = {
      {"", "", true},  // what is typed in gets the final newline
      {"\n", "\r\n", false},
      {"a", "a", false},
      {"a\n", "a", true},
      {"a\n\n", "a\r\n", true},
      {"\n\n", "\r\n", true},
      {"a\nb", "a\r\nb", false},
      {"caf\xC3\xA9\n", "caf\x82", true},
      {"caf\x82\nb\n", "caf\x82\r\nb", true},  // PC text with LF ends
      {"\xEF\xBB\xBF"
       "a\n",
       "a", true},
      {"\xEF\xBB\xBF\n", "\r\n", false},
      {"a\n\x1a", "a\x1a", true},
      {"\n\x1a", "\r\n\x1a", false},
  };
  for (const Case& c : cases) {
    const DecodedText d = DecodeTextFile(c.File);
    EXPECT_TRUE(d.Format.LfEnds) << c.File;
    EXPECT_EQ(d.Text, c.Pc) << c.File;
    EXPECT_EQ(d.Format.FinalNewline, c.Final) << c.File;
    EXPECT_EQ(DetectTextFormat(c.File).FinalNewline, c.Final) << c.File;
    EXPECT_EQ(EncodeTextFile(TextPart(d.Text), d.Format), c.File) << c.File;
    // Read again in its own format, as after Place in letter.
    const DecodedText again = DecodeTextFile(c.File, d.Format);
    EXPECT_EQ(again.Text, c.Pc) << c.File;
    EXPECT_EQ(again.Format, d.Format) << c.File;
  }
  // Lines typed into a new UTF-8 letter end in LF, the last one too; an
  // empty one stays empty.
  EXPECT_EQ(EncodeTextFile("Dear Sir,\r\nZo\x89", kUnixFormat), "Dear Sir,\nZo\xC3\xAB\n");
  EXPECT_EQ(EncodeTextFile("", kUnixFormat), "");
  // Read in a format without it, the last LF stays a line end.
  const DecodedText open = DecodeTextFile("a\n", TextFileFormat{.Utf8 = true, .LfEnds = true, .EndMark = false});
  EXPECT_EQ(open.Text, "a\r\n");
  EXPECT_FALSE(open.Format.FinalNewline);
  // CR LF files keep every line end in the editor.
  for (const std::string file : {"a\r\n\x1a", "caf\xC3\xA9\r\n", "a\r\n"}) {
    const DecodedText d = DecodeTextFile(file);
    EXPECT_FALSE(d.Format.FinalNewline) << file;
    EXPECT_TRUE(TextPart(d.Text).ends_with("\r\n")) << file;
    EXPECT_EQ(EncodeTextFile(TextPart(d.Text), d.Format), file) << file;
  }
}

// The PC format's text ends at its first 26, the rest never loaded nor
// saved; a Linux file would lose what follows it: refused, where the 26 is.
TEST(TextFormat, TextAfterTheEndMarkOfALinuxFileIsRefused) {
  struct Case {
    const char* What;
    std::string File;
    size_t Line, Column;
  };
  const Case cases[] = {
      {"UTF-8 with LF",
       "Dear Sir,\nthanks\n\x1a"
       "and more\n",
       3, 1},
      {"UTF-8 with CR LF",
       "caf\xC3\xA9 ok\x1a"
       "!\r\n",
       1, 8},
      {"ASCII with LF", "a\nbc\x1a\n", 2, 3},
      {"PC text with LF ends",
       "caf\x82\nx\x1a"
       "y",
       2, 2},
      {"two end marks", "caf\xC3\xA9\n\x1a\x1a", 2, 1},
      {"after a byte order mark",
       "\xEF\xBB\xBF"
       "\xC3\xA9\x1a"
       "x",
       1, 2},
  };
  for (const Case& c : cases) {
    const DecodedText d = DecodeTextFile(c.File);
    EXPECT_TRUE(d.TextAfterEnd) << c.What;
    EXPECT_EQ(d.Lacking, 0u) << c.What;
    EXPECT_EQ(d.Line, c.Line) << c.What;
    EXPECT_EQ(d.Column, c.Column) << c.What;
    EXPECT_TRUE(d.Text.empty()) << c.What;
    EXPECT_TRUE(DecodeTextFile(c.File, DetectTextFormat(c.File)).TextAfterEnd) << c.What;
  }
  // A character the PC set lacks comes first in the file, and is told first.
  const DecodedText both = DecodeTextFile(
      "\xD0\x96\n\x1a"
      "x");
  EXPECT_EQ(both.Lacking, 0x0416u);
  EXPECT_FALSE(both.TextAfterEnd);
  // The PC format keeps its rule, and one end mark at the end is no text.
  EXPECT_FALSE(DecodeTextFile("Dear\r\n\x1a"
                              "old\r\n")
                   .TextAfterEnd);
  EXPECT_FALSE(DecodeTextFile("one line\x1a"
                              "caf\xC3\xA9\n")
                   .TextAfterEnd);
  EXPECT_FALSE(DecodeTextFile("caf\xC3\xA9\n\x1a").TextAfterEnd);
}

TEST(TextFormat, UtF8TheTextCannotHoldIsRefusedWithItsLineAndColumn) {
  struct Case {
    const char* What;
    std::string File;
    char32_t Lacking;
    size_t Line, Column;
  };
  const Case cases[] = {
      {"Cyrillic", "Dear Sir,\n\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n", 0x041C, 2, 1},
      {"columns in characters, a tab one", "\xC3\xA9\t\xC3\xA9x\xD0\x96\r\n", 0x0416, 1, 5},
      {"the third line of CR LF text", "a\r\nb\r\nxy\xD0\x96", 0x0416, 3, 3},
      {"a character outside the BMP", "ok\n\xF0\x9F\x98\x80\n", 0x1F600, 2, 1},
      {"the house sign, 127 of the PC set", "caf\xC3\xA9 \xE2\x8C\x82\n", 0x2302, 1, 6},
      {"a C1 control code", "\xC2\x85\n", 0x85, 1, 1},
  };
  for (const Case& c : cases) {
    const DecodedText d = DecodeTextFile(c.File);
    EXPECT_EQ(d.Lacking, c.Lacking) << c.What;
    EXPECT_EQ(d.Line, c.Line) << c.What;
    EXPECT_EQ(d.Column, c.Column) << c.What;
    EXPECT_TRUE(d.Text.empty()) << c.What;
  }
}

TEST(TextFormat, PcTextSavedAsUtf8KeepsControlBytesAndAsciiAsTheyAre) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != 26 && b != '\r') all += static_cast<char>(b);
  const std::string utf8 = EncodeTextFile(all, kUnixFormat);
  // Every byte but 255, which shows as a blank but is the no-break space,
  // comes back as it was.
  const DecodedText back = DecodeTextFile(utf8);
  std::string expected = all;
  expected.replace(expected.find('\xFF'), 1, " ");
  size_t lf = 0;
  while ((lf = expected.find('\n', lf)) != std::string::npos) {
    expected.insert(lf, "\r");
    lf += 2;
  }
  EXPECT_EQ(back.Lacking, 0u);
  EXPECT_EQ(back.Text, expected);
  EXPECT_EQ(back.Plained, 1u);
  EXPECT_EQ(utf8.substr(0, 31), all.substr(0, 31));
  EXPECT_NE(utf8.find("\xC2\xA0"), std::string::npos);
  EXPECT_EQ(EncodeTextFile("a\r\nb", kPcFormat), "a\r\nb\x1a");
}

// A letter saved in either format is read back in that format, so that
// what is typed into it next is saved the same way (one line included).
TEST(TextFormat, ALetterSavedInEitherFormatIsReadBackInIt) {
  for (const std::string text : {"", "Dear Sir", "caf\x82", "a\r\nb", "caf\x82\r\nok\r\n"}) {
    for (const TextFileFormat& format : {kPcFormat, kUnixFormat}) {
      const std::string file = EncodeTextFile(text, format);
      EXPECT_EQ(DetectTextFormat(file), format) << text << (format.Utf8 ? " in UTF-8" : " in PC");
      EXPECT_EQ(TextPart(DecodeTextFile(file).Text), text);
    }
  }
}

TEST(TextFormat, TheLettersOwnFormatReadsItsFileAsItWasWritten) {
  // PC text that happens to be valid UTF-8 stays PC text in a PC letter.
  const std::string pc = "\xC3\xA9\r\n";
  EXPECT_TRUE(DetectTextFormat(pc).Utf8);
  const DecodedText as_pc = DecodeTextFile(pc, kPcFormat);
  EXPECT_EQ(as_pc.Text, pc);
  EXPECT_FALSE(as_pc.Format.EndMark);
  // ASCII read in a UTF-8 letter's format; what is no UTF-8 is refused.
  EXPECT_EQ(DecodeTextFile("a\r\n", TextFileFormat{.Utf8 = true}).Text, "a\r\n");
  const DecodedText broken = DecodeTextFile("ab\xFF", kUnixFormat);
  EXPECT_EQ(broken.Lacking, 0xFFFDu);
  EXPECT_EQ(broken.Column, 3u);
}

}  // namespace
}  // namespace ui
