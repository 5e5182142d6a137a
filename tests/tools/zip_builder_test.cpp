#include "mkdb/zip_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace mkdb {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string RecordText(const ZipRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.data()), 7) + " " + std::to_string(r[7]);
}

TEST(ZipBuilder, BundledTableBuildsSortedRecordsWithoutTheStatesTheListLacks) {
  ZipTable table;
  BuildError error;
  ASSERT_TRUE(BuildZipTable("zip-districts.csv", ReadFile(INKPOST_ZIP_CSV), table, error)) << FormatError(error);
  // 42,082 rows less the three of the Northern Mariana Islands.
  EXPECT_EQ(table.records.size(), 42079u);
  EXPECT_EQ(table.skipped_rows, 3u);
  EXPECT_EQ(table.skipped_states, std::vector<std::string>{"MP"});
  EXPECT_TRUE(std::is_sorted(table.records.begin(), table.records.end()));
  std::vector<std::string> texts;
  for (const ZipRecord& r : table.records)
    if (std::string_view(reinterpret_cast<const char*>(r.data()), 5) == "10001" ||
        std::string_view(reinterpret_cast<const char*>(r.data()), 5) == "78701")
      texts.push_back(RecordText(r));
  EXPECT_EQ(texts, (std::vector<std::string>{"10001NY 10", "10001NY 12", "78701TX 37"}));
}

TEST(ZipBuilder, SortsByZipStateDistrictAndDropsRepeats) {
  ZipTable table;
  BuildError error;
  ASSERT_TRUE(BuildZipTable("z.csv",
                            "state,zip,district,extra\r\nTN,42223,7,x\r\nNY,10001,12,x\r\nKY,42223,1,x\r\n"
                            "NY,10001,12,y\r\nNY,10001,10,x\r\nPR,00601,0,x\r\nAK,99501,255,x\n",
                            table, error))
      << FormatError(error);
  std::vector<std::string> texts;
  for (const ZipRecord& r : table.records) texts.push_back(RecordText(r));
  EXPECT_EQ(texts, (std::vector<std::string>{"00601PR 0", "10001NY 10", "10001NY 12", "42223KY 1", "42223TN 7",
                                             "99501AK 255"}));

  testing_support::TempDir out{"inkpost-zip-out"};
  std::string write_error;
  ASSERT_TRUE(WriteZipFile(table, out.Path(), write_error)) << write_error;
  const std::string bytes = ReadFile(out / "PASZIP.DAT");
  ASSERT_EQ(bytes.size(), 6 * kZipRecordSize);
  EXPECT_EQ(bytes.substr(0, 16), std::string("00601PR\0" "10001NY\x0a", 16));
}

TEST(ZipBuilder, FaultsEndTheBuildAtTheirLineAndColumn) {
  struct Case {
    const char* csv;
    const char* error;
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
    EXPECT_FALSE(BuildZipTable("z.csv", c.csv, table, error)) << c.csv;
    EXPECT_EQ(FormatError(error), c.error) << c.csv;
  }
}

}  // namespace
}  // namespace mkdb
