/*
 * Checks how a found member is placed in a text file, a merge file, the letter or the printer, and
 * the result list that offers these choices. The fixture encodes a member into Db.Record and
 * builds the address block from it; the placements work from both, so a test changes member or
 * layout by building them again. Db.FirstPlacement decides whether a file is started afresh or
 * appended to, and a successful file placement clears it. Letter and merge placements also set
 * Db.ReloadAfterSearch. Failures appear as timed messages, which the tests read back from the
 * memory backend.
 */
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

// The block of the fixture's senator in layout 1, one CR LF per line. The text file and the
// printer add an empty line behind it, and the letter adds an empty line and the salutation.
constexpr const char* kSenatorHome = "Senator Jane Doe\r\n12 Oak St\r\nApt 4\r\nRear\r\nAustin, TX 78701\r\n";
// There are two state columns: state belongs to the mailing address and member_state to the
// member. They differ when the address is the Washington office, as with DC and OH in one of the
// rows below.
constexpr const char* kCsvHeader =
    "title,first_name,middle_name,last_name,suffix,salutation,street1,street2,street3,city,state,zip,dc_office,"
    "dc_zip,phone,fax,district,party,chamber,member_state\r\n";
// The fixture's senator and a representative, as CSV rows.
constexpr const char* kJaneDoeRow =
    "Senator,Jane,,Doe,,Senator Doe,12 Oak St,Apt 4,Rear,Austin,TX,78701,Dirksen Senate Office Building,20510-4321,"
    "202-224-1234,,0,R,Senate,TX\r\n";
constexpr const char* kAlRoeRow =
    "Representative,Al,,Roe,,Representative Roe,1 Main St,,,Austin,OK,78701,Longworth House Office Building,"
    "20515-4321,202-225-1234,,2,D,House,OK\r\n";

// Sets up an in-memory screen and letter, a temporary current directory and one matched senator
// for each test. Tests change the match with Match and the editor's text with Edited, then call a
// placement and compare the bytes written.
class PlacementsTest : public ::testing::Test {
 protected:
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ShellState Shell;
  LetterState Letter;
  DatabaseState Db;
  // Names without a directory are taken from the current directory.
  testing_support::InTempDir InTemp{"inkpost-place"};
  // Members are initialised in the order of declaration, so Temp and Dir must stay behind InTemp,
  // which they read. Tests append file names to Dir directly, so it ends in a separator.
  const testing_support::TempDir& Temp = InTemp.Dir();
  const std::string Dir = Temp.Path();

  void SetUp() override {
    SetUpLetterInMemory(Crt, Backend, Shell, Letter);
    Letter.WorkDirectory = Dir;
    AddressFields f = Member("Jane", "Doe", "TX", 'S', 'R');
    // The street is split at its commas, giving the block three street lines: 12 Oak St, Apt 4 and
    // Rear.
    f.Street = "12 Oak St, Apt 4, Rear";
    Match(f, 1);
  }
  // The record in the buffer and its block, as the search run leaves them.
  void Match(const AddressFields& fields, uint16_t info_kind) {
    // The record is encoded first because the block is built from its bytes. Db.Extras goes into
    // the block too, so a test with extras must set them before calling this. The layouts used
    // here are 1 for the home address, 2 for the Washington office, 3 for the phone numbers and 4
    // for state and district.
    EncodeAddressRecord(fields, Db.Record);
    Db.InfoKind = info_kind;
    BuildAddressBlock(Db.Record, Db.Extras, info_kind, Db.Block);
  }
  // The letter as if it had been loaded from a file and then edited.
  void Edited(const std::string& name, const std::string& text) {
    // Puts text into the letter buffer under the given name without touching the disk. The text
    // and its end mark must fit in the buffer, as the copy does not check.
    Letter.LetterFileName = name;
    std::copy(text.begin(), text.end(), Letter.LetterBuffer.begin());
    // The mark ends the text right here, so the remains of a longer earlier text behind it do not
    // count.
    Letter.LetterBuffer[text.size()] = ui::kEndMark;
    ui::AttachMemoText(Letter.LetterMemo, Letter.LetterBuffer.data(), Letter.LetterBufferSize);
    // A modified letter is saved by PlaceInLetter before the block goes in. Tests that want no
    // save clear this flag after the call.
    Letter.LetterMemo.Modified = true;
  }
  // The messages shown for a time, in order, with their times.
  std::vector<std::string> Messages() const { return testing_support::TimedMessageTexts(Backend); }
  std::vector<std::string> Messages2000() const {
    std::vector<std::string> out;
    // The suffix has six characters, and the length is tested before it is cut off: with fewer
    // than six, size() - 6 would wrap round and substr would throw.
    for (const std::string& m : Messages())
      if (m.size() > 6 && m.substr(m.size() - 6) == " @2000") out.push_back(m);
    return out;
  }
};

TEST_F(PlacementsTest, OutputFileHoldsTheBlocksOfTheLatestRun) {
  // The first placement of a run must replace this text, and the second must append to what the
  // first wrote, although the layout changes from 1 to 4 in between.
  Temp.Write("IPINFO.DAT", "an earlier file");
  PlaceInFile(Crt, Db);
  Match(Member("Al", "Roe", "OK", 'H', 'D', 2), 4);
  PlaceInFile(Crt, Db);
  EXPECT_EQ(Temp.Read("IPINFO.DAT"), std::string(kSenatorHome) +
                                         "\r\n"
                                         "Representative Al Roe\r\n   State: OK\r\nDistrict: 2\r\n\r\n");
  EXPECT_FALSE(Db.FirstPlacement);
  EXPECT_FALSE(Db.ReloadAfterSearch);

  // The next run starts the file afresh.
  Db.FirstPlacement = true;
  PlaceInFile(Crt, Db);
  EXPECT_EQ(Temp.Read("IPINFO.DAT"), "Representative Al Roe\r\n   State: OK\r\nDistrict: 2\r\n\r\n");
  EXPECT_TRUE(Messages2000().empty());
}

TEST_F(PlacementsTest, EmptyLinesOfTheBlockAreSkippedInEveryOutput) {
  AddressFields f = Member("Jane", "Doe", "TX", 'S', 'R');
  // The comma at the end leaves an empty second street part. It must not turn into an empty line
  // in the block's text, the merge record or the letter.
  f.Street = "12 Oak St,";
  Match(f, 1);
  const std::string lines = "Senator Jane Doe\r\n12 Oak St\r\nAustin, TX 78701\r\n";
  EXPECT_EQ(BlockText(Db.Block), lines + "\r\n");
  // In a merge record 0x12 closes a field and 0x05 closes the record. The home address is a single
  // field of several lines, followed by a second field with title and surname.
  EXPECT_EQ(MergeRecord(Db.Block, Db.Record, nullptr, 1),
            "Senator Jane Doe\r\n12 Oak St\r\nAustin, TX 78701\x12\r\nSenator Doe\x12\r\n\x05");
  EXPECT_EQ(LetterWithAddress(Db.Block, Db.Record, nullptr, ""), lines + "\r\nDear Senator Doe,\r\n");
}

TEST_F(PlacementsTest, MergeFileOfTwoWashingtonRecordsByteForByte) {
  Db.MergeFileName = "WP2ND.ASC";
  Match(Member("Jane", "Doe", "TX", 'S', 'R'), 2);
  PlaceInMergeFile(Crt, Db);
  EXPECT_TRUE(Db.ReloadAfterSearch);
  EXPECT_EQ(Temp.Read("WP2ND.ASC"),
            "Senator Jane Doe\r\nDirksen Senate Office Building\r\nWashington, D.C. 20510-4321\x12\r\n"
            "Senator Doe\x12\r\n\x05");
  AddressFields house = Member("Al", "Roe", "OK", 'H', 'D', 2);
  // Without the extension the ZIP stands alone as 20515, with no hyphen. The second record also
  // shows where the CR LF between records comes from: it is written ahead of an appended record,
  // so the file ends in 0x05 and not in a line end.
  house.DcZipExt = "";
  Match(house, 2);
  PlaceInMergeFile(Crt, Db);
  EXPECT_EQ(Temp.Read("WP2ND.ASC"),
            "Senator Jane Doe\r\nDirksen Senate Office Building\r\nWashington, D.C. 20510-4321\x12\r\n"
            "Senator Doe\x12\r\n\x05\r\n"
            "Representative Al Roe\r\nLongworth House Office Building\r\nWashington, D.C. 20515\x12\r\n"
            "Representative Roe\x12\r\n\x05");
}

TEST_F(PlacementsTest, MergeRecordOfPhoneAndDistrictLayoutsHasAFieldPerLine) {
  // In layouts 3 and 4 each line of the block is a field of its own, and no field with title and
  // surname follows. The senator has no fax number, but that field stays, so that records keep the
  // same number of fields.
  Match(Member("Jane", "Doe", "TX", 'S', 'R'), 3);
  EXPECT_EQ(MergeRecord(Db.Block, Db.Record, nullptr, 3),
            "Senator Jane Doe\x12\r\nDC Phone: 202-224-1234\x12\r\nDC Fax: \x12\r\n\x05");
  Match(Member("Al", "Roe", "OK", 'H', 'D', 12), 4);
  EXPECT_EQ(MergeRecord(Db.Block, Db.Record, nullptr, 4),
            "Representative Al Roe\x12\r\n   State: OK\x12\r\nDistrict: 12\x12\r\n\x05");
  // The file placement writes the same record.
  Db.MergeFileName = Dir + "merge.asc";
  PlaceInMergeFile(Crt, Db);
  EXPECT_EQ(Temp.Read("merge.asc"), "Representative Al Roe\x12\r\n   State: OK\x12\r\nDistrict: 12\x12\r\n\x05");
}

// A ".csv" merge file: a header when the run creates the file, then a row
// per member, every row of the same columns whatever the layout.
TEST_F(PlacementsTest, CsvMergeFileHasAHeaderAndARowPerMember) {
  Db.MergeFileName = "members.csv";
  Temp.Write("members.csv", "an earlier file");
  PlaceInMergeFile(Crt, Db);
  AddressFields house = Member("Al", "Roe", "OK", 'H', 'D', 2);
  Match(house, 1);
  PlaceInMergeFile(Crt, Db);
  EXPECT_TRUE(Db.ReloadAfterSearch);
  EXPECT_FALSE(Db.FirstPlacement);
  EXPECT_EQ(Temp.Read("members.csv"), std::string(kCsvHeader) + kJaneDoeRow + kAlRoeRow);
  EXPECT_TRUE(Messages2000().empty());

  // The next run starts the file afresh, with the same header.
  Db.FirstPlacement = true;
  // Layout 4 has neither street nor phone, yet the row below is the full one: CSV rows are made
  // from the record and not from the block.
  Match(house, 4);
  PlaceInMergeFile(Crt, Db);
  EXPECT_EQ(Temp.Read("members.csv"), std::string(kCsvHeader) + kAlRoeRow);
}

TEST_F(PlacementsTest, CsvRowIsTheSameInEveryLayout) {
  Db.MergeFileName = "M.CSV";
  AddressFields f = Member("Jane", "Doe", "TX", 'S', 'R');
  f.Street = "12 Oak St, Apt 4, Rear";
  for (uint16_t kind = 0; kind <= 5; ++kind) {
    // Starts the file again for each layout, so that it holds the header and one row rather than
    // the rows of the earlier rounds.
    Db.FirstPlacement = true;
    Match(f, kind);
    PlaceInMergeFile(Crt, Db);
    EXPECT_EQ(Temp.Read("M.CSV"), std::string(kCsvHeader) + kJaneDoeRow) << "kind " << kind;
  }
  EXPECT_EQ(MergeCsvRow(Db.Record, nullptr), kJaneDoeRow);
}

// Each value whole and bare, from the record and its extras.
TEST_F(PlacementsTest, CsvRowsOfRecordsAndExtras) {
  MemberExtras blunt;
  // The record of this senator has Blunt as middle name and Rochester as last name. When the
  // extras give the whole surname, the middle name cell must become empty, or Blunt would appear
  // twice.
  blunt.LastName = "Blunt Rochester";
  blunt.DcOffice = "513 Hart Senate Office Building";
  blunt.ZipExt = "6789";
  MemberExtras washington;
  // MailState replaces the state of the mailing address alone: the row reads Washington,DC while
  // its last column stays OH.
  washington.MailState = "DC";
  washington.ZipExt = "1234";
  washington.DcOffice = "143 Cannon House Office Building";
  MemberExtras hernandez;
  hernandez.LastName = "Hern\xa0ndez";
  // The record has this member's surname in the middle name field and Rivera as last name. The
  // extras replace both, so the row reads Pablo, José, Hernández, and Rivera does not appear.
  hernandez.MiddleName = "Jos\x82";
  hernandez.OtherFirstName = "Pablo Jos\x82";
  struct Case {
    const char* What;
    AddressFields Fields;
    const MemberExtras* Extras;
    std::string Row;
  };
  AddressFields lisa = testing_support::BluntRochester();
  lisa.FaxExt = "0026";
  AddressFields miller = Member("Max", "Miller", "OH", 'H', 'R', 7);
  miller.Street = "143 Cannon House Office Building";
  miller.City = "Washington";
  miller.Zip = "20515";
  AddressFields pablo = Member("Pablo", "Rivera", "PR", 'H', 'D');
  pablo.MiddleName = "Hern\xa0ndez";
  pablo.Suffix = "Jr.";
  // A job other than 'S' is written as Representative and House, and a blank party as an empty
  // cell. An empty phone extension empties the whole phone cell, while an empty ZIP extension
  // still leaves 20515.
  AddressFields bare = Member("Al", "Roe", "OK", 'X', ' ', 2);
  bare.PhoneExt = "";
  bare.DcZipExt = "";
  bare.Street = "";
  bare.Zip = "";
  const Case cases[] = {
      {"a senator's record alone", lisa, nullptr,
       "Senator,Lisa,Blunt,Rochester,,Senator Rochester,1105 N Market St,Suite 200,,Wilmington,DE,19801,"
       "Dirksen Senate Office Building,20510,202-224-1234,202-228-0026,0,D,Senate,DE\r\n"},
      {"the whole surname, the office and the ZIP+4", lisa, &blunt,
       "Senator,Lisa,,Blunt Rochester,,Senator Blunt Rochester,1105 N Market St,Suite 200,,Wilmington,DE,"
       "19801-6789,513 Hart Senate Office Building,20510,202-224-1234,202-228-0026,0,D,Senate,DE\r\n"},
      {"the Washington office as the address", miller, &washington,
       "Representative,Max,,Miller,,Representative Miller,143 Cannon House Office Building,,,Washington,DC,"
       "20515-1234,143 Cannon House Office Building,20515-4321,202-225-1234,,7,R,House,OH\r\n"},
      // The extras know no office here: the cell stays empty, no building is guessed.
      {"accents in UTF-8; the other first name is not a column", pablo, &hernandez,
       "Representative,Pablo,Jos\xc3\xa9,Hern\xc3\xa1ndez,Jr.,Representative Hern\xc3\xa1ndez,1 Main St,,,Austin,PR,"
       "78701,,20515-4321,202-225-1234,,0,D,House,PR\r\n"},
      {"absent values are empty cells", bare, nullptr,
       "Representative,Al,,Roe,,Representative Roe,,,,Austin,OK,,Longworth House Office Building,20515,,,2,,"
       "House,OK\r\n"},
  };
  for (const Case& c : cases) {
    EncodeAddressRecord(c.Fields, Db.Record);
    EXPECT_EQ(MergeCsvRow(Db.Record, c.Extras), c.Row) << c.What;
  }
}

// A value with a comma, a quote, a CR or an LF is put in quotes, and quotes inside it are doubled:
// Jane "JD" Doe becomes "Jane ""JD"" Doe", and a lone quote becomes four. Bytes of the PC set turn
// into UTF-8 in quoted and bare cells alike.
TEST_F(PlacementsTest, CsvFieldsAreQuotedAndUtf8) {
  struct Case {
    const char* What;
    std::string Cp437;
    std::string Field;
  };
  const Case cases[] = {
      {"plain text as it is", "San Antonio", "San Antonio"},
      {"a comma", "Doe, Jr.", "\"Doe, Jr.\""},
      {"quotes doubled", "Jane \"JD\" Doe", "\"Jane \"\"JD\"\" Doe\""},
      {"a quote alone", "\"", "\"\"\"\""},
      {"a CR", "a\rb", "\"a\rb\""},
      {"an LF", "a\nb", "\"a\nb\""},
      {"an accent in UTF-8",
       "Jos\x82 Pe\xa4"
       "a",
       "Jos\xc3\xa9 Pe\xc3\xb1"
       "a"},
      {"an accent and a comma", "Jos\x82, Jr.", "\"Jos\xc3\xa9, Jr.\""},
      {"an empty value", "", ""},
  };
  for (const Case& c : cases) {
    AddressFields f = Member("Al", "Roe", "OK", 'H', 'D', 2);
    // The city carries the test values because it goes into one cell whole; a street would be
    // split at the comma.
    f.City = c.Cp437;
    EncodeAddressRecord(f, Db.Record);
    EXPECT_EQ(MergeCsvRow(Db.Record, nullptr),
              "Representative,Al,,Roe,,Representative Roe,1 Main St,,," + c.Field +
                  ",OK,78701,Longworth House Office Building,20515-4321,202-225-1234,,2,D,House,OK\r\n")
        << c.What;
  }
  // The name from the record itself, through the placement.
  AddressFields f = Member("Jos\x82",
                           "Ib\xa0\xa4"
                           "ez",
                           "TX", 'S', 'D');
  Match(f, 2);
  Db.MergeFileName = "accents.csv";
  PlaceInMergeFile(Crt, Db);
  EXPECT_EQ(
      Temp.Read("accents.csv"),
      std::string(kCsvHeader) +
          "Senator,Jos\xc3\xa9,,Ib\xc3\xa1\xc3\xb1"
          "ez,,Senator Ib\xc3\xa1\xc3\xb1"
          "ez,"
          "1 Main St,,,Austin,TX,78701,Dirksen Senate Office Building,20510-4321,202-224-1234,,0,D,Senate,TX\r\n");
}

TEST_F(PlacementsTest, OnlyANameEndingInCsvGivesCsv) {
  struct Case {
    std::string Name;
    bool Csv;
  };
  // The last four characters decide, in capitals or small letters. A bare .csv is enough, but csv
  // without the dot is not, and neither is a directory that ends in .csv.
  const Case cases[] = {
      {"MEMBERS.CSV", true},        {"members.csv", true},   {"m.Csv", true},
      {"sub/out.cSV", true},        {".csv", true},          {"WP2ND.ASC", false},
      {"members.csv.bak", false},   {"memberscsv", false},   {"csv", false},
      {"dir.csv/WP2ND.ASC", false}, {"members.csvx", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCsvMergeName(c.Name), c.Csv) << c.Name;

  // Upper case through the placement; the file a failed first placement
  // could not make gets its header from the next one.
  Db.MergeFileName = "no-dir/MEMBERS.CSV";
  PlaceInMergeFile(Crt, Db);
  ASSERT_EQ(Messages2000().size(), 1u);
  Db.MergeFileName = "MEMBERS.CSV";
  Match(Member("Jane", "Doe", "TX", 'S', 'R'), 3);
  PlaceInMergeFile(Crt, Db);
  EXPECT_EQ(Temp.Read("MEMBERS.CSV"), std::string(kCsvHeader) +
                                          "Senator,Jane,,Doe,,Senator Doe,1 Main St,,,Austin,TX,78701,"
                                          "Dirksen Senate Office Building,20510-4321,202-224-1234,,0,R,Senate,TX\r\n");

  // Any other name keeps the WordPerfect records, byte for byte.
  Db.FirstPlacement = true;
  Db.MergeFileName = "members.csv.asc";
  PlaceInMergeFile(Crt, Db);
  PlaceInMergeFile(Crt, Db);
  const std::string record = MergeRecord(Db.Block, Db.Record, nullptr, 3);
  EXPECT_EQ(record, "Senator Jane Doe\x12\r\nDC Phone: 202-224-1234\x12\r\nDC Fax: \x12\r\n\x05");
  // The last extension is .asc, so there is no header, and the second record follows the first
  // after a CR LF.
  EXPECT_EQ(Temp.Read("members.csv.asc"), record + "\r\n" + record);
}

TEST_F(PlacementsTest, FileFailuresAreToldAndTheRunGoesOn) {
  struct Case {
    std::string Name;
    bool Merge;
    std::string Message;
  };
  // A missing directory makes the creation fail. The Linux device /dev/full can be opened but
  // refuses the data, which leads to the writing error instead. File names are UTF-8 while the
  // screen shows the PC set, so the two bytes of é in the last name arrive in the message as 0x82.
  const Case cases[] = {
      {"no-dir/IPINFO.DAT", false, "Error creating no-dir/IPINFO.DAT @2000"},
      {"no-dir/WP2ND.ASC", true, "Error creating no-dir/WP2ND.ASC @2000"},
      {"/dev/full", false, "Error writing /dev/full @2000"},
      {"caf\xc3\xa9/out.dat", false, "Error creating caf\x82/out.dat @2000"},
  };
  for (const Case& c : cases) {
    Db.FirstPlacement = true;
    const size_t before = Messages2000().size();
    if (c.Merge) {
      Db.MergeFileName = c.Name;
      PlaceInMergeFile(Crt, Db);
    } else {
      Db.OutputFileName = c.Name;
      PlaceInFile(Crt, Db);
    }
    ASSERT_EQ(Messages2000().size(), before + 1) << c.Name;
    EXPECT_EQ(Messages2000().back(), c.Message);
    // Nothing was placed, so the next placement still starts a new file.
    EXPECT_TRUE(Db.FirstPlacement) << c.Name;
  }
  // An append to a file that has gone away since makes it again.
  Db.OutputFileName = "IPINFO.DAT";
  Db.FirstPlacement = false;
  PlaceInFile(Crt, Db);
  EXPECT_EQ(Temp.Read("IPINFO.DAT"), std::string(kSenatorHome) + "\r\n");
}

// A CR ends a line, together with an LF directly behind it, and each copied line is given a CR LF.
// So "one\r\r\ntwo" is three lines: one, an empty line ended by CR LF, and two. An LF without a CR
// before it stays in the text, and nothing from the end mark on is copied.
TEST_F(PlacementsTest, LetterLinesAreCopiedWholeUpToTheEndMark) {
  const std::string head = std::string(kSenatorHome) + "\r\nDear Senator Doe,\r\n";
  const std::string long_line(300, 'w');
  struct Case {
    const char* What;
    std::string Letter;
    std::string AfterSalutation;
  };
  const Case cases[] = {
      {"CR LF lines and the end mark", "Hello\r\nWorld\r\n\x1a", "Hello\r\nWorld\r\n"},
      {"a last line without a line end", "Hello\r\nWorld\x1a", "Hello\r\nWorld\r\n"},
      {"no end mark", "Hello\r\nWorld", "Hello\r\nWorld\r\n"},
      {"a lone CR ends a line", "one\rtwo\r\n", "one\r\ntwo\r\n"},
      {"a lone LF is text", "one\ntwo\r\n", "one\ntwo\r\n"},
      {"CR CR LF is an empty line", "one\r\r\ntwo", "one\r\n\r\ntwo\r\n"},
      {"empty lines stay", "\r\n\r\nP.S.\r\n", "\r\n\r\nP.S.\r\n"},
      {"the end mark stops the copy",
       "kept\r\n\x1a"
       "dropped\r\n",
       "kept\r\n"},
      {"an end mark inside a line", "ke\x1apt", "ke\r\n"},
      {"an empty letter", "", ""},
      {"the end mark alone", "\x1a", ""},
      {"a line longer than 255 characters", long_line + "\r\nend", long_line + "\r\nend\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LetterWithAddress(Db.Block, Db.Record, nullptr, c.Letter), head + c.AfterSalutation) << c.What;

  // Only the last name goes into the salutation.
  AddressFields f = Member("Al", "Roe", "OK", 'X', 'D');
  // Middle name and suffix are filled in to show that the salutation leaves both out. The job 'X'
  // gives the title Representative.
  f.MiddleName = "B.";
  f.Suffix = "Jr.";
  EncodeAddressRecord(f, Db.Record);
  EXPECT_EQ(Salutation(Db.Record, nullptr), "Dear Representative Roe,");
}

TEST_F(PlacementsTest, SalutationTakesTheWholeSurname) {
  struct Case {
    const char* What;
    AddressFields Fields;
    MemberExtras Extras;
    // Tells a member without extras, passed as null, from one whose extras are present but empty.
    // Both must fall back on the record's last name.
    bool WithExtras;
    std::string Salutation;
  };
  AddressFields lisa = Member("Lisa", "Rochester", "DE", 'S', 'D');
  // The record alone cannot tell that Blunt belongs to the surname, so without extras the
  // salutation says Rochester.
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
    EncodeAddressRecord(c.Fields, Db.Record);
    EXPECT_EQ(Salutation(Db.Record, c.WithExtras ? &c.Extras : nullptr), c.Salutation) << c.What;
  }
}

// The block of the extras, as the search builds it, and the salutation of
// the extras go into every placement.
TEST_F(PlacementsTest, EveryPlacementNamesTheMemberAsTheExtrasDo) {
  MemberExtras extras;
  extras.LastName = "Blunt Rochester";
  extras.DcOffice = "513 Hart Senate Office Building";
  // Must come before Match, which builds the block from the extras. Db holds a pointer to this
  // local, so it has to outlive the placements below.
  Db.Extras = &extras;
  AddressFields lisa = Member("Lisa", "Rochester", "DE", 'S', 'D');
  lisa.MiddleName = "Blunt";
  lisa.City = "Wilmington";
  lisa.Zip = "19801";
  Match(lisa, 1);
  const std::string home = "Senator Lisa Blunt Rochester\r\n1 Main St\r\nWilmington, DE 19801\r\n";

  Edited(Dir + "letter.txt", "Hi");
  PlaceInLetter(Crt, Shell, Letter, Db);
  EXPECT_EQ(Temp.Read("letter.txt"), home + "\r\nDear Senator Blunt Rochester,\r\nHi\r\n");

  PlaceInFile(Crt, Db);
  EXPECT_EQ(Temp.Read("IPINFO.DAT"), home + "\r\n");

  // The printer device is a plain file here. Blocks are printed between the begin and the end of a
  // job, and the file is compared once the job has ended.
  platform::OpenPrinterDevice(Letter.Printer, Dir + "lpt");
  platform::BeginPrintJob(Letter.Printer);
  PrintBlock(Crt, Letter, Db);
  EXPECT_TRUE(platform::EndPrintJob(Letter.Printer));
  EXPECT_EQ(Temp.Read("lpt"), home + "\r\n");

  // The WordPerfect record keeps its two fields.
  Match(lisa, 2);
  // The text file placement above cleared this flag, which the merge file shares. Left as it was,
  // the CSV file further down would get its row without a header.
  Db.FirstPlacement = true;
  PlaceInMergeFile(Crt, Db);
  EXPECT_EQ(Temp.Read("WP2ND.ASC"),
            "Senator Lisa Blunt Rochester\r\n513 Hart Senate Office Building\r\nWashington, D.C. 20510-4321\x12\r\n"
            "Senator Blunt Rochester\x12\r\n\x05");

  Db.FirstPlacement = true;
  Db.MergeFileName = "m.csv";
  PlaceInMergeFile(Crt, Db);
  EXPECT_EQ(Temp.Read("m.csv"), std::string(kCsvHeader) +
                                    "Senator,Lisa,,Blunt Rochester,,Senator Blunt Rochester,1 Main St,,,Wilmington,DE,"
                                    "19801,513 Hart Senate Office Building,20510-4321,202-224-1234,,0,D,Senate,DE\r\n");
  EXPECT_TRUE(Messages2000().empty());
}

// Three texts are in play: the old file, the editor's changed text and the letter with the block.
// The editor's text is saved first, which moves the old file to letter.BAK, and the block is then
// put in front of the saved text.
TEST_F(PlacementsTest, PlaceInLetterPutsTheBlockInFrontOfTheSavedLetter) {
  Temp.Write("letter.txt", "what was on disk\r\n\x1a");
  Edited(Dir + "letter.txt", "Thank you\r\nfor your vote.");
  PlaceInLetter(Crt, Shell, Letter, Db);
  // The editor's text was saved first, and the placement put it below.
  EXPECT_EQ(Temp.Read("letter.txt"),
            std::string(kSenatorHome) + "\r\nDear Senator Doe,\r\nThank you\r\nfor your vote.\r\n");
  // The backup still holds the text from before the save, so the placement has not put the saved
  // letter in its place.
  EXPECT_EQ(Temp.Read("letter.BAK"), "what was on disk\r\n\x1a");
  EXPECT_FALSE(Temp.Exists("T_INKPO.TMP"));
  EXPECT_TRUE(Db.ReloadAfterSearch);
  EXPECT_TRUE(Messages2000().empty()) << Messages2000().front();
}

TEST_F(PlacementsTest, PlaceInLetterWithoutADirectoryWorksInTheCurrentDirectory) {
  // With no directory in the name, the letter and its temporary file both belong in the current
  // directory, which the fixture has made the temporary one.
  Edited("letter.txt", "Hi");
  PlaceInLetter(Crt, Shell, Letter, Db);
  EXPECT_EQ(Temp.Read("letter.txt"), std::string(kSenatorHome) + "\r\nDear Senator Doe,\r\nHi\r\n");
  EXPECT_FALSE(Temp.Exists("T_INKPO.TMP"));
  EXPECT_TRUE(Db.ReloadAfterSearch);
}

TEST_F(PlacementsTest, PlaceInLetterOfALinkRewritesTheFileItNames) {
  std::filesystem::create_directory(Dir + "real");
  Temp.Write("real/letter.txt", "Hi\x1a");
  // The target is relative and is resolved from the directory of the link. Renaming a new file
  // onto link.txt would replace the link itself and leave the real letter unchanged, so both are
  // checked below, and both directories are checked for a leftover temporary file.
  std::filesystem::create_symlink("real/letter.txt", Dir + "link.txt");
  Edited(Dir + "link.txt", "Hi");
  PlaceInLetter(Crt, Shell, Letter, Db);
  EXPECT_TRUE(std::filesystem::is_symlink(Dir + "link.txt"));
  EXPECT_EQ(Temp.Read("real/letter.txt"), std::string(kSenatorHome) + "\r\nDear Senator Doe,\r\nHi\r\n");
  EXPECT_FALSE(Temp.Exists("real/T_INKPO.TMP"));
  EXPECT_FALSE(Temp.Exists("T_INKPO.TMP"));
}

TEST_F(PlacementsTest, FailedPlacementLeavesTheLetterFileAsItWas) {
  struct Case {
    const char* What;
    std::string LetterName;  // relative to the current directory
    std::string Blocker;     // a directory made where the temporary file goes
    std::string Message;
  };
  const Case cases[] = {
      {"temporary file cannot be made beside the letter", Dir + "letter.txt", Dir + "T_INKPO.TMP/x",
       "Error creating " + Dir + "T_INKPO.TMP @2000"},
      {"a name without a directory puts it in the current one", "letter.txt", Dir + "T_INKPO.TMP/x",
       "Error creating T_INKPO.TMP @2000"},
      {"the letter's directory does not exist", Dir + "gone/letter.txt", "",
       "Error creating " + Dir + "gone/T_INKPO.TMP @2000"},
  };
  for (const Case& c : cases) {
    // The blocker of the case before is a directory with another one inside, so it takes
    // remove_all to clear it.
    std::filesystem::remove_all(Dir + "T_INKPO.TMP");
    Temp.Write("letter.txt", "Dear Sir,\r\nmy letter\x1a");
    if (!c.Blocker.empty()) std::filesystem::create_directories(c.Blocker);
    // The save finds nothing to do: the letter is unchanged.
    Edited(c.LetterName, "Dear Sir,\r\nmy letter");
    // Edited has marked the letter as changed. With the flag cleared, the failure comes from the
    // placement's own temporary file and not from the save.
    Letter.LetterMemo.Modified = false;
    Db.ReloadAfterSearch = false;
    const size_t before = Messages2000().size();
    PlaceInLetter(Crt, Shell, Letter, Db);
    EXPECT_EQ(Temp.Read("letter.txt"), "Dear Sir,\r\nmy letter\x1a") << c.What;
    EXPECT_FALSE(Db.ReloadAfterSearch) << c.What;
    ASSERT_GE(Messages2000().size(), before + 1) << c.What;
    EXPECT_EQ(Messages2000().back(), c.Message) << c.What;
  }
}

// A letter file that Save refuses is never replaced, whoever runs the
// program (root may write a read-only file: its mode still says no); nor is
// one whose save has just failed, and the editor keeps its text for a save.
TEST_F(PlacementsTest, PlaceInLetterLeavesAFileSaveRefusesAndTheEditorAsTheyWere) {
  struct Case {
    const char* What;
    unsigned Mode;
    bool BakInTheWay;  // a directory where the save's backup goes
    std::string Message;
  };
  const Case cases[] = {
      {"read-only letter file", 0444, false, Dir + "letter.txt is read-only - not replaced @2000"},
      {"no rights at all", 0000, false, Dir + "letter.txt is read-only - not replaced @2000"},
      {"the save fails", 0644, true, "Error renaming " + Dir + "letter.txt @2000"},
  };
  const std::string on_disk = "Dear Sir,\r\nmy letter\x1a";
  for (const Case& c : cases) {
    std::filesystem::remove_all(Dir + "letter.BAK");
    // The file is made anew for each case, since one left read-only by the case before could not
    // be written over by an ordinary user.
    std::filesystem::remove(Dir + "letter.txt");
    Temp.Write("letter.txt", on_disk);
    std::filesystem::permissions(Dir + "letter.txt", static_cast<std::filesystem::perms>(c.Mode));
    if (c.BakInTheWay) {
      // A directory in the place of the backup makes the renaming of the old letter fail, and the
      // file put inside keeps the directory from being removed as an empty one.
      std::filesystem::create_directory(Dir + "letter.BAK");
      Temp.Write("letter.BAK/keep", "x");
    }
    Edited(Dir + "letter.txt", "Dear Sir,\r\nmy letter, changed");
    Db.ReloadAfterSearch = false;
    const size_t before = Messages2000().size();
    PlaceInLetter(Crt, Shell, Letter, Db);
    EXPECT_EQ(Temp.Read("letter.txt"), on_disk) << c.What;
    EXPECT_FALSE(Temp.Exists("T_INKPO.TMP")) << c.What;
    EXPECT_FALSE(Db.ReloadAfterSearch) << c.What;
    // The change is still marked as unsaved and the text is whole, so the user can save it
    // elsewhere. One message is expected, from the refusal or the failed save, with none from a
    // placement after it.
    EXPECT_TRUE(Letter.LetterMemo.Modified) << c.What;
    EXPECT_EQ(ui::MemoText(Letter.LetterMemo), "Dear Sir,\r\nmy letter, changed\x1a") << c.What;
    ASSERT_EQ(Messages2000().size(), before + 1) << c.What;
    EXPECT_EQ(Messages2000().back(), c.Message) << c.What;
  }
}

TEST_F(PlacementsTest, PlaceInLetterOfADirectoryIsAReadError) {
  std::filesystem::create_directory(Dir + "folder");
  Letter.LetterFileName = Dir + "folder";
  // With nothing to save, the placement goes on to read the letter, and that is where a directory
  // fails.
  Letter.LetterMemo.Modified = false;
  PlaceInLetter(Crt, Shell, Letter, Db);
  ASSERT_FALSE(Messages2000().empty());
  EXPECT_EQ(Messages2000().back(), "Error reading " + Dir + "folder @2000");
  EXPECT_TRUE(std::filesystem::is_directory(Dir + "folder"));
  EXPECT_FALSE(Temp.Exists("T_INKPO.TMP"));
  EXPECT_FALSE(Db.ReloadAfterSearch);
}

TEST_F(PlacementsTest, PrintBlockSendsTheLinesAndTellsAFailureOnce) {
  platform::OpenPrinterDevice(Letter.Printer, Dir + "lpt");
  platform::BeginPrintJob(Letter.Printer);
  PrintBlock(Crt, Letter, Db);
  PrintBlock(Crt, Letter, Db);
  EXPECT_TRUE(platform::EndPrintJob(Letter.Printer));
  EXPECT_EQ(Temp.Read("lpt"), std::string(kSenatorHome) + "\r\n" + kSenatorHome + "\r\n");
  EXPECT_TRUE(Messages2000().empty());

  // The same printer now points into a directory that does not exist. Both blocks fail, but
  // Db.PrinterErrorShown remembers that the user has been told, so one message appears for the
  // two.
  platform::OpenPrinterDevice(Letter.Printer, Dir + "no-dir/lpt");
  platform::BeginPrintJob(Letter.Printer);
  PrintBlock(Crt, Letter, Db);
  PrintBlock(Crt, Letter, Db);
  platform::EndPrintJob(Letter.Printer);
  ASSERT_EQ(Messages2000().size(), 1u);
  // The start of the message and the path are compared, while the wording between them is left
  // open.
  EXPECT_EQ(Messages2000()[0].substr(0, 15), "Printer error: ");
  EXPECT_NE(Messages2000()[0].find("no-dir/lpt"), std::string::npos) << Messages2000()[0];
  EXPECT_TRUE(Db.PrinterErrorShown);
}

// The result-action lists, run with scripted keys.
TEST_F(PlacementsTest, ResultListShowsTheEntriesOfItsKind) {
  // The kind decides the third entry: letter, text file, merge file or printer. Right is the
  // column of the right frame and follows from the longest entry: "Place in letter & QUIT" has 22
  // characters, and with the left frame in column 2 and two spaces behind the text the right one
  // stands in column 27.
  struct Case {
    uint16_t Kind;
    int Right;
    std::vector<std::string> Entries;
  };
  const Case cases[] = {
      {1, 27, {"Search for Next       ", "Search for Previous   ", "Place in letter & QUIT", "Quit Search           "}},
      {2, 24, {"Search for Next    ", "Search for Previous", "Place info in file ", "Quit Search        "}},
      {3,
       31,
       {"Search for Next           ", "Search for Previous       ", "Place info in WP secondary",
        "Quit Search               "}},
      {4, 24, {"Search for Next    ", "Search for Previous", "Print info         ", "Quit Search        "}},
  };
  for (const Case& c : cases) {
    Db.PlaceKind = c.Kind;
    const ui::Screen before = Crt.Screen;
    // The backend keeps the screens of earlier cases, so those of this one are found by counting
    // from here: the first as the list opens, the second after F1.
    const size_t waits = Backend.ShownAtWaits().size();
    // F1 shows nothing: the list stays, and Esc then quits.
    Backend.Script({ui::kKeyF1, kKeyEsc});
    int step = 1;
    EXPECT_TRUE(ResultAction(Crt, Shell, Letter, Db, step));
    ASSERT_EQ(Backend.ShownAtWaits().size(), waits + 2);
    const ui::Screen& shown = Backend.ShownAtWaits()[waits];
    EXPECT_EQ(Backend.ShownAtWaits()[waits + 1], shown) << "kind " << c.Kind;
    const std::string title = shown.RowText(9);
    EXPECT_NE(title.find(" Select One "), std::string::npos) << title;
    for (size_t i = 0; i < 4; ++i) {
      const std::string row = shown.RowText(10 + static_cast<int>(i));
      // For a right frame in column 27 the interior is 24 wide, columns 3 to 26. Index 2 of the
      // row text is column 3.
      const size_t width = static_cast<size_t>(c.Right - 3);  // the interior
      EXPECT_EQ(row.substr(2, width), c.Entries[i] + std::string(width - c.Entries[i].size(), ' '))
          << "kind " << c.Kind;
    }
    // One framed window of columns 2 to W and rows 9 to 14, entry 1 highlighted.
    EXPECT_EQ(shown.At(2, 10).Ch, 0xB3);
    EXPECT_EQ(shown.At(c.Right, 10).Ch, 0xB3);
    EXPECT_EQ(shown.At(c.Right + 1, 10).Ch, ' ');
    EXPECT_EQ(shown.At(2, 14).Ch, 0xD4);
    EXPECT_EQ(shown.At(3, 10).Attr, Shell.PickColors[3]);
    EXPECT_EQ(shown.At(3, 11).Attr, Shell.PickColors[0]);
    // The list has put back the screen it covered, and Esc has left the step alone.
    EXPECT_EQ(Crt.Screen, before);
    EXPECT_EQ(step, 1);
  }
}

TEST_F(PlacementsTest, ResultListChoicesStepPlaceOrStop) {
  // The return value tells whether the search stops, and step tells which way it goes on. Next
  // sets step to 1 and Previous to -1; placing and quitting leave it as it was.
  struct Case {
    const char* What;
    uint16_t Kind;
    std::vector<ui::KeyCode> Keys;
    bool Stop;
    int Step;                // from a step of -1 before
    const char* FilePlaced;  // "" when no file is written
  };
  // Down moves the highlight, the first letter of an entry jumps to it, and Enter chooses. Placing
  // in the letter also ends the search, while the other placements let it go on.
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
    for (const char* name : {"IPINFO.DAT", "WP2ND.ASC", "lpt", "letter.txt"}) std::filesystem::remove(Dir + name);
    platform::OpenPrinterDevice(Letter.Printer, Dir + "lpt");
    platform::BeginPrintJob(Letter.Printer);
    Edited(Dir + "letter.txt", "Hi");
    // A fresh state in its place: it can be neither copied nor moved.
    std::destroy_at(&Db);
    // Follows the destruction at once, because the fixture destroys Db again at the end of the
    // test. The new state has no match and no kind, so both are set again below.
    std::construct_at(&Db);
    Db.PlaceKind = c.Kind;
    Match(Member("Jane", "Doe", "TX", 'S', 'R'), 2);
    for (ui::KeyCode key : c.Keys) Backend.Script(key);
    int step = -1;
    EXPECT_EQ(ResultAction(Crt, Shell, Letter, Db, step), c.Stop) << c.What;
    EXPECT_EQ(step, c.Step) << c.What;
    // A key left over would mean that the list closed before it had read the whole script.
    EXPECT_EQ(Backend.ScriptLeft(), 0u) << c.What;
    platform::EndPrintJob(Letter.Printer);
    for (const char* name : {"IPINFO.DAT", "WP2ND.ASC", "lpt"}) {
      const bool placed = std::string(c.FilePlaced) == name;
      // The printer's file is opened in each case, so its being there proves nothing: a file
      // counts as placed when it has content.
      EXPECT_EQ(Temp.Exists(name) && !Temp.Read(name).empty(), placed) << c.What << ": " << name;
      if (placed) {
        EXPECT_EQ(Temp.Read(name).substr(0, 18), "Senator Jane Doe\r\n") << c.What;
      }
    }
    const std::string letter_text = Temp.Read("letter.txt");
    const bool in_letter = std::string(c.FilePlaced) == "letter.txt";
    EXPECT_EQ(letter_text.find("Dear Senator Doe,") != std::string::npos, in_letter) << c.What;
    // Placing in the letter or the merge file asks for a reload; the text file and the printer do
    // not.
    EXPECT_EQ(Db.ReloadAfterSearch, in_letter || std::string(c.FilePlaced) == "WP2ND.ASC") << c.What;
  }
}

// Kinds 5, 6 and 7 send each match to the printer, the text file or the merge file without asking.
// ResultAction then returns false and leaves the step alone, so the search runs on by itself to
// the next match.
TEST_F(PlacementsTest, AllKindsPlaceAtOnceWithoutAList) {
  struct Case {
    uint16_t Kind;
    const char* File;
  };
  const Case cases[] = {{5, "lpt"}, {6, "IPINFO.DAT"}, {7, "WP2ND.ASC"}};
  for (const Case& c : cases) {
    platform::OpenPrinterDevice(Letter.Printer, Dir + "lpt");
    platform::BeginPrintJob(Letter.Printer);
    Db.PlaceKind = c.Kind;
    // Db is shared by the three cases, and the text file placement clears this flag, so the merge
    // file would not start as a new run without it.
    Db.FirstPlacement = true;
    int step = 1;
    // No key is scripted: a list waiting for one would fail the test.
    EXPECT_FALSE(ResultAction(Crt, Shell, Letter, Db, step));
    EXPECT_FALSE(ResultAction(Crt, Shell, Letter, Db, step));
    EXPECT_EQ(step, 1);
    platform::EndPrintJob(Letter.Printer);
    const std::string bytes = Temp.Read(c.File);
    EXPECT_EQ(bytes.substr(0, 18), "Senator Jane Doe\r\n") << c.File;
    // Both matches went in.
    EXPECT_NE(bytes.find("Senator Jane Doe", 18), std::string::npos) << c.File;
  }
  EXPECT_TRUE(Backend.ShownAtWaits().empty());
}

}  // namespace
