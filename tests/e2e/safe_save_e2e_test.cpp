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
    Work = pattern;
  }
  void TearDown() override {
    Session.reset();
    std::error_code ec;
    std::filesystem::remove_all(Work, ec);
  }
  // Starts the program in work, with the fault settings given.
  void Start(std::vector<std::string> env = {}) {
    Session.reset();
    SessionOptions options;
    options.WorkDir = Work;
    if (!env.empty()) {
      env.push_back(std::string("LD_PRELOAD=") + INKPOST_FAULT_PRELOAD);
      env.push_back("FAULT_PATH=" + Work);
    }
    options.Env = env;
    Session = std::make_unique<TmuxSession>(std::vector<std::string>{INKPOST_BINARY}, options);
    ASSERT_TRUE(Session->Started()) << Session->Error();
  }
  // Types a first letter, saves it, types more and saves again.
  void TwoSaves() {
    ASSERT_TRUE(WaitForInkpostMenu(*Session));
    ASSERT_TRUE(Session->SendKey("w"));
    ASSERT_TRUE(Session->WaitForText(3, 1, "Line:1"));
    ASSERT_TRUE(Session->SendText("First version."));
    ASSERT_TRUE(Session->WaitForText(4, 1, "First version."));
    ASSERT_TRUE(Session->SendKey("F2"));
    ASSERT_TRUE(WaitForFile(Work + "/INKPO.TMP", kFirst));
    ASSERT_TRUE(Session->WaitForText(3, 72, "Unchanged"));
    ASSERT_TRUE(Session->SendText(" Second."));
    ASSERT_TRUE(Session->WaitForText(3, 72, "Changed"));
    ASSERT_TRUE(Session->SendKey("F2"));
  }
  static constexpr const char* kFirst = "First version.\x1a";
  static constexpr const char* kSecond = "First version. Second.\x1a";
  std::string Work;
  std::unique_ptr<TmuxSession> Session;
};

TEST_F(SafeSaveE2E, ASaveWhoseRenameFailsKeepsTheOldLetterAndSaysSo) {
  // The renames: the first save's one, then the second save's backup and
  // its move into place, which fails.
  Start({"FAULT_CALL=rename", "FAULT_AT=3", "FAULT_ERRNO=EIO"});
  TwoSaves();
  EXPECT_TRUE(Session->WaitForSubstring("Error renaming " + Work + "/INKPO.TMP"));
  EXPECT_EQ(ReadFile(Work + "/INKPO.TMP"), kFirst);
  EXPECT_EQ(ReadFile(Work + "/INKPO.BAK"), kFirst);
  EXPECT_TRUE(Session->WaitForText(3, 72, "Changed"));
}

TEST_F(SafeSaveE2E, ASaveKilledBeforeItsRenameLeavesTheOldLetterAndTheNextStartKeepsTheNewText) {
  Start({"FAULT_CALL=rename", "FAULT_AT=3", "FAULT_ACTION=kill"});
  TwoSaves();
  ASSERT_TRUE(Session->WaitForExit());
  EXPECT_EQ(Session->ExitStatus(), 128 + SIGKILL);
  // The name holds the first version, the backup too.
  EXPECT_EQ(ReadFile(Work + "/INKPO.TMP"), kFirst);
  EXPECT_EQ(ReadFile(Work + "/INKPO.BAK"), kFirst);

  // The next start keeps the text the crash left, and says so once.
  Start();
  EXPECT_TRUE(Session->WaitForRow(1, "A letter from an earlier run was kept as INKPO.REC."));
  // The menu bar is in place while the message shows.
  EXPECT_TRUE(Session->WaitForRow(2, InkpostBarRow(), 500));
  EXPECT_TRUE(WaitForInkpostMenu(*Session));
  EXPECT_EQ(ReadFile(Work + "/INKPO.REC"), kSecond);
  for (const auto& entry : std::filesystem::directory_iterator(Work))
    EXPECT_NE(entry.path().filename().string().rfind(".inkpo-", 0), 0u) << entry.path();
  // The scratch letter of the new run starts empty; the first version is its backup.
  EXPECT_EQ(ReadFile(Work + "/INKPO.BAK"), kFirst);

  Start();
  ASSERT_TRUE(WaitForInkpostMenu(*Session));
  EXPECT_FALSE(std::filesystem::exists(Work + "/INKPO1.REC"));
  EXPECT_EQ(ReadFile(Work + "/INKPO.REC"), kSecond);
}

}  // namespace
}  // namespace e2e
