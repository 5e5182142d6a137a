#include "database/zip_lookup.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/files.h"

namespace {

// Below this many records the search reads them in one go and halves them
// in memory: 16 KB, one read instead of eleven.
constexpr uint32_t kFinalSpan = 2048;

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
  // The lower bound is at most high; its run may go on past the span read
  // first, so the span grows until the run ends.
  uint32_t at = low;
  uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(count - low, uint64_t{high - low} + kMaxZipDistricts + 1));
  std::vector<uint8_t> span;
  bool in_run = false;
  uint32_t run_length = 0;
  while (at < count) {
    span.resize(static_cast<size_t>(wanted) * kZipRecordSize);
    if (!read(source, at, wanted, span.data())) return false;
    uint32_t i = 0;
    if (!in_run) {
      // Where the halving stopped, the records read are halved in memory.
      uint32_t below = 0, above = at < high ? std::min(wanted, high - at) : 0;
      while (below < above) {
        const uint32_t middle = below + (above - below) / 2;
        if (CompareZip(span.data() + static_cast<size_t>(middle) * kZipRecordSize, zip) < 0) {
          below = middle + 1;
        } else {
          above = middle;
        }
      }
      i = below;
      at += below;
    }
    for (; i < wanted; ++i, ++at) {
      const uint8_t* r = span.data() + static_cast<size_t>(i) * kZipRecordSize;
      const bool same = CompareZip(r, zip) == 0;
      if (!same && (in_run || at >= high)) return true;
      if (!same) continue;
      in_run = true;
      AddDistrict(r, out);
      // A run this long is damage, not a ZIP.
      if (out.size() == kMaxZipDistricts || ++run_length == kMaxZipRun) return true;
    }
    wanted = std::min(count - at, kFinalSpan);
  }
  return true;
}

struct Bytes {
  const uint8_t* Data;
  size_t Size;
};

bool ReadFromBytes(const void* source, uint32_t first, uint32_t count, uint8_t* out) {
  const auto& bytes = *static_cast<const Bytes*>(source);
  std::memcpy(out, bytes.Data + static_cast<size_t>(first) * kZipRecordSize,
              static_cast<size_t>(count) * kZipRecordSize);
  return true;
}

bool ReadFromFile(const void* source, uint32_t first, uint32_t count, uint8_t* out) {
  const int fd = *static_cast<const int*>(source);
  const size_t size = static_cast<size_t>(count) * kZipRecordSize;
  // An error, or the file became shorter since it was measured.
  return platform::ReadAt(fd, out, size, uint64_t{first} * kZipRecordSize) == static_cast<long>(size);
}

}  // namespace

bool IsZipCode(std::string_view text) {
  return text.size() == 5 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void FindZipDistricts(const uint8_t* bytes, size_t size, std::string_view zip, std::vector<ZipDistrict>& out) {
  out.clear();
  if (!IsZipCode(zip) || bytes == nullptr) return;
  const Bytes source{bytes, size};
  const auto count =
      static_cast<uint32_t>(std::min<size_t>(size / kZipRecordSize, std::numeric_limits<uint32_t>::max()));
  SearchRecords(&source, ReadFromBytes, count, zip, out);
}

bool OpenZipFile(ZipFile& file, const std::string& full_name) {
  CloseZipFile(file);
  uint64_t size = 0;
  const int fd = platform::OpenRegularFile(full_name, size);
  if (fd < 0) return false;
  const uint64_t records = size / kZipRecordSize;
  file.Fd = fd;
  file.Count = static_cast<uint32_t>(std::min<uint64_t>(records, std::numeric_limits<uint32_t>::max()));
  return true;
}

void CloseZipFile(ZipFile& file) {
  if (file.Fd >= 0) close(file.Fd);
  file = ZipFile{};
}

void FindZipInFile(const ZipFile& file, std::string_view zip, std::vector<ZipDistrict>& out) {
  out.clear();
  if (file.Fd < 0 || !IsZipCode(zip)) return;
  if (!SearchRecords(&file.Fd, ReadFromFile, file.Count, zip, out)) out.clear();
}

ZipLookup LookUpZip(const std::string& full_name, std::string_view zip, std::vector<ZipDistrict>& out) {
  out.clear();
  ZipFile file;
  if (!OpenZipFile(file, full_name)) return ZipLookup::NoFile;
  FindZipInFile(file, zip, out);
  CloseZipFile(file);
  return out.empty() ? ZipLookup::NotFound : ZipLookup::Found;
}
