#include "database/data_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/files.h"

namespace {

// Big enough that a scan costs few system calls, small enough to keep.
constexpr size_t kBufferBytes = 256 * 1024;

uint32_t RecordsPerBuffer(const RecordFile& file) {
  return static_cast<uint32_t>(std::max<size_t>(1, kBufferBytes / file.RecordSize));
}

// Fills the buffer with records from first on; held is how many whole ones
// arrived (fewer when the file has been cut short).
bool Fill(RecordFile& file, uint32_t first) {
  const uint32_t wanted = std::min(RecordsPerBuffer(file), file.Count - first);
  file.First = first;
  file.Held = 0;
  const long got = platform::ReadAt(file.Fd, file.Buffer.data(), static_cast<size_t>(wanted) * file.RecordSize,
                                    uint64_t{first} * file.RecordSize);
  if (got < 0) return false;
  file.Held = static_cast<uint32_t>(static_cast<size_t>(got) / file.RecordSize);
  return true;
}

}  // namespace

bool OpenRecordFile(RecordFile& file, const std::string& full_name, size_t record_size) {
  CloseRecordFile(file);
  if (record_size == 0) return false;
  uint64_t size = 0;
  const int fd = platform::OpenRegularFile(full_name, size);
  if (fd < 0) return false;
  file.Fd = fd;
  file.RecordSize = record_size;
  const uint64_t records = size / record_size;
  file.Count = static_cast<uint32_t>(std::min<uint64_t>(records, std::numeric_limits<uint32_t>::max()));
  file.Buffer.assign(static_cast<size_t>(RecordsPerBuffer(file)) * record_size, 0);
  file.First = 0;
  file.Held = 0;
  return true;
}

const uint8_t* RecordAfterFill(RecordFile& file, uint32_t n) {
  if (file.Fd < 0 || n >= file.Count) return nullptr;
  if (n < file.First || n >= file.First + file.Held) {
    // Going backwards the buffer ends at n, otherwise it starts there, so a
    // scan either way reads each part of the file once.
    const uint32_t per_buffer = RecordsPerBuffer(file);
    const bool backwards = n < file.First && file.First - n <= per_buffer;
    const uint32_t first = backwards && n + 1 > per_buffer ? n + 1 - per_buffer : backwards ? 0 : n;
    if (!Fill(file, first)) return nullptr;
    if (n < file.First || n >= file.First + file.Held) return nullptr;
  }
  return file.Buffer.data() + static_cast<size_t>(n - file.First) * file.RecordSize;
}

bool ReadRecord(RecordFile& file, uint32_t n, uint8_t* out) {
  const uint8_t* record = RecordAt(file, n);
  if (record == nullptr) return false;
  std::memcpy(out, record, file.RecordSize);
  return true;
}

void CloseRecordFile(RecordFile& file) {
  if (file.Fd >= 0) close(file.Fd);
  file.Fd = -1;
  file.Count = 0;
  file.First = 0;
  file.Held = 0;
  file.Buffer.clear();
  file.Buffer.shrink_to_fit();
}
