/*
 * Feeds small help sources to the parser and checks the bytes of the parsed text, or the line and
 * wording of the first error. Two further tests skip the parser and hand topics straight to
 * BuildHelpBlock, then compare the block with offsets and packed codes worked out by hand. The
 * parser tests work from tables of cases and build their sources with SourceWith, so the expected
 * line numbers depend on its fixed layout.
 */
#include "help_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help_topics.h"
#include "ui/help_block_layout.h"

namespace {

// A source of all 30 topics, one line each; topic 1's text lines are given.
// Line 1 is a comment, line 2 "@topic 1 Address", topic 1's text from line 3.
std::string SourceWith(const std::vector<std::string>& topic1_lines) {
  std::string s = "# comment\n@topic 1 Address\n";
  for (const std::string& l : topic1_lines) s += l + "\n";
  for (uint16_t k = 2; k <= kHelpTopicCount; ++k)
    s += "@topic " + std::to_string(k) + " " + std::string(HelpTopicName(k)) + "\ntext\n";
  return s;
}

struct Parsed {
  bool Ok = false;
  std::vector<HelpSourceTopic> Topics;
  std::vector<HelpPackError> Errors;
};

Parsed Parse(const std::string& source) {
  Parsed p;
  p.Ok = ParseHelpSource(source, kHelpTopicCount, HelpTopicName, p.Topics, p.Errors);
  return p;
}

std::string Describe(const std::vector<HelpPackError>& errors) {
  std::string s;
  for (const HelpPackError& e : errors) s += std::to_string(e.Line) + ": " + e.Message + "\n";
  return s;
}

std::vector<std::string> Repeat(const std::string& line, int count) { return std::vector<std::string>(count, line); }

// Highlights become a byte 1, 2 or 3 on either side. A reference becomes 4, the topic number low
// byte first, then the shown text between two 5s: {go|#17} gives 04 11 00 05 go 05. Lines are
// parted by 13, and a page break puts 12 in its place.
TEST(HelpPack, MarkupBecomesTheTextBytes) {
  using namespace std::string_literals;
  // The s suffix keeps the zero byte of a topic number, where a plain literal would end the
  // string. Some literals are split because a hex escape takes in hex digits that follow, such as
  // the a after \x01.
  struct Case {
    std::vector<std::string> Lines;
    std::string Bytes;
  } cases[] = {
      {{"*a* ^b^ ~c~"},
       "\x01"
       "a\x01 \x02"
       "b\x02 \x03"
       "c\x03"},
      {{"*a ^b^ c*"},
       "\x01"
       "a \x02"
       "b\x02 c\x01"},
      {{"see {Write}."}, "see \x04\x07\x00\x05Write\x05."s},
      {{"{go|#17}"}, "\x04\x11\x00\x05go\x05"s},
      {{"{#18}"}, "\x04\x12\x00\x05Quit\x05"s},
      {{"{a\\|b|Load}"},
       "\x04\x0d\x00\x05"
       "a|b\x05"s},
      {{"\\*x\\{\\} \\\\ a|b \\#"}, "*x{} \\ a|b #"},
      {{"\\# and \\@"}, "# and @"},
      {{"a   "}, "a"},
      {{"a\\ "}, "a "},
      {{"caf\xC3\xA9 \xE2\x94\x80"}, "caf\x82 \xC4"},
      {{"a\r"}, "a"},
      {{"a", "", "b"}, "a\r\rb"},
      {{"a", "# inside", "b"}, "a\rb"},
      {{"a", "@page", "b"},
       "a\x0c"
       "b"},
      {{"a", "", "@page", "b"},
       "a\r\x0c"
       "b"},
      {{"", "a", "", ""}, "\ra"},
      {{std::string(51, 'x')}, std::string(51, 'x')},
      {{"*" + std::string(51, 'x') + "*"}, "\x01" + std::string(51, 'x') + "\x01"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(SourceWith(c.Lines));
    ASSERT_TRUE(p.Ok) << c.Lines[0] << "\n" << Describe(p.Errors);
    EXPECT_EQ(p.Topics[0].Text, c.Bytes) << c.Lines[0];
    EXPECT_EQ(p.Topics[1].Text, "text");
  }
}

TEST(HelpPack, BrokenRulesNameTheirLine) {
  std::vector<std::string> pages_20 = Repeat("x", 180);
  std::vector<std::string> pages_21 = Repeat("x", 181);
  std::vector<std::string> breaks;
  for (int i = 0; i < 21; ++i) {
    if (i) breaks.push_back("@page");
    breaks.push_back("x");
  }
  std::vector<std::string> refs_51 = Repeat("{Write}", 51);
  struct Case {
    std::vector<std::string> Lines;
    int Line;  // of the first error; topic 1's text starts at line 3
    // Looked for as a part of the first error's message; left empty, it means that the source must
    // parse.
    std::string Message;
  } cases[] = {
      {{"ok", std::string(52, 'x')}, 4, "52 visible characters"},
      {{"{" + std::string(48, 'x') + "|Write}"}, 0, ""},  // the shown text counts, not the target
      {{"{" + std::string(52, 'x') + "|Write}"}, 3, "visible characters"},
      {pages_20, 0, ""},
      {pages_21, 183, "20 pages"},
      {breaks, 43, "20 pages"},
      {Repeat("{Write}", 50), 0, ""},
      {refs_51, 53, "more than 50 cross-references"},
      {{"{Nope}"}, 3, "no topic has that name"},
      {{"{write}"}, 3, "no topic has that name"},
      {{"{Quit}"}, 3, "several topics have that name"},
      {{"{x|#31}"}, 3, "topic 31, which does not exist"},
      {{"{x|#0}"}, 3, "topic 0, which does not exist"},
      {{"{x|#a}"}, 3, "bad topic number"},
      {{"{|Write}"}, 3, "no shown text"},
      {{"{}"}, 3, "without a topic"},
      {{"{*a*|Write}"}, 3, "inside a cross-reference"},
      {{"ok", "*open"}, 4, "'*' not closed"},
      {{"^a ~b^ c~"}, 3, "closes while"},
      {{"a } b"}, 3, "'}' without '{'"},
      {{"{Write"}, 3, "not closed"},
      {{"a \\"}, 3, "backslash at the end"},
      {{"@pgae"}, 3, "unknown line"},
      {{"@page", "a"}, 3, "before the first line"},
      {{"a", "@page", "@page", "b"}, 5, "twice in a row"},
      {{"a", "@page"}, 4, "no text after it"},
      {{"a", "@page", "", ""}, 4, "no text after it"},
      {{"\xE6\x97\xA5"}, 3, "not in the PC character set"},
      {{"a\tb"}, 3, "control character"},
      {{"\xC3"}, 3, "invalid UTF-8"},
      {{}, 2, "has no text"},
      {{"", ""}, 2, "has no text"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(SourceWith(c.Lines));
    const std::string what = c.Lines.empty() ? "(no lines)" : c.Lines.back().substr(0, 20);
    if (c.Message.empty()) {
      EXPECT_TRUE(p.Ok) << what << "\n" << Describe(p.Errors);
      continue;
    }
    ASSERT_FALSE(p.Ok) << what;
    EXPECT_EQ(p.Errors[0].Line, c.Line) << what << "\n" << Describe(p.Errors);
    EXPECT_NE(p.Errors[0].Message.find(c.Message), std::string::npos) << what << "\n" << Describe(p.Errors);
  }
}

TEST(HelpPack, TopicLinesAreChecked) {
  const std::string good = SourceWith({"a"});
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    std::string Source;
    int Line;
    std::string Message;
  } cases[] = {
      {"text first\n" + good, 1, "before the first @topic"},
      {"\n   \n" + good, 0, ""},
      {replaced("@topic 2 ", "@topic 31 "), 4, "outside 1 to 30"},
      {replaced("@topic 2 ", "@topic 1 "), 4, "already starts at line 2"},
      {replaced("@topic 3 Set Search Criteria", "@topic 3 Set search criteria"), 6,
       "must be named \"Set Search Criteria\""},
      {replaced("@topic 2 Select a Database", "@topic 2"), 4, "needs a number and a name"},
      {replaced("@topic 2 Select a Database", "@topic x Select a Database"), 4, "needs a number and a name"},
      {replaced("@topic 2 Select a Database", "@topic 2 " + std::string(37, 'n')), 4, "at most 36"},
      {replaced("@topic 3 ", "@topic 2 "), 6, "already starts at line 4"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.Source);
    if (c.Message.empty()) {
      EXPECT_TRUE(p.Ok) << Describe(p.Errors);
      continue;
    }
    ASSERT_FALSE(p.Ok) << c.Message;
    EXPECT_EQ(p.Errors[0].Line, c.Line) << Describe(p.Errors);
    EXPECT_NE(p.Errors[0].Message.find(c.Message), std::string::npos) << Describe(p.Errors);
  }
  // A topic given twice leaves its own number missing: reported for the file.
  Parsed p = Parse(replaced("@topic 2 ", "@topic 1 "));
  EXPECT_EQ(p.Errors.back().Line, 0);
  EXPECT_NE(p.Errors.back().Message.find("topic 2 \"Select a Database\" is missing"), std::string::npos)
      << Describe(p.Errors);
}

TEST(HelpPack, BlockLayout) {
  namespace L = help_layout;
  std::vector<HelpSourceTopic> topics(3);
  // Alpha and alpha are equal once case is ignored, so their order in the index must come from
  // their numbers: 2, 3, then beta as 1.
  const char* names[] = {"beta", "Alpha", "alpha"};
  const char* texts[] = {"bba", "b", "zz"};
  for (int k = 0; k < 3; ++k) topics[static_cast<size_t>(k)] = HelpSourceTopic{true, 1, names[k], texts[k]};
  const std::vector<uint8_t> b = BuildHelpBlock(topics);
  auto u16 = [&](size_t at) { return static_cast<unsigned>(b[at] | (b[at + 1] << 8)); };
  EXPECT_EQ(std::string(b.begin(), b.begin() + L::kMagicSize), "TPH2");
  EXPECT_EQ(u16(L::kTopicCountAt), 3u);
  EXPECT_EQ(u16(L::kIndexCountAt), 3u);
  EXPECT_EQ(b[L::kNameSizeAt], 37);
  EXPECT_EQ(b[L::kWidthAt], 55);
  EXPECT_EQ(b[L::kLineEndAt], 13);
  // Counts: the end byte 3, b 3, z 2, a 1; ties by byte value, then bytes
  // that never occur.
  const std::vector<uint8_t> table(b.begin() + L::kCharTableAt, b.begin() + L::kLineEndAt);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 'b');
  EXPECT_EQ(table[2], 'z');
  EXPECT_EQ(table[3], 'a');
  // Four byte values occur and fill entries 0 to 3; the lowest one that does not occur is 1, as 0
  // is already in as the end byte.
  EXPECT_EQ(table[4], 1);
  // Names: length-prefixed, zero-padded to 37 bytes.
  EXPECT_EQ(b[28], 4);
  EXPECT_EQ(std::string(b.begin() + 29, b.begin() + 33), "beta");
  EXPECT_EQ(b[33], 0);
  EXPECT_EQ(b[28 + 37], 5);
  // Index by name without regard to case; equal names by number.
  const size_t index = 28 + 3 * 37 + 3 * 6;
  EXPECT_EQ(u16(index), 2u);
  EXPECT_EQ(u16(index + 2), 3u);
  EXPECT_EQ(u16(index + 4), 1u);
  // Texts back to back after the index, topic 1 first, to the end of the block.
  // "bba" + end: codes 1 1 3 0 (2 bytes); "b" + end: 1 0 (1 byte); "zz" + end:
  // 2 2 0 and a pad (2 bytes, unpacks to 4).
  const size_t table_at = 28 + 3 * 37;
  size_t expected = index + 6;
  const unsigned lengths[] = {2, 1, 2};
  for (size_t k = 0; k < 3; ++k) {
    // An entry has 6 bytes: the offset as two 16-bit halves, low half first, then the packed
    // length. The index ends at 163, so the texts start at 163, 165 and 166 and the block ends at
    // 168.
    EXPECT_EQ(u16(table_at + k * 6) | (u16(table_at + k * 6 + 2) << 16), expected) << "topic " << k + 1;
    EXPECT_EQ(u16(table_at + k * 6 + 4), lengths[k]);
    expected += lengths[k];
  }
  EXPECT_EQ(b.size(), expected);
  EXPECT_EQ(b[index + 6], 0x11);
  // The first code of a pair sits in the low four bits: 3 then 0 gives 0x03.
  EXPECT_EQ(b[index + 7], 0x03);
  EXPECT_EQ(u16(L::kUnpackSizeAt), 4u);  // the largest unpacked topic
}

TEST(HelpPack, BytesOutsideTheTableUseTheEscape) {
  // 16 different bytes, the rarest ('p', once) not in the table.
  std::string text;
  for (int i = 0; i < 15; ++i) text += std::string(3, static_cast<char>('a' + i));
  text += "p";
  std::vector<HelpSourceTopic> topics = {HelpSourceTopic{true, 1, "t", text}};
  const std::vector<uint8_t> b = BuildHelpBlock(topics);
  // Header, one name, one table entry and one index number: the packed text starts at 73.
  const size_t texts = 28 + 37 + 6 + 2;
  // 45 table codes, then 15 'p' = 0x70 as 15 0 7, then the end byte (itself
  // escaped: it occurs once) 15 0 0: 51 codes, 26 bytes.
  ASSERT_EQ(b.size(), texts + 26);
  // Two codes go into a byte, so code 44, the last 'o', is the low half of byte 22 and the escape
  // 15 the high half: 0xFE. The escaped byte follows low half first, 0 then 7 for 'p', which makes
  // the next byte 0x70.
  EXPECT_EQ(b[texts + 22], 0xF0 | 0x0E);  // codes 14 ('o') and 15
  EXPECT_EQ(b[texts + 23], 0x70);
  EXPECT_EQ(b[texts + 24], 0x0F);
  EXPECT_EQ(b[texts + 25], 0x00);
}

}  // namespace
