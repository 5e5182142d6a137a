// A long session on the bundled data: many search runs placing into the
// letter, the output file and the merge file in turn, and many saves of
// the letter, with the files exact at the end and the program's memory
// about where it was after the first run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

constexpr int kRuns = 50;
constexpr int kSavesPerRun = 4;  // 200 in all
constexpr long kMostGrowthKb = 2048;

// AddressSanitizer holds freed memory back in its quarantine, so the
// resident size of a sanitized program grows by design; its leak checker
// at exit watches the memory there instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr const char* kCruzBlock = "Senator Ted Cruz\r\n300 E 8th\r\nSuite 961\r\nAustin, TX 78701\r\n";
constexpr const char* kMergeRecord =
    "Senator Ted Cruz\r\n300 E 8th\r\nSuite 961\r\nAustin, TX 78701\x12\r\nSenator Cruz\x12\r\n\x05";

// Resident memory of a process in kB, from /proc/<pid>/status; -1 unknown.
long ResidentKb(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

struct SoakE2E : ::testing::Test {
  testing_support::TempDir Work{"inkpost-soak-e2e"};
  std::unique_ptr<TmuxSession> Session;
  // The letter's text as the editor holds it (without the end mark).
  std::string Letter;
  int Saves = 0;

  std::string Path(const char* name) const { return Work / name; }

  void Address(const std::string& item) {
    ASSERT_TRUE(Session->SendKey("a"));
    ASSERT_TRUE(Session->WaitForText(4, 3, "Select Database of Addresses"));
    ASSERT_TRUE(Session->SendKey(item));
  }
  // The Address menu stays open after most of its commands (a placement
  // that changed the letter closes it); Esc closes it.
  void CloseAddressMenu() {
    bool open = false;
    ASSERT_TRUE(Session->WaitFor(
        [&open](const Screen& s) {
          if (s[14].find("DataBase Info") != std::string::npos || s[5].find("Enter the search") != std::string::npos)
            return false;
          open = s[3].find("Select Database of Addresses") != std::string::npos;
          return open || s[0].rfind(kHelpAddress, 0) == 0;
        },
        "the end of the command"));
    if (!open) return;
    ASSERT_TRUE(Session->SendKey("Escape"));
    ASSERT_TRUE(
        Session->WaitFor([](const Screen& s) { return s[3].find("Select Database of Addresses") == std::string::npos; },
                         "the Address menu to close"));
  }
  // The letter in the editor: a character typed at its start, then F2.
  void SaveLetter() {
    const std::string ch(1, static_cast<char>('a' + Saves % 26));
    ASSERT_TRUE(Session->SendKey("C-PPage"));
    ASSERT_TRUE(Session->SendText(ch));
    ASSERT_TRUE(Session->SendKey("F2"));
    Letter = ch + Letter;
    ++Saves;
    ASSERT_TRUE(WaitForFile(Path("INKPO.TMP"), Letter + "\x1a"));
  }
  // Entry 1 of the placement kinds views each match, 6 and 7 place all.
  void Placement(int entry) {
    Address("p");
    ASSERT_TRUE(Session->WaitForText(9, 2, "View, select, place in letter"));
    ASSERT_TRUE(Session->SendKey("Home"));
    for (int i = 1; i < entry; ++i) ASSERT_TRUE(Session->SendKey("Down"));
    ASSERT_TRUE(Session->SendKey("Enter"));
    if (entry == 6 || entry == 7) {
      ASSERT_TRUE(Session->WaitForSubstring(entry == 6 ? "IPINFO.DAT" : "WP2ND.ASC"));
      ASSERT_TRUE(Session->SendKey("Enter"));
      // From the second time on the file is there: overwrite it.
      bool asked = false;
      ASSERT_TRUE(Session->WaitFor(
          [&asked](const Screen& s) {
            asked = s[9].find("Overwrite?") != std::string::npos;
            return asked || s[7].find("Enter File Name") == std::string::npos;
          },
          "the file name to be taken"));
      if (asked) {
        ASSERT_TRUE(Session->SendKey("y"));
      }
    }
    ASSERT_TRUE(Session->WaitFor(
        [](const Screen& s) {
          return s[8].find("View, select") == std::string::npos && s[7].find("Enter File Name") == std::string::npos;
        },
        "the placement list to close"));
  }
  void Run(int kind) {
    Address("s");
    if (kind == 0) {
      ASSERT_TRUE(Session->WaitForText(16, 3, "Senator Ted Cruz"));
      ASSERT_TRUE(Session->SendKeys({"Down", "Down", "Enter"}));  // place in letter & quit
      // The block, an empty line and the salutation before the letter's lines.
      std::string lines = Letter;
      if (!lines.empty() && lines.substr(lines.size() - 2) != "\r\n") lines += "\r\n";
      Letter = std::string(kCruzBlock) + "\r\nDear Senator Cruz,\r\n" + lines;
      ASSERT_TRUE(WaitForFile(Path("INKPO.TMP"), Letter));
    } else if (kind == 1) {
      ASSERT_TRUE(WaitForFile(Path("IPINFO.DAT"), std::string(kCruzBlock) + "\r\n"));
    } else {
      ASSERT_TRUE(WaitForFile(Path("WP2ND.ASC"), kMergeRecord));
    }
    CloseAddressMenu();
  }
};

TEST_F(SoakE2E, FiftyRunsAndTwoHundredSavesKeepTheFilesExactAndTheMemoryFlat) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(StartWithBundledData(Work.Path(), Session));
  std::string pid = Session->Display("#{pane_pid}");
  pid.erase(pid.find_last_not_of("\r\n ") + 1);
  ASSERT_GT(ResidentKb(pid), 0) << pid;

  // Criteria: the last name Cruz, one member.
  Address("h");
  ASSERT_TRUE(Session->WaitForSubstring(" Enter the search criteria for the database "));
  ASSERT_TRUE(Session->SendKey("Tab"));
  ASSERT_TRUE(Session->WaitForSubstring("Enter LAST name"));
  ASSERT_TRUE(Session->SendText("cruz"));
  ASSERT_TRUE(Session->SendKey("C-j"));
  ASSERT_NO_FATAL_FAILURE(CloseAddressMenu());

  long after_first_run = -1;
  for (int run = 0; run < kRuns; ++run) {
    ASSERT_TRUE(Session->SendKey("w"));
    ASSERT_TRUE(Session->WaitForText(3, 1, "Line:"));
    for (int i = 0; i < kSavesPerRun; ++i) ASSERT_NO_FATAL_FAILURE(SaveLetter());
    ASSERT_TRUE(Session->SendKey("Escape"));
    ASSERT_TRUE(Session->WaitFor([](const Screen& s) { return s[2].rfind("Line:", 0) != 0; }, "the editor to close"));
    const int kind = run % 3;
    ASSERT_NO_FATAL_FAILURE(Placement(kind == 0 ? 1 : kind == 1 ? 6 : 7));
    ASSERT_NO_FATAL_FAILURE(Run(kind)) << "run " << run;
    if (run == 0) after_first_run = ResidentKb(pid);
  }
  const long at_end = ResidentKb(pid);

  RecordProperty("rss_after_first_run_kb", std::to_string(after_first_run));
  RecordProperty("rss_at_end_kb", std::to_string(at_end));
  EXPECT_EQ(Saves, kRuns * kSavesPerRun);
  EXPECT_EQ(ReadFile(Path("INKPO.TMP")), Letter + "\x1a");
  EXPECT_EQ(ReadFile(Path("IPINFO.DAT")), std::string(kCruzBlock) + "\r\n");
  EXPECT_EQ(ReadFile(Path("WP2ND.ASC")), kMergeRecord);
  if (!kSanitized) {
    EXPECT_LE(at_end - after_first_run, kMostGrowthKb) << after_first_run << " kB after the first run";
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(seconds.count(), 60);
}

}  // namespace
}  // namespace e2e
