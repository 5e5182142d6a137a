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
int PickFile(Crt& crt, const std::string& mask, int left, int top, int bottom, int columns,
             const PickColorSet& colors, std::string& name);

}  // namespace ui
