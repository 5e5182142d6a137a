/*
 * Displays topics of a packed help block in a window and lets the user page through them, follow
 * cross-references, go back and pick from an index. OpenHelpBlock must succeed first; it checks
 * the header and tables and keeps a view of the block, so the caller's bytes have to stay in place
 * until CloseHelpBlock. A topic passes from the packed bytes into the shared unpack buffer, which
 * each load overwrites, and from there into a layout of lines, pages and references that owns its
 * data. ShowHelp then loops: it draws the session, reads a key and changes page, selection or
 * topic. The history lives in the viewer, not in the session, so it carries over from one ShowHelp
 * call to the next.
 */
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
  uint8_t Ch = ' ';
  uint8_t Role = kRoleText;
  // It stays -1 for plain text and also for a reference past the limit, which is coloured as a
  // reference but cannot be selected.
  int16_t Ref = -1;  // the selectable reference it belongs to
};

struct RefPlace {
  uint16_t Target = 0;
  // Counted through the whole topic, not within its page.
  int Line = 0;
};

// A topic laid out in lines and pages, as far as the window can show it.
struct TopicLayout {
  uint16_t Topic = 0;
  std::string Name;
  std::vector<std::vector<ShownCell>> Lines;
  // Ascending and starting with 0. Once laid out, a topic has at least one page and each page at
  // least one line, which the page arithmetic below relies on.
  std::vector<int> PageStart;  // first line of each page
  std::vector<RefPlace> Refs;
};

// Makes no range check, so the caller must know that both bytes exist. The bytes 34 12 (hex) give
// 0x1234.
uint16_t Get16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

size_t TopicTableAt(const HelpViewer& h) { return help_layout::TopicTableAt(h.TopicCount, h.NameSize); }
size_t IndexAt(const HelpViewer& h) { return help_layout::IndexAt(h.TopicCount, h.NameSize); }

// The rows between the two frame edges: Top 3 and Bottom 20 leave 16.
int PageLines(const HelpViewer& h) { return h.Bottom - h.Top - 1; }
// Takes off both frame edges and a blank column inside each: a Width of 40 leaves 36 characters,
// starting at column Left + 2.
int LineWidth(const HelpViewer& h) { return h.Width - 4; }
Rect Outer(const HelpViewer& h) { return Rect{h.Left, h.Top, h.Left + h.Width - 1, h.Bottom}; }

// Reads the codes of a topic's packed text into the unpack buffer; the
// count of bytes written, or nothing when the topic has no text here.
bool UnpackInto(HelpViewer& help, uint16_t topic, size_t& length) {
  if (!help.Open || topic < 1 || topic > help.TopicCount) return false;
  const std::span<const uint8_t> b = help.Block;
  // The table entry can be read without a range check because OpenHelpBlock has verified that all
  // the tables lie inside the block.
  const size_t entry = TopicTableAt(help) + size_t{topic - 1u} * help_layout::kTopicEntrySize;
  const uint16_t low = Get16(b, entry), high = Get16(b, entry + 2);
  if ((low | (uint32_t{high} << 16)) == help_layout::kNoText) return false;
  const size_t offset = low | (size_t{high} << 16);
  const size_t packed = Get16(b, entry + 4);
  // The offset is tested first so that the subtraction cannot wrap around, and the length is
  // compared with what remains rather than added to the offset.
  if (packed == 0 || offset > b.size() || packed > b.size() - offset) return false;
  std::vector<uint8_t>& out = help.UnpackBuffer;
  size_t written = 0;
  auto put = [&](uint8_t byte) {
    // Bytes beyond the size the header announced are dropped, so length never exceeds the buffer.
    if (written < out.size()) out[written++] = byte;
  };
  int escape = 0;  // 1: the low half of a literal comes next, 2: its high half
  uint8_t literal_low = 0;
  for (size_t i = 0; i < packed * 2; ++i) {
    const uint8_t byte = b[offset + i / 2];
    // The low half comes first. The bytes 2F 54 (hex) give the codes 15, 2, 4, 5: an escape, the
    // literal's low half 2 and high half 4, which make 0x42, then the table's byte 5.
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
      put(help.CharTable[code]);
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
  // Starting with one empty line on one page keeps the page functions valid even for a text that
  // shows nothing.
  layout.Lines.assign(1, {});
  layout.PageStart.assign(1, 0);
  layout.Refs.clear();
  const int page_lines = std::max(PageLines(help), 1);
  const int width = LineWidth(help);
  std::array<uint8_t, kMaxNesting> nesting{};
  int depth = 0;
  int lines_on_page = 1;
  int col = 0;
  bool ref_announced = false, in_ref = false;
  int16_t ref = -1;
  // Returns false at the page limit. The callers then end the layout, so the rest of the text is
  // not shown.
  auto new_page = [&]() {
    if (static_cast<int>(layout.PageStart.size()) >= kHelpMaxPages) return false;
    layout.PageStart.push_back(static_cast<int>(layout.Lines.size()));
    layout.Lines.emplace_back();
    lines_on_page = 1;
    col = 0;
    return true;
  };
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = text[i++];
    if (b == kEnd) break;
    if (b >= 1 && b <= 3) {
      // A highlight byte switches off only the innermost highlight; otherwise it opens another
      // level. The sequence 1 2 2 1 ends with none on, while 1 2 1 leaves three levels open. With
      // all levels in use, a byte that does not match the innermost one is ignored.
      if (depth > 0 && nesting[static_cast<size_t>(depth - 1)] == b) --depth;
      else if (depth < kMaxNesting) nesting[static_cast<size_t>(depth++)] = b;
    } else if (b == kRefStart) {
      if (text.size() - i < 2) break;
      const uint16_t target = static_cast<uint16_t>(text[i] | (text[i + 1] << 8));
      // The topic number is skipped as a unit, since one of its halves may equal a control byte:
      // target 5 is stored as 05 00, and the 00 must not end the text.
      i += 2;
      ref = -1;
      // Past the limit ref stays -1, so the text still appears in the reference colour but nothing
      // can select it.
      if (static_cast<int>(layout.Refs.size()) < kHelpMaxRefs) {
        ref = static_cast<int16_t>(layout.Refs.size());
        layout.Refs.push_back(RefPlace{target, static_cast<int>(layout.Lines.size()) - 1});
      }
      ref_announced = true;
      in_ref = false;
    } else if (b == kRefText) {
      // The same byte opens and closes the shown text. It opens only after a kRefStart has
      // announced a reference; a stray one is ignored.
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
      // A line end on the last row of a page opens the next page instead of adding a line, so a
      // page never holds more lines than the window has rows.
      if (lines_on_page >= page_lines) {
        if (!new_page()) break;
      } else {
        layout.Lines.emplace_back();
        ++lines_on_page;
        col = 0;
      }
    } else {
      if (col < width) {
        ShownCell cell{b, kRoleText, -1};
        if (in_ref) {
          cell.Role = kRoleRef;
          cell.Ref = ref;
        } else if (depth > 0) {
          cell.Role = nesting[static_cast<size_t>(depth - 1)];
        }
        layout.Lines.back().push_back(cell);
      }
      ++col;
    }
  }
}

// On failure the layout is left untouched. A topic whose text is empty or begins with the end byte
// counts as not loadable, which keeps blank windows from opening.
bool LoadTopic(HelpViewer& help, uint16_t topic, TopicLayout& layout) {
  size_t length = 0;
  if (!UnpackInto(help, topic, length)) return false;
  if (length == 0 || help.UnpackBuffer[0] == kEnd) return false;
  layout.Topic = topic;
  layout.Name = HelpTopicNameOf(help, topic);
  LayOut(help, std::span<const uint8_t>(help.UnpackBuffer.data(), length), layout);
  return true;
}

int PageCount(const TopicLayout& t) { return static_cast<int>(t.PageStart.size()); }
// One past the page's last line, so the last page ends at the line count.
int PageEnd(const TopicLayout& t, int page) {
  return page + 1 < PageCount(t) ? t.PageStart[static_cast<size_t>(page + 1)] : static_cast<int>(t.Lines.size());
}
int PageOfLine(const TopicLayout& t, int line) {
  int page = 0;
  while (page + 1 < PageCount(t) && t.PageStart[static_cast<size_t>(page + 1)] <= line) ++page;
  return page;
}

// One help window's state while it runs.
struct Session {
  TopicLayout Layout;
  int Page = 0;
  // Index into Layout.Refs, or -1 when nothing is selected.
  int Selected = -1;
};

// The first page whose first line starts with lead; 0 when none does.
int PageLeadingWith(const TopicLayout& t, std::string_view lead) {
  if (lead.empty()) return 0;
  for (int page = 0; page < PageCount(t); ++page) {
    const std::vector<ShownCell>& line = t.Lines[static_cast<size_t>(t.PageStart[static_cast<size_t>(page)])];
    // The comparison runs over the length of lead, so a shorter line would be read past its end.
    if (line.size() < lead.size()) continue;
    if (std::equal(lead.begin(), lead.end(), line.begin(),
                   [](char ch, const ShownCell& cell) { return static_cast<uint8_t>(ch) == cell.Ch; }))
      return page;
  }
  return 0;
}

// References are stored in text order, so the first hit is the topmost on the page and the
// leftmost on its line.
int FirstRefOnPage(const TopicLayout& t, int page) {
  const int first = t.PageStart[static_cast<size_t>(page)], end = PageEnd(t, page);
  for (size_t r = 0; r < t.Refs.size(); ++r)
    if (t.Refs[r].Line >= first && t.Refs[r].Line < end) return static_cast<int>(r);
  return -1;
}

void GoToPage(Session& s, int page) {
  page = std::clamp(page, 0, PageCount(s.Layout) - 1);
  // Staying on the page keeps the selection; without this test Home on the first page would throw
  // it back to the first reference.
  if (page == s.Page) return;
  s.Page = page;
  s.Selected = FirstRefOnPage(s.Layout, page);
}

void Select(Session& s, int ref) {
  // The searches below pass -1 when they find nothing, which leaves page and selection as they
  // are.
  if (ref < 0 || ref >= static_cast<int>(s.Layout.Refs.size())) return;
  s.Selected = ref;
  s.Page = PageOfLine(s.Layout, s.Layout.Refs[static_cast<size_t>(ref)].Line);
}

// The first reference on the nearest line before (step -1) or after (+1)
// the selected one, or the current page when nothing is selected.
void SelectByLine(Session& s, int step) {
  const TopicLayout& t = s.Layout;
  int from;
  // With nothing selected the search starts from the page's own edge: upward from its first line,
  // downward from its last, so it looks only beyond this page.
  if (s.Selected >= 0) from = t.Refs[static_cast<size_t>(s.Selected)].Line;
  else from = step < 0 ? t.PageStart[static_cast<size_t>(s.Page)] : PageEnd(t, s.Page) - 1;
  int best = -1;
  for (size_t r = 0; r < t.Refs.size(); ++r) {
    const int line = t.Refs[r].Line;
    if (step < 0 ? line >= from : line <= from) continue;
    if (best < 0 ||
        (step < 0 ? line > t.Refs[static_cast<size_t>(best)].Line : line < t.Refs[static_cast<size_t>(best)].Line))
      best = static_cast<int>(r);
  }
  Select(s, best);
}

void SelectByOrder(Session& s, int step) {
  const TopicLayout& t = s.Layout;
  const int count = static_cast<int>(t.Refs.size());
  if (s.Selected >= 0) {
    Select(s, s.Selected + step);
    return;
  }
  // Nothing selected: this page has no references; take the nearest beyond it.
  const int first = t.PageStart[static_cast<size_t>(s.Page)];
  int pick = -1;
  for (int r = 0; r < count; ++r) {
    const int line = t.Refs[static_cast<size_t>(r)].Line;
    // Forward keeps the first match, while backward overwrites pick until the last reference
    // before the page remains. Both depend on the references being in line order.
    if (step > 0 && line >= first && pick < 0) pick = r;
    if (step < 0 && line < first) pick = r;
  }
  Select(s, pick);
}

uint8_t CellAttr(const HelpViewer& help, const Session& s, const ShownCell& cell) {
  // All cells of one reference carry the same index, so its whole text changes colour together
  // when it is selected.
  if (cell.Role == kRoleRef) return cell.Ref >= 0 && cell.Ref == s.Selected ? help.Colors[3] : help.Colors[4];
  // Highlights 1 to 3 use colours 5 to 7.
  if (cell.Role >= 1 && cell.Role <= 3) return help.Colors[4u + cell.Role];
  return help.Colors[1];
}

constexpr std::string_view kPgUpMark = "PgUp";
constexpr std::string_view kPgDnMark = "PgDn";

// The columns of a page mark on the bottom edge. A mark stays between the
// corners, cut at the right one, and PgDn starts after PgUp when both are
// shown, so that in a narrow window neither leaves the frame nor covers the
// other; from > to when no column is left for it.
struct MarkSpan {
  int From = 0, To = -1;
};

// For a frame from column 1 to 40, PgUp takes 3 to 6 and PgDn 35 to 38. For one from 1 to 5, PgUp
// is cut to columns 3 and 4, and PgDn gets from 5 to 4, which means no room.
MarkSpan SpanFrom(const Rect& outer, int from, std::string_view mark) {
  from = std::max(from, outer.Left + 1);
  return MarkSpan{from, std::min(from + static_cast<int>(mark.size()) - 1, outer.Right - 1)};
}
MarkSpan PgUpSpan(const Rect& outer) { return SpanFrom(outer, outer.Left + 2, kPgUpMark); }
MarkSpan PgDnSpan(const Rect& outer, bool pgup_shown) {
  int from = outer.Right - 1 - static_cast<int>(kPgDnMark.size());
  if (pgup_shown) from = std::max(from, PgUpSpan(outer).To + 1);
  return SpanFrom(outer, from, kPgDnMark);
}

void DrawMark(Crt& crt, const HelpViewer& help, const MarkSpan& span, std::string_view mark) {
  if (span.From > span.To) return;
  FastWrite(crt, mark.substr(0, static_cast<size_t>(span.To - span.From + 1)), help.Bottom, span.From, help.Colors[0]);
}

// The order matters: the fill clears the previous page, and the page marks come last because they
// overwrite the frame's bottom edge.
void Draw(Crt& crt, const HelpViewer& help, const Session& s) {
  const Rect outer = Outer(help);
  const Rect inside{outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1};
  FillRect(crt, inside, ' ', help.Colors[1]);
  DrawFrame(crt, outer, kStandardFrame, help.Colors[0], " " + s.Layout.Name + " ", help.Colors[2]);
  const int first = s.Layout.PageStart[static_cast<size_t>(s.Page)];
  const int end = PageEnd(s.Layout, s.Page);
  for (int line = first; line < end; ++line) {
    const std::vector<ShownCell>& cells = s.Layout.Lines[static_cast<size_t>(line)];
    const int row = inside.Top + line - first;
    for (size_t c = 0; c < cells.size(); ++c) {
      // Needs no clipping, as the layout has already cut lines to the width and pages to the
      // height of the window.
      Cell& cell = crt.Screen.At(inside.Left + 1 + static_cast<int>(c), row);
      cell = Cell{cells[c].Ch, CellAttr(help, s, cells[c])};
    }
  }
  const bool up = s.Page > 0;
  if (up) DrawMark(crt, help, PgUpSpan(outer), kPgUpMark);
  if (s.Page + 1 < PageCount(s.Layout)) DrawMark(crt, help, PgDnSpan(outer, up), kPgDnMark);
}

// At the limit the oldest place is dropped to make room for the new one.
void Remember(HelpViewer& help, const Session& s) {
  if (static_cast<int>(help.History.size()) >= kHelpHistoryMax) help.History.erase(help.History.begin());
  help.History.push_back(HelpPlace{s.Layout.Topic, s.Page, s.Selected});
}

// Shows another topic from its first page; the one left goes to the history.
void Follow(HelpViewer& help, Session& s, uint16_t topic) {
  // Loaded into a separate layout first, so a target without text leaves the window and the
  // history unchanged.
  TopicLayout next;
  if (!LoadTopic(help, topic, next)) return;
  Remember(help, s);
  s.Layout = std::move(next);
  s.Page = 0;
  s.Selected = FirstRefOnPage(s.Layout, 0);
}

void GoBack(HelpViewer& help, Session& s) {
  while (!help.History.empty()) {
    const HelpPlace place = help.History.back();
    help.History.pop_back();
    TopicLayout earlier;
    // A place whose topic no longer loads is discarded and the next older one tried; if none
    // loads, the current topic stays.
    if (!LoadTopic(help, place.Topic, earlier)) continue;
    s.Layout = std::move(earlier);
    s.Page = std::clamp(place.Page, 0, PageCount(s.Layout) - 1);
    s.Selected = FirstRefOnPage(s.Layout, s.Page);
    // The remembered reference is selected again only if it lies on the restored page; otherwise
    // the page's first one stays selected.
    if (place.Selected >= 0 && place.Selected < static_cast<int>(s.Layout.Refs.size()) &&
        PageOfLine(s.Layout, s.Layout.Refs[static_cast<size_t>(place.Selected)].Line) == s.Page)
      s.Selected = place.Selected;
    return;
  }
}

// Leave closes the help window as well, not just the index.
enum class IndexResult : uint8_t { Stay, Leave };

IndexResult ShowIndex(Crt& crt, HelpViewer& help, Session& s) {
  std::vector<uint16_t> entries;
  const size_t at = IndexAt(help);
  size_t longest = 0;
  for (size_t i = 0; i < help.IndexCount; ++i) {
    const uint16_t topic = Get16(help.Block, at + i * help_layout::kIndexEntrySize);
    // Skipping invalid topic numbers means a row in the list is a position in entries, not in the
    // block's index, so choices must be translated through entries.
    if (topic < 1 || topic > help.TopicCount) continue;
    entries.push_back(topic);
    longest = std::max(longest, HelpTopicNameOf(help, topic).size());
  }
  if (entries.empty()) return IndexResult::Stay;
  auto text = [&help, &entries](uint16_t entry) {
    // The list counts its entries from 1, and 0 or a number past the end gives an empty text.
    if (entry < 1 || entry > entries.size()) return std::string();
    return " " + HelpTopicNameOf(help, entries[entry - 1u]);
  };
  static const std::string kTitle = " Topics ";
  // With a longest name of 12 the list is 16 columns wide; the title, 8 characters with its
  // blanks, sets a minimum of 10. The right edge is then held to the screen.
  const int width = std::max(static_cast<int>(longest) + 4, static_cast<int>(kTitle.size()) + 2);
  const Rect rect{help.Left, help.Top, std::min(help.Left + width - 1, kScreenCols), help.Bottom};
  const PickColorSet colors = {help.Colors[1], help.Colors[0], help.Colors[2],
                               help.Colors[3], help.Colors[4], help.Colors[3]};
  PickOptions options;
  options.EntriesAcross = 1;
  uint16_t choice = 1;
  // Opens the list on the topic being shown, or on the first entry when that topic is not in the
  // index.
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == s.Layout.Topic) choice = static_cast<uint16_t>(i + 1);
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
  auto on_mark = [&](const MarkSpan& span) { return row == outer.Bottom && col >= span.From && col <= span.To; };
  // Must use the same conditions as Draw, because PgDn may be shifted when PgUp is shown and the
  // clickable columns have to match the visible ones.
  const bool up = s.Page > 0;
  if (up && on_mark(PgUpSpan(outer))) {
    GoToPage(s, s.Page - 1);
    return;
  }
  if (s.Page + 1 < PageCount(s.Layout) && on_mark(PgDnSpan(outer, up))) {
    GoToPage(s, s.Page + 1);
    return;
  }
  const int line = s.Layout.PageStart[static_cast<size_t>(s.Page)] + row - (outer.Top + 1);
  const int cell = col - (outer.Left + 2);
  // Keeps clicks on the frame, in the left margin and below the page's last line from being used
  // as indexes; the row test also rules out a negative line.
  if (row <= outer.Top || row >= outer.Bottom || line >= PageEnd(s.Layout, s.Page) || cell < 0) return;
  const std::vector<ShownCell>& cells = s.Layout.Lines[static_cast<size_t>(line)];
  if (cell >= static_cast<int>(cells.size()) || cells[static_cast<size_t>(cell)].Ref < 0) return;
  // Selected before following, so that the history records the clicked reference and going back
  // highlights it again.
  s.Selected = cells[static_cast<size_t>(cell)].Ref;
  Follow(help, s, s.Layout.Refs[static_cast<size_t>(s.Selected)].Target);
}

}  // namespace

int OpenHelpBlock(HelpViewer& help, std::span<const uint8_t> block, int left, int top, int bottom,
                  const HelpColorSet& colors) {
  // Closing first means that a failed open leaves the viewer closed rather than on its former
  // block.
  CloseHelpBlock(help);
  if (block.size() < help_layout::kHeaderSize ||
      !std::equal(block.begin(), block.begin() + help_layout::kMagicSize, help_layout::kMagic))
    return kHelpOpenBadId;
  const uint16_t topic_count = Get16(block, help_layout::kTopicCountAt);
  const uint16_t unpack_size = Get16(block, help_layout::kUnpackSizeAt);
  const uint16_t index_count = Get16(block, help_layout::kIndexCountAt);
  const uint8_t name_size = block[help_layout::kNameSizeAt];
  const uint8_t width = block[help_layout::kWidthAt];
  // Ten topics with 20-byte names and ten index entries need 28 + 200 + 60 + 20 = 308 bytes. Only
  // the tables are covered here; each text's range is checked when it is unpacked.
  const size_t tables_end = help_layout::TextsAt(topic_count, name_size, index_count);
  if (tables_end > block.size()) return kHelpOpenTruncated;
  // A name entry needs its length byte; a line needs at least one column.
  if (name_size < 1 || width < 5 || left < 1 || left + width - 1 > kScreenCols || top < 1 || bottom > kScreenRows ||
      bottom - top < 2)
    return kHelpOpenBadLayout;
  help.Block = block;
  help.Left = left;
  help.Top = top;
  help.Bottom = bottom;
  help.Colors = colors;
  help.TopicCount = topic_count;
  help.IndexCount = index_count;
  help.NameSize = name_size;
  help.Width = width;
  std::copy_n(block.begin() + help_layout::kCharTableAt, help.CharTable.size(), help.CharTable.begin());
  help.UnpackBuffer.assign(unpack_size, 0);
  help.History.clear();
  help.Open = true;
  return kHelpOpenOk;
}

void CloseHelpBlock(HelpViewer& help) {
  // With Open false, unpacking and name lookup refuse every topic, so the layout values left
  // behind are not used to read the block.
  help.Open = false;
  help.Block = {};
  help.UnpackBuffer.clear();
  help.UnpackBuffer.shrink_to_fit();
  help.History.clear();
}

std::string HelpTopicNameOf(const HelpViewer& help, uint16_t topic) {
  if (!help.Open || topic < 1 || topic > help.TopicCount) return {};
  const size_t at = help_layout::NameTableAt() + size_t{topic - 1u} * help.NameSize;
  // The length byte is held to the entry's size, so a name cannot run into the next one: 20-byte
  // entries give at most 19 characters. OpenHelpBlock rules out a size of 0, for which the
  // subtraction would fail.
  const size_t length = std::min<size_t>(help.Block[at], help.NameSize - 1u);
  return std::string(reinterpret_cast<const char*>(help.Block.data() + at + 1), length);
}

bool UnpackHelpTopic(HelpViewer& help, uint16_t topic, std::vector<uint8_t>& text) {
  size_t length = 0;
  if (!UnpackInto(help, topic, length)) return false;
  // The end byte, not a zero half of a reference's topic number.
  size_t end = 0;
  // A reference start is stepped over together with its two number bytes. For 04 05 00 41 00 (hex)
  // the end is found at position 4, and the text returned is the four bytes before it.
  while (end < length && help.UnpackBuffer[end] != kEnd)
    end += help.UnpackBuffer[end] == kRefStart ? std::min<size_t>(3, length - end) : 1;
  text.assign(help.UnpackBuffer.begin(), help.UnpackBuffer.begin() + static_cast<std::ptrdiff_t>(end));
  return true;
}

bool ShowHelp(Crt& crt, HelpViewer& help, uint16_t topic, std::string_view lead) {
  Session s;
  // Loading comes before any drawing, so an unknown or empty topic returns false with the screen
  // unchanged.
  if (!LoadTopic(help, topic, s.Layout)) return false;
  Window window;
  if (!MakeWindow(window, Outer(help),
                  {.WindowAttr = help.Colors[1], .FrameAttr = help.Colors[0], .HeaderAttr = help.Colors[2]}))
    return false;
  if (!DisplayWindow(crt, window)) return false;
  s.Page = PageLeadingWith(s.Layout, lead);
  s.Selected = FirstRefOnPage(s.Layout, s.Page);
  bool leave = false;
  while (!leave) {
    Draw(crt, help, s);
    const KeyCode key = ReadKey(crt);
    const uint8_t ch = KeyChar(key);
    if (key == kKeyEsc || key == kMouseRight) {
      leave = true;
    } else if (key == kKeyF1 || key == kMouseBoth) {
      // The index takes the help window's place: over the window, a list of
      // another size would leave pieces of its frame and text around it.
      EraseTopWindow(crt);
      leave = ShowIndex(crt, help, s) == IndexResult::Leave;
      // Puts back the window erased for the index; the next pass of the loop fills it, with the
      // new topic if one was chosen.
      if (!leave) DisplayWindow(crt, window);
    } else if (key == kKeyAltF1) {
      GoBack(help, s);
    } else if (key == kKeyPgUp || ch == kCtrlR) {
      GoToPage(s, s.Page - 1);
    } else if (key == kKeyPgDn || ch == kCtrlC) {
      GoToPage(s, s.Page + 1);
    } else if (key == kKeyHome) {
      GoToPage(s, 0);
    } else if (key == kKeyEnd) {
      GoToPage(s, PageCount(s.Layout) - 1);
    } else if (ch == kCtrlQ) {
      // Ctrl-Q is a prefix: followed by ^R it goes to the first page and by ^C to the last, and
      // any other second key is swallowed.
      const KeyCode second = ReadSecondKey(crt);
      if (second == kCtrlR) GoToPage(s, 0);
      else if (second == kCtrlC) GoToPage(s, PageCount(s.Layout) - 1);
    } else if (key == kKeyUp || ch == kCtrlE || ch == kCtrlW) {
      SelectByLine(s, -1);
    } else if (key == kKeyDown || ch == kCtrlX || ch == kCtrlZ) {
      SelectByLine(s, +1);
    } else if (key == kKeyLeft || ch == kCtrlS) {
      SelectByOrder(s, -1);
    } else if (key == kKeyRight || ch == kCtrlD) {
      SelectByOrder(s, +1);
    } else if (ch == kEnterChar) {
      if (s.Selected >= 0) Follow(help, s, s.Layout.Refs[static_cast<size_t>(s.Selected)].Target);
    } else if (key == kMouseLeft) {
      Click(help, s, crt.MouseCol, crt.MouseRow);
    }
  }
  // The topic left is where Alt-F1 returns to next time.
  Remember(help, s);
  // Leaving from the index gets here with the window already erased, and erasing again would hit
  // whatever window is then on top.
  if (window.OnScreen) EraseTopWindow(crt);
  DisposeWindow(window);
  return true;
}

}  // namespace ui
