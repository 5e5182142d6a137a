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

int WindowHeight(const Memo& m) { return std::max(1, m.bottom - m.top + 1); }
int WindowWidth(const Memo& m) { return std::max(1, m.right - m.left + 1); }
uint32_t EndPos(const Memo& m) { return m.text_length - 1u; }

// A command table key: a key with a character is known by its character
// alone (Enter and Ctrl-M are one key), one without by its scan code. The
// second key of a sequence is known as SecondKey gives it.
uint16_t KeyId(KeyCode k) { return KeyChar(k) != 0 ? KeyChar(k) : k; }

bool SameSequence(const MemoBinding& b, int key_count, KeyCode first, KeyCode second) {
  if (b.key_count != key_count || KeyId(b.first) != KeyId(first)) return false;
  return key_count == 1 || SecondKey(b.second) == SecondKey(second);
}

struct DefaultBinding {
  uint8_t command;
  KeyCode first;
  KeyCode second;  // 0: a single key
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
    {kMemoHelp, kMouseBoth, 0},
    {kMemoHelp, kKeyF1, 0},
    {kMemoMouseCursor, kMouseLeft, 0},
};

void EnsureCommands(Memo& m) {
  if (m.commands_ready) return;
  m.commands_ready = true;
  for (const DefaultBinding& d : kDefaultCommands) {
    const int count = d.first == kCtrlQ || d.first == kCtrlO ? 2 : 1;
    AddMemoCommand(m, d.command, count, d.first, d.second);
  }
}

// CR LF pairs starting in [from, to); a pair never includes the end mark.
int CountPairs(const Memo& m, uint32_t from, uint32_t to) {
  const uint8_t* b = m.buffer;
  const uint32_t end = EndPos(m);
  int n = 0;
  for (uint32_t i = from; i < to && i + 1 < end; ++i)
    if (b[i] == '\r' && b[i + 1] == '\n') ++n;
  return n;
}

size_t LeadingBlanks(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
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
  rules.words = WordChars::NonBlank;
  rules.last_pos = kMaxColumn - 1;
  return rules;
}

uint32_t EffectiveLength(const Memo& m) {
  if (!m.line_loaded) return m.text_length;
  return static_cast<uint32_t>(m.text_length + m.line.size() - m.line_stored_length);
}

bool Room(const Memo& m, size_t extra) {
  return EffectiveLength(m) + extra + 2 <= m.buffer_size;
}

void DrawWindowNow(Crt& crt, Memo& m) {
  DrawMemoWindow(crt, m);
  m.redraw = MemoRedraw::None;
}

void EnsureVisible(Memo& m);

void ReportError(Crt& crt, Memo& m, uint8_t code) {
  EnsureVisible(m);
  DrawWindowNow(crt, m);
  // The rest of a paste would only bring the same error again.
  if (m.pasting) crt.drop_paste = true;
  if (m.error_routine) m.error_routine(crt, code);
  m.redraw = MemoRedraw::Window;
}

void MarkLine(Memo& m) {
  if (m.redraw == MemoRedraw::None) m.redraw = MemoRedraw::Line;
}

// Runs a line edit on the line buffer at the cursor.
LineEditResult EditAtCursor(Memo& m, LineEdit edit) {
  int cursor = m.current_column - 1;
  const LineEditResult result = EditLine(m.line, cursor, edit, Rules());
  m.current_column = cursor + 1;
  if (result == LineEditResult::Changed) {
    m.modified = true;
    MarkLine(m);
  }
  return result;
}

// Replaces len bytes at pos with bytes, keeping the line count. The line
// buffer must be stored or be part of the range (it is then dropped).
// False, with nothing changed, when the text would not fit.
bool ReplaceRange(Memo& m, uint32_t pos, uint32_t len, std::string_view bytes) {
  const uint32_t new_length = static_cast<uint32_t>(m.text_length - len + bytes.size());
  if (new_length + 2 > m.buffer_size) return false;
  // Pairs may also form across the edges of the range.
  const uint32_t from = pos > 0 ? pos - 1 : 0;
  const int before = CountPairs(m, from, pos + len + 1);
  uint8_t* b = m.buffer;
  std::memmove(b + pos + bytes.size(), b + pos + len, m.text_length - (pos + len));
  if (!bytes.empty()) std::memcpy(b + pos, bytes.data(), bytes.size());
  m.text_length = static_cast<uint16_t>(new_length);
  const int after = CountPairs(m, from, static_cast<uint32_t>(pos + bytes.size() + 1));
  m.line_count = static_cast<int16_t>(m.line_count + after - before);
  m.line_loaded = false;
  m.modified = true;
  m.redraw = MemoRedraw::Window;
  return true;
}

// Loads the line at current_pos into the line buffer. A line longer than
// the limit is broken first, at its last blank within the limit. A full
// text has no room for the line end: the line is then loaded whole, as
// nothing may be lost, and broken when the cursor reaches it with room.
void LoadLine(Crt& crt, Memo& m) {
  uint32_t len = MemoLineLength(m, m.current_pos);
  if (len > static_cast<uint32_t>(kMemoLineLimit)) {
    const uint8_t* b = m.buffer + m.current_pos;
    int blank = 0;
    for (int i = kMemoLineLimit - 1; i > 0; --i)
      if (b[i] == ' ') {
        blank = i;
        break;
      }
    const bool split = blank > 0 ? ReplaceRange(m, m.current_pos + blank, 1, "\r\n")
                                 : ReplaceRange(m, m.current_pos + kMemoLineLimit, 0, "\r\n");
    ReportError(crt, m, split ? kMemoLineTooLong : kMemoBufferFull);
    len = MemoLineLength(m, m.current_pos);
  }
  m.line.assign(reinterpret_cast<const char*>(m.buffer + m.current_pos), len);
  m.line_stored_length = len;
  m.line_on_arrival = m.line;
  m.line_loaded = true;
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
  if (m.current_line < m.top_line) {
    m.top_line = m.current_line;
    m.top_pos = m.current_pos;
    m.redraw = MemoRedraw::Window;
  } else if (m.current_line > m.top_line + h - 1) {
    // Back from the cursor: never more than a window's lines to walk.
    int line = m.current_line;
    uint32_t pos = m.current_pos;
    WalkUp(m, line, pos, h - 1);
    m.top_line = line;
    m.top_pos = pos;
    m.redraw = MemoRedraw::Window;
  }
  const int w = WindowWidth(m);
  int offset = m.horizontal_offset;
  if (m.current_column - offset > w) offset = m.current_column - w;
  if (m.current_column <= offset) offset = m.current_column - 1;
  if (offset != m.horizontal_offset) {
    m.horizontal_offset = offset;
    m.redraw = MemoRedraw::Window;
  }
}

// Leaves the current line for another one. A move that lands on the line
// itself does not leave it: its restore point and its blanks stay.
void GoToLine(Crt& crt, Memo& m, int line, uint32_t pos) {
  if (line == m.current_line && m.line_loaded) return;
  StoreMemoLine(m);
  m.current_line = line;
  m.current_pos = pos;
  LoadLine(crt, m);
}

// The line a move of delta lines lands on, before anything is stored.
int TargetLine(const Memo& m, int delta) {
  return std::clamp(m.current_line + delta, 1, std::max<int>(1, m.line_count));
}

void MoveLines(Crt& crt, Memo& m, int delta) {
  if (TargetLine(m, delta) == m.current_line) return;
  StoreMemoLine(m);
  int line = m.current_line;
  uint32_t pos = m.current_pos;
  if (delta > 0) WalkDown(m, line, pos, delta);
  else WalkUp(m, line, pos, -delta);
  GoToLine(crt, m, line, pos);
}

void Page(Crt& crt, Memo& m, bool down) {
  const int h = WindowHeight(m);
  if (TargetLine(m, down ? h : -h) == m.current_line) return;
  StoreMemoLine(m);
  int line = m.current_line;
  uint32_t pos = m.current_pos;
  if (down) WalkDown(m, line, pos, h);
  else WalkUp(m, line, pos, h);
  const int delta = line - m.current_line;
  if (delta > 0) WalkDown(m, m.top_line, m.top_pos, delta);
  else WalkUp(m, m.top_line, m.top_pos, -delta);
  GoToLine(crt, m, line, pos);
  m.redraw = MemoRedraw::Window;
}

void TypeChar(Crt& crt, Memo& m, uint8_t ch);

bool WrapLine(Crt& crt, Memo& m) {
  const std::string& line = m.line;
  const size_t indent = LeadingBlanks(line);
  if (indent >= line.size()) return false;
  const size_t limit = std::min<size_t>(m.right_margin, line.size() - 1);
  size_t blank = 0;
  for (size_t i = limit; i > indent; --i)
    if (line[i] == ' ') {
      blank = i;
      break;
    }
  if (blank == 0) return false;
  if (m.line_count >= m.max_lines) {
    ReportError(crt, m, kMemoLineLimitReached);
    return false;
  }
  size_t first_end = blank;
  while (first_end > indent && line[first_end - 1] == ' ') --first_end;
  size_t rest = blank;
  while (rest < line.size() && line[rest] == ' ') ++rest;
  const size_t new_indent = m.auto_indent && !m.pasting ? indent : 0;
  std::string bytes = line.substr(0, first_end);
  bytes += "\r\n";
  if (rest < line.size()) {
    bytes.append(new_indent, ' ');
    bytes.append(line, rest, std::string::npos);
  }
  const size_t cursor = static_cast<size_t>(m.current_column - 1);
  if (!ReplaceRange(m, m.current_pos, m.line_stored_length, bytes)) {
    ReportError(crt, m, kMemoBufferFull);
    return false;
  }
  if (cursor > first_end) {
    m.current_line += 1;
    m.current_pos += static_cast<uint32_t>(first_end + 2);
    m.current_column = static_cast<int>(new_indent + (cursor >= rest ? cursor - rest : 0) + 1);
  }
  LoadLine(crt, m);
  return true;
}

void TypeChar(Crt& crt, Memo& m, uint8_t ch) {
  // A pasted character past the limit may still go in: its line is wrapped.
  if (m.read_only || (m.current_column > kMemoLineLimit && !m.pasting)) return;
  std::string& line = m.line;
  const size_t index = static_cast<size_t>(m.current_column - 1);
  const bool overwrite = !m.insert && index < line.size();
  const size_t pad = index > line.size() ? index - line.size() : 0;
  if (!Room(m, overwrite ? 0 : pad + 1)) {
    ReportError(crt, m, kMemoBufferFull);
    return;
  }
  const std::string before = line;
  int cursor = m.current_column - 1;
  TypeIntoLine(line, cursor, ch, m.insert);
  m.current_column = cursor + 1;
  MarkLine(m);
  if (m.pasting && line.size() > static_cast<size_t>(kMemoLineLimit)) m.paste_wrap = true;
  // Only a line that grows is broken: typing over a character of a long
  // line leaves it as it is.
  const bool wrap = m.pasting ? m.paste_wrap : m.word_wrap && !overwrite;
  if (wrap && line.size() > m.right_margin && WrapLine(crt, m)) {
    m.modified = true;
    return;
  }
  if (line.size() > static_cast<size_t>(kMemoLineLimit)) {
    line = before;
    m.current_column -= 1;
    return;
  }
  m.modified = true;
}

void Literal(Crt& crt, Memo& m) {
  if (m.read_only || m.text_attr == m.ctrl_attr) return;
  const uint8_t ch = KeyChar(ReadKey(crt));
  // The end mark would cut the text short.
  if (ch == 0 || ch == kEndMark) return;
  TypeChar(crt, m, ch);
}

void NewLine(Crt& crt, Memo& m) {
  if (m.read_only) return;
  if (m.line_count >= m.max_lines) {
    ReportError(crt, m, kMemoLineLimitReached);
    return;
  }
  const size_t cut = std::min(static_cast<size_t>(m.current_column - 1), m.line.size());
  const std::string_view head = TrimRight(std::string_view(m.line).substr(0, cut));
  const std::string_view tail = std::string_view(m.line).substr(cut);
  const size_t indent =
      m.insert && m.auto_indent && !m.pasting ? std::min(LeadingBlanks(m.line), cut) : 0;
  std::string bytes(head);
  bytes += "\r\n";
  if (!tail.empty()) {
    bytes.append(indent, ' ');
    bytes += tail;
  }
  const uint32_t head_size = static_cast<uint32_t>(head.size());
  if (!ReplaceRange(m, m.current_pos, m.line_stored_length, bytes)) {
    ReportError(crt, m, kMemoBufferFull);
    return;
  }
  m.current_line += 1;
  m.current_pos += head_size + 2;
  m.current_column = static_cast<int>(indent + 1);
  LoadLine(crt, m);
}

// Joins the line after the current one to it, the current line padded to
// the cursor first. Refused when the result would pass the line limit.
void JoinNext(Crt& crt, Memo& m) {
  if (m.current_pos + m.line_stored_length >= EndPos(m)) return;
  const uint32_t next = m.current_pos + m.line_stored_length + 2;
  const uint32_t next_len = MemoLineLength(m, next);
  std::string joined = m.line;
  if (joined.size() < static_cast<size_t>(m.current_column - 1)) joined.resize(m.current_column - 1, ' ');
  if (joined.size() + next_len > static_cast<size_t>(kMemoLineLimit)) return;
  joined.append(reinterpret_cast<const char*>(m.buffer + next), next_len);
  if (!ReplaceRange(m, m.current_pos, m.line_stored_length + 2 + next_len, joined)) {
    ReportError(crt, m, kMemoBufferFull);
    return;
  }
  LoadLine(crt, m);
}

void DeleteLeft(Crt& crt, Memo& m) {
  if (m.read_only) return;
  // At column 1 the line joins the one before.
  if (EditAtCursor(m, LineEdit::DeleteLeft) != LineEditResult::NothingLeft) return;
  if (m.current_line == 1) return;
  const uint32_t prev = MemoPrevLine(m, m.current_pos);
  const uint32_t prev_len = m.current_pos - 2 - prev;
  if (prev_len + m.line.size() > static_cast<size_t>(kMemoLineLimit)) return;
  std::string joined(reinterpret_cast<const char*>(m.buffer + prev), prev_len);
  joined += m.line;
  if (!ReplaceRange(m, prev, prev_len + 2 + m.line_stored_length, joined)) {
    ReportError(crt, m, kMemoBufferFull);
    return;
  }
  m.current_line -= 1;
  m.current_pos = prev;
  m.current_column = static_cast<int>(prev_len + 1);
  LoadLine(crt, m);
}

// Del and Ctrl-T at or past the line's end join the next line to it.
void DeleteChar(Crt& crt, Memo& m) {
  if (m.read_only) return;
  if (EditAtCursor(m, LineEdit::DeleteChar) == LineEditResult::NothingRight) JoinNext(crt, m);
}

void DeleteWord(Crt& crt, Memo& m) {
  if (m.read_only) return;
  if (EditAtCursor(m, LineEdit::DeleteWord) == LineEditResult::NothingRight) JoinNext(crt, m);
}

void DeleteLine(Crt& crt, Memo& m) {
  if (m.read_only) return;
  if (m.current_pos + m.line_stored_length < EndPos(m)) {
    ReplaceRange(m, m.current_pos, m.line_stored_length + 2, "");
    LoadLine(crt, m);
  } else if (!m.line.empty()) {
    m.line.clear();
    m.modified = true;
    MarkLine(m);
  }
  m.current_column = 1;
}

void Tab(Crt& crt, Memo& m) {
  const int tab = std::max<int>(1, m.tab_size);
  const int next = std::min(((m.current_column - 1) / tab + 1) * tab + 1, kMaxColumn);
  const size_t index = static_cast<size_t>(m.current_column - 1);
  if (m.insert && !m.read_only && index < m.line.size()) {
    const size_t blanks = static_cast<size_t>(next - m.current_column);
    if (m.line.size() + blanks > static_cast<size_t>(kMemoLineLimit)) return;
    if (!Room(m, blanks)) {
      ReportError(crt, m, kMemoBufferFull);
      return;
    }
    m.line.insert(index, blanks, ' ');
    m.modified = true;
    MarkLine(m);
  }
  m.current_column = next;
}

// A line kept whole past the limit (a full text) has words the cursor
// cannot reach: one starting past column 128 counts as past the last.
void WordRight(Crt& crt, Memo& m) {
  int cursor = m.current_column - 1;
  // Past the last word: the first word of the next line; on the last line
  // the cursor goes to the line's end.
  if (EditLine(m.line, cursor, LineEdit::WordRight, Rules()) != LineEditResult::NothingRight ||
      m.current_pos + m.line_stored_length >= EndPos(m)) {
    m.current_column = cursor + 1;
    return;
  }
  StoreMemoLine(m);
  GoToLine(crt, m, m.current_line + 1, m.current_pos + MemoLineLength(m, m.current_pos) + 2);
  m.current_column = 1;
  if (!m.line.empty() && IsWordChar(static_cast<uint8_t>(m.line[0]), WordChars::NonBlank)) return;
  EditAtCursor(m, LineEdit::WordRight);
}

void WordLeft(Crt& crt, Memo& m) {
  int cursor = m.current_column - 1;
  // Before the first word: the last word of the line above; on line 1 the
  // cursor goes to column 1.
  if (EditLine(m.line, cursor, LineEdit::WordLeft, Rules()) != LineEditResult::NothingLeft ||
      m.current_line == 1) {
    m.current_column = cursor + 1;
    return;
  }
  StoreMemoLine(m);
  GoToLine(crt, m, m.current_line - 1, MemoPrevLine(m, m.current_pos));
  // From the line's end, or from column 128 on one kept whole past it.
  m.current_column = static_cast<int>(std::min<size_t>(m.line.size(), kMaxColumn)) + 1;
  EditAtCursor(m, LineEdit::WordLeft);
}

// Ctrl-B: from the cursor's line to the end of its paragraph; the cursor
// goes to the line after it.
void ReformatParagraph(Crt& crt, Memo& m) {
  if (m.read_only) return;
  StoreMemoLine(m);
  int end_line = m.current_line;
  uint32_t end_pos = m.current_pos;
  auto blank_at = [&m](uint32_t pos) {
    const uint32_t len = MemoLineLength(m, pos);
    for (uint32_t i = 0; i < len; ++i)
      if (m.buffer[pos + i] != ' ') return false;
    return true;
  };
  if (blank_at(m.current_pos)) {
    int line = m.current_line;
    uint32_t pos = m.current_pos;
    WalkDown(m, line, pos, 1);
    m.current_column = 1;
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
  const std::string_view old_text(reinterpret_cast<const char*>(m.buffer + m.current_pos),
                                  range_end - m.current_pos);
  const std::string flowed = ReformatText(old_text, m.right_margin, m.auto_indent);
  const int new_lines = LinesOf(flowed);
  const int old_lines = end_line - m.current_line + 1;
  if (m.line_count - old_lines + new_lines > m.max_lines) {
    LoadLine(crt, m);
    ReportError(crt, m, kMemoLineLimitReached);
    return;
  }
  if (flowed != old_text && !ReplaceRange(m, m.current_pos, static_cast<uint32_t>(old_text.size()), flowed)) {
    LoadLine(crt, m);
    ReportError(crt, m, kMemoBufferFull);
    return;
  }
  const uint32_t flowed_end = m.current_pos + static_cast<uint32_t>(flowed.size());
  if (flowed_end < EndPos(m)) {
    m.current_line += new_lines;
    m.current_pos = flowed_end + 2;
    m.current_column = 1;
  } else {
    int line = m.current_line;
    uint32_t pos = m.current_pos;
    WalkDown(m, line, pos, new_lines - 1);
    m.current_line = line;
    m.current_pos = pos;
    m.current_column = static_cast<int>(std::min<uint32_t>(MemoLineLength(m, pos) + 1, kMaxColumn));
  }
  LoadLine(crt, m);
  m.redraw = MemoRedraw::Window;
}

// Alt-R: the whole text in one pass; the cursor and window keep their line numbers.
void ReformatWholeText(Crt& crt, Memo& m) {
  if (m.read_only) return;
  StoreMemoLine(m);
  const std::string_view old_text(reinterpret_cast<const char*>(m.buffer), EndPos(m));
  const std::string flowed = ReformatText(old_text, m.right_margin, m.auto_indent);
  if (flowed != old_text) {
    const int new_lines = LinesOf(flowed);
    if (new_lines > m.max_lines) {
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
  const int current = std::min<int>(m.current_line, m.line_count);
  const int top = std::min(m.top_line, current);
  m.top_line = 1;
  m.top_pos = 0;
  WalkDown(m, m.top_line, m.top_pos, top - 1);
  m.current_line = m.top_line;
  m.current_pos = m.top_pos;
  WalkDown(m, m.current_line, m.current_pos, current - top);
  LoadLine(crt, m);
  m.redraw = MemoRedraw::Window;
}

void PlaceAtMouse(Crt& crt, Memo& m) {
  const int col = crt.mouse_col, row = crt.mouse_row;
  if (col < m.left || col > m.right || row < m.top || row > m.bottom) return;
  m.current_column = std::min(m.horizontal_offset + col - m.left + 1, kMaxColumn);
  if (TargetLine(m, m.top_line + row - m.top - m.current_line) == m.current_line) return;
  StoreMemoLine(m);
  int line = m.top_line;
  uint32_t pos = m.top_pos;
  WalkDown(m, line, pos, row - m.top);
  GoToLine(crt, m, line, pos);
}

}  // namespace

uint32_t MemoLineLength(const Memo& memo, uint32_t pos) {
  const uint8_t* b = memo.buffer;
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
  const uint8_t* b = memo.buffer;
  // pos - 2 holds the CR LF that ends the line before.
  for (uint32_t i = pos - 2; i >= 2; --i)
    if (b[i - 2] == '\r' && b[i - 1] == '\n') return i;
  return 0;
}

uint32_t MemoLastLine(const Memo& memo) {
  const uint8_t* b = memo.buffer;
  for (uint32_t i = EndPos(memo); i >= 2; --i)
    if (b[i - 2] == '\r' && b[i - 1] == '\n') return i;
  return 0;
}

void InitMemo(Memo& memo, const MemoOptions& options, uint16_t buffer_size, uint8_t* buffer) {
  memo.left = options.left;
  memo.top = options.top;
  memo.right = options.right;
  memo.bottom = options.bottom;
  memo.text_attr = options.text_attr;
  memo.ctrl_attr = options.ctrl_attr;
  memo.insert = options.insert;
  memo.auto_indent = options.auto_indent;
  memo.word_wrap = options.word_wrap;
  memo.tab_size = options.tab_size;
  memo.help_index = options.help_index;
  const int margin = options.right_margin == 0 ? options.right - options.left + 1 : options.right_margin;
  memo.right_margin = static_cast<uint8_t>(std::clamp(margin, 1, kMemoLineLimit));
  const int max_lines = options.max_lines;
  memo.max_lines = static_cast<int16_t>(max_lines <= 0 ? 0x7FFF : std::min(max_lines, 0x7FFF));
  memo.buffer_size = buffer_size;
  memo.buffer = buffer;
  memo.read_only = false;
  EnsureCommands(memo);
}

bool AddMemoCommand(Memo& memo, uint8_t command, int key_count, KeyCode first, KeyCode second) {
  EnsureCommands(memo);
  if (key_count < 1 || key_count > 2) return false;
  for (MemoBinding& b : memo.commands)
    if (SameSequence(b, key_count, first, second)) {
      b.command = command;
      return true;
    }
  if (memo.commands.size() >= kMemoMaxCommands) return false;
  memo.commands.push_back(MemoBinding{command, key_count, first, key_count == 2 ? second : KeyCode{0}});
  return true;
}

void EnableMemoMouse(Memo& memo) { memo.mouse = true; }

void AttachMemoText(Memo& memo, uint8_t* buffer, uint16_t buffer_size) {
  memo.buffer = buffer;
  memo.buffer_size = buffer_size;
  const void* mark = std::memchr(buffer, kEndMark, buffer_size);
  uint32_t end = mark != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(mark) - buffer)
                                 : buffer_size - 1u;
  buffer[end] = kEndMark;
  memo.text_length = static_cast<uint16_t>(end + 1);
  memo.line_count = static_cast<int16_t>(std::min(CountPairs(memo, 0, end) + 1, 0x7FFF));
  memo.top_line = memo.current_line = 1;
  memo.top_pos = memo.current_pos = 0;
  memo.current_column = 1;
  memo.horizontal_offset = 0;
  memo.modified = false;
  memo.line.clear();
  memo.line_on_arrival.clear();
  memo.line_loaded = false;
  memo.line_stored_length = 0;
  memo.redraw = MemoRedraw::Window;
}

void StoreMemoLine(Memo& memo) {
  if (!memo.line_loaded) return;
  const std::string_view trimmed = TrimRight(memo.line);
  const std::string_view stored(reinterpret_cast<const char*>(memo.buffer + memo.current_pos),
                                memo.line_stored_length);
  if (trimmed != stored) {
    // The growth was checked when it was typed, so it fits.
    ReplaceRange(memo, memo.current_pos, memo.line_stored_length, trimmed);
  }
  memo.line_loaded = false;
  memo.line_stored_length = static_cast<uint32_t>(trimmed.size());
}

std::string_view MemoText(const Memo& memo) {
  if (memo.buffer == nullptr) return {};
  return std::string_view(reinterpret_cast<const char*>(memo.buffer), memo.text_length);
}

MemoStatus MemoStatusOf(const Memo& memo) {
  MemoStatus s;
  s.line = memo.current_line;
  s.column = memo.current_column;
  s.text_length = memo.buffer != nullptr ? EffectiveLength(memo) : memo.text_length;
  s.buffer_size = memo.buffer_size;
  s.insert = memo.insert;
  s.modified = memo.modified;
  return s;
}

void DrawMemoStatus(Crt& crt, const Memo& memo, std::string_view file_name, bool short_form) {
  if (memo.status_routine) memo.status_routine(crt, MemoStatusOf(memo), file_name, short_form);
}

void BeginMemoEdit(Crt& crt, Memo& memo) {
  EnsureCommands(memo);
  memo.redraw = MemoRedraw::Window;
  if (memo.line_count > memo.max_lines) ReportError(crt, memo, kMemoLineLimitExceeded);
  if (!memo.line_loaded) LoadLine(crt, memo);
}

void RefreshMemo(Crt& crt, Memo& memo, std::string_view file_name) {
  EnsureVisible(memo);
  if (memo.redraw == MemoRedraw::Window) {
    DrawMemoWindow(crt, memo);
  } else if (memo.redraw == MemoRedraw::Line) {
    DrawMemoLine(crt, memo);
  }
  memo.redraw = MemoRedraw::None;
  GotoXY(crt, memo.left + memo.current_column - 1 - memo.horizontal_offset,
         memo.top + memo.current_line - memo.top_line);
  SetCursorShape(crt, memo.insert ? CursorShape::Thick : CursorShape::Normal);
  DrawMemoStatus(crt, memo, file_name, false);
}

uint8_t RunMemoCommand(Crt& crt, Memo& memo, uint8_t command) {
  Memo& m = memo;
  switch (command) {
    case kMemoLiteral: Literal(crt, m); break;
    case kMemoNewLine: NewLine(crt, m); break;
    case kMemoRestoreLine:
      if (!m.read_only && m.line != m.line_on_arrival) {
        m.line = m.line_on_arrival;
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
      if (m.top_line > 1) {
        WalkUp(m, m.top_line, m.top_pos, 1);
        m.redraw = MemoRedraw::Window;
        if (m.current_line > m.top_line + WindowHeight(m) - 1) MoveLines(crt, m, -1);
      }
      break;
    case kMemoScrollDown:
      if (MemoHasNextLine(m, m.top_pos)) {
        if (m.current_line == m.top_line) {
          // The cursor's line leaves the window: it is stored first, which
          // moves the text below it, so the new top is where the cursor lands.
          MoveLines(crt, m, 1);
          m.top_line = m.current_line;
          m.top_pos = m.current_pos;
        } else {
          WalkDown(m, m.top_line, m.top_pos, 1);
        }
        m.redraw = MemoRedraw::Window;
      }
      break;
    case kMemoPageUp: Page(crt, m, false); break;
    case kMemoPageDown: Page(crt, m, true); break;
    case kMemoWindowTop: MoveLines(crt, m, m.top_line - m.current_line); break;
    case kMemoWindowBottom:
      MoveLines(crt, m, m.top_line + WindowHeight(m) - 1 - m.current_line);
      break;
    case kMemoTextStart:
      GoToLine(crt, m, 1, 0);
      m.current_column = 1;
      break;
    case kMemoTextEnd:
      if (m.current_line < m.line_count) {
        StoreMemoLine(m);
        GoToLine(crt, m, m.line_count, MemoLastLine(m));
      }
      EditAtCursor(m, LineEdit::LineEnd);
      break;
    case kMemoWordLeft: WordLeft(crt, m); break;
    case kMemoWordRight: WordRight(crt, m); break;
    case kMemoDeleteLeft: DeleteLeft(crt, m); break;
    case kMemoDeleteChar: DeleteChar(crt, m); break;
    case kMemoDeleteLineEnd:
      if (!m.read_only) EditAtCursor(m, LineEdit::DeleteToEnd);
      break;
    case kMemoDeleteLine: DeleteLine(crt, m); break;
    case kMemoDeleteWord: DeleteWord(crt, m); break;
    case kMemoTab: Tab(crt, m); break;
    case kMemoToggleInsert: m.insert = !m.insert; break;
    case kMemoToggleIndent: m.auto_indent = !m.auto_indent; break;
    case kMemoToggleWrap: m.word_wrap = !m.word_wrap; break;
    case kMemoReformatParagraph: ReformatParagraph(crt, m); break;
    case kMemoReformatText: ReformatWholeText(crt, m); break;
    case kMemoHelp:
      if (m.help_routine) {
        DrawWindowNow(crt, m);
        m.help_routine(crt, m.help_index);
        m.redraw = MemoRedraw::Window;
      }
      break;
    case kMemoMouseCursor: PlaceAtMouse(crt, m); break;
    default: break;
  }
  return command == kMemoQuit || command >= kMemoFirstUserCommand ? command : 0;
}

namespace {

void PasteKey(Crt& crt, Memo& m, KeyCode key) {
  if (m.read_only) return;
  const uint8_t ch = KeyChar(key);
  m.pasting = true;
  if (ch == '\r') {
    m.paste_wrap = false;
    NewLine(crt, m);
  } else if (ch == '\t') {
    // A tab is a character of the text; it can be stored only where control
    // characters are shown apart.
    if (m.text_attr != m.ctrl_attr) TypeChar(crt, m, ch);
    else Tab(crt, m);
  } else if (ch >= 32 && ch != 127) {
    TypeChar(crt, m, ch);
  } else if (ch != 0 && ch < 32 && ch != kEndMark && m.text_attr != m.ctrl_attr) {
    // Any other control byte is a character of the text too, as Ctrl-P
    // would store it; the end mark would cut the text short.
    TypeChar(crt, m, ch);
  }
  m.pasting = false;
}

}  // namespace

uint8_t MemoKey(Crt& crt, Memo& memo, KeyCode key, bool pasted) {
  if (pasted) {
    PasteKey(crt, memo, key);
    return 0;
  }
  memo.paste_wrap = false;
  if (IsMouseKey(key) && !memo.mouse) return 0;
  const uint16_t id = KeyId(key);
  const MemoBinding* single = nullptr;
  bool prefix = false;
  for (const MemoBinding& b : memo.commands) {
    if (KeyId(b.first) != id) continue;
    if (b.key_count == 2) prefix = true;
    else single = &b;
  }
  if (prefix) {
    const KeyCode second = ReadSecondKey(crt);
    for (const MemoBinding& b : memo.commands)
      if (b.key_count == 2 && KeyId(b.first) == id && SecondKey(b.second) == second)
        return RunMemoCommand(crt, memo, b.command);
    return 0;
  }
  if (single != nullptr) return RunMemoCommand(crt, memo, single->command);
  const uint8_t ch = KeyChar(key);
  if (ch >= 32 && ch != 127) TypeChar(crt, memo, ch);
  return 0;
}

uint8_t EditMemo(Crt& crt, Memo& memo, bool read_only, const std::vector<uint8_t>& preset_commands,
                 std::string_view file_name) {
  if (memo.buffer == nullptr) return kMemoQuit;
  memo.read_only = read_only;
  BeginMemoEdit(crt, memo);
  uint8_t code = 0;
  for (uint8_t command : preset_commands) {
    code = RunMemoCommand(crt, memo, command);
    if (code != 0) break;
  }
  while (code == 0) {
    RefreshMemo(crt, memo, file_name);
    // A key source of the program's own that never pastes leaves it false.
    crt.key_pasted = false;
    const KeyCode key = ReadKey(crt);
    code = MemoKey(crt, memo, key, crt.key_pasted);
  }
  StoreMemoLine(memo);
  return code;
}

}  // namespace ui
