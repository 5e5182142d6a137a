// The memo editor over one block of text. The block changes only when the
// line buffer is stored back or a command changes the line structure; every
// such change is one move of the rest of the text, which on a full 64K block
// is a few microseconds.
#include "ui/memo.h"

#include <algorithm>
#include <cstring>

#include "ui/line_edit.h"

namespace ui {
namespace {

constexpr int kMaxColumn = kMemoLineLimit + 1;

int WindowHeight(const Memo& m) { return std::max(1, m.Bottom - m.Top + 1); }
int WindowWidth(const Memo& m) { return std::max(1, m.Right - m.Left + 1); }
uint32_t EndPos(const Memo& m) { return m.TextLength - 1u; }

// A command table key: a key with a character is known by its character
// alone (Enter and Ctrl-M are one key), one without by its scan code. The
// second key of a sequence is known as SecondKey gives it.
uint16_t KeyId(KeyCode k) { return KeyChar(k) != 0 ? KeyChar(k) : k; }

bool SameSequence(const MemoBinding& b, int key_count, KeyCode first, KeyCode second) {
  if (b.KeyCount != key_count || KeyId(b.First) != KeyId(first)) return false;
  return key_count == 1 || SecondKey(b.Second) == SecondKey(second);
}

struct DefaultBinding {
  uint8_t Command;
  KeyCode First;
  KeyCode Second;  // 0: a single key
};

constexpr DefaultBinding kDefaultCommands[] = {
    {kMemoLiteral, kCtrlP, 0},
    {kMemoNewLine, kEnterChar, 0},
    {kMemoQuit, kEscChar, 0},
    {kMemoQuit, 0x0000, 0},  // Ctrl-Break
    {kMemoQuit, kMouseRight, 0},
    {kMemoRestoreLine, kCtrlQ, kCtrlL},
    {kMemoLineStart, kKeyHome, 0},
    {kMemoLineStart, kCtrlQ, kCtrlS},
    {kMemoLineEnd, kKeyEnd, 0},
    {kMemoLineEnd, kCtrlQ, kCtrlD},
    {kMemoCharLeft, kKeyLeft, 0},
    {kMemoCharLeft, kCtrlS, 0},
    {kMemoCharRight, kKeyRight, 0},
    {kMemoCharRight, kCtrlD, 0},
    {kMemoLineUp, kKeyUp, 0},
    {kMemoLineUp, kCtrlE, 0},
    {kMemoLineDown, kKeyDown, 0},
    {kMemoLineDown, kCtrlX, 0},
    {kMemoScrollUp, kCtrlW, 0},
    {kMemoScrollDown, kCtrlZ, 0},
    {kMemoPageUp, kKeyPgUp, 0},
    {kMemoPageUp, kCtrlR, 0},
    {kMemoPageDown, kKeyPgDn, 0},
    {kMemoPageDown, kCtrlC, 0},
    {kMemoWindowTop, kKeyCtrlHome, 0},
    {kMemoWindowTop, kCtrlQ, kCtrlE},
    {kMemoWindowBottom, kKeyCtrlEnd, 0},
    {kMemoWindowBottom, kCtrlQ, kCtrlX},
    {kMemoTextStart, kKeyCtrlPgUp, 0},
    {kMemoTextStart, kCtrlQ, kCtrlR},
    {kMemoTextEnd, kKeyCtrlPgDn, 0},
    {kMemoTextEnd, kCtrlQ, kCtrlC},
    {kMemoWordLeft, kKeyCtrlLeft, 0},
    {kMemoWordLeft, kCtrlA, 0},
    {kMemoWordRight, kKeyCtrlRight, 0},
    {kMemoWordRight, kCtrlF, 0},
    {kMemoDeleteLeft, kCtrlH, 0},
    {kMemoDeleteLeft, kDelChar, 0},  // Ctrl-Backspace
    {kMemoDeleteChar, kKeyDel, 0},
    {kMemoDeleteChar, kCtrlG, 0},
    {kMemoDeleteLineEnd, kCtrlQ, kCtrlY},
    {kMemoDeleteLine, kCtrlY, 0},
    {kMemoDeleteWord, kCtrlT, 0},
    {kMemoTab, kTabChar, 0},
    {kMemoToggleInsert, kKeyIns, 0},
    {kMemoToggleInsert, kCtrlV, 0},
    {kMemoToggleIndent, kCtrlO, kCtrlI},
    {kMemoToggleWrap, kCtrlO, kCtrlW},
    {kMemoReformatParagraph, kCtrlB, 0},
    {kMemoReformatText, kKeyAltR, 0},
    {kMemoUndo, kKeyAltU, 0},
    {kMemoRedo, kKeyAltE, 0},
    {kMemoHelp, kMouseBoth, 0},
    {kMemoHelp, kKeyF1, 0},
    {kMemoMouseCursor, kMouseLeft, 0},
};

void EnsureCommands(Memo& m) {
  if (m.CommandsReady) return;
  m.CommandsReady = true;
  for (const DefaultBinding& d : kDefaultCommands) {
    const int count = d.First == kCtrlQ || d.First == kCtrlO ? 2 : 1;
    AddMemoCommand(m, d.Command, count, d.First, d.Second);
  }
}

// CR LF pairs starting in [from, to); a pair never includes the end mark.
int CountPairs(const Memo& m, uint32_t from, uint32_t to) {
  const uint8_t* b = m.Buffer;
  const uint32_t end = EndPos(m);
  // A CR before the last byte of the text; memchr finds the CRs of a range
  // that spans the whole block (a wrap carried through it) quickly.
  const uint32_t stop = std::min(to, end > 0 ? end - 1 : 0);
  int n = 0;
  for (uint32_t i = from; i < stop;) {
    const void* cr = std::memchr(b + i, '\r', stop - i);
    if (cr == nullptr) break;
    const uint32_t p = static_cast<uint32_t>(static_cast<const uint8_t*>(cr) - b);
    if (b[p + 1] == '\n') ++n;
    i = p + 1;
  }
  return n;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Lines of a reflowed text: only CR LF ends a line, as in the block; a
// lone LF stays inside its word.
int LinesOf(std::string_view text) {
  int n = 1;
  for (size_t i = text.find("\r\n"); i != std::string_view::npos; i = text.find("\r\n", i + 2)) ++n;
  return n;
}

// The line buffer as the line editor sees it: a word is a run of
// characters other than blanks and control bytes; the cursor reaches the
// line limit's column, past the line's end.
LineRules Rules() {
  LineRules rules;
  rules.Words = WordChars::NonBlank;
  rules.LastPos = kMaxColumn - 1;
  return rules;
}

uint32_t EffectiveLength(const Memo& m) {
  if (!m.LineLoaded) return m.TextLength;
  return static_cast<uint32_t>(m.TextLength + m.Line.size() - m.LineStoredLength);
}

bool Room(const Memo& m, size_t extra) { return EffectiveLength(m) + extra + 2 <= m.BufferSize; }

void DrawWindowNow(Crt& crt, Memo& m) {
  DrawMemoWindow(crt, m);
  m.Redraw = MemoRedraw::None;
}

void EnsureVisible(Memo& m);

void ReportError(Crt& crt, Memo& m, uint8_t code) {
  EnsureVisible(m);
  DrawWindowNow(crt, m);
  // The rest of a paste would only bring the same error again.
  if (m.Pasting) crt.DropPaste = true;
  if (m.ErrorRoutine) m.ErrorRoutine(crt, code);
  m.Redraw = MemoRedraw::Window;
}

void MarkLine(Memo& m) {
  if (m.Redraw == MemoRedraw::None) m.Redraw = MemoRedraw::Line;
}

// Runs a line edit on the line buffer at the cursor.
LineEditResult EditAtCursor(Memo& m, LineEdit edit) {
  int cursor = m.CurrentColumn - 1;
  const LineEditResult result = EditLine(m.Line, cursor, edit, Rules());
  m.CurrentColumn = cursor + 1;
  if (result == LineEditResult::Changed) {
    m.Modified = true;
    MarkLine(m);
  }
  return result;
}

// Replaces len bytes at pos with bytes, keeping the line count. The line
// buffer must be stored or be part of the range (it is then dropped).
// False, with nothing changed, when the text would not fit.
bool ReplaceRange(Memo& m, uint32_t pos, uint32_t len, std::string_view bytes) {
  const uint32_t new_length = static_cast<uint32_t>(m.TextLength - len + bytes.size());
  if (new_length + 2 > m.BufferSize) return false;
  // Pairs may also form across the edges of the range.
  const uint32_t from = pos > 0 ? pos - 1 : 0;
  const int before = CountPairs(m, from, pos + len + 1);
  uint8_t* b = m.Buffer;
  std::memmove(b + pos + bytes.size(), b + pos + len, m.TextLength - (pos + len));
  if (!bytes.empty()) std::memcpy(b + pos, bytes.data(), bytes.size());
  m.TextLength = static_cast<uint16_t>(new_length);
  // What the undo history compares after the key.
  const uint32_t changed_end = static_cast<uint32_t>(pos + bytes.size());
  m.UndoFrom = std::min(m.UndoFrom, pos);
  m.UndoKeep = std::min(m.UndoKeep, EndPos(m) >= changed_end ? EndPos(m) - changed_end : 0u);
  const int after = CountPairs(m, from, static_cast<uint32_t>(pos + bytes.size() + 1));
  m.LineCount = static_cast<int16_t>(m.LineCount + after - before);
  m.LineLoaded = false;
  m.Modified = true;
  m.Redraw = MemoRedraw::Window;
  return true;
}

// Loads the line at current_pos into the line buffer. A line longer than
// the limit is broken first, at its last blank within the limit. A full
// text has no room for the line end: the line is then loaded whole, as
// nothing may be lost, and broken when the cursor reaches it with room.
void LoadLine(Crt& crt, Memo& m) {
  uint32_t len = MemoLineLength(m, m.CurrentPos);
  if (len > static_cast<uint32_t>(kMemoLineLimit)) {
    const uint8_t* b = m.Buffer + m.CurrentPos;
    int blank = 0;
    for (int i = kMemoLineLimit - 1; i > 0; --i)
      if (b[i] == ' ') {
        blank = i;
        break;
      }
    const bool split = blank > 0 ? ReplaceRange(m, m.CurrentPos + blank, 1, "\r\n")
                                 : ReplaceRange(m, m.CurrentPos + kMemoLineLimit, 0, "\r\n");
    ReportError(crt, m, split ? kMemoLineTooLong : kMemoBufferFull);
    len = MemoLineLength(m, m.CurrentPos);
  }
  m.Line.assign(reinterpret_cast<const char*>(m.Buffer + m.CurrentPos), len);
  m.LineStoredLength = len;
  m.LineOnArrival = m.Line;
  m.LineLoaded = true;
}

void WalkDown(const Memo& m, int& line, uint32_t& pos, int n) {
  while (n-- > 0 && MemoHasNextLine(m, pos)) {
    pos += MemoLineLength(m, pos) + 2;
    ++line;
  }
}

void WalkUp(const Memo& m, int& line, uint32_t& pos, int n) {
  while (n-- > 0 && line > 1) {
    pos = MemoPrevLine(m, pos);
    --line;
  }
}

// Keeps the cursor inside the window, moving the window over the text.
void EnsureVisible(Memo& m) {
  const int h = WindowHeight(m);
  if (m.CurrentLine < m.TopLine) {
    m.TopLine = m.CurrentLine;
    m.TopPos = m.CurrentPos;
    m.Redraw = MemoRedraw::Window;
  } else if (m.CurrentLine > m.TopLine + h - 1) {
    // Back from the cursor: never more than a window's lines to walk.
    int line = m.CurrentLine;
    uint32_t pos = m.CurrentPos;
    WalkUp(m, line, pos, h - 1);
    m.TopLine = line;
    m.TopPos = pos;
    m.Redraw = MemoRedraw::Window;
  }
  const int w = WindowWidth(m);
  int offset = m.HorizontalOffset;
  if (m.CurrentColumn - offset > w) offset = m.CurrentColumn - w;
  if (m.CurrentColumn <= offset) offset = m.CurrentColumn - 1;
  if (offset != m.HorizontalOffset) {
    m.HorizontalOffset = offset;
    m.Redraw = MemoRedraw::Window;
  }
}

// Leaves the current line for another one. A move that lands on the line
// itself does not leave it: its restore point and its blanks stay.
void GoToLine(Crt& crt, Memo& m, int line, uint32_t pos) {
  if (line == m.CurrentLine && m.LineLoaded) return;
  StoreMemoLine(m);
  m.CurrentLine = line;
  m.CurrentPos = pos;
  LoadLine(crt, m);
}

// The line a move of delta lines lands on, before anything is stored.
int TargetLine(const Memo& m, int delta) { return std::clamp(m.CurrentLine + delta, 1, std::max<int>(1, m.LineCount)); }

void MoveLines(Crt& crt, Memo& m, int delta) {
  if (TargetLine(m, delta) == m.CurrentLine) return;
  StoreMemoLine(m);
  int line = m.CurrentLine;
  uint32_t pos = m.CurrentPos;
  if (delta > 0) WalkDown(m, line, pos, delta);
  else WalkUp(m, line, pos, -delta);
  GoToLine(crt, m, line, pos);
}

void Page(Crt& crt, Memo& m, bool down) {
  const int h = WindowHeight(m);
  if (TargetLine(m, down ? h : -h) == m.CurrentLine) return;
  StoreMemoLine(m);
  int line = m.CurrentLine;
  uint32_t pos = m.CurrentPos;
  if (down) WalkDown(m, line, pos, h);
  else WalkUp(m, line, pos, h);
  const int delta = line - m.CurrentLine;
  if (delta > 0) WalkDown(m, m.TopLine, m.TopPos, delta);
  else WalkUp(m, m.TopLine, m.TopPos, -delta);
  GoToLine(crt, m, line, pos);
  m.Redraw = MemoRedraw::Window;
}

void TypeChar(Crt& crt, Memo& m, uint8_t ch);

// Where a line too long for the margin (or for the line limit) is broken:
// [0, HeadEnd) stays, the text from TailStart goes on; the blanks between go.
struct LineBreak {
  size_t HeadEnd = 0;
  size_t TailStart = 0;
};

// At the last blank within the margin, as Ctrl-B breaks. Without one, after
// the first word: a long word (a URL) keeps its line and grows past the
// margin until a blank follows it. A word longer than the line limit is
// cut at the limit. False when the line may stay as it is.
bool FindBreak(std::string_view line, size_t margin, LineBreak& out) {
  constexpr size_t kLimit = kMemoLineLimit;
  if (TrimRight(line).size() <= margin && line.size() <= kLimit) return false;
  const size_t indent = LeadingBlanks(line);
  size_t at = std::string_view::npos;
  for (size_t i = std::min(margin, line.size() - 1); i > indent; --i)
    if (line[i] == ' ') {
      at = i;
      break;
    }
  if (at == std::string_view::npos) {
    const size_t blank = line.find(' ', indent);
    if (blank != std::string_view::npos && blank <= kLimit) at = blank;
    else if (line.size() > kLimit) at = kLimit;
    else return false;
  }
  out.HeadEnd = at;
  while (out.HeadEnd > 0 && line[out.HeadEnd - 1] == ' ') --out.HeadEnd;
  out.TailStart = at;
  while (out.TailStart < line.size() && line[out.TailStart] == ' ') ++out.TailStart;
  return true;
}

// The text that goes on past a break, into carried; cursor is the cursor's
// place in the line (npos: not in it) and becomes its place in carried. A
// cursor among the blanks of the break keeps those after it, so that what is
// typed next stays a word of its own. A cursor at a word cut at the line
// limit goes on with the word's tail: typing there goes on with the word,
// where the line's end would part it with a blank. Trailing blanks go, but
// for those the cursor stands after.
void TakeTail(std::string_view line, const LineBreak& at, size_t& cursor, std::string& carried) {
  constexpr size_t npos = std::string_view::npos;
  const size_t from = cursor != npos && cursor > at.HeadEnd && cursor < at.TailStart ? cursor : at.TailStart;
  const bool cut = at.HeadEnd == at.TailStart;
  cursor = cursor != npos && (cursor > at.HeadEnd || (cut && cursor == at.HeadEnd)) ? cursor - from : npos;
  carried.assign(line.substr(from));
  size_t keep = TrimRight(carried).size();
  if (cursor != npos) keep = std::max(keep, cursor);
  carried.resize(keep);
}

// Breaks the line being edited where FindBreak says. With carry (word wrap
// while typing) the text past the break goes to the start of the next line
// of the paragraph, that line is broken in turn when it passes the margin,
// and so on down: a new line opens only after the paragraph's last line.
// Without (a paste, or the line limit with word wrap off) it goes to a new
// line. The block changes in one move. The cursor stays after the
// character it was after. False, with nothing changed, when the line may
// stay as it is or the text has no room (reported).
bool WrapLine(Crt& crt, Memo& m, size_t margin, bool carry) {
  constexpr size_t npos = std::string_view::npos;
  const std::string_view line = m.Line;
  LineBreak at;
  if (!FindBreak(line, margin, at)) return false;
  size_t cursor = static_cast<size_t>(m.CurrentColumn - 1);
  const uint32_t end = EndPos(m);
  uint32_t pos = m.CurrentPos + m.LineStoredLength;  // the end of the last line taken from the block
  const auto next_in_paragraph = [&](std::string_view& next_line) {
    if (!carry || pos >= end) return false;
    const uint32_t next = pos + 2;
    next_line = std::string_view(reinterpret_cast<const char*>(m.Buffer + next), MemoLineLength(m, next));
    return !IsBlankLine(next_line);
  };
  std::string_view next_line;
  if (at.TailStart >= TrimRight(line).size()) {
    // Only blanks past the break: those past the cursor wait to be trimmed,
    // and in a paragraph the break waits for the next word, which then goes
    // to the next line without gluing on to its first word.
    if (cursor <= at.HeadEnd) return false;
    if (line.size() <= static_cast<size_t>(kMemoLineLimit) && next_in_paragraph(next_line)) return false;
  }

  std::string out;
  out.reserve(line.size() + 256);
  out.append(line.substr(0, at.HeadEnd));
  out += "\r\n";
  size_t cursor_start = 0, cursor_column = cursor;  // the cursor's line in out, and its column
  std::string carried;
  TakeTail(line, at, cursor, carried);
  size_t new_indent = m.AutoIndent && !m.Pasting ? LeadingBlanks(line) : 0;
  int added = 0;
  for (;;) {
    const size_t start = out.size();
    size_t indent;
    if (next_in_paragraph(next_line)) {
      indent = LeadingBlanks(next_line);
      out.append(next_line.substr(0, indent));
      out += carried;
      out += ' ';
      out.append(next_line.substr(indent));
      pos += 2 + static_cast<uint32_t>(next_line.size());
      new_indent = indent;
    } else {
      if (m.LineCount + added >= m.MaxLines) {
        ReportError(crt, m, kMemoLineLimitReached);
        return false;
      }
      ++added;
      // An indent as wide as the margin would leave no room for a word.
      indent = new_indent < margin ? new_indent : 0;
      out.append(indent, ' ');
      out += carried;
    }
    if (cursor != npos) {
      cursor_start = start;
      cursor_column = indent + cursor;
    }
    const std::string_view now(out.data() + start, out.size() - start);
    size_t in_line = cursor != npos ? indent + cursor : npos;
    if (!FindBreak(now, margin, at) ||
        (at.TailStart >= TrimRight(now).size() && (in_line == npos || in_line <= at.HeadEnd))) {
      out.resize(start + std::max(TrimRight(now).size(), in_line == npos ? 0 : in_line));
      break;
    }
    TakeTail(now, at, in_line, carried);
    cursor = in_line;
    out.resize(start + at.HeadEnd);
    out += "\r\n";
  }
  if (!ReplaceRange(m, m.CurrentPos, pos - m.CurrentPos, out)) {
    ReportError(crt, m, kMemoBufferFull);
    return false;
  }
  // By the pairs before it, as a CR LF typed with Ctrl-P inside the line
  // ends a line of the block too.
  m.CurrentLine += LinesOf(std::string_view(out).substr(0, cursor_start)) - 1;
  m.CurrentPos += static_cast<uint32_t>(cursor_start);
  m.CurrentColumn = static_cast<int>(cursor_column) + 1;
  // Back to the left edge once the cursor fits the window.
  if (m.CurrentColumn <= WindowWidth(m)) m.HorizontalOffset = 0;
  LoadLine(crt, m);
  return true;
}

// Breaks the line being edited after it grew at the cursor, as word wrap or
// the line limit needs. False when it passes the line limit and the break
// was refused with a message (a full text, the line count): the caller then
// takes back what it put in.
bool WrapGrownLine(Crt& crt, Memo& m) {
  constexpr size_t kLimit = kMemoLineLimit;
  std::string& line = m.Line;
  // Blanks past the cursor would only be trimmed when the line is stored.
  if (line.size() > kLimit) line.resize(std::max(TrimRight(line).size(), static_cast<size_t>(m.CurrentColumn - 1)));
  if (m.Pasting && line.size() > kLimit) m.PasteWrap = true;
  // In typeover, typing on after a carry would type over the words carried
  // along: the rest goes to a line of its own.
  bool wrapped = false;
  if (m.Pasting) wrapped = m.PasteWrap && WrapLine(crt, m, m.RightMargin, false);
  else if (m.WordWrap) wrapped = WrapLine(crt, m, m.RightMargin, m.Insert);
  else wrapped = line.size() > kLimit && WrapLine(crt, m, kLimit, false);
  return wrapped || line.size() <= kLimit;
}

void TypeChar(Crt& crt, Memo& m, uint8_t ch) {
  if (m.ReadOnly) return;
  std::string& line = m.Line;
  const size_t index = static_cast<size_t>(m.CurrentColumn - 1);
  const bool overwrite = !m.Insert && index < line.size();
  const size_t pad = index > line.size() ? index - line.size() : 0;
  if (!Room(m, overwrite ? 0 : pad + 1)) {
    ReportError(crt, m, kMemoBufferFull);
    return;
  }
  const size_t old_size = line.size();
  int cursor = m.CurrentColumn - 1;
  TypeIntoLine(line, cursor, ch, m.Insert);
  m.CurrentColumn = cursor + 1;
  MarkLine(m);
  // Only a line that grows is broken: typing over a character of a long
  // line leaves it as it is (and at column 128 of one kept whole past it,
  // the cursor stays there).
  if (overwrite) {
    m.CurrentColumn = std::min(m.CurrentColumn, kMaxColumn);
    m.Modified = true;
    return;
  }
  if (!WrapGrownLine(crt, m)) {
    if (pad > 0) line.resize(old_size);
    else line.erase(index, 1);
    m.CurrentColumn = static_cast<int>(index) + 1;
    return;
  }
  m.Modified = true;
}

void Literal(Crt& crt, Memo& m) {
  if (m.ReadOnly || m.TextAttr == m.CtrlAttr) return;
  const uint8_t ch = KeyChar(ReadKey(crt));
  // The end mark would cut the text short; in a letter whose lines end in
  // LF alone, a lone CR or LF would come back from its file as a line end.
  if (ch == 0 || ch == kEndMark) return;
  if (m.FileFormat.LfEnds && (ch == '\r' || ch == '\n')) return;
  TypeChar(crt, m, ch);
}

void NewLine(Crt& crt, Memo& m) {
  if (m.ReadOnly) return;
  if (m.LineCount >= m.MaxLines) {
    ReportError(crt, m, kMemoLineLimitReached);
    return;
  }
  const size_t cut = std::min(static_cast<size_t>(m.CurrentColumn - 1), m.Line.size());
  const std::string_view head = TrimRight(std::string_view(m.Line).substr(0, cut));
  const std::string_view tail = std::string_view(m.Line).substr(cut);
  const size_t indent = m.Insert && m.AutoIndent && !m.Pasting ? std::min(LeadingBlanks(m.Line), cut) : 0;
  std::string bytes(head);
  bytes += "\r\n";
  if (!tail.empty()) {
    bytes.append(indent, ' ');
    bytes += tail;
  }
  const uint32_t head_size = static_cast<uint32_t>(head.size());
  if (!ReplaceRange(m, m.CurrentPos, m.LineStoredLength, bytes)) {
    ReportError(crt, m, kMemoBufferFull);
    return;
  }
  m.CurrentLine += 1;
  m.CurrentPos += head_size + 2;
  m.CurrentColumn = static_cast<int>(indent + 1);
  LoadLine(crt, m);
}

// Joins the line after the current one to it, the current line padded to
// the cursor first. Refused when the result would pass the line limit.
void JoinNext(Crt& crt, Memo& m) {
  if (m.CurrentPos + m.LineStoredLength >= EndPos(m)) return;
  const uint32_t next = m.CurrentPos + m.LineStoredLength + 2;
  const uint32_t next_len = MemoLineLength(m, next);
  std::string joined = m.Line;
  if (joined.size() < static_cast<size_t>(m.CurrentColumn - 1)) joined.resize(m.CurrentColumn - 1, ' ');
  if (joined.size() + next_len > static_cast<size_t>(kMemoLineLimit)) return;
  joined.append(reinterpret_cast<const char*>(m.Buffer + next), next_len);
  if (!ReplaceRange(m, m.CurrentPos, m.LineStoredLength + 2 + next_len, joined)) {
    ReportError(crt, m, kMemoBufferFull);
    return;
  }
  LoadLine(crt, m);
}

void DeleteLeft(Crt& crt, Memo& m) {
  if (m.ReadOnly) return;
  // At column 1 the line joins the one before.
  if (EditAtCursor(m, LineEdit::DeleteLeft) != LineEditResult::NothingLeft) return;
  if (m.CurrentLine == 1) return;
  const uint32_t prev = MemoPrevLine(m, m.CurrentPos);
  const uint32_t prev_len = m.CurrentPos - 2 - prev;
  if (prev_len + m.Line.size() > static_cast<size_t>(kMemoLineLimit)) return;
  std::string joined(reinterpret_cast<const char*>(m.Buffer + prev), prev_len);
  joined += m.Line;
  if (!ReplaceRange(m, prev, prev_len + 2 + m.LineStoredLength, joined)) {
    ReportError(crt, m, kMemoBufferFull);
    return;
  }
  m.CurrentLine -= 1;
  m.CurrentPos = prev;
  m.CurrentColumn = static_cast<int>(prev_len + 1);
  LoadLine(crt, m);
}

// Del and Ctrl-T at or past the line's end join the next line to it.
void DeleteChar(Crt& crt, Memo& m) {
  if (m.ReadOnly) return;
  if (EditAtCursor(m, LineEdit::DeleteChar) == LineEditResult::NothingRight) JoinNext(crt, m);
}

void DeleteWord(Crt& crt, Memo& m) {
  if (m.ReadOnly) return;
  if (EditAtCursor(m, LineEdit::DeleteWord) == LineEditResult::NothingRight) JoinNext(crt, m);
}

void DeleteLine(Crt& crt, Memo& m) {
  if (m.ReadOnly) return;
  if (m.CurrentPos + m.LineStoredLength < EndPos(m)) {
    ReplaceRange(m, m.CurrentPos, m.LineStoredLength + 2, "");
    LoadLine(crt, m);
  } else if (!m.Line.empty()) {
    m.Line.clear();
    m.Modified = true;
    MarkLine(m);
  }
  m.CurrentColumn = 1;
}

void Tab(Crt& crt, Memo& m) {
  const int tab = std::max<int>(1, m.TabSize);
  const int next = std::min(((m.CurrentColumn - 1) / tab + 1) * tab + 1, kMaxColumn);
  const size_t index = static_cast<size_t>(m.CurrentColumn - 1);
  if (m.Insert && !m.ReadOnly && index < m.Line.size()) {
    const size_t blanks = static_cast<size_t>(next - m.CurrentColumn);
    if (!Room(m, blanks)) {
      ReportError(crt, m, kMemoBufferFull);
      return;
    }
    // Its blanks wrap as typed ones do: what they push past column 127 goes
    // on at the next line.
    m.Line.insert(index, blanks, ' ');
    m.CurrentColumn = next;
    MarkLine(m);
    if (!WrapGrownLine(crt, m)) {
      m.Line.erase(index, blanks);
      m.CurrentColumn = static_cast<int>(index) + 1;
      return;
    }
    m.Modified = true;
    return;
  }
  m.CurrentColumn = next;
}

// A line kept whole past the limit (a full text) has words the cursor
// cannot reach: one starting past column 128 counts as past the last.
void WordRight(Crt& crt, Memo& m) {
  int cursor = m.CurrentColumn - 1;
  // Past the last word: the first word of the next line; on the last line
  // the cursor goes to the line's end.
  if (EditLine(m.Line, cursor, LineEdit::WordRight, Rules()) != LineEditResult::NothingRight ||
      m.CurrentPos + m.LineStoredLength >= EndPos(m)) {
    m.CurrentColumn = cursor + 1;
    return;
  }
  StoreMemoLine(m);
  GoToLine(crt, m, m.CurrentLine + 1, m.CurrentPos + MemoLineLength(m, m.CurrentPos) + 2);
  m.CurrentColumn = 1;
  if (!m.Line.empty() && IsWordChar(static_cast<uint8_t>(m.Line[0]), WordChars::NonBlank)) return;
  EditAtCursor(m, LineEdit::WordRight);
}

void WordLeft(Crt& crt, Memo& m) {
  int cursor = m.CurrentColumn - 1;
  // Before the first word: the last word of the line above; on line 1 the
  // cursor goes to column 1.
  if (EditLine(m.Line, cursor, LineEdit::WordLeft, Rules()) != LineEditResult::NothingLeft || m.CurrentLine == 1) {
    m.CurrentColumn = cursor + 1;
    return;
  }
  StoreMemoLine(m);
  GoToLine(crt, m, m.CurrentLine - 1, MemoPrevLine(m, m.CurrentPos));
  // From the line's end, or from column 128 on one kept whole past it.
  m.CurrentColumn = static_cast<int>(std::min<size_t>(m.Line.size(), kMaxColumn)) + 1;
  EditAtCursor(m, LineEdit::WordLeft);
}

// Ctrl-B: from the cursor's line to the end of its paragraph; the cursor
// goes to the line after it.
void ReformatParagraph(Crt& crt, Memo& m) {
  if (m.ReadOnly) return;
  StoreMemoLine(m);
  int end_line = m.CurrentLine;
  uint32_t end_pos = m.CurrentPos;
  auto blank_at = [&m](uint32_t pos) {
    const uint32_t len = MemoLineLength(m, pos);
    for (uint32_t i = 0; i < len; ++i)
      if (m.Buffer[pos + i] != ' ') return false;
    return true;
  };
  if (blank_at(m.CurrentPos)) {
    int line = m.CurrentLine;
    uint32_t pos = m.CurrentPos;
    WalkDown(m, line, pos, 1);
    m.CurrentColumn = 1;
    GoToLine(crt, m, line, pos);
    return;
  }
  // The last line of the paragraph.
  for (;;) {
    if (!MemoHasNextLine(m, end_pos)) break;
    const uint32_t next = end_pos + MemoLineLength(m, end_pos) + 2;
    if (blank_at(next)) break;
    end_pos = next;
    ++end_line;
  }
  const uint32_t range_end = end_pos + MemoLineLength(m, end_pos);
  const std::string_view old_text(reinterpret_cast<const char*>(m.Buffer + m.CurrentPos), range_end - m.CurrentPos);
  const std::string flowed = ReformatText(old_text, m.RightMargin, m.AutoIndent);
  const int new_lines = LinesOf(flowed);
  const int old_lines = end_line - m.CurrentLine + 1;
  if (m.LineCount - old_lines + new_lines > m.MaxLines) {
    LoadLine(crt, m);
    ReportError(crt, m, kMemoLineLimitReached);
    return;
  }
  if (flowed != old_text && !ReplaceRange(m, m.CurrentPos, static_cast<uint32_t>(old_text.size()), flowed)) {
    LoadLine(crt, m);
    ReportError(crt, m, kMemoBufferFull);
    return;
  }
  const uint32_t flowed_end = m.CurrentPos + static_cast<uint32_t>(flowed.size());
  if (flowed_end < EndPos(m)) {
    m.CurrentLine += new_lines;
    m.CurrentPos = flowed_end + 2;
    m.CurrentColumn = 1;
  } else {
    int line = m.CurrentLine;
    uint32_t pos = m.CurrentPos;
    WalkDown(m, line, pos, new_lines - 1);
    m.CurrentLine = line;
    m.CurrentPos = pos;
    m.CurrentColumn = static_cast<int>(std::min<uint32_t>(MemoLineLength(m, pos) + 1, kMaxColumn));
  }
  LoadLine(crt, m);
  m.Redraw = MemoRedraw::Window;
}

// Alt-R: the whole text in one pass; the cursor and window keep their line numbers.
void ReformatWholeText(Crt& crt, Memo& m) {
  if (m.ReadOnly) return;
  StoreMemoLine(m);
  const std::string_view old_text(reinterpret_cast<const char*>(m.Buffer), EndPos(m));
  const std::string flowed = ReformatText(old_text, m.RightMargin, m.AutoIndent);
  if (flowed != old_text) {
    const int new_lines = LinesOf(flowed);
    if (new_lines > m.MaxLines) {
      LoadLine(crt, m);
      ReportError(crt, m, kMemoLineLimitReached);
      return;
    }
    if (!ReplaceRange(m, 0, EndPos(m), flowed)) {
      LoadLine(crt, m);
      ReportError(crt, m, kMemoBufferFull);
      return;
    }
  }
  const int current = std::min<int>(m.CurrentLine, m.LineCount);
  const int top = std::min(m.TopLine, current);
  m.TopLine = 1;
  m.TopPos = 0;
  WalkDown(m, m.TopLine, m.TopPos, top - 1);
  m.CurrentLine = m.TopLine;
  m.CurrentPos = m.TopPos;
  WalkDown(m, m.CurrentLine, m.CurrentPos, current - top);
  LoadLine(crt, m);
  m.Redraw = MemoRedraw::Window;
}

void PlaceAtMouse(Crt& crt, Memo& m) {
  const int col = crt.MouseCol, row = crt.MouseRow;
  if (col < m.Left || col > m.Right || row < m.Top || row > m.Bottom) return;
  m.CurrentColumn = std::min(m.HorizontalOffset + col - m.Left + 1, kMaxColumn);
  if (TargetLine(m, m.TopLine + row - m.Top - m.CurrentLine) == m.CurrentLine) return;
  StoreMemoLine(m);
  int line = m.TopLine;
  uint32_t pos = m.TopPos;
  WalkDown(m, line, pos, row - m.Top);
  GoToLine(crt, m, line, pos);
}

// The text as the undo history sees it: the block, with the line buffer in
// its line's place as it will be stored (trailing blanks dropped). A line
// changed in nothing but its trailing blanks still shows as it is stored,
// so that a move over it is no change until it leaves the line.
std::string_view LinePiece(const Memo& m) {
  const std::string_view line = TrimRight(m.Line);
  const std::string_view stored(reinterpret_cast<const char*>(m.Buffer + m.CurrentPos), m.LineStoredLength);
  return line == TrimRight(stored) ? stored : line;
}

size_t LogicalLength(const Memo& m) {
  if (!m.LineLoaded) return EndPos(m);
  return EndPos(m) - m.LineStoredLength + LinePiece(m).size();
}

void AppendLogical(const Memo& m, size_t from, size_t to, std::string& out) {
  const char* b = reinterpret_cast<const char*>(m.Buffer);
  if (!m.LineLoaded) {
    out.append(b + from, to - from);
    return;
  }
  const std::string_view line = LinePiece(m);
  const size_t p = m.CurrentPos, q = p + line.size();
  if (from < p) out.append(b + from, std::min(to, p) - from);
  if (to > p && from < q) {
    const size_t s = std::max(from, p), e = std::min(to, q);
    out.append(line.data() + (s - p), e - s);
  }
  if (to > q) {
    const size_t s = std::max(from, q);
    out.append(b + s + m.LineStoredLength - line.size(), to - s);
  }
}

MemoCursor CursorOf(const Memo& m) { return MemoCursor{m.CurrentPos, m.CurrentLine, m.CurrentColumn}; }

// UndoText now equals the text: the next comparison starts from here.
void NoteUndoSeen(Memo& m) {
  m.UndoFrom = m.UndoKeep = UINT32_MAX;
  m.UndoLineLoaded = m.LineLoaded;
  m.UndoLinePos = m.CurrentPos;
  m.UndoLineTail = m.LineLoaded ? EndPos(m) - (m.CurrentPos + m.LineStoredLength) : 0;
}

void StartUndo(Memo& m) {
  ClearMemoUndo(m.Undo);
  m.UndoPasting = false;
  m.UndoText.clear();
  AppendLogical(m, 0, LogicalLength(m), m.UndoText);
  m.UndoReady = true;
  NoteUndoSeen(m);
}

bool AllBlanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// After a key: what changed since the text was last seen becomes a step.
// Outside the bytes the block changed and the line buffer's place, now and
// then, nothing can have changed, so only those are compared: a key on the
// line costs the line, not the text.
void EndUndoWatch(Memo& m, const MemoCursor& before, MemoEditKind kind) {
  const size_t old_len = m.UndoText.size(), new_len = LogicalLength(m);
  size_t head = m.UndoFrom, tail = m.UndoKeep;
  if (m.UndoLineLoaded) {
    head = std::min<size_t>(head, m.UndoLinePos);
    tail = std::min<size_t>(tail, m.UndoLineTail);
  }
  if (m.LineLoaded) {
    head = std::min<size_t>(head, m.CurrentPos);
    tail = std::min<size_t>(tail, EndPos(m) - (m.CurrentPos + m.LineStoredLength));
  }
  const size_t shorter = std::min(old_len, new_len);
  head = std::min(head, shorter);
  tail = std::min(tail, shorter - head);
  std::string now;
  AppendLogical(m, head, new_len - tail, now);
  const std::string_view was = std::string_view(m.UndoText).substr(head, old_len - tail - head);
  const MemoTextDiff diff = DiffMemoText(was, now);
  const size_t pre = diff.Head, suf = diff.Tail;
  if (!diff.Same) {
    MemoUndoStep step;
    step.Pos = static_cast<uint32_t>(head + pre);
    step.Removed.assign(was.substr(pre, was.size() - pre - suf));
    step.Inserted.assign(now, pre, now.size() - pre - suf);
    // A run that began with keys that changed nothing (a blank typed at
    // the line's end) began where they did.
    step.Before = kind != MemoEditKind::Other && m.UndoStartKind == kind ? m.UndoStart : before;
    step.After = CursorOf(m);
    step.Kind = kind;
    if (kind == MemoEditKind::Other && step.Inserted.empty() && AllBlanks(step.Removed)) {
      // Blanks dropped from the end of a line the cursor left.
      std::string next;
      if (step.Pos < new_len) AppendLogical(m, step.Pos, step.Pos + 1, next);
      step.Joined = next.empty() || next[0] == '\r';
    }
    const uint32_t pos = step.Pos;
    const size_t removed = step.Removed.size();
    RecordMemoUndo(m.Undo, m.UndoText, std::move(step));
    m.UndoText.replace(pos, removed, now, pre, now.size() - pre - suf);
    m.UndoStartKind = MemoEditKind::Other;
  } else if (kind != m.UndoStartKind) {
    m.UndoStart = before;
    m.UndoStartKind = kind;
  }
  if (kind == MemoEditKind::Other) m.Undo.RunOpen = false;
  m.Modified = MemoUndoState(m.Undo) != m.Undo.SavedId;
  NoteUndoSeen(m);
}

// Before a key: the cursor it starts from. A save turns the modified flag
// off outside the editor: the text is then the saved one. A change made
// between keys (a line too long, broken when the editor starts on it) is a
// step of its own.
MemoCursor BeginUndoWatch(Memo& m) {
  if (!m.UndoReady) StartUndo(m);
  if (m.UndoPasting) {
    m.UndoPasting = false;
    EndUndoWatch(m, m.UndoPasteStart, MemoEditKind::Pasting);
  }
  const uint64_t state = MemoUndoState(m.Undo);
  if (!m.Modified) m.Undo.SavedId = state;
  else if (m.Undo.SavedId == state) m.Undo.SavedId = 0;  // marked changed by its owner
  if (m.UndoFrom != UINT32_MAX || m.LineLoaded != m.UndoLineLoaded || (m.LineLoaded && m.CurrentPos != m.UndoLinePos))
    EndUndoWatch(m, CursorOf(m), MemoEditKind::Other);
  return CursorOf(m);
}

// Alt-U and Alt-E: a step and those taken with it; the cursor goes where
// the change was. Nothing to take: a beep.
void UndoOrRedo(Crt& crt, Memo& m, bool redo) {
  if (m.ReadOnly) return;
  if (!(redo ? CanRedoMemo(m.Undo) : CanUndoMemo(m.Undo))) {
    Bell(crt);
    return;
  }
  // The block must be the text the history has: a line seen as stored is
  // dropped, not stored, as storing would drop its trailing blanks.
  if (m.LineLoaded && LinePiece(m).data() == reinterpret_cast<const char*>(m.Buffer + m.CurrentPos))
    m.LineLoaded = false;
  StoreMemoLine(m);
  MemoCursor cursor = CursorOf(m);
  for (;;) {
    const MemoUndoStep* step = redo ? TakeMemoRedo(m.Undo) : TakeMemoUndo(m.Undo);
    if (step == nullptr) break;
    const std::string& from = redo ? step->Removed : step->Inserted;
    const std::string& to = redo ? step->Inserted : step->Removed;
    if (step->Pos + from.size() > EndPos(m) || m.UndoText.compare(step->Pos, from.size(), from) != 0) {
      // The history no longer matches the text: it cannot be trusted.
      StartUndo(m);
      Bell(crt);
      break;
    }
    if (!ReplaceRange(m, step->Pos, static_cast<uint32_t>(from.size()), to)) {
      if (redo) --m.Undo.Done;
      else ++m.Undo.Done;
      ReportError(crt, m, kMemoBufferFull);
      break;
    }
    ApplyMemoUndoStep(m.UndoText, *step, !redo);
    cursor = redo ? step->After : step->Before;
    const bool more =
        redo ? CanRedoMemo(m.Undo) && m.Undo.Steps[m.Undo.Done].Joined : step->Joined && CanUndoMemo(m.Undo);
    if (!more) break;
  }
  if (cursor.Line > m.LineCount || cursor.LinePos > EndPos(m)) cursor = MemoCursor{};
  m.CurrentLine = cursor.Line;
  m.CurrentPos = cursor.LinePos;
  m.CurrentColumn = std::clamp(cursor.Column, 1, kMaxColumn);
  // The window stays where it was when the cursor's line is in it; its top
  // is found again from the cursor, as the text above may have changed.
  const int top = std::clamp(m.TopLine, std::max(1, m.CurrentLine - WindowHeight(m) + 1), m.CurrentLine);
  m.TopLine = m.CurrentLine;
  m.TopPos = m.CurrentPos;
  WalkUp(m, m.TopLine, m.TopPos, m.CurrentLine - top);
  LoadLine(crt, m);
  m.Redraw = MemoRedraw::Window;
}

}  // namespace

uint32_t MemoLineLength(const Memo& memo, uint32_t pos) {
  const uint8_t* b = memo.Buffer;
  const uint32_t end = EndPos(memo);
  uint32_t p = pos;
  while (p < end) {
    const void* cr = std::memchr(b + p, '\r', end - p);
    if (cr == nullptr) break;
    p = static_cast<uint32_t>(static_cast<const uint8_t*>(cr) - b);
    if (p + 1 < end && b[p + 1] == '\n') return p - pos;
    ++p;
  }
  return end - pos;
}

bool MemoHasNextLine(const Memo& memo, uint32_t pos) { return pos + MemoLineLength(memo, pos) < EndPos(memo); }

uint32_t MemoPrevLine(const Memo& memo, uint32_t pos) {
  const uint8_t* b = memo.Buffer;
  // pos - 2 holds the CR LF that ends the line before.
  for (uint32_t i = pos - 2; i >= 2; --i)
    if (b[i - 2] == '\r' && b[i - 1] == '\n') return i;
  return 0;
}

uint32_t MemoLastLine(const Memo& memo) {
  const uint8_t* b = memo.Buffer;
  for (uint32_t i = EndPos(memo); i >= 2; --i)
    if (b[i - 2] == '\r' && b[i - 1] == '\n') return i;
  return 0;
}

void InitMemo(Memo& memo, const MemoOptions& options, uint16_t buffer_size, uint8_t* buffer) {
  memo.Left = options.Left;
  memo.Top = options.Top;
  memo.Right = options.Right;
  memo.Bottom = options.Bottom;
  memo.TextAttr = options.TextAttr;
  memo.CtrlAttr = options.CtrlAttr;
  memo.Insert = options.Insert;
  memo.AutoIndent = options.AutoIndent;
  memo.WordWrap = options.WordWrap;
  memo.TabSize = options.TabSize;
  memo.HelpIndex = options.HelpIndex;
  const int margin = options.RightMargin == 0 ? options.Right - options.Left + 1 : options.RightMargin;
  memo.RightMargin = static_cast<uint8_t>(std::clamp(margin, 1, kMemoLineLimit));
  const int max_lines = options.MaxLines;
  memo.MaxLines = static_cast<int16_t>(max_lines <= 0 ? 0x7FFF : std::min(max_lines, 0x7FFF));
  memo.BufferSize = buffer_size;
  memo.Buffer = buffer;
  memo.ReadOnly = false;
  EnsureCommands(memo);
}

bool AddMemoCommand(Memo& memo, uint8_t command, int key_count, KeyCode first, KeyCode second) {
  EnsureCommands(memo);
  if (key_count < 1 || key_count > 2) return false;
  for (MemoBinding& b : memo.Commands)
    if (SameSequence(b, key_count, first, second)) {
      b.Command = command;
      return true;
    }
  if (memo.Commands.size() >= kMemoMaxCommands) return false;
  memo.Commands.push_back(MemoBinding{command, key_count, first, key_count == 2 ? second : KeyCode{0}});
  return true;
}

void EnableMemoMouse(Memo& memo) { memo.Mouse = true; }

namespace {

// A new text in the buffer, ending at end: the end mark placed, its lines
// counted, the cursor and the window at its start, no line loaded.
void StartAtTop(Memo& memo, uint32_t end) {
  memo.Buffer[end] = kEndMark;
  memo.TextLength = static_cast<uint16_t>(end + 1);
  memo.LineCount = static_cast<int16_t>(std::min(CountPairs(memo, 0, end) + 1, 0x7FFF));
  memo.TopLine = memo.CurrentLine = 1;
  memo.TopPos = memo.CurrentPos = 0;
  memo.CurrentColumn = 1;
  memo.HorizontalOffset = 0;
  memo.Line.clear();
  memo.LineOnArrival.clear();
  memo.LineLoaded = false;
  memo.LineStoredLength = 0;
  memo.Redraw = MemoRedraw::Window;
}

}  // namespace

void AttachMemoText(Memo& memo, uint8_t* buffer, uint16_t buffer_size) {
  memo.Buffer = buffer;
  memo.BufferSize = buffer_size;
  const void* mark = std::memchr(buffer, kEndMark, buffer_size);
  uint32_t end = mark != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(mark) - buffer) : buffer_size - 1u;
  memo.Modified = false;
  StartAtTop(memo, end);
  StartUndo(memo);
}

bool ReplaceMemoText(Memo& memo, std::string_view text) {
  text = text.substr(0, text.find(static_cast<char>(kEndMark)));
  if (memo.Buffer == nullptr || text.size() + 3 > memo.BufferSize) return false;
  // What changed before stays a step of its own.
  EndUndoWatch(memo, BeginUndoWatch(memo), MemoEditKind::Other);
  StoreMemoLine(memo);
  const std::string_view old = memo.UndoText;
  const MemoTextDiff diff = DiffMemoText(old, text);
  const size_t pre = diff.Head, suf = diff.Tail;
  if (!diff.Same) {
    MemoUndoStep step;
    step.Pos = static_cast<uint32_t>(pre);
    step.Removed.assign(old.substr(pre, old.size() - pre - suf));
    step.Inserted.assign(text.substr(pre, text.size() - pre - suf));
    step.Before = CursorOf(memo);
    RecordMemoUndo(memo.Undo, old, std::move(step));
  }
  memo.Undo.RunOpen = false;
  if (!text.empty()) std::memmove(memo.Buffer, text.data(), text.size());
  const uint32_t end = static_cast<uint32_t>(text.size());
  StartAtTop(memo, end);
  memo.UndoText.assign(text);
  NoteUndoSeen(memo);
  memo.Modified = false;
  memo.Undo.SavedId = MemoUndoState(memo.Undo);
  return true;
}

void StoreMemoLine(Memo& memo) {
  if (!memo.LineLoaded) return;
  const std::string_view trimmed = TrimRight(memo.Line);
  const std::string_view stored(reinterpret_cast<const char*>(memo.Buffer + memo.CurrentPos), memo.LineStoredLength);
  if (trimmed != stored) {
    // The growth was checked when it was typed, so it fits.
    ReplaceRange(memo, memo.CurrentPos, memo.LineStoredLength, trimmed);
  }
  memo.LineLoaded = false;
  memo.LineStoredLength = static_cast<uint32_t>(trimmed.size());
}

std::string_view MemoText(const Memo& memo) {
  if (memo.Buffer == nullptr) return {};
  return std::string_view(reinterpret_cast<const char*>(memo.Buffer), memo.TextLength);
}

MemoStatus MemoStatusOf(const Memo& memo) {
  MemoStatus s;
  s.Line = memo.CurrentLine;
  s.Column = memo.CurrentColumn;
  s.TextLength = memo.Buffer != nullptr ? EffectiveLength(memo) : memo.TextLength;
  s.BufferSize = memo.BufferSize;
  s.Insert = memo.Insert;
  s.Modified = memo.Modified;
  return s;
}

void DrawMemoStatus(Crt& crt, const Memo& memo, std::string_view file_name, bool short_form) {
  if (memo.StatusRoutine) memo.StatusRoutine(crt, MemoStatusOf(memo), file_name, short_form);
}

void BeginMemoEdit(Crt& crt, Memo& memo) {
  EnsureCommands(memo);
  memo.Redraw = MemoRedraw::Window;
  if (memo.LineCount > memo.MaxLines) ReportError(crt, memo, kMemoLineLimitExceeded);
  if (!memo.LineLoaded) LoadLine(crt, memo);
}

void RefreshMemo(Crt& crt, Memo& memo, std::string_view file_name) {
  EnsureVisible(memo);
  if (memo.Redraw == MemoRedraw::Window) {
    DrawMemoWindow(crt, memo);
  } else if (memo.Redraw == MemoRedraw::Line) {
    DrawMemoLine(crt, memo);
  }
  memo.Redraw = MemoRedraw::None;
  GotoXY(crt, memo.Left + memo.CurrentColumn - 1 - memo.HorizontalOffset, memo.Top + memo.CurrentLine - memo.TopLine);
  SetCursorShape(crt, memo.Insert ? CursorShape::Thick : CursorShape::Normal);
  DrawMemoStatus(crt, memo, file_name, false);
}

namespace {

uint8_t RunCommand(Crt& crt, Memo& memo, uint8_t command) {
  Memo& m = memo;
  switch (command) {
    case kMemoLiteral: Literal(crt, m); break;
    case kMemoNewLine: NewLine(crt, m); break;
    case kMemoRestoreLine:
      if (!m.ReadOnly && m.Line != m.LineOnArrival) {
        m.Line = m.LineOnArrival;
        MarkLine(m);
      }
      break;
    case kMemoLineStart: EditAtCursor(m, LineEdit::LineStart); break;
    case kMemoLineEnd: EditAtCursor(m, LineEdit::LineEnd); break;
    case kMemoCharLeft: EditAtCursor(m, LineEdit::CharLeft); break;
    case kMemoCharRight: EditAtCursor(m, LineEdit::CharRight); break;
    case kMemoLineUp: MoveLines(crt, m, -1); break;
    case kMemoLineDown: MoveLines(crt, m, 1); break;
    case kMemoScrollUp:
      if (m.TopLine > 1) {
        WalkUp(m, m.TopLine, m.TopPos, 1);
        m.Redraw = MemoRedraw::Window;
        if (m.CurrentLine > m.TopLine + WindowHeight(m) - 1) MoveLines(crt, m, -1);
      }
      break;
    case kMemoScrollDown:
      if (MemoHasNextLine(m, m.TopPos)) {
        if (m.CurrentLine == m.TopLine) {
          // The cursor's line leaves the window: it is stored first, which
          // moves the text below it, so the new top is where the cursor lands.
          MoveLines(crt, m, 1);
          m.TopLine = m.CurrentLine;
          m.TopPos = m.CurrentPos;
        } else {
          WalkDown(m, m.TopLine, m.TopPos, 1);
        }
        m.Redraw = MemoRedraw::Window;
      }
      break;
    case kMemoPageUp: Page(crt, m, false); break;
    case kMemoPageDown: Page(crt, m, true); break;
    case kMemoWindowTop: MoveLines(crt, m, m.TopLine - m.CurrentLine); break;
    case kMemoWindowBottom: MoveLines(crt, m, m.TopLine + WindowHeight(m) - 1 - m.CurrentLine); break;
    case kMemoTextStart:
      GoToLine(crt, m, 1, 0);
      m.CurrentColumn = 1;
      break;
    case kMemoTextEnd:
      if (m.CurrentLine < m.LineCount) {
        StoreMemoLine(m);
        GoToLine(crt, m, m.LineCount, MemoLastLine(m));
      }
      EditAtCursor(m, LineEdit::LineEnd);
      break;
    case kMemoWordLeft: WordLeft(crt, m); break;
    case kMemoWordRight: WordRight(crt, m); break;
    case kMemoDeleteLeft: DeleteLeft(crt, m); break;
    case kMemoDeleteChar: DeleteChar(crt, m); break;
    case kMemoDeleteLineEnd:
      if (!m.ReadOnly) EditAtCursor(m, LineEdit::DeleteToEnd);
      break;
    case kMemoDeleteLine: DeleteLine(crt, m); break;
    case kMemoDeleteWord: DeleteWord(crt, m); break;
    case kMemoTab: Tab(crt, m); break;
    case kMemoToggleInsert: m.Insert = !m.Insert; break;
    case kMemoToggleIndent: m.AutoIndent = !m.AutoIndent; break;
    case kMemoToggleWrap: m.WordWrap = !m.WordWrap; break;
    case kMemoReformatParagraph: ReformatParagraph(crt, m); break;
    case kMemoReformatText: ReformatWholeText(crt, m); break;
    case kMemoHelp:
      if (m.HelpRoutine) {
        DrawWindowNow(crt, m);
        m.HelpRoutine(crt, m.HelpIndex);
        m.Redraw = MemoRedraw::Window;
      }
      break;
    case kMemoMouseCursor: PlaceAtMouse(crt, m); break;
    case kMemoUndo: UndoOrRedo(crt, m, false); break;
    case kMemoRedo: UndoOrRedo(crt, m, true); break;
    default: break;
  }
  return command == kMemoQuit || (command >= kMemoFirstUserCommand && command <= kMemoLastUserCommand) ? command : 0;
}

// The commands whose runs are one step.
MemoEditKind KindOf(uint8_t command) {
  switch (command) {
    case kMemoLiteral:
    case kMemoTab: return MemoEditKind::Typing;
    case kMemoDeleteLeft:
    case kMemoDeleteChar: return MemoEditKind::Deleting;
    default: return MemoEditKind::Other;
  }
}

void PasteKey(Crt& crt, Memo& m, KeyCode key) {
  if (m.ReadOnly) return;
  const uint8_t ch = KeyChar(key);
  m.Pasting = true;
  if (ch == '\r') {
    m.PasteWrap = false;
    NewLine(crt, m);
  } else if (ch == '\t') {
    // A tab is a character of the text; it can be stored only where control
    // characters are shown apart.
    if (m.TextAttr != m.CtrlAttr) TypeChar(crt, m, ch);
    else Tab(crt, m);
  } else if (ch >= 32 && ch != 127) {
    TypeChar(crt, m, ch);
  } else if (ch != 0 && ch < 32 && ch != kEndMark && m.TextAttr != m.CtrlAttr) {
    // Any other control byte is a character of the text too, as Ctrl-P
    // would store it; the end mark would cut the text short.
    TypeChar(crt, m, ch);
  }
  m.Pasting = false;
}

uint8_t TakeKey(Crt& crt, Memo& memo, KeyCode key, bool pasted, MemoEditKind& kind) {
  if (pasted) {
    kind = MemoEditKind::Pasting;
    PasteKey(crt, memo, key);
    return 0;
  }
  memo.PasteWrap = false;
  if (IsMouseKey(key) && !memo.Mouse) return 0;
  const uint16_t id = KeyId(key);
  const MemoBinding* single = nullptr;
  bool prefix = false;
  for (const MemoBinding& b : memo.Commands) {
    if (KeyId(b.First) != id) continue;
    if (b.KeyCount == 2) prefix = true;
    else single = &b;
  }
  if (prefix) {
    const KeyCode second = ReadSecondKey(crt);
    for (const MemoBinding& b : memo.Commands)
      if (SameSequence(b, 2, key, second)) {
        kind = KindOf(b.Command);
        return RunCommand(crt, memo, b.Command);
      }
    return 0;
  }
  if (single != nullptr) {
    kind = KindOf(single->Command);
    return RunCommand(crt, memo, single->Command);
  }
  const uint8_t ch = KeyChar(key);
  if (ch >= 32 && ch != 127) {
    kind = MemoEditKind::Typing;
    TypeChar(crt, memo, ch);
  }
  return 0;
}

}  // namespace

// Every change goes through here, so the undo history is recorded here
// alone: each key's change is taken from the text, not from each command.
uint8_t RunMemoCommand(Crt& crt, Memo& memo, uint8_t command) {
  if (memo.Buffer == nullptr) return RunCommand(crt, memo, command);
  const MemoCursor before = BeginUndoWatch(memo);
  const uint8_t code = RunCommand(crt, memo, command);
  EndUndoWatch(memo, before, KindOf(command));
  return code;
}

uint8_t MemoKey(Crt& crt, Memo& memo, KeyCode key, bool pasted) {
  if (memo.Buffer == nullptr) return 0;
  if (pasted) {
    // A paste is taken as one change when it ends (at the next key that is
    // not pasted): a key of it then costs what it changed in the block.
    if (!memo.UndoPasting) {
      memo.UndoPasteStart = BeginUndoWatch(memo);
      memo.UndoPasting = true;
    }
    MemoEditKind kind = MemoEditKind::Pasting;
    return TakeKey(crt, memo, key, pasted, kind);
  }
  const MemoCursor before = BeginUndoWatch(memo);
  MemoEditKind kind = MemoEditKind::Other;
  const uint8_t code = TakeKey(crt, memo, key, pasted, kind);
  EndUndoWatch(memo, before, kind);
  return code;
}

uint8_t EditMemo(Crt& crt, Memo& memo, bool read_only, const std::vector<uint8_t>& preset_commands,
                 std::string_view file_name) {
  if (memo.Buffer == nullptr) return kMemoQuit;
  memo.ReadOnly = read_only;
  BeginMemoEdit(crt, memo);
  uint8_t code = 0;
  for (uint8_t command : preset_commands) {
    code = RunMemoCommand(crt, memo, command);
    if (code != 0) break;
  }
  while (code == 0) {
    RefreshMemo(crt, memo, file_name);
    // A key source of the program's own that never pastes leaves it false.
    crt.KeyPasted = false;
    const KeyCode key = ReadKey(crt);
    code = MemoKey(crt, memo, key, crt.KeyPasted);
  }
  StoreMemoLine(memo);
  return code;
}

}  // namespace ui
