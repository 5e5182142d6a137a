// Undo and redo in the memo editor: each command taken back to the text and
// cursor it started from and done again, runs of typing as one step, the
// history's bound, the modified flag, and a reload as one step.
#include "ui/memo_undo.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "ui/memo.h"
#include "ui/memo_file.h"
#include "ui/memo_script.h"
#include "ui/memory_backend.h"

namespace ui {
namespace {

constexpr int kTop = 4;

// The letter's editor (rows 4 to 25, margin 78) on a buffer of its own,
// taking keys one at a time as EditMemo does.
struct UndoFixture {
  MemoryBackend Backend;
  ui::Crt Crt;
  ui::Memo Memo;
  std::vector<uint8_t> Buffer;
  std::vector<uint8_t> Errors;

  explicit UndoFixture(std::string_view text, uint16_t buffer_size = kMemoMaxBufferSize) : Buffer(buffer_size, 0) {
    InitCrt(Crt, Backend);
    InitMemo(Memo, {.Left = 1, .Top = kTop, .Right = 80, .Bottom = 25, .TextAttr = 0x0A, .CtrlAttr = 0x1C}, buffer_size,
             Buffer.data());
    Memo.RightMargin = 78;
    Memo.ErrorRoutine = [this](ui::Crt&, uint8_t code) { Errors.push_back(code); };
    Load(text);
  }

  void Load(std::string_view text) {
    std::copy(text.begin(), text.end(), Buffer.begin());
    Buffer[text.size()] = kEndMark;
    AttachMemoText(Memo, Buffer.data(), static_cast<uint16_t>(Buffer.size()));
    BeginMemoEdit(Crt, Memo);
  }

  // Keys as typed; the second key of a sequence is read by the editor.
  void Keys(std::initializer_list<K> keys) {
    for (const K& k : keys)
      for (KeyCode key : k.Keys) Backend.Script(key);
    while (Backend.ScriptLeft() > 0) {
      RefreshMemo(Crt, Memo, "LETTER.TXT");
      Crt.KeyPasted = false;
      const KeyCode key = ReadKey(Crt);
      MemoKey(Crt, Memo, key, Crt.KeyPasted);
    }
  }
  void Undo() { Keys({kKeyAltU}); }
  void Redo() { Keys({kKeyAltE}); }

  void Paste(std::string_view text) {
    for (char ch : text) MemoKey(Crt, Memo, ch == '\r' ? kKeyEnter : CharKey(static_cast<uint8_t>(ch)), true);
  }

  // The text as it would be saved, the line buffer in its place, without
  // storing it (which would be a change between keys).
  std::string Text() const {
    const std::string_view t = MemoText(Memo);
    std::string text(t.substr(0, t.size() - 1));
    if (Memo.LineLoaded) {
      std::string_view line = Memo.Line;
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      text.replace(Memo.CurrentPos, Memo.LineStoredLength, line);
    }
    return text;
  }

  // The text as the history sees it: a line that differs from its stored
  // form only in trailing blanks counts as stored until the cursor leaves it.
  std::string Seen() const {
    const std::string_view t = MemoText(Memo);
    std::string text(t.substr(0, t.size() - 1));
    if (Memo.LineLoaded) {
      auto trimmed = [](std::string_view s) {
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
      };
      const std::string_view stored = std::string_view(text).substr(Memo.CurrentPos, Memo.LineStoredLength);
      if (trimmed(stored) != trimmed(Memo.Line))
        text.replace(Memo.CurrentPos, Memo.LineStoredLength, std::string(trimmed(Memo.Line)));
    }
    return text;
  }

  MemoCursor Cursor() const { return MemoCursor{Memo.CurrentPos, Memo.CurrentLine, Memo.CurrentColumn}; }
};

std::string CursorText(const MemoCursor& c) {
  return "line " + std::to_string(c.Line) + " at " + std::to_string(c.LinePos) + ", column " + std::to_string(c.Column);
}

struct CommandCase {
  const char* Name;
  const char* Text;
  std::initializer_list<K> ToPlace;  // moves that change nothing
  std::initializer_list<K> Command;
  const char* After;
};

TEST(MemoUndo, EachCommandIsTakenBackAndDoneAgain) {
  const std::string long_line = std::string(70, 'x') + " yyyyyy";
  const std::string wrapped = std::string(70, 'x') + "\r\nyyyyyyzz";
  const CommandCase cases[] = {
      {"typing a word", "abc", {kKeyEnd}, {" def"}, "abc def"},
      {"typing over", "abc", {kKeyIns}, {"XY"}, "XYc"},
      {"Enter splits the line", "abcdef", {kKeyRight, kKeyRight, kKeyRight}, {kKeyEnter}, "abc\r\ndef"},
      {"Enter at the end", "  abc", {kKeyEnd}, {kKeyEnter}, "  abc\r\n"},
      {"Backspace", "abc", {kKeyEnd}, {C('h')}, "ab"},
      {"Backspace at column 1 joins the lines", "abc\r\ndef", {kKeyDown}, {C('h')}, "abcdef"},
      {"Del", "abc", {}, {kKeyDel}, "bc"},
      {"Del past the end joins the next line", "abc\r\ndef", {kKeyEnd}, {kKeyDel}, "abcdef"},
      {"Ctrl-T", "one two", {}, {C('t')}, "two"},
      {"Ctrl-Y on a middle line", "one\r\ntwo\r\nthree", {kKeyDown}, {C('y')}, "one\r\nthree"},
      {"Ctrl-Y on the last line", "one\r\ntwo", {kKeyDown, kKeyEnd}, {C('y')}, "one\r\n"},
      {"Ctrl-Q Y", "abcdef", {kKeyRight, kKeyRight}, {C('q'), C('y')}, "ab"},
      {"Ctrl-B", "aaa\r\nbbb\r\nccc\r\n\r\nddd", {}, {C('b')}, "aaa bbb ccc\r\n\r\nddd"},
      {"Alt-R",
       "Dear Sir,\r\nI write.\r\n\r\nSincerely,\r\nJo",
       {kKeyDown, kKeyDown},
       {kKeyAltR},
       "Dear Sir, I write.\r\n\r\nSincerely, Jo"},
      {"Tab inside the line", "abcd", {kKeyRight}, {kTabChar}, "a       bcd"},
      {"Ctrl-P takes a control character",
       "ab",
       {},
       {C('p'), C('a')},
       "\x01"
       "ab"},
      {"typing wraps the line", long_line.c_str(), {kKeyEnd}, {"zz"}, wrapped.c_str()},
  };
  for (const CommandCase& c : cases) {
    UndoFixture f(c.Text);
    f.Keys(c.ToPlace);
    const MemoCursor before = f.Cursor();
    f.Keys(c.Command);
    const MemoCursor after = f.Cursor();
    ASSERT_EQ(Escaped(f.Text()), Escaped(c.After)) << c.Name;
    f.Undo();
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.Text)) << c.Name;
    EXPECT_EQ(CursorText(f.Cursor()), CursorText(before)) << c.Name;
    EXPECT_FALSE(f.Memo.Modified) << c.Name;
    f.Redo();
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.After)) << c.Name;
    EXPECT_EQ(CursorText(f.Cursor()), CursorText(after)) << c.Name;
    EXPECT_TRUE(f.Memo.Modified) << c.Name;
    EXPECT_EQ(f.Backend.Bells(), 0) << c.Name;
    // Undo once more: the step was the only one.
    f.Undo();
    f.Undo();
    EXPECT_EQ(Escaped(f.Text()), Escaped(c.Text)) << c.Name;
    EXPECT_EQ(f.Backend.Bells(), 1) << c.Name;
  }
}

// The checks of a new user: two lines merged by Alt-R come back, and a
// line Ctrl-Y deleted.
TEST(MemoUndo, AltRAndCtrlYAsAUserTriesThem) {
  UndoFixture f("Dear Senator,\r\nThank you.");
  f.Keys({kKeyAltR});
  ASSERT_EQ(f.Text(), "Dear Senator, Thank you.");
  f.Undo();
  EXPECT_EQ(f.Text(), "Dear Senator,\r\nThank you.");
  // Both lines in sight, where they were.
  RefreshMemo(f.Crt, f.Memo, "LETTER.TXT");
  EXPECT_EQ(f.Crt.Screen.RowText(kTop).substr(0, 13), "Dear Senator,");
  EXPECT_EQ(f.Crt.Screen.RowText(kTop + 1).substr(0, 10), "Thank you.");
  f.Redo();
  EXPECT_EQ(f.Text(), "Dear Senator, Thank you.");
  f.Keys({C('y')});
  EXPECT_EQ(f.Text(), "");
  f.Undo();
  EXPECT_EQ(f.Text(), "Dear Senator, Thank you.");
  f.Undo();
  EXPECT_EQ(f.Text(), "Dear Senator,\r\nThank you.");
}

// The window stays put when the change is in it, and comes to it when not.
TEST(MemoUndo, TheWindowShowsTheChange) {
  std::string text = "L1";
  for (int i = 2; i <= 100; ++i) text += "\r\nL" + std::to_string(i);
  UndoFixture f(text);
  f.Keys({kKeyPgDn, kKeyPgDn, kKeyDown, kKeyDown, kKeyEnd, "x"});
  const int top = f.Memo.TopLine;
  f.Undo();
  RefreshMemo(f.Crt, f.Memo, "LETTER.TXT");
  EXPECT_EQ(f.Memo.TopLine, top);
  EXPECT_EQ(f.Memo.CurrentLine, 47);
  f.Keys({kKeyCtrlPgUp});
  f.Redo();
  RefreshMemo(f.Crt, f.Memo, "LETTER.TXT");
  EXPECT_EQ(f.Memo.CurrentLine, 47);
  EXPECT_LE(f.Memo.TopLine, 47);
  EXPECT_GT(f.Memo.TopLine + 22, 47);
  EXPECT_EQ(f.Crt.Screen.RowText(kTop + 47 - f.Memo.TopLine).substr(0, 4), "L47x");
}

TEST(MemoUndo, RunsOfTypingDeletingAndPastingAreOneStep) {
  struct Case {
    const char* Name;
    const char* Text;
    std::initializer_list<K> Keys;
    std::vector<std::string> Steps;  // the text after each undo
  };
  const std::string wrapped = std::string(75, 'a') + " c";
  const Case cases[] = {
      {"a run of typing", "", {"Dear Sir"}, {""}},
      {"a move ends the run", "", {"ab", kKeyLeft, "cd"}, {"ab", ""}},
      {"a move away and back still ends it", "", {"ab", kKeyLeft, kKeyRight, "cd"}, {"ab", ""}},
      {"Enter is a step of its own", "", {"ab", kKeyEnter, "cd"}, {"ab\r\n", "ab", ""}},
      {"a run of Backspace", "abcdef", {kKeyEnd, C('h'), C('h'), C('h')}, {"abcdef"}},
      {"Del and Backspace in one run", "abcdef", {kKeyRight, kKeyRight, kKeyDel, C('h')}, {"abcdef"}},
      {"typing then deleting are two", "abc", {kKeyEnd, "xy", C('h')}, {"abcxy", "abc"}},
      {"typing over a wrap is one run", wrapped.c_str(), {kKeyEnd, "bbbbb"}, {wrapped}},
      {"typing into equal letters", "abbc", {kKeyRight, kKeyRight, "bb"}, {"abbc"}},
  };
  for (const Case& c : cases) {
    UndoFixture f(c.Text);
    f.Keys(c.Keys);
    for (const std::string& step : c.Steps) {
      f.Undo();
      EXPECT_EQ(Escaped(f.Text()), Escaped(step)) << c.Name;
    }
    EXPECT_EQ(f.Backend.Bells(), 0) << c.Name;
    f.Undo();
    EXPECT_EQ(f.Backend.Bells(), 1) << c.Name << ": more steps than expected";
  }
  // A paste of lines is one step, and typing after it another.
  UndoFixture f("Dear Sir,");
  f.Keys({kKeyEnd, kKeyEnter});
  f.Paste("I write\rabout the bill.");
  f.Keys({"!"});
  ASSERT_EQ(f.Text(), "Dear Sir,\r\nI write\r\nabout the bill.!");
  f.Undo();
  EXPECT_EQ(f.Text(), "Dear Sir,\r\nI write\r\nabout the bill.");
  f.Undo();
  EXPECT_EQ(f.Text(), "Dear Sir,\r\n");
  EXPECT_EQ(CursorText(f.Cursor()), CursorText({11, 2, 1}));
}

// Typing, deleting and reformatting in a random order: taking everything
// back gives the text as loaded, doing it again the text as left.
TEST(MemoUndo, EveryChangeOfALongSessionIsTakenBack) {
  const KeyCode keys[] = {CharKey('a'), CharKey(' '), CharKey('b'), kKeyEnter, C('h'),   kKeyDel,  C('y'),   C('t'),
                          C('b'),       kKeyAltR,     kKeyLeft,     kKeyRight, kKeyUp,   kKeyDown, kKeyHome, kKeyEnd,
                          kTabChar,     kKeyIns,      kKeyPgUp,     C('q'),    kKeyAltU, kKeyAltE};
  std::mt19937 random(7);
  const std::string start = "Dear Senator,\r\n\r\n  I write about the library.   \r\nIt is\r\nopen.\r\n\r\nJo";
  for (int session = 0; session < 20; ++session) {
    UndoFixture f(start);
    for (int n = 0; n < 400; ++n) {
      const KeyCode key = keys[random() % std::size(keys)];
      if (key == C('q')) f.Keys({key, random() % 2 ? C('y') : C('l')});
      else if (n % 50 == 7) f.Paste("one two\rthree ");
      else f.Keys({key});
      // The history's copy of the text is the text (a paste joins it at its end).
      if (!f.Memo.UndoPasting) {
        ASSERT_EQ(Escaped(f.Memo.UndoText), Escaped(f.Seen())) << "session " << session << ", key " << n << ": " << key;
      }
    }
    const std::string end = f.Seen();
    const size_t done = f.Memo.Undo.Done;
    while (CanUndoMemo(f.Memo.Undo)) f.Undo();
    ASSERT_EQ(Escaped(f.Seen()), Escaped(start)) << "session " << session;
    while (f.Memo.Undo.Done < done) f.Redo();
    ASSERT_EQ(Escaped(f.Seen()), Escaped(end)) << "session " << session;
  }
}

TEST(MemoUndo, NothingToUndoOrRedoBeeps) {
  UndoFixture f("abc");
  f.Undo();
  f.Redo();
  EXPECT_EQ(f.Text(), "abc");
  EXPECT_EQ(f.Backend.Bells(), 2);
  EXPECT_FALSE(f.Memo.Modified);
  // A new change drops what could have been redone.
  f.Keys({"x"});
  f.Undo();
  f.Keys({"y"});
  f.Redo();
  EXPECT_EQ(f.Text(), "yabc");
  EXPECT_EQ(f.Backend.Bells(), 3);
  // Loading a letter starts a new history.
  f.Load("other");
  f.Undo();
  EXPECT_EQ(f.Text(), "other");
  EXPECT_EQ(f.Backend.Bells(), 4);
}

TEST(MemoUndo, ReadOnlyTakesNothingBack) {
  UndoFixture f("abc");
  f.Keys({"x"});
  f.Backend.Script({kKeyAltU, kKeyAltE, kKeyEsc});
  EditMemo(f.Crt, f.Memo, true, {}, "LETTER.TXT");
  EXPECT_EQ(f.Text(), "xabc");
  EXPECT_EQ(f.Backend.Bells(), 0);
  f.Backend.Script({kKeyAltU, kKeyEsc});
  EditMemo(f.Crt, f.Memo, false, {}, "LETTER.TXT");
  EXPECT_EQ(f.Text(), "abc");
}

// Modified is on exactly when the text differs from the one loaded or saved.
TEST(MemoUndo, ModifiedFollowsTheSavedText) {
  testing_support::TempDir dir("inkpost-undo");
  UndoFixture f("abc");
  f.Keys({kKeyEnd, "d"});
  EXPECT_TRUE(f.Memo.Modified);
  f.Undo();
  EXPECT_FALSE(f.Memo.Modified);
  f.Redo();
  ASSERT_TRUE(f.Memo.Modified);
  ASSERT_EQ(StoreMemoFile(f.Memo, dir / "LETTER.TXT", false), kMemoFileOk);
  BeginMemoEdit(f.Crt, f.Memo);
  f.Keys({"e"});
  EXPECT_TRUE(f.Memo.Modified);
  // The save ended the run: the undo stops at the saved text.
  f.Undo();
  EXPECT_EQ(f.Text(), "abcd");
  EXPECT_FALSE(f.Memo.Modified);
  f.Undo();
  EXPECT_EQ(f.Text(), "abc");
  EXPECT_TRUE(f.Memo.Modified);
  // A trailing blank is not kept, so it changes nothing.
  f.Redo();
  f.Keys({kKeyEnd, " "});
  EXPECT_FALSE(f.Memo.Modified);
  // A line left with its trailing blanks dropped is a change, taken back
  // with the step before it.
  UndoFixture blanks("c\r\nab  ");
  blanks.Keys({kKeyEnd, "d", kKeyDown, kKeyUp});
  EXPECT_EQ(blanks.Text(), "cd\r\nab");
  blanks.Undo();
  EXPECT_EQ(Escaped(blanks.Text()), Escaped("c\r\nab  "));
  EXPECT_EQ(CursorText(blanks.Cursor()), CursorText({0, 1, 2}));
  // After a save they are a step of their own: undo stops at the saved text.
  UndoFixture saved("c\r\nab  ");
  saved.Keys({kKeyEnd, "d"});
  ASSERT_EQ(StoreMemoFile(saved.Memo, dir / "SAVED.TXT", false), kMemoFileOk);
  BeginMemoEdit(saved.Crt, saved.Memo);
  saved.Keys({kKeyDown, kKeyUp});
  EXPECT_TRUE(saved.Memo.Modified);
  saved.Undo();
  EXPECT_EQ(Escaped(saved.Seen()), Escaped("cd\r\nab  "));
  EXPECT_FALSE(saved.Memo.Modified);
  EXPECT_FALSE(blanks.Memo.Modified);
}

TEST(MemoUndo, TheHistoryKeepsToItsBound) {
  UndoFixture f("");
  f.Memo.Undo.Limit = 20 * sizeof(MemoUndoStep);
  for (int i = 0; i < 100; ++i) f.Keys({"x", kKeyLeft});
  EXPECT_LE(f.Memo.Undo.Bytes, f.Memo.Undo.Limit);
  size_t bytes = 0;
  for (const MemoUndoStep& step : f.Memo.Undo.Steps) bytes += MemoUndoStepBytes(step);
  EXPECT_EQ(f.Memo.Undo.Bytes, bytes);
  int undone = 0;
  while (CanUndoMemo(f.Memo.Undo)) {
    f.Undo();
    ++undone;
  }
  // The newest steps are kept, the oldest forgotten.
  EXPECT_GE(undone, 15);
  EXPECT_LT(undone, 20);
  EXPECT_EQ(f.Text(), std::string(100 - undone, 'x'));
  EXPECT_TRUE(f.Memo.Modified);
  // A step larger than the bound is kept alone.
  std::string lines = "aaaa bbbb";
  for (int i = 0; i < 100; ++i) lines += "\r\naaaa bbbb";
  UndoFixture big(lines);
  big.Memo.Undo.Limit = 1000;
  big.Keys({"c", kKeyAltR});
  EXPECT_EQ(big.Memo.Undo.Steps.size(), 1u);
  big.Undo();
  EXPECT_EQ(big.Text(), "c" + lines);
  EXPECT_EQ(kMemoUndoLimit, size_t{4} << 20);
}

// The letter file read again after Place in letter put the address above it.
TEST(MemoUndo, AReloadIsOneStep) {
  testing_support::TempDir dir("inkpost-undo");
  UndoFixture f("Thank you.\r\nJo");
  f.Keys({kKeyDown, kKeyEnd, "e"});
  const MemoCursor before = f.Cursor();
  dir.Write("LETTER.TXT", "Senator Smith\r\n\r\nDear Senator Smith,\r\nThank you.\r\nJoe\r\n\x1a");
  uint32_t size = 0;
  bool refilled = false;
  ASSERT_EQ(ReloadMemoFile(f.Crt, f.Memo, dir / "LETTER.TXT", size, refilled), kMemoFileOk);
  ASSERT_TRUE(refilled);
  BeginMemoEdit(f.Crt, f.Memo);
  EXPECT_EQ(f.Text(), "Senator Smith\r\n\r\nDear Senator Smith,\r\nThank you.\r\nJoe\r\n");
  EXPECT_EQ(CursorText(f.Cursor()), CursorText({0, 1, 1}));
  EXPECT_FALSE(f.Memo.Modified);
  f.Undo();
  EXPECT_EQ(f.Text(), "Thank you.\r\nJoe");
  EXPECT_EQ(CursorText(f.Cursor()), CursorText(before));
  EXPECT_TRUE(f.Memo.Modified);
  f.Undo();
  EXPECT_EQ(f.Text(), "Thank you.\r\nJo");
  f.Redo();
  f.Redo();
  EXPECT_EQ(f.Text(), "Senator Smith\r\n\r\nDear Senator Smith,\r\nThank you.\r\nJoe\r\n");
  EXPECT_FALSE(f.Memo.Modified);
  // Too large a text changes nothing.
  UndoFixture small("abc", 16);
  EXPECT_FALSE(ReplaceMemoText(small.Memo, std::string(14, 'x')));
  EXPECT_EQ(small.Text(), "abc");
}

// The history alone: joining keeps to touching changes of one kind.
TEST(MemoUndoHistory, JoinsOnlyTouchingChangesOfOneKind) {
  struct Case {
    const char* Name;
    MemoEditKind First, Second;
    uint32_t SecondPos;
    bool Joined;
  };
  const Case cases[] = {
      {"typing at the end", MemoEditKind::Typing, MemoEditKind::Typing, 3, true},
      {"typing inside", MemoEditKind::Typing, MemoEditKind::Typing, 2, true},
      {"typing elsewhere", MemoEditKind::Typing, MemoEditKind::Typing, 5, false},
      {"another kind", MemoEditKind::Typing, MemoEditKind::Deleting, 3, false},
      {"other changes never join", MemoEditKind::Other, MemoEditKind::Other, 3, false},
  };
  for (const Case& c : cases) {
    MemoUndo undo;
    ClearMemoUndo(undo);
    std::string text = "0123456789";
    MemoUndoStep a;
    a.Pos = 1;
    a.Inserted = "ab";
    a.Kind = c.First;
    RecordMemoUndo(undo, text, a);
    ApplyMemoUndoStep(text, a, false);
    MemoUndoStep b;
    b.Pos = c.SecondPos;
    b.Inserted = "c";
    b.Kind = c.Second;
    RecordMemoUndo(undo, text, b);
    ApplyMemoUndoStep(text, b, false);
    EXPECT_EQ(undo.Steps.size(), c.Joined ? 1u : 2u) << c.Name;
    // Either way, taking back every step gives the text it started from.
    const std::string after = text;
    while (const MemoUndoStep* step = TakeMemoUndo(undo)) ApplyMemoUndoStep(text, *step, true);
    EXPECT_EQ(text, "0123456789") << c.Name;
    while (const MemoUndoStep* step = TakeMemoRedo(undo)) ApplyMemoUndoStep(text, *step, false);
    EXPECT_EQ(text, after) << c.Name;
  }
}

}  // namespace
}  // namespace ui
