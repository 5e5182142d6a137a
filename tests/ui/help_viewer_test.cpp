#include "ui/help_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/keys.h"
#include "ui/memory_backend.h"

namespace {

using ui::KeyCode;

// Distinct colours, so every role can be told apart on screen.
constexpr ui::HelpColorSet kColors = {0x1F, 0x17, 0x1E, 0x4F, 0x1B, 0x1A, 0x1C, 0x1D};
constexpr uint8_t kFrameAttr = 0x1F, kTextAttr = 0x17, kHeaderAttr = 0x1E, kSelectedAttr = 0x4F, kRefAttr = 0x1B;
constexpr size_t kNameSize = 37;

struct TestTopic {
  std::string Name;
  std::string Text;  // unpacked bytes without the end byte; empty: no such topic
};

std::string Ref(uint16_t topic, const std::string& shown) {
  std::string s = "\x04";
  s += static_cast<char>(topic & 0xFF);
  s += static_cast<char>(topic >> 8);
  s += "\x05" + shown + "\x05";
  return s;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\r" : "") + lines[i];
  return s;
}

// A "TPH2" block: names, topic table, index in the given order, texts packed
// with a small character table and the escape for every other byte.
struct BlockMaker {
  std::vector<TestTopic> Topics;
  std::vector<uint16_t> Index;  // empty: topic order
  int UnpackSize = -1;          // -1: the largest unpacked topic
  uint8_t Width = 55;
  std::vector<std::vector<uint8_t>> Raw;  // packed bytes given as they are, by topic

  static constexpr char kTable[16] = " etaoinsrhldcum";

  std::vector<uint8_t> Make() const {
    std::vector<uint8_t> b = {'T', 'P', 'H', '2'};
    auto put16 = [&](size_t v) {
      b.push_back(static_cast<uint8_t>(v & 0xFF));
      b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const size_t count = Topics.size();
    std::vector<uint16_t> order = Index;
    if (order.empty())
      for (size_t k = 0; k < count; ++k) order.push_back(static_cast<uint16_t>(k + 1));
    std::vector<std::vector<uint8_t>> packed(count);
    size_t largest = 0;
    for (size_t k = 0; k < count; ++k) {
      if (k < Raw.size() && !Raw[k].empty()) {
        packed[k] = Raw[k];
        continue;
      }
      if (Topics[k].Text.empty()) continue;
      std::vector<uint8_t> codes;
      std::string text = Topics[k].Text + std::string(1, '\0');
      for (char c : text) {
        const char* at = c == '\0' ? nullptr : std::char_traits<char>::find(kTable, 15, c);
        if (at) {
          codes.push_back(static_cast<uint8_t>(at - kTable));
        } else {
          codes.push_back(15);
          codes.push_back(static_cast<uint8_t>(c) & 0x0F);
          codes.push_back(static_cast<uint8_t>(c) >> 4);
        }
      }
      if (codes.size() % 2) codes.push_back(0);
      largest = std::max(largest, text.size() + 1);
      for (size_t i = 0; i < codes.size(); i += 2)
        packed[k].push_back(static_cast<uint8_t>(codes[i] | (codes[i + 1] << 4)));
    }
    put16(count);
    put16(UnpackSize < 0 ? largest : static_cast<size_t>(UnpackSize));
    put16(order.size());
    b.push_back(kNameSize);
    b.push_back(Width);
    for (int i = 0; i < 15; ++i) b.push_back(static_cast<uint8_t>(kTable[i]));
    b.push_back(13);
    for (const TestTopic& t : Topics) {
      b.push_back(static_cast<uint8_t>(t.Name.size()));
      for (size_t i = 0; i < kNameSize - 1; ++i) b.push_back(i < t.Name.size() ? static_cast<uint8_t>(t.Name[i]) : 0);
    }
    size_t offset = b.size() + count * 6 + order.size() * 2;
    for (size_t k = 0; k < count; ++k) {
      if (packed[k].empty()) {
        put16(0xFFFF);
        put16(0xFFFF);
        put16(0);
        continue;
      }
      put16(offset & 0xFFFF);
      put16(offset >> 16);
      put16(packed[k].size());
      offset += packed[k].size();
    }
    for (uint16_t t : order) put16(t);
    for (const auto& p : packed) b.insert(b.end(), p.begin(), p.end());
    return b;
  }
};

size_t TopicEntryAt(size_t count, uint16_t topic) { return 28 + count * kNameSize + (topic - 1u) * 6; }

struct HelpViewerTest : ::testing::Test {
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ui::HelpViewer Help;
  std::vector<uint8_t> Block;

  void SetUp() override { ui::InitCrt(Crt, Backend); }

  void Open(const BlockMaker& maker) {
    Block = maker.Make();
    ASSERT_EQ(ui::OpenHelpBlock(Help, Block, 10, 10, 20, kColors), ui::kHelpOpenOk);
  }
  void Open(const std::vector<TestTopic>& topics) {
    BlockMaker maker;
    maker.Topics = topics;
    Open(maker);
  }

  // The screen before scripted key i was read.
  const ui::Screen& AtWait(size_t i) const { return Backend.ShownAtWaits().at(i); }
  static std::string Text(const ui::Screen& s, int row, int col, int length) {
    return s.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(length));
  }
  // The first help line of the page shown (row 11, interior column 2).
  static std::string FirstLine(const ui::Screen& s, int length = 8) { return Text(s, 11, 12, length); }
  static std::string Header(const ui::Screen& s) {
    std::string row = Text(s, 10, 11, 53);
    const size_t start = row.find_first_not_of('\xCD');
    const size_t end = row.find_last_not_of('\xCD');
    return start == std::string::npos ? "" : row.substr(start, end - start + 1);
  }
};

std::string NumberedLines(int count, const std::string& prefix = "line ") {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
  return Lines(lines);
}

TEST_F(HelpViewerTest, DrawsFramePagesHighlightsAndReferences) {
  const std::string long_line(60, 'x');
  std::vector<std::string> lines = {
      "plain \x01one\x01 \x02two\x02 \x03three\x03 " + Ref(2, "first") + " " + Ref(2, "next"), long_line};
  for (int i = 3; i <= 12; ++i) lines.push_back("line " + std::to_string(i));
  Open({{"Some Topic", Lines(lines)}, {"Other", "other"}});
  const ui::Screen before = Crt.Screen;
  Backend.Script({ui::kKeyPgDn, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));

  const ui::Screen& first = AtWait(0);
  // Frame at columns 10 to 64, rows 10 to 20, the name between blanks.
  EXPECT_EQ(first.At(10, 10).Ch, 0xD5);
  EXPECT_EQ(first.At(64, 10).Ch, 0xB8);
  EXPECT_EQ(first.At(10, 20).Ch, 0xD4);
  EXPECT_EQ(first.At(64, 20).Ch, 0xBE);
  EXPECT_EQ(first.At(10, 15).Attr, kFrameAttr);
  EXPECT_EQ(first.At(65, 15), before.At(65, 15));
  EXPECT_EQ(Header(first), " Some Topic ");
  const size_t name_col = first.RowText(10).find("Some Topic") + 1;
  EXPECT_EQ(first.At(static_cast<int>(name_col), 10).Attr, kHeaderAttr);
  // Text from interior column 2; 51 characters at most.
  EXPECT_EQ(first.At(11, 11).Ch, ' ');
  EXPECT_EQ(Text(first, 11, 12, 6), "plain ");
  EXPECT_EQ(Text(first, 12, 12, 51), std::string(51, 'x'));
  EXPECT_EQ(first.At(63, 12).Ch, ' ');
  EXPECT_EQ(Text(first, 19, 12, 6), "line 9");
  // Colours: text, highlights 1 to 3, the selected and another reference.
  const struct {
    int Col;
    uint8_t Attr;
  } colours[] = {{12, kTextAttr}, {18, 0x1A}, {22, 0x1C}, {26, 0x1D}, {32, kSelectedAttr}, {38, kRefAttr}};
  EXPECT_EQ(Text(first, 11, 12, 31), "plain one two three first next ");
  for (const auto& c : colours) EXPECT_EQ(first.At(c.Col, 11).Attr, c.Attr) << "column " << c.Col;
  // More pages after this one: the PgDn mark only.
  EXPECT_NE(first.RowText(20).find("PgDn"), std::string::npos);
  EXPECT_EQ(first.RowText(20).find("PgUp"), std::string::npos);

  const ui::Screen& second = AtWait(1);
  EXPECT_EQ(Text(second, 11, 12, 7), "line 10");
  EXPECT_EQ(Text(second, 13, 12, 7), "line 12");
  EXPECT_EQ(Text(second, 14, 12, 7), std::string(7, ' '));
  EXPECT_NE(second.RowText(20).find("PgUp"), std::string::npos);
  EXPECT_EQ(second.RowText(20).find("PgDn"), std::string::npos);
  // Leaving restores the screen.
  EXPECT_EQ(Crt.Screen, before);
}

TEST_F(HelpViewerTest, PagingKeys) {
  // Three pages: a 12-line first stretch (two pages) and one after a page break.
  Open({{"Paged", NumberedLines(12) + "\x0c" + "after break"}});
  const KeyCode ctrl_q = ui::CtrlKey('Q');
  struct Case {
    std::vector<KeyCode> Keys;
    std::string FirstLine;
  } cases[] = {
      {{}, "line 01"},
      {{ui::kKeyPgUp}, "line 01"},
      {{ui::kKeyPgDn}, "line 10"},
      {{ui::kKeyPgDn, ui::kKeyPgDn}, "after b"},
      {{ui::kKeyPgDn, ui::kKeyPgDn, ui::kKeyPgDn}, "after b"},
      {{ui::CtrlKey('C'), ui::CtrlKey('C'), ui::CtrlKey('R')}, "line 10"},
      {{ui::kKeyEnd}, "after b"},
      {{ui::kKeyEnd, ui::kKeyHome}, "line 01"},
      {{ctrl_q, ui::CharKey('c')}, "after b"},
      {{ctrl_q, ui::CtrlKey('C'), ctrl_q, ui::CharKey('R')}, "line 01"},
      {{ui::kKeyEnd, ctrl_q, ui::CtrlKey('R')}, "line 01"},
      {{ctrl_q, ui::CharKey('x')}, "line 01"},
  };
  for (const Case& c : cases) {
    ui::MemoryBackend b;
    ui::InitCrt(Crt, b);
    for (KeyCode k : c.Keys) b.Script(k);
    b.Script(ui::kKeyEsc);
    ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
    EXPECT_EQ(FirstLine(b.ShownAtWaits().back(), 7), c.FirstLine) << "after " << c.Keys.size() << " keys";
  }
}

// Topic 1: two references on line 1, one on line 3, one on page 2.
std::vector<TestTopic> LinkedTopics() {
  std::vector<std::string> lines = {Ref(2, "aa") + " " + Ref(3, "bb"), "", Ref(3, "cc")};
  for (int i = 4; i <= 9; ++i) lines.push_back("filler");
  lines.push_back("page two " + Ref(2, "dd"));
  return {{"Start", Lines(lines)}, {"Second", "second " + Ref(1, "back")}, {"Third", "third"}};
}

TEST_F(HelpViewerTest, ReferenceSelectionMovesByLineAndOrder) {
  Open(LinkedTopics());
  struct Case {
    std::vector<KeyCode> Keys;
    int Col, Row;  // the cell of the selected reference
  } cases[] = {
      {{}, 12, 11},                                    // the first reference on the page
      {{ui::kKeyRight}, 15, 11},                       // next in order
      {{ui::kKeyRight, ui::kKeyLeft}, 12, 11},         // and back
      {{ui::kKeyLeft}, 12, 11},                        // no earlier one
      {{ui::kKeyDown}, 12, 13},                        // the next line with one
      {{ui::CtrlKey('D'), ui::CtrlKey('X')}, 12, 13},  // from the second on line 1
      {{ui::kKeyDown, ui::kKeyUp}, 12, 11},            // first reference of the earlier line
      {{ui::CtrlKey('Z'), ui::CtrlKey('E')}, 12, 11},
      {{ui::kKeyDown, ui::kKeyDown}, 21, 11},  // onto page 2, "page two dd"
      {{ui::kKeyDown, ui::kKeyDown, ui::CtrlKey('W')}, 12, 13},
      {{ui::kKeyRight, ui::kKeyRight, ui::kKeyRight}, 21, 11},
      {{ui::kKeyPgDn}, 21, 11},  // paging selects the page's first
      {{ui::kKeyPgDn, ui::CtrlKey('S')}, 12, 13},
  };
  for (const Case& c : cases) {
    ui::MemoryBackend b;
    ui::InitCrt(Crt, b);
    for (KeyCode k : c.Keys) b.Script(k);
    b.Script(ui::kKeyEsc);
    ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
    const ui::Screen& s = b.ShownAtWaits().back();
    int selected = 0;
    for (int row = 11; row <= 19; ++row)
      for (int col = 11; col <= 63; ++col)
        if (s.At(col, row).Attr == kSelectedAttr) ++selected;
    EXPECT_EQ(s.At(c.Col, c.Row).Attr, kSelectedAttr) << "after " << c.Keys.size() << " keys";
    EXPECT_EQ(selected, 2) << "one two-letter reference selected, after " << c.Keys.size() << " keys";
  }
}

TEST_F(HelpViewerTest, EnterFollowsAndAltF1ReturnsToPageAndSelection) {
  Open(LinkedTopics());
  // Page 2's reference leads to topic 2; Alt-F1 comes back to page 2 with it selected.
  Backend.Script({ui::kKeyPgDn, ui::kKeyEnter, ui::kKeyAltF1, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
  EXPECT_EQ(Header(AtWait(2)), " Second ");
  EXPECT_EQ(Text(AtWait(2), 11, 12, 6), "second");
  const ui::Screen& back = AtWait(3);
  EXPECT_EQ(Header(back), " Start ");
  EXPECT_EQ(Text(back, 11, 12, 8), "page two");
  EXPECT_EQ(back.At(21, 11).Attr, kSelectedAttr);

  // The second reference of line 1, followed and returned to.
  ui::MemoryBackend b;
  ui::InitCrt(Crt, b);
  b.Script({ui::kKeyRight, ui::kKeyEnter, ui::kKeyAltF1, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
  EXPECT_EQ(Header(b.ShownAtWaits()[2]), " Third ");
  EXPECT_EQ(b.ShownAtWaits()[3].At(15, 11).Attr, kSelectedAttr);
  EXPECT_EQ(b.ShownAtWaits()[3].At(12, 11).Attr, kRefAttr);
}

TEST_F(HelpViewerTest, HistoryIsEmptyAtFirstAndKeptAcrossCalls) {
  Open(LinkedTopics());
  Backend.Script({ui::kKeyAltF1, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 3));
  EXPECT_EQ(Header(AtWait(1)), " Third ");  // nothing earlier to go back to

  Backend.Script({ui::kKeyAltF1, ui::kKeyAltF1, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 2));
  EXPECT_EQ(Header(AtWait(3)), " Third ");  // the topic left with Esc
  EXPECT_EQ(Header(AtWait(4)), " Third ");  // and nothing before it

  // At most 19 earlier topics are kept.
  for (int i = 0; i < 25; ++i) {
    Backend.Script(ui::kKeyEsc);
    ASSERT_TRUE(ui::ShowHelp(Crt, Help, static_cast<uint16_t>(1 + i % 3)));
  }
  EXPECT_EQ(Help.History.size(), static_cast<size_t>(ui::kHelpHistoryMax));
}

TEST_F(HelpViewerTest, ALeadOpensThePageWhoseFirstLineStartsWithIt) {
  // Page 1 "Intro", page 2 "State: ..." with a reference, page 3 "District: ...".
  Open({{"Paged", Lines({"Intro", "State here too"}) + "\x0c" + Lines({"State: two letters", Ref(2, "see")}) + "\x0c" +
                      Lines({"District: a number"})},
        {"Other", "other"}});
  struct Case {
    std::string Lead;
    std::string FirstLine;
  } cases[] = {
      {"", "Intro"},
      {"State", "State: two letters"},
      {"District", "District: a number"},
      {"Party", "Intro"},                        // no page starts with it
      {"State: two letters and more", "Intro"},  // longer than the line
  };
  for (const Case& c : cases) {
    ui::MemoryBackend b;
    ui::InitCrt(Crt, b);
    b.Script(ui::kKeyEsc);
    ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1, c.Lead));
    EXPECT_EQ(FirstLine(b.ShownAtWaits().back(), static_cast<int>(c.FirstLine.size())), c.FirstLine) << c.Lead;
  }
  // From the State page the first reference there is selected and PgUp goes back.
  ui::MemoryBackend b;
  ui::InitCrt(Crt, b);
  b.Script({ui::kKeyPgUp, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1, "State"));
  EXPECT_EQ(b.ShownAtWaits()[0].At(12, 12).Attr, kSelectedAttr);
  EXPECT_EQ(FirstLine(b.ShownAtWaits()[1], 5), "Intro");
}

TEST_F(HelpViewerTest, TopicIndexListsEntriesInIndexOrder) {
  BlockMaker maker;
  maker.Topics = {{"Cherry", "c"}, {"apple", "a"}, {"Banana", "b"}};
  maker.Index = {2, 3, 1};
  Open(maker);
  // Something beneath the help window, to see what the index leaves of it.
  for (int row = 1; row <= ui::kScreenRows; ++row)
    ui::FastWrite(Crt, std::string(80, static_cast<char>('a' + row % 26)), row, 1, 0x07);
  const ui::Screen before = Crt.Screen;
  Backend.Script({ui::kKeyF1, ui::kKeyUp, ui::kKeyEnter, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
  const ui::Screen& index = AtWait(1);
  EXPECT_NE(index.RowText(10).find(" Topics "), std::string::npos);
  // The index, columns 10 to 19 and rows 10 to 14, stands on the screen
  // beneath the help window: nothing of the window shows around it.
  EXPECT_EQ(index.At(19, 10).Ch, 0xB8);
  EXPECT_EQ(index.At(19, 14).Ch, 0xBE);
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    for (int col = 1; col <= ui::kScreenCols; ++col) {
      if (row >= 10 && row <= 14 && col >= 10 && col <= 19) continue;
      ASSERT_EQ(index.At(col, row), before.At(col, row)) << col << "," << row;
    }
  }
  // The chosen topic comes back in the help window.
  EXPECT_EQ(AtWait(3).At(64, 20).Ch, 0xBE);
  EXPECT_EQ(Text(index, 11, 11, 7), " apple ");
  EXPECT_EQ(Text(index, 12, 11, 7), " Banana");
  EXPECT_EQ(Text(index, 13, 11, 7), " Cherry");
  EXPECT_EQ(index.At(12, 13).Attr, kSelectedAttr);  // starts at the topic shown
  EXPECT_EQ(Header(AtWait(3)), " Banana ");
}

TEST_F(HelpViewerTest, EscInTheIndexLeavesHelp) {
  Open(LinkedTopics());
  const ui::Screen before = Crt.Screen;
  Backend.Script({ui::kKeyF1, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
  EXPECT_EQ(Backend.ScriptLeft(), 0u);
  EXPECT_EQ(Crt.Screen, before);
}

TEST_F(HelpViewerTest, MouseFollowsPagesLeavesAndOpensTheIndex) {
  Open(LinkedTopics());
  // The PgDn mark, the reference "dd" on page 2, both buttons, Esc.
  ui::MemoryBackend b;
  ui::InitCrt(Crt, b);
  b.ScriptMouse(ui::kMouseLeft, 60, 20);  // PgDn mark at columns 59 to 62
  b.ScriptMouse(ui::kMouseLeft, 22, 11);  // "dd"
  b.ScriptMouse(ui::kMouseBoth, 30, 15);  // the index
  b.Script(ui::kKeyEsc);                  // Esc in the index leaves help
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
  EXPECT_EQ(Text(b.ShownAtWaits()[1], 11, 12, 8), "page two");
  EXPECT_EQ(Header(b.ShownAtWaits()[2]), " Second ");
  EXPECT_NE(b.ShownAtWaits()[3].RowText(10).find(" Topics "), std::string::npos);

  ui::MemoryBackend r;
  ui::InitCrt(Crt, r);
  r.ScriptMouse(ui::kMouseLeft, 40, 16);  // no reference there
  r.ScriptMouse(ui::kMouseRight, 1, 1);
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
  EXPECT_EQ(Header(r.ShownAtWaits()[1]), " Start ");
  EXPECT_EQ(r.ScriptLeft(), 0u);
}

// In a narrow window the marks stay between the corners of the bottom edge,
// PgDn after PgUp, and a click on what is shown of a mark pages.
TEST_F(HelpViewerTest, PageMarksStayOnTheBottomEdgeOfANarrowWindow) {
  struct Case {
    uint8_t Width;
    std::vector<KeyCode> Keys;  // before Esc
    size_t Wait;                // the screen checked
    std::string Edge;           // the bottom row across the window
  };
  const std::string d = "\xD4", e = "\xCD", b = "\xBE";
  const Case cases[] = {
      {5, {}, 0, d + "PgD" + b},
      {5, {ui::kKeyPgDn}, 1, d + e + "Pg" + b},
      {5, {ui::kMouseLeft}, 1, d + e + "Pg" + b},  // "PgD" clicked
      {9, {ui::kKeyPgDn}, 1, d + e + "PgUpPg" + b},
      {12, {}, 0, d + e + e + e + e + e + "PgDn" + e + b},
      {12, {ui::kKeyPgDn}, 1, d + e + "PgUpPgDn" + e + b},
  };
  for (const Case& c : cases) {
    BlockMaker maker;
    maker.Topics = {{"T", NumberedLines(20)}};
    maker.Width = c.Width;
    Block = maker.Make();
    ASSERT_EQ(ui::OpenHelpBlock(Help, Block, 10, 10, 20, kColors), ui::kHelpOpenOk);
    ui::MemoryBackend keys;
    ui::InitCrt(Crt, keys);
    ui::FastWrite(Crt, std::string(80, '.'), 20, 1, 0x07);
    const ui::Screen before = Crt.Screen;
    for (KeyCode k : c.Keys) {
      if (k == ui::kMouseLeft) keys.ScriptMouse(k, 13, 20);
      else keys.Script(k);
    }
    keys.Script(ui::kKeyEsc);
    ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
    const std::string row = keys.ShownAtWaits().at(c.Wait).RowText(20);
    const std::string name = "width " + std::to_string(c.Width) + " wait " + std::to_string(c.Wait);
    EXPECT_EQ(row.substr(9, c.Width), c.Edge) << name;
    EXPECT_EQ(row.substr(0, 9) + row.substr(9u + c.Width), std::string(80 - c.Width, '.')) << name;
    EXPECT_EQ(Crt.Screen, before) << name;
  }
}

TEST_F(HelpViewerTest, TopicsThatCannotBeShownFailWithoutDrawing) {
  Open({{"One", "one"}, {"Empty", ""}, {"Ended", std::string("\0after", 6)}});
  const ui::Screen before = Crt.Screen;
  for (uint16_t topic : {0, 2, 3, 4, 31}) {
    EXPECT_FALSE(ui::ShowHelp(Crt, Help, topic)) << "topic " << topic;
    EXPECT_EQ(Crt.Screen, before);
  }
  ui::HelpViewer closed;
  EXPECT_FALSE(ui::ShowHelp(Crt, closed, 1));
}

// A bad block: shown as far as it can be, or refused, never read past.
TEST_F(HelpViewerTest, BadBlocksAreRefusedOrShownAsFarAsTheyGo) {
  BlockMaker good;
  good.Topics = {{"One", "one " + Ref(0, "zero") + " " + Ref(31, "past")}, {"Two", "two"}};
  const std::vector<uint8_t> base = good.Make();
  const size_t count = 2;

  // Blocks cut short: the header or its tables missing.
  for (size_t size : {size_t{0}, size_t{3}, size_t{27}, size_t{28}, size_t{28 + 2 * kNameSize + 5}}) {
    std::vector<uint8_t> cut(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(size));
    ui::HelpViewer h;
    EXPECT_NE(ui::OpenHelpBlock(h, cut, 10, 10, 20, kColors), ui::kHelpOpenOk) << "size " << size;
    EXPECT_FALSE(ui::ShowHelp(Crt, h, 1));
  }
  struct Case {
    const char* What;
    void (*Change)(std::vector<uint8_t>& b);
    bool Opens;
  } refused[] = {
      {"wrong identification", [](std::vector<uint8_t>& b) { b[3] = '1'; }, false},
      {"too many topics", [](std::vector<uint8_t>& b) { b[4] = 200; }, false},
      {"name size 0", [](std::vector<uint8_t>& b) { b[10] = 0; }, false},
      {"window wider than the screen", [](std::vector<uint8_t>& b) { b[11] = 100; }, false},
  };
  for (const Case& c : refused) {
    std::vector<uint8_t> b = base;
    c.Change(b);
    ui::HelpViewer h;
    EXPECT_NE(ui::OpenHelpBlock(h, b, 10, 10, 20, kColors), ui::kHelpOpenOk) << c.What;
  }

  // Texts cut off or pointing past the end: that topic fails, the other shows.
  auto expect_topic = [&](std::vector<uint8_t> b, uint16_t topic, bool shown, const char* what) {
    ui::HelpViewer h;
    ASSERT_EQ(ui::OpenHelpBlock(h, b, 10, 10, 20, kColors), ui::kHelpOpenOk) << what;
    ui::MemoryBackend mb;
    ui::InitCrt(Crt, mb);
    if (shown) mb.Script({ui::kKeyEnter, ui::kKeyDown, ui::kKeyRight, ui::kKeyEnter, ui::kKeyEsc});
    EXPECT_EQ(ui::ShowHelp(Crt, h, topic), shown) << what;
    EXPECT_EQ(mb.ScriptLeft(), 0u) << what;
  };
  std::vector<uint8_t> cut_text(base.begin(), base.end() - 2);
  expect_topic(cut_text, 2, false, "last text cut short");
  expect_topic(cut_text, 1, true, "the text before it");
  std::vector<uint8_t> far = base;
  far[TopicEntryAt(count, 1) + 2] = 0x7F;  // offset high half
  expect_topic(far, 1, false, "offset past the end");
  std::vector<uint8_t> long_length = base;
  long_length[TopicEntryAt(count, 2) + 5] = 0xFF;
  expect_topic(long_length, 2, false, "length past the end");
  // The references to topics 0 and 31 are selectable but lead nowhere.
  expect_topic(base, 1, true, "references to topics 0 and 31");
}

TEST_F(HelpViewerTest, EscapeCutOffByTheEndOfTheTextGivesNothing) {
  // Codes o n e, then an escape in the last half-byte; o n, then an escape
  // with only its low half.
  BlockMaker maker;
  maker.Topics = {{"One", "x"}, {"Two", "x"}};
  maker.Raw = {{0x64, 0xF1}, {0x64, 0x2F}};
  maker.UnpackSize = 10;
  Open(maker);
  std::vector<uint8_t> text;
  ASSERT_TRUE(ui::UnpackHelpTopic(Help, 1, text));
  EXPECT_EQ(std::string(text.begin(), text.end()), "one");
  ASSERT_TRUE(ui::UnpackHelpTopic(Help, 2, text));
  EXPECT_EQ(std::string(text.begin(), text.end()), "on");
  Backend.Script(ui::kKeyEsc);
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
  EXPECT_EQ(Text(AtWait(0), 11, 12, 4), "one ");
}

TEST_F(HelpViewerTest, UnpackedTextRunsPastZerosInTopicNumbers) {
  const std::string text = "a " + Ref(2, "two") + " b " + Ref(256, "far") + " c";
  Open({{"One", text}, {"Two", "two"}});
  std::vector<uint8_t> unpacked;
  ASSERT_TRUE(ui::UnpackHelpTopic(Help, 1, unpacked));
  EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), text);
}

// Random damage to a good block: every topic is shown or refused, and the
// keys that move through it never reach outside the block (run it under a
// sanitizer to see a stray read).
TEST_F(HelpViewerTest, DamagedBlocksNeverBreakTheViewer) {
  BlockMaker maker;
  maker.Topics = {{"One", NumberedLines(12) + "\x0c" + "x " + Ref(2, "two") + " " + Ref(3, "three")},
                  {"Two", "\x01hi\x01 " + Ref(1, "one")},
                  {"Three", Ref(0, "nowhere") + "\r" + Ref(31, "past")}};
  const std::vector<uint8_t> good = maker.Make();
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> b = good;
    const int flips = 1 + static_cast<int>(next() % 4);
    for (int f = 0; f < flips; ++f) b[next() % b.size()] = static_cast<uint8_t>(next());
    if (next() % 4 == 0) b.resize(next() % b.size());
    ui::HelpViewer h;
    if (ui::OpenHelpBlock(h, b, 10, 10, 20, kColors) != ui::kHelpOpenOk) continue;
    for (uint16_t topic = 0; topic <= 4; ++topic) {
      ui::MemoryBackend mb;
      ui::InitCrt(Crt, mb);
      mb.Script({ui::kKeyRight, ui::kKeyEnter, ui::kKeyEnd, ui::kKeyDown, ui::kKeyEnter, ui::kKeyAltF1, ui::kKeyLeft,
                 ui::kKeyUp, ui::kKeyPgUp, ui::kKeyAltF1, ui::kKeyEsc});
      if (ui::ShowHelp(Crt, h, topic)) {
        EXPECT_EQ(mb.ScriptLeft(), 0u) << "round " << round << " topic " << topic;
      }
    }
  }
}

TEST_F(HelpViewerTest, UnpackSizeTooSmallShowsTheStart) {
  BlockMaker maker;
  maker.Topics = {{"One", "one two three"}};
  maker.UnpackSize = 7;
  Open(maker);
  Backend.Script(ui::kKeyEsc);
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
  EXPECT_EQ(Text(AtWait(0), 11, 12, 13), "one two      ");

  maker.UnpackSize = 0;
  Open(maker);
  EXPECT_FALSE(ui::ShowHelp(Crt, Help, 1));
}

TEST_F(HelpViewerTest, MoreThanTwentyPagesAndFiftyReferencesAreCut) {
  std::string pages;
  for (int p = 1; p <= 25; ++p) pages += (p > 1 ? "\x0c" : "") + std::string("page ") + std::to_string(p);
  std::string refs;
  for (int r = 0; r < 55; ++r) refs += Ref(1, "r");
  Open({{"Pages", pages}, {"Refs", refs}, {"Long", NumberedLines(200)}});
  Backend.Script({ui::kKeyEnd, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 1));
  EXPECT_EQ(FirstLine(AtWait(1), 7), "page 20");
  EXPECT_EQ(AtWait(1).RowText(20).find("PgDn"), std::string::npos);

  Backend.Script({ui::kKeyEnd, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 3));
  EXPECT_EQ(FirstLine(AtWait(3), 8), "line 172");  // 20 pages of 9 lines

  // The 50th reference is the last that can be selected; the 51st shows as one.
  for (int i = 0; i < 60; ++i) Backend.Script(ui::kKeyRight);
  Backend.Script(ui::kKeyEsc);
  ASSERT_TRUE(ui::ShowHelp(Crt, Help, 2));
  const ui::Screen& s = Backend.ShownAtWaits().back();
  EXPECT_EQ(s.At(12 + 49, 11).Attr, kSelectedAttr);
  EXPECT_EQ(s.At(12 + 50, 11).Attr, kRefAttr);
  EXPECT_EQ(s.At(12, 11).Attr, kRefAttr);
}

TEST_F(HelpViewerTest, NamesAreCutToTheirEntryAndBadIndexEntriesSkipped) {
  BlockMaker maker;
  maker.Topics = {{"Alpha", "a"}, {"Beta", "b"}};
  maker.Index = {0, 2, 99, 1};
  std::vector<uint8_t> b = maker.Make();
  b[28] = 200;  // a name length past its entry
  ui::HelpViewer h;
  ASSERT_EQ(ui::OpenHelpBlock(h, b, 10, 10, 20, kColors), ui::kHelpOpenOk);
  EXPECT_EQ(ui::HelpTopicNameOf(h, 1).size(), kNameSize - 1);
  Backend.Script({ui::kKeyF1, ui::kKeyEnter, ui::kKeyEsc});
  ASSERT_TRUE(ui::ShowHelp(Crt, h, 2));
  EXPECT_EQ(Text(AtWait(1), 11, 11, 5), " Beta");
  EXPECT_EQ(Text(AtWait(1), 12, 11, 6), " Alpha");
  EXPECT_EQ(AtWait(1).At(12, 13).Attr, kFrameAttr);  // two entries only: the frame below them
}

}  // namespace
