#include "shell/title_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "scoped_env.h"
#include "temp_dir.h"
#include "ui/memory_backend.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kLineBytes = kTitlePictureBytesPerLine;
constexpr int kAllLines = kTitlePicturePlaneLines;

// A header of the right size; its contents are never looked at.
Bytes WithHeader(const Bytes& data) {
  Bytes file;
  file.reserve(static_cast<size_t>(kTitlePictureHeaderSize) + data.size());
  file.resize(static_cast<size_t>(kTitlePictureHeaderSize), 0xAB);
  for (uint8_t b : data) file.push_back(b);
  return file;
}

// Every plane line given byte for byte: a run of one for bytes that would
// read as a count.
Bytes Literally(const std::vector<Bytes>& plane_lines) {
  Bytes data;
  for (const Bytes& line : plane_lines) {
    for (uint8_t b : line) {
      if (b >= 0xC0) data.push_back(0xC1);
      data.push_back(b);
    }
  }
  return data;
}

// The colour number that the four planes' bits make of a pixel.
uint8_t PlaneBits(const std::vector<Bytes>& plane_lines, int x, int y) {
  uint8_t colour = 0;
  for (int plane = 0; plane < 4; ++plane) {
    const Bytes& line = plane_lines[static_cast<size_t>(y * 4 + plane)];
    if (line[static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) colour |= static_cast<uint8_t>(1 << plane);
  }
  return colour;
}

// A source that counts the bytes the decoder takes.
struct CountingSource {
  Bytes Data;
  size_t Taken = 0;
  PictureByteSource Source() {
    return [this](uint8_t& byte) {
      if (Taken == Data.size()) return false;
      byte = Data[Taken++];
      return true;
    };
  }
};

TEST(DecodeTitlePicture, PlanesMakeTheColourBitsWithTheLeftmostPixelInTheHighBit) {
  // Varied bytes on every plane line, all 1400 of them.
  std::vector<Bytes> lines(kAllLines, Bytes(kLineBytes));
  std::mt19937 random(7);
  for (Bytes& line : lines)
    for (uint8_t& b : line) b = static_cast<uint8_t>(random());
  // Pixels 0-3 of the first scan line: only blue, only green, only red, only intensity.
  lines[0][0] = 0x80;
  lines[1][0] = 0x40;
  lines[2][0] = 0x20;
  lines[3][0] = 0x10;

  ui::Picture picture;
  ASSERT_EQ(DecodeTitlePicture(WithHeader(Literally(lines)), picture), kAllLines);
  EXPECT_EQ(picture.At(0, 0), 1);
  EXPECT_EQ(picture.At(1, 0), 2);
  EXPECT_EQ(picture.At(2, 0), 4);
  EXPECT_EQ(picture.At(3, 0), 8);
  EXPECT_EQ(picture.At(4, 0), 0);
  for (int y = 0; y < ui::Picture::kHeight; ++y)
    for (int x = 0; x < ui::Picture::kWidth; ++x)
      ASSERT_EQ(picture.At(x, y), PlaneBits(lines, x, y)) << "pixel " << x << ", " << y;
}

TEST(DecodeTitlePicture, RunsCarryOnAcrossPlaneAndScanLines) {
  Bytes data;
  // Plane 0 of scan line 0: 78 zeros, then a run of 5 bytes 0xFF: two end
  // plane 0, three begin plane 1.
  data.insert(data.end(), {0xC0 | 63, 0x00, 0xC0 | 15, 0x00, 0xC5, 0xFF});
  // The rest of plane 1 and planes 2 and 3 up to 2 bytes before the end of
  // scan line 0, then a run of 4 bytes 0x0F: two end plane 3, two begin
  // plane 0 of scan line 1.
  int zeros = (kLineBytes - 3) + kLineBytes + (kLineBytes - 2);
  while (zeros > 0) {
    int run = std::min(zeros, 63);
    data.insert(data.end(), {static_cast<uint8_t>(0xC0 | run), 0x00});
    zeros -= run;
  }
  data.insert(data.end(), {0xC4, 0x0F});

  ui::Picture picture;
  CountingSource source{data};
  EXPECT_EQ(DecodeTitlePicture(source.Source(), picture), 4) << "the partial line of scan line 1 is not shown";
  EXPECT_EQ(source.Taken, data.size());
  for (int x = 0; x < ui::Picture::kWidth; ++x) {
    uint8_t want = 0;
    if (x >= 78 * 8) want |= 1;  // plane 0, the run's first two bytes
    if (x < 3 * 8) want |= 2;    // plane 1, its last three
    if (x >= 78 * 8 && x % 8 >= 4) want |= 8;
    ASSERT_EQ(picture.At(x, 0), want) << "pixel " << x;
  }
  // Scan line 1 gets its bytes only with a whole plane line.
  data.insert(data.end(), {0xC0 | 63, 0x00, 0xC0 | 15, 0x00});
  ui::Picture more;
  EXPECT_EQ(DecodeTitlePicture(WithHeader(data), more), 5);
  EXPECT_EQ(more.At(0, 1), 0);
  EXPECT_EQ(more.At(4, 1), 1) << "0x0F in the first byte of plane 0";
  EXPECT_EQ(more.At(12, 1), 1);
  EXPECT_EQ(more.At(16, 1), 0);
}

TEST(DecodeTitlePicture, AByteC0IsOnePixelByteNotAnEmptyRun) {
  Bytes data = {0xC0, 0xC0 | 63, 0x00, 0xC0 | 16, 0x00};  // 1 + 79 bytes: plane 0
  ui::Picture picture;
  EXPECT_EQ(DecodeTitlePicture(WithHeader(data), picture), 1);
  EXPECT_EQ(picture.At(0, 0), 1);
  EXPECT_EQ(picture.At(1, 0), 1);
  EXPECT_EQ(picture.At(2, 0), 0);
}

TEST(DecodeTitlePicture, TakesNoByteAfterTheLastPlaneLine) {
  struct Case {
    const char* What;
    int Run;  // every step a run of this many bytes 0x55
  };
  // 80 is 2 x 40: runs end on the last line's end. 63 does not divide
  // 112,000: the last run carries 14 bytes past it, which are dropped.
  for (const Case& c : {Case{"runs ending with the picture", 40}, Case{"a run past the end", 63}}) {
    SCOPED_TRACE(c.What);
    CountingSource source;
    int left = kAllLines * kLineBytes;
    while (left > 0) {
      source.Data.insert(source.Data.end(), {static_cast<uint8_t>(0xC0 | c.Run), 0x55});
      left -= c.Run;
    }
    const size_t needed = source.Data.size();
    // A palette block after the picture, as some writers add.
    source.Data.push_back(0x0C);
    source.Data.insert(source.Data.end(), 768, 0xEE);

    ui::Picture picture;
    EXPECT_EQ(DecodeTitlePicture(source.Source(), picture), kAllLines);
    EXPECT_EQ(source.Taken, needed);
    EXPECT_EQ(picture.At(638, 349), 0);
    EXPECT_EQ(picture.At(639, 349), 15);
  }
}

TEST(DecodeTitlePicture, DataEndingEarlyEndsThePictureThere) {
  struct Case {
    const char* What;
    Bytes File;
    int Lines;
  };
  Bytes five_and_a_half(static_cast<size_t>(kLineBytes * 5 + 30), 0x11);
  Bytes run_without_byte = five_and_a_half;
  run_without_byte.push_back(0xC7);
  const Case cases[] = {
      {"empty", {}, 0},
      {"shorter than the header", Bytes(100, 0), 0},
      {"only the header", WithHeader({}), 0},
      {"in a plane line", WithHeader(five_and_a_half), 5},
      {"in a run", WithHeader(run_without_byte), 5},
  };
  for (const Case& c : cases) {
    ui::Picture picture;
    EXPECT_EQ(DecodeTitlePicture(c.File, picture), c.Lines) << c.What;
    // What was complete is there; the rest stays black.
    EXPECT_EQ(picture.At(3, 0), c.Lines > 0 ? 15 : 0) << c.What;
    // The partial line of plane 1 is not shown.
    EXPECT_EQ(picture.At(3, 1), c.Lines > 4 ? 1 : 0) << c.What;
    EXPECT_EQ(picture.At(639, 349), 0) << c.What;
  }
}

TEST(DecodeTitlePicture, RandomBytesNeverReadPastTheEndNorOverrun) {
  std::mt19937 random(2024);
  for (int round = 0; round < 300; ++round) {
    CountingSource source;
    // Now and then long enough to make a whole picture.
    size_t size = round % 10 == 0 ? 250000 : random() % 4000;
    for (size_t i = 0; i < size; ++i) source.Data.push_back(static_cast<uint8_t>(random()));
    ui::Picture picture;
    int lines = DecodeTitlePicture(source.Source(), picture);
    ASSERT_GE(lines, 0);
    ASSERT_LE(lines, kAllLines);
    ASSERT_LE(source.Taken, source.Data.size());
    if (lines == kAllLines) {
      ASSERT_LT(source.Taken, source.Data.size()) << "round " << round;
    }
    for (uint8_t p : picture.Pixels) ASSERT_LT(p, 16);
  }
}

// A temporary directory for picture files, removed with everything in it.
class TitlePictureFiles : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return temp_ / name; }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    temp_.Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return Path(name);
  }

  testing_support::TempDir temp_{"inkpost-title"};
  const std::string dir_ = temp_.Path();
};

// A picture file with four coloured bands, blue, green, red and white, and
// the same picture decoded by hand.
Bytes BandsFile(ui::Picture& picture) {
  std::vector<Bytes> lines;
  for (int y = 0; y < ui::Picture::kHeight; ++y) {
    uint8_t colour = y < 90 ? 1 : y < 180 ? 2 : y < 270 ? 4 : 15;
    for (int plane = 0; plane < 4; ++plane) lines.push_back(Bytes(kLineBytes, (colour >> plane) & 1 ? 0xFF : 0x00));
    for (int x = 0; x < ui::Picture::kWidth; ++x) picture.Set(x, y, colour);
  }
  return WithHeader(Literally(lines));
}

TEST_F(TitlePictureFiles, LoadsAFileAndRefusesWhatIsNotOne) {
  ui::Picture want;
  const std::string good = Write("INKPO.PIC", BandsFile(want));
  ui::Picture picture;
  ASSERT_TRUE(LoadTitlePicture(good.c_str(), picture));
  EXPECT_TRUE(picture == want);

  ui::Picture untouched;
  untouched.Set(5, 5, 9);
  picture = untouched;
  EXPECT_FALSE(LoadTitlePicture(Path("missing.pic").c_str(), picture));
  ASSERT_EQ(mkdir(Path("dir.pic").c_str(), 0700), 0);
  EXPECT_FALSE(LoadTitlePicture(Path("dir.pic").c_str(), picture));
  // A pipe would wait for a writer that never comes.
  ASSERT_EQ(mkfifo(Path("fifo.pic").c_str(), 0600), 0);
  EXPECT_FALSE(LoadTitlePicture(Path("fifo.pic").c_str(), picture));
  EXPECT_TRUE(picture == untouched);

  // Only a header: there is a picture, all black.
  ASSERT_TRUE(LoadTitlePicture(Write("header.pic", WithHeader({})).c_str(), picture));
  EXPECT_TRUE(picture == ui::Picture{});
}

TEST_F(TitlePictureFiles, AHugeFileIsReadOnlyAsFarAsThePictureGoes) {
  // 64 GiB of zeros that take no space: each zero is one pixel byte, so the
  // picture is complete after 112,000 of them.
  const std::string path = Path("huge.pic");
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t{64} << 30), 0);
  close(fd);
  ui::Picture picture;
  picture.Set(0, 0, 15);
  ASSERT_TRUE(LoadTitlePicture(path.c_str(), picture));
  EXPECT_TRUE(picture == ui::Picture{});
}

// The screen before the picture: some text to see whether it was touched.
ui::Crt CrtWithText(ui::MemoryBackend& backend) {
  ui::Crt crt;
  ui::InitCrt(crt, backend);
  ui::FastWrite(crt, "before the picture", 5, 10, 0x1E);
  return crt;
}

TEST_F(TitlePictureFiles, ShowsThePictureUntilOneKeyThenAClearScreen) {
  ui::Picture want;
  const std::string path = Write("INKPO.PIC", BandsFile(want));
  ui::MemoryBackend backend;
  ui::Crt crt = CrtWithText(backend);
  crt.TextAttr = 0x07;
  // Mouse buttons do not end it; F1 does, and Enter stays for the menu.
  backend.ScriptMouse(ui::kMouseLeft, 3, 3);
  backend.Script({ui::kKeyF1, ui::kKeyEnter});

  ShowTitlePicture(crt, path.c_str());

  ASSERT_EQ(backend.Pictures().size(), 1u);
  EXPECT_TRUE(backend.Pictures()[0] == want);
  EXPECT_EQ(backend.PictureAtWaits(), (std::vector<bool>{true, true})) << "the picture stays while waiting";
  EXPECT_EQ(backend.ScriptLeft(), 1u) << "only F1 is used up";
  EXPECT_FALSE(backend.PictureOnDisplay());
  ui::Screen blank;
  for (int row = 1; row <= ui::kScreenRows; ++row) {
    EXPECT_EQ(crt.Screen.RowText(row), std::string(ui::kScreenCols, ' ')) << "row " << row;
    EXPECT_EQ(crt.Screen.RowAttrs(row), blank.RowAttrs(row)) << "row " << row;
  }
  EXPECT_EQ(backend.Shown().Cells, crt.Screen.Cells) << "the clear screen is shown at once";
  EXPECT_EQ(ui::ReadKeyFromBackend(crt), ui::kKeyEnter);
}

TEST_F(TitlePictureFiles, AKeyTypedBeforeThePictureEndsIt) {
  ui::Picture want;
  const std::string path = Write("INKPO.PIC", BandsFile(want));
  ui::MemoryBackend backend;
  ui::Crt crt = CrtWithText(backend);
  backend.TypeAhead({ui::kKeySpace});
  ASSERT_TRUE(ui::KeyPressed(crt));
  ShowTitlePicture(crt, path.c_str());
  EXPECT_EQ(backend.Pictures().size(), 1u);
  EXPECT_EQ(backend.ScriptLeft(), 0u);
  EXPECT_FALSE(crt.Pending.has_value());
}

TEST_F(TitlePictureFiles, NothingHappensOnMonochromeOrWithoutAWholePicture) {
  ui::Picture want;
  const Bytes whole = BandsFile(want);
  const std::string present = Write("INKPO.PIC", whole);
  // The last plane line is 80 bytes 0xFF, each written as a run of one.
  Bytes cut = whole;
  cut.resize(cut.size() - 2 * kLineBytes);
  Bytes one_byte_short = whole;
  one_byte_short.pop_back();
  ui::Picture cut_decoded;
  ASSERT_EQ(DecodeTitlePicture(cut, cut_decoded), kAllLines - 1);
  struct Case {
    const char* What;
    bool Colour;
    std::string Path;
  };
  const Case cases[] = {
      {"monochrome display", false, present},
      {"missing file", true, Path("NONE.PIC")},
      {"a directory", true, dir_},
      {"an empty file", true, Write("empty.pic", {})},
      {"a header alone", true, Write("header.pic", WithHeader({}))},
      {"a picture cut before its last line", true, Write("cut.pic", cut)},
      {"a picture one byte short", true, Write("short.pic", one_byte_short)},
  };
  for (const Case& c : cases) {
    ui::MemoryBackend backend(c.Colour);
    ui::Crt crt = CrtWithText(backend);
    const ui::Screen before = crt.Screen;
    backend.Script(ui::kKeyF1);
    ShowTitlePicture(crt, c.Path.c_str());
    EXPECT_TRUE(backend.Pictures().empty()) << c.What;
    EXPECT_EQ(backend.Presents(), 0) << c.What;
    EXPECT_EQ(backend.ScriptLeft(), 1u) << c.What << ": no key is used up";
    EXPECT_TRUE(crt.Screen == before) << c.What;
  }
}

TEST_F(TitlePictureFiles, StartUpLooksInTheCurrentDirectory) {
  ui::Picture want;
  Write("INKPO.PIC", BandsFile(want));
  ui::MemoryBackend backend;
  ui::Crt crt = CrtWithText(backend);
  backend.Script(ui::kKeyEsc);
  {
    testing_support::InTempDir elsewhere{"inkpost-title-cwd"};
    std::filesystem::copy_file(Path("INKPO.PIC"), "INKPO.PIC");
    ShowTitlePicture(crt);
  }
  ASSERT_EQ(backend.Pictures().size(), 1u);
  EXPECT_TRUE(backend.Pictures()[0] == want);
}

// The installed layout: the program in root/bin/, its data in
// root/share/inkpost/, started from root/work/; PATH holds root/path/.
TEST(TitlePictureLookup, FoundWhereTheDataFilesAreLookedFor) {
  namespace fs = std::filesystem;
  testing_support::InTempDir in_temp{"inkpost-title-lookup"};
  const std::string root = in_temp.Dir().Path();
  for (const char* dir : {"work", "bin", "share/inkpost", "path"}) fs::create_directories(root + dir);
  fs::current_path(root + "work");
  const testing_support::ScopedEnv path{"PATH", root + "path"};

  struct Case {
    const char* Dir;  // where the only picture lies
    std::string Want;
  };
  const Case cases[] = {{"work/", root + "work/INKPO.PIC"},
                        {"bin/", root + "bin/INKPO.PIC"},
                        {"share/inkpost/", root + "bin/../share/inkpost/INKPO.PIC"},
                        {"path/", root + "path/INKPO.PIC"}};
  for (const Case& c : cases) {
    std::ofstream(root + c.Dir + "INKPO.PIC", std::ios::binary) << "x";
    std::string found = "unchanged";
    EXPECT_TRUE(LocateTitlePicture(root + "bin/", found)) << c.Dir;
    EXPECT_EQ(found, c.Want);
    fs::remove(root + c.Dir + "INKPO.PIC");
  }
  std::string found = "unchanged";
  EXPECT_FALSE(LocateTitlePicture(root + "bin/", found));
  EXPECT_EQ(found, "unchanged");

  // The share directory is only tried beside a known program directory.
  std::ofstream(root + "share/inkpost/INKPO.PIC", std::ios::binary) << "x";
  EXPECT_FALSE(LocateTitlePicture("", found));
}

}  // namespace
