#include "database/zip_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// Below this many records the rest of the search reads them in one go:
// 4 KB, one read instead of nine more.
constexpr uint32_t kFinalSpan = 512;

// Reads count records from first into out; false when they are not all there.
using ReadRecords = bool (*)(const void* source, uint32_t first, uint32_t count, uint8_t* out);

int CompareZip(const uint8_t* record, std::string_view zip) { return std::memcmp(record, zip.data(), 5); }

void AddDistrict(const uint8_t* record, std::vector<ZipDistrict>& out) {
  const auto capital = [](uint8_t c) { return c >= 'A' && c <= 'Z'; };
  if (!capital(record[5]) || !capital(record[6])) return;
  ZipDistrict pair{std::string(reinterpret_cast<const char*>(record + 5), 2), record[7]};
  for (const ZipDistrict& seen : out)
    if (seen.State == pair.State && seen.District == pair.District) return;
  out.push_back(std::move(pair));
}

// Lower bound of zip by halving, then the run of its records from there.
// Every probe stays inside [0, count), whatever order the records are in.
bool SearchRecords(const void* source, ReadRecords read, uint32_t count, std::string_view zip,
                   std::vector<ZipDistrict>& out) {
  uint32_t low = 0, high = count;
  uint8_t record[kZipRecordSize];
  while (high - low > kFinalSpan) {
    const uint32_t middle = low + (high - low) / 2;
    if (!read(source, middle, 1, record)) return false;
    if (CompareZip(record, zip) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // The run may go on past high: take room for a whole run beyond it.
  const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(count, uint64_t{high} + kMaxZipDistricts + 1));
  std::vector<uint8_t> span(static_cast<size_t>(end - low) * kZipRecordSize);
  if (end > low && !read(source, low, end - low, span.data())) return false;
  bool in_run = false;
  for (uint32_t i = 0; i < end - low; ++i) {
    const uint8_t* r = span.data() + static_cast<size_t>(i) * kZipRecordSize;
    const bool same = CompareZip(r, zip) == 0;
    if (in_run && !same) break;
    if (!same) continue;
    in_run = true;
    AddDistrict(r, out);
    if (out.size() == kMaxZipDistricts) break;
  }
  return true;
}

struct Bytes {
  const uint8_t* data;
  size_t size;
};

bool ReadFromBytes(const void* source, uint32_t first, uint32_t count, uint8_t* out) {
  const auto& bytes = *static_cast<const Bytes*>(source);
  std::memcpy(out, bytes.data + static_cast<size_t>(first) * kZipRecordSize, static_cast<size_t>(count) * kZipRecordSize);
  return true;
}

bool ReadFromFile(const void* source, uint32_t first, uint32_t count, uint8_t* out) {
  const int fd = *static_cast<const int*>(source);
  const size_t size = static_cast<size_t>(count) * kZipRecordSize;
  const off_t offset = static_cast<off_t>(first) * static_cast<off_t>(kZipRecordSize);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, out + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // An error, or the file became shorter since it was measured.
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

bool IsZipCode(std::string_view text) {
  return text.size() == 5 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void FindZipDistricts(const uint8_t* bytes, size_t size, std::string_view zip, std::vector<ZipDistrict>& out) {
  out.clear();
  if (!IsZipCode(zip) || bytes == nullptr) return;
  const Bytes source{bytes, size};
  const auto count = static_cast<uint32_t>(std::min<size_t>(size / kZipRecordSize, std::numeric_limits<uint32_t>::max()));
  SearchRecords(&source, ReadFromBytes, count, zip, out);
}

ZipLookup LookUpZip(const std::string& full_name, std::string_view zip, std::vector<ZipDistrict>& out) {
  out.clear();
  // O_NONBLOCK: a FIFO of that name cannot hang the open; it is refused below.
  const int fd = open(full_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ZipLookup::NoFile;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ZipLookup::NoFile;
  }
  if (IsZipCode(zip)) {
    const uint64_t records = static_cast<uint64_t>(st.st_size) / kZipRecordSize;
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(records, std::numeric_limits<uint32_t>::max()));
    // A read that fails midway keeps what was found before it: nothing.
    if (!SearchRecords(&fd, ReadFromFile, count, zip, out)) out.clear();
  }
  close(fd);
  return out.empty() ? ZipLookup::NotFound : ZipLookup::Found;
}
