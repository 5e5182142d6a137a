// The ZIP file PASZIP.DAT: 8-byte records sorted by ZIP (5 ZIP characters,
// 2 state characters, 1 district byte), no header. A ZIP that crosses a
// district or state line has one record per (state, district) pair.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kZipFileName = "PASZIP.DAT";
inline constexpr size_t kZipRecordSize = 8;
// No real ZIP has more than six pairs; a damaged file cannot flood the list.
inline constexpr size_t kMaxZipDistricts = 32;

struct ZipDistrict {
  std::string State;  // two capital letters
  uint8_t District = 0;  // 0: at large or a delegate
};

enum class ZipLookup : uint8_t { Found, NotFound, NoFile };

// Five digits, nothing else.
bool IsZipCode(std::string_view text);

// The pairs of zip among the whole records of bytes (a partial record at
// the end is ignored), in file order, without repeats. Records are found by
// binary search; unsorted records can hide a ZIP but never give another's.
// Records whose state is not two capital letters are skipped.
void FindZipDistricts(const uint8_t* bytes, size_t size, std::string_view zip, std::vector<ZipDistrict>& out);

// The same over the file full_name, read only where the search looks.
ZipLookup LookUpZip(const std::string& full_name, std::string_view zip, std::vector<ZipDistrict>& out);
