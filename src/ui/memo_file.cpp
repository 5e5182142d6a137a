#include "ui/memo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "ui/text_format.h"

namespace ui {
namespace {

// The message line's room: 80 columns less the cursor after the text and a blank.
constexpr size_t kMessageRoom = 78;

void AttachAndDraw(Crt& crt, Memo& memo, uint8_t* buffer, uint16_t buffer_size) {
  AttachMemoText(memo, buffer, buffer_size);
  DrawMemoWindow(crt, memo);
}

// 65518 as 65,518.
std::string Grouped(size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The file's own name and where in it, before what: its front cut where
// the message line would not hold it all (never inside a character).
std::string AtLineAndColumn(std::string_view name, const MemoLoadNote& note, const std::string& what) {
  const std::string tail =
      " line " + std::to_string(note.Line) + ", column " + std::to_string(note.Column) + ": " + what;
  std::string_view shown = name.substr(name.rfind('/') + 1);
  const size_t room = kMessageRoom > tail.size() + 4 ? kMessageRoom - tail.size() : 4;
  std::string head;
  if (shown.size() > room) {
    size_t from = shown.size() - (room - 3);
    while (from < shown.size() && (static_cast<uint8_t>(shown[from]) & 0xC0) == 0x80) ++from;
    shown.remove_prefix(from);
    head = "...";
  }
  return head + std::string(shown) + tail;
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

std::string MemoLoadMessage(int code, const MemoLoadNote& note, std::string_view name) {
  if (code == kMemoNotPcText) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(note.Lacking));
    return AtLineAndColumn(name, note, std::string("the PC character set lacks ") + hex + " - not loaded");
  }
  if (code == kMemoTextAfterEnd) return AtLineAndColumn(name, note, "text after the end mark Ctrl-Z - not loaded");
  if (code == kMemoNothingRead && note.NotRegular) return std::string(name) + " is not a regular file";
  if (code == kMemoNothingRead && note.OpenError != 0) return "Error opening " + std::string(name);
  if (code == kMemoTooLarge && note.Limit != 0) {
    // The sizes where the line holds them: a long name matters more.
    std::string message = MemoFileMessage(code, name);
    const std::string sizes = " (" + Grouped(note.Size) +
                              (note.SizeOfFile ? " bytes; at most " : " bytes of text; at most ") +
                              Grouped(note.Limit) + (note.SizeOfFile ? " of text)" : ")");
    if (message.size() + sizes.size() <= kMessageRoom) message += sizes;
    return message;
  }
  std::string message = MemoFileMessage(code, name);
  if (!message.empty() || note.Plained == 0) return message;
  if (note.Plained == 1) return "1 typographic character was changed to its plain form.";
  return std::to_string(note.Plained) + " typographic characters were changed to their plain forms.";
}

std::string MemoFileBytes(const Memo& memo) {
  std::string_view text = MemoText(memo);
  if (!text.empty() && static_cast<uint8_t>(text.back()) == kEndMark) text.remove_suffix(1);
  return EncodeTextFile(text, memo.FileFormat);
}

void ClearMemoFile(Crt& crt, Memo& memo, uint8_t* buffer, uint16_t buffer_size) {
  if (buffer == nullptr || buffer_size < 3) return;
  buffer[0] = kEndMark;
  AttachAndDraw(crt, memo, buffer, buffer_size);
}

MemoFileRead ReadMemoFile(std::string_view file_name, uint16_t buffer_size, bool allow_cutting,
                          const TextFileFormat* known) {
  MemoFileRead read;
  MemoLoadNote& note = read.Note;
  if (file_name.empty() || buffer_size < 3) return read;
  const std::string name(file_name);
  // A FIFO or a device is not opened at all: its open could wait for a
  // writer or act on the device.
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT && platform::DirectoryExists(platform::ContainingDirectory(name))) {
      read.Refills = true;
      return read;
    }
    if (error == ENOENT || error == ENOTDIR) read.Code = kMemoBadPath;
    else note.OpenError = error;
    return read;
  }
  if (!S_ISREG(st.st_mode)) {
    note.NotRegular = true;
    return read;
  }
  // Non-blocking all the same, for a name replaced by a FIFO meanwhile.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    note.OpenError = errno;
    return read;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    note.NotRegular = true;
    return read;
  }
  read.FileSize = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  const size_t limit = buffer_size - 3u;
  note.Limit = limit;
  // The limit is on the PC text; a UTF-8 file takes up to three bytes for
  // a character of it, so a file four times as large can never fit.
  const size_t most = 4 * limit + 4;
  size_t wanted = static_cast<size_t>(st.st_size);
  if (wanted > most) {
    if (!allow_cutting) {
      close(fd);
      read.Code = kMemoTooLarge;
      note.Size = static_cast<size_t>(st.st_size);
      note.SizeOfFile = true;
      return read;
    }
    wanted = most;
  }
  // Read aside first: a read that fails half-way must not cost the text
  // in the editor.
  std::string bytes(wanted, '\0');
  const long got = platform::ReadAt(fd, reinterpret_cast<uint8_t*>(bytes.data()), wanted, 0);
  if (got < 0 || static_cast<size_t>(got) < wanted) {
    close(fd);
    read.Code = kMemoReadError;
    return read;
  }
  const bool closed = close(fd) == 0;
  DecodedText decoded = known != nullptr ? DecodeTextFile(bytes, *known) : DecodeTextFile(bytes);
  bytes = std::string();
  if (decoded.Lacking != 0 || decoded.TextAfterEnd) {
    note.Lacking = decoded.Lacking;
    note.Line = decoded.Line;
    note.Column = decoded.Column;
    read.Code = decoded.Lacking != 0 ? kMemoNotPcText : kMemoTextAfterEnd;
    return read;
  }
  bool cut = false;
  if (decoded.Text.size() > limit) {
    if (!allow_cutting) {
      read.Code = kMemoTooLarge;
      note.Size = decoded.Text.size();
      return read;
    }
    decoded.Text.resize(limit);
    cut = true;
  }
  read.Refills = true;
  read.Text = std::move(decoded.Text);
  read.Format = decoded.Format;
  note.FromFile = true;
  note.Plained = decoded.Plained;
  if (!closed) read.Code = kMemoCloseError;
  else if (cut) read.Code = kMemoCut;
  else read.Code = read.Text.empty() ? kMemoNothingRead : kMemoFileOk;
  return read;
}

namespace {

// as_step: the text read replaces the memo's as one step of its undo history.
int LoadInto(Crt& crt, Memo& memo, uint8_t* buffer, uint16_t buffer_size, std::string_view file_name,
             bool allow_cutting, uint32_t& file_size, bool& refilled, bool as_step, MemoLoadNote* told) {
  // The memo's own file read again is in the format the memo knows: the
  // program wrote it so.
  MemoFileRead read =
      ReadMemoFile(file_name, buffer == nullptr ? 0 : buffer_size, allow_cutting, as_step ? &memo.FileFormat : nullptr);
  file_size = read.FileSize;
  refilled = read.Refills;
  const MemoLoadNote& note = read.Note;
  if (told != nullptr) *told = note;
  if (!read.Refills) return read.Code;
  const std::string& text = read.Text;
  if (as_step) {
    if (ReplaceMemoText(memo, text) || note.FromFile) DrawMemoWindow(crt, memo);
  } else if (!note.FromFile) {
    ClearMemoFile(crt, memo, buffer, buffer_size);
  } else {
    if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = kEndMark;
    AttachAndDraw(crt, memo, buffer, buffer_size);
  }
  if (!note.FromFile) return read.Code;
  if (!as_step) memo.FileFormat = read.Format;
  // Text that is not the file's any more is a change to save.
  if (note.Plained > 0) memo.Modified = true;
  return read.Code;
}

}  // namespace

int LoadMemoFile(Crt& crt, Memo& memo, uint8_t* buffer, uint16_t buffer_size, std::string_view file_name,
                 bool allow_cutting, uint32_t& file_size, bool& refilled, MemoLoadNote* note) {
  return LoadInto(crt, memo, buffer, buffer_size, file_name, allow_cutting, file_size, refilled, false, note);
}

int ReloadMemoFile(Crt& crt, Memo& memo, std::string_view file_name, uint32_t& file_size, bool& refilled,
                   MemoLoadNote* note) {
  return LoadInto(crt, memo, memo.Buffer, memo.BufferSize, file_name, false, file_size, refilled, true, note);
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
  switch (platform::SaveFileContents(name, MemoFileBytes(memo), backup)) {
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
