/*
 * Runs PickList on an in-memory screen with scripted keys and clicks, and checks the entry left in
 * Choice, the way the list was left, and what was shown. Run queues the events, calls PickList
 * once and reports whether a list appeared. Since the list removes itself on closing, its looks
 * are checked on the screen Backend recorded at the last wait, while the live screen is compared
 * with the background saved in SetUp. Table tests call SetUp before each case to start from that
 * background again.
 */
#include "ui/pick_list.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ui/memory_backend.h"
#include "ui/window.h"

namespace ui {
namespace {

constexpr uint8_t kWindowAttr = 0x17, kFrameAttr = 0x1E, kTitleAttr = 0x1B, kHighAttr = 0x70;
// Built from the named attributes, so the checks and the colours handed to PickList cannot drift
// apart.
constexpr PickColorSet kColors = {kWindowAttr, kFrameAttr, kTitleAttr, kHighAttr, kWindowAttr, kHighAttr};

// Entries 1 to 4 start with V and 5 to 7 with P, which the letter search cases count on. The texts
// are 31 characters wide, just the inside of kPlacementRect.
const std::vector<std::string> kPlacements = {
    "View, select, place in letter  ", "View, select, place in file    ", "View, select, place in WP - 2nd",
    "View, select, print out        ", "Print all                      ", "Place all in file              ",
    "Place all in WP - Secondary    ",
};
// Rows 8 and 16 are frame, which leaves rows 9 to 15 for the seven entries, so the list fits
// without scrolling.
constexpr Rect kPlacementRect{1, 8, 33, 16};

// Entries longer than any column, so that cutting shows.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> texts;
  // Adding 100 and dropping the first digit keeps the leading zero: 7 gives "107", then "07", and
  // the entry starts with E07. This numbers entries uniquely up to 99.
  for (int i = 1; i <= n; ++i) texts.push_back("E" + std::to_string(100 + i).substr(1) + std::string(26, '-'));
  return texts;
}

// Works in both directions: a longer text is cut to the column and a shorter one filled with
// blanks, as the list shows them.
std::string Cut(const std::string& text, int width) {
  std::string s = text;
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

// Takes a 1-based column, as the screen does, and turns it into the 0-based index of the row text.
std::string Span(const Screen& s, int row, int col, int len) {
  return s.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(len));
}

struct Event {
  KeyCode Key;
  int Col = 0, Row = 0;  // for mouse buttons
};

class PickListTest : public ::testing::Test {
 protected:
  // The pattern's attributes run from 0x30 to 0x36, so they match none of the list's colours, and
  // neighbouring cells differ, so a block restored one cell off is caught.
  void SetUp() override {
    InitCrt(Crt, Backend);
    // A pattern under the list, so that save-under faults show.
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenCols; ++c)
        Crt.Screen.At(c, r) =
            Cell{static_cast<uint8_t>('a' + (r * 5 + c) % 26), static_cast<uint8_t>(0x30 + (r + c) % 7)};
    // Done before the copy, so that whatever cursor state a Screen carries is part of what the
    // list has to put back.
    GotoXY(Crt, 12, 4);
    Background = Crt.Screen;
  }

  // Runs the list over texts with the events scripted; every event must be used.
  bool Run(const std::vector<std::string>& texts, int across, Rect rect, uint16_t start,
           const std::vector<Event>& events, const std::string& title = " Select One ") {
    for (const Event& e : events) {
      if (IsMouseKey(e.Key) && e.Col > 0) {
        Backend.ScriptMouse(e.Key, e.Col, e.Row);
      } else {
        Backend.Script(e.Key);
      }
    }
    Options.EntriesAcross = across;
    // Choice goes in as the entry to start on and comes out as the entry highlighted at the end,
    // even when the list was left by Esc.
    Choice = start;
    // Entries count from 1. The checked at() throws if the list asks for an entry that does not
    // exist, 0 included, instead of reading past the vector.
    PickText text = [&texts](uint16_t entry) { return texts.at(entry - 1u); };
    // The address of texts goes along as the list's identity; PickList hands it on to the help
    // callback.
    bool shown = PickList(Crt, Options, text, &texts, static_cast<uint16_t>(texts.size()), rect, true, kColors, title,
                          Choice, Exit);
    EXPECT_EQ(Backend.ScriptLeft(), 0u) << "the list closed before the script ended";
    return shown;
  }

  // The screen while the list waited for its last key.
  const Screen& LastWait() const { return Backend.ShownAtWaits().back(); }

  MemoryBackend Backend;
  ui::Crt Crt;
  Screen Background;
  PickOptions Options;
  uint16_t Choice = 0;
  PickExit Exit = PickExit::None;
};

TEST_F(PickListTest, StateListRunsDownThreeColumnsInItsColours) {
  // 56 entries in three columns need 19 rows, and they run downwards: 1 to 19, 20 to 38 and 39 to
  // 56. The window has 11 rows inside, so the list scrolls.
  const std::vector<std::string> texts = Numbered(56);
  const Rect rect{8, 7, 73, 19};
  ASSERT_TRUE(Run(texts, 3, rect, 1, {{kKeyEsc}}, " Abbreviated State Names "));
  const Screen& s = LastWait();
  // Interior columns 9 to 72, three columns of 21 and one spare column.
  auto row_of = [&](int a, int b, int c) {
    // Number 57 stands for the empty cell at the foot of the third column, which holds 18 entries.
    auto cell = [&](int e) { return e <= 56 ? Cut(texts[static_cast<size_t>(e - 1)], 21) : std::string(21, ' '); };
    return cell(a) + cell(b) + cell(c) + " ";
  };
  EXPECT_EQ(Span(s, 8, 9, 64), row_of(1, 20, 39));
  EXPECT_EQ(Span(s, 18, 9, 64), row_of(11, 30, 49));
  for (int c = 9; c <= 72; ++c) {
    EXPECT_EQ(s.At(c, 8).Attr, c <= 29 ? kHighAttr : kWindowAttr) << "column " << c;
    EXPECT_EQ(s.At(c, 9).Attr, kWindowAttr) << "column " << c;
  }
  std::string title = " Abbreviated State Names ";
  // The title has 25 characters in an interior of 64, so 39 are left over; half of that, rounded
  // down, is 19, and the title starts in column 28.
  int title_col = 9 + (64 - static_cast<int>(title.size())) / 2;
  EXPECT_EQ(Span(s, 7, title_col, static_cast<int>(title.size())), title);
  EXPECT_EQ(s.At(title_col, 7).Attr, kTitleAttr);
  EXPECT_EQ(s.At(8, 7), (Cell{0xD5, kFrameAttr}));
  EXPECT_EQ(s.At(73, 12), (Cell{0xB3, kFrameAttr}));
  EXPECT_EQ(s.At(8, 20), Background.At(8, 20)) << "nothing below the frame";
  EXPECT_EQ(s.CursorShape, CursorShape::Hidden);

  // Scrolled to the bottom: rows 9 to 19 of the list; the third column ends at 56.
  SetUp();
  // Entry 38 is on row 19 of the second column. To show it, the window scrolls just far enough to
  // make it the bottom row, so the top row becomes 19 - 11 + 1 = 9.
  ASSERT_TRUE(Run(texts, 3, rect, 38, {{kKeyEsc}}, " Abbreviated State Names "));
  const Screen& t = LastWait();
  EXPECT_EQ(Span(t, 8, 9, 64), row_of(9, 28, 47));
  EXPECT_EQ(Span(t, 17, 9, 64), row_of(18, 37, 56));
  EXPECT_EQ(Span(t, 18, 9, 64), row_of(19, 38, 57));
  // The second column starts at 9 + 21 = 30 and the third at 51. The highlight covers entry 38 and
  // must not run on into the empty cell beside it.
  EXPECT_EQ(t.At(30, 18).Attr, kHighAttr);
  EXPECT_EQ(t.At(51, 18).Attr, kWindowAttr);
  EXPECT_EQ(Choice, 38);
}

TEST_F(PickListTest, BottomMovesUpToTheRowsTheListNeeds) {
  struct Case {
    const char* Name;
    int Count, Across;
    Rect Asked;
    int Bottom;
  };
  // The bottom is the top plus the rows needed plus 1, but never below the one asked for. Four
  // entries from row 7 end at 12 instead of 13; seven entries in three columns need 3 rows and end
  // at 2 + 3 + 1 = 6; the state list would need row 27 and stays at 19.
  const Case cases[] = {
      {"information list", 4, 1, {3, 7, 33, 13}, 12}, {"database list", 3, 1, {4, 5, 26, 9}, 9},
      {"placement list", 7, 1, {1, 8, 33, 16}, 16},   {"state list scrolls", 56, 3, {8, 7, 73, 19}, 19},
      {"three across", 7, 3, {2, 2, 40, 20}, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    SetUp();
    ASSERT_TRUE(Run(Numbered(k.Count), k.Across, k.Asked, 1, {{kKeyEsc}}));
    const Screen& s = LastWait();
    EXPECT_EQ(s.At(k.Asked.Left, k.Bottom), (Cell{0xD4, kFrameAttr}));
    EXPECT_EQ(s.At(k.Asked.Right, k.Bottom), (Cell{0xBE, kFrameAttr}));
    EXPECT_EQ(s.At(k.Asked.Left, k.Bottom - 1).Ch, 0xB3);
    // Row 25 is the last on the screen, so there is no row below it to look at.
    if (k.Bottom < 25) {
      EXPECT_EQ(s.At(k.Asked.Left, k.Bottom + 1), Background.At(k.Asked.Left, k.Bottom + 1));
    }
    EXPECT_EQ(Crt.Screen, Background) << "the screen beneath comes back";
  }
}

TEST_F(PickListTest, LetterSearchFindsTheNextEntryByItsFirstLetter) {
  struct Case {
    std::vector<std::string> Texts;
    uint16_t Start;
    std::string Typed;
    uint16_t Expected;
    bool Search = true;
  };
  // Leading blanks and control characters do not count as the first letter. The literals are split
  // after \x01 and \x02 because the a and c that follow are hex digits and would be read as part
  // of the escape.
  const std::vector<std::string> marked = {
      " \x01"
      "apple",
      "  Banana", "cherry",
      "\x02"
      "cabbage"};
  // The search starts after the highlighted entry and wraps round: from entry 1, four times p
  // visits 5, 6, 7 and 5 again. A letter that no entry starts with leaves the highlight where it
  // is, and so does any letter with the search switched off.
  const Case cases[] = {
      {kPlacements, 1, "p", 5},    {kPlacements, 1, "pp", 6}, {kPlacements, 1, "ppp", 7},
      {kPlacements, 1, "pppp", 5}, {kPlacements, 1, "q", 1},  {kPlacements, 1, "P", 5},
      {kPlacements, 1, "vvvv", 1}, {kPlacements, 6, "v", 1},  {kPlacements, 1, "p", 1, false},
      {marked, 1, "b", 2},         {marked, 1, "a", 1},       {marked, 1, "C", 3},
      {marked, 1, "cc", 4},        {marked, 1, "ccc", 3},     {marked, 3, "A", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("typed \"" + k.Typed + "\" from " + std::to_string(k.Start) + " in " + k.Texts[0]);
    SetUp();
    // Set for each case, because SetUp leaves Options alone and the value from the case before
    // would stay.
    Options.LetterSearch = k.Search;
    std::vector<Event> events;
    for (char ch : k.Typed) events.push_back({CharKey(static_cast<uint8_t>(ch))});
    events.push_back({kKeyEsc});
    ASSERT_TRUE(Run(k.Texts, 1, {1, 1, 40, 20}, k.Start, events));
    EXPECT_EQ(Choice, k.Expected);
    EXPECT_EQ(Exit, PickExit::Escaped);
  }
}

TEST_F(PickListTest, MovesWrapInAListThatFitsAndStopInOneThatScrolls) {
  struct Case {
    const char* Name;
    int Count, Across;
    // The member has the name of its type, so the type is written with its namespace.
    ui::Rect Rect;
    uint16_t Start;
    std::vector<KeyCode> Keys;
    uint16_t Expected;
  };
  const KeyCode ctrl_q = CtrlKey('q');
  // In three columns, seven entries make 3 rows: 1 to 3, 4 to 6, and 7 alone.
  const Rect fits{1, 1, 40, 20};
  const Rect scrolls{1, 1, 40, 7};  // 5 rows shown
  const Rect states{8, 7, 73, 19};
  // Right from entry 5 finds no second row in the last column and takes its last entry, 7. Left
  // from entry 3 wraps to the nearest column that does have a third row, which gives 6. A page is
  // the 5 rows of the window, so from 18 it would reach 23 and stops at 20.
  const Case cases[] = {
      {"down wraps to the first", 7, 1, fits, 7, {kKeyDown}, 1},
      {"up wraps to the last", 7, 1, fits, 1, {kKeyUp}, 7},
      {"ctrl-x wraps", 7, 1, fits, 7, {CtrlKey('x')}, 1},
      {"ctrl-e wraps", 7, 1, fits, 1, {CtrlKey('e')}, 7},
      {"ctrl-z is down", 7, 1, fits, 3, {CtrlKey('z')}, 4},
      {"ctrl-w is up", 7, 1, fits, 3, {CtrlKey('w')}, 2},
      {"home and end", 7, 1, fits, 3, {kKeyEnd, kKeyHome, kKeyDown}, 2},
      {"ctrl-q r", 7, 1, fits, 5, {ctrl_q, CharKey('r')}, 1},
      {"ctrl-q ctrl-c", 7, 1, fits, 2, {ctrl_q, CtrlKey('c')}, 7},
      {"ctrl-q R", 7, 1, fits, 5, {ctrl_q, CharKey('R')}, 1},
      {"ctrl-q ctrl-r", 7, 1, fits, 5, {ctrl_q, CtrlKey('r')}, 1},
      {"ctrl-q then another key does nothing", 7, 1, fits, 5, {ctrl_q, CharKey('p')}, 5},
      {"page down in a list that fits", 7, 1, fits, 2, {kKeyPgDn}, 7},
      {"page up in a list that fits", 7, 1, fits, 5, {CtrlKey('r')}, 1},
      {"down stops at the last", 20, 1, scrolls, 20, {kKeyDown}, 20},
      {"up stops at the first", 20, 1, scrolls, 1, {kKeyUp, CtrlKey('e')}, 1},
      {"page down by the window", 20, 1, scrolls, 1, {kKeyPgDn}, 6},
      {"ctrl-c twice", 20, 1, scrolls, 1, {CtrlKey('c'), CtrlKey('c')}, 11},
      {"page down stops at the last", 20, 1, scrolls, 18, {kKeyPgDn}, 20},
      {"page up by the window", 20, 1, scrolls, 20, {kKeyPgUp}, 15},
      {"end in a scrolling list", 20, 1, scrolls, 3, {kKeyEnd}, 20},
      {"right to the next column", 7, 3, fits, 1, {kKeyRight}, 4},
      {"right twice", 7, 3, fits, 1, {kKeyRight, CtrlKey('d')}, 7},
      {"right from the last column wraps", 7, 3, fits, 7, {kKeyRight}, 1},
      {"right into a shorter column", 7, 3, fits, 5, {kKeyRight}, 7},
      {"left to the previous column", 7, 3, fits, 5, {CtrlKey('s')}, 2},
      {"left from the first column wraps", 7, 3, fits, 1, {kKeyLeft}, 7},
      {"left wraps to the last column with that row", 7, 3, fits, 3, {kKeyLeft}, 6},
      {"down runs into the next column", 7, 3, fits, 3, {kKeyDown}, 4},
      {"left stops in a scrolling list", 56, 3, states, 2, {kKeyLeft}, 2},
      {"right into the short last column", 56, 3, states, 38, {kKeyRight}, 56},
      {"right stops in a scrolling list", 56, 3, states, 40, {kKeyRight}, 40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    SetUp();
    std::vector<Event> events;
    for (KeyCode key : k.Keys) events.push_back({key});
    events.push_back({kKeyEsc});
    ASSERT_TRUE(Run(Numbered(k.Count), k.Across, k.Rect, k.Start, events));
    EXPECT_EQ(Choice, k.Expected);
    // The highlighted entry is on screen.
    const Screen& s = LastWait();
    // Counts cells inside the frame in the highlight colour, so a move that failed to scroll its
    // entry into view is noticed even though Choice is right.
    int highlighted_cells = 0;
    for (int r = k.Rect.Top + 1; r < k.Rect.Bottom; ++r)
      for (int c = k.Rect.Left + 1; c < k.Rect.Right; ++c) highlighted_cells += s.At(c, r).Attr == kHighAttr;
    EXPECT_GT(highlighted_cells, 0);
  }
}

TEST_F(PickListTest, MoreMarkShowsWhichWayRowsAreHidden) {
  struct Case {
    const char* Name;
    int Count;
    int Right;  // of the window, columns 1 to right
    std::vector<KeyCode> Keys;
    std::string Mark;  // empty: none
    int FirstShown;
  };
  // The long mark takes 13 columns and needs an interior of 15; from 14 down to 6 just the arrows
  // are shown, and at 5 nothing. An arrow that does not apply is replaced by a blank, so the mark
  // keeps its width. Five Downs from entry 1 reach 6, which scrolls a window of 5 rows by one, to
  // first entry 2.
  const Case cases[] = {
      {"at the top", 20, 33, {}, "  \x19 for more ", 1},
      {"in the middle", 20, 33, {kKeyPgDn}, " \x18\x19 for more ", 6},
      {"at the bottom", 20, 33, {kKeyEnd}, " \x18  for more ", 16},
      {"fifteen wide", 20, 17, {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown}, " \x18\x19 for more ", 2},
      {"fourteen wide", 20, 16, {kKeyEnd}, " \x18  ", 16},
      {"six wide", 20, 8, {}, "  \x19 ", 1},
      {"five wide", 20, 7, {}, "", 1},
      {"a list that fits", 5, 33, {}, "", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    SetUp();
    std::vector<Event> events;
    for (KeyCode key : k.Keys) events.push_back({key});
    events.push_back({kKeyEsc});
    const std::vector<std::string> texts = Numbered(k.Count);
    ASSERT_TRUE(Run(texts, 1, {1, 1, k.Right, 7}, 1, events));
    const Screen& s = LastWait();
    std::string bottom = "\xD4" + std::string(static_cast<size_t>(k.Right - 2), '\xCD') + "\xBE";
    int interior_right = k.Right - 1;
    // One column of frame line stays between the mark and the corner: with a right edge of 33, the
    // 13 characters take columns 19 to 31. An empty mark replaces nothing.
    int mark_col = interior_right - static_cast<int>(k.Mark.size());
    bottom.replace(static_cast<size_t>(mark_col - 1), k.Mark.size(), k.Mark);
    EXPECT_EQ(Span(s, 7, 1, k.Right), bottom);
    for (int c = 1; c <= k.Right; ++c) EXPECT_EQ(s.At(c, 7).Attr, kFrameAttr);
    EXPECT_EQ(Span(s, 2, 2, k.Right - 2), Cut(texts[static_cast<size_t>(k.FirstShown - 1)], k.Right - 2));
  }
}

TEST_F(PickListTest, HelpGetsTheHighlightedEntryAndTheListGoesOn) {
  std::vector<std::tuple<uint8_t, const void*, uint16_t>> calls;
  // Writes on the screen as a real help page would, so the test can see whether the list is drawn
  // again afterwards.
  Options.Help = [&calls](ui::Crt& c, uint8_t unit, const void* list, uint16_t entry) {
    calls.emplace_back(unit, list, entry);
    FastWrite(c, "help was here", 9, 2, 0x4F);
  };
  // Down then F1 asks for help on entry 2; after another Down, both buttons together ask for it on
  // entry 3, although the pointer is outside the window. Enter then chooses 3, so help neither
  // moves the highlight nor ends the list.
  ASSERT_TRUE(
      Run(kPlacements, 1, kPlacementRect, 1, {{kKeyDown}, {kKeyF1}, {kKeyDown}, {kMouseBoth, 50, 2}, {kKeyEnter}}));
  const void* identity = &kPlacements;
  using Call = std::tuple<uint8_t, const void*, uint16_t>;
  EXPECT_EQ(calls, (std::vector<Call>{{kPickHelpUnit, identity, 2}, {kPickHelpUnit, identity, 3}}));
  EXPECT_EQ(Span(LastWait(), 9, 2, 31), kPlacements[0]) << "the list is drawn again after help";
  EXPECT_EQ(Choice, 3);
  EXPECT_EQ(Exit, PickExit::Chosen);
}

TEST_F(PickListTest, EnterMouseAndEscEndTheList) {
  struct Case {
    const char* Name;
    uint16_t Start;
    std::vector<Event> Events;
    uint16_t Expected;
    PickExit Exit;
  };
  // The interior is columns 2 to 32, rows 9 to 15: entry k on row 8 + k.
  const Case cases[] = {
      {"enter chooses", 2, {{kKeyDown}, {kKeyEnter}}, 3, PickExit::Chosen},
      {"esc keeps the highlight but chooses nothing", 2, {{kKeyDown}, {kKeyEsc}}, 3, PickExit::Escaped},
      {"right button leaves", 4, {{kMouseRight, 10, 12}}, 4, PickExit::Escaped},
      {"a click highlights, a second chooses", 1, {{kMouseLeft, 5, 11}, {kMouseLeft, 30, 11}}, 3, PickExit::Chosen},
      {"a click on the highlighted entry chooses", 5, {{kMouseLeft, 2, 13}}, 5, PickExit::Chosen},
      {"clicks beside the list do nothing",
       1,
       {{kMouseLeft, 40, 11},
        {kMouseLeft, 1, 11},
        {kMouseLeft, 5, 8},
        {kMouseLeft, 5, 16},
        {kMouseCentre, 5, 11},
        {kKeyEnter}},
       1,
       PickExit::Chosen},
      {"a start of 0 becomes 1", 0, {{kKeyEnter}}, 1, PickExit::Chosen},
      {"a start past the end becomes 1", 8, {{kKeyEsc}}, 1, PickExit::Escaped},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    SetUp();
    ASSERT_TRUE(Run(kPlacements, 1, kPlacementRect, k.Start, k.Events));
    EXPECT_EQ(Choice, k.Expected);
    EXPECT_EQ(Exit, k.Exit);
    EXPECT_EQ(Crt.Screen, Background) << "the screen and cursor beneath come back";
    // The list works in a window of its own and has to take it off the window stack again,
    // whichever way it is left.
    EXPECT_TRUE(Crt.Windows.empty());
  }
}

TEST_F(PickListTest, FirstClickOnlyMovesTheHighlight) {
  ASSERT_TRUE(Run(kPlacements, 1, kPlacementRect, 1, {{kMouseLeft, 5, 11}, {kKeyEsc}}));
  const Screen& s = LastWait();
  // Entry 1 on row 9 loses the highlight. The two checks that follow take the first and last
  // inside columns, as the highlight spans the full width.
  EXPECT_EQ(s.At(2, 9).Attr, kWindowAttr);
  EXPECT_EQ(s.At(2, 11).Attr, kHighAttr);
  EXPECT_EQ(s.At(32, 11).Attr, kHighAttr);
  EXPECT_EQ(Exit, PickExit::Escaped);
  EXPECT_EQ(Choice, 3);
}

TEST_F(PickListTest, ClickInASecondColumnOfAScrolledList) {
  // State list scrolled down by 8 rows: screen row 8 holds list row 9.
  ASSERT_TRUE(Run(Numbered(56), 3, {8, 7, 73, 19}, 38,
                  {{kMouseLeft, 35, 8}, {kMouseLeft, 72, 8}, {kMouseLeft, 60, 18}, {kKeyEsc}}));
  // Column 35 is in the second column of entries, so list row 9 there is 19 + 9 = 28. Screen
  // column 72 is the one left over from 64 / 3, and the cell clicked last would be entry 57.
  EXPECT_EQ(Choice, 28) << "the spare column and the empty cell after 56 take no clicks";
}

TEST_F(PickListTest, WindowThatCannotBeMadeShowsNothing) {
  // The first goes past the 80 columns of the screen, the second has two frame columns with
  // nothing between them, and the third starts at column 0, left of the screen.
  const Rect bad_rects[] = {{70, 1, 90, 10}, {10, 1, 11, 10}, {0, 1, 20, 10}};
  for (const Rect& rect : bad_rects) {
    SCOPED_TRACE(rect.Left);
    SetUp();
    // Set to the opposite of the expected result, so that the check below proves PickList wrote
    // Exit even though no list was shown.
    Exit = PickExit::Chosen;
    // No events are scripted, since the call has to return before it waits for a key. Choice then
    // keeps the start value of 3.
    EXPECT_FALSE(Run(kPlacements, 1, rect, 3, {}));
    EXPECT_EQ(Choice, 3);
    EXPECT_EQ(Exit, PickExit::Escaped);
    EXPECT_EQ(Crt.Screen, Background);
  }
  SetUp();
  EXPECT_FALSE(Run({}, 1, kPlacementRect, 3, {})) << "an empty list";
}

}  // namespace
}  // namespace ui
