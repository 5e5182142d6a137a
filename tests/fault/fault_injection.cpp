// A library for LD_PRELOAD that makes chosen calls of the file functions
// fail (or the process die) so that the tests can check what every step of
// a save leaves behind. See fault_control.h for its control.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Defines the file functions under their own names, so that a preloaded copy is called in place of
// the C library's and can make a chosen call fail or kill the process. The opening functions
// remember which descriptors belong to counted names; writes, syncs and closes look that up, while
// renames and links check their names directly. Counted calls go through Fault, which numbers and
// logs them and decides whether the real function is reached. Everything rests on one global
// state, set from the environment at load and changed later through the inkpost_fault functions.
enum Kind { kOpen, kWrite, kFsync, kClose, kRename, kLink, kKinds, kAny = kKinds, kNone };
// Indexed by Kind, so the order must match the enum. kAny and kNone lie past the end: they are
// settings, never the kind of an actual call.
const char* const kKindNames[] = {"open", "write", "fsync", "close", "rename", "link"};

// Descriptors from this number up are not tracked, so writes, syncs and closes on them pass
// through uncounted.
constexpr int kMaxFd = 4096;
constexpr size_t kLogSize = 1 << 16;

// Each member has a constant initializer, so the object is ready before any code runs. One
// computed at run time could be set after FromEnvironment and undo what that had stored.
struct State {
  int Kind = kNone;
  long At = 0;
  // A kind of call that always fails, as on a file system without it.
  int Always = kNone;
  int AlwaysError = EPERM;
  int Error = EIO;
  bool Kill = false;
  char Prefix[PATH_MAX] = "";
  long Counts[kKinds] = {};
  long Total = 0;
  int LogFd = -1;
  char Log[kLogSize] = "";
  size_t LogUsed = 0;
  // Descriptors opened on a counted name, and whether for writing.
  signed char Tracked[kMaxFd] = {};
  // The names as opened; a later rename does not change them. They outlast the clearing of
  // Tracked, which close relies on for its log line.
  char Names[kMaxFd][PATH_MAX] = {};
};
State state;

// RTLD_NEXT looks past this library to the next definition. A plain call by name would come back
// to the wrapper here and recurse. Callers keep the result in a static, so the lookup is made once
// for each.
template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// An unknown word gives kNone, the same as an empty one.
int KindOf(const char* name) {
  if (name == nullptr || *name == '\0') return kNone;
  if (strcmp(name, "any") == 0) return kAny;
  for (int k = 0; k < kKinds; ++k)
    if (strcmp(name, kKindNames[k]) == 0) return k;
  return kNone;
}

// Takes a name from the table or a positive number: "ENOSPC" and "28" both work. An unknown word,
// zero or a negative number gives EIO, so an injected failure never carries errno 0.
int ErrorOf(const char* name) {
  static const struct {
    const char* Name;
    int Code;
  } kErrors[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EROFS", EROFS},   {"EACCES", EACCES},
                 {"EPERM", EPERM}, {"EMLINK", EMLINK}, {"EXDEV", EXDEV},   {"ENOENT", ENOENT}, {"EINTR", EINTR}};
  if (name == nullptr || *name == '\0') return EIO;
  for (const auto& e : kErrors)
    if (strcmp(name, e.Name) == 0) return e.Code;
  const int code = atoi(name);
  return code > 0 ? code : EIO;
}

// The absolute name of path taken from the directory dirfd.
void Absolute(int dirfd, const char* path, char* out, size_t size) {
  // The name is joined, not normalized: "../x" from /tmp/w becomes "/tmp/w/../x", and the prefix
  // is compared with that text.
  out[0] = '\0';
  if (path == nullptr) return;
  if (path[0] == '/') {
    snprintf(out, size, "%s", path);
    return;
  }
  char base[PATH_MAX] = "";
  if (dirfd == AT_FDCWD) {
    if (getcwd(base, sizeof base) == nullptr) base[0] = '\0';
  } else {
    char link[64];
    // The link names the directory the descriptor stands for.
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t n = readlink(link, base, sizeof base - 1);
    // readlink adds no terminator, hence the byte kept free above. On failure n is -1 and the base
    // becomes empty.
    base[n > 0 ? n : 0] = '\0';
  }
  snprintf(out, size, "%s/%s", base, path);
}

// A comparison of text, not of directories: the prefix "/tmp/w" also takes in "/tmp/w2/a". An
// empty prefix counts every name.
bool Counted(const char* absolute) {
  return state.Prefix[0] == '\0' || strncmp(absolute, state.Prefix, strlen(state.Prefix)) == 0;
}

// Tracked holds 0 for a descriptor that is not counted, 1 for one opened for reading and 2 for one
// opened for writing.
bool TrackedFd(int fd) { return fd >= 0 && fd < kMaxFd && state.Tracked[fd] != 0; }
bool WritingFd(int fd) { return fd >= 0 && fd < kMaxFd && state.Tracked[fd] == 2; }

void Track(int fd, const char* absolute, bool writing) {
  if (fd < 0 || fd >= kMaxFd) return;
  state.Tracked[fd] = writing ? 2 : 1;
  const size_t n = strnlen(absolute, sizeof state.Names[fd] - 1);
  memcpy(state.Names[fd], absolute, n);
  state.Names[fd][n] = '\0';
}

void AppendLog(const char* line) {
  const size_t n = strlen(line);
  // A line that does not fit is left out of memory whole, though the log file still gets it. The
  // strict comparison keeps room for the terminator that n + 1 copies.
  if (state.LogUsed + n < kLogSize) {
    memcpy(state.Log + state.LogUsed, line, n + 1);
    state.LogUsed += n;
  }
  if (state.LogFd >= 0) {
    // Straight to the real write, so that logging a call is not itself a counted call.
    static const auto real_write = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (real_write(state.LogFd, line, n) < 0) {}
  }
}

// Counts a call; true when it is the one to fail (errno is then set).
bool Fault(int kind, const char* function, bool changes, const char* name, const char* other = nullptr) {
  // With no kind set, calls are neither counted nor logged. To count without a failure, name a
  // kind and leave At at 0.
  if (state.Kind == kNone && state.Always == kNone) return false;
  ++state.Counts[kind];
  ++state.Total;
  char line[2 * PATH_MAX + 64];
  // A line reads, for example, "3 rename rename w /w/a /w/b". It is logged before the decision
  // below, so the call that fails or kills is in the log as well.
  snprintf(line, sizeof line, "%ld %s %s %c %s%s%s\n", state.Total, kKindNames[kind], function, changes ? 'w' : '-',
           name, other != nullptr ? " " : "", other != nullptr ? other : "");
  AppendLog(line);
  // Tested before the numbered fault, so a kind that always fails does so whatever At says, and
  // Kill does not apply to it.
  if (state.Always == kind) {
    errno = state.AlwaysError;
    return true;
  }
  // For the calls open, write, write and At 2: with kind write the second write is hit (Counts 2,
  // Total 3), with any it is the first write (Total 2). Calls of other kinds get -1, which never
  // matches.
  const long number = state.Kind == kAny ? state.Total : (state.Kind == kind ? state.Counts[kind] : -1);
  // Equality, so a single call fails and the ones after it go through; a program that retries will
  // then succeed.
  if (state.At <= 0 || number != state.At) return false;
  if (state.Kill) raise(SIGKILL);
  errno = state.Error;
  return true;
}

// Starts a new count but leaves Always, the log file and the tracked descriptors alone. A
// descriptor opened earlier therefore still counts, even if its name lies outside the new prefix.
void Configure(const char* call, long at, int error, bool kill, const char* prefix) {
  state.Kind = KindOf(call);
  state.At = at;
  state.Error = error;
  state.Kill = kill;
  snprintf(state.Prefix, sizeof state.Prefix, "%s", prefix != nullptr ? prefix : "");
  memset(state.Counts, 0, sizeof state.Counts);
  state.Total = 0;
  state.LogUsed = 0;
  state.Log[0] = '\0';
}

// Runs when the library is loaded, before main, so the program's own first open can already be
// counted.
__attribute__((constructor)) void FromEnvironment() {
  const char* at = getenv("FAULT_AT");
  const char* action = getenv("FAULT_ACTION");
  Configure(getenv("FAULT_CALL"), at != nullptr ? atol(at) : 0, ErrorOf(getenv("FAULT_ERRNO")),
            action != nullptr && strcmp(action, "kill") == 0, getenv("FAULT_PATH"));
  state.Always = KindOf(getenv("FAULT_ALWAYS"));
  state.AlwaysError = ErrorOf(getenv("FAULT_ALWAYS_ERRNO"));
  if (const char* log = getenv("FAULT_LOG"); log != nullptr && *log != '\0') {
    static const auto real_open = Real<int (*)(const char*, int, ...)>("open");
    // O_APPEND lets another process with the same FAULT_LOG add its lines instead of writing over
    // these. O_CLOEXEC keeps the descriptor from programs started by exec.
    state.LogFd = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Out of the way of the program's own descriptors and of the counting.
    if (state.LogFd >= 0) {
      // Takes the lowest free number from 900 up, so the program gets the same low descriptors as
      // without the library. If that fails, the log stays on the number it has.
      const int high = fcntl(state.LogFd, F_DUPFD_CLOEXEC, 900);
      if (high >= 0) {
        static const auto real_close = Real<int (*)(int)>("close");
        real_close(state.LogFd);
        state.LogFd = high;
      }
    }
  }
}

// O_RDONLY is 0 and cannot be tested for. O_CREAT and O_TRUNC count as writing even without write
// access, since they can change the file.
bool WritingFlags(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

int OpenAt(const char* function, int dirfd, const char* path, int flags, mode_t mode) {
  static const auto real_openat = Real<int (*)(int, const char*, int, ...)>("openat");
  char absolute[PATH_MAX];
  Absolute(dirfd, path, absolute, sizeof absolute);
  const bool counted = Counted(absolute);
  if (counted && Fault(kOpen, function, WritingFlags(flags), absolute)) return -1;
  const int fd = real_openat(dirfd, path, flags, mode);
  // The number may have been freed by a way that does not pass through close here, such as dup2.
  // An old mark would then count calls on an unrelated file.
  if (fd >= 0 && fd < kMaxFd) state.Tracked[fd] = 0;
  // Track ignores a negative descriptor, so an open that really failed leaves no mark.
  if (counted) Track(fd, absolute, WritingFlags(flags));
  return fd;
}

mode_t ModeArg(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int MakeTemp(const char* function, char* pattern, int flags, int (*real)(char*, int)) {
  char absolute[PATH_MAX];
  Absolute(AT_FDCWD, pattern, absolute, sizeof absolute);
  const bool counted = Counted(absolute);
  // At this point the name still ends in the pattern's X's, and the log line shows it so.
  if (counted && Fault(kOpen, function, true, absolute)) return -1;
  const int fd = real(pattern, flags);
  if (fd >= 0 && fd < kMaxFd) state.Tracked[fd] = 0;
  if (counted && fd >= 0) {
    // The real function has put the final name into pattern, so it is resolved again; later writes
    // and the close are logged under the file's true name.
    Absolute(AT_FDCWD, pattern, absolute, sizeof absolute);
    Track(fd, absolute, true);
  }
  return fd;
}

const char* FdName(int fd) { return TrackedFd(fd) ? state.Names[fd] : ""; }

}  // namespace

extern "C" {

void inkpost_fault_set(const char* call, long at, int error, int kill, const char* prefix) {
  Configure(call, at, error, kill != 0, prefix);
}
// Stays in force across inkpost_fault_set, which does not touch it; an empty call switches it off.
void inkpost_fault_always(const char* call, int error) {
  state.Always = KindOf(call);
  state.AlwaysError = error;
}
// Calls of all kinds on counted names, not only of the kind chosen to fail.
long inkpost_fault_count() { return state.Total; }
// Points into the live buffer: later counted calls add to it and inkpost_fault_set empties it, so
// copy the text to keep it.
const char* inkpost_fault_log() { return state.Log; }

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArg(flags, args);
  va_end(args);
  return OpenAt("open", AT_FDCWD, path, flags, mode);
}
// Logged as "open", so the log is the same whichever of the two names the program was built to
// call.
int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArg(flags, args);
  va_end(args);
  return OpenAt("open", AT_FDCWD, path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArg(flags, args);
  va_end(args);
  return OpenAt("openat", dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArg(flags, args);
  va_end(args);
  return OpenAt("openat", dirfd, path, flags, mode);
}
// What the fortified headers call for an open without a mode.
int __open_2(const char* path, int flags) { return OpenAt("open", AT_FDCWD, path, flags, 0); }
int __open64_2(const char* path, int flags) { return OpenAt("open", AT_FDCWD, path, flags, 0); }
int __openat_2(int dirfd, const char* path, int flags) { return OpenAt("openat", dirfd, path, flags, 0); }
int __openat64_2(int dirfd, const char* path, int flags) { return OpenAt("openat", dirfd, path, flags, 0); }
// Equal to an open with these flags, so it counts as an open and only the log line tells it apart.
int creat(const char* path, mode_t mode) { return OpenAt("creat", AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode); }
int creat64(const char* path, mode_t mode) {
  return OpenAt("creat", AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

int mkstemp(char* pattern) {
  // mkstemp is mkostemp with no extra flags, so one real function serves both and MakeTemp needs a
  // single signature.
  static const auto real = Real<int (*)(char*, int)>("mkostemp");
  return MakeTemp("mkstemp", pattern, 0, real);
}
int mkstemp64(char* pattern) {
  static const auto real = Real<int (*)(char*, int)>("mkostemp");
  return MakeTemp("mkstemp", pattern, 0, real);
}
int mkostemp(char* pattern, int flags) {
  static const auto real = Real<int (*)(char*, int)>("mkostemp");
  return MakeTemp("mkostemp", pattern, flags, real);
}
int mkostemp64(char* pattern, int flags) {
  static const auto real = Real<int (*)(char*, int)>("mkostemp");
  return MakeTemp("mkostemp", pattern, flags, real);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  // TrackedFd comes first so that terminals, pipes and uncounted files do not advance the count.
  // An injected failure returns before the real call, so none of the bytes are written.
  if (TrackedFd(fd) && Fault(kWrite, "write", true, FdName(fd))) return -1;
  return real(fd, bytes, size);
}
ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (TrackedFd(fd) && Fault(kWrite, "pwrite", true, FdName(fd))) return -1;
  return real(fd, bytes, size, offset);
}
ssize_t pwrite64(int fd, const void* bytes, size_t size, off_t offset) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  if (TrackedFd(fd) && Fault(kWrite, "pwrite", true, FdName(fd))) return -1;
  return real(fd, bytes, size, offset);
}
ssize_t writev(int fd, const struct iovec* parts, int count) {
  static const auto real = Real<ssize_t (*)(int, const struct iovec*, int)>("writev");
  // One call is one write, however many parts it gathers.
  if (TrackedFd(fd) && Fault(kWrite, "writev", true, FdName(fd))) return -1;
  return real(fd, parts, count);
}

int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  // A directory opened for reading and then synced is counted too, but logged with "-" rather than
  // w.
  if (TrackedFd(fd) && Fault(kFsync, "fsync", WritingFd(fd), FdName(fd))) return -1;
  return real(fd);
}
int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  if (TrackedFd(fd) && Fault(kFsync, "fdatasync", WritingFd(fd), FdName(fd))) return -1;
  return real(fd);
}

int close(int fd) {
  static const auto real = Real<int (*)(int)>("close");
  const bool tracked = TrackedFd(fd);
  const bool writing = WritingFd(fd);
  // Cleared before the real close. Once the number is free another thread may be given it, and
  // clearing it afterwards would wipe that file's mark.
  if (fd >= 0 && fd < kMaxFd) state.Tracked[fd] = 0;
  // As the system does, a failed close still frees the descriptor.
  if (tracked && Fault(kClose, "close", writing, state.Names[fd])) {
    // The real close may set errno itself, so the injected error is kept and put back.
    const int error = errno;
    real(fd);
    errno = error;
    return -1;
  }
  return real(fd);
}

int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  char a[PATH_MAX], b[PATH_MAX];
  Absolute(AT_FDCWD, from, a, sizeof a);
  Absolute(AT_FDCWD, to, b, sizeof b);
  // Either name within the prefix is enough, so moves into and out of it count, once each. The
  // absolute names serve only the check and the log; the real call gets the caller's own
  // arguments.
  if ((Counted(a) || Counted(b)) && Fault(kRename, "rename", true, a, b)) return -1;
  return real(from, to);
}
int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  char a[PATH_MAX], b[PATH_MAX];
  Absolute(from_dir, from, a, sizeof a);
  Absolute(to_dir, to, b, sizeof b);
  if ((Counted(a) || Counted(b)) && Fault(kRename, "renameat", true, a, b)) return -1;
  return real(from_dir, from, to_dir, to);
}
// The flags are passed on but not logged, so a rename that may not replace its target looks like
// any other in the log.
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  char a[PATH_MAX], b[PATH_MAX];
  Absolute(from_dir, from, a, sizeof a);
  Absolute(to_dir, to, b, sizeof b);
  if ((Counted(a) || Counted(b)) && Fault(kRename, "renameat2", true, a, b)) return -1;
  return real(from_dir, from, to_dir, to, flags);
}

// A kind apart from rename, so hard links can be made to fail always while renames still work.
int link(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("link");
  char a[PATH_MAX], b[PATH_MAX];
  Absolute(AT_FDCWD, from, a, sizeof a);
  Absolute(AT_FDCWD, to, b, sizeof b);
  if ((Counted(a) || Counted(b)) && Fault(kLink, "link", true, a, b)) return -1;
  return real(from, to);
}
int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
  // Each name is taken from its own directory descriptor, as the two may differ.
  char a[PATH_MAX], b[PATH_MAX];
  Absolute(from_dir, from, a, sizeof a);
  Absolute(to_dir, to, b, sizeof b);
  if ((Counted(a) || Counted(b)) && Fault(kLink, "linkat", true, a, b)) return -1;
  return real(from_dir, from, to_dir, to, flags);
}

}  // extern "C"
