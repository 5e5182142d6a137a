// Data files as they may be found on disk: cut short, with length bytes
// past their fields, committee numbers the committee file lacks, next to
// empty, changed while a search reads them, with control bytes in names,
// with a companion of another database or a damaged one.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database/companion_file.h"
#include "database/criteria_screen.h"
#include "database/database_in_memory.h"
#include "database/search_run.h"

namespace {

using testing_support::Member;
using ui::kKeyEnter;
using ui::kKeyEsc;
using ui::kKeyF2;
constexpr ui::KeyCode kCtrlJ = 0x240A;  // leaves the criteria screen

std::string RecordBytes(const AddressFields& fields) {
  AddressRecord r;
  EncodeAddressRecord(fields, r);
  return {reinterpret_cast<const char*>(r.Bytes.data()), r.Bytes.size()};
}

std::string InformationBytes(const std::string& label) {
  AddressRecord r;
  EncodeInformationRecord(label, r);
  return {reinterpret_cast<const char*>(r.Bytes.data()), r.Bytes.size()};
}

// The base DatabaseInMemory makes a fresh temporary directory the current one. A test first writes
// its data files there, then runs SetUpDatabase or a search, and last reads the output file or the
// captured screens.
class DataFileRobustnessTest : public ::testing::Test, public DatabaseInMemory {
 protected:
  void SetUp() override {
    // Committees are numbered from 0 in file order: 0 is Finance, 1 is Rules, and 2 is already
    // outside the file.
    WriteCommittees({{"Senate Committee on Finance", 'S'}, {"House Committee on Rules", 'H'}});
    Letter.LetterFileName = Dir + "letter.txt";
  }
  // Every member placed in the output file at once.
  std::string PlaceAllInFile() {
    Db.PlaceKind = 6;
    Db.InfoKind = 4;
    SearchCommand(Crt, Shell, Letter, Db);
    // A missing output file reads as "", so a run without matches gives the same result whether or
    // not it created the file.
    return Temp.Exists("IPINFO.DAT") ? Temp.Read("IPINFO.DAT") : std::string();
  }
  bool NoMatchesShown() const {
    for (const auto& s : Backend.Sleeps())
      if (s.Screen.RowText(19).substr(3, 20) == "No matches found for") return true;
    return false;
  }
};

TEST_F(DataFileRobustnessTest, MemberFileCutInsideARecordIsReadToItsLastWholeRecord) {
  // Two members and the closing record, the last cut in half: the second
  // member is then the last whole record and stands for the closing one.
  std::string bytes = RecordBytes(Member("Ted", "Cruz", "TX", 'S', 'R')) +
                      RecordBytes(Member("John", "Cornyn", "TX", 'S', 'R')) + InformationBytes("26");
  bytes.resize(2 * kAddressRecordSize + 100);
  Temp.Write("PASMEN.DAT", bytes);
  ASSERT_TRUE(SetUpDatabase());
  EXPECT_EQ(Db.CongressionalChoice, "Congressional Jo");  // bytes 1 and 2 of "John"
  EXPECT_EQ(PlaceAllInFile(), "Senator Ted Cruz\r\n   State: TX\r\nDistrict: 0\r\n\r\n");
}

TEST_F(DataFileRobustnessTest, LengthBytesAboveTheCapacityReadOnlyTheField) {
  // Both names fill their 14 characters exactly. Lengths of 255 and 15 cut back to 14 therefore
  // give the names unchanged, and one byte read too many would show in the output.
  AddressFields f = Member("ABCDEFGHIJKLMN", "OPQRSTUVWXYZab", "TX", 'S', 'R');
  f.MiddleName = "Mid";
  std::string member = RecordBytes(f);
  member[address_field::FirstName.Offset] = '\xFF';
  member[address_field::LastName.Offset] = '\x0F';  // one over its 14
  member[address_field::State.Offset] = '\x03';
  Temp.Write("PASMEN.DAT", member + InformationBytes("26"));
  ASSERT_TRUE(SetUpDatabase());
  // The middle name's length byte (3) follows the first name's field: read
  // past it, it would show as a byte 3 in line 1.
  EXPECT_EQ(PlaceAllInFile(), "Senator ABCDEFGHIJKLMN Mid OPQRSTUVWXYZab\r\n   State: TX\r\nDistrict: 0\r\n\r\n");

  // Criteria of the capped values find him.
  Db.Criteria.FirstName = "abcdefghijklmn";
  Db.Criteria.State = "TX";
  Db.FirstPlacement = true;
  EXPECT_NE(PlaceAllInFile(), "");
}

TEST_F(DataFileRobustnessTest, CommitteeNumbersOutsideTheFileShowNoNameAndMatchOnlyTheirOwn) {
  AddressFields odd = Member("Ann", "Odd", "TX", 'H', 'D');
  // 999 and -300 lie beyond either end of the two-record file. Their slots are far apart, so
  // finding both shows that a search looks past the first slot of a record.
  odd.Committees[0] = 999;
  odd.Committees[21] = -300;
  AddressFields plain = Member("Bob", "Plain", "TX", 'H', 'R');
  plain.Committees[3] = 1;
  WriteMembers({odd, plain});
  ASSERT_TRUE(SetUpDatabase());

  // In the criteria: only the committee inside the file shows its name.
  Db.Criteria.Committees = {999, 1, -300};
  ASSERT_TRUE(ui::DisplayWindow(Crt, Db.CriteriaWindow));
  ShowCommitteeNames(Crt, Shell, Db);
  // Rows 15, 17 and 19 belong to the three committee criteria in turn. A number without a record
  // leaves its row blank and does not keep the next name from being shown.
  EXPECT_EQ(Row(15).substr(1, 78), std::string(78, ' '));
  EXPECT_EQ(Row(17).substr(1, 24), "House Committee on Rules");
  EXPECT_EQ(Row(19).substr(1, 78), std::string(78, ' '));
  ui::EraseTopWindow(Crt);

  // Matching goes by the number itself: 999 finds Ann although the committee file has no name for
  // it. The second case gives -300 before 999, the reverse of their slots in her record, and still
  // finds her. 32767, the largest int16_t, is held by nobody, so the output stays empty.
  struct Case {
    std::array<int16_t, 3> Committees;
    std::string Found;
  } cases[] = {
      {{999, kNoCommittee, kNoCommittee}, "Representative Ann Odd"},
      {{-300, 999, kNoCommittee}, "Representative Ann Odd"},
      {{1, kNoCommittee, kNoCommittee}, "Representative Bob Plain"},
      {{32767, kNoCommittee, kNoCommittee}, ""},
  };
  for (const Case& c : cases) {
    Db.Criteria = SearchCriteria{};
    Db.Criteria.Committees = c.Committees;
    Db.FirstPlacement = true;
    std::filesystem::remove(Dir + "IPINFO.DAT");
    const std::string out = PlaceAllInFile();
    // On empty output find gives npos and substr still gives "", so the case without a match needs
    // no branch.
    EXPECT_EQ(out.substr(0, out.find('\r')), c.Found) << c.Committees[0];
    EXPECT_EQ(out.find("Representative", 1), std::string::npos) << out;
  }
  EXPECT_TRUE(NoMatchesShown());
}

TEST_F(DataFileRobustnessTest, MemberFileOfNoOrOneRecordGivesARunWithoutMatches) {
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Choice;
  } cases[] = {
      {"no record", "", "Congressional xx"},
      {"the closing record only", InformationBytes("27"), "Congressional 27"},
  };
  for (const Case& c : cases) {
    Temp.Write("PASMEN.DAT", c.Bytes);
    // The placeholder tells an untouched text from a rewritten one. Without a record there is no
    // label to read and xx stays; a lone closing record gives 27 and leaves no members to search.
    Db.CongressionalChoice = "Congressional xx";
    ASSERT_TRUE(SetUpDatabase()) << c.Name;
    EXPECT_EQ(Db.CongressionalChoice, c.Choice) << c.Name;
    // The backend keeps the pauses of the case before, so the check is on the difference: each run
    // must add exactly one.
    const size_t sleeps = Backend.Sleeps().size();
    EXPECT_EQ(PlaceAllInFile(), "") << c.Name;
    ASSERT_EQ(Backend.Sleeps().size(), sleeps + 1) << c.Name;
    EXPECT_EQ(Backend.Sleeps().back().Screen.RowText(19).substr(3, 20), "No matches found for") << c.Name;
  }
}

TEST_F(DataFileRobustnessTest, CommitteeFileOfNoRecordsBeepsAndTheScreenGoesOn) {
  WriteCommittees({});
  WriteMembers({Member("Ted", "Cruz", "TX", 'S', 'R')});
  ASSERT_TRUE(SetUpDatabase());
  EXPECT_EQ(Db.CommitteeCount, 0u);

  // F2 and the space bar on a committee field: a beep, no list, the field
  // stays unused; then the first name is typed and the screen is left.
  Db.Entry.Current = kFirstCommitteeField;
  Backend.Script(kKeyF2);
  Backend.ScriptText(" ");
  Backend.Script({ui::kKeyTab, ui::kKeyTab, ui::kKeyTab});  // round to the first name
  Backend.ScriptText("Ted");
  Backend.Script(kCtrlJ);
  EditSearchCriteria(Crt, Shell, Db);
  EXPECT_EQ(Backend.Beeps().size(), 2u);
  for (size_t i = 0; i < Backend.ShownAtWaits().size(); ++i)
    EXPECT_EQ(RowAtWait(i, 2).find("Committees"), std::string::npos) << i;
  EXPECT_EQ(Db.Criteria.CommitteeUsed, (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(Db.Criteria.FirstName, "Ted");
  EXPECT_EQ(Row(15).substr(1, 78), std::string(78, ' '));
  EXPECT_EQ(PlaceAllInFile().substr(0, 16), "Senator Ted Cruz");
}

TEST_F(DataFileRobustnessTest, ACompanionThatIsNotThisDatabasesIsIgnoredWhole) {
  const std::vector<AddressFields> members = {Member("Ted", "Cruz", "TX", 'S', 'R'),
                                              Member("John", "Cornyn", "TX", 'S', 'R')};
  WriteMembers(members);
  const std::string member_bytes = Temp.Read("PASMEN.DAT");
  MemberExtras e;
  e.LastName = "Cruz Whole";
  // Both entries carry the same surname, so a loaded companion also turns John Cornyn into John
  // Cruz Whole, while an ignored one leaves the surnames of the member file.
  const std::string good = testing_support::CompanionBytes(member_bytes, {e, e});
  // Another database of the same size: the check tells it apart.
  testing_support::WriteMemberFile(Dir + "other.DAT", {members[1], members[0]});
  // The same two members in reverse order keep the file size and the member count, so this header
  // differs from the good one in its check alone.
  const std::string other = testing_support::CompanionBytes(Temp.Read("other.DAT"), {e, e});
  testing_support::WriteMemberFile(Dir + "three.DAT", {members[0], members[1], members[0]});
  const std::string three = testing_support::CompanionBytes(Temp.Read("three.DAT"), {e, e, e});
  const auto with = [&](size_t at, char byte) {
    std::string bytes = good;
    bytes[at] = byte;
    return bytes;
  };
  // A companion for two members is exactly three records long, header first. One byte less or more
  // gets it refused, and so does a cut at a record border, so entries are not loaded in part.
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Loaded;
  } cases[] = {
      {"its own", good, true},
      {"another database's", other, false},
      {"of another member count", three, false},
      {"cut short by a byte", good.substr(0, good.size() - 1), false},
      {"cut after the header", good.substr(0, kExtrasRecordSize), false},
      {"with a byte more", good + "x", false},
      {"empty", "", false},
      {"with another magic", with(extras_header::Magic, 'X'), false},
      {"of another version", with(extras_header::Version, 2), false},
      {"of another record size", with(extras_header::RecordSize, 0x40), false},
      {"with a member count of its own", with(extras_header::Members + 3, 1), false},
      {"with another check", with(extras_header::Check + 7, 0), false},
  };
  // SetUpDatabase is not called here: the search itself reads PASEXT.DAT, anew on each run, so
  // rewriting the file between runs is enough to change the outcome.
  for (const Case& c : cases) {
    Temp.Write("PASEXT.DAT", c.Bytes);
    Db.FirstPlacement = true;
    std::filesystem::remove(Dir + "IPINFO.DAT");
    // Ignored, the search goes as without a companion.
    const std::string surnames[2] = {c.Loaded ? "Cruz Whole" : "Cruz", c.Loaded ? "Cruz Whole" : "Cornyn"};
    EXPECT_EQ(PlaceAllInFile(), "Senator Ted " + surnames[0] + "\r\n   State: TX\r\nDistrict: 0\r\n\r\nSenator John " +
                                    surnames[1] + "\r\n   State: TX\r\nDistrict: 0\r\n\r\n")
        << c.Name;
    EXPECT_EQ(Db.Companion.Loaded, c.Loaded) << c.Name;
    // A refusal also drops the entries that the first case loaded. The ASSERT guards the access to
    // entry 1 below.
    ASSERT_EQ(Db.Companion.Entries.size(), c.Loaded ? 2u : 0u) << c.Name;
    if (c.Loaded) {
      EXPECT_EQ(Db.Companion.Entries[1].LastName, "Cruz Whole");
    }
  }
}

TEST_F(DataFileRobustnessTest, CompanionLengthBytesAboveTheCapacityReadOnlyTheField) {
  WriteMembers({Member("Ted", "Cruz", "TX", 'S', 'R')});
  MemberExtras e;
  e.ZipExt = "1234";
  std::string bytes = testing_support::CompanionBytes(Temp.Read("PASMEN.DAT"), {e}, 119, "2026-06-15");
  const size_t entry = kExtrasRecordSize;
  // The check in the header covers the bytes of PASMEN.DAT, not those of the companion. Changing
  // length bytes here therefore does not get the companion refused, and the reading of its fields
  // is reached.
  for (const RecordField f : {extras_field::LastName, extras_field::MiddleName, extras_field::OtherFirstName,
                              extras_field::DcOffice, extras_field::MailState, extras_field::ZipExt})
    bytes[entry + f.Offset] = '\xFF';
  bytes[extras_header::AsOf.Offset] = '\xFF';
  Temp.Write("PASEXT.DAT", bytes);
  ASSERT_TRUE(SetUpDatabase());
  EXPECT_NE(PlaceAllInFile(), "");
  ASSERT_TRUE(Db.Companion.Loaded);
  const MemberExtras& got = Db.Companion.Entries[0];
  // A length of 255 comes down to the capacity even for fields left empty, which then read at full
  // width. ZipExt and AsOf were filled completely and keep their text.
  EXPECT_EQ(got.LastName.size(), extras_field::LastName.Capacity);
  EXPECT_EQ(got.MiddleName.size(), extras_field::MiddleName.Capacity);
  EXPECT_EQ(got.OtherFirstName.size(), extras_field::OtherFirstName.Capacity);
  EXPECT_EQ(got.DcOffice.size(), extras_field::DcOffice.Capacity);
  EXPECT_EQ(got.MailState.size(), 2u);
  EXPECT_EQ(got.ZipExt, "1234");
  EXPECT_EQ(Db.Companion.AsOf, "2026-06-15");
}

// Many members, so the reader's buffer holds only the first part of them.
class ChangedWhileSearchingTest : public DataFileRobustnessTest {
 protected:
  static constexpr int kMembers = 2500;
  // Members 0 and 2490 (2500 - 10) are the two matches. The first stops the search at the start of
  // the file; the second lies beyond what is buffered by then, so reaching it takes another read
  // from disk.
  void SetUp() override {
    DataFileRobustnessTest::SetUp();
    std::vector<AddressFields> members;
    for (int i = 0; i < kMembers; ++i)
      members.push_back(Member("M" + std::to_string(i), i == 0 || i == kMembers - 10 ? "Wanted" : "Other", "TX", 'H',
                               'D', static_cast<uint8_t>(i % 50)));
    WriteMembers(members);
    ASSERT_TRUE(SetUpDatabase());
    Db.Criteria.LastName = "wanted";
  }
  // Runs the search with action done at the first wait of the result list.
  void SearchChanging(std::initializer_list<ui::KeyCode> keys, const std::function<void()>& action) {
    Backend.Script(keys);
    bool done = false;
    // The hook runs at each wait for a key. At the first one the first match is on the screen and
    // the file is open, so the action changes the file in mid-search. The keys themselves still
    // come from the script.
    Crt.KeySource = [&](ui::Crt& c) {
      if (!done) action();
      done = true;
      return ui::ReadKeyFromBackend(c);
    };
    SearchCommand(Crt, Shell, Letter, Db);
    // The hook refers to done and action, which do not outlive this call, so it must not stay
    // installed.
    Crt.KeySource = nullptr;
  }
};

TEST_F(ChangedWhileSearchingTest, TruncatedFileEndsTheRunAtTheCut) {
  // Ten records remain, so the reader meets the cut on its way to member 2490. The run then ends
  // by itself, without asking for a second key.
  SearchChanging({kNext}, [&] { std::filesystem::resize_file(Dir + "PASMEN.DAT", 10 * kAddressRecordSize); });
  EXPECT_EQ(NamesShown(), (std::vector<std::string>{"Representative M0 Wanted"}));
  EXPECT_EQ(Backend.ScriptLeft(), 0u);
  EXPECT_EQ(Row(15).find("DataBase Info"), std::string::npos);
  EXPECT_FALSE(NoMatchesShown());
  // The program goes on: the next run reads the file as it is now, its
  // last record taken for the closing one.
  EXPECT_EQ(PlaceAllInFile(), "Representative M0 Wanted\r\n   State: TX\r\nDistrict: 0\r\n\r\n");
}

TEST_F(ChangedWhileSearchingTest, FileRenamedOverGoesOnWithTheFileOpened) {
  SearchChanging({kNext, kNext, kKeyEsc}, [&] {
    testing_support::WriteMemberFile(Dir + "new.DAT", {Member("New", "Wanted", "TX", 'S', 'D')});
    // On POSIX a rename moves the name to the new file, while the old contents stay readable
    // through the descriptor already open.
    ASSERT_EQ(std::rename((Dir + "new.DAT").c_str(), (Dir + "PASMEN.DAT").c_str()), 0);
  });
  // Next goes from member 0 to 2490 and round to 0 again, although the name now leads to a file of
  // one member. The following run opens by name and finds that one.
  EXPECT_EQ(NamesShown(), (std::vector<std::string>{"Representative M0 Wanted", "Representative M2490 Wanted",
                                                    "Representative M0 Wanted"}));
  EXPECT_EQ(PlaceAllInFile(), "Senator New Wanted\r\n   State: TX\r\nDistrict: 0\r\n\r\n");
}

TEST_F(DataFileRobustnessTest, ControlBytesInNamesReachTheScreenAsTheyAre) {
  const std::string odd = std::string("A\x01\x07\t\n\r\x1b\x1f", 8) + "Z";
  WriteMembers({Member(odd, "Cruz", "TX", 'S', 'R')});
  // The length 6 keeps the zero byte, at which a plain literal would end. "ance" stands apart
  // because its first letter would otherwise be taken as one more hex digit of \x1a.
  WriteCommittees({{std::string("Fin\x00\x0e\x1a", 6) + "ance", 'S'}});
  ASSERT_TRUE(SetUpDatabase());

  Backend.Script(kKeyEsc);
  SearchCommand(Crt, Shell, Letter, Db);
  ASSERT_EQ(Backend.ShownAtWaits().size(), 1u);
  // 8 + 9 + 5 = 22 columns: each control byte takes one cell and moves no cursor, so Cruz follows
  // the Z after a single space.
  EXPECT_EQ(RowAtWait(0, 16).substr(2, 8 + odd.size() + 5), "Senator " + odd + " Cruz");

  Db.Criteria.Committees[0] = 0;
  ASSERT_TRUE(ui::DisplayWindow(Crt, Db.CriteriaWindow));
  ShowCommitteeNames(Crt, Shell, Db);
  EXPECT_EQ(Row(15).substr(1, 10), std::string("Fin\x00\x0e\x1a", 6) + "ance");
  ui::EraseTopWindow(Crt);
}

}  // namespace
