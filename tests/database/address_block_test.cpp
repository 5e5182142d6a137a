/*
 * Builds the five text lines of a member's address from an encoded record, with or without extras,
 * and compares them with lines written out in tables. A case starts as plain fields, is encoded
 * into a record, and goes through BuildAddressBlock with a layout number from 0 to 7, where 1 to 4
 * have a layout and the others leave the name line alone. The later tests draw the same block into
 * a window on an in-memory screen and read the rows back, since the rows and the width on screen
 * differ from the stored lines.
 */
#include "database/address_block.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "database/db_fixture.h"
#include "ui/memory_backend.h"
#include "ui/window.h"

namespace {

using Lines = std::array<std::string, 5>;
using testing_support::BluntRochester;
using testing_support::Member;

// Jane Doe, senator of Texas, 1 Main St, Austin TX 78701, phone 1234, DC ZIP 4321.
AddressFields Senator() { return Member("Jane", "Doe", "TX", 'S', 'R', 0); }

// Goes through an encoded record because the builder reads the record, not the plain fields. The
// block is new at each call, so leftovers of an earlier build can't show here;
// ABuildLeavesNothingOfThePreviousRecord covers that with one block used again.
Lines Build(const AddressFields& fields, uint16_t kind, const MemberExtras* extras = nullptr) {
  AddressRecord record;
  EncodeAddressRecord(fields, record);
  AddressBlock block;
  BuildAddressBlock(record, extras, kind, block);
  return block.Lines;
}

// One change to the plain senator and the lines it must give. A null Change leaves the senator as
// she is.
struct BlockCase {
  const char* What;
  std::function<void(AddressFields&)> Change;
  uint16_t Kind;
  ::Lines Lines;
};

TEST(AddressBlock, LayoutsAndTheirEdgeCases) {
  // Lines a layout doesn't use are given as empty strings, because the whole array is compared:
  // text left in a line past the last one used fails the case too.
  const BlockCase cases[] = {
      {"home address, no comma", nullptr, 1, {"Senator Jane Doe", "1 Main St", "Austin, TX 78701", "", ""}},
      {"street with two commas",
       [](AddressFields& f) { f.Street = "12 Oak St, Apt 4, Rear"; },
       1,
       {"Senator Jane Doe", "12 Oak St", "Apt 4", "Rear", "Austin, TX 78701"}},
      {"a third comma stays in line 4",
       [](AddressFields& f) { f.Street = "1 A, B, C, D"; },
       1,
       {"Senator Jane Doe", "1 A", "B", "C, D", "Austin, TX 78701"}},
      {"comma without a blank loses the next byte",
       [](AddressFields& f) { f.Street = "A,B"; },
       1,
       {"Senator Jane Doe", "A", "", "Austin, TX 78701", ""}},
      {"street ending in a comma",
       [](AddressFields& f) { f.Street = "12 Oak St,"; },
       1,
       {"Senator Jane Doe", "12 Oak St", "", "Austin, TX 78701", ""}},
      {"second part ending in a comma",
       [](AddressFields& f) { f.Street = "12 Oak St, Apt 4,"; },
       1,
       {"Senator Jane Doe", "12 Oak St", "Apt 4", "", "Austin, TX 78701"}},
      {"empty street",
       [](AddressFields& f) { f.Street = ""; },
       1,
       {"Senator Jane Doe", "", "Austin, TX 78701", "", ""}},
      {"washington, senator",
       nullptr,
       2,
       {"Senator Jane Doe", "Dirksen Senate Office Building", "Washington, D.C. 20510-4321", "", ""}},
      {"washington, house",
       [](AddressFields& f) { f.Job = 'H'; },
       2,
       {"Representative Jane Doe", "Longworth House Office Building", "Washington, D.C. 20515-4321", "", ""}},
      {"washington without ZIP extension",
       [](AddressFields& f) { f.DcZipExt = ""; },
       2,
       {"Senator Jane Doe", "Dirksen Senate Office Building", "Washington, D.C. 20510", "", ""}},
      {"phone of a senator, no fax", nullptr, 3, {"Senator Jane Doe", "DC Phone: 202-224-1234", "DC Fax: ", "", ""}},
      {"phone and fax of a representative",
       [](AddressFields& f) { f.Job = 'H', f.FaxExt = "9876"; },
       3,
       {"Representative Jane Doe", "DC Phone: 202-225-1234", "DC Fax: 202-225-9876", "", ""}},
      {"no phone",
       [](AddressFields& f) { f.PhoneExt = ""; },
       3,
       {"Senator Jane Doe", "DC Phone: ", "DC Fax: ", "", ""}},
      {"district 5",
       [](AddressFields& f) { f.District = 5; },
       4,
       {"Senator Jane Doe", "   State: TX", "District: 5", "", ""}},
      {"district 12",
       [](AddressFields& f) { f.District = 12; },
       4,
       {"Senator Jane Doe", "   State: TX", "District: 12", "", ""}},
      {"district 0", nullptr, 4, {"Senator Jane Doe", "   State: TX", "District: 0", "", ""}},
      {"district 255",
       [](AddressFields& f) { f.District = 255; },
       4,
       {"Senator Jane Doe", "   State: TX", "District: 255", "", ""}},
      {"job neither S nor H is the House",
       [](AddressFields& f) { f.Job = 'X'; },
       2,
       {"Representative Jane Doe", "Longworth House Office Building", "Washington, D.C. 20515-4321", "", ""}},
      {"job neither S nor H, phone",
       [](AddressFields& f) { f.Job = 's'; },
       3,
       {"Representative Jane Doe", "DC Phone: 202-225-1234", "DC Fax: ", "", ""}},
      {"kind 0: the name line only", nullptr, 0, {"Senator Jane Doe", "", "", "", ""}},
      {"kind 5: the name line only", nullptr, 5, {"Senator Jane Doe", "", "", "", ""}},
  };
  for (const BlockCase& c : cases) {
    // Each case gets its own copy, so a change such as District = 255 doesn't reach the next case.
    AddressFields f = Senator();
    // A std::function made from nullptr tests false, and calling it would throw
    // std::bad_function_call, hence the test before the call.
    if (c.Change) c.Change(f);
    EXPECT_EQ(Build(f, c.Kind), c.Lines) << c.What;
  }
}

// A senator's fax is on 202-228, whatever the database holds besides.
TEST(AddressBlock, FaxNumbersAreOnTheirChambersExchange) {
  // The two extensions differ, 3841 and 0026, so a line that took the wrong one of them would
  // show.
  struct Case {
    const char* What;
    uint8_t Job;
    std::string Phone, Fax;
    ::Lines Lines;
  };
  // The exchange follows the job: with 'S' the phone is on 224 and the fax on 228, with anything
  // else both are on 225. The last case shows that the fax doesn't depend on a phone being there.
  const Case cases[] = {
      {"a senator",
       'S',
       "3841",
       "0026",
       {"Senator Adam Schiff", "DC Phone: 202-224-3841", "DC Fax: 202-228-0026", "", ""}},
      {"a representative",
       'H',
       "3841",
       "0026",
       {"Representative Adam Schiff", "DC Phone: 202-225-3841", "DC Fax: 202-225-0026", "", ""}},
      {"job neither S nor H",
       'X',
       "3841",
       "0026",
       {"Representative Adam Schiff", "DC Phone: 202-225-3841", "DC Fax: 202-225-0026", "", ""}},
      {"a senator's fax without a phone",
       'S',
       "",
       "0026",
       {"Senator Adam Schiff", "DC Phone: ", "DC Fax: 202-228-0026", "", ""}},
  };
  for (const Case& c : cases) {
    AddressFields f = Member("Adam", "Schiff", "CA", c.Job, 'D');
    f.PhoneExt = c.Phone;
    f.FaxExt = c.Fax;
    EXPECT_EQ(Build(f, 3), c.Lines) << c.What;
    AddressRecord record;
    EncodeAddressRecord(f, record);
    // FaxNumber is also called by itself, and its result must be what the block prints after the
    // label, so that the two can't drift apart.
    EXPECT_EQ("DC Fax: " + FaxNumber(record), c.Lines[2]) << c.What;
  }
}

// Extras with a surname and perhaps a middle name; the other values stay empty, which means the
// record's own value stands.
MemberExtras WholeSurname(std::string last, std::string middle = "") {
  MemberExtras x;
  x.LastName = std::move(last);
  x.MiddleName = std::move(middle);
  return x;
}

// Like BlockCase, but with extras. Fields makes the whole member instead of changing the senator,
// because these cases need different names, states and chambers.
struct ExtrasCase {
  const char* What;
  std::function<AddressFields()> Fields;
  MemberExtras Extras;
  uint16_t Kind;
  ::Lines Lines;
};

// Each value of the extras has its own place: the surname in the name line, the office in layout
// 2, the mail state and ZIP+4 in layout 1. The cases check both that a value appears there and
// that it stays out of the other layouts.
TEST(AddressBlock, TheExtrasGoWhereTheRecordFallsShort) {
  MemberExtras hart;
  hart.DcOffice = "522 Hart Senate Office Building";
  MemberExtras rayburn;
  rayburn.DcOffice = "2312 Rayburn House Office Building";
  MemberExtras plus_four;
  plus_four.ZipExt = "6789";
  // No district office to mail: the Washington office is the address.
  MemberExtras washington;
  // The mail state is kept apart from the member's state. With Miller the address line reads
  // "Washington, DC 20515-1234" while the state layout still reads OH.
  washington.MailState = "DC";
  washington.ZipExt = "1234";
  MemberExtras nickname;
  nickname.OtherFirstName = "David";
  // Has nearly all values set at once, for the phone layout: a value that leaked into its lines
  // would be seen.
  MemberExtras everything = WholeSurname("Murkowski Smith");
  everything.OtherFirstName = "Elizabeth";
  everything.DcOffice = hart.DcOffice;
  everything.MailState = "DC";
  everything.ZipExt = "6789";
  // The middle name of the extras counts only together with their surname, so this one must change
  // nothing.
  MemberExtras middle_alone;
  middle_alone.MiddleName = "Q.";
  // A function rather than a value, since the cases call it to get new fields each time. The
  // record's middle name "A." shows whether the name line came from the record or from the extras:
  // a surname in the extras drops it.
  const auto murkowski = [] {
    AddressFields f = Member("Lisa", "Murkowski", "AK", 'S', 'R');
    f.MiddleName = "A.";
    return f;
  };
  // The street, city and ZIP are already those of the Washington office, so the record lacks only
  // the right mail state and the ZIP+4.
  const auto miller = [] {
    AddressFields f = Member("Max", "Miller", "OH", 'H', 'R', 7);
    f.Street = "143 Cannon House Office Building";
    f.City = "Washington";
    f.Zip = "20515";
    return f;
  };
  const ExtrasCase cases[] = {
      {"the whole surname in the name line",
       BluntRochester,
       WholeSurname("Blunt Rochester"),
       1,
       {"Senator Lisa Blunt Rochester", "1105 N Market St", "Suite 200", "Wilmington, DE 19801", ""}},
      {"the whole surname with its own middle name",
       [] {
         // The record has one surname as the middle name and the other as the last name. The
         // extras' names replace both, otherwise "Hern\xa0ndez" would stand twice or "Rivera"
         // would stay. The escape ends at the n, which is no hex digit.
         AddressFields f = Member("Pablo", "Rivera", "PR", 'H', 'D');
         f.MiddleName = "Hern\xa0ndez";
         return f;
       },
       WholeSurname("Hern\xa0ndez", "Jos\x82"),
       2,
       {"Representative Pablo Jos\x82 Hern\xa0ndez", "U.S. House of Representatives", "Washington, D.C. 20515-4321", "",
        ""}},
      {"an office the data does not know: the chamber, no building guessed",
       murkowski,
       nickname,
       2,
       {"Senator Lisa A. Murkowski", "United States Senate", "Washington, D.C. 20510-4321", "", ""}},
      {"a middle name without a surname is not used",
       BluntRochester,
       middle_alone,
       1,
       {"Senator Lisa Blunt Rochester", "1105 N Market St", "Suite 200", "Wilmington, DE 19801", ""}},
      {"the suffix stays after the whole surname",
       [] {
         // The suffix comes from the record even when the surname comes from the extras, and it
         // follows the longer name.
         AddressFields f = Member("Al", "Roe", "OK", 'H', 'D');
         f.Suffix = "Jr.";
         return f;
       },
       WholeSurname("Roe Smith"),
       4,
       {"Representative Al Roe Smith Jr.", "   State: OK", "District: 0", "", ""}},
      {"the other first name is for the search only",
       [] { return Member("Dave", "McCormick", "PA", 'S', 'R'); },
       nickname,
       1,
       {"Senator Dave McCormick", "1 Main St", "Austin, PA 78701", "", ""}},
      {"the office of a senator",
       murkowski,
       hart,
       2,
       {"Senator Lisa A. Murkowski", "522 Hart Senate Office Building", "Washington, D.C. 20510-4321", "", ""}},
      {"the office of a representative, no ZIP extension",
       [] {
         // With no extension the line ends at 20515: the hyphen is left out together with the
         // digits.
         AddressFields f = Member("Al", "Roe", "OK", 'H', 'D');
         f.DcZipExt = "";
         return f;
       },
       rayburn,
       2,
       {"Representative Al Roe", "2312 Rayburn House Office Building", "Washington, D.C. 20515", "", ""}},
      {"the office is not part of the home address",
       murkowski,
       hart,
       1,
       {"Senator Lisa A. Murkowski", "1 Main St", "Austin, AK 78701", "", ""}},
      {"ZIP+4 of the home address",
       [] { return Member("Al", "Roe", "OK", 'H', 'D'); },
       plus_four,
       1,
       {"Representative Al Roe", "1 Main St", "Austin, OK 78701-6789", "", ""}},
      {"ZIP+4 without a ZIP is left out",
       [] {
         // The extension has no ZIP to follow, so "-6789" must not appear by itself. The blank
         // after the state stays, which is why the expected line ends in one.
         AddressFields f = Member("Al", "Roe", "OK", 'H', 'D');
         f.Zip = "";
         return f;
       },
       plus_four,
       1,
       {"Representative Al Roe", "1 Main St", "Austin, OK ", "", ""}},
      {"the Washington office as the address",
       miller,
       washington,
       1,
       {"Representative Max Miller", "143 Cannon House Office Building", "Washington, DC 20515-1234", "", ""}},
      {"the member's own state in the state layout",
       miller,
       washington,
       4,
       {"Representative Max Miller", "   State: OH", "District: 7", "", ""}},
      {"the phone layout takes only the name from the extras",
       murkowski,
       everything,
       3,
       {"Senator Lisa Murkowski Smith", "DC Phone: 202-224-1234", "DC Fax: ", "", ""}},
  };
  for (const ExtrasCase& c : cases) EXPECT_EQ(Build(c.Fields(), c.Kind, &c.Extras), c.Lines) << c.What;
}

// Extras with every value empty are no extras at all.
// Empty extras leave every line as the record gives it, but for the office
// the data does not know: there the chamber stands, not a guessed building.
TEST(AddressBlock, EmptyExtrasChangeNoLayoutButTheUnknownOffice) {
  // The fax extension makes the fax line of layout 3 more than a bare label, so a change there
  // would be noticed.
  AddressFields f = BluntRochester();
  f.FaxExt = "0026";
  const MemberExtras empty;
  // Layouts 0 and 5 lie just outside the four real ones and are compared too.
  for (uint16_t kind = 0; kind <= 5; ++kind) {
    // What is expected comes from a build with null extras, so the test states a relation between
    // two builds and not the text itself.
    Lines expected = Build(f, kind);
    // Null extras and empty extras part here. Without extras the record's chamber picks a named
    // building; with extras that hold no office, the chamber's name stands in its place.
    if (kind == 2) expected[1] = "United States Senate";
    EXPECT_EQ(Build(f, kind, &empty), expected) << "kind " << kind;
  }
}

// An absent middle name or suffix takes its blank with it, but the blanks around the first name
// are fixed. With no first name the title's blank and the one before "Doe" meet, which gives the
// two blanks in "Senator  Doe".
TEST(AddressBlock, NameLineTakesMiddleNameAndSuffixOnlyWhenThere) {
  struct Case {
    std::string First, Middle, Last, Suffix;
    uint8_t Job;
    std::string Line;
  };
  const Case cases[] = {
      {"Jane", "", "Doe", "", 'S', "Senator Jane Doe"},
      {"John", "Q.", "Public", "Jr.", 'H', "Representative John Q. Public Jr."},
      {"John", "", "Public", "III", 'H', "Representative John Public III"},
      {"John", "Q.", "Public", "", 'X', "Representative John Q. Public"},
      // The blanks before first and last name stay even when they are empty.
      {"", "", "Doe", "", 'S', "Senator  Doe"},
      {"Jane", "", "", "", 'S', "Senator Jane "},
  };
  for (const Case& c : cases) {
    AddressFields f = Senator();
    f.FirstName = c.First;
    f.MiddleName = c.Middle;
    f.LastName = c.Last;
    f.Suffix = c.Suffix;
    f.Job = c.Job;
    AddressRecord record;
    EncodeAddressRecord(f, record);
    // NameLine is called directly with null extras, so the names come from the record and no
    // layout takes part.
    EXPECT_EQ(NameLine(record, nullptr), c.Line);
  }
}

// One block is filled three times, each time with fewer lines in use, because callers may keep a
// block from one record to the next.
TEST(AddressBlock, ABuildLeavesNothingOfThePreviousRecord) {
  AddressFields first = Senator();
  first.Street = "12 Oak St, Apt 4, Rear";
  AddressRecord record;
  EncodeAddressRecord(first, record);
  AddressBlock block;
  BuildAddressBlock(record, nullptr, 1, block);
  // Makes sure that the first build reached the last line; otherwise the checks below would find
  // it empty for the wrong reason.
  ASSERT_EQ(block.Lines[4], "Austin, TX 78701");

  AddressFields second = Member("Al", "Roe", "OK", 'H', 'D', 2);
  EncodeAddressRecord(second, record);
  BuildAddressBlock(record, nullptr, 2, block);
  EXPECT_EQ(block.Lines,
            (Lines{"Representative Al Roe", "Longworth House Office Building", "Washington, D.C. 20515-4321", "", ""}));
  // A number with no layout still has to empty the lines of the build before it, leaving the name.
  BuildAddressBlock(record, nullptr, 7, block);
  EXPECT_EQ(block.Lines, (Lines{"Representative Al Roe", "", "", "", ""}));
}

// The search run's window: columns 1 to 60, rows 15 to 24; interior rows
// 16 to 23, columns 2 to 59.
class ShowBlockTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order of declaration, so the backend outlives the Crt that is
  // set up on it.
  ui::MemoryBackend Backend;
  ui::Crt Crt;
  ui::Window Window;
  AddressRecord Record;
  AddressBlock Block;

  void SetUp() override {
    ui::InitCrt(Crt, Backend);
    // The window's colour and the frame's differ, 0x0F and 0x0E, and the colour checks below rely
    // on 0x0F inside.
    ASSERT_TRUE(
        ui::MakeWindow(Window, ui::Rect{1, 15, 60, 24},
                       {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02, .Header = " DataBase Info "}));
    ASSERT_TRUE(ui::DisplayWindow(Crt, Window));
  }
  // Fills the fixture's own record and block, so a test can compare the stored lines with what
  // reached the screen.
  void Show(const AddressFields& fields, uint16_t kind, const MemberExtras* extras = nullptr) {
    EncodeAddressRecord(fields, Record);
    ShowAddressBlock(Crt, Record, extras, kind, Block);
  }
  // Interior row r from interior column 1, trailing blanks dropped.
  std::string Row(int r) const {
    // Row 15 is the frame's top, so interior row 1 is screen row 16. Index 0 of the row's text is
    // column 1, the frame, and the 58 characters from index 1 are columns 2 to 59.
    std::string row = Crt.Screen.RowText(15 + r).substr(1, 58);
    // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole row is erased
    // and the result is empty.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
};

TEST_F(ShowBlockTest, LinesGoToTheirRowsFromColumnTwo) {
  struct Case {
    uint16_t Kind;
    std::array<std::string, 6> Rows;
  };
  // Layouts 3 and 4 leave row 2 blank and put their second and third lines in rows 3 and 4. Each
  // line starts one column in, so "   State: TX" shows with four blanks, and "DC Fax: " loses its
  // last blank in Row.
  const Case cases[] = {
      {1, {" Senator Jane Doe", " 12 Oak St", " Apt 4", " Rear", " Austin, TX 78701", ""}},
      {2, {" Senator Jane Doe", " Dirksen Senate Office Building", " Washington, D.C. 20510-4321", "", "", ""}},
      {3, {" Senator Jane Doe", "", " DC Phone: 202-224-1234", " DC Fax:", "", ""}},
      {4, {" Senator Jane Doe", "", "    State: TX", " District: 0", "", ""}},
  };
  AddressFields f = Senator();
  f.Street = "12 Oak St, Apt 4, Rear";
  for (const Case& c : cases) {
    // Layout 1 fills five rows and the others fewer; clearing first makes sure that the rows read
    // belong to the layout just shown.
    ui::ClearWindow(Crt);
    Show(f, c.Kind);
    for (int r = 1; r <= 6; ++r)
      EXPECT_EQ(Row(r), c.Rows[static_cast<size_t>(r - 1)]) << "kind " << c.Kind << " row " << r;
    // Rows 7 and 8 are the last two of the interior, and no layout reaches them.
    EXPECT_EQ(Row(7), "");
    EXPECT_EQ(Row(8), "");
  }
}

// The extras must reach the screen as well as the stored block, so the office is looked for in
// both places.
TEST_F(ShowBlockTest, TheShownBlockIsTheBlockOfTheExtras) {
  MemberExtras x = WholeSurname("Blunt Rochester");
  x.DcOffice = "1 Russell Senate Office Building";
  Show(BluntRochester(), 2, &x);
  EXPECT_EQ(Row(1), " Senator Lisa Blunt Rochester");
  EXPECT_EQ(Row(2), " 1 Russell Senate Office Building");
  EXPECT_EQ(Row(3), " Washington, D.C. 20510");
  EXPECT_EQ(Block.Lines[1], "1 Russell Senate Office Building");
}

TEST_F(ShowBlockTest, ShownCopyStopsAtTheInteriorEdgeAndKeepsTheColours) {
  AddressFields f = Senator();
  // Longer than the room on screen: text starts in column 3 and the interior ends at column 59,
  // which leaves 57 of the 70 characters.
  f.Street = std::string(70, 'x');
  // The text writes keep what is there: a mark in the colours shows it.
  ui::ChangeAttribute(Crt, 3, 17, 3, 0x1E);
  Show(f, 1);
  EXPECT_EQ(Block.Lines[1], std::string(70, 'x'));  // the stored line is whole
  // Index 2 is column 3, where the text starts, and 57 characters take it to column 59.
  EXPECT_EQ(Crt.Screen.RowText(17).substr(2, 57), std::string(57, 'x'));
  EXPECT_EQ(Crt.Screen.At(60, 17).Ch, 0xB3);  // the frame is untouched
  EXPECT_EQ(Crt.Screen.At(61, 17).Ch, ' ');
  EXPECT_EQ(Crt.Screen.At(3, 17).Attr, 0x1E);
  // The mark covers three cells, columns 3 to 5, so column 6 is the first that has the window's
  // own colour.
  EXPECT_EQ(Crt.Screen.At(6, 17).Attr, 0x0F);
  EXPECT_EQ(Crt.Screen.At(3, 16).Attr, 0x0F);
}

TEST_F(ShowBlockTest, ControlBytesOfARecordReachTheScreenAsTheyAre) {
  AddressFields f = Senator();
  // Byte 0x1B is the escape character. It must be stored as a cell like any other and not be
  // dropped, replaced or acted on.
  f.FirstName = "J\x01\x1b";
  Show(f, 1);
  EXPECT_EQ(Row(1), std::string(" Senator J\x01\x1b Doe"));
}

}  // namespace
