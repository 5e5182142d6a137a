#include "ui/dir_picker.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "ui/cp437.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kCutMark = 0xAF;       // ends a name cut to its column
constexpr uint8_t kTitleCutMark = 0xAE;  // starts a title that lost its beginning

enum class EntryKind : uint8_t { Up, Directory, File };

struct DirEntry {
  EntryKind Kind;
  std::string Name;  // as on disk
};

bool GlobMatch(std::string_view pattern, std::string_view name) {
  // Iterative match with one back-tracking point for the last '*'.
  size_t p = 0, n = 0, star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The directory with a trailing '/', absolute and without "." or ".." parts.
bool ResolveDirectory(const std::string& dir, std::string& resolved) {
  std::error_code ec;
  fs::path path = dir.empty() ? fs::current_path(ec) : fs::absolute(fs::path(dir), ec);
  if (ec) return false;
  resolved = path.lexically_normal().string();
  if (resolved.empty() || resolved.back() != '/') resolved += '/';
  return true;
}

// "/a/b/" gives "/a/" and "b".
void SplitParent(const std::string& dir, std::string& parent, std::string& last) {
  std::string trimmed = dir.substr(0, dir.size() - 1);
  size_t slash = trimmed.rfind('/');
  parent = trimmed.substr(0, slash + 1);
  last = trimmed.substr(slash + 1);
}

int ReadDirectory(const std::string& dir, const std::string& pattern, std::vector<DirEntry>& entries) {
  entries.clear();
  std::error_code ec;
  fs::directory_iterator it(fs::path(dir), ec);
  if (ec) return kPickFileUnreadable;
  std::vector<DirEntry> dirs, files;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return kPickFileUnreadable;
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code kind_ec;
    if (it->is_directory(kind_ec)) {
      dirs.push_back({EntryKind::Directory, name});
    } else if (PatternMatches(pattern, name)) {
      files.push_back({EntryKind::File, name});
    }
  }
  if (ec) return kPickFileUnreadable;
  auto by_name = [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; };
  std::sort(dirs.begin(), dirs.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  if (dir != "/") entries.push_back({EntryKind::Up, ".."});
  entries.insert(entries.end(), dirs.begin(), dirs.end());
  entries.insert(entries.end(), files.begin(), files.end());
  return entries.empty() ? kPickFileEmpty : kPickFileOk;
}

// What the list shows for an entry, cut to max_len with the mark; a
// directory keeps its '/' so that it still reads as one.
std::string ShownName(const DirEntry& entry, int max_len) {
  std::string tail = entry.Kind == EntryKind::File ? "" : "/";
  const std::string screen_name = HostNameToScreen(entry.Name);
  std::string shown = screen_name + tail;
  if (static_cast<int>(shown.size()) <= max_len) return shown;
  size_t keep = static_cast<size_t>(std::max(max_len - 1 - static_cast<int>(tail.size()), 0));
  return screen_name.substr(0, keep) + static_cast<char>(kCutMark) + tail;
}

// The title between blanks; a mask too long for the screen loses its start,
// since the end of a path says most.
std::string FitTitle(const std::string& mask, int max_width) {
  std::string title = " " + mask + " ";
  if (static_cast<int>(title.size()) <= max_width) return title;
  size_t keep = static_cast<size_t>(std::max(max_width - 3, 0));
  return std::string(" ") + static_cast<char>(kTitleCutMark) + mask.substr(mask.size() - keep) + " ";
}

}  // namespace

bool PatternMatches(const std::string& pattern, const std::string& name) {
  if (pattern.empty()) return true;
  if (GlobMatch(pattern, name)) return true;
  // As on the PC, "name.*" also takes names without an extension.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
    return GlobMatch(std::string_view(pattern).substr(0, pattern.size() - 2), name);
  return false;
}

const char* PickFileResultText(int code) {
  switch (code) {
    case kPickFileOk: return "ok";
    case kPickFileUnreadable: return "the directory cannot be read";
    case kPickFileEmpty: return "no entries";
    case kPickFileNoWindow: return "the window cannot be made";
    default: return "unknown";
  }
}

int PickFile(Crt& crt, const std::string& mask, int left, int top, int bottom, int columns, const PickColorSet& colors,
             std::string& name) {
  name.clear();
  columns = std::max(columns, 1);
  size_t slash = mask.rfind('/');
  std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
  std::string dir;
  if (!ResolveDirectory(slash == std::string::npos ? "" : mask.substr(0, slash + 1), dir)) return kPickFileUnreadable;
  std::string shown_mask = mask;

  // The window may reach the screen's right edge and no further.
  int max_interior = kScreenCols - left - 1;
  int max_name = max_interior / columns - 2;
  if (max_name < 2) return kPickFileNoWindow;

  PickOptions options;
  options.EntriesAcross = columns;
  options.LetterSearch = true;

  std::vector<DirEntry> entries;
  const int rc = ReadDirectory(dir, pattern, entries);
  if (rc != kPickFileOk) return rc;
  uint16_t choice = 1;
  for (;;) {
    std::vector<std::string> texts;
    int longest = 0;
    for (const DirEntry& entry : entries) {
      // A blank either side keeps the columns and the highlight apart.
      texts.push_back(" " + ShownName(entry, max_name) + " ");
      longest = std::max(longest, static_cast<int>(texts.back().size()));
    }
    std::string title = FitTitle(shown_mask, max_interior);
    int interior = std::max(columns * longest, static_cast<int>(title.size()));
    Rect rect{left, top, left + interior + 1, bottom};

    PickExit exit = PickExit::None;
    PickText text = [&texts](uint16_t entry) { return texts[entry - 1u]; };
    if (!PickList(crt, options, text, &entries, static_cast<uint16_t>(texts.size()), rect, true, colors, title, choice,
                  exit))
      return kPickFileNoWindow;
    if (exit != PickExit::Chosen) return kPickFileOk;

    const DirEntry& chosen = entries[choice - 1u];
    std::string next;
    std::string came_from;  // after "..": the directory left, highlighted in its parent
    switch (chosen.Kind) {
      case EntryKind::Up: SplitParent(dir, next, came_from); break;
      case EntryKind::Directory: next = dir + chosen.Name + "/"; break;
      case EntryKind::File: name = dir + chosen.Name; return kPickFileOk;
    }
    // A directory the user may not read is refused with a bell; the list
    // stays as it was instead of the whole choice failing.
    std::vector<DirEntry> next_entries;
    if (ReadDirectory(next, pattern, next_entries) != kPickFileOk) {
      Bell(crt);
      continue;
    }
    dir = next;
    entries = std::move(next_entries);
    choice = 1;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].Kind == EntryKind::Directory && entries[i].Name == came_from)
        choice = static_cast<uint16_t>(i + 1);
    shown_mask = dir + pattern;
  }
}

}  // namespace ui
