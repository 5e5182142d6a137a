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
// Nor can a run of one ZIP's records be read beyond this many.
inline constexpr uint32_t kMaxZipRun = 4096;

struct ZipDistrict {
  std::string State;     // two capital letters
  uint8_t District = 0;  // 0: at large or a delegate
};

enum class ZipLookup : uint8_t { Found, NotFound, NoFile };

// Five digits, nothing else.
bool IsZipCode(std::string_view text);

// The pairs of zip among the whole records of bytes (a partial record at
// the end is ignored), in file order, without repeats. Records are found by
// binary search; unsorted records can hide a ZIP but never give another's.
// Records whose state is not two capital letters are skipped; at most
// kMaxZipDistricts pairs from the first kMaxZipRun records of the run.
void FindZipDistricts(const uint8_t* bytes, size_t size, std::string_view zip, std::vector<ZipDistrict>& out);

// An open PASZIP.DAT; count is its number of whole records.
struct ZipFile {
  int Fd = -1;
  uint32_t Count = 0;
};
// False when full_name is no regular file that can be read.
bool OpenZipFile(ZipFile& file, const std::string& full_name);
void CloseZipFile(ZipFile& file);
// The search of FindZipDistricts over the open file, read only where the
// search looks. A read error midway finds nothing.
void FindZipInFile(const ZipFile& file, std::string_view zip, std::vector<ZipDistrict>& out);

// Opens full_name, searches it and closes it.
ZipLookup LookUpZip(const std::string& full_name, std::string_view zip, std::vector<ZipDistrict>& out);
