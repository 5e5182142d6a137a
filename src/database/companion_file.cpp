/*
 * Reads and writes the companion file that holds the extras of the members, and works out when a
 * Congress ends. The file is a header record followed by one record of the same size for each
 * member, in the members' order. LoadCompanion accepts it only when its size, its header and a
 * hash over the whole member file agree; otherwise the result has Loaded false and the program
 * goes on without extras. As the hash costs a full read, the answer is kept in the caller's cache
 * for as long as both files keep their identity.
 */
#include "database/companion_file.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace {

// Least significant byte first, whatever the machine's own order: the bytes 34 12 (hex) give
// 0x1234. size may be at most 8.
uint64_t Get(const uint8_t* bytes, size_t at, size_t size) {
  uint64_t v = 0;
  for (size_t i = size; i-- > 0;) v = (v << 8) | bytes[at + i];
  return v;
}

// The counterpart of Get. A value too large for size bytes loses its upper part without notice.
void Put(uint8_t* bytes, size_t at, size_t size, uint64_t v) {
  for (size_t i = 0; i < size; ++i, v >>= 8) bytes[at + i] = static_cast<uint8_t>(v & 0xFF);
}

std::string GetText(const uint8_t* bytes, RecordField f) { return std::string(FieldText(bytes, f)); }

// The whole of an open file from offset 0, in pieces, into the hash.
bool HashFile(int fd, uint64_t size, uint64_t& hash) {
  std::vector<uint8_t> piece(256 * 1024);
  hash = kFnvOffsetBasis;
  for (uint64_t at = 0; at < size;) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(piece.size(), size - at));
    const long got = platform::ReadAt(fd, piece.data(), wanted, at);
    // 0 means that the file ended before the size it had when identified. That counts as a
    // failure, since a hash over a part would prove nothing.
    if (got <= 0) return false;
    hash = Fnv1a64(piece.data(), static_cast<size_t>(got), hash);
    at += static_cast<uint64_t>(got);
  }
  return true;
}

bool HeaderFits(const uint8_t* header, uint32_t members) {
  return std::memcmp(header + extras_header::Magic, kExtrasMagic.data(), kExtrasMagic.size()) == 0 &&
         Get(header, extras_header::Version, 2) == kExtrasVersion &&
         Get(header, extras_header::RecordSize, 2) == kExtrasRecordSize &&
         Get(header, extras_header::Members, 4) == members;
}

// The whole file's bytes, shared with every copy of the entries.
MemberCompanion DecodeShared(std::shared_ptr<const std::string> file, uint32_t members, uint64_t check) {
  MemberCompanion companion;
  // Comes before anything is read from the bytes: it guarantees a whole header and every entry
  // that ExtrasEntries will point at. 535 members need exactly 536 records. The sum is made in 64
  // bits so that it cannot wrap.
  if (file->size() != (uint64_t{members} + 1) * kExtrasRecordSize) return companion;
  const auto* header = reinterpret_cast<const uint8_t*>(file->data());
  // Another check value means that the extras were made for a member file with other contents, and
  // their entries could then belong to the wrong members.
  if (!HeaderFits(header, members) || Get(header, extras_header::Check, 8) != check) return companion;
  companion.Congress = static_cast<uint16_t>(Get(header, extras_header::Congress, 2));
  companion.AsOf = GetText(header, extras_header::AsOf);
  // file is empty after the move, so the size and the header have to be read before it.
  companion.Entries = ExtrasEntries(std::move(file), members);
  companion.Loaded = true;
  return companion;
}

// Changed before the moment: a later write gives the file another time.
bool ChangedBefore(const FileIdentity& file, const timespec& moment) {
  // Equal times count as not before: a write in the same clock tick could follow unseen, with the
  // identity unchanged.
  return file.ChangedSeconds < moment.tv_sec ||
         (file.ChangedSeconds == moment.tv_sec && file.ChangedNanoseconds < moment.tv_nsec);
}

}  // namespace

// Entry 0 starts one record into the file, behind the header. first_ is taken from file_, not from
// the emptied parameter, so file_ must be declared ahead of it in the class.
ExtrasEntries::ExtrasEntries(std::shared_ptr<const std::string> file, size_t count)
    : file_(std::move(file)),
      first_(reinterpret_cast<const uint8_t*>(file_->data()) + kExtrasRecordSize),
      count_(count) {
  // Two bytes for each entry, so that the lengths of entry 3 are at 6 and 7. They are worked out
  // once here, and a name field must not be longer than 255 bytes to fit.
  auto lengths = std::make_shared<std::vector<uint8_t>>(2 * count);
  for (size_t n = 0; n < count; ++n) {
    (*lengths)[2 * n] = static_cast<uint8_t>(FieldText(Bytes(n), extras_field::LastName).size());
    (*lengths)[2 * n + 1] = static_cast<uint8_t>(FieldText(Bytes(n), extras_field::OtherFirstName).size());
  }
  // The plain pointer stays good because lengths_ takes over the vector itself, which does not
  // move. Copies of the object share it.
  name_lengths_ = lengths->data();
  lengths_ = std::move(lengths);
}

// Decodes the entry anew on each call and returns it by value, so a caller in a loop should keep
// the result.
MemberExtras ExtrasEntries::operator[](size_t n) const { return DecodeExtrasEntry(Bytes(n)); }

bool IdentifyFile(int fd, FileIdentity& identity) {
  struct stat st = {};
  if (fstat(fd, &st) != 0) return false;
  identity.Device = static_cast<uint64_t>(st.st_dev);
  identity.Inode = static_cast<uint64_t>(st.st_ino);
  identity.Size = static_cast<uint64_t>(st.st_size);
  identity.ModifiedSeconds = st.st_mtim.tv_sec;
  identity.ModifiedNanoseconds = st.st_mtim.tv_nsec;
  // The change time is taken as well because a program can set the modification time back, while a
  // write still moves the change time on.
  identity.ChangedSeconds = st.st_ctim.tv_sec;
  identity.ChangedNanoseconds = st.st_ctim.tv_nsec;
  return true;
}

// Passing an earlier result as hash continues it, which lets HashFile work in pieces and get the
// same value as in one go. The product is meant to wrap at 64 bits.
uint64_t Fnv1a64(const uint8_t* bytes, size_t size, uint64_t hash) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}

void EncodeExtrasHeader(uint32_t members, uint64_t check, uint16_t congress, std::string_view as_of, uint8_t* out) {
  // Clears the whole record first, so that bytes no field covers are 0 and equal input gives equal
  // files. out must have room for kExtrasRecordSize bytes.
  std::memset(out, 0, kExtrasRecordSize);
  std::memcpy(out + extras_header::Magic, kExtrasMagic.data(), kExtrasMagic.size());
  Put(out, extras_header::Version, 2, kExtrasVersion);
  Put(out, extras_header::RecordSize, 2, kExtrasRecordSize);
  Put(out, extras_header::Members, 4, members);
  Put(out, extras_header::Check, 8, check);
  Put(out, extras_header::Congress, 2, congress);
  PutText(out, extras_header::AsOf, as_of);
}

void EncodeExtrasEntry(const MemberExtras& extras, uint8_t* out) {
  namespace ef = extras_field;
  std::memset(out, 0, kExtrasRecordSize);
  PutText(out, ef::LastName, extras.LastName);
  PutText(out, ef::MiddleName, extras.MiddleName);
  PutText(out, ef::OtherFirstName, extras.OtherFirstName);
  PutText(out, ef::DcOffice, extras.DcOffice);
  PutText(out, ef::MailState, extras.MailState);
  PutText(out, ef::ZipExt, extras.ZipExt);
}

MemberExtras DecodeExtrasEntry(const uint8_t* entry) {
  namespace ef = extras_field;
  MemberExtras e;
  e.LastName = GetText(entry, ef::LastName);
  e.MiddleName = GetText(entry, ef::MiddleName);
  e.OtherFirstName = GetText(entry, ef::OtherFirstName);
  e.DcOffice = GetText(entry, ef::DcOffice);
  e.MailState = GetText(entry, ef::MailState);
  e.ZipExt = GetText(entry, ef::ZipExt);
  return e;
}

MemberCompanion DecodeCompanion(std::string_view bytes, uint32_t members, uint64_t check) {
  return DecodeShared(std::make_shared<const std::string>(bytes), members, check);
}

MemberCompanion LoadCompanion(const std::string& member_file_path, int member_fd, uint32_t members,
                              CompanionCache& cache) {
  std::string dir = platform::ContainingDirectory(member_file_path);
  if (dir.back() != '/') dir += '/';
  // Before either file is looked at: what was changed after this moment
  // is not taken as known.
  timespec started{};
  // Linux normally stamps files from this coarse clock. A finer one can run ahead of it, and a
  // write made after this moment could then carry an earlier time and pass for an old one.
  clock_gettime(CLOCK_REALTIME_COARSE, &started);
  uint64_t size = 0;
  const int fd = platform::OpenRegularFile(dir + kExtrasFileName, size);
  if (fd < 0) return {};
  FileIdentity extras_id, members_id;
  if (!IdentifyFile(fd, extras_id) || !IdentifyFile(member_fd, members_id)) {
    close(fd);
    return {};
  }
  // Both files must be the ones seen last time: new member data with the old extras has to be
  // checked again.
  if (cache.Valid && cache.Extras == extras_id && cache.Members == members_id) {
    close(fd);
    return cache.Companion;
  }
  // The size and the header first: only a file that can belong to this
  // PASMEN.DAT is read whole, and PASMEN.DAT is read for its check.
  // A file that could not be read (an error, or cut short meanwhile) is
  // not taken as known: the next search tries again.
  bool read_whole = true;
  // Stays empty when the size or the header does not fit. read_whole is still true then, so the
  // finding that the file does not belong is kept in the cache too.
  std::string bytes;
  uint8_t header[kExtrasRecordSize];
  const uint64_t expected = (uint64_t{members} + 1) * kExtrasRecordSize;
  if (extras_id.Size == expected) {
    read_whole = platform::ReadAt(fd, header, sizeof header, 0) == static_cast<long>(sizeof header);
    if (read_whole && HeaderFits(header, members)) {
      bytes.resize(static_cast<size_t>(expected));
      read_whole = platform::ReadAt(fd, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), 0) ==
                   static_cast<long>(bytes.size());
      if (!read_whole) bytes.clear();
    }
  }
  close(fd);

  MemberCompanion companion;
  // Makes sure that the open member file still holds the number of members the caller counted,
  // before the costly hash. The division ignores a piece of a record at the end.
  if (!bytes.empty() && members_id.Size / kAddressRecordSize == uint64_t{members} + 1) {
    uint64_t check = 0;
    ++cache.Checks;
    read_whole = HashFile(member_fd, members_id.Size, check);
    if (read_whole) companion = DecodeShared(std::make_shared<const std::string>(std::move(bytes)), members, check);
  }
  cache.Valid = read_whole && ChangedBefore(extras_id, started) && ChangedBefore(members_id, started);
  cache.Extras = extras_id;
  cache.Members = members_id;
  // When the cache may not be trusted for the next call its copy is dropped, but this caller still
  // gets the companion just loaded.
  cache.Companion = cache.Valid ? companion : MemberCompanion{};
  return companion;
}

// The 119th Congress gives 1789 + 238 = 2027.
int CongressEndYear(int congress) { return 1789 + 2 * congress; }

std::string OrdinalNumber(int n) {
  const int last_two = n % 100, last = n % 10;
  const char* suffix = "th";
  // 11 to 13 keep "th" in every hundred: 111 gives "111th", while 121 gives "121st".
  if (last_two < 11 || last_two > 13) {
    if (last == 1) suffix = "st";
    if (last == 2) suffix = "nd";
    if (last == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

bool CongressEnded(uint16_t congress, int year, int month, int day) {
  if (congress == 0) return false;
  const int end = CongressEndYear(congress);
  if (year != end) return year > end;
  // Reached only in the end year itself. For the 119th, January 2, 2027 gives false and January 3
  // true; from February on the day no longer matters.
  return month > 1 || day >= 3;
}

// Does not look whether the Congress has ended: ask CongressEnded first, which also rules out 0.
std::string DataAgeMessage(uint16_t congress) {
  return "Data of the " + OrdinalNumber(congress) + " Congress, which ended on January 3, " +
         std::to_string(CongressEndYear(congress)) + " - see man inkpost.";
}
