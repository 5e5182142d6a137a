#include "ui/memo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace ui {
namespace {

void AttachAndDraw(Crt& crt, Memo& memo, uint8_t* buffer, uint16_t buffer_size) {
  AttachMemoText(memo, buffer, buffer_size);
  DrawMemoWindow(crt, memo);
}

}  // namespace

std::string MemoFileMessage(int code, std::string_view name) {
  const std::string n(name);
  switch (code) {
    case kMemoBadPath: return n + " is an invalid pathname";
    case kMemoReadError: return "Error reading " + n;
    case kMemoTooLarge: return n + " is too large to edit";
    case kMemoCreateError: return "Error creating " + n;
    case kMemoWriteError: return "Error writing to " + n;
    case kMemoCloseError: return "Error closing " + n;
    case kMemoRenameError: return "Error renaming " + n;
    case kMemoReadOnly: return n + " is read-only - not replaced";
    default: return "";
  }
}

void ClearMemoFile(Crt& crt, Memo& memo, uint8_t* buffer, uint16_t buffer_size) {
  if (buffer == nullptr || buffer_size < 3) return;
  buffer[0] = kEndMark;
  AttachAndDraw(crt, memo, buffer, buffer_size);
}

namespace {

// as_step: the text read replaces the memo's as one step of its undo history.
int LoadInto(Crt& crt, Memo& memo, uint8_t* buffer, uint16_t buffer_size, std::string_view file_name,
             bool allow_cutting, uint32_t& file_size, bool& refilled, bool as_step) {
  file_size = 0;
  refilled = false;
  if (file_name.empty()) return kMemoNothingRead;
  const std::string name(file_name);
  // Non-blocking, so that a FIFO given as a name cannot hang the open.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT && platform::DirectoryExists(platform::ContainingDirectory(name))) {
      if (!as_step) ClearMemoFile(crt, memo, buffer, buffer_size);
      else if (ReplaceMemoText(memo, "")) DrawMemoWindow(crt, memo);
      refilled = true;
      return kMemoNothingRead;
    }
    if (error == ENOENT || error == ENOTDIR) return kMemoBadPath;
    return kMemoNothingRead;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || buffer == nullptr || buffer_size < 3) {
    close(fd);
    return kMemoNothingRead;
  }
  file_size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  const size_t limit = buffer_size - 3u;
  size_t wanted = static_cast<size_t>(st.st_size);
  bool cut = false;
  if (wanted > limit) {
    if (!allow_cutting) {
      close(fd);
      return kMemoTooLarge;
    }
    wanted = limit;
    cut = true;
  }
  // Read aside first: a read that fails half-way must not cost the text
  // in the editor.
  std::vector<uint8_t> bytes(wanted);
  const long got = platform::ReadAt(fd, bytes.data(), wanted, 0);
  if (got < 0 || static_cast<size_t>(got) < wanted) {
    close(fd);
    return kMemoReadError;
  }
  const bool closed = close(fd) == 0;
  if (as_step) {
    ReplaceMemoText(memo, std::string_view(reinterpret_cast<const char*>(bytes.data()), wanted));
    DrawMemoWindow(crt, memo);
  } else {
    if (wanted > 0) std::memcpy(buffer, bytes.data(), wanted);
    buffer[wanted] = kEndMark;
    AttachAndDraw(crt, memo, buffer, buffer_size);
  }
  refilled = true;
  if (!closed) return kMemoCloseError;
  if (cut) return kMemoCut;
  return wanted == 0 ? kMemoNothingRead : kMemoFileOk;
}

}  // namespace

int LoadMemoFile(Crt& crt, Memo& memo, uint8_t* buffer, uint16_t buffer_size, std::string_view file_name,
                 bool allow_cutting, uint32_t& file_size, bool& refilled) {
  return LoadInto(crt, memo, buffer, buffer_size, file_name, allow_cutting, file_size, refilled, false);
}

int ReloadMemoFile(Crt& crt, Memo& memo, std::string_view file_name, uint32_t& file_size, bool& refilled) {
  return LoadInto(crt, memo, memo.Buffer, memo.BufferSize, file_name, false, file_size, refilled, true);
}

int MemoFileRefusal(std::string_view file_name, std::string& name) {
  if (file_name.empty()) return kMemoCreateError;
  // A letter that is a symbolic link is saved into the file it names, as
  // other editors do: the save's rename would put a file in the link's place.
  if (!platform::FollowLinks(file_name, name)) return kMemoCreateError;
  struct stat old {};
  if (stat(name.c_str(), &old) != 0) return 0;
  // A directory or device of that name is never replaced.
  if (!S_ISREG(old.st_mode)) return kMemoCreateError;
  // Nor is a file the user may not write, though its directory would let
  // the rename replace it; its mode counts even for root, who may write any.
  if (!platform::FileWritable(name)) return kMemoReadOnly;
  return 0;
}

int StoreMemoFile(Memo& memo, std::string_view file_name, bool make_backup) {
  std::string name;
  if (const int refusal = MemoFileRefusal(file_name, name); refusal != 0) return refusal;

  StoreMemoLine(memo);
  const std::string backup = make_backup ? platform::BackupFileName(name) : std::string();
  switch (platform::SaveFileContents(name, MemoText(memo), backup)) {
    case platform::SaveStep::kDone: break;
    case platform::SaveStep::kCreate: return kMemoCreateError;
    case platform::SaveStep::kWrite: return kMemoWriteError;
    case platform::SaveStep::kClose: return kMemoCloseError;
    case platform::SaveStep::kBackup:
    case platform::SaveStep::kRename: return kMemoRenameError;
  }
  memo.Modified = false;
  return kMemoFileOk;
}

}  // namespace ui
