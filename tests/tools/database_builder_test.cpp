/*
 * Builds member and committee records from CSV text and checks the record bytes, the error
 * positions and the two files written to disk. Where a member value is under test, one field of a
 * good row is replaced and the row is joined into CSV text, so an error can come only from that
 * field; its expected column is computed from the same row. The last test takes the bundled CSV
 * files through the same build and looks up a few members by name.
 */
#include "mkdb/database_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tools/read_file.h"

namespace mkdb {
namespace {

// GoodMember and the Column enum follow this order. A column added or moved here must be changed
// in both, or a case would alter a different field from the one it names.
constexpr const char* kMemberHeader =
    "first_name,middle_name,last_name,suffix,state,city,street,zip,job,party,phone_ext,fax_ext,district,dc_zip_ext,"
    "married,committees\r\n";

using Fields = std::vector<std::string>;

// A member row as written in the file; fields are taken as they are
// (quotes included), so a case can put anything in.
Fields GoodMember() {
  // The street carries its own quotes because it holds a comma. The committees 1;5;9;11 need a
  // committee table of at least 12 rows.
  return {"Lisa", "A.", "Murkowski", "", "AK", "Anchorage", "\"510 L St., Suite 600\"", "99501", "S", "R",
          "6665", "",   "0",         "", "",   "1;5;9;11"};
}
enum Column {
  kFirst,
  kMiddle,
  kLast,
  kSuffix,
  kState,
  kCity,
  kStreet,
  kZip,
  kJob,
  kParty,
  kPhone,
  kFax,
  kDistrict,
  kDcZip,
  kMarried,
  kCommittees
};

std::string Row(const Fields& fields) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) row += (i ? "," : "") + fields[i];
  return row + "\r\n";
}

// The column field k starts at, in characters.
int ColumnOf(const Fields& fields, size_t k) {
  // Columns count from 1, and each earlier field adds its characters plus one for the comma. In
  // the good row city starts at 23: 1 + 5 (Lisa) + 3 (A.) + 10 (Murkowski) + 1 (empty suffix) + 3
  // (AK).
  int column = 1;
  for (size_t i = 0; i < k; ++i)
    column += 1 + static_cast<int>(std::count_if(fields[i].begin(), fields[i].end(), [](char c) {
                // UTF-8 continuation bytes have the form 10xxxxxx; leaving them out counts é, two
                // bytes, as one character.
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
              }));
  return column;
}

// Committees 0..29, so that a member may name more than 22.
std::string Committees() {
  std::string csv = "number,tag,name,source_id\r\n";
  // The number must equal the row's place counting from 0, or the table is rejected. Tests that
  // call BuildMembers directly pass the count, 30, instead of this table.
  for (int n = 0; n < 30; ++n) csv += std::to_string(n) + ",S,Committee " + std::to_string(n) + ",X\r\n";
  return csv;
}

TEST(DatabaseBuilder, TurnsARowIntoTheRecordsBytes) {
  Fields row = GoodMember();
  row[kFirst] = "Pablo Jos\xC3\xA9";
  // The literal is split because B is a hex digit and would otherwise become part of the \x99
  // escape.
  row[kStreet] =
      "\"Leo W. O\xE2\x80\x99"
      "Brien Building, Room 821\"";
  // The slots keep the order of the list. Committee 0 is a real one, so an unused slot needs a
  // value of its own, kNoCommittee.
  row[kCommittees] = "3;0;29";
  // The extension is kept as text, so its leading zero must survive.
  row[kDcZip] = "0200";
  row[kDistrict] = "255";
  Database db;
  BuildError error;
  ASSERT_TRUE(BuildDatabase("m.csv", kMemberHeader + Row(row), "c.csv", Committees(), "19", db, error))
      << FormatError(error);
  // One row gives two records: the information label is stored in an extra record after the last
  // member.
  ASSERT_EQ(db.Members.size(), 2u);
  ASSERT_EQ(db.Committees.size(), 30u);
  const AddressRecord& r = db.Members[0];
  EXPECT_EQ(r.FirstName(), "Pablo Jos\x82");
  EXPECT_EQ(r.Street(), "Leo W. O'Brien Building, Room 821") << "a typographic apostrophe is a plain one";
  EXPECT_EQ(r.DcZipExt(), "0200");
  EXPECT_EQ(r.District(), 255);
  EXPECT_EQ(r.Married(), ' ') << "an empty marital status is a blank";
  EXPECT_EQ(r.Committee(0), 3);
  EXPECT_EQ(r.Committee(1), 0);
  EXPECT_EQ(r.Committee(2), 29);
  for (int slot = 3; slot < kCommitteeSlots; ++slot) EXPECT_EQ(r.Committee(slot), kNoCommittee) << slot;
  EXPECT_EQ(InformationLabel(db.Members.back()), "19");
  EXPECT_EQ(db.Committees[29].Name(), "Committee 29");
  EXPECT_EQ(db.Committees[29].Tag(), 'S');
}

TEST(DatabaseBuilder, BadMemberValuesAreErrorsAtTheirLineAndColumn) {
  struct Case {
    size_t Field;
    std::string Value;
    int ColumnOffset;  // from the start of the field
    std::string Message;
  };
  // These are 23 numbers, one more than a member may have. The text is 58 characters long, so the
  // number over the limit starts at offset 56, the size less 2.
  const std::string too_many = "0;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22";
  // The offset points at the character or list entry at fault, or at the value's first character
  // when the whole value is wrong. In 1;30;2 the 30 starts at 2. The tab after Nome is at 5, since
  // the opening quote takes offset 0. Lengths count characters: Hernández Riveras is 18 bytes but
  // 17 characters. A phone_ext of five digits is reported as too long, but one with a letter as
  // not being four digits.
  const std::vector<Case> cases = {
      {kLast, "Wasserman Schultz", 0, "last_name is 17 characters long; the field holds 14"},
      {kLast, "Hern\xC3\xA1ndez Riveras", 0, "last_name is 17 characters long; the field holds 14"},
      {kFirst, "Zo\xE2\x82\xAC", 2, "first_name: the character '\xE2\x82\xAC' (U+20AC) is not in the PC character set"},
      {kCity, "\"Nome\tAK\"", 5, "city: the control character U+0009 is not allowed"},
      {kCity, "Nom\xE9", 3, "city: the text is no UTF-8 here"},
      {kCommittees, "1;30;2", 2, "committee 30 is not in the committee file (it has 30)"},
      {kCommittees, "1;;2", 2, "a committee is no number: ''"},
      {kCommittees, "4;4", 2, "committee 4 is named twice"},
      {kCommittees, too_many, static_cast<int>(too_many.size()) - 2, "more than 22 committees"},
      {kDistrict, "256", 0, "district 256 is over 255"},
      {kDistrict, "", 0, "district is no number: ''"},
      {kDistrict, "-1", 0, "district is no number: '-1'"},
      {kState, "ak", 0, "state must be two capital letters, not 'ak'"},
      {kState, "A", 0, "state must be two capital letters"},
      {kState, "ZZ", 0, "state 'ZZ' is not in the program's state list"},
      {kState, "NU", 0, "state 'NU' is not in the program's state list"},  // the list's "not used"
      {kZip, "9950A", 0, "zip must be five digits (the +4 goes in zip_ext), not '9950A'"},
      {kZip, "9950", 0, "zip must be five digits (the +4 goes in zip_ext), not '9950'"},
      {kZip, "", 0, "zip must be five digits (the +4 goes in zip_ext), not ''"},
      {kZip, "99501-1234", 0, "zip must be five digits (the +4 goes in zip_ext), not '99501-1234'"},
      {kJob, "", 0, "job must be one character, not ''"},
      {kParty, "RD", 0, "party must be one character, not 'RD'"},
      {kMarried, "YN", 0, "married must be one character"},
      {kPhone, "66650", 0, "phone_ext is 5 characters long; the field holds 4"},
      {kJob, "X", 0, "job must be S or H, not 'X'"},
      {kParty, "G", 0, "party must be R, D or I, not 'G'"},
      {kMarried, "M", 0, "married must be Y, N or empty, not 'M'"},
      {kPhone, "66a5", 0, "phone_ext must be empty or four digits, not '66a5'"},
      {kPhone, "6665x", 0, "phone_ext must be empty or four digits, not '6665x'"},  // the letter past the cut
      {kFax, "665", 0, "fax_ext must be empty or four digits, not '665'"},
      {kDcZip, "02O0", 0, "dc_zip_ext must be empty or four digits, not '02O0'"},
      {kStreet, "\"" + std::string(81, 'x') + "\"", 1, "street is 81 characters long; the field holds 80"},
  };
  for (const Case& c : cases) {
    Fields row = GoodMember();
    row[c.Field] = c.Value;
    const std::string csv = kMemberHeader + Row(GoodMember()) + Row(row);
    std::vector<AddressRecord> records;
    BuildError error;
    ASSERT_FALSE(BuildMembers("members.csv", csv, 30, records, error)) << c.Value;
    EXPECT_EQ(error.File, "members.csv");
    EXPECT_EQ(error.Line, 3) << c.Value;
    // ColumnOf reads only the fields before the bad one, so even invalid UTF-8 in the value leaves
    // the expected column right.
    EXPECT_EQ(error.Column, ColumnOf(row, c.Field) + c.ColumnOffset) << c.Value << ": " << error.Message;
    EXPECT_NE(error.Message.find(c.Message), std::string::npos) << c.Value << ": " << error.Message;
  }
}

TEST(DatabaseBuilder, MalformedTablesAreErrors) {
  struct Case {
    std::string Members;
    std::string Committees;
    std::string Expected;  // the whole formatted error
  };
  const std::string good = Row(GoodMember());
  Fields long_row = GoodMember();
  long_row.push_back("extra");
  Fields short_row = GoodMember();
  short_row.pop_back();
  // A wrong number of fields is reported here at the row's last field: extra starts at 85, after
  // 1;5;9;11 at 76 to 83 and a comma, and the short row ends in the empty married at 75. Cases
  // with a malformed committee table have no member rows, so no member value can fail first.
  const std::vector<Case> cases = {
      {kMemberHeader + good + Row(long_row), Committees(), "m.csv:3:85: the row has 17 fields, the header 16"},
      {kMemberHeader + Row(short_row), Committees(), "m.csv:2:75: the row has 15 fields, the header 16"},
      {kMemberHeader + good + "Lisa,\"A.", Committees(), "m.csv:3:6: the quoted field has no closing quote"},
      {"first_name,last_name\r\n", Committees(), "m.csv:1:1: the header has no column 'middle_name'"},
      {"", Committees(), "m.csv:1:1: the file is empty; a header row is expected"},
      {kMemberHeader, "number,tag,name\r\n0,S,A\r\n2,S,B\r\n",
       "c.csv:3:1: number must be 1, the row's place counting from 0, not 2"},
      {kMemberHeader, "number,tag,name\r\n0,S," + std::string(81, 'n') + "\r\n",
       "c.csv:2:5: name is 81 characters long; the field holds 80"},
      {kMemberHeader, "number,tag,name\r\n0,,A\r\n", "c.csv:2:3: tag must be one character, not ''"},
      {kMemberHeader, "number,tag,name\r\n0,S,A\r\n1,X,B\r\n", "c.csv:3:3: tag must be S, H or J, not 'X'"},
      {kMemberHeader, "number,name\r\n", "c.csv:1:1: the header has no column 'tag'"},
      {kMemberHeader, "number,tag,name,tag\r\n", "c.csv:1:17: column 'tag' appears twice"},
      {kMemberHeader + good, "number,tag,name\r\n0,S,A\r\n",
       "m.csv:2:76: committee 1 is not in the committee file (it has 1)"},
  };
  for (const Case& c : cases) {
    Database db;
    BuildError error;
    ASSERT_FALSE(BuildDatabase("m.csv", c.Members, "c.csv", c.Committees, "26", db, error)) << c.Expected;
    EXPECT_EQ(FormatError(error), c.Expected);
  }
}

TEST(DatabaseBuilder, ColumnsAreFoundByTheirNames) {
  // The committee table with its columns in another order and one more.
  const std::string committees = "source_id,name,extra,tag,number\r\nSSAF,\"Agriculture, Food\",x,S,0\r\n";
  std::vector<CommitteeRecord> records;
  BuildError error;
  // If columns were read by position, SSAF would be taken for the number and the build would fail.
  ASSERT_TRUE(BuildCommittees("c.csv", committees, records, error)) << FormatError(error);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Name(), "Agriculture, Food");
  EXPECT_EQ(records[0].Tag(), 'S');
}

TEST(DatabaseBuilder, TheOneCharacterColumnsTakeEachValueTheyAllow) {
  struct Case {
    size_t Field;
    std::string Values;
    size_t Offset;  // of the byte in the record
  };
  for (const Case& c : {Case{kJob, "SH", address_field::Job}, Case{kParty, "RDI", address_field::Party},
                        Case{kMarried, "YN", address_field::Married}}) {
    for (char value : c.Values) {
      Fields row = GoodMember();
      row[c.Field] = std::string(1, value);
      std::vector<AddressRecord> records;
      BuildError error;
      ASSERT_TRUE(BuildMembers("m.csv", kMemberHeader + Row(row), 30, records, error)) << FormatError(error);
      // The byte is read at its raw offset, not through an accessor, so this also fixes where the
      // column lies in the record.
      EXPECT_EQ(records[0].Bytes[c.Offset], value);
    }
  }
  std::vector<CommitteeRecord> committees;
  BuildError error;
  ASSERT_TRUE(BuildCommittees("c.csv", "number,tag,name\r\n0,S,A\r\n1,H,B\r\n2,J,C\r\n", committees, error))
      << FormatError(error);
  // A tag that is not allowed fails the build, so its success already covers S and H.
  EXPECT_EQ(committees[2].Tag(), 'J');
}

TEST(DatabaseBuilder, TheLabelIsTwoCharacters) {
  struct Case {
    std::string Label;
    bool Ok;
    std::string Cp437;
  };
  // The length is counted in characters: éx is three bytes of UTF-8 but passes and becomes two
  // bytes. €1 also has two characters but fails, because the euro sign is not in the PC character
  // set. Its literal is split so that the 1 does not join the hex escape.
  for (const Case& c : {Case{"26", true, "26"}, Case{"\xC3\xA9x", true, "\x82x"}, Case{"2", false, ""},
                        Case{"266", false, ""}, Case{"", false, ""},
                        Case{"\xE2\x82\xAC"
                             "1",
                             false, ""}}) {
    std::string cp437, why;
    EXPECT_EQ(LabelToCp437(c.Label, cp437, why), c.Ok) << c.Label;
    if (c.Ok) EXPECT_EQ(cp437, c.Cp437);
    else EXPECT_FALSE(why.empty());
  }
}

TEST(DatabaseBuilder, WritesBothFilesWholeAndLeavesNothingBehindOnFailure) {
  Database db;
  BuildError error;
  ASSERT_TRUE(BuildDatabase("m.csv", kMemberHeader + Row(GoodMember()), "c.csv", Committees(), "26", db, error));
  testing_support::TempDir temp{"inkpost-mkdb"};
  std::string why;
  ASSERT_TRUE(WriteDatabase(db, temp.Path(), why)) << why;
  const std::string members = temp.Read("PASMEN.DAT");
  ASSERT_EQ(members.size(), 2 * kAddressRecordSize);
  EXPECT_EQ(members.substr(0, kAddressRecordSize), std::string(db.Members[0].Bytes.begin(), db.Members[0].Bytes.end()));
  EXPECT_EQ(temp.Read("PASCOM.DAT").size(), 30 * kCommitteeRecordSize);
  const auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(temp.Path())) names.push_back(e.path().filename());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  };
  // The whole listing is compared, so a temporary file left behind after success would fail here
  // too.
  EXPECT_EQ(entries(), (std::vector<std::string>{"PASCOM.DAT", "PASMEN.DAT"}));

  // A PASMEN.DAT that cannot be replaced: an error, and no temporary left.
  testing_support::TempDir blocked{"inkpost-mkdb"};
  // A directory with something in it stands where the file should go, so a file cannot take its
  // name, whatever rights the test runs with.
  std::filesystem::create_directories(blocked / "PASMEN.DAT/inside");
  EXPECT_FALSE(WriteDatabase(db, blocked.Path(), why));
  EXPECT_NE(why.find("PASMEN.DAT"), std::string::npos) << why;
  for (const auto& e : std::filesystem::directory_iterator(blocked.Path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  // The directory does not exist and is not created, so neither file can be written; the failure
  // reported is the committee file's.
  EXPECT_FALSE(WriteDatabase(db, temp / "missing", why));
  EXPECT_NE(why.find("missing/PASCOM.DAT"), std::string::npos) << why;
}

TEST(DatabaseBuilder, TheBundledDataBuilds) {
  Database db;
  BuildError error;
  // Each path is passed as the name shown in errors and also read for its text, so a bad row in
  // the bundled data is reported with its file, line and column.
  ASSERT_TRUE(BuildDatabase(INKPOST_MEMBERS_CSV, ReadFile(INKPOST_MEMBERS_CSV), INKPOST_COMMITTEES_CSV,
                            ReadFile(INKPOST_COMMITTEES_CSV), "26", db, error))
      << FormatError(error);
  ASSERT_EQ(db.Members.size(), 537u + 1);
  EXPECT_EQ(InformationLabel(db.Members.back()), "26");
  ASSERT_EQ(db.Committees.size(), 49u);
  EXPECT_EQ(db.Committees[0].Name(), "Senate Committee on Agriculture, Nutrition, and Forestry");
  EXPECT_EQ(db.Committees[48].Tag(), 'J');

  // Names are compared in the record's character set, not in UTF-8, so é must be passed as 0x82.
  // The pointer leads into db.Members and is valid only while that vector is unchanged; nullptr
  // means no match.
  const auto find = [&](std::string_view first, std::string_view last) -> const AddressRecord* {
    for (const AddressRecord& r : db.Members)
      if (r.FirstName() == first && r.LastName() == last) return &r;
    return nullptr;
  };
  const AddressRecord* lisa = find("Lisa", "Murkowski");
  ASSERT_NE(lisa, nullptr);
  EXPECT_EQ(lisa->MiddleName(), "A.");
  EXPECT_EQ(lisa->State(), "AK");
  EXPECT_EQ(lisa->City(), "Anchorage");
  EXPECT_EQ(lisa->Street(), "510 L St., Suite 600");
  EXPECT_EQ(lisa->Zip(), "99501");
  EXPECT_EQ(lisa->Job(), 'S');
  EXPECT_EQ(lisa->Party(), 'R');
  EXPECT_EQ(lisa->PhoneExt(), "6665");
  EXPECT_EQ(lisa->FaxExt(), "");
  EXPECT_EQ(lisa->DcZipExt(), "");
  EXPECT_EQ(lisa->District(), 0);
  EXPECT_EQ(lisa->Married(), ' ');
  const int16_t expected[kCommitteeSlots] = {1,  5,  9,  11, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (int slot = 0; slot < kCommitteeSlots; ++slot) EXPECT_EQ(lisa->Committee(slot), expected[slot]) << slot;
  // The raw bytes: a length byte, then the text; -1 as 0xFF 0xFF.
  EXPECT_EQ(lisa->Bytes[address_field::PhoneExt.Offset], 4);
  EXPECT_EQ(lisa->Bytes[address_field::FaxExt.Offset], 0);
  // Each slot is two bytes, low byte first, so slot 0 holding 1 is stored as 1, 0. Slot 4, the
  // first unused one, starts at 4 * 2 = 8.
  EXPECT_EQ(lisa->Bytes[address_field::Committees], 1);
  EXPECT_EQ(lisa->Bytes[address_field::Committees + 1], 0);
  EXPECT_EQ(lisa->Bytes[address_field::Committees + 8], 0xFF);
  EXPECT_EQ(lisa->Bytes[address_field::Committees + 9], 0xFF);

  const AddressRecord* pablo = find("Pablo Jos\x82", "Rivera");
  ASSERT_NE(pablo, nullptr) << "é is 0x82 in the PC character set";
  EXPECT_EQ(pablo->MiddleName(), "Hern\xA0ndez");
  EXPECT_EQ(pablo->Zip(), "00725");
  const AddressRecord* kirsten = find("Kirsten", "Gillibrand");
  ASSERT_NE(kirsten, nullptr);
  // The first 14 characters end with the name, so this checks the plain apostrophe and leaves the
  // rest of the address open.
  EXPECT_EQ(kirsten->Street().substr(0, 14), "Leo W. O'Brien");
}

}  // namespace
}  // namespace mkdb
