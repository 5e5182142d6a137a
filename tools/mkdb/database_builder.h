// Turning the member and committee tables (CSV, UTF-8) into the records of
// PASMEN.DAT and PASCOM.DAT. Every value is checked; the first fault ends
// the build with the file, line and column it was found at.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "database/member_extras.h"
#include "database/records.h"

namespace mkdb {

struct BuildError {
  std::string File;
  int Line = 0;
  int Column = 0;
  std::string Message;
};
// "FILE:LINE:COLUMN: message".
std::string FormatError(const BuildError& error);

// Values longer than their field. Each one found is noted in values with
// where it starts. With cut set it is cut to the field and the build goes
// on; without, the build still reads the rest (to note them all) and then
// fails with the first of them.
struct Overlong {
  bool Cut = false;
  std::vector<BuildError> Values;
};

// UTF-8 text as PC characters. Typographic quotes become their plain
// forms; control characters and characters the PC set lacks are refused.
// On failure bad_offset is the byte offset of the character and why says
// what is wrong with it.
bool Utf8ToCp437(std::string_view text, std::string& out, size_t& bad_offset, std::string& why);

// The committee table: columns number, tag and name found by the header;
// each number must be its row's place counting from 0.
bool BuildCommittees(std::string_view file_name, std::string_view csv, std::vector<CommitteeRecord>& records,
                     BuildError& error);
bool BuildCommittees(std::string_view file_name, std::string_view csv, std::vector<CommitteeRecord>& records,
                     BuildError& error, Overlong& overlong);

// The member table, one record per row; committee numbers must be below
// committee_count. The information record is not added here.
bool BuildMembers(std::string_view file_name, std::string_view csv, size_t committee_count,
                  std::vector<AddressRecord>& records, BuildError& error);
bool BuildMembers(std::string_view file_name, std::string_view csv, size_t committee_count,
                  std::vector<AddressRecord>& records, BuildError& error, Overlong& overlong);

// The companion's values of the member table (columns full_last_name,
// full_middle_name, other_first_name, dc_office, mail_state and zip_ext,
// each optional): present when the table has any of them, then one entry
// per member row.
struct MemberExtrasTable {
  bool Present = false;
  std::vector<MemberExtras> Entries;
};
bool BuildMembers(std::string_view file_name, std::string_view csv, size_t committee_count,
                  std::vector<AddressRecord>& records, MemberExtrasTable& extras, BuildError& error,
                  Overlong& overlong);

// The database label: exactly two PC characters. False with the reason.
bool LabelToCp437(std::string_view label, std::string& cp437, std::string& why);

struct Database {
  std::vector<AddressRecord> Members;  // the information record last
  std::vector<CommitteeRecord> Committees;
  // What goes into PASEXT.DAT; the Congress (0: not known) and the as-of
  // date ("YYYY-MM-DD" or empty) are the command line's.
  MemberExtrasTable Extras;
  uint16_t Congress = 0;
  std::string AsOf;

  // A database with none of these has no PASEXT.DAT, as before there was one.
  bool HasCompanion() const;
};

// PASEXT.DAT's bytes for the database as it stands.
std::string CompanionBytes(const Database& database);

// Both tables and the label: the whole database, or the first fault.
// Without an Overlong, values too long for their field are refused.
bool BuildDatabase(std::string_view members_name, std::string_view members_csv, std::string_view committees_name,
                   std::string_view committees_csv, std::string_view label_cp437, Database& database,
                   BuildError& error);
bool BuildDatabase(std::string_view members_name, std::string_view members_csv, std::string_view committees_name,
                   std::string_view committees_csv, std::string_view label_cp437, Database& database, BuildError& error,
                   Overlong& overlong);

// Writes OUTDIR/PASMEN.DAT, OUTDIR/PASCOM.DAT and, when the database has a
// companion, OUTDIR/PASEXT.DAT (else an old PASEXT.DAT there is removed).
// Each is written whole under a temporary name first and renamed only when
// all are complete, so a failure leaves the old files as they were. False
// with the reason.
bool WriteDatabase(const Database& database, const std::string& out_dir, std::string& error);

}  // namespace mkdb
