// Paths of the host system.
#pragma once
#include <string>

namespace platform {

// The current directory as a full path ending in '/'; empty when it cannot
// be told (removed, or a directory above it no longer readable), so that a
// name taken from it stays relative instead of landing in another one.
std::string CurrentDirectory();
// Makes path the current directory; false when it cannot be entered.
bool ChangeDirectory(const std::string& path);

}  // namespace platform
