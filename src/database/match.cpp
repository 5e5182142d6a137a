#include "database/match.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "database/companion_file.h"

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

}  // namespace

namespace match_detail {

// Whole names only: a criterion that is just the start of a name is no match.
bool SameName(std::string_view criterion, std::string_view name) {
  if (criterion.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (kCapitals[static_cast<uint8_t>(criterion[i])] != kCapitals[static_cast<uint8_t>(name[i])]) return false;
  }
  return true;
}

}  // namespace match_detail

uint8_t MatchCapital(uint8_t ch) { return kCapitals[ch]; }

RecordFilter::RecordFilter(const SearchCriteria& criteria) : criteria_(&criteria) {
  for (const int16_t committee : criteria.Committees) {
    if (committee != kNoCommittee) committees_[static_cast<size_t>(committee_count_++)] = committee;
  }
  letters_ = criteria.Married != 0 || criteria.District != 0 || criteria.Party != 0 || criteria.Job != 0;
  state_ = criteria.State != "NU";
  if (state_) {
    state_never_ = criteria.State.size() > address_field::State.Capacity;
    state_length_ = static_cast<uint8_t>(std::min(criteria.State.size(), address_field::State.Capacity));
    for (size_t i = 0; i < state_length_; ++i) state_bytes_[i] = static_cast<uint8_t>(criteria.State[i]);
  }
  names_ = !criteria.LastName.empty() || !criteria.FirstName.empty();
}

// The extras are looked at only once the record's own name has failed; an
// empty value there never equals a criterion in use.
bool RecordFilter::NamesMatch(const uint8_t* record, const MemberExtras* extras) const {
  const SearchCriteria& c = *criteria_;
  using match_detail::SameName;
  if (!c.LastName.empty() && !SameName(c.LastName, FieldText(record, address_field::LastName)) &&
      (extras == nullptr || !SameName(c.LastName, extras->LastName)))
    return false;
  if (!c.FirstName.empty() && !SameName(c.FirstName, FieldText(record, address_field::FirstName)) &&
      (extras == nullptr || !SameName(c.FirstName, extras->OtherFirstName)))
    return false;
  return true;
}

// As NamesMatch, on the entry's fields as DecodeExtrasEntry reads them; a
// name of another length than the criterion's is not looked at.
bool RecordFilter::NamesMatchEntry(const uint8_t* record, const ExtrasEntries* entries, size_t n) const {
  const SearchCriteria& c = *criteria_;
  using match_detail::SameName;
  if (!c.LastName.empty() && !SameName(c.LastName, FieldText(record, address_field::LastName)) &&
      (entries == nullptr || entries->LastNameLength(n) != c.LastName.size() ||
       !SameName(c.LastName, FieldText(entries->Bytes(n), extras_field::LastName))))
    return false;
  if (!c.FirstName.empty() && !SameName(c.FirstName, FieldText(record, address_field::FirstName)) &&
      (entries == nullptr || entries->OtherFirstNameLength(n) != c.FirstName.size() ||
       !SameName(c.FirstName, FieldText(entries->Bytes(n), extras_field::OtherFirstName))))
    return false;
  return true;
}

bool MatchRecord(const AddressRecord& record, const MemberExtras* extras, const SearchCriteria& criteria) {
  return RecordFilter(criteria).Matches(record.Bytes.data(), extras);
}
