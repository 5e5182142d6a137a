/*
 * Packs member and committee values into fixed-size record bytes and reads them back. Both
 * encoders zero the whole buffer before filling it, because PutText leaves the bytes behind a
 * short string untouched. Decoding goes through the record's own accessors, which bound each
 * length byte.
 */
#include "database/records.h"

#include <algorithm>
#include <cstring>

// The view points into the caller's bytes, so it holds only while that buffer lives and stays
// unchanged.
std::string_view FieldText(const uint8_t* bytes, RecordField f) {
  const size_t length = std::min<size_t>(bytes[f.Offset], f.Capacity);
  return {reinterpret_cast<const char*>(bytes + f.Offset + 1), length};
}

// The length byte holds the cut length: "Ohio" put into State (capacity 2) stores 2, 'O', 'h'.
void PutText(uint8_t* bytes, RecordField f, std::string_view text) {
  const size_t length = std::min(text.size(), f.Capacity);
  bytes[f.Offset] = static_cast<uint8_t>(length);
  std::memcpy(bytes + f.Offset + 1, text.data(), length);
}

std::string_view CommitteeRecord::Name() const { return FieldText(Bytes.data(), committee_field::Name); }

void EncodeAddressRecord(const AddressFields& fields, AddressRecord& record) {
  namespace af = address_field;
  uint8_t* b = record.Bytes.data();
  record.Bytes.fill(0);
  PutText(b, af::FirstName, fields.FirstName);
  PutText(b, af::MiddleName, fields.MiddleName);
  PutText(b, af::LastName, fields.LastName);
  PutText(b, af::Suffix, fields.Suffix);
  PutText(b, af::State, fields.State);
  PutText(b, af::City, fields.City);
  PutText(b, af::Street, fields.Street);
  PutText(b, af::Zip, fields.Zip);
  b[af::Job] = fields.Job;
  b[af::Party] = fields.Party;
  PutText(b, af::PhoneExt, fields.PhoneExt);
  PutText(b, af::FaxExt, fields.FaxExt);
  b[af::District] = fields.District;
  PutText(b, af::DcZipExt, fields.DcZipExt);
  b[af::Married] = fields.Married;
  // Low byte first: kNoCommittee (-1) is stored as FF FF, and slot 21 fills bytes 233 and 234, the
  // last of the record.
  for (int i = 0; i < kCommitteeSlots; ++i) {
    const auto v = static_cast<uint16_t>(fields.Committees[static_cast<size_t>(i)]);
    b[af::Committees + 2 * static_cast<size_t>(i)] = static_cast<uint8_t>(v & 0xFF);
    b[af::Committees + 2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(v >> 8);
  }
}

// The strings are copies, so the result outlives the record.
AddressFields DecodeAddressRecord(const AddressRecord& record) {
  AddressFields f;
  f.FirstName = record.FirstName();
  f.MiddleName = record.MiddleName();
  f.LastName = record.LastName();
  f.Suffix = record.Suffix();
  f.State = record.State();
  f.City = record.City();
  f.Street = record.Street();
  f.Zip = record.Zip();
  f.Job = record.Job();
  f.Party = record.Party();
  f.PhoneExt = record.PhoneExt();
  f.FaxExt = record.FaxExt();
  f.District = record.District();
  f.DcZipExt = record.DcZipExt();
  f.Married = record.Married();
  for (int i = 0; i < kCommitteeSlots; ++i) f.Committees[static_cast<size_t>(i)] = record.Committee(i);
  return f;
}

void EncodeCommitteeRecord(std::string_view name, uint8_t tag, CommitteeRecord& record) {
  record.Bytes.fill(0);
  PutText(record.Bytes.data(), committee_field::Name, name);
  record.Bytes[committee_field::Tag] = tag;
}

void EncodeInformationRecord(std::string_view label, AddressRecord& record) {
  AddressFields f;
  f.FirstName = std::string(label.substr(0, 2));
  // Replaces the default 'H', which would mark the record as a House member's.
  f.Job = ' ';
  EncodeAddressRecord(f, record);
}

// A one-letter label comes back with a zero byte as its second character.
std::string InformationLabel(const AddressRecord& record) {
  return std::string(reinterpret_cast<const char*>(record.Bytes.data() + 1), 2);
}
