// The match test of a search: a record against the criteria.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "database/database_state.h"
#include "database/member_extras.h"
#include "database/records.h"

// True when the record meets every criterion in use: all used committees
// among its slots; marital status, party and job reject only the opposite
// letter; district and state exactly; first and last name whole, without
// regard to case (also of the accented letters). The last name is the
// record's or the extras' whole surname, the first name the record's or
// the extras' other first name (extras may be null).
bool MatchRecord(const AddressRecord& record, const MemberExtras* extras, const SearchCriteria& criteria);
// The criteria worked out once for a scan: only the tests in use are
// made, inline, on the record's kAddressRecordSize bytes where they lie (the
// search tests every record in the reader's buffer and copies a match). It
// keeps a pointer to the criteria, which must outlive it unchanged.
class RecordFilter {
 public:
  explicit RecordFilter(const SearchCriteria& criteria);
  bool Matches(const uint8_t* record, const MemberExtras* extras) const;
  // The same with the record's entry n of PASEXT.DAT's entries (null for
  // none), compared on the bytes where they lie.
  bool MatchesEntry(const uint8_t* record, const ExtrasEntries* entries, size_t n) const;

 private:
  bool RecordPasses(const uint8_t* record) const;
  bool NamesMatch(const uint8_t* record, const MemberExtras* extras) const;
  bool NamesMatchEntry(const uint8_t* record, const ExtrasEntries* entries, size_t n) const;

  const SearchCriteria* criteria_;
  std::array<int16_t, 3> committees_{};  // those in use first
  int committee_count_ = 0;
  bool letters_ = false;  // marital status, district, party or job in use
  bool state_ = false;
  bool state_never_ = false;  // longer than the field: no record has it
  uint8_t state_length_ = 0;
  std::array<uint8_t, 2> state_bytes_{};
  bool names_ = false;
};

// A byte as a capital for the name comparison.
uint8_t MatchCapital(uint8_t ch);

namespace match_detail {

bool SameName(std::string_view criterion, std::string_view name);

#if defined(__GNUC__)
// Eight slots in a vector register (the compilers' vector extension).
typedef uint16_t SlotLanes __attribute__((vector_size(16)));
#endif

// The 22 slots are compared eight at a time where vectors are at hand (three
// loads of eight, the last overlapping the second), else four at a time in
// 64-bit words, XORed with the number in every lane, which hold a zero lane
// where it occurs. The slots are little-endian in the file.
inline bool OnCommittee(const uint8_t* record, int16_t committee) {
  const uint8_t* slots = record + address_field::Committees;
  if constexpr (std::endian::native == std::endian::little) {
#if defined(__GNUC__)
    SlotLanes first, second, last;
    std::memcpy(&first, slots, sizeof first);
    std::memcpy(&second, slots + 16, sizeof second);
    std::memcpy(&last, slots + 28, sizeof last);  // slots 14 to 21
    const SlotLanes wanted = SlotLanes{} + static_cast<uint16_t>(committee);
    const auto hits = (first == wanted) | (second == wanted) | (last == wanted);
    uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    return (halves[0] | halves[1]) != 0;
#else
    constexpr uint64_t kLow = 0x0001000100010001ULL, kHigh = 0x8000800080008000ULL;
    const uint64_t pattern = kLow * static_cast<uint16_t>(committee);
    uint64_t words[5];
    std::memcpy(words, slots, sizeof words);
    uint32_t last;  // slots 20 and 21
    std::memcpy(&last, slots + sizeof words, sizeof last);
    const auto zero_lanes = [](uint64_t v) { return (v - kLow) & ~v & kHigh; };
    const uint32_t tail = last ^ static_cast<uint32_t>(pattern);
    const uint64_t hits = zero_lanes(words[0] ^ pattern) | zero_lanes(words[1] ^ pattern) |
                          zero_lanes(words[2] ^ pattern) | zero_lanes(words[3] ^ pattern) |
                          zero_lanes(words[4] ^ pattern) | ((tail - 0x00010001U) & ~tail & 0x80008000U);
    return hits != 0;
#endif
  } else {
    bool found = false;
    for (int slot = 0; slot < kCommitteeSlots; ++slot)
      found |=
          static_cast<int16_t>(static_cast<uint16_t>(slots[2 * static_cast<size_t>(slot)] |
                                                     (slots[2 * static_cast<size_t>(slot) + 1] << 8))) == committee;
    return found;
  }
}

// A two-way criterion rejects only the letter of the other choice, so a
// record with neither letter passes both.
inline bool Passes(uint8_t criterion, uint8_t value, uint8_t letter_of_1, uint8_t letter_of_2) {
  if (criterion == 1) return value != letter_of_2;
  if (criterion == 2) return value != letter_of_1;
  return true;
}

}  // namespace match_detail

// Inlined into the scan: a call for every record costs more than the tests.
// All but the names.
[[gnu::always_inline]] inline bool RecordFilter::RecordPasses(const uint8_t* record) const {
  namespace af = address_field;
  using match_detail::Passes;
  for (int i = 0; i < committee_count_; ++i) {
    if (!match_detail::OnCommittee(record, committees_[static_cast<size_t>(i)])) return false;
  }
  if (letters_) {
    const SearchCriteria& c = *criteria_;
    if (!Passes(c.Married, record[af::Married], 'N', 'Y')) return false;
    // The senators' exception is weighed only for a record the district
    // would reject, so other searches pay nothing for it.
    if (c.District != 0 && c.District != record[af::District] && !(c.WithSenators && record[af::Job] == 'S'))
      return false;
    if (!Passes(c.Party, record[af::Party], 'R', 'D')) return false;
    if (!Passes(c.Job, record[af::Job], 'S', 'H')) return false;
  }
  if (state_) {
    if (state_never_) return false;
    // The length byte as the record's accessor reads it: above the
    // capacity it is the capacity.
    const uint8_t length = record[af::State.Offset] < af::State.Capacity ? record[af::State.Offset]
                                                                         : static_cast<uint8_t>(af::State.Capacity);
    if (length != state_length_) return false;
    for (size_t i = 0; i < state_length_; ++i) {
      if (record[af::State.Offset + 1 + i] != state_bytes_[i]) return false;
    }
  }
  return true;
}

[[gnu::always_inline]] inline bool RecordFilter::Matches(const uint8_t* record, const MemberExtras* extras) const {
  return RecordPasses(record) && (!names_ || NamesMatch(record, extras));
}

[[gnu::always_inline]] inline bool RecordFilter::MatchesEntry(const uint8_t* record, const ExtrasEntries* entries,
                                                              size_t n) const {
  return RecordPasses(record) && (!names_ || NamesMatchEntry(record, entries, n));
}
