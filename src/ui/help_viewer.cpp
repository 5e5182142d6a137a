#include "ui/help_viewer.h"

#include <algorithm>

#include "ui/help_block_layout.h"
#include "ui/pick_list.h"
#include "ui/window.h"

namespace ui {
namespace {

using help_layout::kEnd;
using help_layout::kNewLine;
using help_layout::kNewPage;
using help_layout::kRefStart;
using help_layout::kRefText;

constexpr int kMaxNesting = 6;

constexpr uint8_t kRoleText = 0;
constexpr uint8_t kRoleRef = 4;  // 1 to 3 are the highlights

struct ShownCell {
  uint8_t ch = ' ';
  uint8_t role = kRoleText;
  int16_t ref = -1;  // the selectable reference it belongs to
};

struct RefPlace {
  uint16_t target = 0;
  int line = 0;
};

// A topic laid out in lines and pages, as far as the window can show it.
struct TopicLayout {
  uint16_t topic = 0;
  std::string name;
  std::vector<std::vector<ShownCell>> lines;
  std::vector<int> page_start;  // first line of each page
  std::vector<RefPlace> refs;
};

uint16_t Get16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

size_t NameTableAt() { return help_layout::NameTableAt(); }
size_t TopicTableAt(const HelpViewer& h) { return help_layout::TopicTableAt(h.topic_count, h.name_size); }
size_t IndexAt(const HelpViewer& h) { return help_layout::IndexAt(h.topic_count, h.name_size); }

int PageLines(const HelpViewer& h) { return h.bottom - h.top - 1; }
int LineWidth(const HelpViewer& h) { return h.width - 4; }
Rect Outer(const HelpViewer& h) { return Rect{h.left, h.top, h.left + h.width - 1, h.bottom}; }

// Reads the codes of a topic's packed text into the unpack buffer; the
// count of bytes written, or nothing when the topic has no text here.
bool UnpackInto(HelpViewer& help, uint16_t topic, size_t& length) {
  if (!help.open || topic < 1 || topic > help.topic_count) return false;
  const std::span<const uint8_t> b = help.block;
  const size_t entry = TopicTableAt(help) + size_t{topic - 1u} * help_layout::kTopicEntrySize;
  const uint16_t low = Get16(b, entry), high = Get16(b, entry + 2);
  if ((low | (uint32_t{high} << 16)) == help_layout::kNoText) return false;
  const size_t offset = low | (size_t{high} << 16);
  const size_t packed = Get16(b, entry + 4);
  if (packed == 0 || offset > b.size() || packed > b.size() - offset) return false;
  std::vector<uint8_t>& out = help.unpack_buffer;
  size_t written = 0;
  auto put = [&](uint8_t byte) {
    if (written < out.size()) out[written++] = byte;
  };
  int escape = 0;  // 1: the low half of a literal comes next, 2: its high half
  uint8_t literal_low = 0;
  for (size_t i = 0; i < packed * 2; ++i) {
    const uint8_t byte = b[offset + i / 2];
    const uint8_t code = i % 2 == 0 ? (byte & 0x0F) : static_cast<uint8_t>(byte >> 4);
    if (escape == 1) {
      literal_low = code;
      escape = 2;
    } else if (escape == 2) {
      put(static_cast<uint8_t>(literal_low | (code << 4)));
      escape = 0;
    } else if (code == help_layout::kEscapeCode) {
      escape = 1;
    } else {
      put(help.char_table[code]);
    }
  }
  // An escape cut off by the end of the text gives nothing.
  length = written;
  return true;
}

// The unpacked text laid out for the window: pages of PageLines lines, each
// line cut to LineWidth characters; at most kHelpMaxPages pages and
// kHelpMaxRefs selectable references.
void LayOut(const HelpViewer& help, std::span<const uint8_t> text, TopicLayout& layout) {
  layout.lines.assign(1, {});
  layout.page_start.assign(1, 0);
  layout.refs.clear();
  const int page_lines = std::max(PageLines(help), 1);
  const int width = LineWidth(help);
  std::array<uint8_t, kMaxNesting> nesting{};
  int depth = 0;
  int lines_on_page = 1;
  int col = 0;
  bool ref_announced = false, in_ref = false;
  int16_t ref = -1;
  auto new_page = [&]() {
    if (static_cast<int>(layout.page_start.size()) >= kHelpMaxPages) return false;
    layout.page_start.push_back(static_cast<int>(layout.lines.size()));
    layout.lines.emplace_back();
    lines_on_page = 1;
    col = 0;
    return true;
  };
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = text[i++];
    if (b == kEnd) break;
    if (b >= 1 && b <= 3) {
      if (depth > 0 && nesting[static_cast<size_t>(depth - 1)] == b) --depth;
      else if (depth < kMaxNesting) nesting[static_cast<size_t>(depth++)] = b;
    } else if (b == kRefStart) {
      if (text.size() - i < 2) break;
      const uint16_t target = static_cast<uint16_t>(text[i] | (text[i + 1] << 8));
      i += 2;
      ref = -1;
      if (static_cast<int>(layout.refs.size()) < kHelpMaxRefs) {
        ref = static_cast<int16_t>(layout.refs.size());
        layout.refs.push_back(RefPlace{target, static_cast<int>(layout.lines.size()) - 1});
      }
      ref_announced = true;
      in_ref = false;
    } else if (b == kRefText) {
      if (in_ref) {
        in_ref = false;
        ref = -1;
      } else if (ref_announced) {
        in_ref = true;
        ref_announced = false;
      }
    } else if (b == kNewPage) {
      if (!new_page()) break;
    } else if (b == kNewLine) {
      if (lines_on_page >= page_lines) {
        if (!new_page()) break;
      } else {
        layout.lines.emplace_back();
        ++lines_on_page;
        col = 0;
      }
    } else {
      if (col < width) {
        ShownCell cell{b, kRoleText, -1};
        if (in_ref) {
          cell.role = kRoleRef;
          cell.ref = ref;
        } else if (depth > 0) {
          cell.role = nesting[static_cast<size_t>(depth - 1)];
        }
        layout.lines.back().push_back(cell);
      }
      ++col;
    }
  }
}

bool LoadTopic(HelpViewer& help, uint16_t topic, TopicLayout& layout) {
  size_t length = 0;
  if (!UnpackInto(help, topic, length)) return false;
  if (length == 0 || help.unpack_buffer[0] == kEnd) return false;
  layout.topic = topic;
  layout.name = HelpTopicNameOf(help, topic);
  LayOut(help, std::span<const uint8_t>(help.unpack_buffer.data(), length), layout);
  return true;
}

int PageCount(const TopicLayout& t) { return static_cast<int>(t.page_start.size()); }
int PageEnd(const TopicLayout& t, int page) {
  return page + 1 < PageCount(t) ? t.page_start[static_cast<size_t>(page + 1)] : static_cast<int>(t.lines.size());
}
int PageOfLine(const TopicLayout& t, int line) {
  int page = 0;
  while (page + 1 < PageCount(t) && t.page_start[static_cast<size_t>(page + 1)] <= line) ++page;
  return page;
}

// One help window's state while it runs.
struct Session {
  TopicLayout layout;
  int page = 0;
  int selected = -1;
};

int FirstRefOnPage(const TopicLayout& t, int page) {
  const int first = t.page_start[static_cast<size_t>(page)], end = PageEnd(t, page);
  for (size_t r = 0; r < t.refs.size(); ++r)
    if (t.refs[r].line >= first && t.refs[r].line < end) return static_cast<int>(r);
  return -1;
}

void GoToPage(Session& s, int page) {
  page = std::clamp(page, 0, PageCount(s.layout) - 1);
  if (page == s.page) return;
  s.page = page;
  s.selected = FirstRefOnPage(s.layout, page);
}

void Select(Session& s, int ref) {
  if (ref < 0 || ref >= static_cast<int>(s.layout.refs.size())) return;
  s.selected = ref;
  s.page = PageOfLine(s.layout, s.layout.refs[static_cast<size_t>(ref)].line);
}

// The first reference on the nearest line before (step -1) or after (+1)
// the selected one, or the current page when nothing is selected.
void SelectByLine(Session& s, int step) {
  const TopicLayout& t = s.layout;
  int from;
  if (s.selected >= 0) from = t.refs[static_cast<size_t>(s.selected)].line;
  else from = step < 0 ? t.page_start[static_cast<size_t>(s.page)] : PageEnd(t, s.page) - 1;
  int best = -1;
  for (size_t r = 0; r < t.refs.size(); ++r) {
    const int line = t.refs[r].line;
    if (step < 0 ? line >= from : line <= from) continue;
    if (best < 0 || (step < 0 ? line > t.refs[static_cast<size_t>(best)].line
                              : line < t.refs[static_cast<size_t>(best)].line))
      best = static_cast<int>(r);
  }
  Select(s, best);
}

void SelectByOrder(Session& s, int step) {
  const TopicLayout& t = s.layout;
  const int count = static_cast<int>(t.refs.size());
  if (s.selected >= 0) {
    Select(s, s.selected + step);
    return;
  }
  // Nothing selected: this page has no references; take the nearest beyond it.
  const int first = t.page_start[static_cast<size_t>(s.page)];
  int pick = -1;
  for (int r = 0; r < count; ++r) {
    const int line = t.refs[static_cast<size_t>(r)].line;
    if (step > 0 && line >= first && pick < 0) pick = r;
    if (step < 0 && line < first) pick = r;
  }
  Select(s, pick);
}

uint8_t CellAttr(const HelpViewer& help, const Session& s, const ShownCell& cell) {
  if (cell.role == kRoleRef) return cell.ref >= 0 && cell.ref == s.selected ? help.colors[3] : help.colors[4];
  if (cell.role >= 1 && cell.role <= 3) return help.colors[4u + cell.role];
  return help.colors[1];
}

constexpr std::string_view kPgUpMark = "PgUp";
constexpr std::string_view kPgDnMark = "PgDn";

// The columns of a page mark on the bottom edge. A mark stays between the
// corners, cut at the right one, and PgDn starts after PgUp when both are
// shown, so that in a narrow window neither leaves the frame nor covers the
// other; from > to when no column is left for it.
struct MarkSpan {
  int from = 0, to = -1;
};

MarkSpan SpanFrom(const Rect& outer, int from, std::string_view mark) {
  from = std::max(from, outer.left + 1);
  return MarkSpan{from, std::min(from + static_cast<int>(mark.size()) - 1, outer.right - 1)};
}
MarkSpan PgUpSpan(const Rect& outer) { return SpanFrom(outer, outer.left + 2, kPgUpMark); }
MarkSpan PgDnSpan(const Rect& outer, bool pgup_shown) {
  int from = outer.right - 1 - static_cast<int>(kPgDnMark.size());
  if (pgup_shown) from = std::max(from, PgUpSpan(outer).to + 1);
  return SpanFrom(outer, from, kPgDnMark);
}

void DrawMark(Crt& crt, const HelpViewer& help, const MarkSpan& span, std::string_view mark) {
  if (span.from > span.to) return;
  FastWrite(crt, mark.substr(0, static_cast<size_t>(span.to - span.from + 1)), help.bottom, span.from, help.colors[0]);
}

void Draw(Crt& crt, const HelpViewer& help, const Session& s) {
  const Rect outer = Outer(help);
  const Rect inside{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
  FillRect(crt, inside, ' ', help.colors[1]);
  DrawFrame(crt, outer, kStandardFrame, help.colors[0], " " + s.layout.name + " ", help.colors[2]);
  const int first = s.layout.page_start[static_cast<size_t>(s.page)];
  const int end = PageEnd(s.layout, s.page);
  for (int line = first; line < end; ++line) {
    const std::vector<ShownCell>& cells = s.layout.lines[static_cast<size_t>(line)];
    const int row = inside.top + line - first;
    for (size_t c = 0; c < cells.size(); ++c) {
      Cell& cell = crt.screen.At(inside.left + 1 + static_cast<int>(c), row);
      cell = Cell{cells[c].ch, CellAttr(help, s, cells[c])};
    }
  }
  const bool up = s.page > 0;
  if (up) DrawMark(crt, help, PgUpSpan(outer), kPgUpMark);
  if (s.page + 1 < PageCount(s.layout)) DrawMark(crt, help, PgDnSpan(outer, up), kPgDnMark);
}

void Remember(HelpViewer& help, const Session& s) {
  if (static_cast<int>(help.history.size()) >= kHelpHistoryMax) help.history.erase(help.history.begin());
  help.history.push_back(HelpPlace{s.layout.topic, s.page, s.selected});
}

// Shows another topic from its first page; the one left goes to the history.
void Follow(HelpViewer& help, Session& s, uint16_t topic) {
  TopicLayout next;
  if (!LoadTopic(help, topic, next)) return;
  Remember(help, s);
  s.layout = std::move(next);
  s.page = 0;
  s.selected = FirstRefOnPage(s.layout, 0);
}

void GoBack(HelpViewer& help, Session& s) {
  while (!help.history.empty()) {
    const HelpPlace place = help.history.back();
    help.history.pop_back();
    TopicLayout earlier;
    if (!LoadTopic(help, place.topic, earlier)) continue;
    s.layout = std::move(earlier);
    s.page = std::clamp(place.page, 0, PageCount(s.layout) - 1);
    s.selected = FirstRefOnPage(s.layout, s.page);
    if (place.selected >= 0 && place.selected < static_cast<int>(s.layout.refs.size()) &&
        PageOfLine(s.layout, s.layout.refs[static_cast<size_t>(place.selected)].line) == s.page)
      s.selected = place.selected;
    return;
  }
}

enum class IndexResult : uint8_t { Stay, Leave };

IndexResult ShowIndex(Crt& crt, HelpViewer& help, Session& s) {
  std::vector<uint16_t> entries;
  const size_t at = IndexAt(help);
  size_t longest = 0;
  for (size_t i = 0; i < help.index_count; ++i) {
    const uint16_t topic = Get16(help.block, at + i * 2);
    if (topic < 1 || topic > help.topic_count) continue;
    entries.push_back(topic);
    longest = std::max(longest, HelpTopicNameOf(help, topic).size());
  }
  if (entries.empty()) return IndexResult::Stay;
  auto text = [&help, &entries](uint16_t entry) {
    if (entry < 1 || entry > entries.size()) return std::string();
    return " " + HelpTopicNameOf(help, entries[entry - 1u]);
  };
  static const std::string kTitle = " Topics ";
  const int width = std::max(static_cast<int>(longest) + 4, static_cast<int>(kTitle.size()) + 2);
  const Rect rect{help.left, help.top, std::min(help.left + width - 1, kScreenCols), help.bottom};
  const PickColorSet colors = {help.colors[1], help.colors[0], help.colors[2],
                               help.colors[3], help.colors[4], help.colors[3]};
  PickOptions options;
  options.entries_across = 1;
  uint16_t choice = 1;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == s.layout.topic) choice = static_cast<uint16_t>(i + 1);
  PickExit exit = PickExit::None;
  if (!PickList(crt, options, text, &help, static_cast<uint16_t>(entries.size()), rect, true, colors, kTitle, choice,
                exit))
    return IndexResult::Stay;
  if (exit == PickExit::Escaped) return IndexResult::Leave;
  if (exit == PickExit::Chosen && choice >= 1 && choice <= entries.size()) Follow(help, s, entries[choice - 1u]);
  return IndexResult::Stay;
}

// A left click: a page mark pages, a reference is selected and followed.
void Click(HelpViewer& help, Session& s, int col, int row) {
  const Rect outer = Outer(help);
  auto on_mark = [&](const MarkSpan& span) { return row == outer.bottom && col >= span.from && col <= span.to; };
  const bool up = s.page > 0;
  if (up && on_mark(PgUpSpan(outer))) {
    GoToPage(s, s.page - 1);
    return;
  }
  if (s.page + 1 < PageCount(s.layout) && on_mark(PgDnSpan(outer, up))) {
    GoToPage(s, s.page + 1);
    return;
  }
  const int line = s.layout.page_start[static_cast<size_t>(s.page)] + row - (outer.top + 1);
  const int cell = col - (outer.left + 2);
  if (row <= outer.top || row >= outer.bottom || line >= PageEnd(s.layout, s.page) || cell < 0) return;
  const std::vector<ShownCell>& cells = s.layout.lines[static_cast<size_t>(line)];
  if (cell >= static_cast<int>(cells.size()) || cells[static_cast<size_t>(cell)].ref < 0) return;
  s.selected = cells[static_cast<size_t>(cell)].ref;
  Follow(help, s, s.layout.refs[static_cast<size_t>(s.selected)].target);
}

}  // namespace

int OpenHelpBlock(HelpViewer& help, std::span<const uint8_t> block, int left, int top, int bottom,
                  const HelpColorSet& colors) {
  CloseHelpBlock(help);
  if (block.size() < help_layout::kHeaderSize ||
      !std::equal(block.begin(), block.begin() + help_layout::kMagicSize, help_layout::kMagic))
    return kHelpOpenBadId;
  const uint16_t topic_count = Get16(block, help_layout::kTopicCountAt);
  const uint16_t unpack_size = Get16(block, help_layout::kUnpackSizeAt);
  const uint16_t index_count = Get16(block, help_layout::kIndexCountAt);
  const uint8_t name_size = block[help_layout::kNameSizeAt];
  const uint8_t width = block[help_layout::kWidthAt];
  const size_t tables_end = help_layout::TextsAt(topic_count, name_size, index_count);
  if (tables_end > block.size()) return kHelpOpenTruncated;
  // A name entry needs its length byte; a line needs at least one column.
  if (name_size < 1 || width < 5 || left < 1 || left + width - 1 > kScreenCols || top < 1 ||
      bottom > kScreenRows || bottom - top < 2)
    return kHelpOpenBadLayout;
  help.block = block;
  help.left = left;
  help.top = top;
  help.bottom = bottom;
  help.colors = colors;
  help.topic_count = topic_count;
  help.index_count = index_count;
  help.name_size = name_size;
  help.width = width;
  std::copy_n(block.begin() + help_layout::kCharTableAt, help.char_table.size(), help.char_table.begin());
  help.unpack_buffer.assign(unpack_size, 0);
  help.history.clear();
  help.open = true;
  return kHelpOpenOk;
}

void CloseHelpBlock(HelpViewer& help) {
  help.open = false;
  help.block = {};
  help.unpack_buffer.clear();
  help.unpack_buffer.shrink_to_fit();
  help.history.clear();
}

std::string HelpTopicNameOf(const HelpViewer& help, uint16_t topic) {
  if (!help.open || topic < 1 || topic > help.topic_count) return {};
  const size_t at = NameTableAt() + size_t{topic - 1u} * help.name_size;
  const size_t length = std::min<size_t>(help.block[at], help.name_size - 1u);
  return std::string(reinterpret_cast<const char*>(help.block.data() + at + 1), length);
}

bool UnpackHelpTopic(HelpViewer& help, uint16_t topic, std::vector<uint8_t>& text) {
  size_t length = 0;
  if (!UnpackInto(help, topic, length)) return false;
  // The end byte, not a zero half of a reference's topic number.
  size_t end = 0;
  while (end < length && help.unpack_buffer[end] != kEnd)
    end += help.unpack_buffer[end] == kRefStart ? std::min<size_t>(3, length - end) : 1;
  text.assign(help.unpack_buffer.begin(), help.unpack_buffer.begin() + static_cast<std::ptrdiff_t>(end));
  return true;
}

bool ShowHelp(Crt& crt, HelpViewer& help, uint16_t topic) {
  Session s;
  if (!LoadTopic(help, topic, s.layout)) return false;
  Window window;
  if (!MakeWindow(window, Outer(help), {.window_attr = help.colors[1], .frame_attr = help.colors[0], .header_attr = help.colors[2]}))
    return false;
  if (!DisplayWindow(crt, window)) return false;
  s.selected = FirstRefOnPage(s.layout, 0);
  bool leave = false;
  while (!leave) {
    Draw(crt, help, s);
    const KeyCode key = ReadKey(crt);
    const uint8_t ch = KeyChar(key);
    if (key == kKeyEsc || key == kMouseRight) {
      leave = true;
    } else if (key == kKeyF1 || key == kMouseBoth) {
      leave = ShowIndex(crt, help, s) == IndexResult::Leave;
    } else if (key == kKeyAltF1) {
      GoBack(help, s);
    } else if (key == kKeyPgUp || ch == kCtrlR) {
      GoToPage(s, s.page - 1);
    } else if (key == kKeyPgDn || ch == kCtrlC) {
      GoToPage(s, s.page + 1);
    } else if (key == kKeyHome) {
      GoToPage(s, 0);
    } else if (key == kKeyEnd) {
      GoToPage(s, PageCount(s.layout) - 1);
    } else if (ch == kCtrlQ) {
      const KeyCode second = ReadSecondKey(crt);
      if (second == kCtrlR) GoToPage(s, 0);
      else if (second == kCtrlC) GoToPage(s, PageCount(s.layout) - 1);
    } else if (key == kKeyUp || ch == kCtrlE || ch == kCtrlW) {
      SelectByLine(s, -1);
    } else if (key == kKeyDown || ch == kCtrlX || ch == kCtrlZ) {
      SelectByLine(s, +1);
    } else if (key == kKeyLeft || ch == kCtrlS) {
      SelectByOrder(s, -1);
    } else if (key == kKeyRight || ch == kCtrlD) {
      SelectByOrder(s, +1);
    } else if (ch == kEnterChar) {
      if (s.selected >= 0) Follow(help, s, s.layout.refs[static_cast<size_t>(s.selected)].target);
    } else if (key == kMouseLeft) {
      Click(help, s, crt.mouse_col, crt.mouse_row);
    }
  }
  // The topic left is where Alt-F1 returns to next time.
  Remember(help, s);
  EraseTopWindow(crt);
  DisposeWindow(window);
  return true;
}

}  // namespace ui
