/*
 * Checks that dumping a built member database gives back the CSV tables it came from, and that
 * those tables build the same bytes again. The main test runs builder, dumper and builder in turn
 * on the bundled data; the others feed the dumper hand-encoded records or malformed byte counts,
 * quote single CSV values, or write a finished dump to a directory. The helpers turn records into
 * the bytes the dumper takes and adjust the source tables for what the round trip changes:
 * apostrophes, source ids and the companion's columns.
 */
#include "mkdb/database_dumper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mkdb/database_builder.h"
#include "temp_dir.h"
#include "tools/read_file.h"

namespace mkdb {
namespace {

// Joins the raw bytes of the records in order with nothing between them, which is the form in
// which DumpDatabase takes a file. An empty list gives an empty string.
template <typename Records>
std::string Bytes(const Records& records) {
  std::string bytes;
  for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(r.Bytes.data()), r.Bytes.size());
  return bytes;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on after the inserted text, so a replacement that contains from is not
  // replaced again. from must not be empty: find would match at each step and the loop would not
  // end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The committee table without its source_id values, which the data file
// does not keep.
std::string WithoutSourceIds(const std::string& csv) {
  std::string out;
  for (size_t start = 0; start < csv.size();) {
    // Every row has to end in CRLF. Without one find gives npos, and end + 2 wraps round to 1,
    // which would send the loop back to the start.
    const size_t end = csv.find("\r\n", start);
    std::string line = csv.substr(start, end - start);
    // The header starts at 0 and keeps its last column name. In a later row the text after the
    // last comma goes and the comma stays, so "0,H,Ways,A1" becomes "0,H,Ways,", a row with an
    // empty last field.
    if (start > 0) line.erase(line.rfind(',') + 1);
    out += line + "\r\n";
    start = end + 2;
  }
  return out;
}

// The Congress and date of data/edition.csv, as the build passes them.
void ReadEdition(const std::string& csv, Database& db) {
  const size_t row = csv.find("\r\n") + 2;
  // ASSERT_EQ leaves only this helper when it fails, and the calling test runs on with the edition
  // unset.
  ASSERT_EQ(csv.substr(0, row), "congress,as_of\r\n");
  const size_t comma = csv.find(',', row);
  db.Congress = static_cast<uint16_t>(std::stoi(csv.substr(row, comma - row)));
  // The length is the distance between the comma and the CRLF less one: with the comma at 19 and
  // the CRLF at 30, ten characters from 20 on.
  db.AsOf = csv.substr(comma + 1, csv.find("\r\n", comma) - comma - 1);
}

// A table without the companion's columns, as the dump gives it back with
// a companion: the six columns, empty.
std::string WithEmptyExtras(const std::string& csv) {
  std::string out;
  for (size_t start = 0; start < csv.size();) {
    const size_t end = csv.find("\r\n", start);
    // The header gets six names and a later row six commas, one empty field for each name, so the
    // field counts stay equal.
    out += csv.substr(start, end - start) +
           (start == 0 ? ",full_last_name,full_middle_name,other_first_name,dc_office,mail_state,zip_ext" : ",,,,,,") +
           "\r\n";
    start = end + 2;
  }
  return out;
}

TEST(DatabaseDumper, TheBundledDatabaseDumpsToTheTablesItWasBuiltFrom) {
  const std::string members = ReadFile(INKPOST_MEMBERS_CSV), committees = ReadFile(INKPOST_COMMITTEES_CSV);
  const std::string edition = ReadFile(INKPOST_EDITION_CSV);
  Database db;
  BuildError error;
  ASSERT_TRUE(BuildDatabase("m.csv", members, "c.csv", committees, "26", db, error)) << FormatError(error);
  // The dump is given no edition table, yet EditionCsv has to match it below, so Congress and AsOf
  // must be in db before the bytes are taken.
  ReadEdition(edition, db);
  const std::string companion = CompanionBytes(db);
  DumpedTables tables;
  std::string why;
  ASSERT_TRUE(DumpDatabase("PASMEN.DAT", Bytes(db.Members), "PASCOM.DAT", Bytes(db.Committees), "PASEXT.DAT",
                           &companion, tables, why))
      << why;
  // The builder maps the typographic apostrophe to the plain one; the rest
  // comes back byte for byte, accents and quoting included.
  const std::string plain = ReplaceAll(members, "\xE2\x80\x99", "'");
  // The dump has the companion's columns in either case; Extras.Present decides whether the source
  // table had them too.
  EXPECT_EQ(tables.MembersCsv, db.Extras.Present ? plain : WithEmptyExtras(plain));
  EXPECT_EQ(tables.CommitteesCsv, WithoutSourceIds(committees));
  EXPECT_EQ(tables.Label, "26");
  EXPECT_EQ(tables.Members, 537u);
  EXPECT_EQ(tables.Committees, 49u);
  EXPECT_TRUE(tables.CompanionWarning.empty()) << tables.CompanionWarning;
  EXPECT_EQ(tables.EditionCsv, edition);

  // And the dump builds the same files again.
  Database again;
  // The dumped tables differ from the sources in apostrophes and source ids, so equal bytes below
  // show that neither difference changes what is built.
  ASSERT_TRUE(BuildDatabase("m.csv", tables.MembersCsv, "c.csv", tables.CommitteesCsv, "26", again, error))
      << FormatError(error);
  ReadEdition(tables.EditionCsv, again);
  EXPECT_EQ(Bytes(again.Members), Bytes(db.Members));
  EXPECT_EQ(Bytes(again.Committees), Bytes(db.Committees));
  EXPECT_EQ(CompanionBytes(again), companion);
}

TEST(DatabaseDumper, PcCharactersAndOneByteFieldsComeBackAsTheBuilderReadsThem) {
  AddressFields f;
  f.FirstName = "Jos\x82";          // é
  f.Street = "Room 5, \"B\" Wing";  // needs quoting
  f.City = "\x81";                  // ü
  f.State = "PR";
  f.Job = 'H';
  f.Party = 'D';
  f.District = 200;
  f.Married = ' ';
  f.Committees[0] = 2;
  // 0 is a committee number like another and no end mark: the pair 2, 0 has to come back as "2;0".
  f.Committees[1] = 0;
  // The last record of the member file is the information record, whose text comes back as Label;
  // the one before it is the single member.
  std::vector<AddressRecord> records(2);
  EncodeAddressRecord(f, records[0]);
  EncodeInformationRecord("\x82x", records[1]);
  std::vector<CommitteeRecord> committees(1);
  EncodeCommitteeRecord("Ways, and Means", 'H', committees[0]);
  DumpedTables tables;
  std::string why;
  ASSERT_TRUE(DumpDatabase("M", Bytes(records), "C", Bytes(committees), tables, why)) << why;
  const std::string header_end = "married,committees\r\n";
  // Without a companion the header ends in committees, so the member's row is what follows that
  // name. The blank Married comes back as an empty field.
  EXPECT_EQ(tables.MembersCsv.substr(tables.MembersCsv.find(header_end) + header_end.size()),
            "Jos\xC3\xA9,,,,PR,\xC3\xBC,\"Room 5, \"\"B\"\" Wing\",,H,D,,,200,,,2;0\r\n");
  EXPECT_EQ(tables.CommitteesCsv, "number,tag,name,source_id\r\n0,H,\"Ways, and Means\",\r\n");
  EXPECT_EQ(tables.Label, "\xC3\xA9x");
}

// A comma, a quote or a line feed brings quotes around the field, and a quote inside is doubled.
// Blanks at the ends do not, and an empty value stays empty.
TEST(DatabaseDumper, CsvFieldsAreQuotedOnlyWhereNeeded) {
  struct Case {
    std::string Value, Field;
  };
  for (const Case& c : {Case{"", ""}, Case{"plain text", "plain text"}, Case{"a,b", "\"a,b\""},
                        Case{"say \"hi\"", "\"say \"\"hi\"\"\""}, Case{"two\r\nlines", "\"two\r\nlines\""},
                        Case{"lf\n", "\"lf\n\""}, Case{" blank ", " blank "}})
    EXPECT_EQ(CsvField(c.Value), c.Field) << c.Value;
}

TEST(DatabaseDumper, FilesThatAreNoWholeRecordsAreErrorsNamingTheFile) {
  struct Case {
    std::string Members, Committees, Error;
  };
  // Zero bytes for exactly one record of each kind, so one byte more or less (236, 81) is no whole
  // number of records.
  const std::string one_member(235, '\0'), one_committee(82, '\0');
  const std::vector<Case> cases = {
      {one_member + "x", one_committee, "d/PASMEN.DAT: 236 bytes are no whole number of 235-byte records"},
      {one_member, one_committee.substr(1), "d/PASCOM.DAT: 81 bytes are no whole number of 82-byte records"},
      {"", one_committee, "d/PASMEN.DAT: the file is empty; its last record, the information record, is missing"},
  };
  for (const Case& c : cases) {
    DumpedTables tables;
    std::string why;
    EXPECT_FALSE(DumpDatabase("d/PASMEN.DAT", c.Members, "d/PASCOM.DAT", c.Committees, tables, why));
    EXPECT_EQ(why, c.Error);
  }
  // Only the information record: a table with its header and no member.
  DumpedTables tables;
  std::string why;
  // An empty committee file is accepted, while the member file must hold at least its information
  // record.
  ASSERT_TRUE(DumpDatabase("M", one_member, "C", "", tables, why)) << why;
  EXPECT_EQ(tables.Members, 0u);
  EXPECT_EQ(tables.MembersCsv.find("\r\n") + 2, tables.MembersCsv.size());
}

TEST(DatabaseDumper, WritesBothTablesIntoTheDirectory) {
  DumpedTables tables;
  tables.MembersCsv = "m\r\n";
  tables.CommitteesCsv = "c\r\n";
  testing_support::TempDir temp{"inkpost-dump"};
  std::string why;
  ASSERT_TRUE(WriteDump(tables, temp.Path(), why)) << why;
  EXPECT_EQ(temp.Read("members.csv"), "m\r\n");
  EXPECT_EQ(temp.Read("committees.csv"), "c\r\n");
  // The directory does not exist. The message has to name committees.csv, though the dump holds a
  // members table too.
  EXPECT_FALSE(WriteDump(tables, temp / "missing", why));
  EXPECT_NE(why.find("missing/committees.csv"), std::string::npos) << why;
}

}  // namespace
}  // namespace mkdb
