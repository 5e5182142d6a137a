/*
 * Collects bytes in memory and carries them to the target in steps. The order is BeginRecords, any
 * number of AppendRecord, FinishRecords, then CommitRecords; Fd and Finished hold the progress,
 * and a step taken too early fails. AbandonRecords may follow at any point and resets the writer.
 */
#include "mkdb/record_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/files.h"

namespace mkdb {
namespace {

constexpr size_t kFlushBytes = 1 << 20;

// The error number is passed by value, so building the message cannot change it.
bool Failed(const RecordWriter& writer, std::string& error, const char* what, int code) {
  error = writer.Path + ": " + what + ": " + std::strerror(code);
  return false;
}

bool Flush(RecordWriter& writer, std::string& error) {
  int code = 0;
  const std::string_view bytes(reinterpret_cast<const char*>(writer.Pending.data()), writer.Pending.size());
  if (!platform::WriteAll(writer.Fd, bytes, code)) return Failed(writer, error, "cannot write", code);
  writer.Pending.clear();
  return true;
}

}  // namespace

bool BeginRecords(RecordWriter& writer, const std::string& path, std::string& error) {
  // Lets a writer be used again: a temporary file left from an earlier run is closed and removed
  // first.
  AbandonRecords(writer);
  writer.Path = path;
  std::string pattern = path + ".tmp-XXXXXX";
  // mkstemp overwrites the X's in place, so pattern holds the real name afterwards.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return Failed(writer, error, "cannot create a file beside it", errno);
  // mkstemp makes the file private; a data file gets the usual rights.
  fchmod(fd, static_cast<mode_t>(platform::NewFileMode()));
  writer.Fd = fd;
  writer.TempPath = pattern;
  writer.Pending.reserve(kFlushBytes);
  writer.Finished = false;
  return true;
}

bool AppendRecord(RecordWriter& writer, const uint8_t* bytes, size_t size, std::string& error) {
  if (writer.Fd < 0 || writer.Finished) return Failed(writer, error, "cannot write", EBADF);
  writer.Pending.insert(writer.Pending.end(), bytes, bytes + size);
  // Bytes reach the file only once 1 << 20 of them are pending; a smaller rest waits for
  // FinishRecords.
  return writer.Pending.size() < kFlushBytes || Flush(writer, error);
}

bool FinishRecords(RecordWriter& writer, std::string& error) {
  if (writer.Fd < 0 || writer.Finished) return Failed(writer, error, "cannot write", EBADF);
  if (!Flush(writer, error)) return false;
  if (fsync(writer.Fd) != 0) return Failed(writer, error, "cannot write", errno);
  const int fd = writer.Fd;
  // Given up before close, so AbandonRecords cannot close the descriptor a second time if close
  // fails. TempPath stays set, so the file is still removed.
  writer.Fd = -1;
  if (close(fd) != 0) return Failed(writer, error, "cannot write", errno);
  writer.Finished = true;
  return true;
}

bool CommitRecords(RecordWriter& writer, std::string& error) {
  if (!writer.Finished) return Failed(writer, error, "cannot put in place", EINVAL);
  if (std::rename(writer.TempPath.c_str(), writer.Path.c_str()) != 0)
    return Failed(writer, error, "cannot put in place", errno);
  // Nothing lies under that name after the rename, and AbandonRecords must not try to remove it.
  writer.TempPath.clear();
  platform::SyncDirectory(platform::ContainingDirectory(writer.Path));
  return true;
}

void AbandonRecords(RecordWriter& writer) {
  if (writer.Fd >= 0) close(writer.Fd);
  writer.Fd = -1;
  if (!writer.TempPath.empty()) unlink(writer.TempPath.c_str());
  writer.TempPath.clear();
  writer.Pending.clear();
  writer.Finished = false;
}

}  // namespace mkdb
