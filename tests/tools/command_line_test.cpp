#include "mkdb/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace mkdb {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The command run in-process with its output caught.
Outcome RunCommand(const std::vector<std::string>& args) {
  char* out_text = nullptr;
  char* err_text = nullptr;
  size_t out_size = 0, err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  Outcome run;
  run.status = RunMkdb(args, out, err);
  std::fclose(out);
  std::fclose(err);
  run.out.assign(out_text, out_size);
  run.err.assign(err_text, err_size);
  std::free(out_text);
  std::free(err_text);
  return run;
}

constexpr const char* kMembers =
    "first_name,middle_name,last_name,suffix,state,city,street,zip,job,party,phone_ext,fax_ext,district,dc_zip_ext,"
    "married,committees\r\n"
    "Lisa,A.,Murkowski,,AK,Anchorage,\"510 L St., Suite 600\",99501,S,R,6665,,0,,,0\r\n"
    "Debbie,,Wasserman Schultz,,FL,Sunrise,10100 Pines Blvd,33026,H,D,7931,,25,0925,,1\r\n";
constexpr const char* kCommittees =
    "number,tag,name,source_id\r\n"
    "0,S,Senate Committee on Appropriations,SSAP\r\n"
    "1,H,House Select Committee on the Strategic Competition Between the United States and the Chinese Communist "
    "Party,HSZS\r\n";

struct Tables {
  testing_support::TempDir dir{"inkpost-mkdb-cli"};
  Tables(const std::string& members = kMembers, const std::string& committees = kCommittees) {
    dir.Write("members.csv", members);
    dir.Write("committees.csv", committees);
  }
  std::vector<std::string> Build(std::vector<std::string> options) const {
    options.insert(options.end(), {dir / "members.csv", dir / "committees.csv", dir.Path()});
    return options;
  }
};

TEST(MkdbCommandLine, ValuesTooLongForTheirFieldAreRefusedUnlessCut) {
  const Tables tables;
  const std::string m = tables.dir / "members.csv", c = tables.dir / "committees.csv";
  const Outcome refused = RunCommand(tables.Build({}));
  EXPECT_EQ(refused.status, kExitFailed);
  EXPECT_EQ(refused.err, c + ":3:5: name is 109 characters long; the field holds 80\n" + m +
                             ":3:9: last_name is 17 characters long; the field holds 14\n"
                             "inkpost-mkdb: 2 values are longer than their field; nothing written (--cut cuts them)\n");
  EXPECT_FALSE(tables.dir.Exists("PASMEN.DAT"));
  EXPECT_FALSE(tables.dir.Exists("PASCOM.DAT"));

  const Outcome cut = RunCommand(tables.Build({"--cut", "--label", "19"}));
  EXPECT_EQ(cut.status, kExitOk) << cut.err;
  EXPECT_EQ(cut.err, c + ":3:5: warning: name is 109 characters long; the field holds 80; cut\n" + m +
                         ":3:9: warning: last_name is 17 characters long; the field holds 14; cut\n");
  const std::string members = tables.dir.Read("PASMEN.DAT");
  ASSERT_EQ(members.size(), 3 * 235u);
  EXPECT_EQ(members.substr(235 + 30, 15), "\x0EWasserman Schu");
  EXPECT_EQ(members.substr(2 * 235 + 1, 2), "19") << "the label";

  // Dumped back, the cut values stay cut.
  const Outcome dump = RunCommand({"--dump", tables.dir.Path(), tables.dir.Path()});
  EXPECT_EQ(dump.status, kExitOk) << dump.err;
  EXPECT_EQ(dump.out, "label 19, 2 members, 2 committees\n");
  EXPECT_NE(tables.dir.Read("members.csv").find(",Wasserman Schu,"), std::string::npos);
  EXPECT_NE(tables.dir.Read("committees.csv").find("the United States an,\r\n"), std::string::npos);
}

TEST(MkdbCommandLine, AFaultBesideOverlongValuesIsReportedToo) {
  std::string members = kMembers;
  members.replace(members.find("Anchorage"), 9, "Anchor\tage");
  const Tables tables(members);
  const Outcome run = RunCommand(tables.Build({"--cut"}));
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_NE(run.err.find("members.csv:2:29: city: the control character U+0009 is not allowed\n"), std::string::npos)
      << run.err;
  EXPECT_FALSE(tables.dir.Exists("PASMEN.DAT"));
}

TEST(MkdbCommandLine, DumpTakesADirectoryOrTheTwoFiles) {
  const Tables tables(std::string(kMembers).substr(0, std::string(kMembers).rfind("Debbie")),
                      std::string(kCommittees).substr(0, std::string(kCommittees).rfind("1,H")));
  ASSERT_EQ(RunCommand(tables.Build({"--label=ab"})).status, kExitOk);
  testing_support::TempDir out{"inkpost-mkdb-out"};
  const Outcome by_files =
      RunCommand({"--dump", tables.dir / "PASMEN.DAT", tables.dir / "PASCOM.DAT", out.Path()});
  ASSERT_EQ(by_files.status, kExitOk) << by_files.err;
  EXPECT_EQ(out.Read("members.csv"), tables.dir.Read("members.csv"));
  EXPECT_EQ(out.Read("committees.csv"), "number,tag,name,source_id\r\n0,S,Senate Committee on Appropriations,\r\n");
  EXPECT_EQ(by_files.out, "label ab, 1 members, 1 committees\n");

  const Outcome missing = RunCommand({"--dump", out.Path(), out.Path()});
  EXPECT_EQ(missing.status, kExitFailed);
  EXPECT_EQ(missing.err, "inkpost-mkdb: " + out.Path() + "PASMEN.DAT: cannot read: No such file or directory\n");
}

TEST(MkdbCommandLine, WrongCommandLinesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const std::vector<Case> cases = {
      {{"a.csv", "b.csv"}, "three names are needed: MEMBERS.csv COMMITTEES.csv OUTDIR"},
      {{"--label"}, "--label needs a value"},
      {{"--label", "123", "a", "b", "c"}, "--label: the label must be exactly two characters, not '123'"},
      {{"--zip"}, "--zip needs a file name"},
      {{"--frobnicate", "a", "b", "c"}, "unknown option --frobnicate"},
      {{"--dump", "--cut", "d", "o"}, "--dump takes no --label, --zip or --cut"},
      {{"--dump", "a", "b", "c", "d"}, "--dump needs DIR OUTDIR or PASMEN.DAT PASCOM.DAT OUTDIR"},
      {{"--dump", "/nonexistent-dir", "o"}, "--dump: /nonexistent-dir is no directory"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunCommand(c.args);
    EXPECT_EQ(run.status, kExitUsage) << c.first_line;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "inkpost-mkdb: " + c.first_line);
    EXPECT_NE(run.err.find("usage: inkpost-mkdb"), std::string::npos) << c.first_line;
  }
}

TEST(MkdbCommandLine, HelpAndVersionGoToStandardOutput) {
  const Outcome help = RunCommand({"a", "--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_EQ(help.out.rfind("usage: inkpost-mkdb", 0), 0u);
  for (const char* option : {"--label", "--zip", "--cut", "--dump", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  const Outcome version = RunCommand({"--version"});
  EXPECT_EQ(version.status, kExitOk);
  EXPECT_EQ(version.out, std::string("inkpost-mkdb ") + INKPOST_VERSION + "\n");
  EXPECT_EQ(std::string(INKPOST_VERSION).find('.') != std::string::npos, true) << "a dotted version";
  EXPECT_TRUE(help.err.empty() && version.err.empty());
}

}  // namespace
}  // namespace mkdb
