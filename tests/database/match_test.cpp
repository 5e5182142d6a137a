/*
 * Checks how one encoded address record is held against a set of search criteria, and how single
 * bytes fold to capitals. Most tests are tables: a row changes default criteria and the fields of
 * a common base record, the fields are encoded, and the verdict is compared with the one the row
 * names. Working on the encoded form lets some tests overwrite a length byte afterwards. The
 * middle argument of MatchRecord points at optional extras with further names, and null stands for
 * a member without any.
 */
#include "database/match.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "database/db_fixture.h"

namespace {

using testing_support::Member;

// A married Republican senator from Texas on committees 3, 7 and 12 (the
// last in the last slot).
AddressFields Base() {
  AddressFields f = Member("Jane", "Doe", "TX", 'S', 'R', 5);
  f.Married = 'Y';
  // The used slots lie apart, so a search that stopped at the first unused slot after slot 0 would
  // miss 7 and 12.
  f.Committees[0] = 3;
  f.Committees[4] = 7;
  f.Committees[21] = 12;
  return f;
}

// One row of a table. Criteria changes default search criteria and Record changes the base record
// before it is encoded; either may be null, which leaves its side as it was.
struct MatchCase {
  const char* What;
  std::function<void(SearchCriteria&)> Criteria;
  std::function<void(AddressFields&)> Record;
  bool Matches;
};

// Builds criteria and record anew for each row, so no row sees what an earlier one set. Extras are
// passed as null, so names can match the record alone.
void RunCases(const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    SearchCriteria criteria;
    AddressFields fields = Base();
    // A row's nullptr becomes an empty std::function, and calling one throws
    // std::bad_function_call, so both are tested first.
    if (c.Criteria) c.Criteria(criteria);
    if (c.Record) c.Record(fields);
    AddressRecord record;
    EncodeAddressRecord(fields, record);
    EXPECT_EQ(MatchRecord(record, nullptr, criteria), c.Matches) << c.What;
  }
}

// For marital status, party and job, a criterion turns a record away when it bears the letter of
// the other choice: party 1 passes 'R' and also 'I', but fails 'D'. District and state need
// equality, so a record's district 0 fails a search for 5. "NU" is special in the criteria alone,
// not in a record, and state letters are compared without folding.
TEST(MatchRecord, EachCriterionAloneFindsOnlyWhatItNames) {
  RunCases({
      {"no criteria in use", nullptr, nullptr, true},
      // Marital status rejects only the opposite letter.
      {"single vs married", [](SearchCriteria& s) { s.Married = 1; }, nullptr, false},
      {"married vs married", [](SearchCriteria& s) { s.Married = 2; }, nullptr, true},
      {"married vs single", [](SearchCriteria& s) { s.Married = 2; }, [](AddressFields& f) { f.Married = 'N'; }, false},
      {"single vs single", [](SearchCriteria& s) { s.Married = 1; }, [](AddressFields& f) { f.Married = 'N'; }, true},
      {"single vs blank", [](SearchCriteria& s) { s.Married = 1; }, [](AddressFields& f) { f.Married = ' '; }, true},
      {"married vs blank", [](SearchCriteria& s) { s.Married = 2; }, [](AddressFields& f) { f.Married = ' '; }, true},
      // District exactly.
      {"district 5", [](SearchCriteria& s) { s.District = 5; }, nullptr, true},
      {"district 6", [](SearchCriteria& s) { s.District = 6; }, nullptr, false},
      {"district 0 of a record vs 5", [](SearchCriteria& s) { s.District = 5; },
       [](AddressFields& f) { f.District = 0; }, false},
      // Party.
      {"republican vs R", [](SearchCriteria& s) { s.Party = 1; }, nullptr, true},
      {"democrat vs R", [](SearchCriteria& s) { s.Party = 2; }, nullptr, false},
      {"republican vs D", [](SearchCriteria& s) { s.Party = 1; }, [](AddressFields& f) { f.Party = 'D'; }, false},
      {"democrat vs D", [](SearchCriteria& s) { s.Party = 2; }, [](AddressFields& f) { f.Party = 'D'; }, true},
      {"republican vs I", [](SearchCriteria& s) { s.Party = 1; }, [](AddressFields& f) { f.Party = 'I'; }, true},
      {"democrat vs I", [](SearchCriteria& s) { s.Party = 2; }, [](AddressFields& f) { f.Party = 'I'; }, true},
      // Job.
      {"senate vs S", [](SearchCriteria& s) { s.Job = 1; }, nullptr, true},
      {"house vs S", [](SearchCriteria& s) { s.Job = 2; }, nullptr, false},
      {"senate vs H", [](SearchCriteria& s) { s.Job = 1; }, [](AddressFields& f) { f.Job = 'H'; }, false},
      {"house vs H", [](SearchCriteria& s) { s.Job = 2; }, [](AddressFields& f) { f.Job = 'H'; }, true},
      {"senate vs X", [](SearchCriteria& s) { s.Job = 1; }, [](AddressFields& f) { f.Job = 'X'; }, true},
      {"house vs X", [](SearchCriteria& s) { s.Job = 2; }, [](AddressFields& f) { f.Job = 'X'; }, true},
      // State exactly; "NU" is every state.
      {"state NU", [](SearchCriteria& s) { s.State = "NU"; }, nullptr, true},
      {"state TX", [](SearchCriteria& s) { s.State = "TX"; }, nullptr, true},
      {"state tx", [](SearchCriteria& s) { s.State = "tx"; }, nullptr, false},
      {"state OK", [](SearchCriteria& s) { s.State = "OK"; }, nullptr, false},
      {"state T", [](SearchCriteria& s) { s.State = "T"; }, nullptr, false},
      {"state NU of a record", [](SearchCriteria& s) { s.State = "TX"; }, [](AddressFields& f) { f.State = "NU"; },
       false},
      {"state TXX, longer than the field", [](SearchCriteria& s) { s.State = "TXX"; }, nullptr, false},
      {"an empty state vs a record's empty state", [](SearchCriteria& s) { s.State = ""; },
       [](AddressFields& f) { f.State = ""; }, true},
      {"an empty state vs TX", [](SearchCriteria& s) { s.State = ""; }, nullptr, false},
  });
}

// The state's length byte is read as the record's accessor reads it: above
// the field's two bytes it counts as two.
TEST(MatchRecord, AStateLengthByteAboveTheFieldCountsAsTheField) {
  AddressRecord record;
  EncodeAddressRecord(Base(), record);
  SearchCriteria tx, t;
  tx.State = "TX";
  t.State = "T";
  for (const uint8_t length : {uint8_t{3}, uint8_t{255}}) {
    record.Bytes[address_field::State.Offset] = length;
    EXPECT_TRUE(MatchRecord(record, nullptr, tx)) << int{length};
    EXPECT_FALSE(MatchRecord(record, nullptr, t)) << int{length};
  }
  // With length 1 the record's state is T. The X still lies behind it in the field but must not
  // count, so both verdicts turn round.
  record.Bytes[address_field::State.Offset] = 1;
  EXPECT_FALSE(MatchRecord(record, nullptr, tx));
  EXPECT_TRUE(MatchRecord(record, nullptr, t));
}

// WithSenators lifts the district test for records of job 'S', while the state test stays. With TX
// and 37 asked for, the base senator of district 5 passes, a representative needs 37, and a record
// of job 'X' in district 5 fails because it is not a senator's. A criterion district of 0 takes in
// the whole state.
TEST(MatchRecord, WithSenatorsAStatesSenatorPassesAnyDistrict) {
  // Base() is a senator of TX filed under district 5.
  const auto f3 = [](const char* state, uint8_t district) {
    // The inner function keeps copies, as the parameters of f3 are gone by the time RunCases calls
    // it. The text behind state must last until then, which a string literal does.
    return [state, district](SearchCriteria& s) {
      s.State = state;
      s.District = district;
      s.WithSenators = true;
    };
  };
  const auto house = [](uint8_t district) {
    return [district](AddressFields& f) {
      f.Job = 'H';
      f.District = district;
    };
  };
  RunCases({
      {"the state's senator", f3("TX", 37), nullptr, true},
      {"a senator of district 0", f3("TX", 37), [](AddressFields& f) { f.District = 0; }, true},
      {"another state's senator", f3("OK", 37), nullptr, false},
      {"the district's representative", f3("TX", 37), house(37), true},
      {"another district's representative", f3("TX", 37), house(5), false},
      {"a record of neither job", f3("TX", 37), [](AddressFields& f) { f.Job = 'X'; }, false},
      {"without it a senator fails the district",
       [](SearchCriteria& s) {
         s.State = "TX";
         s.District = 37;
       },
       nullptr, false},
      // The other criteria still apply to the senators.
      {"job House",
       [&f3](SearchCriteria& s) {
         // The search is built and applied at once, then narrowed. Capturing f3 by reference holds
         // because RunCases has called the rows before it returns.
         f3("TX", 37)(s);
         s.Job = 2;
       },
       nullptr, false},
      {"party Democrat",
       [&f3](SearchCriteria& s) {
         f3("TX", 37)(s);
         s.Party = 2;
       },
       nullptr, false},
      // At large (district 0): the whole state, as without it.
      {"at large, a representative", f3("TX", 0), house(0), true},
      {"at large, a senator", f3("TX", 0), nullptr, true},
  });
}

// Entries equal to kNoCommittee ask nothing; every other entry must be found in some slot, in any
// order. So {3, 7, 8} fails although 3 and 7 are found, {12, 3, 7} passes, and in {3, 3} the
// single 3 in slot 0 answers both entries.
TEST(MatchRecord, UsedCommitteesMustAllBeAmongTheSlots) {
  RunCases({
      {"one committee",
       [](SearchCriteria& s) {
         s.Committees = {7, kNoCommittee, kNoCommittee};
       },
       nullptr, true},
      {"the last slot",
       [](SearchCriteria& s) {
         s.Committees = {kNoCommittee, kNoCommittee, 12};
       },
       nullptr, true},
      {"all three",
       [](SearchCriteria& s) {
         s.Committees = {12, 3, 7};
       },
       nullptr, true},
      {"two of three",
       [](SearchCriteria& s) {
         s.Committees = {3, 7, 8};
       },
       nullptr, false},
      {"not a member",
       [](SearchCriteria& s) {
         s.Committees = {kNoCommittee, 9, kNoCommittee};
       },
       nullptr, false},
      {"committee 0 against empty slots",
       [](SearchCriteria& s) {
         // Here 0 is a committee to look for, not a mark for an unused entry. Were empty slots
         // read as 0, this search would find one.
         s.Committees = {0, kNoCommittee, kNoCommittee};
       },
       nullptr, false},
      {"the same committee twice",
       [](SearchCriteria& s) {
         s.Committees = {3, 3, kNoCommittee};
       },
       nullptr, true},
  });
}

// Every one of the 22 slots is looked at, both bytes of it: 300 is 0x012C,
// 44 shares its low byte and 556 its low byte with another high one.
TEST(MatchRecord, ACommitteeIsFoundInEverySlotByBothBytes) {
  for (int slot = 0; slot < kCommitteeSlots; ++slot) {
    AddressFields f = Base();
    // Clears the base record's 3, 7 and 12, so that a match can come from the slot under test
    // alone.
    f.Committees.fill(kNoCommittee);
    f.Committees[static_cast<size_t>(slot)] = 300;
    AddressRecord record;
    EncodeAddressRecord(f, record);
    for (const int16_t committee : {int16_t{300}, int16_t{44}, int16_t{556}, int16_t{301}, int16_t{0}}) {
      SearchCriteria criteria;
      criteria.Committees[1] = committee;
      EXPECT_EQ(MatchRecord(record, nullptr, criteria), committee == 300) << "slot " << slot << ", " << committee;
    }
  }
}

// Both sides are folded byte by byte and must then agree in length and content, so neither "Do"
// nor "Does" finds Doe. In the PC character set 0x82 folds to its own capital 0x90, while 0x83 has
// none there and folds to plain A. That is why "\x83na" finds Ana but "Ren\x82" does not find
// Rene: 0x90 is not E.
TEST(MatchRecord, NamesMatchWholeWithTheCapitalsOfThePcSet) {
  RunCases({
      {"same case", [](SearchCriteria& s) { s.LastName = "Doe"; }, nullptr, true},
      {"all capitals", [](SearchCriteria& s) { s.LastName = "DOE"; }, nullptr, true},
      {"all small", [](SearchCriteria& s) { s.FirstName = "jane"; }, nullptr, true},
      {"one letter shorter", [](SearchCriteria& s) { s.LastName = "Do"; }, nullptr, false},
      {"one letter longer", [](SearchCriteria& s) { s.LastName = "Does"; }, nullptr, false},
      {"first name shorter", [](SearchCriteria& s) { s.FirstName = "Jan"; }, nullptr, false},
      {"another name", [](SearchCriteria& s) { s.LastName = "Dee"; }, nullptr, false},
      {"both names", [](SearchCriteria& s) { s.FirstName = "JANE", s.LastName = "doe"; }, nullptr, true},
      {"first name wrong, last right", [](SearchCriteria& s) { s.FirstName = "John", s.LastName = "Doe"; }, nullptr,
       false},
      {"e acute vs E acute", [](SearchCriteria& s) { s.LastName = "Ren\x82"; },
       [](AddressFields& f) { f.LastName = "REN\x90"; }, true},
      {"E acute vs e acute", [](SearchCriteria& s) { s.LastName = "REN\x90"; },
       [](AddressFields& f) { f.LastName = "ren\x82"; }, true},
      {"a umlaut vs A umlaut", [](SearchCriteria& s) { s.FirstName = "M\x84rta"; },
       [](AddressFields& f) { f.FirstName = "M\x8ERTA"; }, true},
      {"a circumflex folds to A", [](SearchCriteria& s) { s.FirstName = "\x83na"; },
       [](AddressFields& f) { f.FirstName = "Ana"; }, true},
      {"e acute is not plain E", [](SearchCriteria& s) { s.LastName = "Ren\x82"; },
       [](AddressFields& f) { f.LastName = "Rene"; }, false},
      {"a blank name of a record", [](SearchCriteria& s) { s.FirstName = "Jane"; },
       [](AddressFields& f) { f.FirstName = ""; }, false},
      {"control bytes compare as they are",
       [](SearchCriteria& s) {
         // The literal is split because a hex escape takes in the hex digits that follow it: with
         // e directly behind, \x01 would become the single byte 0x1E.
         s.LastName =
             "D\x01"
             "e";
       },
       [](AddressFields& f) {
         f.LastName =
             "d\x01"
             "E";
       },
       true},
  });
}

// The whole surname and the other first name of the extras match as well
// as the record's names, with the same folding of capitals.
TEST(MatchRecord, NamesAlsoMatchTheExtras) {
  // LastName of the extras is a second name that a last-name search may meet, and OtherFirstName
  // one for the first-name search. They do not cross over, and the extras' MiddleName does not
  // answer a last-name search.
  MemberExtras blunt;
  blunt.LastName = "Blunt Rochester";
  MemberExtras hernandez;
  hernandez.LastName = "Hern\xa0ndez";
  hernandez.MiddleName = "Jos\x82";
  MemberExtras david;
  david.OtherFirstName = "David";
  MemberExtras empty;
  // Unlike MatchCase, a row names its extras, by pointer to the locals above or null, and sets
  // Criteria without exception, so the loop calls it unchecked.
  struct Case {
    const char* What;
    std::function<void(SearchCriteria&)> Criteria;
    const MemberExtras* Extras;
    bool Matches;
  };
  // Base() with the record's names of a member the extras speak of.
  const auto record_last = [](std::string last) {
    AddressFields f = Base();
    f.FirstName = "Dave";
    f.LastName = std::move(last);
    return f;
  };
  const Case cases[] = {
      {"whole surname", [](SearchCriteria& s) { s.LastName = "blunt rochester"; }, &blunt, true},
      {"whole surname in capitals", [](SearchCriteria& s) { s.LastName = "BLUNT ROCHESTER"; }, &blunt, true},
      {"the record's surname still", [](SearchCriteria& s) { s.LastName = "rochester"; }, &blunt, true},
      {"a word of the surname", [](SearchCriteria& s) { s.LastName = "blunt"; }, &blunt, false},
      {"whole surname without extras", [](SearchCriteria& s) { s.LastName = "blunt rochester"; }, nullptr, false},
      {"whole surname, empty extras", [](SearchCriteria& s) { s.LastName = "blunt rochester"; }, &empty, false},
      {"a small a acute", [](SearchCriteria& s) { s.LastName = "hern\xa0ndez"; }, &hernandez, true},
      {"capitals fold the accent to A", [](SearchCriteria& s) { s.LastName = "HERNANDEZ"; }, &hernandez, true},
      {"the extras' middle name is no surname", [](SearchCriteria& s) { s.LastName = "jos\x82"; }, &hernandez, false},
      {"other first name", [](SearchCriteria& s) { s.FirstName = "david"; }, &david, true},
      {"the record's first name still", [](SearchCriteria& s) { s.FirstName = "DAVE"; }, &david, true},
      {"start of the other first name", [](SearchCriteria& s) { s.FirstName = "davi"; }, &david, false},
      {"other first name without extras", [](SearchCriteria& s) { s.FirstName = "david"; }, nullptr, false},
      {"other first name, empty extras", [](SearchCriteria& s) { s.FirstName = "david"; }, &empty, false},
      {"first name as last name", [](SearchCriteria& s) { s.LastName = "david"; }, &david, false},
      {"surname as first name", [](SearchCriteria& s) { s.FirstName = "blunt rochester"; }, &blunt, false},
      {"both names of the extras", [](SearchCriteria& s) { s.FirstName = "David", s.LastName = "Blunt Rochester"; },
       nullptr, false},
      {"surname found, first name not", [](SearchCriteria& s) { s.FirstName = "Lisa", s.LastName = "Blunt Rochester"; },
       &blunt, false},
      {"surname found, another state", [](SearchCriteria& s) { s.LastName = "Blunt Rochester", s.State = "DE"; },
       &blunt, false},
  };
  for (const Case& c : cases) {
    SearchCriteria criteria;
    c.Criteria(criteria);
    AddressRecord record;
    // Rows are told apart by the address of their extras. For hernandez the record's surname is
    // Rivera, so a hit must come from the extras; for the others it is Rochester, which lets one
    // row show that the record's own surname still counts.
    EncodeAddressRecord(record_last(c.Extras == &hernandez ? "Rivera" : "Rochester"), record);
    EXPECT_EQ(MatchRecord(record, c.Extras, criteria), c.Matches) << c.What;
  }
  // Both names from the extras at once.
  MemberExtras both = blunt;
  both.OtherFirstName = "David";
  SearchCriteria criteria;
  criteria.FirstName = "DAVID";
  criteria.LastName = "blunt rochester";
  AddressRecord record;
  EncodeAddressRecord(record_last("Rochester"), record);
  EXPECT_TRUE(MatchRecord(record, &both, criteria));
}

TEST(MatchRecord, ALengthByteOverTheCapacityReadsTheCapacityOnly) {
  AddressFields f = Base();
  f.LastName = "Abcdefghijklmn";  // the full 14 bytes
  AddressRecord record;
  EncodeAddressRecord(f, record);
  // The length now claims 200 bytes where the field has 14. A reader that went by it would run on
  // into the bytes behind the field, and the 14-letter name would no longer match.
  record.Bytes[address_field::LastName.Offset] = 200;
  SearchCriteria criteria;
  criteria.LastName = "ABCDEFGHIJKLMN";
  EXPECT_TRUE(MatchRecord(record, nullptr, criteria));
  criteria.LastName += "O";
  EXPECT_FALSE(MatchRecord(record, nullptr, criteria));
}

// A small letter with a capital in the set folds to it, as 0x81 to 0x9A; one without folds to the
// plain letter, as 0x88 to 0x45, which is E. The rest must come back unchanged: the neighbours of
// a and z, which are ` and {, capitals such as 0x90, and bytes such as 0xA8 just past the accented
// letters.
TEST(MatchCapital, FoldsTheLettersOfTheTableAndNothingElse) {
  const std::pair<uint8_t, uint8_t> pairs[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {'`', '`'},   {0x81, 0x9A}, {0x82, 0x90},
      {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41}, {0x86, 0x8F}, {0x87, 0x80}, {0x88, 0x45}, {0x89, 0x45},
      {0x8A, 0x45}, {0x8B, 0x49}, {0x8C, 0x49}, {0x8D, 0x49}, {0x91, 0x92}, {0x93, 0x4F}, {0x94, 0x99},
      {0x95, 0x4F}, {0x96, 0x55}, {0x97, 0x55}, {0x98, 0x59}, {0xA0, 0x41}, {0xA1, 0x49}, {0xA2, 0x4F},
      {0xA3, 0x55}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0x8E, 0x8E}, {0x90, 0x90}, {0x92, 0x92},
      {0x9A, 0x9A}, {0x9B, 0x9B}, {0xA5, 0xA5}, {0xA8, 0xA8}, {0xE1, 0xE1}, {0x00, 0x00}, {0xFF, 0xFF},
  };
  for (const auto& [small, capital] : pairs) EXPECT_EQ(MatchCapital(small), capital) << int(small);
}

}  // namespace
