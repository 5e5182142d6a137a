/*
 * Runs the table builder's command line in-process through RunCommand and checks exit status, both
 * output streams and the files left behind. Tables writes CSV input into a temporary directory
 * that also serves as OUTDIR; a build turns it into PASMEN.DAT, PASCOM.DAT and sometimes
 * PASEXT.DAT, and --dump turns those back into CSV. Several tests chain the two, so a later step
 * depends on the files of the one before. Messages are compared in full, down to the line and
 * column they point at.
 */
#include "mkdb/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace mkdb {
namespace {

// Status starts at -1, so a value that was never filled in does not look like success.
struct Outcome {
  int Status = -1;
  std::string Out, Err;
};

// The command run in-process with its output caught.
Outcome RunCommand(const std::vector<std::string>& args) {
  char* out_text = nullptr;
  char* err_text = nullptr;
  size_t out_size = 0, err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  Outcome run;
  run.Status = RunMkdb(args, out, err);
  // The buffers and sizes of open_memstream are only up to date after a flush or close, so both
  // streams are closed before the text is copied. The buffers then belong to the caller and must
  // be freed.
  std::fclose(out);
  std::fclose(err);
  run.Out.assign(out_text, out_size);
  run.Err.assign(err_text, err_size);
  std::free(out_text);
  std::free(err_text);
  return run;
}

// The second member's last name has 17 characters for a field of 14, so this table builds only
// with --cut.
constexpr const char* kMembers =
    "first_name,middle_name,last_name,suffix,state,city,street,zip,job,party,phone_ext,fax_ext,district,dc_zip_ext,"
    "married,committees\r\n"
    "Lisa,A.,Murkowski,,AK,Anchorage,\"510 L St., Suite 600\",99501,S,R,6665,,0,,,0\r\n"
    "Debbie,,Wasserman Schultz,,FL,Sunrise,10100 Pines Blvd,33026,H,D,7931,,25,0925,,1\r\n";
// The second committee's name is 109 characters long for a field of 80, the other value that needs
// --cut.
constexpr const char* kCommittees =
    "number,tag,name,source_id\r\n"
    "0,S,Senate Committee on Appropriations,SSAP\r\n"
    "1,H,House Select Committee on the Strategic Competition Between the United States and the Chinese Communist "
    "Party,HSZS\r\n";

// Input and output share one directory, so dumping back into it overwrites the CSV files the test
// began with.
struct Tables {
  testing_support::TempDir Dir{"inkpost-mkdb-cli"};
  Tables(const std::string& members = kMembers, const std::string& committees = kCommittees) {
    Dir.Write("members.csv", members);
    Dir.Write("committees.csv", committees);
  }
  std::vector<std::string> Build(std::vector<std::string> options) const {
    // Options go before the three names, so an option that takes a value has to bring it along in
    // the same list.
    options.insert(options.end(), {Dir / "members.csv", Dir / "committees.csv", Dir.Path()});
    return options;
  }
};

TEST(MkdbCommandLine, ValuesTooLongForTheirFieldAreRefusedUnlessCut) {
  const Tables tables;
  const std::string m = tables.Dir / "members.csv", c = tables.Dir / "committees.csv";
  const Outcome refused = RunCommand(tables.Build({}));
  EXPECT_EQ(refused.Status, kExitFailed);
  EXPECT_EQ(refused.Err, c + ":3:5: name is 109 characters long; the field holds 80\n" + m +
                             ":3:9: last_name is 17 characters long; the field holds 14\n"
                             "inkpost-mkdb: 2 values are longer than their field; nothing written (--cut cuts them)\n");
  // A single value that is too long stops the whole build, so neither file may exist, not even the
  // one for the table read first.
  EXPECT_FALSE(tables.Dir.Exists("PASMEN.DAT"));
  EXPECT_FALSE(tables.Dir.Exists("PASCOM.DAT"));

  const Outcome cut = RunCommand(tables.Build({"--cut", "--label", "19"}));
  EXPECT_EQ(cut.Status, kExitOk) << cut.Err;
  EXPECT_EQ(cut.Err, c + ":3:5: warning: name is 109 characters long; the field holds 80; cut\n" + m +
                         ":3:9: warning: last_name is 17 characters long; the field holds 14; cut\n");
  const std::string members = tables.Dir.Read("PASMEN.DAT");
  // Two member records of 235 bytes and a last one that holds the label.
  ASSERT_EQ(members.size(), 3 * 235u);
  // Text is stored as a length byte and then its characters: 0x0E is 14, the field's full width,
  // and the name ends at "Schu".
  EXPECT_EQ(members.substr(235 + 30, 15), "\x0EWasserman Schu");
  EXPECT_EQ(members.substr(2 * 235 + 1, 2), "19") << "the label";

  // Dumped back, the cut values stay cut.
  const Outcome dump = RunCommand({"--dump", tables.Dir.Path(), tables.Dir.Path()});
  EXPECT_EQ(dump.Status, kExitOk) << dump.Err;
  EXPECT_EQ(dump.Out, "label 19, 2 members, 2 committees\n");
  EXPECT_NE(tables.Dir.Read("members.csv").find(",Wasserman Schu,"), std::string::npos);
  // The name stops after its 80th character, in the middle of "and". Nothing follows the last
  // comma because source_id does not come back from the database.
  EXPECT_NE(tables.Dir.Read("committees.csv").find("the United States an,\r\n"), std::string::npos);
}

TEST(MkdbCommandLine, AFaultBesideOverlongValuesIsReportedToo) {
  std::string members = kMembers;
  // The city starts at column 23 and the tab comes after six letters, so the message points at
  // column 29, the character itself and not the start of the field. --cut does not excuse it.
  members.replace(members.find("Anchorage"), 9, "Anchor\tage");
  const Tables tables(members);
  const Outcome run = RunCommand(tables.Build({"--cut"}));
  EXPECT_EQ(run.Status, kExitFailed);
  EXPECT_NE(run.Err.find("members.csv:2:29: city: the control character U+0009 is not allowed\n"), std::string::npos)
      << run.Err;
  EXPECT_FALSE(tables.Dir.Exists("PASMEN.DAT"));
}

TEST(MkdbCommandLine, DumpTakesADirectoryOrTheTwoFiles) {
  // Both tables are cut off before their last row, the one with the overlong value, so the build
  // needs no --cut.
  const Tables tables(std::string(kMembers).substr(0, std::string(kMembers).rfind("Debbie")),
                      std::string(kCommittees).substr(0, std::string(kCommittees).rfind("1,H")));
  ASSERT_EQ(RunCommand(tables.Build({"--label=ab"})).Status, kExitOk);
  testing_support::TempDir out{"inkpost-mkdb-out"};
  const Outcome by_files = RunCommand({"--dump", tables.Dir / "PASMEN.DAT", tables.Dir / "PASCOM.DAT", out.Path()});
  ASSERT_EQ(by_files.Status, kExitOk) << by_files.Err;
  // The member table comes back byte for byte, quotes and CRLF line ends included; of the
  // committee table only source_id is lost.
  EXPECT_EQ(out.Read("members.csv"), tables.Dir.Read("members.csv"));
  EXPECT_EQ(out.Read("committees.csv"), "number,tag,name,source_id\r\n0,S,Senate Committee on Appropriations,\r\n");
  EXPECT_EQ(by_files.Out, "label ab, 1 members, 1 committees\n");

  // out holds only the dumped CSV files, so the first database file looked for is missing.
  const Outcome missing = RunCommand({"--dump", out.Path(), out.Path()});
  EXPECT_EQ(missing.Status, kExitFailed);
  EXPECT_EQ(missing.Err, "inkpost-mkdb: " + out.Path() + "PASMEN.DAT: cannot read: No such file or directory\n");
}

// The table with the companion's columns after committees.
const std::string kMembersWithExtras =
    "first_name,middle_name,last_name,suffix,state,city,street,zip,job,party,phone_ext,fax_ext,district,dc_zip_ext,"
    "married,committees,full_last_name,full_middle_name,other_first_name,dc_office,mail_state,zip_ext\r\n"
    "Lisa,A.,Murkowski,,AK,Anchorage,\"510 L St., Suite 600\",99501,S,R,6665,,0,,,0,,,,522 Hart Senate Office "
    "Building,,1234\r\n"
    "Pablo,Jos\xC3\xA9,Hern\xC3\xA1ndez,,PR,San Juan,1 Calle,00901,H,D,2615,,0,,,1,Hern\xC3\xA1ndez "
    "Rivera,Jos\xC3\xA9,,"
    "1 Longworth House Office Building,DC,\r\n";

// Both names fit their field, so files built from this table come back without cuts.
constexpr const char* kShortCommittees =
    "number,tag,name,source_id\r\n0,S,Senate Committee on Appropriations,SSAP\r\n1,H,House Committee on Rules,HSRU\r\n";

TEST(MkdbCommandLine, TheCompanionColumnsTheCongressAndTheDateBuildPasextAndDumpBack) {
  const Tables tables(kMembersWithExtras, kShortCommittees);
  const Outcome built = RunCommand(tables.Build({"--congress", "119", "--as-of=2026-06-15"}));
  ASSERT_EQ(built.Status, kExitOk) << built.Err;
  EXPECT_EQ(built.Err, "");
  const std::string members = tables.Dir.Read("PASMEN.DAT"), extras = tables.Dir.Read("PASEXT.DAT");
  ASSERT_EQ(members.size(), 3 * 235u);
  ASSERT_EQ(extras.size(), 3 * 144u) << "a header and an entry per member";
  // The length is given because the bytes contain zeros, at which a plain literal would end. 0x90
  // is 144, the size of an entry, and 0x02 the number of members, low byte first.
  EXPECT_EQ(extras.substr(0, 16), std::string("INKPEXT\x1A\x01\x00\x90\x00\x02\x00\x00\x00", 16));
  // 0x77 is 119, the Congress, and 0x0A the length of the date. The literal is split after \x0A
  // because the digits of the date would otherwise be read as part of the escape.
  EXPECT_EQ(extras.substr(24, 13), std::string("\x77\x00\x0A"
                                               "2026-06-15",
                                               13));
  // The second entry: the whole surname in PC characters (á is 0xA0).
  EXPECT_EQ(extras.substr(2 * 144, 17), "\x10Hern\xA0ndez Rivera");
  // The first entry follows the header at 144. 0x1F is 31, the length of the office text.
  EXPECT_EQ(extras.substr(144 + 73, 32),
            "\x1F"
            "522 Hart Senate Office Building");

  testing_support::TempDir out{"inkpost-mkdb-out"};
  const Outcome dump = RunCommand({"--dump", tables.Dir.Path(), out.Path()});
  ASSERT_EQ(dump.Status, kExitOk) << dump.Err;
  // No --label is given in this test. The label is 26 here and also in the later builds that have
  // no --as-of.
  EXPECT_EQ(dump.Out, "label 26, 2 members, 2 committees\ncongress 119, as of 2026-06-15\n");
  EXPECT_EQ(out.Read("members.csv"), kMembersWithExtras);
  // The Congress and the date belong to no table row, so the dump puts them in a file of their
  // own. A build takes them only as options, which is why they are given again below.
  EXPECT_EQ(out.Read("edition.csv"), "congress,as_of\r\n119,2026-06-15\r\n");

  // The dumped tables build the same three files again; the two files
  // named find PASEXT.DAT beside PASMEN.DAT.
  testing_support::TempDir again{"inkpost-mkdb-again"};
  ASSERT_EQ(RunCommand({"--congress", "119", "--as-of", "2026-06-15", out / "members.csv", out / "committees.csv",
                        again.Path()})
                .Status,
            kExitOk);
  // The dumped committees have lost their source_id, yet all three files come out the same, so
  // that column leaves no trace in them.
  for (const char* name : {"PASMEN.DAT", "PASCOM.DAT", "PASEXT.DAT"})
    EXPECT_EQ(again.Read(name), tables.Dir.Read(name)) << name;
  const Outcome by_files = RunCommand({"--dump", again / "PASMEN.DAT", again / "PASCOM.DAT", again.Path()});
  ASSERT_EQ(by_files.Status, kExitOk) << by_files.Err;
  EXPECT_EQ(again.Read("members.csv"), kMembersWithExtras);

  // Without the columns, the Congress or the date: no companion, and the
  // one of the build before is gone with it.
  const Tables older(kMembers, kShortCommittees);
  // Plants the companion of the first build, so that its absence afterwards shows the build
  // removed it.
  older.Dir.Write("PASEXT.DAT", extras);
  ASSERT_EQ(RunCommand(older.Build({"--cut"})).Status, kExitOk);
  EXPECT_FALSE(older.Dir.Exists("PASEXT.DAT"));
  // The Congress alone makes one, with empty entries.
  ASSERT_EQ(RunCommand(older.Build({"--cut", "--congress", "100"})).Status, kExitOk);
  const Outcome only_congress = RunCommand({"--dump", older.Dir.Path(), out.Path()});
  EXPECT_EQ(only_congress.Out, "label 26, 2 members, 2 committees\ncongress 100, as of not known\n");
  EXPECT_EQ(out.Read("edition.csv"), "congress,as_of\r\n100,\r\n");
  // After the 0 of committees come six commas, one for each companion column, all of them empty.
  EXPECT_NE(out.Read("members.csv").find(",0,,,0,,,,,,\r\n"), std::string::npos) << out.Read("members.csv");

  // A companion of another database is left out of the dump, with a warning.
  older.Dir.Write("PASEXT.DAT", extras);
  // Both databases have two members, so the count alone cannot tell that this companion is
  // foreign.
  const Outcome foreign = RunCommand({"--dump", older.Dir.Path(), out.Path()});
  EXPECT_EQ(foreign.Status, kExitOk);
  EXPECT_EQ(foreign.Out, "label 26, 2 members, 2 committees\n");
  EXPECT_EQ(foreign.Err, "inkpost-mkdb: warning: " + older.Dir.Path() + "PASEXT.DAT: not the companion of " +
                             older.Dir.Path() + "PASMEN.DAT (another format, member count or member file); left out\n");
  // "committees" has 10 characters and stands right before the first line end, so the heading has
  // no companion columns after it.
  EXPECT_EQ(out.Read("members.csv").find("committees\r\n"), out.Read("members.csv").find("\r\n") - 10);
}

TEST(MkdbCommandLine, CompanionValuesAreCheckedLikeTheOthers) {
  std::string members = kMembersWithExtras;
  // Forty letters and a blank in front of the 31 characters of the office make 72, over the limit
  // of 60.
  members.replace(members.find("522 Hart"), 8, std::string(40, 'R') + " 522 Hart");
  members.replace(members.find("1234"), 4, "12345");
  const Tables tables(members);
  const std::string m = tables.Dir / "members.csv";
  const Outcome refused = RunCommand(tables.Build({}));
  EXPECT_EQ(refused.Status, kExitFailed);
  // The longer office also moves what follows it: zip_ext starts at column 155 here and at 114 in
  // the unchanged row, 41 further left.
  EXPECT_EQ(refused.Err, tables.Dir / "committees.csv" + ":3:5: name is 109 characters long; the field holds 80\n" + m +
                             ":2:81: dc_office is 72 characters long; the field holds 60\n" + m +
                             ":2:155: zip_ext is 5 characters long; the field holds 4\n"
                             "inkpost-mkdb: 3 values are longer than their field; nothing written (--cut cuts them)\n");
  EXPECT_FALSE(tables.Dir.Exists("PASEXT.DAT"));
  const Outcome cut = RunCommand(tables.Build({"--cut"}));
  EXPECT_EQ(cut.Status, kExitOk) << cut.Err;
  // "12345" was cut to its first four characters, with the length byte 4 in front.
  EXPECT_EQ(tables.Dir.Read("PASEXT.DAT").substr(144 + 137, 5),
            "\x04"
            "1234");

  struct Case {
    std::string From, To, Error;
  };
  // Columns count characters, not bytes: four accented letters before mail_state take two bytes
  // each in UTF-8, yet it starts at column 122. The tab is the fourth character of an office that
  // starts at column 81, hence 84.
  for (const Case& c :
       {Case{",DC,", ",dc,", "members.csv:3:122: mail_state must be empty or two capital letters, not 'dc'"},
        Case{",DC,", ",D,", "members.csv:3:122: mail_state must be empty or two capital letters, not 'D'"},
        Case{",1234\r", ",12a4\r", "members.csv:2:114: zip_ext must be empty or four digits, not '12a4'"},
        Case{",1234\r", ",123\r", "members.csv:2:114: zip_ext must be empty or four digits, not '123'"},
        Case{"522 Hart", "522\tHart", "members.csv:2:84: dc_office: the control character U+0009 is not allowed"}}) {
    std::string bad = kMembersWithExtras;
    bad.replace(bad.find(c.From), c.From.size(), c.To);
    const Tables t(bad);
    // --cut only shortens. A value of the wrong form, or one with too few digits, fails all the
    // same.
    const Outcome run = RunCommand(t.Build({"--cut"}));
    EXPECT_EQ(run.Status, kExitFailed) << c.Error;
    EXPECT_NE(run.Err.find(c.Error), std::string::npos) << run.Err;
    EXPECT_FALSE(t.Dir.Exists("PASMEN.DAT")) << c.Error;
  }
}

TEST(MkdbCommandLine, WrongCommandLinesAreUsageErrors) {
  struct Case {
    std::vector<std::string> Args;
    std::string FirstLine;
  };
  std::vector<Case> cases = {
      {{"a.csv", "b.csv"}, "three names are needed: MEMBERS.csv COMMITTEES.csv OUTDIR"},
      {{"--label"}, "--label needs a value"},
      {{"--label", "123", "a", "b", "c"}, "--label: the label must be exactly two characters, not '123'"},
      {{"--zip"}, "--zip needs a file name"},
      {{"--frobnicate", "a", "b", "c"}, "unrecognized option '--frobnicate'"},
      // Told in getopt's words, as inkpost tells them.
      {{"-x", "a", "b", "c"}, "invalid option -- 'x'"},
      {{"-xyz"}, "invalid option -- 'x'"},
      {{"--cut=yes", "a", "b", "c"}, "option '--cut' doesn't allow an argument"},
      {{"--version=1"}, "option '--version' doesn't allow an argument"},
      {{"--cutter", "a", "b", "c"}, "unrecognized option '--cutter'"},
      {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
      {{"--dump", "--cut", "d", "o"}, "--dump takes no --label, --zip or --cut"},
      {{"--dump", "a", "b", "c", "d"}, "--dump needs DIR OUTDIR or PASMEN.DAT PASCOM.DAT OUTDIR"},
      {{"--dump", "/nonexistent-dir", "o"}, "--dump: /nonexistent-dir is no directory"},
      {{"--dump", "--congress", "119", "d", "o"}, "--dump takes no --congress or --as-of"},
      {{"--congress"}, "--congress needs a value"},
      {{"--as-of"}, "--as-of needs a date"},
  };
  // 0 and 1000 lie just outside the range. "0119" would be 119 as a number but is refused for its
  // leading zero.
  for (const char* congress : {"0", "1000", "x", "", "-5", "119th", "0119"}) {
    const std::vector<std::string> args = {"--congress", congress, "a", "b", "c"};
    cases.push_back(
        {args, "--congress: the Congress must be a number from 1 to 999, not '" + std::string(congress) + "'"});
  }
  // Days are checked against the calendar: 2026 is no leap year, and even in 2024 February ends at
  // 29. The other cases break the fixed form or the range of the month or day.
  for (const char* date : {"2026-02-29", "2024-02-30", "2026-13-01", "2026-00-10", "2026-06-00", "2026-6-15",
                           "15.06.2026", "2026-06-15x", "", "2026-04-31"}) {
    const std::vector<std::string> args = {"--as-of=" + std::string(date), "a", "b", "c"};
    cases.push_back({args, "--as-of: the date must be a day written YYYY-MM-DD, not '" + std::string(date) + "'"});
  }
  for (const Case& c : cases) {
    const Outcome run = RunCommand(c.Args);
    // a, b and c name no files here, so the fault in the options has to be found before a table is
    // opened; a failed read would end with kExitFailed.
    EXPECT_EQ(run.Status, kExitUsage) << c.FirstLine;
    // The fault once, then where to read more; not the whole usage.
    EXPECT_EQ(run.Err, "inkpost-mkdb: " + c.FirstLine + "\nTry 'inkpost-mkdb --help' for more information.\n");
    EXPECT_EQ(run.Out, "") << c.FirstLine;
  }
}

TEST(MkdbCommandLine, HelpAndVersionGoToStandardOutput) {
  // One name is too few for a build, but --help comes before that check.
  const Outcome help = RunCommand({"a", "--help"});
  EXPECT_EQ(help.Status, kExitOk);
  EXPECT_EQ(help.Out.rfind("usage: inkpost-mkdb", 0), 0u);
  for (const char* option : {"--label", "--congress", "--as-of", "--zip", "--cut", "--dump", "--version"})
    EXPECT_NE(help.Out.find(option), std::string::npos) << option;
  for (const char* option : {"-h, --help", "-V, --version"}) EXPECT_NE(help.Out.find(option), std::string::npos);
  // Letters in a cluster are taken in order and the first that ends the run wins, so -hV gives the
  // help.
  EXPECT_EQ(RunCommand({"-hV"}).Out, help.Out);
  for (const char* option : {"--version", "-V", "-Vx"}) {
    // -V acts before the bad letter in -Vx and before --bogus, so neither is reported.
    const Outcome version = RunCommand({option, "--bogus"});
    EXPECT_EQ(version.Status, kExitOk) << option;
    EXPECT_EQ(version.Out, std::string("inkpost-mkdb ") + INKPOST_VERSION + "\nLicense: MIT\n") << option;
    EXPECT_EQ(version.Err, "") << option;
  }
  EXPECT_EQ(std::string(INKPOST_VERSION).find('.') != std::string::npos, true) << "a dotted version";
  EXPECT_TRUE(help.Err.empty());
}

// OUTDIR is not made: a missing one is told plainly, before any table is
// read, and nothing is written.
TEST(MkdbCommandLine, AMissingOrWrongOutputDirectoryIsToldPlainly) {
  const Tables tables;
  tables.Dir.Write("file", "x");
  struct Case {
    std::string OutDir, Message;
  };
  const std::vector<Case> cases = {
      {tables.Dir / "o2/sub", tables.Dir / "o2/sub" + ": no such directory"},
      {tables.Dir / "o2", tables.Dir / "o2" + ": no such directory"},
      {tables.Dir / "file", tables.Dir / "file" + ": not a directory"},
      {tables.Dir / "file/sub", tables.Dir / "file/sub" + ": no such directory"},
  };
  for (const Case& c : cases) {
    for (const bool dump : {false, true}) {
      SCOPED_TRACE(c.OutDir + (dump ? " (--dump)" : ""));
      const Outcome run = dump ? RunCommand({"--dump", tables.Dir.Path(), c.OutDir})
                               : RunCommand({tables.Dir / "members.csv", tables.Dir / "committees.csv", c.OutDir});
      EXPECT_EQ(run.Status, kExitFailed);
      // The tables hold overlong values, and for --dump there is no database to read. That the
      // directory's message is the only one shows it is checked first.
      EXPECT_EQ(run.Err, "inkpost-mkdb: " + c.Message + "\n");
      // Checked after each case, since "o2/sub" must not leave even its parent behind.
      EXPECT_FALSE(std::filesystem::exists(tables.Dir / "o2"));
    }
  }
}

}  // namespace
}  // namespace mkdb
