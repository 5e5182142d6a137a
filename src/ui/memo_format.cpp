// Paragraph reflow for Ctrl-B and Alt-R: one pass over the text, so the
// whole letter reformats in a single sweep rather than line by line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/line_edit.h"
#include "ui/memo.h"

namespace ui {
namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const size_t end = text.find("\r\n");
    if (end == std::string_view::npos) break;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  lines.push_back(text);
  return lines;
}

// Appends the words of line to out, breaking before a word that would pass the margin.
void FlowWords(std::string_view line, size_t margin, size_t next_indent, std::string& out, size_t& line_start,
               bool& line_has_word) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t end = i;
    while (end < line.size() && line[end] != ' ') ++end;
    const std::string_view word = line.substr(i, end - i);
    if (line_has_word) {
      if (out.size() - line_start + 1 + word.size() > margin) {
        out += "\r\n";
        line_start = out.size();
        out.append(next_indent, ' ');
      } else {
        out += ' ';
      }
    }
    out += word;
    line_has_word = true;
    i = end;
  }
}

}  // namespace

std::string ReformatText(std::string_view text, int right_margin, bool auto_indent) {
  const size_t margin = right_margin > 0 ? static_cast<size_t>(right_margin) : 1;
  const std::vector<std::string_view> lines = SplitLines(text);
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  size_t i = 0;
  while (i < lines.size()) {
    if (i > 0) out += "\r\n";
    if (IsBlankLine(lines[i])) {
      ++i;
      continue;
    }
    // One paragraph: lines i up to the next blank line.
    size_t end = i + 1;
    while (end < lines.size() && !IsBlankLine(lines[end])) ++end;
    const size_t first_indent = LeadingBlanks(lines[i]);
    const size_t next_indent = end - i > 1 ? LeadingBlanks(lines[i + 1]) : (auto_indent ? first_indent : 0);
    size_t line_start = out.size();
    bool line_has_word = false;
    out.append(first_indent, ' ');
    for (size_t k = i; k < end; ++k) FlowWords(lines[k], margin, next_indent, out, line_start, line_has_word);
    i = end;
  }
  return out;
}

}  // namespace ui
