/*
 * Checks the ZIP table built from CSV, both by itself and as the source of searches in the member
 * database. Small literal tables pin down the sorting, the dropped repeats, the states left out
 * and the place named in each error; the bundled tables give the row count and a search for each
 * state and district pair. The joint test builds both tables and runs the pairs of one through
 * MatchRecord on the other, so it fails when the two disagree.
 */
#include "mkdb/zip_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/criteria_screen.h"
#include "database/match.h"
#include "temp_dir.h"
#include "tools/read_file.h"

namespace mkdb {
namespace {

// A record is five ZIP digits, two state letters and one district byte. The first seven print as
// they stand and the byte as a number, so 10001, NY and 10 give "10001NY 10".
std::string RecordText(const ZipRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.data()), 7) + " " + std::to_string(r[7]);
}

TEST(ZipBuilder, BundledTableBuildsSortedRecordsOfEveryRow) {
  ZipTable table;
  BuildError error;
  ASSERT_TRUE(BuildZipTable("zip-districts.csv", ReadFile(INKPOST_ZIP_CSV), table, error)) << FormatError(error);
  // All 42,082 rows: every state of the table is in the program's list,
  // the Northern Mariana Islands too.
  EXPECT_EQ(table.Records.size(), 42082u);
  EXPECT_EQ(table.SkippedRows, 0u);
  EXPECT_TRUE(table.SkippedStates.empty());
  EXPECT_TRUE(std::is_sorted(table.Records.begin(), table.Records.end()));
  std::vector<std::string> texts;
  for (const ZipRecord& r : table.Records) {
    const std::string_view zip(reinterpret_cast<const char*>(r.data()), 5);
    // The samples are a ZIP with two districts, one with a single district and a group with
    // district 0. They are taken in table order, so the comparison checks their order as well.
    if (zip == "10001" || zip == "78701" || zip.substr(0, 4) == "9695") texts.push_back(RecordText(r));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"10001NY 10", "10001NY 12", "78701TX 37", "96950MP 0", "96951MP 0",
                                             "96952MP 0"}));
}

// F3's search on the bundled data: the ZIP's state and district, the
// state's senators with them.
TEST(ZipBuilder, BundledZipsFindTheDistrictsMemberAndTheStatesSenators) {
  ZipTable zips;
  Database db;
  BuildError error;
  ASSERT_TRUE(BuildZipTable("zip-districts.csv", ReadFile(INKPOST_ZIP_CSV), zips, error)) << FormatError(error);
  ASSERT_TRUE(BuildDatabase(INKPOST_MEMBERS_CSV, ReadFile(INKPOST_MEMBERS_CSV), INKPOST_COMMITTEES_CSV,
                            ReadFile(INKPOST_COMMITTEES_CSV), "26", db, error))
      << FormatError(error);
  // It is the last record and no member, so it has to go before the search loop runs over
  // db.Members.
  db.Members.pop_back();  // the information record
  // Matches the members one by one, asking for senators only where the state has them. The
  // pointers lead into db.Members, which must not change while they are in use.
  const auto found = [&db](const std::string& state, uint8_t district) {
    SearchCriteria criteria;
    criteria.State = state;
    criteria.District = district;
    criteria.WithSenators = StateHasSenators(state);
    std::vector<const AddressRecord*> out;
    for (const AddressRecord& r : db.Members)
      if (MatchRecord(r, nullptr, criteria)) out.push_back(&r);
    return out;
  };
  // Sorted, so that the expected lists do not depend on the order of the member table.
  const auto last_names = [](const std::vector<const AddressRecord*>& records) {
    std::vector<std::string> names;
    for (const AddressRecord* r : records) names.emplace_back(r->LastName());
    std::sort(names.begin(), names.end());
    return names;
  };
  // TX and AK give two senators and one member of the House, AK with district 0; DC and MP have no
  // senators, so a single name is expected.
  struct Case {
    const char* State;
    uint8_t District;
    std::vector<std::string> Names;
  } cases[] = {
      {"TX", 37, {"Cornyn", "Cruz", "Doggett"}},
      {"AK", 0, {"Begich", "Murkowski", "Sullivan"}},
      {"DC", 0, {"Norton"}},
      {"MP", 0, {"King-Hinds"}},
  };
  for (const Case& c : cases) EXPECT_EQ(last_names(found(c.State, c.District)), c.Names) << c.State;

  // Every pair of the ZIP table: the state's own members only, its two
  // senators where it has them, at most one member of the House.
  std::vector<std::pair<std::string, uint8_t>> pairs;
  // Bytes 5 and 6 are the state, byte 7 the district.
  for (const ZipRecord& r : zips.Records)
    pairs.emplace_back(std::string(reinterpret_cast<const char*>(r.data()) + 5, 2), r[7]);
  // unique drops only neighbours that are equal, so the sort has to come first. The search below
  // then runs once for a pair and not once for each ZIP row.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (const auto& [state, district] : pairs) {
    const auto records = found(state, district);
    size_t senators = 0, house = 0;
    for (const AddressRecord* r : records) {
      EXPECT_EQ(r->State(), state);
      (r->Job() == 'S' ? senators : house) += 1;
      // Senators belong to the whole state and are not compared by district, and for district 0
      // the member's own number is not compared.
      if (r->Job() != 'S' && district != 0) {
        EXPECT_EQ(r->District(), district) << state;
      }
    }
    // int{district} prints a number; a bare uint8_t would be written as a character.
    EXPECT_EQ(senators, StateHasSenators(state) ? 2u : 0u) << state << " " << int{district};
    // At most one, so a pair for which the table has no member of the House passes too.
    EXPECT_LE(house, 1u) << state << " " << int{district};
  }
}

// A state outside the list does not fail the build. Its rows are counted one by one but its name
// is kept once: two rows of FM and one of PW make 3 rows and two names.
TEST(ZipBuilder, RowsOfAStateTheListLacksAreLeftOutAndNamed) {
  ZipTable table;
  BuildError error;
  ASSERT_TRUE(BuildZipTable("z.csv", "zip,state,district\r\n96941,FM,0\r\n96950,MP,0\r\n96940,PW,0\r\n96942,FM,0\r\n",
                            table, error))
      << FormatError(error);
  ASSERT_EQ(table.Records.size(), 1u);
  EXPECT_EQ(RecordText(table.Records[0]), "96950MP 0");
  EXPECT_EQ(table.SkippedRows, 3u);
  EXPECT_EQ(table.SkippedStates, (std::vector<std::string>{"FM", "PW"}));
}

TEST(ZipBuilder, SortsByZipStateDistrictAndDropsRepeats) {
  ZipTable table;
  BuildError error;
  // The columns are found by name, here in another order and with one more, and the last row ends
  // in LF alone. The second NY 10001 12 differs only in the extra column and is still a repeat, so
  // seven rows give six records.
  ASSERT_TRUE(BuildZipTable("z.csv",
                            "state,zip,district,extra\r\nTN,42223,7,x\r\nNY,10001,12,x\r\nKY,42223,1,x\r\n"
                            "NY,10001,12,y\r\nNY,10001,10,x\r\nPR,00601,0,x\r\nAK,99501,255,x\n",
                            table, error))
      << FormatError(error);
  std::vector<std::string> texts;
  for (const ZipRecord& r : table.Records) texts.push_back(RecordText(r));
  EXPECT_EQ(texts, (std::vector<std::string>{"00601PR 0", "10001NY 10", "10001NY 12", "42223KY 1", "42223TN 7",
                                             "99501AK 255"}));

  testing_support::TempDir out{"inkpost-zip-out"};
  std::string write_error;
  ASSERT_TRUE(WriteZipFile(table, out.Path(), write_error)) << write_error;
  const std::string bytes = ReadFile(out / "PASZIP.DAT");
  ASSERT_EQ(bytes.size(), 6 * kZipRecordSize);
  // The length 16 is passed because the first record ends in a zero byte, where a plain C string
  // would stop. The literal is split there because an octal escape takes up to three digits:
  // "\010001" would read as \010 and "001".
  EXPECT_EQ(bytes.substr(0, 16), std::string("00601PR\0"
                                             "10001NY\x0a",
                                             16));
}

// Columns count from 1 and point at the start of the field: after "10001," the state is at 7,
// after "NY," the district at 10. A short row is reported at its last field, a fault of the header
// at 1:1. "0012" is refused although its value would be in range.
TEST(ZipBuilder, FaultsEndTheBuildAtTheirLineAndColumn) {
  struct Case {
    const char* Csv;
    const char* Error;
  } cases[] = {
      {"zip,state,district\r\n1234,NY,1\r\n", "z.csv:2:1: zip must be five digits, not '1234'"},
      {"zip,state,district\r\n1000a,NY,1\r\n", "z.csv:2:1: zip must be five digits, not '1000a'"},
      {"zip,state,district\r\n10001,ny,1\r\n", "z.csv:2:7: state must be two capital letters, not 'ny'"},
      {"zip,state,district\r\n10001,NYC,1\r\n", "z.csv:2:7: state must be two capital letters, not 'NYC'"},
      {"zip,state,district\r\n10001,NY,256\r\n", "z.csv:2:10: district must be a number from 0 to 255, not '256'"},
      {"zip,state,district\r\n10001,NY,\r\n", "z.csv:2:10: district must be a number from 0 to 255, not ''"},
      {"zip,state,district\r\n10001,NY,-1\r\n", "z.csv:2:10: district must be a number from 0 to 255, not '-1'"},
      {"zip,state,district\r\n10001,NY,0012\r\n", "z.csv:2:10: district must be a number from 0 to 255, not '0012'"},
      {"zip,state,district\r\n10001,NY\r\n", "z.csv:2:7: the row has 2 fields, the header 3"},
      {"zip,district\r\n10001,1\r\n", "z.csv:1:1: the header has no column 'state'"},
      {"zip,state,district,zip\r\n", "z.csv:1:1: column 'zip' appears twice"},
      {"", "z.csv:1:1: the file is empty; a header row is expected"},
  };
  for (const Case& c : cases) {
    ZipTable table;
    BuildError error;
    EXPECT_FALSE(BuildZipTable("z.csv", c.Csv, table, error)) << c.Csv;
    EXPECT_EQ(FormatError(error), c.Error) << c.Csv;
  }
}

}  // namespace
}  // namespace mkdb
