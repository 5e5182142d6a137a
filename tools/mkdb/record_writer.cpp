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

bool Failed(const RecordWriter& writer, std::string& error, const char* what, int code) {
  error = writer.path + ": " + what + ": " + std::strerror(code);
  return false;
}

bool Flush(RecordWriter& writer, std::string& error) {
  int code = 0;
  const std::string_view bytes(reinterpret_cast<const char*>(writer.pending.data()), writer.pending.size());
  if (!platform::WriteAll(writer.fd, bytes, code)) return Failed(writer, error, "cannot write", code);
  writer.pending.clear();
  return true;
}

}  // namespace

bool BeginRecords(RecordWriter& writer, const std::string& path, std::string& error) {
  AbandonRecords(writer);
  writer.path = path;
  std::string pattern = path + ".tmp-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return Failed(writer, error, "cannot create a file beside it", errno);
  // mkstemp makes the file private; a data file gets the usual rights.
  fchmod(fd, static_cast<mode_t>(platform::NewFileMode()));
  writer.fd = fd;
  writer.temp_path = pattern;
  writer.pending.reserve(kFlushBytes);
  writer.finished = false;
  return true;
}

bool AppendRecord(RecordWriter& writer, const uint8_t* bytes, size_t size, std::string& error) {
  if (writer.fd < 0 || writer.finished) return Failed(writer, error, "cannot write", EBADF);
  writer.pending.insert(writer.pending.end(), bytes, bytes + size);
  return writer.pending.size() < kFlushBytes || Flush(writer, error);
}

bool FinishRecords(RecordWriter& writer, std::string& error) {
  if (writer.fd < 0 || writer.finished) return Failed(writer, error, "cannot write", EBADF);
  if (!Flush(writer, error)) return false;
  if (fsync(writer.fd) != 0) return Failed(writer, error, "cannot write", errno);
  const int fd = writer.fd;
  writer.fd = -1;
  if (close(fd) != 0) return Failed(writer, error, "cannot write", errno);
  writer.finished = true;
  return true;
}

bool CommitRecords(RecordWriter& writer, std::string& error) {
  if (!writer.finished) return Failed(writer, error, "cannot put in place", EINVAL);
  if (std::rename(writer.temp_path.c_str(), writer.path.c_str()) != 0)
    return Failed(writer, error, "cannot put in place", errno);
  writer.temp_path.clear();
  platform::SyncDirectory(platform::ContainingDirectory(writer.path));
  return true;
}

void AbandonRecords(RecordWriter& writer) {
  if (writer.fd >= 0) close(writer.fd);
  writer.fd = -1;
  if (!writer.temp_path.empty()) unlink(writer.temp_path.c_str());
  writer.temp_path.clear();
  writer.pending.clear();
  writer.finished = false;
}

}  // namespace mkdb
