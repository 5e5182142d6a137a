// The directory picker: a pick list of the subdirectories and the files that
// match a mask, in columns of names; choosing a subdirectory lists it.
#pragma once
#include <string>

#include "ui/crt.h"
#include "ui/pick_list.h"

namespace ui {

// mask: a directory and a pattern ("/home/me/letters/*.*"; "*" and "?" as in
// the shell, "*.*" matches every name). The window starts at left, top and
// reaches at most to bottom; it is as wide as the columns of names need, or
// as the title (the full mask between blanks) needs when that is wider.
// Returns 0 with the chosen file's full path in name, or 0 with name empty
// after Esc; non-zero when the directory cannot be read or the window
// cannot be made (name empty).
//
// Subdirectories come first, shown with a trailing '/' (".." too, except at
// "/"), then the matching files, each group sorted by its bytes; names
// starting with '.' are left out. Names are returned as they are on disk; a
// mask without a directory means the current one, and the path returned is
// always absolute. Names too long for the screen are shown cut, ending with
// 0xAF (a directory keeps its '/' after it).
inline constexpr int kPickFileOk = 0;
inline constexpr int kPickFileUnreadable = 1;  // the directory cannot be opened or read
inline constexpr int kPickFileEmpty = 2;       // nothing to list (only possible at "/")
inline constexpr int kPickFileNoWindow = 3;    // the window does not fit the screen

int PickFile(Crt& crt, const std::string& mask, int left, int top, int bottom, int columns, const PickColorSet& colors,
             std::string& name);

// A short text for a result of PickFile.
const char* PickFileResultText(int code);

// Whether a name matches a pattern: '*' any run of characters, '?' any one,
// the rest as it is; a pattern ending in ".*" also takes names without a dot
// ("*.*" takes every name). An empty pattern takes every name.
bool PatternMatches(const std::string& pattern, const std::string& name);

}  // namespace ui
