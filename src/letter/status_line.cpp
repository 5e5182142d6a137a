#include "letter/status_line.h"

#include <algorithm>
#include <cstdio>

#include "platform/files.h"
#include "ui/cp437.h"

namespace {

constexpr std::string_view kTemplate =
    "Line:xxxxx Col:xxx 100% Free  Typeover File:                F1:HELP    Unchanged";

// Places text into line at a 1-based column, padded with blanks or cut to width.
void Put(std::string& line, int col, std::string_view text, size_t width) {
  std::string field(text.substr(0, std::min(text.size(), width)));
  field.resize(width, ' ');
  line.replace(static_cast<size_t>(col - 1), width, field);
}

// The name as the 13 columns before "F1:HELP" show it: a name longer than
// a PC name's 12 characters (Linux names are as long as they like) is cut
// in the middle, marked by a '~', keeping its start and its extension, and
// a blank stays before "F1:HELP".
std::string ShownName(std::string name) {
  constexpr size_t kShown = 12, kHead = 5;
  if (name.size() <= kShown) return name;
  return name.substr(0, kHead) + "~" + name.substr(name.size() - (kShown - kHead - 1));
}

}  // namespace

std::string StatusLineText(const StatusInfo& info, std::string_view file_name) {
  std::string line(kTemplate);
  Put(line, 6, std::to_string(info.Line), 5);
  Put(line, 16, std::to_string(info.Column), 3);
  const double usable = info.BufferSize > 2 ? static_cast<double>(info.BufferSize - 2) : 1.0;
  int free_percent = static_cast<int>(100.0 - 100.0 * static_cast<double>(info.TextLength) / usable);
  free_percent = std::clamp(free_percent, 0, 100);
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d", free_percent);
  Put(line, 20, percent, 3);
  Put(line, 31, info.Insert ? "Insert  " : "Typeover", 8);
  // No drive letters here: the drive columns 46-47 keep the template's blanks.
  Put(line, 48, ShownName(ui::HostNameToScreen(platform::NamePart(file_name))), 13);
  Put(line, 72, info.Modified ? "Changed  " : "Unchanged", 9);
  return line;
}

void DrawStatusLine(ui::Crt& crt, const StatusInfo& info, std::string_view file_name, bool short_form, uint8_t attr) {
  const std::string line = StatusLineText(info, file_name);
  if (!short_form) {
    ui::FastWrite(crt, line, kStatusRow, 1, attr);
    return;
  }
  ui::FillRect(crt, ui::Rect{1, kStatusRow, ui::kScreenCols, kStatusRow}, ' ', attr);
  ui::FastWrite(crt, std::string_view(line).substr(39, 30), kStatusRow, 40, attr);
  ui::FastWrite(crt, "V01", kStatusRow, 1, attr);
}
