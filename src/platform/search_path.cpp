/*
 * Turns a file name into the absolute path of an existing regular file by trying one directory
 * after another and stopping at the first hit. LocateDataFile sets the order; each attempt goes
 * through TryIn, which makes the directory absolute, joins the name and tests the result with
 * stat. PATH and XDG_DATA_HOME are read anew on each search.
 */
#include "platform/search_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {
namespace {

bool IsRegularFile(const std::string& name) {
  struct stat st {};
  return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A directory as a prefix for names: absolute, ending in '/'. An empty
// directory is the current one.
std::string DirectoryPrefix(std::string_view dir) {
  std::string prefix = dir.empty() || dir.front() != '/' ? CurrentDirectory() : std::string();
  prefix += dir;
  // "/usr/bin" becomes "/usr/bin/", while "/" stays as it is.
  if (prefix.back() != '/') prefix += '/';
  return prefix;
}

bool TryIn(std::string_view dir, const std::string& name, std::string& full_name) {
  std::string candidate = DirectoryPrefix(dir) + name;
  if (!IsRegularFile(candidate)) return false;
  full_name = std::move(candidate);
  return true;
}

}  // namespace

std::string ProgramDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink cuts a long path without saying so, thus a result that fills the buffer may be
    // incomplete and is read again into one twice the size. From 4096 bytes that makes at most
    // eight doublings; 1 MiB is still tried before giving up.
    if (static_cast<size_t>(length) < buffer.size()) {
      const std::string_view path(buffer.data(), static_cast<size_t>(length));
      const size_t slash = path.rfind('/');
      if (slash == std::string_view::npos) return {};
      return std::string(path.substr(0, slash + 1));
    }
    if (buffer.size() >= (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string UserDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
    return InDirectory(xdg, "inkpost/");
  const std::string home = HomeDirectory();
  if (home.empty() || home.front() != '/') return {};
  return InDirectory(home, ".local/share/inkpost/");
}

bool LocateDataFile(const std::string& name, const std::string& program_directory, std::string& full_name) {
  if (name.empty()) return false;
  // A full name is only itself; searching makes no sense for it.
  if (name.front() == '/') {
    if (!IsRegularFile(name)) return false;
    full_name = name;
    return true;
  }
  if (TryIn("", name, full_name)) return true;
  if (const std::string user = UserDataDirectory(); !user.empty() && TryIn(user, name, full_name)) return true;
  if (!program_directory.empty()) {
    if (TryIn(program_directory, name, full_name)) return true;
    // The ".." stays in the path that is returned: "/usr/bin" leads to
    // "/usr/bin/../share/inkpost/".
    if (TryIn(DirectoryPrefix(program_directory) + "../share/inkpost/", name, full_name)) return true;
  }
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  for (;;) {
    const size_t colon = rest.find(':');
    // With no colon left, substr takes the whole remainder, so the last entry needs no case of its
    // own. An empty entry, as in "/bin::/usr/bin", stands for the current directory.
    if (TryIn(rest.substr(0, colon), name, full_name)) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace platform
