// PASEXT.DAT: found beside the PASMEN.DAT it belongs to, its entry given to
// each record the search reads, and the data's age told when its Congress
// has ended.
#include "database/companion_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "database/database_in_memory.h"
#include "database/match.h"
#include "database/search_run.h"

namespace {

using testing_support::Member;
using ui::kKeyEnter;
using ui::kKeyEsc;

// Sets the three values these tests use most; the middle name, mail state and ZIP+4 stay empty
// unless a test sets them.
MemberExtras Extras(std::string last, std::string other_first = "", std::string office = "") {
  MemberExtras e;
  e.LastName = std::move(last);
  e.OtherFirstName = std::move(other_first);
  e.DcOffice = std::move(office);
  return e;
}

// The ending of an ordinal goes by the last two digits first: 11, 12, 13, 111 and 211 take "th",
// while 21, 101 and 121 go by the last digit.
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
  // The end year is 1789 plus twice the number: 1789 + 2 for the first Congress and 1789 + 238 =
  // 2027 for the 119th.
  EXPECT_EQ(CongressEndYear(1), 1791);
  EXPECT_EQ(CongressEndYear(119), 2027);
  // The Congress ends on January 3 of its end year.
  EXPECT_FALSE(CongressEnded(119, 2026, 12, 31));
  EXPECT_FALSE(CongressEnded(119, 2027, 1, 2));
  // The day itself counts as ended; January 2 of the same year does not.
  EXPECT_TRUE(CongressEnded(119, 2027, 1, 3));
  EXPECT_TRUE(CongressEnded(119, 2027, 2, 1));
  EXPECT_TRUE(CongressEnded(100, 2026, 6, 15));
  // Zero means that the Congress is not known. By the formula it would have ended in 1789, so it
  // has to be taken out before the years are compared.
  EXPECT_FALSE(CongressEnded(0, 2026, 6, 15)) << "not known";
  EXPECT_EQ(DataAgeMessage(119), "Data of the 119th Congress, which ended on January 3, 2027 - see man inkpost.");
  // Every Congress the builder takes fits the message line with the cursor after it.
  for (int n = 1; n <= 999; ++n) EXPECT_LE(DataAgeMessage(static_cast<uint16_t>(n)).size(), 78u) << n;
}

// A field is a length byte followed by a fixed number of bytes. The test first reads back what was
// written, then spoils the length bytes and reads again.
TEST(CompanionFile, EntriesKeepTheirValuesAndLengthBytesPastAFieldReadOnlyTheField) {
  MemberExtras e;
  // Fills the last name to its capacity of 30, so the greatest length that fits is tried as well.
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
  // 255 is more than any of these fields holds. Taken at its word, it would carry the read into
  // the fields behind and past the end of the entry.
  for (const RecordField f : {extras_field::LastName, extras_field::MiddleName, extras_field::OtherFirstName,
                              extras_field::DcOffice, extras_field::MailState, extras_field::ZipExt})
    entry[f.Offset] = 0xFF;
  back = DecodeExtrasEntry(entry);
  EXPECT_EQ(back.LastName.size(), 30u);
  // The length is cut to the capacity of 20, so the three letters are followed by the 17 zero
  // bytes that pad the field.
  EXPECT_EQ(back.MiddleName, std::string("Mid", 3) + std::string(17, '\0'));
  EXPECT_EQ(back.DcOffice.size(), 60u);
  // These two values already fill their fields, so cutting the length to the capacity gives them
  // back unchanged.
  EXPECT_EQ(back.MailState, "DC");
  EXPECT_EQ(back.ZipExt, "6665");
  // The last field ends inside the entry.
  EXPECT_LE(extras_field::ZipExt.Offset + 1 + extras_field::ZipExt.Capacity, kExtrasRecordSize);
}

// The values of an entry, for comparing.
std::string Values(const MemberExtras& e) {
  // The bars keep empty values in their places, so the same text in two different fields gives two
  // different strings.
  return e.LastName + "|" + e.MiddleName + "|" + e.OtherFirstName + "|" + e.DcOffice + "|" + e.MailState + "|" +
         e.ZipExt;
}

// Entries decoded one at a time, and the scan's comparison of the names on
// an entry's bytes, give what decoding every entry gave: the entries and
// MatchRecord with the decoded entry.
TEST(CompanionFile, EntriesDecodedWhenNeededAndNamesComparedOnTheBytesGiveTheDecodedResults) {
  // The entries differ in which names they hold: a surname alone, both names, a first name alone,
  // nothing, and a surname that fills its field.
  MemberExtras blunt = Extras("Blunt Rochester");
  blunt.MiddleName = "Lisa";
  blunt.MailState = "DC";
  blunt.ZipExt = "0200";
  const MemberExtras hernandez = Extras("Hern\xA0ndez Rivera", "Pablo", "1 Russell Courtyard");
  const MemberExtras david = Extras("", "David");
  const MemberExtras empty;
  const std::vector<MemberExtras> entries = {blunt, hernandez, david, empty, Extras(std::string(30, 'W'), "Dave")};
  // One slot more than there are entries: the header takes the first, so entry n starts at (n + 1)
  // times the record size.
  std::string file(kExtrasRecordSize * (entries.size() + 1), '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(file.data());
  // The count and the 7 written here are handed to DecodeCompanion again below; the companion has
  // to fit both.
  EncodeExtrasHeader(static_cast<uint32_t>(entries.size()), 7, 119, "2026-06-15", bytes);
  for (size_t n = 0; n < entries.size(); ++n) EncodeExtrasEntry(entries[n], bytes + (n + 1) * kExtrasRecordSize);
  // Length bytes above the capacity in the last entry: the field is read whole.
  bytes[5 * kExtrasRecordSize + extras_field::LastName.Offset] = 0xFF;
  // Entry 4 lies in slot 5, behind the header. Its "Dave" now reads as 20 bytes, four letters and
  // 16 zeros, and its surname is full at 30 either way.
  bytes[5 * kExtrasRecordSize + extras_field::OtherFirstName.Offset] = 0xFF;

  const MemberCompanion companion = DecodeCompanion(file, static_cast<uint32_t>(entries.size()), 7);
  ASSERT_TRUE(companion.Loaded);
  ASSERT_EQ(companion.Entries.size(), entries.size());
  // Entries can be reached by a loop or by index. Both are collected and compared with a direct
  // decode of the same bytes.
  std::vector<std::string> walked;
  for (const MemberExtras& e : companion.Entries) walked.push_back(Values(e));
  ASSERT_EQ(walked.size(), entries.size());
  for (size_t n = 0; n < entries.size(); ++n) {
    const uint8_t* entry = bytes + (n + 1) * kExtrasRecordSize;
    EXPECT_EQ(Values(companion.Entries[n]), Values(DecodeExtrasEntry(entry))) << n;
    EXPECT_EQ(walked[n], Values(DecodeExtrasEntry(entry))) << n;
    EXPECT_EQ(0, std::memcmp(companion.Entries.Bytes(n), entry, kExtrasRecordSize)) << n;
    // The lengths read without decoding must be cut to the capacity as the decoder does it, or the
    // comparison on the bytes would run past the field in the last entry.
    EXPECT_EQ(companion.Entries.LastNameLength(n), DecodeExtrasEntry(entry).LastName.size()) << n;
    EXPECT_EQ(companion.Entries.OtherFirstNameLength(n), DecodeExtrasEntry(entry).OtherFirstName.size()) << n;
  }
  EXPECT_EQ(Values(companion.Entries[0]), Values(blunt));
  EXPECT_EQ(companion.Entries[4].OtherFirstName, std::string("Dave") + std::string(16, '\0'));

  struct Case {
    std::string Last, First;
  };
  const std::string whole_w(30, 'w');
  // The other first name of the last entry with its padding, in lower case. It matches the full 20
  // bytes of the field, which "dave" alone does not.
  const std::string long_first = std::string("dave") + std::string(16, '\0');
  // No result is written beside a case: the two ways of matching only have to agree, whether on a
  // match or on none. The list mixes case, accented letters, part of a name, one name alone and
  // both together.
  const std::vector<Case> criteria = {
      {"blunt rochester", ""},
      {"BLUNT", ""},
      {"HERN\x81NDEZ RIVERA", ""},
      {"hern\xA0ndez rivera", ""},
      {"Rochester", ""},
      {"", "david"},
      {"", "Dave"},
      {"", "pablo"},
      {"", "Lisa"},
      {"", "Davi"},
      {whole_w, ""},
      {"", long_first},
      {"Rochester", "David"},
      {"Nobody", ""},
      {"blunt rochester", "lisa"},
  };
  AddressRecord record;
  // The record's own last name is only part of the first entry's surname, so criteria can hit the
  // record, the entry, or neither.
  EncodeAddressRecord(Member("Lisa", "Rochester", "DE", 'H', 'D'), record);
  int matched = 0;
  for (const Case& c : criteria) {
    SearchCriteria sc;
    sc.LastName = c.Last;
    sc.FirstName = c.First;
    // Made once for each pair of criteria and used for all entries, while MatchRecord takes the
    // criteria at each call.
    const RecordFilter filter(sc);
    // Null entries stand for a search without a companion, and the index then has no meaning.
    EXPECT_EQ(filter.MatchesEntry(record.Bytes.data(), nullptr, 0), MatchRecord(record, nullptr, sc))
        << c.Last << c.First;
    for (size_t n = 0; n < entries.size(); ++n) {
      const MemberExtras decoded = companion.Entries[n];
      const bool by_bytes = filter.MatchesEntry(record.Bytes.data(), &companion.Entries, n);
      EXPECT_EQ(by_bytes, MatchRecord(record, &decoded, sc)) << c.Last << "/" << c.First << " on entry " << n;
      // Counts matches, a bool adding 0 or 1. Two matchers that refused everything would agree in
      // each case, so the total is checked at the end.
      matched += by_bytes;
    }
  }
  EXPECT_GT(matched, 0) << "some of the cases match";
}

// A search over three members in file order, with a companion written only by the tests that want
// one. Entry n belongs to member n, so the order of the members here and of the entries in
// WriteCompanion go together.
class CompanionSearchTest : public ::testing::Test, public DatabaseInMemory {
 protected:
  void SetUp() override {
    WriteMembers({Member("Lisa", "Rochester", "DE", 'H', 'D'), Member("Dave", "McCormick", "PA", 'S', 'R'),
                  Member("Ted", "Cruz", "TX", 'S', 'R')});
    WriteCommittees({{"Senate Committee on Finance", 'S'}});
    ASSERT_TRUE(SetUpDatabase());
    Letter.LetterFileName = Dir + "letter.txt";
  }
  // Gives two entries for three members on purpose: the third, Cruz, then has an entry with every
  // value empty, which is not the same as having none.
  void WriteCompanion(uint16_t congress = 119, const std::string& as_of = "2026-06-15") {
    testing_support::WriteCompanionFile(
        Dir + "PASMEN.DAT", {Extras("Blunt Rochester"), Extras("", "David", "1 Russell Courtyard")}, congress, as_of);
  }
  // The search viewing each match; the last name of the entry given with
  // the record shown at each wait ("-" for none).
  std::vector<std::string> ExtrasAtWaits(std::initializer_list<ui::KeyCode> keys) {
    // The keys are queued before the search starts, and they must bring it to its end; Esc as the
    // last key does that.
    Backend.Script(keys);
    std::vector<std::string> seen;
    // Notes the entry each time the search asks for a key, then reads the scripted key as usual,
    // so the search itself runs unchanged.
    Crt.KeySource = [&](ui::Crt& c) {
      // An empty entry gives "/" and a null pointer "-", so the tests can tell the two apart.
      seen.push_back(Db.Extras == nullptr ? "-" : Db.Extras->LastName + "/" + Db.Extras->OtherFirstName);
      return ui::ReadKeyFromBackend(c);
    };
    SearchCommand(Crt, Shell, Letter, Db);
    // The function set above refers to seen, a local of this call, so it has to be gone before the
    // return.
    Crt.KeySource = nullptr;
    return seen;
  }
};

TEST_F(CompanionSearchTest, EachRecordReadGetsItsEntry) {
  WriteCompanion();
  // Four waits for three members: the third Next goes from the last record round to the first, and
  // its entry must come along. The "/" is Cruz with his empty entry.
  EXPECT_EQ(ExtrasAtWaits({kNext, kNext, kNext, kKeyEsc}),
            (std::vector<std::string>{"Blunt Rochester/", "/David", "/", "Blunt Rochester/"}));
  ASSERT_TRUE(Db.Companion.Loaded);
  EXPECT_EQ(Db.Companion.Congress, 119);
  EXPECT_EQ(Db.Companion.AsOf, "2026-06-15");
  EXPECT_EQ(Db.Companion.Entries.size(), 3u);
  EXPECT_EQ(Db.Companion.Entries[1].DcOffice, "1 Russell Courtyard");
}

TEST_F(CompanionSearchTest, WithoutACompanionThereAreNoExtras) {
  // Both waits give "-" and not "/": without the file no record is given an entry, not even an
  // empty one.
  EXPECT_EQ(ExtrasAtWaits({kNext, kKeyEsc}), (std::vector<std::string>{"-", "-"}));
  EXPECT_FALSE(Db.Companion.Loaded);
  EXPECT_TRUE(Db.Companion.Entries.empty());
  EXPECT_TRUE(TimedMessages().empty());
}

// The companion is looked for beside the members file in use and nowhere else, since entries are
// matched to members by position and those of another file could name the wrong people.
TEST_F(CompanionSearchTest, TheCompanionIsTheOneBesideThePasmenFound) {
  // A PASMEN.DAT in the program's directory, and its companion; the one
  // in the current directory (found first) has none.
  testing_support::TempDir program{"inkpost-program"};
  testing_support::WriteMemberFile(
      program / "PASMEN.DAT", {Member("Lisa", "Rochester", "DE", 'H', 'D'), Member("Dave", "McCormick", "PA", 'S', 'R'),
                               Member("Ted", "Cruz", "TX", 'S', 'R')});
  testing_support::WriteCompanionFile(program / "PASMEN.DAT", {Extras("Blunt Rochester")});
  Db.ProgramDirectory = program.Path();
  // The program's directory does have a companion, but the members come from the current
  // directory, so it is not borrowed.
  EXPECT_EQ(ExtrasAtWaits({kKeyEsc}), (std::vector<std::string>{"-"}));
  EXPECT_FALSE(Db.Companion.Loaded);

  // Without the current directory's PASMEN.DAT, the program's pair is used.
  std::filesystem::remove(Dir + "PASMEN.DAT");
  EXPECT_EQ(ExtrasAtWaits({kKeyEsc}), (std::vector<std::string>{"Blunt Rochester/"}));
  // The path shows that the members themselves came from the other directory, and not the
  // companion alone.
  EXPECT_EQ(Db.MemberFilePath, program / "PASMEN.DAT");
  // And the search run that finds no PASMEN.DAT has none.
  std::filesystem::remove(program / "PASMEN.DAT");
  SearchCommand(Crt, Shell, Letter, Db);
  EXPECT_FALSE(Db.Companion.Loaded);
  // The runs before this one set the pointer to an entry of a companion that is no longer loaded,
  // so it has to be null again.
  EXPECT_EQ(Db.Extras, nullptr);
}

TEST_F(CompanionSearchTest, DataOfAnEndedCongressIsToldOnceARunAndTheSearchGoesOn) {
  // The 100th Congress ended in 1789 + 200 = 1989, long before any date the search could run on.
  WriteCompanion(100, "1988-06-01");
  // A mark in the first cell of the message line, to see later that the line was put back.
  Crt.Screen.At(1, 1) = ui::Cell{'H', 0x0F};
  EXPECT_EQ(ExtrasAtWaits({kKeyEsc}), (std::vector<std::string>{"Blunt Rochester/"}));
  const std::string told = "Data of the 100th Congress, which ended on January 3, 1989 - see man inkpost.";
  EXPECT_EQ(TimedMessages(), (std::vector<std::pair<std::string, int>>{{told, kDataAgeMessageMs}}));
  // The message line shows again what it showed, while the search goes on.
  EXPECT_EQ(RowAtWait(0, 1)[0], 'H');
  EXPECT_EQ(RowAtWait(0, 1).find("Congress"), std::string::npos);

  // Once a program run.
  ExtrasAtWaits({kKeyEsc});
  // Still the one message of the first run: DataAgeTold in the database state keeps the second
  // search quiet.
  EXPECT_EQ(TimedMessages().size(), 1u);
}

TEST_F(CompanionSearchTest, TheAgeIsToldFromTheDayTheCongressEnds) {
  struct Case {
    uint16_t Congress;
    ui::CalendarDate Today;
    bool Told;
  };
  // The 119th ends on January 3, 2027, so the first two cases lie on either side of that day. The
  // 200th ends in 2189, and 0 is not known and so never told, even in 2100.
  for (const Case& c : {Case{119, {2027, 1, 2}, false}, Case{119, {2027, 1, 3}, true}, Case{200, {2026, 6, 15}, false},
                        Case{0, {2100, 1, 1}, false}}) {
    WriteCompanion(c.Congress);
    // One message a run is the rule, so without this the case that tells would silence those after
    // it.
    Db.DataAgeTold = false;
    Backend.SetToday(c.Today);
    // The messages of all cases add up in one list, so what counts is how many this search added.
    const size_t before = TimedMessages().size();
    ExtrasAtWaits({kKeyEsc});
    EXPECT_EQ(TimedMessages().size(), before + (c.Told ? 1 : 0)) << c.Congress << " " << c.Today.Year;
    // Old data is still used; its age changes nothing but the message.
    EXPECT_TRUE(Db.Companion.Loaded);
  }
}

}  // namespace

// The record a search stops at by a name of its entry.
TEST_F(CompanionSearchTest, TheSearchFindsAMemberByTheNamesOfItsEntry) {
  // The record's fields alone would not match either search: its first name is "Dave" and the
  // criterion "david", which stands only in the entry.
  WriteCompanion();
  Db.Criteria.LastName = "BLUNT ROCHESTER";
  EXPECT_EQ(ExtrasAtWaits({kKeyEsc}), (std::vector<std::string>{"Blunt Rochester/"}));
  // Clears the surname so that the second search goes by the first name alone.
  Db.Criteria.LastName.clear();
  Db.Criteria.FirstName = "david";
  EXPECT_EQ(ExtrasAtWaits({kKeyEsc}), (std::vector<std::string>{"/David"}));
}

// Adds the means to wait until a check of the two files can be kept. Checks counts how often the
// files were hashed and Valid tells whether the last result may be used again, so the tests can
// see work that leaves no trace in the search's results.
class CompanionKeptTest : public CompanionSearchTest {
 protected:
  // Whether the coarse clock the file times come from has passed both
  // files' last change: only then is a check kept.
  bool Settled() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    for (const char* name : {"PASMEN.DAT", "PASEXT.DAT"}) {
      struct stat st = {};
      // A missing file never counts as settled, so WaitUntilSettled must be called with both files
      // in place or it would not return.
      if (stat((Dir + name).c_str(), &st) != 0) return false;
      // The change time must lie strictly before the clock. While the two are equal, another write
      // in the same tick could leave the same time on different contents, and a kept check would
      // miss it.
      if (now.tv_sec < st.st_ctim.tv_sec || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec <= st.st_ctim.tv_nsec))
        return false;
    }
    return true;
  }
  void WaitUntilSettled() const {
    while (!Settled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The entry at the first wait is enough here; a search that never waited gives an empty string,
  // which no test expects.
  std::string Search() {
    const std::vector<std::string> seen = ExtrasAtWaits({kKeyEsc});
    return seen.empty() ? "" : seen[0];
  }
};

TEST_F(CompanionKeptTest, UnchangedFilesAreCheckedOnceARun) {
  WriteCompanion(119);
  // Files changed in the clock tick of their check are checked again
  // (the search takes a fraction of a tick: it is seen unsettled mostly).
  EXPECT_EQ(Search(), "Blunt Rochester/");
  // If the clock has not passed the files even now, it had not during the search, so the check
  // can't have been kept. If it has passed by now, either outcome is possible and nothing is
  // asserted.
  if (!Settled()) {
    EXPECT_FALSE(Db.CompanionChecked.Valid);
  }
  // Makes the count below hold either way. With one check not kept this is 1 and the next search
  // hashes again, giving 2; with one check kept it is 0 and the next search adds none, leaving 1.
  const uint32_t unsettled = Db.CompanionChecked.Checks - (Db.CompanionChecked.Valid ? 1 : 0);
  WaitUntilSettled();
  EXPECT_EQ(Search(), "Blunt Rochester/");
  EXPECT_EQ(Db.CompanionChecked.Checks, unsettled + 1);
  for (int again = 0; again < 2; ++again) {
    // A kept check must still give the full data, so entries, Congress and date are looked at
    // again and not just the counter.
    EXPECT_EQ(ExtrasAtWaits({kNext, kNext, kKeyEsc}), (std::vector<std::string>{"Blunt Rochester/", "/David", "/"}));
    ASSERT_TRUE(Db.Companion.Loaded);
    EXPECT_EQ(Db.Companion.Congress, 119);
    EXPECT_EQ(Db.Companion.AsOf, "2026-06-15");
    EXPECT_EQ(Db.Companion.Entries[1].DcOffice, "1 Russell Courtyard");
  }
  EXPECT_EQ(Db.CompanionChecked.Checks, unsettled + 1) << "the later searches hash nothing";
  // A companion that does not belong to its PASMEN.DAT is kept as such too.
  std::string bytes = Temp.Read("PASEXT.DAT");
  // Flips one bit of the header's check value, so the size and the entries stay right and the
  // companion fails on that value alone.
  bytes[extras_header::Check] ^= 1;
  Temp.Write("PASEXT.DAT", bytes);
  WaitUntilSettled();
  EXPECT_EQ(Search(), "-");
  EXPECT_EQ(Search(), "-");
  EXPECT_FALSE(Db.Companion.Loaded);
  // One more hash for two searches: the refusal is remembered just as a success is.
  EXPECT_EQ(Db.CompanionChecked.Checks, unsettled + 2);
}

// A change to either file after the check, right after it or later, in
// place or by a new file, is seen by the next search.
TEST_F(CompanionKeptTest, AnyChangeToEitherFileIsCheckedAgain) {
  const std::string members = Dir + "PASMEN.DAT";
  // Opening for both reading and writing keeps the contents and the size, so only one byte and the
  // file's times change. The stream closes at the end of the function, which puts the byte in the
  // file before the next search.
  const auto rewrite_in_place = [&](const std::string& name, size_t at, char value) {
    std::fstream f(name, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.put(value);
  };
  // Seen and Congress are what the search after the change must find; Hashed tells whether it has
  // to hash the files again to find it.
  struct Case {
    const char* What;
    bool Settled;  // the check kept before the change
    std::function<void()> Change;
    std::string Seen;
    uint16_t Congress;  // 0: not loaded
    bool Hashed;
  };
  // In PASMEN.DAT the byte behind the length byte is the first letter of the first last name. The
  // letter's case would not matter to the search, yet the companion no longer belongs to the file.
  // The shortened PASEXT.DAT has room for the header and two entries where three are needed, so it
  // is refused with no hashing, like the removed one.
  const std::vector<Case> cases = {
      {"PASEXT.DAT rewritten in place, at once", false,
       [&] { testing_support::WriteCompanionFile(members, {Extras("Cruz Whole")}, 120); }, "Cruz Whole/", 120, true},
      {"PASEXT.DAT rewritten in place", true,
       [&] { testing_support::WriteCompanionFile(members, {Extras("Cruz Whole")}, 120); }, "Cruz Whole/", 120, true},
      {"PASEXT.DAT's Congress changed in place, at once", false,
       [&] { rewrite_in_place(Dir + "PASEXT.DAT", extras_header::Congress, 121); }, "Blunt Rochester/", 121, true},
      {"PASEXT.DAT replaced by another file", true,
       [&] {
         // Written beside a copy of the same PASMEN.DAT, so it belongs to the original too. The
         // rename then puts a different file under the old name, not new bytes in the old file.
         testing_support::WriteCompanionFile(Dir + "new/PASMEN.DAT", {Extras("", "Elisabeth")}, 122);
         std::filesystem::rename(Dir + "new/PASEXT.DAT", Dir + "PASEXT.DAT");
       },
       "/Elisabeth", 122, true},
      {"a byte of PASMEN.DAT changed in place", true,
       [&] { rewrite_in_place(members, address_field::LastName.Offset + 1, 'r'); }, "-", 0, true},
      {"a byte of PASMEN.DAT changed in place, at once", false,
       [&] { rewrite_in_place(members, address_field::LastName.Offset + 1, 'r'); }, "-", 0, true},
      {"PASMEN.DAT's times alone changed", true,
       [&] {
         // The contents are the same, so the companion is loaded as before, but the changed times
         // alone must cost a new check.
         std::filesystem::last_write_time(members, std::filesystem::last_write_time(members) - std::chrono::hours(24));
       },
       "Blunt Rochester/", 119, true},
      {"PASEXT.DAT cut short", true, [&] { std::filesystem::resize_file(Dir + "PASEXT.DAT", 3 * kExtrasRecordSize); },
       "-", 0, false},
      {"PASEXT.DAT removed", true, [&] { std::filesystem::remove(Dir + "PASEXT.DAT"); }, "-", 0, false},
  };
  std::filesystem::create_directory(Dir + "new");
  // Some cases change PASMEN.DAT, so its first contents are put back before each one.
  const std::string original = Temp.Read("PASMEN.DAT");
  for (const Case& c : cases) {
    Temp.Write("PASMEN.DAT", original);
    // The copy has to have the same bytes as the original, or the companion made beside it would
    // be refused after the rename.
    std::filesystem::copy_file(members, Dir + "new/PASMEN.DAT", std::filesystem::copy_options::overwrite_existing);
    WriteCompanion(119);
    if (c.Settled) WaitUntilSettled();
    // Does the check that the change must then overturn. In the cases marked "at once" nothing was
    // waited for, so the change may fall in the same clock tick.
    ASSERT_EQ(Search(), "Blunt Rochester/") << c.What;
    if (c.Settled) {
      const uint32_t kept = Db.CompanionChecked.Checks;
      ASSERT_EQ(Search(), "Blunt Rochester/") << c.What;
      // Shows that a kept check is really in use before the change; without that, the hash counted
      // after it would prove nothing.
      ASSERT_EQ(Db.CompanionChecked.Checks, kept) << c.What << ": the check is kept";
    }
    const uint32_t before = Db.CompanionChecked.Checks;
    c.Change();
    EXPECT_EQ(Search(), c.Seen) << c.What;
    EXPECT_EQ(Db.Companion.Loaded, c.Congress != 0) << c.What;
    // A companion that is not loaded must give 0, so the number of the one loaded before can't
    // linger.
    EXPECT_EQ(Db.Companion.Congress, c.Congress) << c.What;
    EXPECT_EQ(Db.CompanionChecked.Checks, before + (c.Hashed ? 1 : 0)) << c.What;
  }
}
