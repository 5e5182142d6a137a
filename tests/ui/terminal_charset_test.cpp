/*
 * Checks the tables that turn PC characters into bytes for a terminal whose locale is not UTF-8,
 * and typed high bytes back into characters. BuildTerminalCharset gets a codeset name and a
 * terminfo line-drawing entry, and its result is read by PC character: the byte to send, and
 * whether the line-drawing set must be on for it. The other tests cover the strings that switch
 * that set, the reverse table for input, and how the codeset is found from the environment. The
 * last one ties these together under a real ISO-8859-1 locale, in a child process so that its
 * environment changes stay there.
 */
#include "ui/terminal_charset.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "scoped_env.h"
#include "temp_dir.h"

namespace ui {
namespace {

// The name glibc gives the codeset of the C and POSIX locales, so these cases stand for a program
// run without any locale set.
constexpr const char* kAscii = "ANSI_X3.4-1968";
constexpr const char* kLatin1 = "ISO-8859-1";

// terminfo's entries as ncurses 6.4 has them.
const TerminalLineDrawing kXterm{"``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B", ""};
// Unlike kXterm this has pairs for arrows, blocks and the board (+ , - . 0 h), so the same PC
// character can come out differently: 0x18 is '-' in the set here, but a plain '^' with kXterm.
const TerminalLineDrawing kScreen{"++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x0e", "\x0f",
                                  "\x1b(B\x1b)0"};
// The Linux console draws its lines with PC bytes above 127.
const TerminalLineDrawing kLinux{"``a\xb1jjkkllmmnnq\xc4ttuuvvwwx\xb3", "\x1b[11m", "\x1b[10m", ""};
// A terminal whose acsc lists double lines (ncurses' extension).
const TerminalLineDrawing kDoubles{"qqxxllRRYYCC", "\x1b(0", "\x1b(B", ""};
// No acsc and no shift strings: every character has to fall back to plain text, such as '-' for
// 0xC4.
const TerminalLineDrawing kNone{};

// Byte and set are compared as one value because the byte alone is ambiguous: 'q' is a letter
// outside the line-drawing set and a horizontal line inside it.
struct Written {
  uint8_t Byte;
  bool LineDrawing;
  friend bool operator==(const Written&, const Written&) = default;
};

// gtest finds this by argument-dependent lookup and uses it in failure messages. The int
// conversion keeps the byte from being printed as a raw character, and std::dec puts the stream
// back to decimal for whatever is printed next.
std::ostream& operator<<(std::ostream& os, const Written& w) {
  return os << "0x" << std::hex << int{w.Byte} << std::dec << (w.LineDrawing ? " in the line-drawing set" : "");
}

// The cases pin an order of preference. The codeset's own character wins (0x9C is 0xA3 in
// Latin-1), then the line-drawing set, then a plain ASCII likeness, then '?'. Within the set a
// double line is tried as itself before a single one: 0xCD gives 'R' with kDoubles, 'q' with
// kXterm, and '=' outside the set with kNone.
TEST(TerminalCharset, EachPcCharacterIsWrittenAsTheTerminalCanShowIt) {
  struct Case {
    const char* What;
    const char* Codeset;
    const TerminalLineDrawing* Lines;
    uint8_t Ch;
    Written Want;
  };
  const Case cases[] = {
      {"ASCII letter", kAscii, &kXterm, 'A', {'A', false}},
      {"blank 0x00", kAscii, &kXterm, 0x00, {' ', false}},
      {"no-break space", kLatin1, &kXterm, 0xFF, {' ', false}},
      {"e acute without its accent", kAscii, &kXterm, 0x82, {'e', false}},
      {"capital U umlaut without it", kAscii, &kXterm, 0x9A, {'U', false}},
      {"n tilde without it", kAscii, &kXterm, 0xA4, {'n', false}},
      {"sharp s, no plain form", kAscii, &kXterm, 0xE1, {'?', false}},
      {"one half, no plain form", kAscii, &kXterm, 0xAB, {'?', false}},
      {"single line", kAscii, &kXterm, 0xC4, {'q', true}},
      {"single corner", kAscii, &kXterm, 0xDA, {'l', true}},
      {"double line as a single one", kAscii, &kXterm, 0xCD, {'q', true}},
      {"double corner as a single one", kAscii, &kXterm, 0xC9, {'l', true}},
      {"mixed tee as a single one", kAscii, &kXterm, 0xB5, {'u', true}},
      {"light shade as the checkerboard", kAscii, &kXterm, 0xB0, {'a', true}},
      {"diamond", kAscii, &kXterm, 0x04, {'`', true}},
      {"degree", kAscii, &kXterm, 0xF8, {'f', true}},
      {"pound sign", kAscii, &kXterm, 0x9C, {'}', true}},
      {"full block: xterm's acsc has none", kAscii, &kXterm, 0xDB, {'#', false}},
      {"up arrow: xterm's acsc has none", kAscii, &kXterm, 0x18, {'^', false}},
      {"right arrow: xterm's acsc has none", kAscii, &kXterm, 0x1A, {'>', false}},
      {"triangle down: xterm's acsc has none", kAscii, &kXterm, 0x1F, {'v', false}},
      {"up arrow in screen's acsc", kAscii, &kScreen, 0x18, {'-', true}},
      {"full block in screen's acsc", kAscii, &kScreen, 0xDB, {'0', true}},
      {"light shade as screen's board", kAscii, &kScreen, 0xB0, {'h', true}},
      {"double line where acsc has it", kAscii, &kDoubles, 0xCD, {'R', true}},
      {"double corner where acsc has it", kAscii, &kDoubles, 0xC9, {'C', true}},
      {"double corner it lacks", kAscii, &kDoubles, 0xBB, {'+', false}},
      {"no acsc: line", kAscii, &kNone, 0xC4, {'-', false}},
      {"no acsc: double line", kAscii, &kNone, 0xCD, {'=', false}},
      {"no acsc: vertical", kAscii, &kNone, 0xBA, {'|', false}},
      {"no acsc: corner", kAscii, &kNone, 0xD9, {'+', false}},
      {"no acsc: shade", kAscii, &kNone, 0xB2, {'#', false}},
      {"no acsc: left arrow", kAscii, &kNone, 0x1B, {'<', false}},
      {"console acsc above 127: not used", kAscii, &kLinux, 0xC4, {'-', false}},
      {"console acsc in ASCII: used", kAscii, &kLinux, 0xDA, {'l', true}},
      {"Latin-1 e acute", kLatin1, &kXterm, 0x82, {0xE9, false}},
      {"Latin-1 u umlaut", kLatin1, &kXterm, 0x81, {0xFC, false}},
      {"Latin-1 n tilde", kLatin1, &kXterm, 0xA4, {0xF1, false}},
      {"Latin-1 pound, its own rather than the line-drawing one", kLatin1, &kXterm, 0x9C, {0xA3, false}},
      {"Latin-1 one half", kLatin1, &kXterm, 0xAB, {0xBD, false}},
      {"Latin-1 degree", kLatin1, &kXterm, 0xF8, {0xB0, false}},
      {"Latin-1 sharp s", kLatin1, &kXterm, 0xE1, {0xDF, false}},
      {"Latin-1 lacks alpha", kLatin1, &kXterm, 0xE0, {'?', false}},
      {"Latin-1 line", kLatin1, &kXterm, 0xC4, {'q', true}},
      {"Latin-9 e acute", "ISO-8859-15", &kXterm, 0x82, {0xE9, false}},
      {"Latin-9 lacks one half", "ISO-8859-15", &kXterm, 0xAB, {'?', false}},
      {"EUC-JP counts as ASCII", "EUC-JP", &kXterm, 0x82, {'e', false}},
      {"EUC-JP lines", "EUC-JP", &kXterm, 0xB3, {'x', true}},
      {"a codeset iconv does not know", "NO-SUCH-SET", &kXterm, 0x82, {'e', false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TerminalCharset charset = BuildTerminalCharset(c.Codeset, *c.Lines);
    // Both tables are indexed by the PC character itself, so a case fails if either the byte or
    // its set is wrong.
    EXPECT_EQ((Written{charset.Bytes[c.Ch], charset.LineDrawing[c.Ch]}), c.Want);
  }
}

// Sweeps all 256 PC characters, where the table above only samples them: a control byte sent as
// text would move the cursor or start an escape sequence.
TEST(TerminalCharset, NothingButWhatTheTerminalShowsIsWritten) {
  struct Case {
    const char* Codeset;
    const TerminalLineDrawing* Lines;
    bool HighBytes;  // the set's own bytes above 127 may be written
  };
  for (const Case& c : {Case{kAscii, &kXterm, false}, Case{kAscii, &kLinux, false}, Case{kAscii, &kNone, false},
                        Case{"EUC-JP", &kScreen, false}, Case{kLatin1, &kScreen, true}}) {
    SCOPED_TRACE(std::string(c.Codeset) + " " + c.Lines->Acsc);
    const TerminalCharset charset = BuildTerminalCharset(c.Codeset, *c.Lines);
    // An int counter, since a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int ch = 0; ch < 256; ++ch) {
      const uint8_t b = charset.Bytes[static_cast<size_t>(ch)];
      // 0x7F is DEL and 0x80 to 0x9F are C1 controls, so both stay out even for Latin-1. With
      // HighBytes false, kLinux's 0xC4 fails here if it is ever copied from acsc.
      const bool printable = (b >= 0x20 && b < 0x7F) || (c.HighBytes && b >= 0xA0);
      EXPECT_TRUE(printable) << "PC character " << ch << " as byte " << int{b};
    }
  }
}

// The three strings are passed on for a usable entry; without a way both in and out, the set is
// given up and the characters fall back to ASCII.
TEST(TerminalCharset, TheShiftStringsComeOnlyWithLinesToDraw) {
  const TerminalCharset screen = BuildTerminalCharset(kAscii, kScreen);
  EXPECT_EQ(screen.EnterLineDrawing, "\x0e");
  EXPECT_EQ(screen.ExitLineDrawing, "\x0f");
  EXPECT_EQ(screen.EnableLineDrawing, "\x1b(B\x1b)0");
  EXPECT_TRUE(screen.UsesLineDrawing());
  // smacs without rmacs could never be left.
  const TerminalCharset half = BuildTerminalCharset(kAscii, TerminalLineDrawing{kXterm.Acsc, "\x1b(0", "", ""});
  EXPECT_FALSE(half.UsesLineDrawing());
  EXPECT_EQ(half.Bytes[0xC4], '-');
  EXPECT_FALSE(BuildTerminalCharset(kAscii, kNone).UsesLineDrawing());
  // vt220's terminfo pads its shifts; the padding is no text to write.
  const TerminalCharset vt220 = BuildTerminalCharset(
      kAscii,
      TerminalLineDrawing{"``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0$<2>", "\x1b(B$<4>", "\x1b)0"});
  EXPECT_EQ(vt220.EnterLineDrawing, "\x1b(0");
  EXPECT_EQ(vt220.ExitLineDrawing, "\x1b(B");
}

// A terminfo delay is "$<", a number with an optional fraction and flags, and ">". Anything that
// does not fit this form is ordinary text and must survive, including a lone '$' just before a
// real delay.
TEST(TerminalCharset, PaddingIsTakenOutOfTerminfoStrings) {
  struct Case {
    const char* In;
    const char* Out;
  };
  const Case cases[] = {
      {"\x1b(0$<2>", "\x1b(0"},
      {"$<5*/>\x1b[H$<1.5>", "\x1b[H"},
      {"a$<>b", "a$<>b"},  // no delay: kept
      {"a$<2", "a$<2"},
      {"$$<3>x", "$x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutPadding(c.In), c.Out) << c.In;
}

// Zero means that the byte is no character by itself. That holds for bytes outside ASCII, for lead
// bytes of multibyte sets such as 0xA4 in EUC-JP, and for a codeset iconv cannot open. 0xA4 as the
// euro sign shows that Latin-9 is not read as Latin-1.
TEST(TerminalCharset, TypedBytesAreReadInTheCodeset) {
  struct Case {
    const char* Codeset;
    uint8_t Byte;
    char32_t Want;
  };
  const Case cases[] = {
      {kLatin1, 0xE9, U'é'},       {kLatin1, 0xFC, U'ü'},  {kLatin1, 0xA0, 0x00A0},
      {kLatin1, 0x85, 0},  // C1 control codes are no text
      {"ISO-8859-15", 0xA4, U'€'}, {"KOI8-R", 0xC1, U'а'}, {kAscii, 0xE9, 0},
      {"EUC-JP", 0xA4, 0},         {"UTF-8", 0xC3, 0},     {"NO-SUCH-SET", 0xE9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Codeset) + " byte " + std::to_string(c.Byte));
    // The table starts at byte 0x80, so 0xE9 is entry 0x69. The subtraction is unsigned: a case
    // with a byte below 0x80 would wrap to a huge index.
    EXPECT_EQ(static_cast<uint32_t>(BuildHighByteChars(c.Codeset)[c.Byte - 0x80u]), static_cast<uint32_t>(c.Want));
  }
  EXPECT_TRUE(IsSingleByteCodeset(kLatin1));
  EXPECT_TRUE(IsSingleByteCodeset(kAscii));
  EXPECT_FALSE(IsSingleByteCodeset("EUC-JP"));
  EXPECT_FALSE(IsSingleByteCodeset("GB18030"));
  EXPECT_FALSE(IsSingleByteCodeset("UTF-8"));
}

TEST(TerminalCharset, TheCodesetComesFromTheEnvironmentsLocale) {
  struct Case {
    std::optional<std::string> LcAll, Lang;
    bool Utf8;
  };
  const Case cases[] = {
      {"C", std::nullopt, false},
      {"POSIX", "C.UTF-8", false},  // LC_ALL first
      {"C.UTF-8", std::nullopt, true},
      {std::nullopt, "C.UTF-8", true},
      {std::nullopt, std::nullopt, false},
      // Not installed: by its name, UTF-8 or else C.
      {"xx_YY.UTF-8", std::nullopt, true},
      {"xx_YY.utf8@euro", std::nullopt, true},
      {"xx_YY.ISO-8859-1", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.LcAll.value_or("-") + " " + c.Lang.value_or("-"));
    testing_support::ScopedEnv lc_all("LC_ALL", c.LcAll);
    // LC_CTYPE ranks between LC_ALL and LANG, so a value from the machine running the test would
    // otherwise override the LANG cases.
    testing_support::ScopedEnv lc_ctype("LC_CTYPE", std::nullopt);
    testing_support::ScopedEnv lang("LANG", c.Lang);
    const std::string codeset = EnvironmentCodeset();
    EXPECT_EQ(IsUtf8Codeset(codeset), c.Utf8) << codeset;
    // Whatever is not UTF-8 here must be a codeset whose bytes can be mapped one by one, also when
    // an uninstalled locale falls back to C.
    if (!c.Utf8) {
      EXPECT_TRUE(IsSingleByteCodeset(codeset)) << codeset;
    }
  }
}

// An installed Latin-1 locale, where the machine has one.
// What an ISO-8859-1 locale gives, worked out in a child process: glibc
// keeps a little memory for each newlocale under LOCPATH, which the leak
// checker would report at the end of the test program.
int Latin1LetterCheck(const std::string& locpath) {
  // The result is 0 for right letters, 1 for wrong ones, 2 when no such locale is found, and -1
  // when the child could not be started or did not exit normally.
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Set after the fork, so the parent's environment is untouched. An empty path leaves the
    // system's own locale directories in use.
    if (!locpath.empty()) setenv("LOCPATH", locpath.c_str(), 1);
    for (const char* name : {"en_US.ISO-8859-1", "en_US", "de_DE.ISO-8859-1", "de_DE", "fr_FR.ISO-8859-1"}) {
      setenv("LC_ALL", name, 1);
      const std::string codeset = EnvironmentCodeset();
      // The name alone proves nothing: a locale that is not installed yields another codeset, and
      // a bare "en_US" may be something else. Only the codeset found decides, and the first match
      // ends the child.
      if (codeset != "ISO-8859-1") continue;
      const TerminalCharset charset = BuildTerminalCharset(codeset, kXterm);
      // Checks both directions: PC character 0x82 is written as 0xE9, and a typed 0xE9 is read as
      // U+00E9.
      const bool right = charset.Bytes[0x82] == 0xE9 && BuildHighByteChars(codeset)[0xE9 - 0x80] == U'\u00e9';
      _exit(right ? 0 : 1);  // no exit handlers: the leak checker stays out of it
    }
    _exit(2);  // no such locale
  }
  int status = 0;
  // A child killed by a signal counts as -1, not 2, so a crash fails the test instead of skipping
  // it.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(TerminalCharset, ALatin1LocaleGivesItsOwnLetters) {
  // An installed ISO-8859-1 locale, or else one made for the test where
  // glibc's locale sources are there (Debian's locales package).
  int result = Latin1LetterCheck("");
  if (result == 2) {
    // The directory belongs to this block, so the second check has to run inside it while the
    // locale is still there. The name built is the first one the child tries.
    testing_support::TempDir made{"inkpost-latin1-locale"};
    const std::string command =
        "localedef -i en_US -f ISO-8859-1 '" + made.Path() + "en_US.ISO-8859-1' >/dev/null 2>&1";
    // If localedef is absent or fails, result stays 2 and the test is skipped below.
    if (std::system(command.c_str()) == 0) result = Latin1LetterCheck(made.Path());
  }
  // Only 2 skips; 1 and -1 go on to the comparison and fail there.
  if (result == 2) GTEST_SKIP() << "no ISO-8859-1 locale installed, and localedef could not make one (locales)";
  EXPECT_EQ(result, 0) << "e acute is not written as 0xE9, or 0xE9 is not read as it";
}

}  // namespace
}  // namespace ui
