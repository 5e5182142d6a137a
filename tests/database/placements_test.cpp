#include "database/placements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/address_block.h"
#include "database/db_fixture.h"
#include "letter/letter_in_memory.h"
#include "platform/printer.h"
#include "temp_dir.h"
#include "timed_messages.h"
#include "ui/keys.h"
#include "ui/memory_backend.h"

namespace {

using testing_support::Member;
using ui::kKeyDown;
using ui::kKeyEnter;
using ui::kKeyEsc;

constexpr const char* kSenatorHome =
    "Senator Jane Doe\r\n12 Oak St\r\nApt 4\r\nRear\r\nAustin, TX 78701\r\n";
constexpr const char* kCsvHeader =
    "title,first_name,middle_name,last_name,suffix,salutation,street1,street2,street3,city,state,zip,dc_office,"
    "dc_zip,phone,fax,district,party,chamber\r\n";
// The fixture's senator and a representative, as CSV rows.
constexpr const char* kJaneDoeRow =
    "Senator,Jane,,Doe,,Senator Doe,12 Oak St,Apt 4,Rear,Austin,TX,78701,Dirksen Senate Office Building,20510-4321,"
    "202-224-1234,,0,R,Senate\r\n";
constexpr const char* kAlRoeRow =
    "Representative,Al,,Roe,,Representative Roe,1 Main St,,,Austin,OK,78701,Longworth House Office Building,"
    "20515-4321,202-225-1234,,2,D,House\r\n";

class PlacementsTest : public ::testing::Test {
 protected:
  ui::MemoryBackend backend;
  ui::Crt crt;
  ShellState shell;
  LetterState letter;
  DatabaseState db;
  // Names without a directory are taken from the current directory.
  testing_support::InTempDir in_temp{"inkpost-place"};
  const testing_support::TempDir& temp = in_temp.Dir();
  const std::string dir = temp.Path();

  void SetUp() override {
    SetUpLetterInMemory(crt, backend, shell, letter);
    letter.WorkDirectory = dir;
    AddressFields f = Member("Jane", "Doe", "TX", 'S', 'R');
    f.Street = "12 Oak St, Apt 4, Rear";
    Match(f, 1);
  }
  // The record in the buffer and its block, as the search run leaves them.
  void Match(const AddressFields& fields, uint16_t info_kind) {
    EncodeAddressRecord(fields, db.Record);
    db.InfoKind = info_kind;
    BuildAddressBlock(db.Record, db.Extras, info_kind, db.Block);
  }
  // The letter as if it had been loaded from a file and then edited.
  void Edited(const std::string& name, const std::string& text) {
    letter.LetterFileName = name;
    std::copy(text.begin(), text.end(), letter.LetterBuffer.begin());
    letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(letter.LetterMemo, letter.LetterBuffer.data(), letter.LetterBufferSize);
    letter.LetterMemo.modified = true;
  }
  // The messages shown for a time, in order, with their times.
  std::vector<std::string> Messages() const { return testing_support::TimedMessageTexts(backend); }
  std::vector<std::string> Messages2000() const {
    std::vector<std::string> out;
    for (const std::string& m : Messages())
      if (m.size() > 6 && m.substr(m.size() - 6) == " @2000") out.push_back(m);
    return out;
  }
};

TEST_F(PlacementsTest, OutputFileHoldsTheBlocksOfTheLatestRun) {
  temp.Write("IPINFO.DAT", "an earlier file");
  PlaceInFile(crt, db);
  Match(Member("Al", "Roe", "OK", 'H', 'D', 2), 4);
  PlaceInFile(crt, db);
  EXPECT_EQ(temp.Read("IPINFO.DAT"), std::string(kSenatorHome) +
                                         "\r\n"
                                         "Representative Al Roe\r\n   State: OK\r\nDistrict: 2\r\n\r\n");
  EXPECT_FALSE(db.FirstPlacement);
  EXPECT_FALSE(db.ReloadAfterSearch);

  // The next run starts the file afresh.
  db.FirstPlacement = true;
  PlaceInFile(crt, db);
  EXPECT_EQ(temp.Read("IPINFO.DAT"), "Representative Al Roe\r\n   State: OK\r\nDistrict: 2\r\n\r\n");
  EXPECT_TRUE(Messages2000().empty());
}

TEST_F(PlacementsTest, EmptyLinesOfTheBlockAreSkippedInEveryOutput) {
  AddressFields f = Member("Jane", "Doe", "TX", 'S', 'R');
  f.Street = "12 Oak St,";
  Match(f, 1);
  const std::string lines = "Senator Jane Doe\r\n12 Oak St\r\nAustin, TX 78701\r\n";
  EXPECT_EQ(BlockText(db.Block), lines + "\r\n");
  EXPECT_EQ(MergeRecord(db.Block, db.Record, nullptr, 1),
            "Senator Jane Doe\r\n12 Oak St\r\nAustin, TX 78701\x12\r\nSenator Doe\x12\r\n\x05");
  EXPECT_EQ(LetterWithAddress(db.Block, db.Record, nullptr, ""), lines + "\r\nDear Senator Doe,\r\n");
}

TEST_F(PlacementsTest, MergeFileOfTwoWashingtonRecordsByteForByte) {
  db.MergeFileName = "WP2ND.ASC";
  Match(Member("Jane", "Doe", "TX", 'S', 'R'), 2);
  PlaceInMergeFile(crt, db);
  EXPECT_TRUE(db.ReloadAfterSearch);
  EXPECT_EQ(temp.Read("WP2ND.ASC"),
            "Senator Jane Doe\r\nDirksen Senate Office Building\r\nWashington, D.C. 20510-4321\x12\r\n"
            "Senator Doe\x12\r\n\x05");
  AddressFields house = Member("Al", "Roe", "OK", 'H', 'D', 2);
  house.DcZipExt = "";
  Match(house, 2);
  PlaceInMergeFile(crt, db);
  EXPECT_EQ(temp.Read("WP2ND.ASC"),
            "Senator Jane Doe\r\nDirksen Senate Office Building\r\nWashington, D.C. 20510-4321\x12\r\n"
            "Senator Doe\x12\r\n\x05\r\n"
            "Representative Al Roe\r\nLongworth House Office Building\r\nWashington, D.C. 20515\x12\r\n"
            "Representative Roe\x12\r\n\x05");
}

TEST_F(PlacementsTest, MergeRecordOfPhoneAndDistrictLayoutsHasAFieldPerLine) {
  Match(Member("Jane", "Doe", "TX", 'S', 'R'), 3);
  EXPECT_EQ(MergeRecord(db.Block, db.Record, nullptr, 3),
            "Senator Jane Doe\x12\r\nDC Phone: 202-224-1234\x12\r\nDC Fax: \x12\r\n\x05");
  Match(Member("Al", "Roe", "OK", 'H', 'D', 12), 4);
  EXPECT_EQ(MergeRecord(db.Block, db.Record, nullptr, 4),
            "Representative Al Roe\x12\r\n   State: OK\x12\r\nDistrict: 12\x12\r\n\x05");
  // The file placement writes the same record.
  db.MergeFileName = dir + "merge.asc";
  PlaceInMergeFile(crt, db);
  EXPECT_EQ(temp.Read("merge.asc"), "Representative Al Roe\x12\r\n   State: OK\x12\r\nDistrict: 12\x12\r\n\x05");
}

// A ".csv" merge file: a header when the run creates the file, then a row
// per member, every row of the same columns whatever the layout.
TEST_F(PlacementsTest, CsvMergeFileHasAHeaderAndARowPerMember) {
  db.MergeFileName = "members.csv";
  temp.Write("members.csv", "an earlier file");
  PlaceInMergeFile(crt, db);
  AddressFields house = Member("Al", "Roe", "OK", 'H', 'D', 2);
  Match(house, 1);
  PlaceInMergeFile(crt, db);
  EXPECT_TRUE(db.ReloadAfterSearch);
  EXPECT_FALSE(db.FirstPlacement);
  EXPECT_EQ(temp.Read("members.csv"), std::string(kCsvHeader) + kJaneDoeRow + kAlRoeRow);
  EXPECT_TRUE(Messages2000().empty());

  // The next run starts the file afresh, with the same header.
  db.FirstPlacement = true;
  Match(house, 4);
  PlaceInMergeFile(crt, db);
  EXPECT_EQ(temp.Read("members.csv"), std::string(kCsvHeader) + kAlRoeRow);
}

TEST_F(PlacementsTest, CsvRowIsTheSameInEveryLayout) {
  db.MergeFileName = "M.CSV";
  AddressFields f = Member("Jane", "Doe", "TX", 'S', 'R');
  f.Street = "12 Oak St, Apt 4, Rear";
  for (uint16_t kind = 0; kind <= 5; ++kind) {
    db.FirstPlacement = true;
    Match(f, kind);
    PlaceInMergeFile(crt, db);
    EXPECT_EQ(temp.Read("M.CSV"), std::string(kCsvHeader) + kJaneDoeRow) << "kind " << kind;
  }
  EXPECT_EQ(MergeCsvRow(db.Record, nullptr), kJaneDoeRow);
}

// Each value whole and bare, from the record and its extras.
TEST_F(PlacementsTest, CsvRowsOfRecordsAndExtras) {
  MemberExtras blunt;
  blunt.LastName = "Blunt Rochester";
  blunt.DcOffice = "513 Hart Senate Office Building";
  blunt.ZipExt = "6789";
  MemberExtras washington;
  washington.MailState = "DC";
  washington.ZipExt = "1234";
  washington.DcOffice = "143 Cannon House Office Building";
  MemberExtras hernandez;
  hernandez.LastName = "Hern\xa0ndez";
  hernandez.MiddleName = "Jos\x82";
  hernandez.OtherFirstName = "Pablo Jos\x82";
  struct Case {
    const char* what;
    AddressFields fields;
    const MemberExtras* extras;
    std::string row;
  };
  AddressFields lisa = Member("Lisa", "Rochester", "DE", 'S', 'D');
  lisa.MiddleName = "Blunt";
  lisa.City = "Wilmington";
  lisa.Street = "1105 N Market St, Suite 200";
  lisa.Zip = "19801";
  lisa.FaxExt = "0026";
  lisa.DcZipExt = "";
  AddressFields miller = Member("Max", "Miller", "OH", 'H', 'R', 7);
  miller.Street = "143 Cannon House Office Building";
  miller.City = "Washington";
  miller.Zip = "20515";
  AddressFields pablo = Member("Pablo", "Rivera", "PR", 'H', 'D');
  pablo.MiddleName = "Hern\xa0ndez";
  pablo.Suffix = "Jr.";
  AddressFields bare = Member("Al", "Roe", "OK", 'X', ' ', 2);
  bare.PhoneExt = "";
  bare.DcZipExt = "";
  bare.Street = "";
  bare.Zip = "";
  const Case cases[] = {
      {"a senator's record alone", lisa, nullptr,
       "Senator,Lisa,Blunt,Rochester,,Senator Rochester,1105 N Market St,Suite 200,,Wilmington,DE,19801,"
       "Dirksen Senate Office Building,20510,202-224-1234,202-228-0026,0,D,Senate\r\n"},
      {"the whole surname, the office and the ZIP+4", lisa, &blunt,
       "Senator,Lisa,,Blunt Rochester,,Senator Blunt Rochester,1105 N Market St,Suite 200,,Wilmington,DE,"
       "19801-6789,513 Hart Senate Office Building,20510,202-224-1234,202-228-0026,0,D,Senate\r\n"},
      {"the Washington office as the address", miller, &washington,
       "Representative,Max,,Miller,,Representative Miller,143 Cannon House Office Building,,,Washington,DC,"
       "20515-1234,143 Cannon House Office Building,20515-4321,202-225-1234,,7,R,House\r\n"},
      // The extras know no office here: the cell stays empty, no building is guessed.
      {"accents in UTF-8; the other first name is not a column", pablo, &hernandez,
       "Representative,Pablo,Jos\xc3\xa9,Hern\xc3\xa1ndez,Jr.,Representative Hern\xc3\xa1ndez,1 Main St,,,Austin,PR,"
       "78701,,20515-4321,202-225-1234,,0,D,House\r\n"},
      {"absent values are empty cells", bare, nullptr,
       "Representative,Al,,Roe,,Representative Roe,,,,Austin,OK,,Longworth House Office Building,20515,,,2,,"
       "House\r\n"},
  };
  for (const Case& c : cases) {
    EncodeAddressRecord(c.fields, db.Record);
    EXPECT_EQ(MergeCsvRow(db.Record, c.extras), c.row) << c.what;
  }
}

TEST_F(PlacementsTest, CsvFieldsAreQuotedAndUtf8) {
  struct Case {
    const char* what;
    std::string cp437;
    std::string field;
  };
  const Case cases[] = {
      {"plain text as it is", "San Antonio", "San Antonio"},
      {"a comma", "Doe, Jr.", "\"Doe, Jr.\""},
      {"quotes doubled", "Jane \"JD\" Doe", "\"Jane \"\"JD\"\" Doe\""},
      {"a quote alone", "\"", "\"\"\"\""},
      {"a CR", "a\rb", "\"a\rb\""},
      {"an LF", "a\nb", "\"a\nb\""},
      {"an accent in UTF-8", "Jos\x82 Pe\xa4" "a", "Jos\xc3\xa9 Pe\xc3\xb1" "a"},
      {"an accent and a comma", "Jos\x82, Jr.", "\"Jos\xc3\xa9, Jr.\""},
      {"an empty value", "", ""},
  };
  for (const Case& c : cases) {
    AddressFields f = Member("Al", "Roe", "OK", 'H', 'D', 2);
    f.City = c.cp437;
    EncodeAddressRecord(f, db.Record);
    EXPECT_EQ(MergeCsvRow(db.Record, nullptr),
              "Representative,Al,,Roe,,Representative Roe,1 Main St,,," + c.field +
                  ",OK,78701,Longworth House Office Building,20515-4321,202-225-1234,,2,D,House\r\n")
        << c.what;
  }
  // The name from the record itself, through the placement.
  AddressFields f = Member("Jos\x82", "Ib\xa0\xa4" "ez", "TX", 'S', 'D');
  Match(f, 2);
  db.MergeFileName = "accents.csv";
  PlaceInMergeFile(crt, db);
  EXPECT_EQ(temp.Read("accents.csv"),
            std::string(kCsvHeader) + "Senator,Jos\xc3\xa9,,Ib\xc3\xa1\xc3\xb1" "ez,,Senator Ib\xc3\xa1\xc3\xb1" "ez,"
            "1 Main St,,,Austin,TX,78701,Dirksen Senate Office Building,20510-4321,202-224-1234,,0,D,Senate\r\n");
}

TEST_F(PlacementsTest, OnlyANameEndingInCsvGivesCsv) {
  struct Case {
    std::string name;
    bool csv;
  };
  const Case cases[] = {
      {"MEMBERS.CSV", true},      {"members.csv", true},   {"m.Csv", true},
      {"sub/out.cSV", true},      {".csv", true},          {"WP2ND.ASC", false},
      {"members.csv.bak", false}, {"memberscsv", false},   {"csv", false},
      {"dir.csv/WP2ND.ASC", false}, {"members.csvx", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCsvMergeName(c.name), c.csv) << c.name;

  // Upper case through the placement; the file a failed first placement
  // could not make gets its header from the next one.
  db.MergeFileName = "no-dir/MEMBERS.CSV";
  PlaceInMergeFile(crt, db);
  ASSERT_EQ(Messages2000().size(), 1u);
  db.MergeFileName = "MEMBERS.CSV";
  Match(Member("Jane", "Doe", "TX", 'S', 'R'), 3);
  PlaceInMergeFile(crt, db);
  EXPECT_EQ(temp.Read("MEMBERS.CSV"), std::string(kCsvHeader) +
                                          "Senator,Jane,,Doe,,Senator Doe,1 Main St,,,Austin,TX,78701,"
                                          "Dirksen Senate Office Building,20510-4321,202-224-1234,,0,R,Senate\r\n");

  // Any other name keeps the WordPerfect records, byte for byte.
  db.FirstPlacement = true;
  db.MergeFileName = "members.csv.asc";
  PlaceInMergeFile(crt, db);
  PlaceInMergeFile(crt, db);
  const std::string record = MergeRecord(db.Block, db.Record, nullptr, 3);
  EXPECT_EQ(record, "Senator Jane Doe\x12\r\nDC Phone: 202-224-1234\x12\r\nDC Fax: \x12\r\n\x05");
  EXPECT_EQ(temp.Read("members.csv.asc"), record + "\r\n" + record);
}

TEST_F(PlacementsTest, FileFailuresAreToldAndTheRunGoesOn) {
  struct Case {
    std::string name;
    bool merge;
    std::string message;
  };
  const Case cases[] = {
      {"no-dir/IPINFO.DAT", false, "Error creating no-dir/IPINFO.DAT @2000"},
      {"no-dir/WP2ND.ASC", true, "Error creating no-dir/WP2ND.ASC @2000"},
      {"/dev/full", false, "Error writing /dev/full @2000"},
      {"caf\xc3\xa9/out.dat", false, "Error creating caf\x82/out.dat @2000"},
  };
  for (const Case& c : cases) {
    db.FirstPlacement = true;
    const size_t before = Messages2000().size();
    if (c.merge) {
      db.MergeFileName = c.name;
      PlaceInMergeFile(crt, db);
    } else {
      db.OutputFileName = c.name;
      PlaceInFile(crt, db);
    }
    ASSERT_EQ(Messages2000().size(), before + 1) << c.name;
    EXPECT_EQ(Messages2000().back(), c.message);
    // Nothing was placed, so the next placement still starts a new file.
    EXPECT_TRUE(db.FirstPlacement) << c.name;
  }
  // An append to a file that has gone away since makes it again.
  db.OutputFileName = "IPINFO.DAT";
  db.FirstPlacement = false;
  PlaceInFile(crt, db);
  EXPECT_EQ(temp.Read("IPINFO.DAT"), std::string(kSenatorHome) + "\r\n");
}

TEST_F(PlacementsTest, LetterLinesAreCopiedWholeUpToTheEndMark) {
  const std::string head = std::string(kSenatorHome) + "\r\nDear Senator Doe,\r\n";
  const std::string long_line(300, 'w');
  struct Case {
    const char* what;
    std::string letter;
    std::string after_salutation;
  };
  const Case cases[] = {
      {"CR LF lines and the end mark", "Hello\r\nWorld\r\n\x1a", "Hello\r\nWorld\r\n"},
      {"a last line without a line end", "Hello\r\nWorld\x1a", "Hello\r\nWorld\r\n"},
      {"no end mark", "Hello\r\nWorld", "Hello\r\nWorld\r\n"},
      {"a lone CR ends a line", "one\rtwo\r\n", "one\r\ntwo\r\n"},
      {"a lone LF is text", "one\ntwo\r\n", "one\ntwo\r\n"},
      {"CR CR LF is an empty line", "one\r\r\ntwo", "one\r\n\r\ntwo\r\n"},
      {"empty lines stay", "\r\n\r\nP.S.\r\n", "\r\n\r\nP.S.\r\n"},
      {"the end mark stops the copy", "kept\r\n\x1a" "dropped\r\n", "kept\r\n"},
      {"an end mark inside a line", "ke\x1apt", "ke\r\n"},
      {"an empty letter", "", ""},
      {"the end mark alone", "\x1a", ""},
      {"a line longer than 255 characters", long_line + "\r\nend", long_line + "\r\nend\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LetterWithAddress(db.Block, db.Record, nullptr, c.letter), head + c.after_salutation) << c.what;

  // Only the last name goes into the salutation.
  AddressFields f = Member("Al", "Roe", "OK", 'X', 'D');
  f.MiddleName = "B.";
  f.Suffix = "Jr.";
  EncodeAddressRecord(f, db.Record);
  EXPECT_EQ(Salutation(db.Record, nullptr), "Dear Representative Roe,");
}

TEST_F(PlacementsTest, SalutationTakesTheWholeSurname) {
  struct Case {
    const char* what;
    AddressFields fields;
    MemberExtras extras;
    bool with_extras;
    std::string salutation;
  };
  AddressFields lisa = Member("Lisa", "Rochester", "DE", 'S', 'D');
  lisa.MiddleName = "Blunt";
  AddressFields pablo = Member("Pablo", "Rivera", "PR", 'H', 'D');
  MemberExtras blunt;
  blunt.LastName = "Blunt Rochester";
  MemberExtras hernandez;
  hernandez.LastName = "Hern\xa0ndez";
  hernandez.MiddleName = "Jos\x82";
  MemberExtras others;  // values that are not the surname leave it alone
  others.MiddleName = "Q.";
  others.OtherFirstName = "Elisabeth";
  others.DcOffice = "1 Hart Senate Office Building";
  const Case cases[] = {
      {"no extras", lisa, {}, false, "Dear Senator Rochester,"},
      {"empty extras", lisa, {}, true, "Dear Senator Rochester,"},
      {"a two-word surname", lisa, blunt, true, "Dear Senator Blunt Rochester,"},
      {"an accented surname", pablo, hernandez, true, "Dear Representative Hern\xa0ndez,"},
      {"no surname in the extras", lisa, others, true, "Dear Senator Rochester,"},
  };
  for (const Case& c : cases) {
    EncodeAddressRecord(c.fields, db.Record);
    EXPECT_EQ(Salutation(db.Record, c.with_extras ? &c.extras : nullptr), c.salutation) << c.what;
  }
}

// The block of the extras, as the search builds it, and the salutation of
// the extras go into every placement.
TEST_F(PlacementsTest, EveryPlacementNamesTheMemberAsTheExtrasDo) {
  MemberExtras extras;
  extras.LastName = "Blunt Rochester";
  extras.DcOffice = "513 Hart Senate Office Building";
  db.Extras = &extras;
  AddressFields lisa = Member("Lisa", "Rochester", "DE", 'S', 'D');
  lisa.MiddleName = "Blunt";
  lisa.City = "Wilmington";
  lisa.Zip = "19801";
  Match(lisa, 1);
  const std::string home = "Senator Lisa Blunt Rochester\r\n1 Main St\r\nWilmington, DE 19801\r\n";

  Edited(dir + "letter.txt", "Hi");
  PlaceInLetter(crt, shell, letter, db);
  EXPECT_EQ(temp.Read("letter.txt"), home + "\r\nDear Senator Blunt Rochester,\r\nHi\r\n");

  PlaceInFile(crt, db);
  EXPECT_EQ(temp.Read("IPINFO.DAT"), home + "\r\n");

  platform::OpenPrinterDevice(letter.Printer, dir + "lpt");
  platform::BeginPrintJob(letter.Printer);
  PrintBlock(crt, letter, db);
  EXPECT_TRUE(platform::EndPrintJob(letter.Printer));
  EXPECT_EQ(temp.Read("lpt"), home + "\r\n");

  // The WordPerfect record keeps its two fields.
  Match(lisa, 2);
  db.FirstPlacement = true;
  PlaceInMergeFile(crt, db);
  EXPECT_EQ(temp.Read("WP2ND.ASC"),
            "Senator Lisa Blunt Rochester\r\n513 Hart Senate Office Building\r\nWashington, D.C. 20510-4321\x12\r\n"
            "Senator Blunt Rochester\x12\r\n\x05");

  db.FirstPlacement = true;
  db.MergeFileName = "m.csv";
  PlaceInMergeFile(crt, db);
  EXPECT_EQ(temp.Read("m.csv"), std::string(kCsvHeader) +
                                    "Senator,Lisa,,Blunt Rochester,,Senator Blunt Rochester,1 Main St,,,Wilmington,DE,"
                                    "19801,513 Hart Senate Office Building,20510-4321,202-224-1234,,0,D,Senate\r\n");
  EXPECT_TRUE(Messages2000().empty());
}

TEST_F(PlacementsTest, PlaceInLetterPutsTheBlockInFrontOfTheSavedLetter) {
  temp.Write("letter.txt", "what was on disk\r\n\x1a");
  Edited(dir + "letter.txt", "Thank you\r\nfor your vote.");
  PlaceInLetter(crt, shell, letter, db);
  // The editor's text was saved first, and the placement put it below.
  EXPECT_EQ(temp.Read("letter.txt"),
            std::string(kSenatorHome) + "\r\nDear Senator Doe,\r\nThank you\r\nfor your vote.\r\n");
  EXPECT_EQ(temp.Read("letter.BAK"), "what was on disk\r\n\x1a");
  EXPECT_FALSE(temp.Exists("T_INKPO.TMP"));
  EXPECT_TRUE(db.ReloadAfterSearch);
  EXPECT_TRUE(Messages2000().empty()) << Messages2000().front();
}

TEST_F(PlacementsTest, PlaceInLetterWithoutADirectoryWorksInTheCurrentDirectory) {
  Edited("letter.txt", "Hi");
  PlaceInLetter(crt, shell, letter, db);
  EXPECT_EQ(temp.Read("letter.txt"), std::string(kSenatorHome) + "\r\nDear Senator Doe,\r\nHi\r\n");
  EXPECT_FALSE(temp.Exists("T_INKPO.TMP"));
  EXPECT_TRUE(db.ReloadAfterSearch);
}

TEST_F(PlacementsTest, PlaceInLetterOfALinkRewritesTheFileItNames) {
  std::filesystem::create_directory(dir + "real");
  temp.Write("real/letter.txt", "Hi\x1a");
  std::filesystem::create_symlink("real/letter.txt", dir + "link.txt");
  Edited(dir + "link.txt", "Hi");
  PlaceInLetter(crt, shell, letter, db);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "link.txt"));
  EXPECT_EQ(temp.Read("real/letter.txt"), std::string(kSenatorHome) + "\r\nDear Senator Doe,\r\nHi\r\n");
  EXPECT_FALSE(temp.Exists("real/T_INKPO.TMP"));
  EXPECT_FALSE(temp.Exists("T_INKPO.TMP"));
}

TEST_F(PlacementsTest, FailedPlacementLeavesTheLetterFileAsItWas) {
  struct Case {
    const char* what;
    std::string letter_name;  // relative to the current directory
    std::string blocker;      // a directory made where the temporary file goes
    std::string message;
  };
  const Case cases[] = {
      {"temporary file cannot be made beside the letter", dir + "letter.txt", dir + "T_INKPO.TMP/x",
       "Error creating " + dir + "T_INKPO.TMP @2000"},
      {"a name without a directory puts it in the current one", "letter.txt", dir + "T_INKPO.TMP/x",
       "Error creating T_INKPO.TMP @2000"},
      {"the letter's directory does not exist", dir + "gone/letter.txt", "",
       "Error creating " + dir + "gone/T_INKPO.TMP @2000"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir + "T_INKPO.TMP");
    temp.Write("letter.txt", "Dear Sir,\r\nmy letter\x1a");
    if (!c.blocker.empty()) std::filesystem::create_directories(c.blocker);
    // The save finds nothing to do: the letter is unchanged.
    Edited(c.letter_name, "Dear Sir,\r\nmy letter");
    letter.LetterMemo.modified = false;
    db.ReloadAfterSearch = false;
    const size_t before = Messages2000().size();
    PlaceInLetter(crt, shell, letter, db);
    EXPECT_EQ(temp.Read("letter.txt"), "Dear Sir,\r\nmy letter\x1a") << c.what;
    EXPECT_FALSE(db.ReloadAfterSearch) << c.what;
    ASSERT_GE(Messages2000().size(), before + 1) << c.what;
    EXPECT_EQ(Messages2000().back(), c.message) << c.what;
  }
}

// A letter file that Save refuses is never replaced, whoever runs the
// program (root may write a read-only file: its mode still says no); nor is
// one whose save has just failed, and the editor keeps its text for a save.
TEST_F(PlacementsTest, PlaceInLetterLeavesAFileSaveRefusesAndTheEditorAsTheyWere) {
  struct Case {
    const char* what;
    unsigned mode;
    bool bak_in_the_way;  // a directory where the save's backup goes
    std::string message;
  };
  const Case cases[] = {
      {"read-only letter file", 0444, false, dir + "letter.txt is read-only - not replaced @2000"},
      {"no rights at all", 0000, false, dir + "letter.txt is read-only - not replaced @2000"},
      {"the save fails", 0644, true, "Error renaming " + dir + "letter.txt @2000"},
  };
  const std::string on_disk = "Dear Sir,\r\nmy letter\x1a";
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir + "letter.BAK");
    std::filesystem::remove(dir + "letter.txt");
    temp.Write("letter.txt", on_disk);
    std::filesystem::permissions(dir + "letter.txt", static_cast<std::filesystem::perms>(c.mode));
    if (c.bak_in_the_way) {
      std::filesystem::create_directory(dir + "letter.BAK");
      temp.Write("letter.BAK/keep", "x");
    }
    Edited(dir + "letter.txt", "Dear Sir,\r\nmy letter, changed");
    db.ReloadAfterSearch = false;
    const size_t before = Messages2000().size();
    PlaceInLetter(crt, shell, letter, db);
    EXPECT_EQ(temp.Read("letter.txt"), on_disk) << c.what;
    EXPECT_FALSE(temp.Exists("T_INKPO.TMP")) << c.what;
    EXPECT_FALSE(db.ReloadAfterSearch) << c.what;
    EXPECT_TRUE(letter.LetterMemo.modified) << c.what;
    EXPECT_EQ(ui::MemoText(letter.LetterMemo), "Dear Sir,\r\nmy letter, changed\x1a") << c.what;
    ASSERT_EQ(Messages2000().size(), before + 1) << c.what;
    EXPECT_EQ(Messages2000().back(), c.message) << c.what;
  }
}

TEST_F(PlacementsTest, PlaceInLetterOfADirectoryIsAReadError) {
  std::filesystem::create_directory(dir + "folder");
  letter.LetterFileName = dir + "folder";
  letter.LetterMemo.modified = false;
  PlaceInLetter(crt, shell, letter, db);
  ASSERT_FALSE(Messages2000().empty());
  EXPECT_EQ(Messages2000().back(), "Error reading " + dir + "folder @2000");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "folder"));
  EXPECT_FALSE(temp.Exists("T_INKPO.TMP"));
  EXPECT_FALSE(db.ReloadAfterSearch);
}

TEST_F(PlacementsTest, PrintBlockSendsTheLinesAndTellsAFailureOnce) {
  platform::OpenPrinterDevice(letter.Printer, dir + "lpt");
  platform::BeginPrintJob(letter.Printer);
  PrintBlock(crt, letter, db);
  PrintBlock(crt, letter, db);
  EXPECT_TRUE(platform::EndPrintJob(letter.Printer));
  EXPECT_EQ(temp.Read("lpt"), std::string(kSenatorHome) + "\r\n" + kSenatorHome + "\r\n");
  EXPECT_TRUE(Messages2000().empty());

  platform::OpenPrinterDevice(letter.Printer, dir + "no-dir/lpt");
  platform::BeginPrintJob(letter.Printer);
  PrintBlock(crt, letter, db);
  PrintBlock(crt, letter, db);
  platform::EndPrintJob(letter.Printer);
  ASSERT_EQ(Messages2000().size(), 1u);
  EXPECT_EQ(Messages2000()[0].substr(0, 15), "Printer error: ");
  EXPECT_NE(Messages2000()[0].find("no-dir/lpt"), std::string::npos) << Messages2000()[0];
  EXPECT_TRUE(db.PrinterErrorShown);
}

// The result-action lists, run with scripted keys.
TEST_F(PlacementsTest, ResultListShowsTheEntriesOfItsKind) {
  struct Case {
    uint16_t kind;
    int right;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {1, 27, {"Search for Next       ", "Search for Previous   ", "Place in letter & QUIT", "Quit Search           "}},
      {2, 24, {"Search for Next    ", "Search for Previous", "Place info in file ", "Quit Search        "}},
      {3, 31,
       {"Search for Next           ", "Search for Previous       ", "Place info in WP secondary",
        "Quit Search               "}},
      {4, 24, {"Search for Next    ", "Search for Previous", "Print info         ", "Quit Search        "}},
  };
  for (const Case& c : cases) {
    db.PlaceKind = c.kind;
    const ui::Screen before = crt.screen;
    const size_t waits = backend.ShownAtWaits().size();
    // F1 shows nothing: the list stays, and Esc then quits.
    backend.Script({ui::kKeyF1, kKeyEsc});
    int step = 1;
    EXPECT_TRUE(ResultAction(crt, shell, letter, db, step));
    ASSERT_EQ(backend.ShownAtWaits().size(), waits + 2);
    const ui::Screen& shown = backend.ShownAtWaits()[waits];
    EXPECT_EQ(backend.ShownAtWaits()[waits + 1], shown) << "kind " << c.kind;
    const std::string title = shown.RowText(9);
    EXPECT_NE(title.find(" Select One "), std::string::npos) << title;
    for (size_t i = 0; i < 4; ++i) {
      const std::string row = shown.RowText(10 + static_cast<int>(i));
      const size_t width = static_cast<size_t>(c.right - 3);  // the interior
      EXPECT_EQ(row.substr(2, width), c.entries[i] + std::string(width - c.entries[i].size(), ' '))
          << "kind " << c.kind;
    }
    // One framed window of columns 2 to W and rows 9 to 14, entry 1 highlighted.
    EXPECT_EQ(shown.At(2, 10).ch, 0xB3);
    EXPECT_EQ(shown.At(c.right, 10).ch, 0xB3);
    EXPECT_EQ(shown.At(c.right + 1, 10).ch, ' ');
    EXPECT_EQ(shown.At(2, 14).ch, 0xD4);
    EXPECT_EQ(shown.At(3, 10).attr, shell.PickColors[3]);
    EXPECT_EQ(shown.At(3, 11).attr, shell.PickColors[0]);
    EXPECT_EQ(crt.screen, before);
    EXPECT_EQ(step, 1);
  }
}

TEST_F(PlacementsTest, ResultListChoicesStepPlaceOrStop) {
  struct Case {
    const char* what;
    uint16_t kind;
    std::vector<ui::KeyCode> keys;
    bool stop;
    int step;  // from a step of -1 before
    const char* file_placed;  // "" when no file is written
  };
  const Case cases[] = {
      {"next", 2, {kKeyEnter}, false, 1, ""},
      {"previous", 2, {kKeyDown, kKeyEnter}, false, -1, ""},
      {"quit", 2, {kKeyDown, kKeyDown, kKeyDown, kKeyEnter}, true, -1, ""},
      {"quit by its letter", 3, {ui::CharKey('q'), kKeyEnter}, true, -1, ""},
      {"esc", 4, {kKeyDown, kKeyEsc}, true, -1, ""},
      {"place in file", 2, {kKeyDown, kKeyDown, kKeyEnter}, false, -1, "IPINFO.DAT"},
      {"place in merge file", 3, {ui::CharKey('p'), kKeyEnter}, false, -1, "WP2ND.ASC"},
      {"print", 4, {kKeyDown, kKeyDown, kKeyEnter}, false, -1, "lpt"},
      {"place in letter and quit", 1, {kKeyDown, kKeyDown, kKeyEnter}, true, -1, "letter.txt"},
      {"next in the letter list", 1, {kKeyEnter}, false, 1, ""},
  };
  for (const Case& c : cases) {
    for (const char* name : {"IPINFO.DAT", "WP2ND.ASC", "lpt", "letter.txt"}) std::filesystem::remove(dir + name);
    platform::OpenPrinterDevice(letter.Printer, dir + "lpt");
    platform::BeginPrintJob(letter.Printer);
    Edited(dir + "letter.txt", "Hi");
    // A fresh state in its place: it can be neither copied nor moved.
    std::destroy_at(&db);
    std::construct_at(&db);
    db.PlaceKind = c.kind;
    Match(Member("Jane", "Doe", "TX", 'S', 'R'), 2);
    for (ui::KeyCode key : c.keys) backend.Script(key);
    int step = -1;
    EXPECT_EQ(ResultAction(crt, shell, letter, db, step), c.stop) << c.what;
    EXPECT_EQ(step, c.step) << c.what;
    EXPECT_EQ(backend.ScriptLeft(), 0u) << c.what;
    platform::EndPrintJob(letter.Printer);
    for (const char* name : {"IPINFO.DAT", "WP2ND.ASC", "lpt"}) {
      const bool placed = std::string(c.file_placed) == name;
      EXPECT_EQ(temp.Exists(name) && !temp.Read(name).empty(), placed) << c.what << ": " << name;
      if (placed) {
        EXPECT_EQ(temp.Read(name).substr(0, 18), "Senator Jane Doe\r\n") << c.what;
      }
    }
    const std::string letter_text = temp.Read("letter.txt");
    const bool in_letter = std::string(c.file_placed) == "letter.txt";
    EXPECT_EQ(letter_text.find("Dear Senator Doe,") != std::string::npos, in_letter) << c.what;
    EXPECT_EQ(db.ReloadAfterSearch, in_letter || std::string(c.file_placed) == "WP2ND.ASC") << c.what;
  }
}

TEST_F(PlacementsTest, AllKindsPlaceAtOnceWithoutAList) {
  struct Case {
    uint16_t kind;
    const char* file;
  };
  const Case cases[] = {{5, "lpt"}, {6, "IPINFO.DAT"}, {7, "WP2ND.ASC"}};
  for (const Case& c : cases) {
    platform::OpenPrinterDevice(letter.Printer, dir + "lpt");
    platform::BeginPrintJob(letter.Printer);
    db.PlaceKind = c.kind;
    db.FirstPlacement = true;
    int step = 1;
    // No key is scripted: a list waiting for one would fail the test.
    EXPECT_FALSE(ResultAction(crt, shell, letter, db, step));
    EXPECT_FALSE(ResultAction(crt, shell, letter, db, step));
    EXPECT_EQ(step, 1);
    platform::EndPrintJob(letter.Printer);
    const std::string bytes = temp.Read(c.file);
    EXPECT_EQ(bytes.substr(0, 18), "Senator Jane Doe\r\n") << c.file;
    // Both matches went in.
    EXPECT_NE(bytes.find("Senator Jane Doe", 18), std::string::npos) << c.file;
  }
  EXPECT_TRUE(backend.ShownAtWaits().empty());
}

}  // namespace
