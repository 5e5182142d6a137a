#include "letter/emergency_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "ui/memo.h"

namespace {

// The copy holds the letter's text, so it gets the letter file's rights; a
// letter not yet on disk gets those of any new file.
mode_t CopyMode(const std::string& letter_file_name) {
  struct stat st {};
  if (!letter_file_name.empty() && stat(letter_file_name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    return st.st_mode & 0777;
  return static_cast<mode_t>(platform::NewFileMode());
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

int WriteEmergencyCopy(LetterState& letter, std::string& copy_name) {
  ui::Memo& memo = letter.LetterMemo;
  ui::StoreMemoLine(memo);
  copy_name = EmergencyCopyName(letter.LetterFileName);
  const std::string_view text = ui::MemoText(memo);
  if (!memo.modified || text.empty()) return kEmergencyCopyNotNeeded;

  const std::string dir = platform::ContainingDirectory(copy_name);
  std::string temp = dir + (dir.back() == '/' ? "" : "/") + ".inkpo-sav-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return kEmergencyCopyFailed;
  fchmod(fd, CopyMode(letter.LetterFileName));
  const bool written = platform::WriteAll(fd, text) && fsync(fd) == 0;
  if (close(fd) != 0 || !written || std::rename(temp.c_str(), copy_name.c_str()) != 0) {
    unlink(temp.c_str());
    return kEmergencyCopyFailed;
  }
  platform::SyncDirectory(dir);
  return kEmergencyCopyWritten;
}
