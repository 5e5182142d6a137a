#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  struct stat st {};
  return stat(std::string(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  return stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(std::string_view name) {
  if (name.empty()) return false;
  return unlink(std::string(name).c_str()) == 0 || errno == ENOENT;
}

bool RenameFile(std::string_view from, std::string_view to) {
  if (from.empty() || to.empty()) return false;
  return std::rename(std::string(from).c_str(), std::string(to).c_str()) == 0;
}

std::string HomeDirectory() {
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

std::string ExpandHome(std::string_view path) {
  if (path == "~") return HomeDirectory();
  if (path.substr(0, 2) == "~/") {
    const std::string home = HomeDirectory();
    if (!home.empty()) return (home == "/" ? std::string() : home) + std::string(path.substr(1));
  }
  return std::string(path);
}

std::string PathFrom(std::string_view base, std::string_view path) {
  std::string expanded = ExpandHome(path);
  if (expanded.empty() || expanded.front() == '/' || base.empty()) return expanded;
  std::string full(base);
  if (full.back() != '/') full += '/';
  return full + expanded;
}

bool FullDirectoryPath(std::string_view path, std::string& full) {
  if (!DirectoryExists(path)) return false;
  char* resolved = realpath(std::string(path).c_str(), nullptr);
  if (resolved == nullptr) return false;
  full = resolved;
  std::free(resolved);
  if (full.empty() || full.back() != '/') full += '/';
  return true;
}

std::string_view NamePart(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string ContainingDirectory(std::string_view name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(name.substr(0, slash));
}

bool FollowLinks(std::string_view name, std::string& file) {
  file = std::string(name);
  // As many links as the system itself follows before it gives up (ELOOP).
  for (int links = 0; links <= 40; ++links) {
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(file.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return false;
    target.resize(static_cast<size_t>(n));
    if (target.empty()) return false;
    if (target.front() != '/') {
      const size_t slash = file.rfind('/');
      target = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + target;
    }
    file = target;
  }
  return false;
}

std::string BackupFileName(std::string_view name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.rfind('/');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || slash < dot))
    return std::string(name.substr(0, dot)) + ".BAK";
  return std::string(name) + ".BAK";
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) {
      error = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

unsigned NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int OpenRegularFile(const std::string& name, uint64_t& size) {
  // O_NONBLOCK keeps a FIFO of that name from hanging the open.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

long ReadAt(int fd, uint8_t* into, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<long>(done);
}

bool FileWritable(std::string_view name) {
  if (name.empty()) return false;
  const std::string file(name);
  struct stat st {};
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 &&
         access(file.c_str(), W_OK) == 0;
}

bool MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  const size_t slash = path.find_last_not_of('/') == std::string::npos
                           ? std::string::npos
                           : path.rfind('/', path.find_last_not_of('/'));
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash), mode)) return false;
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  return DirectoryExists(path);
}

}  // namespace platform
