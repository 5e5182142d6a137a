// Small data files made by the tests themselves.
#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "database/companion_file.h"
#include "database/records.h"

namespace testing_support {

// A member with the fields most tests look at; the rest stay empty.
inline AddressFields Member(std::string first, std::string last, std::string state, uint8_t job, uint8_t party,
                            uint8_t district = 0) {
  AddressFields f;
  f.FirstName = std::move(first);
  f.LastName = std::move(last);
  f.State = std::move(state);
  f.Job = job;
  f.Party = party;
  f.District = district;
  f.City = "Austin";
  f.Street = "1 Main St";
  f.Zip = "78701";
  f.PhoneExt = "1234";
  f.DcZipExt = "4321";
  return f;
}

// Lisa Blunt Rochester as a record of 14-character names keeps her.
inline AddressFields BluntRochester() {
  AddressFields f = Member("Lisa", "Rochester", "DE", 'S', 'D');
  f.MiddleName = "Blunt";
  f.City = "Wilmington";
  f.Street = "1105 N Market St, Suite 200";
  f.Zip = "19801";
  f.DcZipExt = "";
  return f;
}

// PASMEN.DAT: the members, then the information record with the label.
inline void WriteMemberFile(const std::string& path, const std::vector<AddressFields>& members,
                            const std::string& label = "26") {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  AddressRecord r;
  for (const AddressFields& m : members) {
    EncodeAddressRecord(m, r);
    out.write(reinterpret_cast<const char*>(r.Bytes.data()), static_cast<std::streamsize>(r.Bytes.size()));
  }
  EncodeInformationRecord(label, r);
  out.write(reinterpret_cast<const char*>(r.Bytes.data()), static_cast<std::streamsize>(r.Bytes.size()));
}

// PASCOM.DAT: one record per (name, tag).
inline void WriteCommitteeFile(const std::string& path, const std::vector<std::pair<std::string, char>>& committees) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  CommitteeRecord c;
  for (const auto& [name, tag] : committees) {
    EncodeCommitteeRecord(name, static_cast<uint8_t>(tag), c);
    out.write(reinterpret_cast<const char*>(c.Bytes.data()), static_cast<std::streamsize>(c.Bytes.size()));
  }
}

// PASEXT.DAT's bytes for the PASMEN.DAT of the given bytes, as the builder
// writes them: one entry per member record (missing ones empty).
inline std::string CompanionBytes(const std::string& member_file_bytes, const std::vector<MemberExtras>& entries,
                                  uint16_t congress = 119, const std::string& as_of = "2026-06-15") {
  const size_t records = member_file_bytes.size() / kAddressRecordSize;
  const size_t members = records == 0 ? 0 : records - 1;
  std::string bytes((members + 1) * kExtrasRecordSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  EncodeExtrasHeader(static_cast<uint32_t>(members),
                     Fnv1a64(reinterpret_cast<const uint8_t*>(member_file_bytes.data()), member_file_bytes.size()),
                     congress, as_of, out);
  for (size_t n = 0; n < members; ++n)
    EncodeExtrasEntry(n < entries.size() ? entries[n] : MemberExtras{}, out + (n + 1) * kExtrasRecordSize);
  return bytes;
}

// PASEXT.DAT beside the PASMEN.DAT at member_path, belonging to it.
inline void WriteCompanionFile(const std::string& member_path, const std::vector<MemberExtras>& entries,
                               uint16_t congress = 119, const std::string& as_of = "2026-06-15") {
  std::ifstream in(member_path, std::ios::binary);
  const std::string member_bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string dir = member_path.substr(0, member_path.rfind('/') + 1);
  std::ofstream out(dir + kExtrasFileName, std::ios::binary | std::ios::trunc);
  out << CompanionBytes(member_bytes, entries, congress, as_of);
}

}  // namespace testing_support
