/*
 * Checks that records of a fixed size are read by number through a buffer, and that a failed read
 * leaves the caller's bytes alone. The tests write a file whose records follow from their numbers,
 * open it, and compare through Reads and Fails, so a record from the wrong place shows as wrong
 * bytes. Some then change or cut the file while it is open. A record rewritten with tag 99 tells
 * whether its bytes came from the buffer or from disk.
 */
#include "database/data_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/records.h"
#include "temp_dir.h"

namespace {

constexpr size_t kSize = kAddressRecordSize;
// More records than one buffer of the reader holds, so scans cross its borders.
constexpr uint32_t kRecords = 2500;

using Record = std::array<uint8_t, kSize>;

// Record n: its number in the first four bytes, then a pattern of n and tag.
Record Pattern(uint32_t n, uint8_t tag = 0) {
  Record r{};
  for (size_t i = 0; i < kSize; ++i) r[i] = static_cast<uint8_t>(n * 7 + i + tag);
  // The pattern alone repeats every 256 records, so the number in bytes 0 to 2 keeps them apart:
  // 2499 gives 0xC3, 0x09, 0. Byte 3 holds the tag.
  r[0] = static_cast<uint8_t>(n);
  r[1] = static_cast<uint8_t>(n >> 8);
  r[2] = static_cast<uint8_t>(n >> 16);
  r[3] = tag;
  return r;
}

struct DataFilesTest : ::testing::Test {
  testing_support::TempDir Temp{"inkpost-datafiles"};
  const std::string Name = Temp / "PASMEN.DAT";
  RecordFile File;

  // Runs before the members are destroyed, so the file is closed before Temp goes. It also meets
  // files never opened or already closed, which CloseRecordFile must accept.
  ~DataFilesTest() override { CloseRecordFile(File); }

  void WriteFile(uint32_t records, size_t extra_bytes = 0) const {
    std::ofstream out(Name, std::ios::binary | std::ios::trunc);
    for (uint32_t n = 0; n < records; ++n) {
      const Record r = Pattern(n);
      out.write(reinterpret_cast<const char*>(r.data()), kSize);
    }
    out << std::string(extra_bytes, 'z');
  }
  // Changes record n on disk behind the reader's back.
  void Overwrite(uint32_t n) const {
    // Opening with in as well as out keeps the other records; out alone would empty the file.
    std::fstream out(Name, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(n * kSize));
    const Record r = Pattern(n, 99);
    out.write(reinterpret_cast<const char*>(r.data()), kSize);
  }
  // What ReadRecord gives for n: the record, or nothing when it fails (and
  // then the output must be left as it was).
  ::testing::AssertionResult Reads(uint32_t n, const Record& expected) {
    Record out;
    out.fill(0xEE);
    if (!ReadRecord(File, n, out.data())) return ::testing::AssertionFailure() << "record " << n << " not read";
    if (out != expected) return ::testing::AssertionFailure() << "record " << n << " has other bytes";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Fails(uint32_t n) {
    Record out;
    // The fill value shows whether a failing read wrote even part of a record.
    out.fill(0xEE);
    if (ReadRecord(File, n, out.data())) return ::testing::AssertionFailure() << "record " << n << " was read";
    for (uint8_t b : out)
      if (b != 0xEE) return ::testing::AssertionFailure() << "record " << n << ": output changed";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(DataFilesTest, CountsWholeRecordsOnly) {
  struct Case {
    uint32_t Records;
    size_t Extra;
  };
  for (const Case c : {Case{0, 0}, Case{0, kSize - 1}, Case{3, 0}, Case{3, 100}, Case{3, kSize - 1}}) {
    WriteFile(c.Records, c.Extra);
    ASSERT_TRUE(OpenRecordFile(File, Name, kSize)) << c.Records << " + " << c.Extra;
    EXPECT_EQ(File.Count, c.Records) << c.Records << " + " << c.Extra;
    EXPECT_TRUE(Fails(c.Records)) << "the partial record is no record";
    // With no records, c.Records - 1 would wrap round to UINT32_MAX.
    if (c.Records > 0) {
      EXPECT_TRUE(Reads(c.Records - 1, Pattern(c.Records - 1)));
    }
    CloseRecordFile(File);
  }
}

TEST_F(DataFilesTest, ScansForwardAndBackwardAcrossBufferBorders) {
  WriteFile(kRecords);
  ASSERT_TRUE(OpenRecordFile(File, Name, kSize));
  ASSERT_EQ(File.Count, kRecords);
  ASSERT_LT(File.Buffer.size() / kSize, kRecords / 2) << "the file must span several buffers";
  for (uint32_t n = 0; n < kRecords; ++n) ASSERT_TRUE(Reads(n, Pattern(n)));
  // The test comes before the decrement, so the unsigned n runs from 2499 down to 0 and the loop
  // still ends.
  for (uint32_t n = kRecords; n-- > 0;) ASSERT_TRUE(Reads(n, Pattern(n)));
  // Jumps: last, first, middle, and past the end.
  EXPECT_TRUE(Reads(kRecords - 1, Pattern(kRecords - 1)));
  EXPECT_TRUE(Reads(0, Pattern(0)));
  EXPECT_TRUE(Reads(kRecords / 2, Pattern(kRecords / 2)));
  EXPECT_TRUE(Fails(kRecords));
  // A bounds check that added 1 to the number would wrap to 0 here and let it through.
  EXPECT_TRUE(Fails(UINT32_MAX));
}

TEST_F(DataFilesTest, ServesRecordsNearbyFromTheBufferInTheDirectionOfTheScan) {
  WriteFile(kRecords);
  ASSERT_TRUE(OpenRecordFile(File, Name, kSize));
  // Forward: reading record 10 buffers the ones after it, so a change on
  // disk to record 11 is not seen, while one before it (not buffered) is.
  ASSERT_TRUE(Reads(10, Pattern(10)));
  Overwrite(11);
  Overwrite(9);
  EXPECT_TRUE(Reads(11, Pattern(11)));
  EXPECT_TRUE(Reads(9, Pattern(9, 99)));
  // Backward from the end: the records before the one read are buffered.
  ASSERT_TRUE(Reads(kRecords - 1, Pattern(kRecords - 1)));
  // Stepping from 2499 down to 2498 makes the scan a backward one. Record 2497 is then changed on
  // disk but still comes out with its old bytes.
  ASSERT_TRUE(Reads(kRecords - 2, Pattern(kRecords - 2)));
  Overwrite(kRecords - 3);
  EXPECT_TRUE(Reads(kRecords - 3, Pattern(kRecords - 3)));
}

TEST_F(DataFilesTest, AFileCutShortAfterOpeningFailsPastItsNewEnd) {
  WriteFile(kRecords);
  ASSERT_TRUE(OpenRecordFile(File, Name, kSize));
  // Nothing has been read yet, so no buffered record can hide the cut. Count stays 2500, so the
  // failures must come from the short reads themselves, and they must not spoil the later reads of
  // 9 and 0.
  ASSERT_EQ(truncate(Name.c_str(), static_cast<off_t>(10 * kSize + kSize / 2)), 0);
  EXPECT_TRUE(Fails(10)) << "half a record";
  EXPECT_TRUE(Fails(kRecords - 1));
  EXPECT_TRUE(Fails(2000));
  EXPECT_TRUE(Reads(9, Pattern(9)));
  EXPECT_TRUE(Reads(0, Pattern(0)));
  EXPECT_EQ(File.Count, kRecords) << "the count is the one taken at opening";
}

TEST_F(DataFilesTest, RefusesWhatIsNoRegularFile) {
  std::filesystem::create_directory(Temp / "dir");
  EXPECT_FALSE(OpenRecordFile(File, Temp / "dir", kSize));
  EXPECT_FALSE(OpenRecordFile(File, Temp / "missing", kSize));
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here.
  ASSERT_EQ(mkfifo((Temp / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(OpenRecordFile(File, Temp / "fifo", kSize)) << "and does not hang on it";
  WriteFile(3);
  EXPECT_FALSE(OpenRecordFile(File, Name, 0));
  EXPECT_TRUE(Fails(0)) << "a file that did not open reads nothing";
}

TEST_F(DataFilesTest, AClosedFileReadsNothingAndReopensFromTheStart) {
  WriteFile(5);
  ASSERT_TRUE(OpenRecordFile(File, Name, kSize));
  ASSERT_TRUE(Reads(4, Pattern(4)));
  CloseRecordFile(File);
  EXPECT_TRUE(Fails(0));
  ASSERT_TRUE(OpenRecordFile(File, Name, kCommitteeRecordSize));
  EXPECT_EQ(File.Count, 5 * kSize / kCommitteeRecordSize);
  std::array<uint8_t, kCommitteeRecordSize> out{};
  ASSERT_TRUE(ReadRecord(File, 1, out.data()));
  const Record first = Pattern(0);
  // Record 1 at the smaller size starts kCommitteeRecordSize bytes in, still inside the first
  // address record. Bytes kept from the first opening, when record 4 was read, would not match.
  EXPECT_TRUE(std::equal(out.begin(), out.end(), first.begin() + kCommitteeRecordSize));
}

}  // namespace
