// The records of the two data files, byte for byte: PASMEN.DAT holds one
// AddressRecord per member and a closing information record, PASCOM.DAT
// one CommitteeRecord per committee. Strings are a length byte followed by
// the field's capacity in bytes; numbers are little-endian.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kMemberFileName = "PASMEN.DAT";
inline constexpr const char* kCommitteeFileName = "PASCOM.DAT";

inline constexpr size_t kAddressRecordSize = 235;
inline constexpr size_t kCommitteeRecordSize = 82;
inline constexpr int kCommitteeSlots = 22;
// The value of a committee slot that names no committee.
inline constexpr int16_t kNoCommittee = -1;

// A string field: where its length byte sits and how many bytes follow.
struct RecordField {
  size_t Offset;
  size_t Capacity;
};

namespace address_field {
inline constexpr RecordField FirstName{0, 14};
inline constexpr RecordField MiddleName{15, 14};
inline constexpr RecordField LastName{30, 14};
inline constexpr RecordField Suffix{45, 13};
inline constexpr RecordField State{59, 2};
inline constexpr RecordField City{62, 20};
inline constexpr RecordField Street{83, 80};
inline constexpr RecordField Zip{164, 7};
inline constexpr size_t Job = 172;
inline constexpr size_t Party = 173;
inline constexpr RecordField PhoneExt{174, 4};
inline constexpr RecordField FaxExt{179, 4};
inline constexpr size_t District = 184;
inline constexpr RecordField DcZipExt{185, 4};
inline constexpr size_t Married = 190;
inline constexpr size_t Committees = 191;
}  // namespace address_field

namespace committee_field {
inline constexpr RecordField Name{0, 80};
inline constexpr size_t Tag = 81;
}  // namespace committee_field

// A string field of any record held in bytes: its text (a length byte
// above the capacity counts as the capacity), and writing one, cut to the
// capacity.
std::string_view FieldText(const uint8_t* bytes, RecordField f);
void PutText(uint8_t* bytes, RecordField f, std::string_view text);

// The record buffer as it was read; the accessors never read past a field:
// a length byte above the capacity is taken as the capacity.
struct AddressRecord {
  std::array<uint8_t, kAddressRecordSize> Bytes{};

  // Inline: the scan calls these for every record.
  std::string_view Text(RecordField f) const {
    const size_t length = Bytes[f.Offset] < f.Capacity ? Bytes[f.Offset] : f.Capacity;
    return {reinterpret_cast<const char*>(Bytes.data() + f.Offset + 1), length};
  }
  std::string_view FirstName() const { return Text(address_field::FirstName); }
  std::string_view MiddleName() const { return Text(address_field::MiddleName); }
  std::string_view LastName() const { return Text(address_field::LastName); }
  std::string_view Suffix() const { return Text(address_field::Suffix); }
  std::string_view State() const { return Text(address_field::State); }
  std::string_view City() const { return Text(address_field::City); }
  std::string_view Street() const { return Text(address_field::Street); }
  std::string_view Zip() const { return Text(address_field::Zip); }
  uint8_t Job() const { return Bytes[address_field::Job]; }
  uint8_t Party() const { return Bytes[address_field::Party]; }
  std::string_view PhoneExt() const { return Text(address_field::PhoneExt); }
  std::string_view FaxExt() const { return Text(address_field::FaxExt); }
  uint8_t District() const { return Bytes[address_field::District]; }
  std::string_view DcZipExt() const { return Text(address_field::DcZipExt); }
  uint8_t Married() const { return Bytes[address_field::Married]; }
  int16_t Committee(int slot) const {  // slot 0..21
    const size_t at = address_field::Committees + 2 * static_cast<size_t>(slot);
    return static_cast<int16_t>(static_cast<uint16_t>(Bytes[at] | (Bytes[at + 1] << 8)));
  }
};

struct CommitteeRecord {
  std::array<uint8_t, kCommitteeRecordSize> Bytes{};

  std::string_view Name() const;
  uint8_t Tag() const { return Bytes[committee_field::Tag]; }
};

// A member's values as text, for building and dumping the file.
struct AddressFields {
  std::string FirstName, MiddleName, LastName, Suffix, State, City, Street, Zip;
  uint8_t Job = 'H', Party = ' ';
  std::string PhoneExt, FaxExt;
  uint8_t District = 0;
  std::string DcZipExt;
  uint8_t Married = ' ';
  std::array<int16_t, kCommitteeSlots> Committees;  // unused slots kNoCommittee

  AddressFields() { Committees.fill(kNoCommittee); }
};

// Writes the fields into a record; strings longer than their capacity are
// cut (callers that must refuse them check first), unused bytes are zero.
void EncodeAddressRecord(const AddressFields& fields, AddressRecord& record);
AddressFields DecodeAddressRecord(const AddressRecord& record);
void EncodeCommitteeRecord(std::string_view name, uint8_t tag, CommitteeRecord& record);
// The closing record of PASMEN.DAT: label in bytes 1 and 2 (length byte 2).
void EncodeInformationRecord(std::string_view label, AddressRecord& record);
// Bytes 1 and 2 of the information record, whatever its length byte says.
std::string InformationLabel(const AddressRecord& record);
