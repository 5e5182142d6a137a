/*
 * Decodes the fixed-size records of the member and committee files, plus a companion where one is
 * given, into CSV text and writes that text out. DumpDatabase works in memory: it checks the
 * sizes, then fills a DumpedTables with the committee rows, the member rows and the label from the
 * last member record. WriteDump takes the filled DumpedTables and puts it on disk through the
 * record writer. Values pass through ToUtf8 where they hold PC characters, then through CsvField
 * as their row is put together.
 */
#include "mkdb/database_dumper.h"

#include <array>
#include <initializer_list>
#include <cstring>
#include <vector>

#include "database/companion_file.h"
#include "database/records.h"
#include "mkdb/record_writer.h"
#include "ui/cp437.h"

namespace mkdb {
namespace {

// One PC character may need several bytes in UTF-8, so the result can be longer than the field it
// came from.
std::string ToUtf8(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) ui::AppendUtf8(out, ui::Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

// A one-byte field; the builder reads an empty married field as a blank,
// so a blank there is written as nothing.
std::string CharacterField(uint8_t byte, bool blank_is_empty) {
  if (blank_is_empty && byte == ' ') return {};
  return ToUtf8(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

// Takes any range of strings, so fixed lists and the growing member row share the same quoting and
// line ending.
template <typename Fields>
void AppendRow(std::string& csv, const Fields& fields) {
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) csv += ',';
    csv += CsvField(field);
    first = false;
  }
  csv += "\r\n";
}

// An empty file passes here, since 0 is a whole number of records; DumpDatabase refuses an empty
// member file by itself.
bool WholeRecords(std::string_view name, std::string_view bytes, size_t record_size, std::string& error) {
  if (bytes.size() % record_size == 0) return true;
  error = std::string(name) + ": " + std::to_string(bytes.size()) + " bytes are no whole number of " +
          std::to_string(record_size) + "-byte records";
  return false;
}

// A braced list gives the template nothing to deduce Fields from, so this overload takes it. The
// explicit template argument is needed: a plain AppendRow call would choose this overload again
// and recurse without end.
void AppendRow(std::string& csv, std::initializer_list<std::string> fields) {
  AppendRow<std::initializer_list<std::string>>(csv, fields);
}

}  // namespace

// For example a"b becomes "a""b", while an empty value stays empty without quotes.
std::string CsvField(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string quoted = "\"";
  for (const char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

bool DumpDatabase(std::string_view members_name, std::string_view members_bytes, std::string_view committees_name,
                  std::string_view committees_bytes, DumpedTables& tables, std::string& error) {
  return DumpDatabase(members_name, members_bytes, committees_name, committees_bytes, {}, nullptr, tables, error);
}

bool DumpDatabase(std::string_view members_name, std::string_view members_bytes, std::string_view committees_name,
                  std::string_view committees_bytes, std::string_view extras_name, const std::string* extras_bytes,
                  DumpedTables& tables, std::string& error) {
  // Cleared before the checks, so a failed dump leaves no rows of an earlier one in tables.
  tables = DumpedTables{};
  if (!WholeRecords(members_name, members_bytes, kAddressRecordSize, error) ||
      !WholeRecords(committees_name, committees_bytes, kCommitteeRecordSize, error))
    return false;
  // The member count below is the record count less one; with no record at all that unsigned
  // subtraction would wrap round.
  if (members_bytes.empty()) {
    error = std::string(members_name) + ": the file is empty; its last record, the information record, is missing";
    return false;
  }

  tables.CommitteesCsv = "number,tag,name,source_id\r\n";
  tables.Committees = committees_bytes.size() / kCommitteeRecordSize;
  // The number column is the record's place in the file, which is what the builder demands of each
  // row. A blank tag is kept as a blank, unlike a blank married field.
  for (size_t n = 0; n < tables.Committees; ++n) {
    CommitteeRecord record;
    std::memcpy(record.Bytes.data(), committees_bytes.data() + n * kCommitteeRecordSize, kCommitteeRecordSize);
    AppendRow(tables.CommitteesCsv,
              {std::to_string(n), CharacterField(record.Tag(), false), ToUtf8(record.Name()), std::string()});
  }

  tables.Members = members_bytes.size() / kAddressRecordSize - 1;
  MemberCompanion companion;
  if (extras_bytes != nullptr) {
    // The companion is matched against the member count without the information record, but
    // against a hash of the whole file with it.
    companion = DecodeCompanion(*extras_bytes, static_cast<uint32_t>(tables.Members),
                                Fnv1a64(reinterpret_cast<const uint8_t*>(members_bytes.data()), members_bytes.size()));
    // A companion that does not match is no failure: the warning is set and the dump goes on with
    // the plain member columns.
    if (!companion.Loaded)
      tables.CompanionWarning = std::string(extras_name) + ": not the companion of " + std::string(members_name) +
                                " (another format, member count or member file); left out";
  }
  tables.Companion = companion.Loaded;
  tables.MembersCsv =
      "first_name,middle_name,last_name,suffix,state,city,street,zip,job,party,phone_ext,fax_ext,district,"
      "dc_zip_ext,married,committees";
  // The header line is ended here, in both cases, because the companion's columns must come before
  // the line break.
  tables.MembersCsv +=
      tables.Companion ? ",full_last_name,full_middle_name,other_first_name,dc_office,mail_state,zip_ext\r\n" : "\r\n";
  if (tables.Companion) {
    tables.Congress = companion.Congress;
    tables.AsOf = ToUtf8(companion.AsOf);
    tables.EditionCsv = "congress,as_of\r\n";
    // Congress 0 means not known and is written as an empty field, not as 0.
    AppendRow(tables.EditionCsv, {tables.Congress == 0 ? std::string() : std::to_string(tables.Congress), tables.AsOf});
  }
  AddressRecord record;
  for (size_t n = 0; n < tables.Members; ++n) {
    std::memcpy(record.Bytes.data(), members_bytes.data() + n * kAddressRecordSize, kAddressRecordSize);
    const AddressFields f = DecodeAddressRecord(record);
    std::string committees;
    // Empty slots are passed over wherever they stand: slots holding 3, none and 17 give "3;17".
    // The separator is added only once something is there, so the list never starts with one.
    for (const int16_t c : f.Committees)
      if (c != kNoCommittee) committees += (committees.empty() ? "" : ";") + std::to_string(c);
    // The order must follow the header text above, as nothing else ties a value to its column.
    std::vector<std::string> row = {ToUtf8(f.FirstName),
                                    ToUtf8(f.MiddleName),
                                    ToUtf8(f.LastName),
                                    ToUtf8(f.Suffix),
                                    ToUtf8(f.State),
                                    ToUtf8(f.City),
                                    ToUtf8(f.Street),
                                    ToUtf8(f.Zip),
                                    CharacterField(f.Job, false),
                                    CharacterField(f.Party, false),
                                    ToUtf8(f.PhoneExt),
                                    ToUtf8(f.FaxExt),
                                    std::to_string(f.District),
                                    ToUtf8(f.DcZipExt),
                                    CharacterField(f.Married, true),
                                    committees};
    if (tables.Companion) {
      // Entries is indexed by member number, so it relies on a loaded companion having an entry
      // for each member.
      const MemberExtras& e = companion.Entries[n];
      for (const std::string* value :
           {&e.LastName, &e.MiddleName, &e.OtherFirstName, &e.DcOffice, &e.MailState, &e.ZipExt})
        row.push_back(ToUtf8(*value));
    }
    AppendRow(tables.MembersCsv, row);
  }
  // Index Members is the record after the last member, the information record, which the loop
  // above leaves out.
  std::memcpy(record.Bytes.data(), members_bytes.data() + tables.Members * kAddressRecordSize, kAddressRecordSize);
  tables.Label = ToUtf8(InformationLabel(record));
  return true;
}

bool WriteDump(const DumpedTables& tables, const std::string& out_dir, std::string& error) {
  std::string dir = out_dir.empty() ? "./" : out_dir;
  if (dir.back() != '/') dir += '/';
  std::array<RecordWriter, 3> writers;
  // Takes one table as far as a finished temporary file; the target keeps its old content until
  // CommitRecords.
  const auto write = [&](RecordWriter& writer, const std::string& name, const std::string& text) {
    return BeginRecords(writer, dir + name, error) &&
           AppendRecord(writer, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error) &&
           FinishRecords(writer, error);
  };
  // The && chain sets the order: each table is complete on disk before the first rename, and the
  // first failure stops the rest with its reason in error.
  const bool ok = write(writers[0], "committees.csv", tables.CommitteesCsv) &&
                  write(writers[1], "members.csv", tables.MembersCsv) &&
                  (!tables.Companion || write(writers[2], "edition.csv", tables.EditionCsv)) &&
                  CommitRecords(writers[0], error) && CommitRecords(writers[1], error) &&
                  (!tables.Companion || CommitRecords(writers[2], error));
  // Runs on success too. A committed writer has no temporary path left and an unused one has
  // nothing open, so only unfinished work is removed.
  for (RecordWriter& writer : writers) AbandonRecords(writer);
  return ok;
}

}  // namespace mkdb
