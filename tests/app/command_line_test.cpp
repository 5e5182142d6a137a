/*
 * Checks what the program makes of its arguments and of INKPOST_FORMAT, and what its version text
 * says about the member data it finds. The command line tests are tables of arguments and expected
 * results run through ParseCommandLine, which gets the directory and the format value as
 * parameters, so they depend on neither the real directory nor the environment. The version tests
 * do use real files: a fixture sets up scratch directories and environment variables, each test
 * writes member and companion files there, and the lines of VersionText are compared with the
 * expected ones.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/version_text.h"
#include "database/db_fixture.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace {

// Without a line feed, find gives npos and substr returns the whole text, so an empty Err stays
// empty.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(CommandLine, ArgumentsGiveOptionsFileOrAUsageError) {
  struct Case {
    std::vector<std::string> Args;
    CommandLineAction Action;
    int ExitCode;
    // Compared only in the rows whose action is Run.
    std::string File;  // what FILE becomes, in the current directory /home/u/letters/
    std::string FirstErr;
    // The defaults are what a command line without options gives, so only rows with options spell
    // them out.
    bool Mouse = true, Monochrome = false, Unix = false;
  };
  const std::string try_help = "Try 'inkpost --help' for more information.";
  const CommandLineAction run = CommandLineAction::Run, help = CommandLineAction::Help,
                          version = CommandLineAction::Version, exit = CommandLineAction::Exit;
  // The rows also fix the reading order: arguments are taken from left to right, and the first one
  // that asks for help or the version, or is wrong, decides. So -V before --bogus gives the
  // version, while --bogus before -V is an error. File names are judged later than that: two names
  // followed by --help still give help.
  const std::vector<Case> cases = {
      {{}, run, 0, "", ""},
      {{"LETTER.TXT"}, run, 0, "/home/u/letters/LETTER.TXT", ""},
      {{"./sub//a.txt"}, run, 0, "/home/u/letters/sub/a.txt", ""},
      {{"../a.txt"}, run, 0, "/home/u/letters/../a.txt", ""},
      {{"/tmp/x.txt"}, run, 0, "/tmp/x.txt", ""},
      // Options anywhere; -- ends them, so a name may start with '-'.
      {{"a.txt", "--mono", "--no-mouse", "--unix"}, run, 0, "/home/u/letters/a.txt", "", false, true, true},
      {{"--", "--mono"}, run, 0, "/home/u/letters/--mono", ""},
      {{"--no-m"}, run, 0, "", "", false},  // an unambiguous abbreviation, as getopt_long takes them
      {{"-h"}, help, 0, "", ""},
      {{"a", "b", "--help"}, help, 0, "", ""},
      {{"--version"}, version, 0, "", ""},
      {{"-V", "--bogus"}, version, 0, "", ""},  // what follows goes unread
      {{"--bogus", "-V"}, exit, 2, "", "inkpost: unrecognized option '--bogus'"},
      {{"--bogus=1"}, exit, 2, "", "inkpost: unrecognized option '--bogus=1'"},
      {{"-x"}, exit, 2, "", "inkpost: invalid option -- 'x'"},
      {{"-hx"}, help, 0, "", ""},
      {{"--mono=yes"}, exit, 2, "", "inkpost: option '--mono' doesn't allow an argument"},
      {{"--help=yes"}, exit, 2, "", "inkpost: option '--help' doesn't allow an argument"},
      {{"a", "b"}, exit, 2, "", "inkpost: only one file can be named (got 'a' and 'b')"},
      {{"a", "--", "-b", "c"}, exit, 2, "", "inkpost: only one file can be named (got 'a' and '-b')"},
      {{""}, exit, 2, "", "inkpost: the file name is empty"},
      {{std::string(300, 'n')}, exit, 1, "", "inkpost: " + std::string(300, 'n') + ": the name is too long"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.Args) shown += "'" + arg + "' ";
    SCOPED_TRACE(shown);
    // nullopt stands for an INKPOST_FORMAT that is not set, so NewLettersUnix can come only from
    // --unix here.
    const CommandLine line = ParseCommandLine(c.Args, {"/home/u/letters/", std::nullopt});
    EXPECT_EQ(line.Action, c.Action);
    EXPECT_EQ(line.ExitCode, c.ExitCode);
    // For other actions File is compared with itself, which leaves its value open.
    EXPECT_EQ(line.File, c.Action == run ? c.File : line.File);
    EXPECT_EQ(line.Mouse, c.Mouse);
    EXPECT_EQ(line.Monochrome, c.Monochrome);
    EXPECT_EQ(line.NewLettersUnix, c.Unix);
    // Compares only as much of the line as FirstErr has. An empty FirstErr would match any
    // message, which is why the next check asks for an empty Err in that case.
    EXPECT_EQ(FirstLine(line.Err).substr(0, c.FirstErr.size()), c.FirstErr);
    if (c.FirstErr.empty()) {
      EXPECT_EQ(line.Err, "");
    }
    // A usage error says it once, then where to read more; nothing else.
    if (c.ExitCode == 2) {
      // Exit code 2 marks a usage error. The name of 300 letters ends with 1 instead and so is not
      // held to the hint about --help.
      EXPECT_EQ(line.Err, c.FirstErr + "\n" + try_help + "\n");
    }
    // Only help fills Out here. For the version the parser reports just the action; the text
    // itself comes from VersionText, tested further down.
    EXPECT_EQ(line.Out.empty(), c.Action != help);
  }
}

TEST(CommandLine, HelpNamesEveryOptionAndTheEnvironment) {
  const CommandLine line = ParseCommandLine({"--help"}, {"/", std::nullopt});
  EXPECT_EQ(FirstLine(line.Out), "Usage: inkpost [OPTION]... [FILE]");
  // Looks for the words anywhere in the text, so the help can be reworded or reordered without
  // breaking the test, but an option or variable dropped from it is noticed.
  for (const char* word : {"-h, --help", "-V, --version", "--mono", "--no-mouse", "--unix", "INKPOST_FORMAT",
                           "INKPOST_PRINTER", "INKPOST_LP_OPTIONS", "NO_COLOR", "XDG_DATA_HOME", "man inkpost"})
    EXPECT_NE(line.Out.find(word), std::string::npos) << word;
  EXPECT_EQ(line.Out.back(), '\n');
  EXPECT_EQ(line.Err, "");
}

// The value is matched whole but without regard to case: "Unix" is taken, "unix " with its
// trailing blank is not. An empty value counts as one that is not set.
TEST(CommandLine, InkpostFormatSetsNewLettersInEitherCaseAndAnUnknownValueIsAUsageError) {
  struct Case {
    std::optional<std::string> Format;
    std::vector<std::string> Args;
    // Checked in the refused rows too: a value that is not understood leaves new letters in the PC
    // format.
    bool Unix;
    std::string Err;
  };
  const std::vector<Case> cases = {
      {std::nullopt, {}, false, ""},
      {"", {}, false, ""},
      {"pc", {}, false, ""},
      {"unix", {}, true, ""},
      {"pc", {"--unix"}, true, ""},  // the command line over the environment
      {"UNIX", {}, true, ""},
      {"Unix", {}, true, ""},
      {"PC", {}, false, ""},
      // Refused before the screen is taken, where it would be hidden.
      {"UTF-8", {}, false, "inkpost: INKPOST_FORMAT must be pc or unix, not 'UTF-8'"},
      {"unix ", {}, false, "inkpost: INKPOST_FORMAT must be pc or unix, not 'unix '"},
      {"bogus", {"a.txt"}, false, "inkpost: INKPOST_FORMAT must be pc or unix, not 'bogus'"},
      {"bogus", {"--unix"}, true, ""},  // the command line has said what the environment would
  };
  for (const Case& c : cases) {
    // Tells the row without a value from the row with an empty one when a check fails.
    SCOPED_TRACE(c.Format.value_or("(unset)"));
    const CommandLine line = ParseCommandLine(c.Args, {"/", c.Format});
    EXPECT_EQ(line.NewLettersUnix, c.Unix);
    if (c.Err.empty()) {
      EXPECT_EQ(line.Action, CommandLineAction::Run);
      EXPECT_EQ(line.Err, "");
    } else {
      EXPECT_EQ(line.Action, CommandLineAction::Exit);
      EXPECT_EQ(line.ExitCode, kExitUsage);
      EXPECT_EQ(line.Err, c.Err + "\nTry 'inkpost --help' for more information.\n");
    }
  }
  // A wrong command line is told first; --help and --version need no format.
  EXPECT_EQ(FirstLine(ParseCommandLine({"--bogus"}, {"/", "bogus"}).Err), "inkpost: unrecognized option '--bogus'");
  // Both actions end without a new letter, so the bogus format must not turn them into errors.
  EXPECT_EQ(ParseCommandLine({"--help"}, {"/", "bogus"}).Action, CommandLineAction::Help);
  EXPECT_EQ(ParseCommandLine({"-V"}, {"/", "bogus"}).Action, CommandLineAction::Version);
}

// The version text finds the data as the program does: here, with the
// current directory, the user's data directory and PATH empty, in the
// program's directory.
struct VersionTextTest : ::testing::Test {
  // Members are built in the order they are declared, and Xdg and Path below read the directory of
  // Work, so Work has to stay above them.
  testing_support::InTempDir Work{"inkpost-version"};
  testing_support::TempDir Program{"inkpost-version-bin"};
  // Points the search at a scratch directory, so that member data installed on the machine running
  // the test cannot be found in its place.
  testing_support::ScopedEnv Xdg{"XDG_DATA_HOME", Work.Dir().Path()};
  testing_support::ScopedEnv Path{"PATH", Work.Dir().Path()};
  // A fixed day keeps the results the same whenever the tests run. It lies after January 3, 2025,
  // when the 118th Congress ended, and before January 3, 2027, when the 119th does, so only the
  // former gets the line about an ended Congress.
  const ui::CalendarDate Today{2026, 12, 25};

  std::string Members() const { return Program / "PASMEN.DAT"; }
  // As the version shows it: links resolved.
  std::string Shown() const { return (std::filesystem::canonical(Program.Path()) / "PASMEN.DAT").string(); }
  void WriteMembers() const {
    testing_support::WriteMemberFile(Members(), {testing_support::Member("Ann", "Lee", "TX", 'H', 'D', 1)});
  }
  // Splits the version text at its line feeds, which are left out of the result: "a\nb\n" gives
  // "a" and "b", with no empty line for the last line feed. An empty argument means the Program
  // directory.
  std::vector<std::string> Lines(const std::string& program_directory = {}) const {
    std::vector<std::string> lines;
    const std::string text = VersionText(program_directory.empty() ? Program.Path() : program_directory, Today);
    EXPECT_EQ(text.back(), '\n');
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
};

TEST_F(VersionTextTest, SaysTheVersionTheDataFoundAndTheLicence) {
  struct Case {
    const char* What;
    bool Members, Companion;
    // 0 here, and an empty AsOf, make a companion that belongs to the member file but does not
    // know its Congress or date.
    uint16_t Congress;
    std::string AsOf;
    std::vector<std::string> DataLines;
  };
  const std::vector<Case> cases = {
      {"no data",
       false,
       false,
       0,
       "",
       {"Member data: no PASMEN.DAT found (where it is looked for: FILES in inkpost(1))"}},
      {"no companion",
       true,
       false,
       0,
       "",
       {"Member data: " + Shown() + "; its Congress and date are not known (no PASEXT.DAT belonging to it)"}},
      {"a companion",
       true,
       true,
       119,
       "2026-06-15",
       {"Member data: the 119th Congress, as of 2026-06-15, in " + Shown()}},
      {"nothing known", true, true, 0, "", {"Member data: a Congress not known, of a date not known, in " + Shown()}},
      {"an ended Congress",
       true,
       true,
       118,
       "2024-01-10",
       {"Member data: the 118th Congress, as of 2024-01-10, in " + Shown(),
        "That Congress ended on January 3, 2025: see UPDATING THE DATA in inkpost(1)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // All rows share one directory, so the files of the row before must go first; removing a file
    // that is not there does no harm.
    std::filesystem::remove(Members());
    std::filesystem::remove(Program / "PASEXT.DAT");
    if (c.Members) WriteMembers();
    // Written after the member file because a companion belongs to the member file it was made
    // for.
    if (c.Companion) testing_support::WriteCompanionFile(Members(), {}, c.Congress, c.AsOf);
    const std::vector<std::string> lines = Lines();
    // The two extra lines are the version at the start and the licence at the end. A wrong count
    // stops the test here, before the loop below indexes past the end.
    ASSERT_EQ(lines.size(), c.DataLines.size() + 2);
    // Only the name and a dot are asked for, so a new version number does not break the test.
    EXPECT_TRUE(lines[0].starts_with("inkpost ") && lines[0].find('.') != std::string::npos) << lines[0];
    for (size_t i = 0; i < c.DataLines.size(); ++i) EXPECT_EQ(lines[i + 1], c.DataLines[i]);
    EXPECT_EQ(lines.back(), "License: MIT");
  }
}

TEST_F(VersionTextTest, ACompanionOfAnotherMemberFileIsNotTaken) {
  WriteMembers();
  // Made for the file with Ann Lee. It stays on disk unchanged when that file is replaced below,
  // so what is tested is the match between the two and not whether a companion exists.
  testing_support::WriteCompanionFile(Members(), {}, 119, "2026-06-15");
  // The member file changed since: the companion no longer belongs to it.
  testing_support::WriteMemberFile(Members(), {testing_support::Member("Bo", "Kim", "OH", 'S', 'R')});
  EXPECT_EQ(Lines().at(1),
            "Member data: " + Shown() + "; its Congress and date are not known (no PASEXT.DAT belonging to it)");
}

// An installed copy finds its data as BIN/../share/inkpost: shown without
// the "..".
TEST_F(VersionTextTest, ThePathIsShownWithoutDotDot) {
  // The path bin/.. can be followed only if bin exists.
  std::filesystem::create_directories(Program / "bin");
  WriteMembers();
  testing_support::WriteCompanionFile(Members(), {}, 119, "2026-06-15");
  const std::vector<std::string> lines = Lines(Program / "bin/..");
  EXPECT_EQ(lines.at(1), "Member data: the 119th Congress, as of 2026-06-15, in " + Shown());
  EXPECT_EQ(lines.at(1).find(".."), std::string::npos);
}

// A member file the search would misread says so instead of looking fine.
TEST_F(VersionTextTest, ADamagedMemberFileIsToldOnTheDataLine) {
  struct Case {
    uintmax_t Size;
    std::string Damage;
  };
  // Sizes are judged against the record length: 4 * 235 = 940, so 1000 bytes leave 60 over, and
  // 236 is one byte past a single record. 0 divides evenly and therefore needs a message of its
  // own.
  const std::vector<Case> cases = {
      {1000, "damaged: 1000 bytes, no whole number of 235-byte records"},
      {236, "damaged: 236 bytes, no whole number of 235-byte records"},
      {0, "damaged: empty, without even the information record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    // Five members at 235 bytes each come to 1175 bytes, more than the largest size in the table,
    // so the resize below always cuts the file and never extends it. Writing it anew undoes the
    // cut of the row before.
    testing_support::WriteMemberFile(Members(), {testing_support::Member("Ann", "Lee", "TX", 'H', 'D', 1),
                                                 testing_support::Member("Bo", "Kim", "OH", 'S', 'R'),
                                                 testing_support::Member("Cy", "Day", "OH", 'H', 'R', 2),
                                                 testing_support::Member("Di", "Orr", "OH", 'H', 'D', 3),
                                                 testing_support::Member("Ed", "Poe", "TX", 'H', 'R', 4)});
    testing_support::WriteCompanionFile(Members(), {}, 119, "2026-06-15");
    // The cut comes after the companion is written, so the companion was made for the whole file.
    // The line must still name the damage and say nothing of a companion that does not belong.
    std::filesystem::resize_file(Members(), c.Size);
    EXPECT_EQ(Lines().at(1), "Member data: " + Shown() + " is " + c.Damage + " (see UPDATING THE DATA in inkpost(1))");
  }
}

TEST_F(VersionTextTest, TheCurrentDirectoryComesFirstAsAtStart) {
  WriteMembers();
  testing_support::WriteCompanionFile(Members(), {}, 119, "2026-06-15");
  const std::string here = Work.Dir() / "PASMEN.DAT";
  testing_support::WriteMemberFile(here, {testing_support::Member("Bo", "Kim", "OH", 'S', 'R')});
  // A different Congress and date from the pair in the program's directory, so the line shows
  // which pair was taken.
  testing_support::WriteCompanionFile(here, {}, 120, "2027-02-01");
  EXPECT_EQ(Lines().at(1), "Member data: the 120th Congress, as of 2027-02-01, in " +
                               (std::filesystem::canonical(Work.Dir().Path()) / "PASMEN.DAT").string());
}

}  // namespace
