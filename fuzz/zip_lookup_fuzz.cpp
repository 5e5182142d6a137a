// Any PASZIP.DAT and any ZIP through the lookup. Input: the first 5 bytes
// are the ZIP asked for (shorter: padded with '0'), the rest is the file.
// Checked:
// - the file's bytes are read only inside their records (they lie alone on
//   the heap, cut to whole records, so a read past them is a sanitizer report);
// - every pair found is that of a whole record of the asked ZIP, with two
//   capital letters for its state, given once, at most kMaxZipDistricts;
// - a ZIP that is not five digits finds nothing;
// - when the records are sorted, exactly the ZIP's pairs are found (up to
//   the limits of a run).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/zip_lookup.h"

namespace {

void Fail() { __builtin_trap(); }

bool SamePair(const uint8_t* record, const ZipDistrict& pair) {
  return pair.State.size() == 2 && record[5] == static_cast<uint8_t>(pair.State[0]) &&
         record[6] == static_cast<uint8_t>(pair.State[1]) && record[7] == pair.District;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string zip(5, '0');
  std::memcpy(zip.data(), data, std::min<size_t>(size, 5));
  const size_t file_size = size > 5 ? size - 5 : 0;
  const size_t whole = file_size / kZipRecordSize * kZipRecordSize;
  auto file = std::make_unique<uint8_t[]>(std::max<size_t>(file_size, 1));
  if (file_size > 0) std::memcpy(file.get(), data + 5, file_size);

  std::vector<ZipDistrict> found;
  FindZipDistricts(file.get(), file_size, zip, found);
  if (!IsZipCode(zip) && !found.empty()) Fail();
  if (found.size() > kMaxZipDistricts) Fail();

  std::vector<ZipDistrict> expected;
  for (size_t at = 0; at < whole; at += kZipRecordSize) {
    const uint8_t* r = file.get() + at;
    if (std::memcmp(r, zip.data(), 5) != 0) continue;
    if (r[5] < 'A' || r[5] > 'Z' || r[6] < 'A' || r[6] > 'Z') continue;
    const ZipDistrict pair{std::string(reinterpret_cast<const char*>(r + 5), 2), r[7]};
    if (std::none_of(expected.begin(), expected.end(),
                     [&](const ZipDistrict& e) { return e.State == pair.State && e.District == pair.District; }))
      expected.push_back(pair);
  }
  for (size_t i = 0; i < found.size(); ++i) {
    if (std::none_of(expected.begin(), expected.end(), [&](const ZipDistrict& e) {
          return e.State == found[i].State && e.District == found[i].District;
        }))
      Fail();
    for (size_t k = 0; k < i; ++k)
      if (found[k].State == found[i].State && found[k].District == found[i].District) Fail();
  }

  // Sorted records: the whole answer.
  std::vector<std::string> records;
  for (size_t at = 0; at < whole; at += kZipRecordSize)
    records.emplace_back(reinterpret_cast<const char*>(file.get() + at), kZipRecordSize);
  std::sort(records.begin(), records.end());
  std::string sorted;
  for (const std::string& r : records) sorted += r;
  FindZipDistricts(reinterpret_cast<const uint8_t*>(sorted.data()), sorted.size(), zip, found);
  if (IsZipCode(zip) && records.size() <= kMaxZipRun && found.size() != std::min(expected.size(), kMaxZipDistricts))
    Fail();
  for (const ZipDistrict& pair : found) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const std::string& r) {
      return r.compare(0, 5, zip) == 0 && SamePair(reinterpret_cast<const uint8_t*>(r.data()), pair);
    });
    if (it == records.end()) Fail();
  }
  return 0;
}
