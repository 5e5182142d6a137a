/*
 * Checks the lookup of a ZIP's state and district pairs, once through a file on disk and once over
 * the same bytes in memory. Tests build rows, Records packs them into the file's byte layout, and
 * Pairs turns a result into short text to compare. The fixture's Find writes the bytes, asks both
 * lookups and fails when they differ. Large, crowded, cut off, damaged and unsorted data are each
 * tried, then a missing file and the check of a ZIP's form.
 */
#include "database/zip_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

// One record, eight bytes when packed: five digits, two state letters and a district byte. Nothing
// here checks the lengths, so a Zip or State of another length would shift the records after it.
struct Row {
  std::string Zip;
  std::string State;
  uint8_t District;
};

std::string Records(const std::vector<Row>& rows) {
  std::string bytes;
  // The cast appends the district as one raw byte, not as digits: {"10001", "NY", 12} becomes
  // "10001NY" and the byte 0x0C.
  for (const Row& r : rows) bytes += r.Zip + r.State + static_cast<char>(r.District);
  return bytes;
}

// "NY 10,NY 12": the pairs found, in order.
std::string Pairs(const std::vector<ZipDistrict>& pairs) {
  std::string text;
  for (const ZipDistrict& p : pairs) text += (text.empty() ? "" : ",") + p.State + " " + std::to_string(p.District);
  return text;
}

std::string FindInBytes(const std::string& bytes, std::string_view zip) {
  std::vector<ZipDistrict> out;
  FindZipDistricts(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), zip, out);
  return Pairs(out);
}

class ZipLookupTest : public ::testing::Test {
 protected:
  testing_support::TempDir Temp{"inkpost-zip"};
  // Must stay below Temp, since members are initialized in the order they are declared.
  const std::string Path = Temp / "PASZIP.DAT";

  // The lookup through the file; it must agree with the one in memory.
  std::string Find(const std::string& bytes, std::string_view zip) {
    Temp.Write("PASZIP.DAT", bytes);
    std::vector<ZipDistrict> out;
    const ZipLookup result = LookUpZip(Path, zip, out);
    // Found and a non-empty list must go together. These are EXPECTs because gtest's ASSERT macros
    // need a function that returns void.
    EXPECT_EQ(result == ZipLookup::Found, !out.empty()) << zip;
    EXPECT_NE(result, ZipLookup::NoFile) << zip;
    const std::string from_file = Pairs(out);
    EXPECT_EQ(from_file, FindInBytes(bytes, zip)) << zip;
    return from_file;
  }
};

// Sorted by ZIP, as the search expects. 10001 has two districts in one state, 42223 lies in two
// states, and 00601 and 99950 are the first and last records.
const std::vector<Row> kSmall = {{"00601", "PR", 0}, {"10001", "NY", 10}, {"10001", "NY", 12}, {"42223", "KY", 1},
                                 {"42223", "TN", 7}, {"78701", "TX", 37}, {"99501", "AK", 0},  {"99950", "AK", 0}};

TEST_F(ZipLookupTest, FindsEveryPairOfAZipAndNothingElse) {
  const std::string bytes = Records(kSmall);
  struct Case {
    const char* Zip;
    const char* Pairs;
  } cases[] = {
      {"00601", "PR 0"},      {"10001", "NY 10,NY 12"},
      {"42223", "KY 1,TN 7"}, {"78701", "TX 37"},
      {"99950", "AK 0"},      {"00600", ""},
      {"20500", ""},          {"99999", ""},
      {"1234", ""},           {"123456", ""},
      {"1000a", ""},          {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(bytes, c.Zip), c.Pairs) << c.Zip;
}

// Enough records that the search halves many times before it reads the
// last span; runs of one to six pairs fall on every boundary.
TEST_F(ZipLookupTest, LargeSortedFileFindsEachZipsRunWhole) {
  std::vector<Row> rows;
  std::vector<std::string> zips;
  static const char* const kStates[] = {"AL", "CA", "NY", "TX", "WY", "VA"};
  for (int n = 0; n < 9000; ++n) {
    char zip[6];
    // Multiples of 11 from 00000 to 98989, so there are unused ZIPs between neighbours and five
    // digits with the final zero fit in zip.
    std::snprintf(zip, sizeof zip, "%05d", n * 11);
    zips.emplace_back(zip);
  }
  // ZIP number i gets i % 6 + 1 records: number 8, "00088", gets AL 1, CA 2 and NY 3.
  for (size_t i = 0; i < zips.size(); ++i)
    for (size_t k = 0; k <= i % 6; ++k) rows.push_back({zips[i], kStates[k], static_cast<uint8_t>(k + 1)});
  const std::string bytes = Records(rows);
  Temp.Write("PASZIP.DAT", bytes);
  std::vector<ZipDistrict> out;
  // out is reused without clearing, so the size checks also require each lookup to replace the
  // earlier result.
  for (size_t i = 0; i < zips.size(); ++i) {
    ASSERT_EQ(LookUpZip(Path, zips[i], out), ZipLookup::Found) << zips[i];
    ASSERT_EQ(out.size(), i % 6 + 1) << zips[i];
    // The last state shows that the run's end was reached: for number 8 it is NY.
    EXPECT_EQ(out.back().State, kStates[i % 6]) << zips[i];
    FindZipDistricts(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), zips[i], out);
    ASSERT_EQ(out.size(), i % 6 + 1) << zips[i];
  }
  // None is a multiple of 11: three fall between stored ZIPs, and 98990 and 99999 come after the
  // last one.
  for (const char* missing : {"00001", "00012", "50000", "98990", "99999"})
    EXPECT_EQ(LookUpZip(Path, missing, out), ZipLookup::NotFound) << missing;
}

// ZIPs crowded at both ends of 00000-99999, some with two pairs, in a file
// that the search halves several times before its last read.
TEST_F(ZipLookupTest, CrowdedZipsAreFoundAtBothEnds) {
  std::vector<Row> rows;
  std::vector<std::string> zips;
  for (int n = 0; n < 9000; ++n) {
    char zip[6];
    // The first 6000 ZIPs are 00000 to 05999; from n = 6000 on they are 95000 to 97999.
    std::snprintf(zip, sizeof zip, "%05d", (n < 6000 ? n : 89000 + n) % 100000);
    zips.emplace_back(zip);
    rows.push_back({zip, "NY", static_cast<uint8_t>(n % 50)});
    // n is also the ZIP's index in zips, so the size check below can use i % 7 to tell which ones
    // have two pairs.
    if (n % 7 == 0) rows.push_back({zip, "NJ", 1});
  }
  const std::string bytes = Records(rows);
  Temp.Write("PASZIP.DAT", bytes);
  std::vector<ZipDistrict> out;
  // 13 shares no factor with 7, so the sample takes in ZIPs with one pair and with two.
  for (size_t i = 0; i < zips.size(); i += 13) {
    ASSERT_EQ(LookUpZip(Path, zips[i], out), ZipLookup::Found) << zips[i];
    const std::string from_file = Pairs(out);
    EXPECT_EQ(from_file, FindInBytes(bytes, zips[i])) << zips[i];
    EXPECT_EQ(out.size(), i % 7 == 0 ? 2u : 1u) << zips[i];
  }
  // Just past the lower block, inside the gap, just before the upper block and beyond its end.
  for (const char* missing : {"06000", "50000", "94999", "99999"})
    EXPECT_EQ(LookUpZip(Path, missing, out), ZipLookup::NotFound) << missing;
}

TEST_F(ZipLookupTest, PartialRecordAtTheEndIsIgnored) {
  const std::string bytes = Records(kSmall);
  // Seven bytes, one short of a record: the district is lacking.
  EXPECT_EQ(Find(bytes + "99999AK", "99999"), "");
  EXPECT_EQ(Find(bytes + "99999AK", "99950"), "AK 0");
  // Cut inside the last record: the one before it is the last one read.
  EXPECT_EQ(Find(bytes.substr(0, bytes.size() - 1), "99950"), "");
  EXPECT_EQ(Find(bytes.substr(0, bytes.size() - 1), "99501"), "AK 0");
  EXPECT_EQ(Find("1000", "10001"), "");
  EXPECT_EQ(Find("", "10001"), "");
}

TEST_F(ZipLookupTest, DamagedRecordsGiveOnlyWholeMatchingPairs) {
  // Damaged states are skipped, repeats given once.
  EXPECT_EQ(
      Find(Records({{"10001", "N\x01", 10}, {"10001", "NY", 12}, {"10001", "NY", 12}, {"10001", "ny", 3}}), "10001"),
      "NY 12");
  // Repeats do not hide the pairs after them.
  std::vector<Row> repeats(100, {"10001", "NY", 10});
  repeats.push_back({"10001", "TX", 5});
  // Another ZIP after the run, so that it ends at a different record and not at the end of the
  // data.
  repeats.push_back({"10002", "AK", 0});
  EXPECT_EQ(Find(Records(repeats), "10001"), "NY 10,TX 5");
  // A flood of one ZIP is cut at the list's limit.
  EXPECT_EQ(FindInBytes(Records(std::vector<Row>(5000, {"10001", "NY", 10})), "10001"), "NY 10");
  std::vector<Row> flood;
  static const char* const kTwoLetters[] = {"AA", "AB", "AC", "AD", "AE", "AF", "AG", "AH"};
  // The district byte wraps after 255, so the 4000 records hold 8 * 256 = 2048 different pairs.
  // kMaxZipDistricts must not exceed that for the size check to hold.
  for (int i = 0; i < 4000; ++i) flood.push_back({"10001", kTwoLetters[i % 8], static_cast<uint8_t>(i / 8)});
  std::vector<ZipDistrict> out;
  const std::string bytes = Records(flood);
  FindZipDistricts(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "10001", out);
  EXPECT_EQ(out.size(), kMaxZipDistricts);
}

TEST_F(ZipLookupTest, UnsortedFileFindsNoOtherZipsPairs) {
  std::vector<Row> rows;
  for (int n = 0; n < 3000; ++n) {
    char zip[6];
    // 7919 shares no factor with 100000, so the 3000 ZIPs all differ and each has a single pair to
    // compare with.
    std::snprintf(zip, sizeof zip, "%05d", (n * 7919) % 100000);
    rows.push_back({zip, n % 2 ? "TX" : "NY", static_cast<uint8_t>(n % 50)});
  }
  std::reverse(rows.begin(), rows.end());
  const std::string bytes = Records(rows);
  Temp.Write("PASZIP.DAT", bytes);
  std::vector<ZipDistrict> out;
  for (const Row& r : rows) {
    // The result is left unchecked because either outcome is allowed. Pairs left in out from the
    // ZIP before would fail the loop below.
    LookUpZip(Path, r.Zip, out);
    // At worst not found; when found, it is this ZIP's own pair.
    for (const ZipDistrict& pair : out) {
      EXPECT_EQ(pair.State, r.State) << r.Zip;
      EXPECT_EQ(pair.District, r.District) << r.Zip;
    }
  }
}

TEST_F(ZipLookupTest, MissingFileOrNoFileIsTold) {
  std::vector<ZipDistrict> out;
  // Nothing has been written yet, so this must come before the Write below.
  EXPECT_EQ(LookUpZip(Path, "10001", out), ZipLookup::NoFile);
  EXPECT_EQ(LookUpZip(Temp.Path(), "10001", out), ZipLookup::NoFile);  // a directory
  // An empty file still counts as a file: the answer changes from NoFile to NotFound.
  Temp.Write("PASZIP.DAT", "");
  EXPECT_EQ(LookUpZip(Path, "10001", out), ZipLookup::NotFound);
}

TEST(IsZipCode, FiveDigitsOnly) {
  for (const char* yes : {"00000", "78701", "99999"}) EXPECT_TRUE(IsZipCode(yes)) << yes;
  // The last four have five characters, so length alone cannot refuse them; " 1234" and "-1234"
  // would even pass as numbers.
  for (const char* no : {"", "1234", "123456", "1234 ", " 1234", "12a45", "-1234"}) EXPECT_FALSE(IsZipCode(no)) << no;
}

}  // namespace
