// What a member record cannot hold, from the companion file PASEXT.DAT that
// inkpost-mkdb writes beside PASMEN.DAT: one entry per member record, in
// the same order, plus the Congress and the date the data describes. An
// empty value means "as the record has it"; a database without the file
// (or with one that does not belong to its PASMEN.DAT) has no extras, and
// everything reads the member record alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* kExtrasFileName = "PASEXT.DAT";
// The size of the file's header and of each entry (companion_file.h).
inline constexpr size_t kExtrasRecordSize = 144;

// Texts are PC characters, like the record's.
struct MemberExtras {
  // The whole surname as the member's official name uses it ("Blunt
  // Rochester", "Hernández"), and the middle name printed with it; used
  // instead of the record's last and middle name when LastName is not empty.
  std::string LastName;
  std::string MiddleName;
  // The other first name the member is known by: the official one where
  // the record keeps the nickname, or the nickname ("David" / "Dave").
  std::string OtherFirstName;
  // The Washington office line: "522 Hart Senate Office Building". Empty
  // where the data knows none: the chamber is then the address.
  std::string DcOffice;
  // The state of the home address's city line where it is not the
  // member's own ("DC" when the Washington office is the address to mail).
  std::string MailState;
  // The four digits of the home ZIP+4.
  std::string ZipExt;
};

// The entries as the file holds them, kept as its bytes: a million of them
// decoded into strings would cost a search more than the scan. An entry is
// decoded when it is asked for; the scan compares the names on the bytes.
// The lengths of the two names the scan compares are kept apart, two bytes
// an entry, so that it reads an entry only for a name of the criterion's
// length. Copies share the bytes.
class ExtrasEntries {
 public:
  ExtrasEntries() = default;
  // file: the whole file, the header first, then count entries.
  ExtrasEntries(std::shared_ptr<const std::string> file, size_t count);

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Entry n's kExtrasRecordSize bytes (n below size()).
  const uint8_t* Bytes(size_t n) const { return first_ + n * kExtrasRecordSize; }
  // The lengths of its whole surname and its other first name, as read.
  uint8_t LastNameLength(size_t n) const { return name_lengths_[2 * n]; }
  uint8_t OtherFirstNameLength(size_t n) const { return name_lengths_[2 * n + 1]; }
  MemberExtras operator[](size_t n) const;

  // Gives the entries decoded, one at a time.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = MemberExtras;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = MemberExtras;
    Iterator() = default;
    Iterator(const ExtrasEntries* entries, size_t n) : entries_(entries), n_(n) {}
    MemberExtras operator*() const { return (*entries_)[n_]; }
    Iterator& operator++() {
      ++n_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++n_;
      return was;
    }
    bool operator==(const Iterator& other) const { return n_ == other.n_; }

   private:
    const ExtrasEntries* entries_ = nullptr;
    size_t n_ = 0;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, count_); }

 private:
  std::shared_ptr<const std::string> file_;
  std::shared_ptr<const std::vector<uint8_t>> lengths_;
  const uint8_t* first_ = nullptr;
  const uint8_t* name_lengths_ = nullptr;
  size_t count_ = 0;
};

struct MemberCompanion {
  bool Loaded = false;
  uint16_t Congress = 0;  // 0: not known
  std::string AsOf;       // "YYYY-MM-DD", or empty
  ExtrasEntries Entries;  // one per member record when Loaded
};
