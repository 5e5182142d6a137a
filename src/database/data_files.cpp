#include "database/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// Big enough that a scan costs few system calls, small enough to keep.
constexpr size_t kBufferBytes = 256 * 1024;

uint32_t RecordsPerBuffer(const RecordFile& file) {
  return static_cast<uint32_t>(std::max<size_t>(1, kBufferBytes / file.record_size));
}

// Reads as much of [offset, offset + size) as the file has; the number of
// bytes read, or -1 on an error.
ssize_t ReadAt(int fd, uint8_t* into, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, into + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// Fills the buffer with records from first on; held is how many whole ones
// arrived (fewer when the file has been cut short).
bool Fill(RecordFile& file, uint32_t first) {
  const uint32_t wanted = std::min(RecordsPerBuffer(file), file.count - first);
  file.first = first;
  file.held = 0;
  const ssize_t got = ReadAt(file.fd, file.buffer.data(), static_cast<size_t>(wanted) * file.record_size,
                             static_cast<off_t>(first) * static_cast<off_t>(file.record_size));
  if (got < 0) return false;
  file.held = static_cast<uint32_t>(static_cast<size_t>(got) / file.record_size);
  return true;
}

}  // namespace

bool OpenRecordFile(RecordFile& file, const std::string& full_name, size_t record_size) {
  CloseRecordFile(file);
  if (record_size == 0) return false;
  // O_NONBLOCK keeps a FIFO of that name from hanging the open; it is
  // refused below like any other non-file.
  const int fd = open(full_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  file.fd = fd;
  file.record_size = record_size;
  const uint64_t records = static_cast<uint64_t>(st.st_size) / record_size;
  file.count = static_cast<uint32_t>(std::min<uint64_t>(records, std::numeric_limits<uint32_t>::max()));
  file.buffer.assign(static_cast<size_t>(RecordsPerBuffer(file)) * record_size, 0);
  file.first = 0;
  file.held = 0;
  return true;
}

bool ReadRecord(RecordFile& file, uint32_t n, uint8_t* out) {
  if (file.fd < 0 || n >= file.count) return false;
  if (n < file.first || n >= file.first + file.held) {
    // Going backwards the buffer ends at n, otherwise it starts there, so a
    // scan either way reads each part of the file once.
    const uint32_t per_buffer = RecordsPerBuffer(file);
    const bool backwards = n < file.first && file.first - n <= per_buffer;
    const uint32_t first = backwards && n + 1 > per_buffer ? n + 1 - per_buffer : backwards ? 0 : n;
    if (!Fill(file, first)) return false;
    if (n < file.first || n >= file.first + file.held) return false;
  }
  std::memcpy(out, file.buffer.data() + static_cast<size_t>(n - file.first) * file.record_size, file.record_size);
  return true;
}

void CloseRecordFile(RecordFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.count = 0;
  file.first = 0;
  file.held = 0;
  file.buffer.clear();
  file.buffer.shrink_to_fit();
}
