// The letter's name through a save that fails or is killed half-way, and
// what the next start does with what a crash left: the real program, with
// the fault-injection library preloaded.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

struct SafeSaveE2E : ::testing::Test {
  void SetUp() override {
    char pattern[] = "/tmp/inkpost-safesave-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    work = pattern;
  }
  void TearDown() override {
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  }
  // Starts the program in work, with the fault settings given.
  void Start(std::vector<std::string> env = {}) {
    session.reset();
    SessionOptions options;
    options.work_dir = work;
    if (!env.empty()) {
      env.push_back(std::string("LD_PRELOAD=") + INKPOST_FAULT_PRELOAD);
      env.push_back("FAULT_PATH=" + work);
    }
    options.env = env;
    session = std::make_unique<TmuxSession>(std::vector<std::string>{INKPOST_BINARY}, options);
    ASSERT_TRUE(session->Started()) << session->Error();
  }
  // Types a first letter, saves it, types more and saves again.
  void TwoSaves() {
    ASSERT_TRUE(WaitForInkpostMenu(*session));
    ASSERT_TRUE(session->SendKey("w"));
    ASSERT_TRUE(session->WaitForText(3, 1, "Line:1"));
    ASSERT_TRUE(session->SendText("First version."));
    ASSERT_TRUE(session->WaitForText(4, 1, "First version."));
    ASSERT_TRUE(session->SendKey("F2"));
    ASSERT_TRUE(WaitForFile(work + "/INKPO.TMP", kFirst));
    ASSERT_TRUE(session->WaitForText(3, 72, "Unchanged"));
    ASSERT_TRUE(session->SendText(" Second."));
    ASSERT_TRUE(session->WaitForText(3, 72, "Changed"));
    ASSERT_TRUE(session->SendKey("F2"));
  }
  static constexpr const char* kFirst = "First version.\x1a";
  static constexpr const char* kSecond = "First version. Second.\x1a";
  std::string work;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(SafeSaveE2E, ASaveWhoseRenameFailsKeepsTheOldLetterAndSaysSo) {
  // The renames: the first save's one, then the second save's backup and
  // its move into place, which fails.
  Start({"FAULT_CALL=rename", "FAULT_AT=3", "FAULT_ERRNO=EIO"});
  TwoSaves();
  EXPECT_TRUE(session->WaitForSubstring("Error renaming " + work + "/INKPO.TMP"));
  EXPECT_EQ(ReadFile(work + "/INKPO.TMP"), kFirst);
  EXPECT_EQ(ReadFile(work + "/INKPO.BAK"), kFirst);
  EXPECT_TRUE(session->WaitForText(3, 72, "Changed"));
}

TEST_F(SafeSaveE2E, ASaveKilledBeforeItsRenameLeavesTheOldLetterAndTheNextStartKeepsTheNewText) {
  Start({"FAULT_CALL=rename", "FAULT_AT=3", "FAULT_ACTION=kill"});
  TwoSaves();
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->ExitStatus(), 128 + SIGKILL);
  // The name holds the first version, the backup too.
  EXPECT_EQ(ReadFile(work + "/INKPO.TMP"), kFirst);
  EXPECT_EQ(ReadFile(work + "/INKPO.BAK"), kFirst);

  // The next start keeps the text the crash left, and says so once.
  Start();
  EXPECT_TRUE(session->WaitForRow(1, "A letter from an earlier run was kept as INKPO.REC."));
  EXPECT_TRUE(WaitForInkpostMenu(*session));
  EXPECT_EQ(ReadFile(work + "/INKPO.REC"), kSecond);
  for (const auto& entry : std::filesystem::directory_iterator(work))
    EXPECT_NE(entry.path().filename().string().rfind(".inkpo-", 0), 0u) << entry.path();
  // The scratch letter of the new run starts empty; the first version is its backup.
  EXPECT_EQ(ReadFile(work + "/INKPO.BAK"), kFirst);

  Start();
  ASSERT_TRUE(WaitForInkpostMenu(*session));
  EXPECT_FALSE(std::filesystem::exists(work + "/INKPO1.REC"));
  EXPECT_EQ(ReadFile(work + "/INKPO.REC"), kSecond);
}

}  // namespace
}  // namespace e2e
