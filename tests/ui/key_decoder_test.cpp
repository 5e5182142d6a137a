#include "ui/key_decoder.h"

#include <gtest/gtest.h>

#include "ui/escaped_bytes.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ui/keys.h"

namespace ui {
namespace {

std::string Esc(const std::string& rest) { return "\x1b" + rest; }

// Decodes what pending holds, as a backend would: until the decoder wants
// more; with timed_out, until nothing is left.
void Drain(KeyDecoder& decoder, std::string& pending, bool timed_out, std::vector<InputEvent>& events) {
  for (;;) {
    DecodeResult r = DecodeInput(decoder, pending, timed_out);
    if (r.Status == DecodeStatus::NeedMore) {
      ASSERT_FALSE(timed_out && !pending.empty()) << "NeedMore after the timeout: " << EscapedBytes(pending);
      return;
    }
    ASSERT_GE(r.Consumed, 1u) << EscapedBytes(pending);
    ASSERT_LE(r.Consumed, pending.size()) << EscapedBytes(pending);
    pending.erase(0, r.Consumed);
    if (r.Status != DecodeStatus::Key) continue;
    events.push_back(r.Event);
    for (uint8_t i = 0; i < r.MoreCount; ++i) events.push_back(InputEvent{r.MoreKeys[i], 0, 0});
  }
}

// Feeds the bytes in chunks of the given size (0: all at once), then lets
// the Esc timeout pass if asked.
std::vector<InputEvent> DecodeEvents(const std::string& bytes, bool timed_out, size_t chunk = 0) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  std::string pending;
  size_t step = chunk ? chunk : bytes.size();
  for (size_t i = 0; i < bytes.size(); i += step) {
    pending += bytes.substr(i, step);
    Drain(decoder, pending, false, events);
  }
  if (timed_out) Drain(decoder, pending, true, events);
  return events;
}

std::vector<KeyCode> Keys(const std::vector<InputEvent>& events) {
  std::vector<KeyCode> keys;
  for (const InputEvent& e : events) keys.push_back(e.Key);
  return keys;
}

std::vector<KeyCode> DecodeKeys(const std::string& bytes, bool timed_out = true, size_t chunk = 0) {
  return Keys(DecodeEvents(bytes, timed_out, chunk));
}

struct KeyCase {
  std::string Bytes;
  std::vector<KeyCode> Keys;
  bool TimedOut = false;  // the Esc timeout passes after the bytes
};

// Every key the program reads, in the forms terminals send it. Each is also
// fed one byte at a time, which must give the same keys.
const std::vector<KeyCase>& KeyCases() {
  static const std::vector<KeyCase> cases = {
      // Characters and control keys.
      {"a", {0x1E61}},
      {"Z", {0x2C5A}},
      {"7", {0x0837}},
      {" ", {kKeySpace}},
      {"~", {0x297E}},
      {"\r", {kKeyEnter}},
      {"\t", {kKeyTab}},
      {"\x7f", {kKeyBackspace}},
      {"\x08", {0x2308}},
      {"\x01", {CtrlKey('a')}},
      {"\x03", {CtrlKey('c')}},
      {"\x11", {CtrlKey('q')}},
      {"\x13", {CtrlKey('s')}},
      {"\x1a", {0x2C1A}},
      {"\n", {0x240A}},
      {std::string(1, '\0'), {0x0300}},
      {"\x1c", {0x2B1C}},
      {Esc(""), {kKeyEsc}, true},
      // Function keys: xterm, rxvt and the Linux console.
      {Esc("OP"), {kKeyF1}},
      {Esc("OQ"), {kKeyF2}},
      {Esc("OR"), {kKeyF3}},
      {Esc("OS"), {kKeyF4}},
      {Esc("[11~"), {kKeyF1}},
      {Esc("[12~"), {kKeyF2}},
      {Esc("[[A"), {kKeyF1}},
      {Esc("[[E"), {kKeyF5}},
      {Esc("[15~"), {kKeyF5}},
      {Esc("[17~"), {kKeyF6}},
      {Esc("[18~"), {kKeyF7}},
      {Esc("[19~"), {kKeyF8}},
      {Esc("[20~"), {kKeyF9}},
      {Esc("[21~"), {kKeyF10}},
      {Esc("[23~"), {kKeyF11}},
      {Esc("[24~"), {kKeyF12}},
      {Esc("[1;2P"), {kKeyShiftF1}},
      {Esc("[15;2~"), {0x5800}},
      {Esc("[25~"), {0x5600}},  // rxvt and console Shift-F3
      {Esc("[34~"), {0x5D00}},  // Shift-F10
      {Esc("[1;5P"), {kKeyCtrlF1}},
      {Esc("[1;5Q"), {kKeyCtrlF2}},
      {Esc("[12^"), {kKeyCtrlF2}},  // rxvt
      {Esc("O5Q"), {kKeyCtrlF2}},   // old xterm
      {Esc("[21;5~"), {0x6700}},
      {Esc("[1;3P"), {kKeyAltF1}},
      {Esc("[1;9P"), {kKeyAltF1}},  // Meta
      {Esc("[21;3~"), {0x7100}},
      {Esc("[23;5~"), {0x8900}},
      // Editing keys.
      {Esc("[2~"), {kKeyIns}},
      {Esc("[3~"), {kKeyDel}},
      {Esc("[1~"), {kKeyHome}},
      {Esc("[4~"), {kKeyEnd}},
      {Esc("[7~"), {kKeyHome}},
      {Esc("[8~"), {kKeyEnd}},
      {Esc("[H"), {kKeyHome}},
      {Esc("[F"), {kKeyEnd}},
      {Esc("OH"), {kKeyHome}},
      {Esc("OF"), {kKeyEnd}},
      {Esc("[5~"), {kKeyPgUp}},
      {Esc("[6~"), {kKeyPgDn}},
      {Esc("[3;5~"), {0x9300}},
      {Esc("[2$"), {kKeyIns}},  // rxvt Shift-Ins
      // Cursor keys, normal and application mode, and with modifiers.
      {Esc("[A"), {kKeyUp}},
      {Esc("[B"), {kKeyDown}},
      {Esc("[C"), {kKeyRight}},
      {Esc("[D"), {kKeyLeft}},
      {Esc("OA"), {kKeyUp}},
      {Esc("OB"), {kKeyDown}},
      {Esc("OC"), {kKeyRight}},
      {Esc("OD"), {kKeyLeft}},
      {Esc("[1;2A"), {kKeyUp}},
      {Esc("[a"), {kKeyUp}},  // rxvt Shift-Up
      {Esc("[1;5D"), {kKeyCtrlLeft}},
      {Esc("[1;5C"), {kKeyCtrlRight}},
      {Esc("Od"), {kKeyCtrlLeft}},  // rxvt
      {Esc("Oc"), {kKeyCtrlRight}},
      {Esc("[1;5A"), {0x8D00}},
      {Esc("[1;5B"), {0x9100}},
      {Esc("[1;3D"), {0x9B00}},
      {Esc("[1;5H"), {kKeyCtrlHome}},
      {Esc("[7^"), {kKeyCtrlHome}},
      {Esc("[1;5F"), {kKeyCtrlEnd}},
      {Esc("[8^"), {kKeyCtrlEnd}},
      {Esc("[5;5~"), {kKeyCtrlPgUp}},
      {Esc("[5^"), {kKeyCtrlPgUp}},
      {Esc("[6;5~"), {kKeyCtrlPgDn}},
      {Esc("[6^"), {kKeyCtrlPgDn}},
      {Esc("[Z"), {kKeyShiftTab}},
      // Keypad in application mode.
      {Esc("OM"), {kKeyEnter}},
      {Esc("Ok"), {CharKey('+')}},
      {Esc("Oq"), {CharKey('1')}},
      // Alt with a character: Esc and the character in one read.
      {Esc("a"), {kKeyAltA}},
      {Esc("A"), {kKeyAltA}},
      {Esc("s"), {kKeyAltS}},
      {Esc("l"), {kKeyAltL}},
      {Esc("q"), {kKeyAltQ}},
      {Esc("r"), {kKeyAltR}},
      {Esc("1"), {0x7800}},
      {Esc("0"), {0x8100}},
      {Esc("="), {0x8300}},
      {Esc(";"), {0x2700}},
      {Esc("["), {0x1A00}, true},
      {Esc("O"), {0x1800}, true},
      {Esc("\r"), {0x1C00}},
      {Esc("\x7f"), {0x0E00}},
      // Keys reported with their code point (CSI u, modifyOtherKeys).
      {Esc("[127;5u"), {kKeyCtrlBackspace}},
      {Esc("[8;5u"), {kKeyCtrlBackspace}},
      {Esc("[13;5u"), {0x1C0A}},
      {Esc("[13;3u"), {0x1C00}},
      {Esc("[9;5u"), {0x9400}},
      {Esc("[9;2u"), {kKeyShiftTab}},
      {Esc("[97;5u"), {CtrlKey('a')}},
      {Esc("[97;3u"), {kKeyAltA}},
      {Esc("[97;2u"), {CharKey('A')}},
      {Esc("[97:65;2u"), {CharKey('A')}},  // kitty's sub-parameters
      {Esc("[27;5;13~"), {0x1C0A}},
      {Esc("[233u"), {0x0082}},
      // UTF-8 text becomes CP437 bytes.
      {"\xc3\xa9", {0x0082}},
      {"\xc3\x89", {0x0090}},
      {"\xe2\x94\x82", {0x00B3}},
      {"\xe2\x96\x88", {0x00DB}},
      {"\xe2\x82\xac", {}},  // the euro sign: not in CP437
      // Typographic marks become their plain forms, some as several keys.
      {"\xe2\x80\x99", {CharKey('\'')}},
      {"\xe2\x80\x98", {CharKey('\'')}},
      {"\xca\xbc", {CharKey('\'')}},
      {"\xe2\x80\x9c", {CharKey('"')}},
      {"\xe2\x80\x9d", {CharKey('"')}},
      {"\xe2\x80\x9e", {CharKey('"')}},
      {"\xe2\x80\x93", {CharKey('-')}},
      {"\xe2\x80\x94", {CharKey('-'), CharKey('-')}},
      {"\xe2\x80\xa6", {CharKey('.'), CharKey('.'), CharKey('.')}},
      {"\xc2\xa0", {kKeySpace}},
      {"a\xe2\x80\x94"
       "b",
       {CharKey('a'), CharKey('-'), CharKey('-'), CharKey('b')}},
      {Esc("[8212u"), {CharKey('-'), CharKey('-')}},
      {Esc("[8230;2u"), {CharKey('.'), CharKey('.'), CharKey('.')}},
      {Esc("[27;2;8217~"), {CharKey('\'')}},
      {Esc("[8364u"), {}},
      {"\xf0\x9f\x98\x80x", {CharKey('x')}},
      // Several keys in one read.
      {Esc("[A") + Esc("[B") + "x", {kKeyUp, kKeyDown, CharKey('x')}},
      {Esc("") + Esc("[D"), {kKeyEsc, kKeyLeft}},
      {Esc("") + Esc(""), {kKeyEsc, kKeyEsc}, true},
      {Esc("\x01"), {kKeyEsc, CtrlKey('a')}},
  };
  return cases;
}

TEST(KeyDecoder, DecodesEveryKeyWholeAndByteByByte) {
  for (const KeyCase& c : KeyCases()) {
    SCOPED_TRACE(EscapedBytes(c.Bytes));
    EXPECT_EQ(DecodeKeys(c.Bytes, c.TimedOut), c.Keys);
    EXPECT_EQ(DecodeKeys(c.Bytes, c.TimedOut, 1), c.Keys);
  }
}

TEST(KeyDecoder, FloodOfAllKeysSplitAnywhereGivesTheSameKeys) {
  std::string all;
  std::vector<KeyCode> expected;
  for (const KeyCase& c : KeyCases()) {
    if (c.TimedOut) continue;  // those need a pause after them
    all += c.Bytes;
    expected.insert(expected.end(), c.Keys.begin(), c.Keys.end());
  }
  for (size_t chunk : {0u, 1u, 2u, 3u, 5u, 7u, 64u}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(DecodeKeys(all, false, chunk), expected);
  }
}

TEST(KeyDecoder, EscWaitsForTheTimeoutThenIsEsc) {
  KeyDecoder decoder;
  EXPECT_EQ(DecodeInput(decoder, "\x1b", false).Status, DecodeStatus::NeedMore);
  DecodeResult r = DecodeInput(decoder, "\x1b", true);
  EXPECT_EQ(r.Status, DecodeStatus::Key);
  EXPECT_EQ(r.Event.Key, kKeyEsc);
  EXPECT_EQ(r.Consumed, 1u);

  // Before the timeout a letter after Esc makes Alt-letter; after it, two keys.
  std::vector<InputEvent> events;
  std::string pending = "\x1b";
  Drain(decoder, pending, false, events);
  pending += "l";
  Drain(decoder, pending, false, events);
  EXPECT_EQ(Keys(events), (std::vector<KeyCode>{kKeyAltL}));

  events.clear();
  pending = "\x1b";
  Drain(decoder, pending, true, events);
  pending += "l";
  Drain(decoder, pending, false, events);
  EXPECT_EQ(Keys(events), (std::vector<KeyCode>{kKeyEsc, CharKey('l')}));

  // Esc Esc: the first is Esc at once, the second waits.
  r = DecodeInput(decoder, "\x1b\x1b", false);
  EXPECT_EQ(r.Event.Key, kKeyEsc);
  EXPECT_EQ(r.Consumed, 1u);
}

TEST(KeyDecoder, UnfinishedSequenceWaitsThenGoesWhole) {
  for (const std::string& s : {Esc("[1;5"), Esc("[<0;12"), Esc("[M "), Esc("O5"), Esc("[["), std::string("\xe2\x94")}) {
    SCOPED_TRACE(EscapedBytes(s));
    KeyDecoder decoder;
    EXPECT_EQ(DecodeInput(decoder, s, false).Status, DecodeStatus::NeedMore);
    DecodeResult r = DecodeInput(decoder, s, true);
    EXPECT_EQ(r.Status, DecodeStatus::Drop);
    EXPECT_EQ(r.Consumed, s.size());
  }
}

TEST(KeyDecoder, UnknownAndBrokenSequencesGoWholeAndKeepTheKeysAfter) {
  const std::vector<KeyCase> cases = {
      {Esc("[99~") + "x", {CharKey('x')}},     {Esc("[1;5X") + "y", {CharKey('y')}},
      {Esc("[?1;2c") + "z", {CharKey('z')}},                                                   // a device report
      {Esc("[>1;2;3c") + "z", {CharKey('z')}}, {Esc("[I") + Esc("[O") + "w", {CharKey('w')}},  // focus reports
      {Esc("[1 q") + "v", {CharKey('v')}},                                                     // an intermediate byte
      {Esc("OZ") + "u", {CharKey('u')}},       {Esc("[[Z") + "t", {CharKey('t')}},
      {Esc("[12") + "\x01", {CtrlKey('a')}},  // broken by a control byte
      {Esc("[1;") + Esc("[A"), {kKeyUp}},     // broken by the next sequence
      {Esc("[12\xc3\xa9"), {0x0082}},         // broken by text
      {Esc("O") + "\r", {kKeyEnter}},          {Esc("[") + std::string(200, '1') + "~" + "s", {CharKey('s')}},
      {Esc("[e") + "r", {CharKey('r')}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(EscapedBytes(c.Bytes));
    EXPECT_EQ(DecodeKeys(c.Bytes), c.Keys);
    EXPECT_EQ(DecodeKeys(c.Bytes, true, 1), c.Keys);
  }
}

// A character the PC set lacks is left out and counted, once, whether it
// came as UTF-8 or as a code point; invalid bytes and the code points kitty
// uses for keys without a character are no text and are not counted.
TEST(KeyDecoder, CharactersThePcSetLacksAreCountedAsLeftOut) {
  struct Case {
    std::string Bytes;
    DecodeStatus Status;
    size_t Consumed;
    int LeftOut;
  };
  const Case cases[] = {
      {"\xe2\x82\xac", DecodeStatus::Drop, 3, 1},      // the euro sign
      {"\xf0\x9f\x98\x80", DecodeStatus::Drop, 4, 1},  // an emoji
      {"\xc3\x80x", DecodeStatus::Drop, 2, 1},         // A grave
      {"\xe2\x80\x9a", DecodeStatus::Drop, 3, 1},      // a single low quote
      {Esc("[8364u"), DecodeStatus::Drop, 7, 1},
      {Esc("[27;1;8364~"), DecodeStatus::Drop, 12, 1},
      {Esc("[57376u"), DecodeStatus::Drop, 8, 0},     // kitty's F13
      {Esc("[57441;2u"), DecodeStatus::Drop, 10, 0},  // kitty's left Shift
      {Esc("[55296u"), DecodeStatus::Drop, 8, 0},     // a surrogate
      {"\xee\x80\x80", DecodeStatus::Drop, 3, 0},     // private use
      {"\xc0\xaf", DecodeStatus::Drop, 1, 0},         // overlong
      {"\x80", DecodeStatus::Drop, 1, 0},             // stray continuation byte
      {"\xe2\x80\x94", DecodeStatus::Key, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EscapedBytes(c.Bytes));
    KeyDecoder decoder;
    const DecodeResult r = DecodeInput(decoder, c.Bytes, true);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_EQ(r.Consumed, c.Consumed);
    EXPECT_EQ(r.LeftOut, c.LeftOut);
  }
}

TEST(KeyDecoder, InvalidUtf8GoesByTheByte) {
  const std::vector<KeyCase> cases = {
      {"\xc0\xaf"
       "a",
       {CharKey('a')}},  // overlong '/'
      {"\xe0\x80\xaf"
       "a",
       {CharKey('a')}},  // overlong, three bytes
      {"\xed\xa0\x80"
       "a",
       {CharKey('a')}},  // a surrogate
      {"\xf4\x90\x80\x80"
       "a",
       {CharKey('a')}},  // beyond U+10FFFF
      {"\x80\xbf"
       "a",
       {CharKey('a')}},  // stray continuation bytes
      {"\xc3"
       "a",
       {CharKey('a')}},            // cut short by ASCII
      {"\xc3\xc3\xa9", {0x0082}},  // a lead byte, then a whole character
      {"\xff\xfe"
       "b",
       {CharKey('b')}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(EscapedBytes(c.Bytes));
    EXPECT_EQ(DecodeKeys(c.Bytes), c.Keys);
  }
  KeyDecoder decoder;
  DecodeResult r = DecodeInput(decoder, "\xc0\xaf", false);
  EXPECT_EQ(r.Status, DecodeStatus::Drop);
  EXPECT_EQ(r.Consumed, 1u);
}

// In a locale of a single-byte set a character is one byte, read as the
// same code point UTF-8 would bring; bytes that are none go as invalid UTF-8
// does, and Alt still comes as Esc first.
TEST(KeyDecoder, SingleByteCodesetsGiveTheCharactersUtf8Would) {
  struct Case {
    const char* Codeset;
    std::string Bytes;
    std::vector<KeyCode> Keys;
    int LeftOut = 0;
  };
  const Case cases[] = {
      {"ISO-8859-1", "caf\xe9", {CharKey('c'), CharKey('a'), CharKey('f'), CharKey(0x82)}},
      {"ISO-8859-1",
       "M\xfcller",
       {CharKey('M'), CharKey(0x81), CharKey('l'), CharKey('l'), CharKey('e'), CharKey('r')}},
      {"ISO-8859-1", "\xbd\xa3", {CharKey(0xAB), CharKey(0x9C)}},  // one half, pound
      {"ISO-8859-1", "\xc3\xa9", {}, 2},                           // not UTF-8 here: A tilde, copyright
      {"ISO-8859-1", "\xfe", {}, 1},                               // thorn: the PC set lacks it
      {"ISO-8859-1", "\x85x", {CharKey('x')}},                     // a C1 control: no text
      {"ISO-8859-1", Esc("a"), {0x1E00}},                          // Alt-A
      {"ISO-8859-1", Esc("\xe9"), {kKeyEsc, CharKey(0x82)}},
      {"ISO-8859-1", Esc("[200~") + "\xe9" + Esc("[201~"), {CharKey(0x82)}},
      {"ISO-8859-15", "\xa4", {}, 1},  // the euro sign
      {"ANSI_X3.4-1968", "\xe9z\xc3\xa9", {CharKey('z')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Codeset) + " " + EscapedBytes(c.Bytes));
    KeyDecoder decoder;
    decoder.Utf8 = false;
    decoder.HighBytes = BuildHighByteChars(c.Codeset);
    std::string pending = c.Bytes;
    std::vector<KeyCode> keys;
    int left_out = 0;
    while (!pending.empty()) {
      const DecodeResult r = DecodeInput(decoder, pending, true);
      ASSERT_GE(r.Consumed, 1u);
      pending.erase(0, r.Consumed);
      left_out += r.LeftOut;
      if (r.Status == DecodeStatus::Key) keys.push_back(r.Event.Key);
    }
    EXPECT_EQ(keys, c.Keys);
    EXPECT_EQ(left_out, c.LeftOut);
  }
}

std::string X10(int button, int col, int row) {
  return Esc("[M") + static_cast<char>(32 + button) + static_cast<char>(32 + col) + static_cast<char>(32 + row);
}
std::string Sgr(int button, int col, int row, bool press) {
  return Esc("[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
             (press ? "M" : "m"));
}

struct MouseCase {
  std::string Bytes;
  std::vector<KeyCode> Keys;
  int Col = 0, Row = 0;  // of the last event
};

TEST(KeyDecoder, MouseButtonsWithTheirCell) {
  const std::vector<MouseCase> cases = {
      {X10(0, 10, 5), {kMouseLeft}, 10, 5},
      {X10(2, 80, 25), {kMouseRight}, 80, 25},
      {X10(1, 1, 1), {kMouseCentre}, 1, 1},
      {X10(0, 3, 4) + X10(3, 3, 4), {kMouseLeft}, 3, 4},  // the release gives nothing
      {X10(64, 3, 4) + X10(65, 3, 4), {}},                // the wheel
      {X10(0, 200, 4), {kMouseLeft}, 200, 4},
      {X10(4 + 0, 7, 8), {kMouseLeft}, 7, 8},  // with Shift held
      {Sgr(0, 10, 5, true), {kMouseLeft}, 10, 5},
      {Sgr(2, 12, 3, true), {kMouseRight}, 12, 3},
      {Sgr(1, 12, 3, true), {kMouseCentre}, 12, 3},
      {Sgr(0, 10, 5, false), {}},
      {Sgr(64, 10, 5, true), {}},
      {Sgr(32, 10, 5, true), {}},  // motion
      {Sgr(0, 300, 1000, true), {kMouseLeft}, 255, 255},
      {Esc("[32;14;6M"), {kMouseLeft}, 14, 6},  // urxvt
      // Terminals cannot say both: the second of left and right while the
      // other is held reads as both.
      {Sgr(0, 5, 6, true) + Sgr(2, 5, 6, true), {kMouseLeft, kMouseBoth}, 5, 6},
      {Sgr(2, 5, 6, true) + Sgr(0, 5, 6, true), {kMouseRight, kMouseBoth}, 5, 6},
      {Sgr(0, 5, 6, true) + Sgr(0, 5, 6, false) + Sgr(2, 7, 8, true), {kMouseLeft, kMouseRight}, 7, 8},
      {X10(0, 5, 6) + X10(2, 5, 6), {kMouseLeft, kMouseBoth}, 5, 6},
      {X10(0, 5, 6) + X10(3, 5, 6) + X10(2, 7, 8), {kMouseLeft, kMouseRight}, 7, 8},
      {X10(0, 5, 6) + "a", {kMouseLeft, CharKey('a')}, 0, 0},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(EscapedBytes(c.Bytes));
    for (size_t chunk : {0u, 1u}) {
      std::vector<InputEvent> events = DecodeEvents(c.Bytes, true, chunk);
      EXPECT_EQ(Keys(events), c.Keys);
      if (!events.empty()) {
        EXPECT_EQ(events.back().Col, c.Col);
        EXPECT_EQ(events.back().Row, c.Row);
      }
    }
  }
}

TEST(KeyDecoder, PasteDecodesAsTypedWithEveryLineEndAsEnter) {
  const std::vector<KeyCase> cases = {
      {Esc("[200~") + "ab" + Esc("[201~"), {CharKey('a'), CharKey('b')}},
      {Esc("[200~") + "a\rb\nc\r\nd" + Esc("[201~"),
       {CharKey('a'), kKeyEnter, CharKey('b'), kKeyEnter, CharKey('c'), kKeyEnter, CharKey('d')}},
      {Esc("[200~") + "\r\n\r\n" + Esc("[201~"), {kKeyEnter, kKeyEnter}},
      {Esc("[200~") + "\n\n" + Esc("[201~"), {kKeyEnter, kKeyEnter}},
      {Esc("[200~") + "\xc3\xa9" + Esc("[201~") + "\n", {0x0082, 0x240A}},  // after it LF is Ctrl-J again
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(EscapedBytes(c.Bytes));
    EXPECT_EQ(DecodeKeys(c.Bytes), c.Keys);
    EXPECT_EQ(DecodeKeys(c.Bytes, true, 1), c.Keys);
  }
}

// Only the keys between the markers are marked pasted, at whatever points
// the terminal's writes split the paste (markers and CR LF included); a
// mouse button pressed meanwhile is the user's own.
TEST(KeyDecoder, PastedFlagMarksTheKeysInsideThePasteOnly) {
  struct Expected {
    KeyCode Key;
    bool Pasted;
  };
  const std::string bytes = "x" + Esc("[200~") + "a\r\n\tb\r" + Sgr(0, 3, 4, true) + "\n\xc3\xa9" + Esc("[201~") +
                            "y\r" + Esc("[200~") + Esc("[201~") + "\n";
  const std::vector<Expected> expected = {
      {CharKey('x'), false}, {CharKey('a'), true},  {kKeyEnter, true},   {kKeyTab, true},
      {CharKey('b'), true},  {kKeyEnter, true},     {kMouseLeft, false}, {kKeyEnter, true},
      {0x0082, true},        {CharKey('y'), false}, {kKeyEnter, false},  {0x240A, false},
  };
  for (size_t chunk = 0; chunk <= bytes.size(); ++chunk) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    const std::vector<InputEvent> events = DecodeEvents(bytes, true, chunk);
    ASSERT_EQ(events.size(), expected.size()) << EscapedBytes(bytes);
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(events[i].Key, expected[i].Key) << "key " << i;
      EXPECT_EQ(events[i].Pasted, expected[i].Pasted) << "key " << i;
    }
  }
}

// Arbitrary bytes never stall the decoder: every answer consumes within the
// input, and once the timeout has passed nothing is left waiting.
TEST(KeyDecoder, ArbitraryBytesAlwaysMakeProgress) {
  std::mt19937 random(20240601);
  const std::string alphabet = "\x1b[O;<M~u0123456789ABPZa\r\n\x7f\xc3\xa9\xe2\x94\x82\xf0\x80";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    int length = static_cast<int>(random() % 24) + 1;
    for (int i = 0; i < length; ++i) {
      bytes += random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    }
    SCOPED_TRACE(EscapedBytes(bytes));
    DecodeEvents(bytes, true, random() % 4);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace ui
