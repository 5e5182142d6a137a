// Small data files made by the tests themselves.
#pragma once
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

// PASMEN.DAT: the members, then the information record with the label.
inline void WriteMemberFile(const std::string& path, const std::vector<AddressFields>& members,
                            const std::string& label = "26") {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  AddressRecord r;
  for (const AddressFields& m : members) {
    EncodeAddressRecord(m, r);
    out.write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
  }
  EncodeInformationRecord(label, r);
  out.write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
}

// PASCOM.DAT: one record per (name, tag).
inline void WriteCommitteeFile(const std::string& path, const std::vector<std::pair<std::string, char>>& committees) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  CommitteeRecord c;
  for (const auto& [name, tag] : committees) {
    EncodeCommitteeRecord(name, static_cast<uint8_t>(tag), c);
    out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
  }
}

}  // namespace testing_support
