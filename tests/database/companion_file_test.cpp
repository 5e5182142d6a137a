// PASEXT.DAT: found beside the PASMEN.DAT it belongs to, its entry given to
// each record the search reads, and the data's age told when its Congress
// has ended.
#include "database/companion_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/database_in_memory.h"
#include "database/search_run.h"

namespace {

using testing_support::Member;
using ui::kKeyEnter;
using ui::kKeyEsc;

constexpr ui::KeyCode kNext = kKeyEnter;

MemberExtras Extras(std::string last, std::string other_first = "", std::string office = "") {
  MemberExtras e;
  e.LastName = std::move(last);
  e.OtherFirstName = std::move(other_first);
  e.DcOffice = std::move(office);
  return e;
}

TEST(CompanionFile, OrdinalsAndTheEndOfACongress) {
  struct Case {
    int N;
    const char* Ordinal;
  };
  for (const Case& c : {Case{1, "1st"},
                        {2, "2nd"},
                        {3, "3rd"},
                        {4, "4th"},
                        {11, "11th"},
                        {12, "12th"},
                        {13, "13th"},
                        {21, "21st"},
                        {100, "100th"},
                        {101, "101st"},
                        {102, "102nd"},
                        {103, "103rd"},
                        {111, "111th"},
                        {112, "112th"},
                        {113, "113th"},
                        {119, "119th"},
                        {121, "121st"},
                        {122, "122nd"},
                        {211, "211th"}})
    EXPECT_EQ(OrdinalNumber(c.N), c.Ordinal);
  EXPECT_EQ(CongressEndYear(1), 1791);
  EXPECT_EQ(CongressEndYear(119), 2027);
  // The Congress ends on January 3 of its end year.
  EXPECT_FALSE(CongressEnded(119, 2026, 12, 31));
  EXPECT_FALSE(CongressEnded(119, 2027, 1, 2));
  EXPECT_TRUE(CongressEnded(119, 2027, 1, 3));
  EXPECT_TRUE(CongressEnded(119, 2027, 2, 1));
  EXPECT_TRUE(CongressEnded(100, 2026, 6, 15));
  EXPECT_FALSE(CongressEnded(0, 2026, 6, 15)) << "not known";
  EXPECT_EQ(DataAgeMessage(119), "Data of the 119th Congress, which ended on January 3, 2027 - see man inkpost.");
  // Every Congress the builder takes fits the message line with the cursor after it.
  for (int n = 1; n <= 999; ++n) EXPECT_LE(DataAgeMessage(static_cast<uint16_t>(n)).size(), 78u) << n;
}

TEST(CompanionFile, EntriesKeepTheirValuesAndLengthBytesPastAFieldReadOnlyTheField) {
  MemberExtras e;
  e.LastName = std::string(30, 'L');
  e.MiddleName = "Mid";
  e.OtherFirstName = "David";
  e.DcOffice = "522 Hart Senate Office Building";
  e.MailState = "DC";
  e.ZipExt = "6665";
  uint8_t entry[kExtrasRecordSize];
  EncodeExtrasEntry(e, entry);
  MemberExtras back = DecodeExtrasEntry(entry);
  EXPECT_EQ(back.LastName, e.LastName);
  EXPECT_EQ(back.MiddleName, "Mid");
  EXPECT_EQ(back.OtherFirstName, "David");
  EXPECT_EQ(back.DcOffice, e.DcOffice);
  EXPECT_EQ(back.MailState, "DC");
  EXPECT_EQ(back.ZipExt, "6665");
  for (const RecordField f : {extras_field::LastName, extras_field::MiddleName, extras_field::OtherFirstName,
                              extras_field::DcOffice, extras_field::MailState, extras_field::ZipExt})
    entry[f.Offset] = 0xFF;
  back = DecodeExtrasEntry(entry);
  EXPECT_EQ(back.LastName.size(), 30u);
  EXPECT_EQ(back.MiddleName, std::string("Mid", 3) + std::string(17, '\0'));
  EXPECT_EQ(back.DcOffice.size(), 60u);
  EXPECT_EQ(back.MailState, "DC");
  EXPECT_EQ(back.ZipExt, "6665");
  // The last field ends inside the entry.
  EXPECT_LE(extras_field::ZipExt.Offset + 1 + extras_field::ZipExt.Capacity, kExtrasRecordSize);
}

class CompanionSearchTest : public ::testing::Test, public DatabaseInMemory {
 protected:
  void SetUp() override {
    WriteMembers({Member("Lisa", "Rochester", "DE", 'H', 'D'), Member("Dave", "McCormick", "PA", 'S', 'R'),
                  Member("Ted", "Cruz", "TX", 'S', 'R')});
    WriteCommittees({{"Senate Committee on Finance", 'S'}});
    ASSERT_TRUE(SetUpDatabase());
    Letter.LetterFileName = Dir + "letter.txt";
  }
  void WriteCompanion(uint16_t congress = 119, const std::string& as_of = "2026-06-15") {
    testing_support::WriteCompanionFile(
        Dir + "PASMEN.DAT", {Extras("Blunt Rochester"), Extras("", "David", "1 Russell Courtyard")}, congress, as_of);
  }
  // The search viewing each match; the last name of the entry given with
  // the record shown at each wait ("-" for none).
  std::vector<std::string> ExtrasAtWaits(std::initializer_list<ui::KeyCode> keys) {
    Backend.Script(keys);
    std::vector<std::string> seen;
    Crt.KeySource = [&](ui::Crt& c) {
      seen.push_back(Db.Extras == nullptr ? "-" : Db.Extras->LastName + "/" + Db.Extras->OtherFirstName);
      return ui::ReadKeyFromBackend(c);
    };
    SearchCommand(Crt, Shell, Letter, Db);
    Crt.KeySource = nullptr;
    return seen;
  }
};

TEST_F(CompanionSearchTest, EachRecordReadGetsItsEntry) {
  WriteCompanion();
  EXPECT_EQ(ExtrasAtWaits({kNext, kNext, kNext, kKeyEsc}),
            (std::vector<std::string>{"Blunt Rochester/", "/David", "/", "Blunt Rochester/"}));
  ASSERT_TRUE(Db.Companion.Loaded);
  EXPECT_EQ(Db.Companion.Congress, 119);
  EXPECT_EQ(Db.Companion.AsOf, "2026-06-15");
  EXPECT_EQ(Db.Companion.Entries.size(), 3u);
  EXPECT_EQ(Db.Companion.Entries[1].DcOffice, "1 Russell Courtyard");
}

TEST_F(CompanionSearchTest, WithoutACompanionThereAreNoExtras) {
  EXPECT_EQ(ExtrasAtWaits({kNext, kKeyEsc}), (std::vector<std::string>{"-", "-"}));
  EXPECT_FALSE(Db.Companion.Loaded);
  EXPECT_TRUE(Db.Companion.Entries.empty());
  EXPECT_TRUE(TimedMessages().empty());
}

TEST_F(CompanionSearchTest, TheCompanionIsTheOneBesideThePasmenFound) {
  // A PASMEN.DAT in the program's directory, and its companion; the one
  // in the current directory (found first) has none.
  testing_support::TempDir program{"inkpost-program"};
  testing_support::WriteMemberFile(
      program / "PASMEN.DAT", {Member("Lisa", "Rochester", "DE", 'H', 'D'), Member("Dave", "McCormick", "PA", 'S', 'R'),
                               Member("Ted", "Cruz", "TX", 'S', 'R')});
  testing_support::WriteCompanionFile(program / "PASMEN.DAT", {Extras("Blunt Rochester")});
  Db.ProgramDirectory = program.Path();
  EXPECT_EQ(ExtrasAtWaits({kKeyEsc}), (std::vector<std::string>{"-"}));
  EXPECT_FALSE(Db.Companion.Loaded);

  // Without the current directory's PASMEN.DAT, the program's pair is used.
  std::filesystem::remove(Dir + "PASMEN.DAT");
  EXPECT_EQ(ExtrasAtWaits({kKeyEsc}), (std::vector<std::string>{"Blunt Rochester/"}));
  EXPECT_EQ(Db.MemberFilePath, program / "PASMEN.DAT");
  // And the search run that finds no PASMEN.DAT has none.
  std::filesystem::remove(program / "PASMEN.DAT");
  SearchCommand(Crt, Shell, Letter, Db);
  EXPECT_FALSE(Db.Companion.Loaded);
  EXPECT_EQ(Db.Extras, nullptr);
}

TEST_F(CompanionSearchTest, DataOfAnEndedCongressIsToldOnceARunAndTheSearchGoesOn) {
  WriteCompanion(100, "1988-06-01");
  Crt.Screen.At(1, 1) = ui::Cell{'H', 0x0F};
  EXPECT_EQ(ExtrasAtWaits({kKeyEsc}), (std::vector<std::string>{"Blunt Rochester/"}));
  const std::string told = "Data of the 100th Congress, which ended on January 3, 1989 - see man inkpost.";
  EXPECT_EQ(TimedMessages(), (std::vector<std::pair<std::string, int>>{{told, kDataAgeMessageMs}}));
  // The message line shows again what it showed, while the search goes on.
  EXPECT_EQ(RowAtWait(0, 1)[0], 'H');
  EXPECT_EQ(RowAtWait(0, 1).find("Congress"), std::string::npos);

  // Once a program run.
  ExtrasAtWaits({kKeyEsc});
  EXPECT_EQ(TimedMessages().size(), 1u);
}

TEST_F(CompanionSearchTest, TheAgeIsToldFromTheDayTheCongressEnds) {
  struct Case {
    uint16_t Congress;
    ui::CalendarDate Today;
    bool Told;
  };
  for (const Case& c : {Case{119, {2027, 1, 2}, false}, Case{119, {2027, 1, 3}, true}, Case{200, {2026, 6, 15}, false},
                        Case{0, {2100, 1, 1}, false}}) {
    WriteCompanion(c.Congress);
    Db.DataAgeTold = false;
    Backend.SetToday(c.Today);
    const size_t before = TimedMessages().size();
    ExtrasAtWaits({kKeyEsc});
    EXPECT_EQ(TimedMessages().size(), before + (c.Told ? 1 : 0)) << c.Congress << " " << c.Today.Year;
    EXPECT_TRUE(Db.Companion.Loaded);
  }
}

}  // namespace
