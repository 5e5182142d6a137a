#include "letter/emergency_copy.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "ui/memo.h"
#include "ui/memo_file.h"

namespace {

// Room left in a file name for the number of a taken name (".100").
constexpr size_t kNumberRoom = 4;
constexpr int kMostNumbers = 100;

// The copy holds the letter's text, so it gets the letter file's rights; a
// letter not yet on disk gets those of any new file.
mode_t CopyMode(const std::string& letter_file_name) {
  struct stat st {};
  if (!letter_file_name.empty() && stat(letter_file_name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    return st.st_mode & 0777;
  return static_cast<mode_t>(platform::NewFileMode());
}

// A relative name from the current directory; as it is when that is gone.
std::string FullName(const std::string& name) {
  if (name.empty() || name.front() == '/') return name;
  std::error_code error;
  const std::filesystem::path dir = std::filesystem::current_path(error);
  return error ? name : platform::InDirectory(dir.string(), name);
}

// NAME.SAV beside the letter: written aside, then renamed over an older copy.
bool WriteBeside(const std::string& copy_name, const std::string& letter_file_name, std::string_view text) {
  const std::string dir = platform::ContainingDirectory(copy_name);
  // A temporary name with our process id: a copy cut short by a crash is
  // kept as a REC file at the next start, not taken from a running program.
  std::string temp;
  const int fd = platform::CreateTempFile(dir, temp);
  if (fd < 0) return false;
  fchmod(fd, CopyMode(letter_file_name));
  const bool written = platform::WriteAll(fd, text) && fsync(fd) == 0;
  if (close(fd) != 0 || !written || std::rename(temp.c_str(), copy_name.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  platform::SyncDirectory(dir);
  return true;
}

// A file of its own in a fallback directory, never replacing anything there.
bool WriteInFallback(const std::string& dir, const std::string& base, std::string_view text, std::string& name) {
  if (!platform::MakeDirectories(dir, 0700)) return false;
  for (int number = 1; number <= kMostNumbers; ++number) {
    name = platform::InDirectory(dir, number == 1 ? base : base + "." + std::to_string(number));
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    fchmod(fd, 0600);  // whatever the umask
    const bool written = platform::WriteAll(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0 || !written) {
      unlink(name.c_str());
      break;
    }
    platform::SyncDirectory(dir);
    return true;
  }
  name.clear();
  return false;
}

}  // namespace

std::string EmergencyCopyName(std::string_view letter_file_name) {
  const std::string name(letter_file_name.empty() ? std::string_view(kScratchLetterName) : letter_file_name);
  // The BAK name with its last three letters changed: the same rule, whatever it is.
  std::string copy = platform::BackupFileName(name);
  copy.replace(copy.size() - 3, 3, "SAV");
  if (copy == name) copy += ".SAV";
  return copy;
}

std::vector<std::string> EmergencyCopyFallbacks() {
  std::vector<std::string> places;
  const std::string home = platform::HomeDirectory();
  // Relative XDG paths are to be ignored, as the base directory rules say.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') places.push_back(platform::InDirectory(state, "inkpost"));
  else if (!home.empty()) places.push_back(platform::InDirectory(home, ".local/state/inkpost"));
  if (!home.empty()) places.push_back(home);
  places.push_back("/tmp");
  return places;
}

std::string FallbackCopyName(std::string_view beside) {
  std::string name(beside);
  while (!name.empty() && name.front() == '/') name.erase(0, 1);
  for (char& ch : name)
    if (ch == '/') ch = '%';
  constexpr size_t kMostBytes = NAME_MAX - kNumberRoom;
  if (name.size() > kMostBytes) {
    name.erase(0, name.size() - kMostBytes);
    // Start at a directory's name rather than inside one.
    const size_t mark = name.find('%');
    if (mark != std::string::npos && mark + 1 < name.size()) name.erase(0, mark + 1);
  }
  return name;
}

EmergencyCopy WriteEmergencyCopy(LetterState& letter, const std::vector<std::string>& fallbacks) {
  EmergencyCopy copy;
  ui::Memo& memo = letter.LetterMemo;
  ui::StoreMemoLine(memo);
  copy.Beside = FullName(EmergencyCopyName(letter.LetterFileName));
  copy.Fallbacks = fallbacks;
  if (!memo.Modified || ui::MemoText(memo).empty()) return copy;
  // In the letter file's own format, so that the copy can take its place.
  const std::string text = ui::MemoFileBytes(memo);

  copy.Result = kEmergencyCopyWritten;
  if (WriteBeside(copy.Beside, letter.LetterFileName, text)) {
    copy.Name = copy.Beside;
    return copy;
  }
  const std::string base = FallbackCopyName(copy.Beside);
  for (const std::string& dir : fallbacks)
    if (WriteInFallback(dir, base, text, copy.Name)) return copy;
  copy.Result = kEmergencyCopyFailed;
  return copy;
}

std::string EmergencyCopyMessage(const EmergencyCopy& copy) {
  if (copy.Result == kEmergencyCopyNotNeeded) return "";
  if (copy.Result == kEmergencyCopyWritten) {
    std::string line = "inkpost: the unsaved letter was written to " + copy.Name;
    if (copy.Name != copy.Beside) line += " (" + copy.Beside + " could not be written)";
    return line;
  }
  std::string line = "inkpost: the unsaved letter could not be written to " + copy.Beside;
  for (size_t k = 0; k < copy.Fallbacks.size(); ++k)
    line += (k + 1 == copy.Fallbacks.size() ? " or " : ", ") + copy.Fallbacks[k] + "/";
  return line;
}
