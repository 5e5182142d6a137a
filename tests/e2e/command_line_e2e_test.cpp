// The built program's command line, run without a terminal: what ends it
// at once says so on the right stream with the right status and never
// needs the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

TEST(CommandLineE2E, HelpVersionAndUsageErrorsWithoutATerminal) {
  testing_support::TempDir xdg{"inkpost-cli-xdg"};
  // In the demo directory with its data; no user data directory to find.
  const std::vector<std::string> in_demo = {"env", "-C", INKPOST_DEMO_DIR, "XDG_DATA_HOME=" + xdg.Path(),
                                            INKPOST_BINARY};
  // As the program sees it from there: links resolved.
  const std::string demo = std::filesystem::canonical(INKPOST_DEMO_DIR).string() + "/";
  const auto run = [&](std::vector<std::string> args) {
    std::vector<std::string> argv = in_demo;
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
  };

  const CommandResult help = run({"--help"});
  EXPECT_EQ(help.Status, 0) << help.Err;
  EXPECT_TRUE(help.Out.starts_with("Usage: inkpost [OPTION]... [FILE]\n")) << help.Out;
  EXPECT_EQ(help.Err, "");

  const CommandResult version = run({"--version"});
  EXPECT_EQ(version.Status, 0) << version.Err;
  EXPECT_TRUE(version.Out.starts_with("inkpost ")) << version.Out;
  EXPECT_NE(version.Out.find(" Congress, as of "), std::string::npos) << version.Out;
  EXPECT_NE(version.Out.find(demo + "PASMEN.DAT"), std::string::npos) << version.Out;
  EXPECT_NE(version.Out.find("\nLicense: MIT\n"), std::string::npos) << version.Out;
  EXPECT_EQ(version.Err, "");

  const CommandResult bogus = run({"--bogus"});
  EXPECT_EQ(bogus.Status, 2);
  EXPECT_EQ(bogus.Out, "");
  EXPECT_EQ(bogus.Err, "inkpost: unrecognized option '--bogus'\nTry 'inkpost --help' for more information.\n");

  const CommandResult two = run({"a", "b"});
  EXPECT_EQ(two.Status, 2);
  EXPECT_EQ(two.Out, "");
  EXPECT_EQ(two.Err,
            "inkpost: only one file can be named (got 'a' and 'b')\nTry 'inkpost --help' for more information.\n");

  // Without a terminal to run in, told once, under the program's name.
  const CommandResult no_terminal = run({});
  EXPECT_EQ(no_terminal.Status, 1);
  EXPECT_EQ(no_terminal.Err, "inkpost: standard input and output must both be a terminal\n");

  // An unknown INKPOST_FORMAT would be hidden by the screen: refused before it.
  const CommandResult format = RunCommand({"env", "INKPOST_FORMAT=bogus", INKPOST_BINARY});
  EXPECT_EQ(format.Status, 2);
  EXPECT_EQ(format.Err,
            "inkpost: INKPOST_FORMAT must be pc or unix, not 'bogus'\nTry 'inkpost --help' for more information.\n");

  // A directory is no letter: told before the terminal would be needed.
  const CommandResult directory = run({"--", "."});
  EXPECT_EQ(directory.Status, 1);
  EXPECT_EQ(directory.Err, "inkpost: " + demo + ": is a directory\n");
}

// Started in a directory that was removed, a letter's name has no
// directory to come from: told, and nothing is written anywhere else.
TEST(CommandLineE2E, ARemovedCurrentDirectoryIsToldBeforeAnythingIsWritten) {
  testing_support::TempDir dir{"inkpost-cli-gone"};
  const std::string gone = dir.Path() + "/gone";
  std::filesystem::create_directory(gone);
  const CommandResult r = RunCommand(
      {"sh", "-c", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" INKPOST-GONE-TEST.TXT", "sh", gone, INKPOST_BINARY});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "inkpost: the current directory cannot be told (removed?); change to one that exists\n");
  EXPECT_FALSE(std::filesystem::exists("/INKPOST-GONE-TEST.TXT"));
}

TEST(CommandLineE2E, MonoAndNoMouseStartMonochromeWithTheMouseReportingOff) {
  TmuxSession s({INKPOST_BINARY, "--mono", "--no-mouse"});
  ASSERT_TRUE(WaitForInkpostMenu(s));
  // The monochrome set, as under NO_COLOR: the help line and the status line in 0x70.
  const AttrScreen attrs = s.CaptureAttrs();
  EXPECT_EQ(ShownAttr(attrs[0][0], 0x70), 0x70) << DumpAttrs(attrs, 1);
  EXPECT_EQ(ShownAttr(attrs[2][0], 0x70), 0x70) << DumpAttrs(attrs, 3);
  EXPECT_EQ(s.Display("#{mouse_any_flag}#{mouse_standard_flag}#{mouse_sgr_flag}"), "000");
  ASSERT_TRUE(s.SendKeys({"q", "q"}));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.ExitStatus(), 0);
}

}  // namespace
}  // namespace e2e
