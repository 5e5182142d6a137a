/*
 * Turns the CSV tables of members and committees into fixed-size records in memory and puts them
 * on disk as files that belong together. BuildCommittees and BuildMembers read a table, wrap each
 * row in a RowReader and encode the checked fields as one record; the first fault stops them with
 * its place in the file. Over-long values are the exception: they are cut and collected in a
 * shared Overlong, and RefuseOverlong decides at the end. Committees must be built before members,
 * since their count limits the committee numbers in a member row. WriteDatabase writes files in
 * full before putting them in place.
 */
#include "mkdb/database_builder.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "database/companion_file.h"
#include "database/criteria_screen.h"
#include "database/zip_lookup.h"
#include "mkdb/csv_reader.h"
#include "mkdb/record_writer.h"
#include "platform/files.h"
#include "ui/cp437.h"

namespace mkdb {
namespace {

std::string CodePointName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

// Typographic marks that have a plain counterpart in the PC set.
std::optional<uint8_t> PlainForm(char32_t cp) {
  switch (cp) {
    case 0x2018:
    case 0x2019: return static_cast<uint8_t>('\'');
    case 0x201C:
    case 0x201D: return static_cast<uint8_t>('"');
    default: return std::nullopt;
  }
}

// A table: the header's columns by name, then the rows below it.
struct Table {
  std::string_view File;
  std::vector<CsvRow> Rows;     // the header included, as row 0
  std::vector<size_t> Columns;  // per wanted name, its index in a row
};

bool Fail(BuildError& error, std::string_view file, int line, int column, std::string message) {
  error = BuildError{std::string(file), line, column, std::move(message)};
  return false;
}

// The index of the header's column of that name, or npos.
size_t ColumnOf(const CsvRow& header, std::string_view name) {
  const auto it = std::find_if(header.begin(), header.end(), [&](const CsvField& f) { return f.Value == name; });
  return it == header.end() ? std::string::npos : static_cast<size_t>(it - header.begin());
}

// Leaves in table.Columns the place of each wanted name, in the order of wanted, so the file may
// have its columns in any order. Columns that are not wanted are allowed. After a true return row
// 0 exists and every row has as many fields as the header, which the indexing in RowReader::Field
// relies on.
bool ReadTable(std::string_view file, std::string_view csv, const std::vector<std::string_view>& wanted, Table& table,
               BuildError& error) {
  table.File = file;
  CsvError csv_error;
  if (!ReadCsv(csv, table.Rows, csv_error))
    return Fail(error, file, csv_error.Line, csv_error.Column, csv_error.Message);
  if (table.Rows.empty()) return Fail(error, file, 1, 1, "the file is empty; a header row is expected");
  const CsvRow& header = table.Rows[0];
  for (size_t a = 0; a < header.size(); ++a)
    for (size_t b = 0; b < a; ++b)
      if (header[a].Value == header[b].Value)
        return Fail(error, file, header[a].Line, header[a].Column, "column '" + header[a].Value + "' appears twice");
  table.Columns.clear();
  for (std::string_view name : wanted) {
    const size_t column = ColumnOf(header, name);
    if (column == std::string::npos)
      return Fail(error, file, header[0].Line, header[0].Column,
                  "the header has no column '" + std::string(name) + "'");
    table.Columns.push_back(column);
  }
  for (size_t r = 1; r < table.Rows.size(); ++r) {
    const CsvRow& row = table.Rows[r];
    if (row.size() == header.size()) continue;
    // Points at the first field too many, or at the last one there is when some are missing. With
    // a header of 3, a row of 5 is reported at its fourth field.
    const CsvField& at = row.size() > header.size() ? row[header.size()] : row.back();
    return Fail(error, file, at.Line, at.Column,
                "the row has " + std::to_string(row.size()) + " fields, the header " + std::to_string(header.size()));
  }
  return true;
}

// One row being turned into a record: its fields by wanted column.
struct RowReader {
  // Only references are held, so a RowReader must not outlive what it was made from. Names runs
  // parallel to Table.Columns: a wanted index picks the name for messages from one and the place
  // in the row from the other.
  const mkdb::Table& Table;
  const CsvRow& Row;
  const std::vector<std::string_view>& Names;
  BuildError& Error;
  mkdb::Overlong& Overlong;

  const CsvField& Field(size_t wanted) const { return Row[Table.Columns[wanted]]; }

  bool FailAt(size_t wanted, size_t offset, std::string message) const {
    int line = 0, column = 0;
    FieldPosition(Field(wanted), offset, line, column);
    return Fail(Error, Table.File, line, column, std::move(message));
  }

  // The value as PC characters, at most capacity of them; a longer one is
  // noted and cut, and the caller decides at the end whether that is fatal.
  bool Text(size_t wanted, size_t capacity, std::string& out) const {
    size_t bad = 0;
    std::string why;
    // out has one byte per character, so its size is the count of characters and a cut cannot
    // split one: é is two bytes in UTF-8 and one here.
    if (!Utf8ToCp437(Field(wanted).Value, out, bad, why))
      return FailAt(wanted, bad, std::string(Names[wanted]) + ": " + why);
    if (out.size() > capacity) {
      int line = 0, column = 0;
      FieldPosition(Field(wanted), 0, line, column);
      Overlong.Values.push_back(BuildError{std::string(Table.File), line, column,
                                           std::string(Names[wanted]) + " is " + std::to_string(out.size()) +
                                               " characters long; the field holds " + std::to_string(capacity)});
      out.resize(capacity);
    }
    return true;
  }

  // One character of allowed (or none, when empty_as is given).
  bool OneOf(size_t wanted, std::string_view allowed, std::string_view shown, uint8_t& out,
             std::optional<uint8_t> empty_as = std::nullopt) const {
    if (!Character(wanted, out, empty_as)) return false;
    // empty_as is compared too, because Character has already put it in out for an empty field and
    // it need not be among the allowed characters: married uses a space.
    if ((empty_as && out == *empty_as) || allowed.find(static_cast<char>(out)) != std::string_view::npos) return true;
    return FailAt(
        wanted, 0,
        std::string(Names[wanted]) + " must be " + std::string(shown) + ", not '" + Field(wanted).Value + "'");
  }

  // The last four digits of a number, or none. Letters are refused even
  // where the value is cut to the field.
  bool FourDigits(size_t wanted, size_t capacity, std::string& out) const {
    if (!Text(wanted, capacity, out)) return false;
    // The digits are tested on the uncut value and the length on the cut one. With a capacity of
    // 4, 12345 becomes 1234 and is noted as over-long, while 1234x is refused outright.
    const std::string& value = Field(wanted).Value;
    const bool digits = std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (out.empty() || (digits && out.size() == 4)) return true;
    return FailAt(wanted, 0, std::string(Names[wanted]) + " must be empty or four digits, not '" + value + "'");
  }

  // Exactly one character (or none, when empty_as is given).
  bool Character(size_t wanted, uint8_t& out, std::optional<uint8_t> empty_as = std::nullopt) const {
    std::string text;
    // npos switches the cut off, so a value of several characters reaches the size test below
    // instead of being noted as over-long.
    if (!Text(wanted, std::string::npos, text)) return false;
    if (text.empty() && empty_as) {
      out = *empty_as;
      return true;
    }
    if (text.size() != 1)
      return FailAt(wanted, 0,
                    std::string(Names[wanted]) + " must be one character, not '" + Field(wanted).Value + "'");
    out = static_cast<uint8_t>(text[0]);
    return true;
  }

  // A whole number of at most five digits from a part of the value.
  bool Number(size_t wanted, size_t offset, std::string_view digits, long& out, std::string_view what) const {
    // Five digits keep the value at 99999 or less, so stol cannot throw. Signs, spaces and an
    // empty part are refused; leading zeros are not.
    const bool ok = !digits.empty() && digits.size() <= 5 &&
                    std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!ok) return FailAt(wanted, offset, std::string(what) + " is no number: '" + std::string(digits) + "'");
    out = std::stol(std::string(digits));
    return true;
  }
};

const std::vector<std::string_view> kCommitteeColumns = {"number", "tag", "name"};

// MemberColumn below gives the indexes into this list, so the two must keep the same order and
// length.
const std::vector<std::string_view> kMemberColumns = {
    "first_name", "middle_name", "last_name", "suffix",  "state",    "city",       "street",  "zip",
    "job",        "party",       "phone_ext", "fax_ext", "district", "dc_zip_ext", "married", "committees"};
enum MemberColumn : size_t {
  kFirstName,
  kMiddleName,
  kLastName,
  kSuffix,
  kState,
  kCity,
  kStreet,
  kZip,
  kJob,
  kParty,
  kPhoneExt,
  kFaxExt,
  kDistrict,
  kDcZipExt,
  kMarried,
  kCommittees
};

// Splits a list such as 3;17 at the semicolons: start 0 and end 1 give 3, then start 2 and end 4
// give 17, and an end equal to the size stops the loop. A semicolon at the end leaves an empty
// part, which Number refuses. An empty value means no committees and leaves the slots as they
// were.
bool ReadCommittees(const RowReader& in, size_t committee_count, AddressFields& member) {
  const std::string& value = in.Field(kCommittees).Value;
  if (value.empty()) return true;
  size_t slot = 0;
  for (size_t start = 0;;) {
    const size_t end = std::min(value.find(';', start), value.size());
    long number = 0;
    if (!in.Number(kCommittees, start, std::string_view(value).substr(start, end - start), number, "a committee"))
      return false;
    if (static_cast<size_t>(number) >= committee_count)
      return in.FailAt(kCommittees, start,
                       "committee " + std::to_string(number) + " is not in the committee file (it has " +
                           std::to_string(committee_count) + ")");
    if (slot == static_cast<size_t>(kCommitteeSlots))
      return in.FailAt(kCommittees, start, "more than " + std::to_string(kCommitteeSlots) + " committees");
    // The number fits in 16 bits as long as committee_count comes from BuildCommittees, which
    // makes at most 32767 records. Only the slots filled so far are searched for a repeat.
    const auto n = static_cast<int16_t>(number);
    if (std::find(member.Committees.begin(), member.Committees.begin() + static_cast<long>(slot), n) !=
        member.Committees.begin() + static_cast<long>(slot))
      return in.FailAt(kCommittees, start, "committee " + std::to_string(number) + " is named twice");
    member.Committees[slot++] = n;
    if (end == value.size()) return true;
    start = end + 1;
  }
}

// The companion's columns; each may be missing from an older table.
const std::vector<std::string_view> kExtrasColumns = {"full_last_name", "full_middle_name", "other_first_name",
                                                      "dc_office",      "mail_state",       "zip_ext"};
// Indexes both kExtrasColumns and ExtrasColumns::Wanted, so the order of the names and the array's
// size of 6 must match it.
enum ExtrasColumn : size_t { kFullLastName, kFullMiddleName, kOtherFirstName, kDcOffice, kMailState, kZipExt };

// Where each companion column is in a row of the table, if it has it.
struct ExtrasColumns {
  std::vector<std::string_view> Names;  // the columns present
  mkdb::Table Table;                    // their places, no rows
  std::array<size_t, 6> Wanted{};       // per ExtrasColumn: its index in names, or npos
};

// Unlike ReadTable it accepts missing names and packs those it finds. With dc_office and zip_ext
// alone, Names has two entries, Wanted[kDcOffice] is 0, Wanted[kZipExt] is 1 and the other four
// are npos.
ExtrasColumns FindExtrasColumns(const Table& members) {
  ExtrasColumns found;
  found.Table.File = members.File;
  found.Wanted.fill(std::string::npos);
  const CsvRow& header = members.Rows[0];
  for (size_t k = 0; k < kExtrasColumns.size(); ++k) {
    const size_t column = ColumnOf(header, kExtrasColumns[k]);
    if (column == std::string::npos) continue;
    found.Wanted[k] = found.Names.size();
    found.Names.push_back(kExtrasColumns[k]);
    found.Table.Columns.push_back(column);
  }
  return found;
}

bool ReadExtras(const ExtrasColumns& columns, const CsvRow& row, BuildError& error, Overlong& overlong,
                MemberExtras& e) {
  namespace ef = extras_field;
  // Wanted holds indexes for this reader, not places in the row. columns.Table has no rows, but
  // RowReader::Field needs only its Columns and the row given here.
  const RowReader in{columns.Table, row, columns.Names, error, overlong};
  const auto text = [&](ExtrasColumn k, RecordField f, std::string& out) {
    return columns.Wanted[k] == std::string::npos || in.Text(columns.Wanted[k], f.Capacity, out);
  };
  if (!text(kFullLastName, ef::LastName, e.LastName) || !text(kFullMiddleName, ef::MiddleName, e.MiddleName) ||
      !text(kOtherFirstName, ef::OtherFirstName, e.OtherFirstName) || !text(kDcOffice, ef::DcOffice, e.DcOffice) ||
      !text(kMailState, ef::MailState, e.MailState) || !text(kZipExt, ef::ZipExt, e.ZipExt))
    return false;
  const auto all = [](const std::string& v, char low, char high) {
    return std::all_of(v.begin(), v.end(), [&](char c) { return c >= low && c <= high; });
  };
  // A value that is not empty proves that the column is there, so Wanted is not npos when it is
  // used for the message. The same holds for zip_ext below.
  if (!e.MailState.empty() && (e.MailState.size() != 2 || !all(e.MailState, 'A', 'Z')))
    return in.FailAt(
        columns.Wanted[kMailState], 0,
        "mail_state must be empty or two capital letters, not '" + in.Field(columns.Wanted[kMailState]).Value + "'");
  if (!e.ZipExt.empty() && (e.ZipExt.size() != 4 || !all(e.ZipExt, '0', '9')))
    return in.FailAt(columns.Wanted[kZipExt], 0,
                     "zip_ext must be empty or four digits, not '" + in.Field(columns.Wanted[kZipExt]).Value + "'");
  return true;
}

bool ReadMember(const RowReader& in, size_t committee_count, AddressFields& m) {
  namespace af = address_field;
  if (!in.Text(kFirstName, af::FirstName.Capacity, m.FirstName) ||
      !in.Text(kMiddleName, af::MiddleName.Capacity, m.MiddleName) ||
      !in.Text(kLastName, af::LastName.Capacity, m.LastName) || !in.Text(kSuffix, af::Suffix.Capacity, m.Suffix) ||
      !in.Text(kState, af::State.Capacity, m.State) || !in.Text(kCity, af::City.Capacity, m.City) ||
      !in.Text(kStreet, af::Street.Capacity, m.Street) || !in.Text(kZip, af::Zip.Capacity, m.Zip) ||
      !in.OneOf(kJob, "SH", "S or H", m.Job) || !in.OneOf(kParty, "RDI", "R, D or I", m.Party) ||
      !in.FourDigits(kPhoneExt, af::PhoneExt.Capacity, m.PhoneExt) ||
      !in.FourDigits(kFaxExt, af::FaxExt.Capacity, m.FaxExt) ||
      !in.FourDigits(kDcZipExt, af::DcZipExt.Capacity, m.DcZipExt) ||
      !in.OneOf(kMarried, "YN", "Y, N or empty", m.Married, ' '))
    return false;
  // The search compares the state with the state list's capitals.
  if (m.State.size() != 2 || !std::all_of(m.State.begin(), m.State.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    return in.FailAt(kState, 0, "state must be two capital letters, not '" + in.Field(kState).Value + "'");
  if (!KnownState(m.State)) return in.FailAt(kState, 0, "state '" + m.State + "' is not in the program's state list");
  // The record's field holds the five digits; a ZIP+4's last four go in zip_ext.
  const std::string& zip = in.Field(kZip).Value;
  // Tests the raw value, as Text may already have cut m.Zip down to something that looks like a
  // ZIP code.
  if (!IsZipCode(zip)) return in.FailAt(kZip, 0, "zip must be five digits (the +4 goes in zip_ext), not '" + zip + "'");
  long district = 0;
  const std::string& district_text = in.Field(kDistrict).Value;
  if (!in.Number(kDistrict, 0, district_text, district, "district")) return false;
  // The district is stored in one byte; without this test 256 would become 0.
  if (district > 255) return in.FailAt(kDistrict, 0, "district " + district_text + " is over 255");
  m.District = static_cast<uint8_t>(district);
  return ReadCommittees(in, committee_count, m);
}

// Over-long values noted since first are fatal unless they may be cut.
bool RefuseOverlong(const Overlong& overlong, size_t first, BuildError& error) {
  // first is the size of the list when the caller began, so values noted for an earlier table are
  // not blamed on this one. With 2 on entry and 3 now, Values[2] becomes the error.
  if (overlong.Cut || overlong.Values.size() <= first) return true;
  error = overlong.Values[first];
  return false;
}

}  // namespace

// RunMkdb compares these strings to see whether an error is an over-long value it has already
// printed, so both must come from here.
std::string FormatError(const BuildError& error) {
  return error.File + ":" + std::to_string(error.Line) + ":" + std::to_string(error.Column) + ": " + error.Message;
}

// Works character by character. NextUtf8 moves i on, so at keeps the start of the character for
// bad_offset, which is a byte offset into text. On failure out holds what was converted before the
// fault.
bool Utf8ToCp437(std::string_view text, std::string& out, size_t& bad_offset, std::string& why) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    char32_t cp = 0;
    if (!ui::NextUtf8(text, i, cp)) {
      bad_offset = at;
      why = "the text is no UTF-8 here";
      return false;
    }
    // A quoted CSV field may hold line breaks and tabs; they are refused here, so no text field
    // carries one into a record.
    if (cp < 0x20 || cp == 0x7F) {
      bad_offset = at;
      why = "the control character " + CodePointName(cp) + " is not allowed";
      return false;
    }
    // ASCII goes through as it is, the rest is looked up, and PlainForm is the last resort: U+2019
    // has no place in CP437 and becomes an apostrophe.
    std::optional<uint8_t> pc = cp < 0x80 ? std::optional<uint8_t>(static_cast<uint8_t>(cp)) : ui::UnicodeToCp437(cp);
    if (!pc) pc = PlainForm(cp);
    if (!pc) {
      bad_offset = at;
      why = "the character '" + std::string(text.substr(at, i - at)) + "' (" + CodePointName(cp) +
            ") is not in the PC character set (CP437)";
      return false;
    }
    out += static_cast<char>(*pc);
  }
  return true;
}

bool BuildCommittees(std::string_view file_name, std::string_view csv, std::vector<CommitteeRecord>& records,
                     BuildError& error) {
  Overlong overlong;
  return BuildCommittees(file_name, csv, records, error, overlong);
}

bool BuildMembers(std::string_view file_name, std::string_view csv, size_t committee_count,
                  std::vector<AddressRecord>& records, BuildError& error) {
  Overlong overlong;
  return BuildMembers(file_name, csv, committee_count, records, error, overlong);
}

bool BuildCommittees(std::string_view file_name, std::string_view csv, std::vector<CommitteeRecord>& records,
                     BuildError& error, Overlong& overlong) {
  const size_t first_overlong = overlong.Values.size();
  records.clear();
  Table table;
  if (!ReadTable(file_name, csv, kCommitteeColumns, table, error)) return false;
  // Committee numbers are 16-bit in the member records; -1 is none.
  constexpr size_t kMostCommittees = 32767;
  for (size_t r = 1; r < table.Rows.size(); ++r) {
    const RowReader in{table, table.Rows[r], kCommitteeColumns, error, overlong};
    const size_t place = r - 1;
    if (place == kMostCommittees)
      return in.FailAt(0, 0, "more than " + std::to_string(kMostCommittees) + " committees");
    long number = 0;
    if (!in.Number(0, 0, in.Field(0).Value, number, "number")) return false;
    // The number is not encoded, so its position in the file is all that tells which committee a
    // record is, and the column serves only as a check. The first row below the header must say 0.
    if (static_cast<size_t>(number) != place)
      return in.FailAt(
          0, 0,
          "number must be " + std::to_string(place) + ", the row's place counting from 0, not " + in.Field(0).Value);
    uint8_t tag = 0;
    std::string name;
    if (!in.OneOf(1, "SHJ", "S, H or J", tag) || !in.Text(2, committee_field::Name.Capacity, name)) return false;
    records.emplace_back();
    EncodeCommitteeRecord(name, tag, records.back());
  }
  return RefuseOverlong(overlong, first_overlong, error);
}

bool BuildMembers(std::string_view file_name, std::string_view csv, size_t committee_count,
                  std::vector<AddressRecord>& records, BuildError& error, Overlong& overlong) {
  MemberExtrasTable extras;
  return BuildMembers(file_name, csv, committee_count, records, extras, error, overlong);
}

bool BuildMembers(std::string_view file_name, std::string_view csv, size_t committee_count,
                  std::vector<AddressRecord>& records, MemberExtrasTable& extras, BuildError& error,
                  Overlong& overlong) {
  const size_t first_overlong = overlong.Values.size();
  records.clear();
  extras = MemberExtrasTable{};
  Table table;
  if (!ReadTable(file_name, csv, kMemberColumns, table, error)) return false;
  const ExtrasColumns extras_columns = FindExtrasColumns(table);
  extras.Present = !extras_columns.Names.empty();
  records.reserve(table.Rows.size() - 1);
  if (extras.Present) extras.Entries.reserve(table.Rows.size() - 1);
  for (size_t r = 1; r < table.Rows.size(); ++r) {
    const RowReader in{table, table.Rows[r], kMemberColumns, error, overlong};
    AddressFields member;
    if (!ReadMember(in, committee_count, member)) return false;
    records.emplace_back();
    EncodeAddressRecord(member, records.back());
    if (!extras.Present) continue;
    // Entries stays in step with records: entry n belongs to record n, which CompanionBytes counts
    // on.
    extras.Entries.emplace_back();
    if (!ReadExtras(extras_columns, table.Rows[r], error, overlong, extras.Entries.back())) return false;
  }
  return RefuseOverlong(overlong, first_overlong, error);
}

bool LabelToCp437(std::string_view label, std::string& cp437, std::string& why) {
  size_t bad = 0;
  if (!Utf8ToCp437(label, cp437, bad, why)) return false;
  // Counted after the conversion, so two characters of several UTF-8 bytes each still make a valid
  // label.
  if (cp437.size() != 2) {
    why = "the label must be exactly two characters, not '" + std::string(label) + "'";
    return false;
  }
  return true;
}

bool BuildDatabase(std::string_view members_name, std::string_view members_csv, std::string_view committees_name,
                   std::string_view committees_csv, std::string_view label_cp437, Database& database,
                   BuildError& error) {
  Overlong overlong;
  return BuildDatabase(members_name, members_csv, committees_name, committees_csv, label_cp437, database, error,
                       overlong);
}

bool BuildDatabase(std::string_view members_name, std::string_view members_csv, std::string_view committees_name,
                   std::string_view committees_csv, std::string_view label_cp437, Database& database, BuildError& error,
                   Overlong& overlong) {
  // Over-long values of both tables are noted before either refuses them.
  const bool cut = overlong.Cut;
  // With Cut set, neither builder refuses over-long values, so the members are read even when a
  // committee name was too long, and one run reports both tables. The caller's setting goes back
  // before RefuseOverlong looks at it.
  overlong.Cut = true;
  const bool built = BuildCommittees(committees_name, committees_csv, database.Committees, error, overlong) &&
                     BuildMembers(members_name, members_csv, database.Committees.size(), database.Members,
                                  database.Extras, error, overlong);
  overlong.Cut = cut;
  if (!built || !RefuseOverlong(overlong, 0, error)) return false;
  // The information record must come last and makes Members one longer than the number of members;
  // CompanionBytes subtracts it again.
  database.Members.emplace_back();
  EncodeInformationRecord(label_cp437, database.Members.back());
  return true;
}

// 0 and an empty date stand for not given. A Congress alone is enough for a companion, whose
// entries are then blank.
bool Database::HasCompanion() const { return Extras.Present || Congress != 0 || !AsOf.empty(); }

std::string CompanionBytes(const Database& database) {
  // Each call starts from the result of the one before, so check covers all member records in
  // order, the information record included.
  uint64_t check = kFnvOffsetBasis;
  for (const AddressRecord& record : database.Members) check = Fnv1a64(record.Bytes.data(), record.Bytes.size(), check);
  const size_t members = database.Members.empty() ? 0 : database.Members.size() - 1;
  // One header, then one entry per member, all of the same size: 3 members make 4 records, and
  // entry 2 starts at 3 * kExtrasRecordSize.
  std::string bytes((members + 1) * kExtrasRecordSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  EncodeExtrasHeader(static_cast<uint32_t>(members), check, database.Congress, database.AsOf, out);
  // Used for members without an entry, as when the table has none of the extra columns.
  const MemberExtras none;
  for (size_t n = 0; n < members; ++n)
    EncodeExtrasEntry(n < database.Extras.Entries.size() ? database.Extras.Entries[n] : none,
                      out + (n + 1) * kExtrasRecordSize);
  return bytes;
}

// Works in two stages: the files are first written in full through the writers, and only then
// committed. Nothing returns early once a writer has begun; ok carries the first failure to the
// end, so that the clean-up there runs.
bool WriteDatabase(const Database& database, const std::string& out_dir, std::string& error) {
  std::string dir = out_dir.empty() ? "./" : out_dir;
  if (dir.back() != '/') dir += '/';
  std::array<RecordWriter, 3> writers;
  const auto write_all = [&](RecordWriter& writer, const std::string& name, const auto& records) {
    if (!BeginRecords(writer, dir + name, error)) return false;
    for (const auto& record : records)
      if (!AppendRecord(writer, record.Bytes.data(), record.Bytes.size(), error)) return false;
    return FinishRecords(writer, error);
  };
  const bool companion = database.HasCompanion();
  const auto write_companion = [&] {
    if (!companion) return true;
    const std::string bytes = CompanionBytes(database);
    return BeginRecords(writers[2], dir + kExtrasFileName, error) &&
           AppendRecord(writers[2], reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error) &&
           FinishRecords(writers[2], error);
  };
  // The companion is checked against PASMEN.DAT's bytes, so whichever
  // rename comes first, the files in place never pass for a pair that is not one.
  bool ok = write_all(writers[0], kCommitteeFileName, database.Committees) &&
            write_all(writers[1], kMemberFileName, database.Members) && write_companion();
  // PASCOM.DAT and PASMEN.DAT go in place as a pair: members of one build
  // with the committees of another would name the wrong committees. The old
  // committee file keeps a second name until the member file is in, and is
  // put back if it fails.
  const std::string committees = dir + kCommitteeFileName;
  const bool had_committees = platform::FileExists(committees);
  std::string old_committees;
  // The name is cleared on failure so that the unlink further down does not act on it.
  if (ok && had_committees && !platform::KeepAside(committees, old_committees)) {
    error = committees + ": cannot put in place: " + std::strerror(errno);
    old_committees.clear();
    ok = false;
  }
  ok = ok && CommitRecords(writers[0], error);
  // The new committee file is in place by now and does not match the old members. If there was no
  // earlier one to restore, it is deleted.
  if (ok && !CommitRecords(writers[1], error)) {
    ok = false;
    if (had_committees) std::rename(old_committees.c_str(), committees.c_str());
    else unlink(committees.c_str());
  }
  if (!old_committees.empty()) unlink(old_committees.c_str());
  // The companion goes last, so it is put in place only when the member file it was hashed from is
  // there.
  ok = ok && (!companion || CommitRecords(writers[2], error));
  // Runs for each writer, also for one never begun or already committed, so AbandonRecords must
  // accept both.
  for (RecordWriter& writer : writers) AbandonRecords(writer);
  // A companion left from an earlier build belongs to no file now.
  if (ok && !companion && !platform::DeleteFile(dir + kExtrasFileName)) {
    error = dir + kExtrasFileName + ": cannot remove the companion of the earlier database";
    ok = false;
  }
  return ok;
}

}  // namespace mkdb
