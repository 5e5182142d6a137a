#include "database/match.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

namespace {

// The capitals of the name comparison: a to z and the accented small
// letters, some of which fold into a plain capital (0x83 a circumflex is A).
constexpr std::array<uint8_t, 256> kCapitals = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'a' + 'A');
  constexpr std::array<std::array<uint8_t, 2>, 27> kAccented = {{
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41}, {0x86, 0x8F}, {0x87, 0x80},
      {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45}, {0x8B, 0x49}, {0x8C, 0x49}, {0x8D, 0x49}, {0x91, 0x92},
      {0x93, 0x4F}, {0x94, 0x99}, {0x95, 0x4F}, {0x96, 0x55}, {0x97, 0x55}, {0x98, 0x59}, {0xA0, 0x41},
      {0xA1, 0x49}, {0xA2, 0x4F}, {0xA3, 0x55}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F},
  }};
  for (const auto& [small, capital] : kAccented) t[small] = capital;
  return t;
}();

// Whole names only: a criterion that is just the start of a name is no match.
bool SameName(std::string_view criterion, std::string_view name) {
  if (criterion.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (kCapitals[static_cast<uint8_t>(criterion[i])] != kCapitals[static_cast<uint8_t>(name[i])]) return false;
  }
  return true;
}

// The 22 slots are compared four at a time: 64-bit words of four slots,
// XORed with the number in every lane, hold a zero lane where it occurs.
bool OnCommittee(const AddressRecord& record, int16_t committee) {
  const uint8_t* slots = record.Bytes.data() + address_field::Committees;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kLow = 0x0001000100010001ULL, kHigh = 0x8000800080008000ULL;
    const uint64_t pattern = kLow * static_cast<uint16_t>(committee);
    uint64_t hits = 0;
    for (int word = 0; word < 5; ++word) {
      uint64_t v;
      std::memcpy(&v, slots + 8 * word, sizeof v);
      v ^= pattern;
      hits |= (v - kLow) & ~v & kHigh;
    }
    uint32_t last;  // slots 20 and 21
    std::memcpy(&last, slots + 40, sizeof last);
    const uint32_t tail = last ^ static_cast<uint32_t>(pattern);
    hits |= (tail - 0x00010001U) & ~tail & 0x80008000U;
    return hits != 0;
  } else {
    bool found = false;
    for (int slot = 0; slot < kCommitteeSlots; ++slot) found |= record.Committee(slot) == committee;
    return found;
  }
}

// A two-way criterion rejects only the letter of the other choice, so a
// record with neither letter passes both.
bool Passes(uint8_t criterion, uint8_t value, uint8_t letter_of_1, uint8_t letter_of_2) {
  if (criterion == 1) return value != letter_of_2;
  if (criterion == 2) return value != letter_of_1;
  return true;
}

}  // namespace

uint8_t MatchCapital(uint8_t ch) { return kCapitals[ch]; }

bool MatchRecord(const AddressRecord& record, const MemberExtras* extras, const SearchCriteria& criteria) {
  for (const int16_t committee : criteria.Committees) {
    if (committee != kNoCommittee && !OnCommittee(record, committee)) return false;
  }
  if (!Passes(criteria.Married, record.Married(), 'N', 'Y')) return false;
  // The senators' exception is weighed only for a record the district
  // would reject, so other searches pay nothing for it.
  if (criteria.District != 0 && criteria.District != record.District() &&
      !(criteria.WithSenators && record.Job() == 'S'))
    return false;
  if (!Passes(criteria.Party, record.Party(), 'R', 'D')) return false;
  if (!Passes(criteria.Job, record.Job(), 'S', 'H')) return false;
  if (criteria.State != "NU" && criteria.State != record.State()) return false;
  // The extras are looked at only once the record's own name has failed;
  // an empty value there never equals a criterion in use.
  if (!criteria.LastName.empty() && !SameName(criteria.LastName, record.LastName()) &&
      (extras == nullptr || !SameName(criteria.LastName, extras->LastName)))
    return false;
  if (!criteria.FirstName.empty() && !SameName(criteria.FirstName, record.FirstName()) &&
      (extras == nullptr || !SameName(criteria.FirstName, extras->OtherFirstName)))
    return false;
  return true;
}
