// PASEXT.DAT byte for byte, and its reading by the program. The file is a
// row of fixed-size records like PASMEN.DAT's (strings a length byte and
// the field's capacity, numbers little-endian): record 0 the header, then
// one entry per member record of PASMEN.DAT, in the same order.
//
// Header (record 0):
//   0  8 bytes  magic "INKPEXT" and 0x1A
//   8  uint16   format version (1)
//  10  uint16   record size (144)
//  12  uint32   members: PASMEN.DAT's records less the information record
//  16  uint64   64-bit FNV-1a of all of PASMEN.DAT's bytes
//  24  uint16   the Congress the data describes (0: not known)
//  26  string   the as-of date, "YYYY-MM-DD" (capacity 10; empty: not known)
//  37..143      zero
// Entry (one per member record):
//   0  string 30  whole last name        31  string 20  middle name
//  52  string 20  other first name       73  string 60  Washington office line
// 134  string 2   mail state            137  string 4   ZIP+4 extension
// 142..143      zero
// A file whose header does not match the PASMEN.DAT beside it in every
// point (magic, version, size, members, check) is not used at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "database/member_extras.h"
#include "database/records.h"

inline constexpr uint16_t kExtrasVersion = 1;
inline constexpr std::string_view kExtrasMagic{"INKPEXT\x1A", 8};

namespace extras_header {
inline constexpr size_t Magic = 0;
inline constexpr size_t Version = 8;
inline constexpr size_t RecordSize = 10;
inline constexpr size_t Members = 12;
inline constexpr size_t Check = 16;
inline constexpr size_t Congress = 24;
inline constexpr RecordField AsOf{26, 10};
}  // namespace extras_header

namespace extras_field {
inline constexpr RecordField LastName{0, 30};
inline constexpr RecordField MiddleName{31, 20};
inline constexpr RecordField OtherFirstName{52, 20};
inline constexpr RecordField DcOffice{73, 60};
inline constexpr RecordField MailState{134, 2};
inline constexpr RecordField ZipExt{137, 4};
}  // namespace extras_field

// The check that ties the file to its PASMEN.DAT.
inline constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ull;
uint64_t Fnv1a64(const uint8_t* bytes, size_t size, uint64_t hash = kFnvOffsetBasis);

// For the builder: the header and an entry (values longer than their field
// are cut; callers that must refuse them check first; unused bytes zero).
void EncodeExtrasHeader(uint32_t members, uint64_t check, uint16_t congress, std::string_view as_of, uint8_t* out);
void EncodeExtrasEntry(const MemberExtras& extras, uint8_t* out);
// An entry's values, length bytes above a capacity taken as the capacity.
MemberExtras DecodeExtrasEntry(const uint8_t* entry);

// The file's bytes as the companion of a PASMEN.DAT of members member
// records and the given check: Loaded only when everything matches.
MemberCompanion DecodeCompanion(std::string_view bytes, uint32_t members, uint64_t check);

// Which file a descriptor reads, and whether it has been written since:
// what fstat says of it.
struct FileIdentity {
  uint64_t Device = 0, Inode = 0, Size = 0;
  int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;
  int64_t ChangedSeconds = 0, ChangedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool IdentifyFile(int fd, FileIdentity& identity);

// The companion as the last load found it, kept for the program's run so
// that a search of unchanged files neither hashes PASMEN.DAT nor reads
// PASEXT.DAT again. Kept only when both files were last changed before the
// load began (by the coarse clock the file times come from): a file written
// in that same tick could be written again without its times changing.
struct CompanionCache {
  bool Valid = false;
  FileIdentity Members, Extras;
  MemberCompanion Companion;  // Loaded or not
  uint32_t Checks = 0;        // times PASMEN.DAT was hashed
};

// Reads PASEXT.DAT from the directory of member_file_path (the PASMEN.DAT
// found, open as member_fd, of members member records). Missing, short,
// damaged or belonging to another PASMEN.DAT: an empty companion, nothing
// said. Without the file the cost is one failed open; PASMEN.DAT is read
// for the check only when the companion's header fits it, and not at all
// when the cache holds both files as they are.
MemberCompanion LoadCompanion(const std::string& member_file_path, int member_fd, uint32_t members,
                              CompanionCache& cache);

// The data's age. Congress n ends on January 3 of the year 1789 + 2n.
int CongressEndYear(int congress);
// "1st", "2nd", "3rd", "11th", "112th", "121st".
std::string OrdinalNumber(int n);
// Whether the companion's Congress has ended on the date (a Congress of 0
// is not known and never ends).
bool CongressEnded(uint16_t congress, int year, int month, int day);
// The message line's text for data of an ended Congress; fits row 1.
std::string DataAgeMessage(uint16_t congress);
