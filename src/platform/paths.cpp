/*
 * Reads and changes the process-wide working directory, keeping no copy of it.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cerrno>

#include <vector>

namespace platform {

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only ERANGE is cured by a larger buffer; doubling from 4096 ends after a try with 2 MiB.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "";
    buffer.resize(buffer.size() * 2);
  }
  std::string dir(buffer.data());
  // The root comes back as "/" and must not become "//".
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

}  // namespace platform
