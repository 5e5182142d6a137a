// The block built into the program against the source texts it was packed from.
#include "help/help_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "help/help_topics.h"
#include "help_pack.h"
#include "ui/cp437.h"
#include "ui/help_viewer.h"

namespace {

std::string ReadSource() {
  std::ifstream in(INKPOST_HELP_SOURCE, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

unsigned U16(std::span<const uint8_t> b, size_t at) { return static_cast<unsigned>(b[at] | (b[at + 1] << 8)); }

// The text lines of each topic as the source has them, markup and all.
std::vector<std::vector<std::string>> SourceLines(const std::string& source) {
  std::vector<std::vector<std::string>> topics(kHelpTopicCount);
  std::vector<std::string>* current = nullptr;
  std::istringstream in(source);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("@topic ", 0) == 0) {
      current = &topics.at(static_cast<size_t>(std::stoi(line.substr(7)) - 1));
      continue;
    }
    if (!current || line == "@page" || (!line.empty() && line[0] == '#')) continue;
    current->push_back(line);
  }
  for (auto& lines : topics)
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
  return topics;
}

// What a source line shows, worked out from the markup's description:
// references as their shown text, highlights and escapes removed, trailing
// blanks dropped, UTF-8 as CP437.
std::string Shown(const std::string& line) {
  // References first; escapes stay for the next step.
  std::string plain;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      plain += line.substr(i, 2);
      ++i;
    } else if (line[i] == '{') {
      size_t end = i + 1, bar = std::string::npos;
      for (; end < line.size() && line[end] != '}'; ++end) {
        if (line[end] == '\\') ++end;
        else if (line[end] == '|' && bar == std::string::npos) bar = end;
      }
      const std::string inside = line.substr(i + 1, end - i - 1);
      if (bar != std::string::npos) plain += line.substr(i + 1, bar - i - 1);
      else if (!inside.empty() && inside[0] == '#')
        plain += HelpTopicName(static_cast<uint16_t>(std::stoi(inside.substr(1))));
      else plain += inside;
      i = end;
    } else {
      plain += line[i];
    }
  }
  std::string text;
  size_t kept = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    const char c = plain[i];
    if (c == '*' || c == '^' || c == '~') continue;
    const bool escaped = c == '\\' && i + 1 < plain.size();
    text += escaped ? plain[++i] : c;
    if (escaped || c != ' ') kept = text.size();
  }
  text.resize(kept);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i + 1 < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
    out += static_cast<char>(ui::UnicodeToCp437(cp).value_or('?'));
  }
  return out;
}

// The lines a viewer would show, from unpacked bytes.
std::vector<std::string> VisibleLines(const std::vector<uint8_t>& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = text[i];
    if (b == 12 || b == 13) lines.emplace_back();
    else if (b == 4) i += 2;
    else if (b > 5) lines.back() += static_cast<char>(b);
  }
  return lines;
}

struct BuiltInBlock : ::testing::Test {
  std::span<const uint8_t> Block = BuiltInHelpBlock();
  std::string Source = ReadSource();
};

TEST_F(BuiltInBlock, UnpacksToTheSourceTexts) {
  ASSERT_FALSE(Source.empty()) << INKPOST_HELP_SOURCE;
  std::vector<HelpSourceTopic> topics;
  std::vector<HelpPackError> errors;
  ASSERT_TRUE(ParseHelpSource(Source, kHelpTopicCount, HelpTopicName, topics, errors));
  const std::vector<std::vector<std::string>> lines = SourceLines(Source);

  ui::HelpViewer viewer;
  ASSERT_EQ(ui::OpenHelpBlock(viewer, Block, 10, 10, 20, {}), ui::kHelpOpenOk);
  ASSERT_EQ(viewer.TopicCount, kHelpTopicCount);
  for (uint16_t k = 1; k <= kHelpTopicCount; ++k) {
    std::vector<uint8_t> text;
    ASSERT_TRUE(ui::UnpackHelpTopic(viewer, k, text)) << "topic " << k;
    EXPECT_EQ(std::string(text.begin(), text.end()), topics[k - 1u].Text) << "topic " << k;
    EXPECT_EQ(ui::HelpTopicNameOf(viewer, k), HelpTopicName(k));
    // Each source line comes out as one line showing its text.
    const std::vector<std::string> shown = VisibleLines(text);
    ASSERT_EQ(shown.size(), lines[k - 1u].size()) << "topic " << k;
    for (size_t i = 0; i < shown.size(); ++i)
      EXPECT_EQ(shown[i], Shown(lines[k - 1u][i])) << "topic " << k << " line " << i + 1;
  }
}

// The viewer flows a page on after 9 lines: a text page of the built-in help
// that runs longer would leave its last lines on a page of their own.
TEST_F(BuiltInBlock, EachPageFitsTheWindow) {
  ui::HelpViewer viewer;
  ASSERT_EQ(ui::OpenHelpBlock(viewer, Block, 10, 10, 20, {}), ui::kHelpOpenOk);
  for (uint16_t k = 1; k <= kHelpTopicCount; ++k) {
    std::vector<uint8_t> text;
    ASSERT_TRUE(ui::UnpackHelpTopic(viewer, k, text)) << "topic " << k;
    int page = 1, lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == 4) i += 2;  // a reference's topic number
      else if (text[i] == 13) ++lines;
      else if (text[i] == 12) {
        EXPECT_LE(lines, 9) << HelpTopicName(k) << ", page " << page;
        ++page;
        lines = 1;
      }
    }
    EXPECT_LE(lines, 9) << HelpTopicName(k) << ", page " << page;
  }
}

TEST_F(BuiltInBlock, HeaderTablesAndTextsFollowTheLayout) {
  ASSERT_GE(Block.size(), 28u + 30u * 45u);
  EXPECT_EQ(std::string(Block.begin(), Block.begin() + 4), "TPH2");
  EXPECT_EQ(U16(Block, 4), 30u);
  EXPECT_EQ(U16(Block, 8), 30u);
  EXPECT_EQ(Block[10], 37);
  EXPECT_EQ(Block[11], 55);
  EXPECT_EQ(Block[27], 13);
  // The index lists every topic once, by name without regard to case, and
  // the two topics named Quit by number.
  const size_t index = 28 + 30 * 43;
  std::vector<unsigned> order;
  for (size_t i = 0; i < 30; ++i) order.push_back(U16(Block, index + 2 * i));
  auto folded = [](unsigned topic) {
    std::string s(HelpTopicName(static_cast<uint16_t>(topic)));
    for (char& c : s) c = static_cast<char>(ui::UpperCaseCp437(static_cast<uint8_t>(c)));
    return s;
  };
  for (size_t i = 1; i < order.size(); ++i) {
    EXPECT_LE(folded(order[i - 1]), folded(order[i])) << "index entry " << i;
    if (folded(order[i - 1]) == folded(order[i])) {
      EXPECT_LT(order[i - 1], order[i]);
    }
  }
  std::vector<unsigned> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (unsigned k = 1; k <= 30; ++k) EXPECT_EQ(sorted[k - 1], k);
  // Texts back to back from the end of the index, topic 1 first, to the end.
  size_t expected = index + 60;
  for (size_t k = 0; k < 30; ++k) {
    const size_t entry = 28 + 30 * 37 + k * 6;
    EXPECT_EQ(U16(Block, entry) | (U16(Block, entry + 2) << 16), expected) << "topic " << k + 1;
    expected += U16(Block, entry + 4);
  }
  EXPECT_EQ(expected, Block.size());
}

}  // namespace
