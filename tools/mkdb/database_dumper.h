// Turning PASMEN.DAT and PASCOM.DAT back into the member and committee
// tables (CSV, UTF-8) in the columns the builder reads, so that a dump
// builds the same files again.
#pragma once
#include <string>
#include <string_view>

namespace mkdb {

struct DumpedTables {
  std::string MembersCsv;     // the columns of data/members.csv
  std::string CommitteesCsv;  // number,tag,name,source_id; source_id is empty, the file has none
  std::string Label;          // of the information record, as UTF-8
  size_t Members = 0;
  size_t Committees = 0;
  // With a companion that belongs to the member file: MembersCsv has its
  // six columns after committees, and EditionCsv is "congress,as_of" and
  // the one row of the two (empty when not known).
  bool Companion = false;
  uint16_t Congress = 0;
  std::string AsOf;
  std::string EditionCsv;
  // A companion given that does not belong to the member file, left out.
  std::string CompanionWarning;
};

// A field for a CSV row: quoted only when it holds a comma, a quote or a
// line break (RFC 4180), quotes inside written twice.
std::string CsvField(std::string_view value);

// The files' bytes as tables. False with "FILE: what is wrong" when a file
// is no whole number of records or PASMEN.DAT lacks its information record.
bool DumpDatabase(std::string_view members_name, std::string_view members_bytes, std::string_view committees_name,
                  std::string_view committees_bytes, DumpedTables& tables, std::string& error);

// The same with PASEXT.DAT's bytes (extras_bytes null: there is none).
bool DumpDatabase(std::string_view members_name, std::string_view members_bytes, std::string_view committees_name,
                  std::string_view committees_bytes, std::string_view extras_name, const std::string* extras_bytes,
                  DumpedTables& tables, std::string& error);

// Writes OUTDIR/members.csv and OUTDIR/committees.csv (and edition.csv
// with a companion), each under a temporary name first; false with the reason.
bool WriteDump(const DumpedTables& tables, const std::string& out_dir, std::string& error);

}  // namespace mkdb
