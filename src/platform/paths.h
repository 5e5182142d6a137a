// Paths of the host system.
#pragma once
#include <string>

namespace platform {

// The current directory as a full path ending in '/', or "/" when it cannot be read.
std::string CurrentDirectory();
// Makes path the current directory; false when it cannot be entered.
bool ChangeDirectory(const std::string& path);

}  // namespace platform
