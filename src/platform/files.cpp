#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace platform {

std::string InDirectory(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  return dir + (dir.back() == '/' ? "" : "/") + std::string(name);
}

namespace {

// A fresh name for a temporary file in dir; the caller creates it
// exclusively and asks again when it is taken.
std::string NewTempName(const std::string& dir) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t state = 0;
  if (state == 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state = (static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(now.tv_sec) ^
            (static_cast<uint64_t>(getpid()) << 32) ^ 1u;
  }
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  uint64_t bits = state;
  std::string name = std::string(kTempFilePrefix) + std::to_string(getpid()) + "-";
  for (int i = 0; i < 6; ++i, bits /= 62) name += kChars[bits % 62];
  return InDirectory(dir, name);
}

constexpr int kTempNameTries = 100;

// The errors of a link on a file system or for a file that takes none.
bool LinksNotPossible(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK || error == EXDEV ||
         error == ENOSYS;
}

// A second name for file in dir; false with errno when none can be made.
bool LinkBeside(const std::string& file, const std::string& dir, std::string& temp) {
  for (int i = 0; i < kTempNameTries; ++i) {
    temp = NewTempName(dir);
    if (link(file.c_str(), temp.c_str()) == 0) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// A flushed copy of file (whose status is old) in a temporary file in dir.
bool CopyBeside(const std::string& file, const struct stat& old, const std::string& dir, std::string& temp) {
  const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return false;
  const int out = CreateTempFile(dir, temp);
  if (out < 0) {
    close(in);
    return false;
  }
  TakeOwnerAndMode(out, &old);
  bool ok = true;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && !WriteAll(out, std::string_view(chunk, static_cast<size_t>(n))))) ok = false;
    if (n <= 0 || !ok) break;
  }
  close(in);
  ok = ok && fsync(out) == 0;
  if (close(out) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// The id in a temporary file's name (".inkpo-[tag-][pid-]XXXXXX"), 0 for
// a name without one; false for a name that is none of ours.
bool ParseTempName(std::string_view name, long& pid) {
  pid = 0;
  if (name.substr(0, kTempFilePrefix.size()) != kTempFilePrefix) return false;
  name.remove_prefix(kTempFilePrefix.size());
  const size_t dash = name.rfind('-');
  const std::string_view random = dash == std::string_view::npos ? name : name.substr(dash + 1);
  if (random.size() != 6 ||
      !std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    return false;
  if (dash == std::string_view::npos) return true;
  std::string_view rest = name.substr(0, dash);
  const size_t tag_end = rest.find('-');
  std::string_view tag = tag_end == std::string_view::npos ? std::string_view() : rest.substr(0, tag_end);
  std::string_view id = tag_end == std::string_view::npos ? rest : rest.substr(tag_end + 1);
  // "sav-XXXXXX": a tag, no id.
  if (tag.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    tag = id;
    id = {};
  }
  if (!std::all_of(tag.begin(), tag.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
  if (id.empty()) return true;
  if (id.size() > 9 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  pid = std::strtol(std::string(id).c_str(), nullptr, 10);
  return pid > 0;
}

// When the process started (seconds since the epoch), from /proc.
bool ProcessStartTime(long pid, time_t& started) {
  std::ifstream stat_file("/proc/stat");
  std::string key;
  long long boot = -1;
  while (stat_file >> key) {
    if (key == "btime") {
      stat_file >> boot;
      break;
    }
    stat_file.ignore(1 << 20, '\n');
  }
  std::ifstream process("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (boot < 0 || !std::getline(process, line)) return false;
  // The name in brackets may hold blanks; the start time is the 20th field after it.
  const size_t close_bracket = line.rfind(')');
  if (close_bracket == std::string::npos) return false;
  std::string field;
  std::istringstream rest(line.substr(close_bracket + 1));
  for (int i = 0; i < 20 && rest >> field; ++i) {}
  const long ticks = sysconf(_SC_CLK_TCK);
  char* end = nullptr;
  const long long since_boot = std::strtoll(field.c_str(), &end, 10);
  if (!rest || ticks <= 0 || end == field.c_str() || *end != '\0' || since_boot < 0) return false;
  started = static_cast<time_t>(boot + since_boot / ticks);
  return true;
}

constexpr time_t kUnmarkedLeftoverAge = 600;

// True when no running program can still be writing the file.
bool IsStale(long pid, const struct stat& st) {
  if (pid == 0) return std::time(nullptr) - st.st_mtime >= kUnmarkedLeftoverAge;
  // A process of this id before this one (ids are used again).
  if (pid == getpid()) return true;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  // A process that got the id of a crashed one after the file was written
  // is not its writer; without /proc that cannot be told, so it stays.
  time_t started = 0;
  return ProcessStartTime(pid, started) && started > st.st_mtime + 1;
}

// Gives file the name kept, which must not exist yet: false with errno.
bool MoveWithoutReplacing(const std::string& file, const std::string& kept) {
  if (link(file.c_str(), kept.c_str()) == 0) {
    unlink(file.c_str());
    return true;
  }
  if (!LinksNotPossible(errno)) return false;
  if (renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st {};
  if (lstat(kept.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(file.c_str(), kept.c_str()) == 0;
}

}  // namespace

// The group may fail where the owner does: no harm.
void TakeOwnerAndMode(int fd, const struct stat* old) {
  if (old == nullptr) {
    fchmod(fd, static_cast<mode_t>(NewFileMode()));
    return;
  }
  if (fchown(fd, old->st_uid, old->st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
    // Neither: the file keeps this user's owner and group.
  }
  fchmod(fd, old->st_mode & 07777);
}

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
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
    return std::string(name) + ".BAK";
  // A .BAK file's backup cannot be its own name (nor, on a file system that
  // ignores case, .bak's): its own name gets a second .BAK.
  const std::string_view extension = name.substr(dot + 1);
  const bool is_backup = extension.size() == 3 &&
                         std::equal(extension.begin(), extension.end(), "BAK",
                                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
  if (is_backup) return std::string(name) + ".BAK";
  return std::string(name.substr(0, dot)) + ".BAK";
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

int CreateTempFile(const std::string& dir, std::string& temp) {
  for (int i = 0; i < kTempNameTries; ++i) {
    const std::string name = NewTempName(dir);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      temp = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool KeepAside(const std::string& name, std::string& kept) {
  struct stat old {};
  if (stat(name.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return false;
  const std::string dir = ContainingDirectory(name);
  return LinkBeside(name, dir, kept) || (LinksNotPossible(errno) && CopyBeside(name, old, dir, kept));
}

bool KeepAsBackup(const std::string& name, const std::string& backup) {
  struct stat old {};
  if (stat(name.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return false;
  // Already the same file (a save that stopped after this step): nothing to do.
  struct stat kept {};
  if (lstat(backup.c_str(), &kept) == 0 && kept.st_dev == old.st_dev && kept.st_ino == old.st_ino) return true;
  std::string temp;
  if (!KeepAside(name, temp)) return false;
  if (rename(temp.c_str(), backup.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

SaveStep SaveFileContents(const std::string& name, std::string_view bytes, const std::string& backup) {
  struct stat old {};
  const bool had_old = stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const std::string dir = ContainingDirectory(name);
  std::string temp;
  const int fd = CreateTempFile(dir, temp);
  if (fd < 0) return SaveStep::kCreate;
  TakeOwnerAndMode(fd, had_old ? &old : nullptr);
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
    close(fd);
    unlink(temp.c_str());
    return SaveStep::kWrite;
  }
  if (close(fd) != 0) {
    unlink(temp.c_str());
    return SaveStep::kClose;
  }
  // The new text is safe on disk; the old one gets its second name before
  // the new one takes the first, so the name never goes missing.
  if (had_old && !backup.empty() && backup != name && !KeepAsBackup(name, backup)) {
    unlink(temp.c_str());
    return SaveStep::kBackup;
  }
  if (rename(temp.c_str(), name.c_str()) != 0) {
    unlink(temp.c_str());
    return SaveStep::kRename;
  }
  SyncDirectory(dir);
  return SaveStep::kDone;
}

std::vector<Leftover> KeepLeftoverFiles(const std::string& dir, std::string_view base) {
  struct Found {
    std::string Name;
    struct stat St;
  };
  std::vector<Found> found;
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      long pid = 0;
      if (!ParseTempName(entry->d_name, pid)) continue;
      struct stat st {};
      const std::string path = InDirectory(dir, entry->d_name);
      if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || !IsStale(pid, st))
        continue;
      found.push_back({entry->d_name, st});
    }
    closedir(d);
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.St.st_mtime != b.St.st_mtime ? a.St.st_mtime < b.St.st_mtime : a.Name < b.Name;
  });
  std::vector<Leftover> kept;
  int number = 0;
  for (const Found& f : found) {
    const std::string path = InDirectory(dir, f.Name);
    // Nothing in it, or a second name of a file that has its own.
    if (f.St.st_size == 0 || f.St.st_nlink > 1) {
      unlink(path.c_str());
      continue;
    }
    for (; number < 1000; ++number) {
      const std::string name = std::string(base) + (number == 0 ? "" : std::to_string(number)) + ".REC";
      if (MoveWithoutReplacing(path, InDirectory(dir, name))) {
        kept.push_back({f.Name, name});
        break;
      }
      if (errno != EEXIST) break;
    }
  }
  if (!kept.empty()) SyncDirectory(dir.empty() ? "." : dir);
  return kept;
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
  // The parent: up to the last '/' before the name's own (trailing '/'s
  // are no part of it).
  const size_t last = path.find_last_not_of('/');
  const size_t slash = last == std::string::npos ? std::string::npos : path.rfind('/', last);
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash), mode)) return false;
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  return DirectoryExists(path);
}

}  // namespace platform
