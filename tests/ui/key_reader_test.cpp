// The key reader's timing: the Esc timeout at its edge, and a bracketed
// paste that ends at its marker, after a second without input, or past the
// largest letter. The times are plain numbers here, never the constants, so
// a changed timeout fails these tests.
#include "ui/key_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/escaped_bytes.h"
#include "ui/keys.h"

namespace ui {
namespace {

const std::string kPasteStart = "\x1b[200~";
const std::string kPasteEnd = "\x1b[201~";

// Every event ready at now_ms, asked for as the backend does: what the
// bytes make, then what is settled once its time is up.
std::vector<InputEvent> Take(KeyReader& reader, uint64_t now_ms) {
  std::vector<InputEvent> events;
  InputEvent event;
  for (;;) {
    while (reader.Next(event)) events.push_back(event);
    const std::optional<uint64_t> wake = reader.WakeAt();
    if (!wake || *wake > now_ms) return events;
    reader.Settle(now_ms);
  }
}

std::vector<KeyCode> Keys(const std::vector<InputEvent>& events) {
  std::vector<KeyCode> keys;
  for (const InputEvent& e : events) keys.push_back(e.Key);
  return keys;
}

// An unfinished sequence waits 25 ms from its first byte (a UTF-8
// character 200 ms): the rest coming before completes it, at the time the
// part that came is settled alone.
TEST(KeyReader, AnUnfinishedSequenceWaitsItsTimeFromItsFirstByte) {
  struct Case {
    std::string First, Rest;
    uint64_t RestAt;  // ms after the first byte
    std::vector<KeyCode> Keys;
  } cases[] = {
      {"\x1b", "[A", 24, {kKeyUp}},
      {"\x1b", "[A", 25, {kKeyEsc, CharKey('['), CharKey('A')}},
      {"\x1b", "OP", 24, {kKeyF1}},
      {"\x1b", "OP", 25, {kKeyEsc, CharKey('O'), CharKey('P')}},
      {"\x1b", "x", 24, {0x2D00}},  // Alt-X
      {"\x1b", "x", 25, {kKeyEsc, CharKey('x')}},
      {"\x1b[", "A", 24, {kKeyUp}},
      {"\x1b[", "A", 25, {0x1A00, CharKey('A')}},  // Alt-[ alone
      // A UTF-8 character's first byte waits 200 ms: it is no key alone.
      {"\xc3", "\xa9", 199, {0x0082}},             // e acute in UTF-8
      {"\xc3", "\xa9", 200, {}},                   // the lead byte alone is dropped, and so is the stray one
      {"\xe2\x80", "\x99", 199, {CharKey('\'')}},  // a right single quote, as its plain form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EscapedBytes(c.First) + " then " + EscapedBytes(c.Rest) + " at " + std::to_string(c.RestAt));
    KeyReader reader;
    reader.Feed(c.First, 1000);
    std::vector<InputEvent> events = Take(reader, 1000);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(reader.WakeAt(), std::optional<uint64_t>(c.First[0] == '\x1b' ? 1025 : 1200));
    for (const InputEvent& e : Take(reader, 1000 + c.RestAt - 1)) events.push_back(e);
    EXPECT_TRUE(events.empty());
    for (const InputEvent& e : Take(reader, 1000 + c.RestAt)) events.push_back(e);
    reader.Feed(c.Rest, 1000 + c.RestAt);
    for (const InputEvent& e : Take(reader, 1000 + c.RestAt)) events.push_back(e);
    EXPECT_EQ(Keys(events), c.Keys);
    EXPECT_EQ(reader.WakeAt(), std::nullopt);
  }
}

// The wait runs from the arrival of the sequence's first byte: not from the
// first byte ever read, nor from the latest one.
TEST(KeyReader, TheWaitRunsFromTheFirstByteOfTheUnfinishedSequence) {
  KeyReader reader;
  reader.Feed("a", 0);
  EXPECT_EQ(Keys(Take(reader, 0)), std::vector<KeyCode>{CharKey('a')});
  reader.Feed("\x1b", 100);
  EXPECT_TRUE(Take(reader, 124).empty());
  EXPECT_EQ(Keys(Take(reader, 125)), std::vector<KeyCode>{kKeyEsc});

  reader.Feed("\x1b[1", 200);
  reader.Feed(";5", 220);
  EXPECT_TRUE(Take(reader, 224).empty());
  EXPECT_EQ(reader.WakeAt(), std::optional<uint64_t>(225));
  EXPECT_TRUE(Take(reader, 225).empty());  // settled: a broken sequence gives no key
  reader.Feed("D", 230);
  EXPECT_EQ(Keys(Take(reader, 230)), std::vector<KeyCode>{CharKey('D')});
}

// Nothing is settled until the caller asks, so a caller busy past the time
// that feeds what came meanwhile first loses nothing to the timeouts.
TEST(KeyReader, BytesFedBeforeTheSettlingAreNoPause) {
  KeyReader reader;
  InputEvent event;
  reader.Feed("", 0);
  EXPECT_FALSE(reader.Next(event));
  reader.Feed("[A", 100);
  ASSERT_TRUE(reader.Next(event));
  EXPECT_EQ(event.Key, kKeyUp);

  reader.Feed(kPasteStart + "a", 200);
  ASSERT_TRUE(reader.Next(event));
  EXPECT_FALSE(reader.Next(event));
  reader.Feed("", 5000);
  ASSERT_TRUE(reader.Next(event));
  EXPECT_EQ(KeyChar(event.Key), 0x0b);
  EXPECT_TRUE(event.Pasted);
}

// A paste without its end marker is over after a second without input:
// a key a moment sooner is still pasted, one after it acts as typed.
TEST(KeyReader, AnUnfinishedPasteEndsAfterASecondOfSilence) {
  struct Case {
    uint64_t SilenceMs;
    bool Pasted;
  } cases[] = {{999, true}, {1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.SilenceMs);
    KeyReader reader;
    reader.Feed(kPasteStart + "abc", 5000);
    std::vector<InputEvent> events = Take(reader, 5000);
    ASSERT_EQ(Keys(events), (std::vector<KeyCode>{CharKey('a'), CharKey('b'), CharKey('c')}));
    for (const InputEvent& e : events) EXPECT_TRUE(e.Pasted);
    EXPECT_EQ(reader.WakeAt(), std::optional<uint64_t>(6000));

    // The backend wakes when it was told, finds nothing and asks again.
    EXPECT_TRUE(Take(reader, 5000 + c.SilenceMs).empty());
    EXPECT_EQ(reader.InPaste(), c.Pasted);
    for (const std::string& key : {std::string("\x1bOQ"), std::string("\x1b[1;3Q"), std::string("\x0b")}) {
      reader.Feed(key, 5000 + c.SilenceMs);
      events = Take(reader, 5000 + c.SilenceMs);
      ASSERT_EQ(events.size(), 1u) << EscapedBytes(key);
      EXPECT_EQ(events[0].Pasted, c.Pasted) << EscapedBytes(key);
    }
  }

  // Then Esc is the Esc key, not a character of the paste.
  KeyReader reader;
  reader.Feed(kPasteStart + "abc", 0);
  Take(reader, 0);
  EXPECT_TRUE(Take(reader, 1000).empty());
  EXPECT_EQ(reader.WakeAt(), std::nullopt);
  reader.Feed("\x1b", 1500);
  EXPECT_TRUE(Take(reader, 1524).empty());
  const std::vector<InputEvent> events = Take(reader, 1525);
  ASSERT_EQ(Keys(events), std::vector<KeyCode>{kKeyEsc});
  EXPECT_FALSE(events[0].Pasted);
}

// A paste's bytes come in one burst, so a lone Esc inside one, with nothing
// after it for 25 ms, is the user's key: it ends the unfinished paste. An Esc
// inside the burst is a character of the paste.
TEST(KeyReader, ALoneEscEndsAnUnfinishedPasteAnEscInsideOneIsText) {
  KeyReader reader;
  reader.Feed(kPasteStart + "a\x1b" + kPasteEnd, 0);
  std::vector<InputEvent> events = Take(reader, 0);
  ASSERT_EQ(Keys(events), (std::vector<KeyCode>{CharKey('a'), kKeyEsc}));
  EXPECT_TRUE(events[1].Pasted);
  EXPECT_FALSE(reader.InPaste());

  reader.Feed(kPasteStart + "b", 100);
  EXPECT_EQ(Keys(Take(reader, 100)), std::vector<KeyCode>{CharKey('b')});
  reader.Feed("\x1b", 300);
  EXPECT_TRUE(Take(reader, 324).empty());
  EXPECT_TRUE(reader.InPaste());
  events = Take(reader, 325);
  ASSERT_EQ(Keys(events), std::vector<KeyCode>{kKeyEsc});
  EXPECT_FALSE(events[0].Pasted);
  EXPECT_FALSE(reader.InPaste());
  reader.Feed("\x1bOQ", 400);
  events = Take(reader, 400);
  ASSERT_EQ(Keys(events), std::vector<KeyCode>{kKeyF2});
  EXPECT_FALSE(events[0].Pasted);
}

// Control bytes inside a paste come as the characters they are, marked
// pasted, whatever command their key would be; after the end marker the
// same bytes are keys again.
TEST(KeyReader, ControlBytesInsideAPasteComeAsPastedCharacters) {
  KeyReader reader;
  reader.Feed(kPasteStart +
                  "a\x19"
                  "b\x0b\x18"
                  "c\x11\x01" +
                  kPasteEnd + "\x19\x0b",
              0);
  const std::vector<InputEvent> events = Take(reader, 0);
  const std::vector<std::pair<uint8_t, bool>> expected = {{'a', true},   {0x19, true}, {'b', true},  {0x0b, true},
                                                          {0x18, true},  {'c', true},  {0x11, true}, {0x01, true},
                                                          {0x19, false}, {0x0b, false}};
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(KeyChar(events[i].Key), expected[i].first) << "key " << i;
    EXPECT_EQ(events[i].Pasted, expected[i].second) << "key " << i;
  }
  EXPECT_EQ(events[8].Key, CtrlKey('y'));
}

// A paste may bring as many bytes as the largest letter holds (65,521);
// the rest of a longer one is dropped up to its end marker, or to a second
// of silence when none comes. A mouse button meanwhile is still the user's.
TEST(KeyReader, APastePastTheLargestLetterDropsTheRest) {
  const std::string fits(65521, 'x');
  {
    KeyReader reader;
    reader.Feed(kPasteStart + fits + "y" + std::string(10000, 'z') + "\x1b[<0;3;4M" + "w" + kPasteEnd + "q", 0);
    const std::vector<InputEvent> events = Take(reader, 0);
    ASSERT_EQ(events.size(), fits.size() + 2);
    for (size_t i = 0; i < fits.size(); ++i) ASSERT_EQ(events[i].Key, CharKey('x')) << i;
    EXPECT_EQ(events[fits.size()].Key, kMouseLeft);
    EXPECT_EQ(events[fits.size() + 1].Key, CharKey('q'));
    EXPECT_FALSE(events[fits.size() + 1].Pasted);
  }
  {
    // In pieces, without an end marker: after the silence keys act again.
    KeyReader reader;
    reader.Feed(kPasteStart, 0);
    size_t taken = 0;
    for (size_t i = 0; i < 70000; i += 4096) {
      reader.Feed(std::string(std::min<size_t>(4096, 70000 - i), 'x'), i / 4096);
      taken += Take(reader, i / 4096).size();
    }
    EXPECT_EQ(taken, fits.size());
    EXPECT_TRUE(Take(reader, 2000).empty());
    EXPECT_FALSE(reader.InPaste());
    reader.Feed("\x0b", 2100);
    const std::vector<InputEvent> events = Take(reader, 2100);
    ASSERT_EQ(Keys(events), std::vector<KeyCode>{CtrlKey('k')});
    EXPECT_FALSE(events[0].Pasted);
  }
  {
    // The count starts anew with each paste.
    KeyReader reader;
    reader.Feed(kPasteStart + fits + kPasteEnd + kPasteStart + fits + kPasteEnd, 0);
    EXPECT_EQ(Take(reader, 0).size(), 2 * fits.size());
  }
}

// What the reader gives, as text: keys as their characters, Enter as |, a
// key pasted in [brackets], news of characters left out as <n> (<n p> for a
// paste's).
std::string Shown(const std::vector<InputEvent>& events) {
  std::string shown;
  bool pasted = false;
  for (const InputEvent& e : events) {
    if (e.LeftOut != 0) {
      EXPECT_EQ(e.Key, 0);
      if (pasted) shown += ']';
      pasted = false;
      shown += "<" + std::to_string(e.LeftOut) + (e.Pasted ? " p>" : ">");
      continue;
    }
    if (e.Pasted != pasted) shown += e.Pasted ? '[' : ']';
    pasted = e.Pasted;
    shown += e.Key == kKeyEnter ? '|' : static_cast<char>(KeyChar(e.Key));
  }
  if (pasted) shown += ']';
  return shown;
}

// Typographic marks come as their plain forms, typed or pasted; what the PC
// set lacks is told: at once for a key typed, once at the end of a paste
// with the paste's count, however it ends, and never in the middle of it.
TEST(KeyReader, CharactersThePcSetLacksAreToldOncePerKeyOrPaste) {
  struct Case {
    std::string Bytes;
    std::string Shown;
    uint64_t At = 0;  // when the events are asked for
  };
  const std::string euro = "\xe2\x82\xac", emoji = "\xf0\x9f\x98\x80";
  const Case cases[] = {
      {"I don\xe2\x80\x99t \xe2\x80\x9c"
       "fair\xe2\x80\x9d \xe2\x80\x94 really\xe2\x80\xa6",
       "I don't \"fair\" -- really..."},
      {kPasteStart + "it\xe2\x80\x99s \xe2\x80\x94\xc2\xa0ok\xe2\x80\xa6" + kPasteEnd, "[it's -- ok...]"},
      {"a" + euro + "b" + euro + emoji, "a<1>b<1><1>"},
      {kPasteStart + "a" + euro + "b\r" + emoji + "c" + kPasteEnd + "d", "[ab|c]<2 p>d"},
      {kPasteStart + euro + kPasteEnd + kPasteStart + euro + euro + kPasteEnd, "<1 p><2 p>"},
      {kPasteStart + "ab" + kPasteEnd, "[ab]"},
      // A paste whose end never comes is told when it is taken as over.
      {kPasteStart + "a" + euro, "[a]", 999},
      {kPasteStart + "a" + euro, "[a]<1 p>", 1000},
      // The user's Esc after such a paste: the news first, then the Esc.
      {kPasteStart + "a" + euro + "\x1b", "[a]<1 p>\x1b", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EscapedBytes(c.Bytes));
    KeyReader reader;
    reader.Feed(c.Bytes, 0);
    EXPECT_EQ(Shown(Take(reader, c.At)), c.Shown);
  }
  // Past the largest letter the rest of a paste is dropped, and not told.
  KeyReader reader;
  reader.Feed(kPasteStart + euro + std::string(65521, 'x') + euro + euro + kPasteEnd, 0);
  const std::vector<InputEvent> events = Take(reader, 0);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().LeftOut, 1);
}

// Where the terminal's writes split the input does not matter as long as
// no timeout passes between them.
TEST(KeyReader, ThePiecesTheBytesComeInDoNotMatter) {
  const std::string bytes = "a\x1b[A" + kPasteStart + "b\r\n\x19" + "\x1b[<2;5;6M" + kPasteEnd + "\x1bOP\xc3\xa9\x1bx";
  KeyReader whole;
  whole.Feed(bytes, 0);
  const std::vector<InputEvent> expected = Take(whole, 0);
  ASSERT_EQ(expected.size(), 9u);
  for (size_t piece = 1; piece <= 7; ++piece) {
    SCOPED_TRACE(piece);
    KeyReader reader;
    std::vector<InputEvent> events;
    for (size_t i = 0; i < bytes.size(); i += piece) {
      reader.Feed(bytes.substr(i, piece), i);
      for (const InputEvent& e : Take(reader, i)) events.push_back(e);
    }
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].Key, expected[i].Key) << i;
      EXPECT_EQ(events[i].Pasted, expected[i].Pasted) << i;
    }
  }
}

}  // namespace
}  // namespace ui
