// What a member record cannot hold, from the companion file PASEXT.DAT that
// inkpost-mkdb writes beside PASMEN.DAT: one entry per member record, in
// the same order, plus the Congress and the date the data describes. An
// empty value means "as the record has it"; a database without the file
// (or with one that does not belong to its PASMEN.DAT) has no extras, and
// everything reads the member record alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kExtrasFileName = "PASEXT.DAT";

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

struct MemberCompanion {
  bool Loaded = false;
  uint16_t Congress = 0;              // 0: not known
  std::string AsOf;                   // "YYYY-MM-DD", or empty
  std::vector<MemberExtras> Entries;  // one per member record when Loaded
};
