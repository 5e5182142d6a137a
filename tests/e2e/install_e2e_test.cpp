// The installed program: `cmake --install` into a prefix of the test's own,
// then the installed inkpost started from an unrelated, empty directory
// finds its title picture and database under PREFIX/share/inkpost/. The
// Debian package of the same build, made by cpack into a directory of the
// test's own: its files, control fields, copyright and changelog, and
// lintian's verdict; and the hardening of the built programs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/tmux_harness.h"
#include "temp_dir.h"

namespace e2e {
namespace {

// Runs the real tools (cmake, cpack, dpkg-deb, gzip, lintian, readelf) as child processes and
// judges them by exit status, output text and the files they leave. Small helpers read a file
// whole, cut text into lines and look up a program on PATH, so that a test whose tool is absent is
// skipped, not failed. The tests share no state: what they install or pack goes into temporary
// directories of their own. ASSERT guards the results that later steps build on, while EXPECT lets
// the remaining checks of the same test still report.
bool OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + std::string(program)).c_str(), X_OK) == 0) return true;
  return false;
}

// A file that cannot be opened gives an empty string and no error, so a missing file shows up as a
// failed comparison or search in the caller.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line ends are dropped, and a final newline adds no empty line: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each line of a licence file from `from` on, as a copyright file's licence
// paragraph holds it: indented by one space (empty lines are " .").
void ExpectLicenceText(const std::string& copyright, const std::string& licence_file, std::string_view from) {
  const std::string licence = ReadFile(licence_file);
  const size_t start = licence.find(from);
  // A failed ASSERT returns from this helper alone; the calling test is marked failed but goes on.
  ASSERT_NE(start, std::string::npos) << licence_file;
  for (const std::string& line : Lines(licence.substr(start))) {
    if (line.empty()) continue;
    // The newlines on both sides make it a match of a whole line, so a line that was cut short or
    // joined to another is not found.
    EXPECT_NE(copyright.find("\n " + line + "\n"), std::string::npos) << licence_file << ": " << line;
  }
}

TEST(InstallE2E, InstalledProgramFindsItsDataFromAnyDirectory) {
  testing_support::TempDir prefix{"inkpost-install-e2e"};
  testing_support::TempDir elsewhere{"inkpost-install-work"};
  const CommandResult install = RunCommand({"cmake", "--install", BuildDirectory(), "--prefix", prefix.Path()});
  ASSERT_EQ(install.Status, 0) << install.Out << install.Err;

  for (const char* name : {"bin/inkpost", "bin/inkpost-mkdb", "bin/inkpost-refresh", "share/inkpost/PASMEN.DAT",
                           "share/inkpost/PASCOM.DAT", "share/inkpost/PASEXT.DAT", "share/inkpost/INKPO.PIC",
                           "share/inkpost/refresh_data.py", "share/inkpost/zip-districts.csv",
                           "share/inkpost/congress-legislators/SNAPSHOT", "share/doc/inkpost/data-README.md",
                           "share/doc/inkpost/copyright"})
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / name)) << name;
  // A command must also be executable: the mask leaves perms::none when the owner's execute bit is
  // clear.
  EXPECT_NE(std::filesystem::status(prefix / "bin/inkpost-refresh").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  for (const char* page : {"inkpost", "inkpost-mkdb", "inkpost-refresh"}) {
    // Joined without a separator, so this counts on Path() ending in a slash.
    const std::string base = prefix.Path() + "share/man/man1/" + page + ".1";
    EXPECT_TRUE(std::filesystem::is_regular_file(base + ".gz") || std::filesystem::is_regular_file(base)) << base;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "share/doc/inkpost/changelog.gz") ||
              std::filesystem::is_regular_file(prefix / "share/doc/inkpost/changelog"));
  // Checked before the session starts: with nothing in the working directory, the data files can
  // only be found elsewhere.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));

  SessionOptions options;
  options.WorkDir = elsewhere.Path();
  TmuxSession session({prefix / "bin/inkpost"}, options);
  ASSERT_TRUE(session.Started()) << session.Error();
  // The title picture in half blocks, found in the share directory.
  ASSERT_TRUE(session.WaitForSubstring("\xE2\x96\x80"));
  // Sent only once the picture is on the screen, which it leaves for the menu. Each later step
  // likewise waits for its screen before the next key, or the key could reach the wrong one.
  ASSERT_TRUE(session.SendKey("Enter"));
  ASSERT_TRUE(WaitForInkpostMenu(session));

  ASSERT_TRUE(session.SendKey("a"));
  ASSERT_TRUE(session.WaitForText(4, 3, "Select Database of Addresses"));
  ASSERT_TRUE(session.SendKey("d"));
  ASSERT_TRUE(session.WaitForSubstring("Congressional 26"));
  // The criteria screen opens only with PASCOM.DAT found.
  ASSERT_TRUE(session.SendKeys({"Escape", "h"}));
  ASSERT_TRUE(session.WaitForSubstring(" Enter the search criteria for the database "));
  // Backs out one level per Escape until the help line of the bar's address entry shows that the
  // menu has the keys again.
  ASSERT_TRUE(session.SendKeys({"Escape", "Escape", "Escape"}));
  ASSERT_TRUE(session.WaitForRow(1, kHelpAddress));

  ASSERT_TRUE(session.SendKeys({"q", "q"}));
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
}

TEST(PackageE2E, DebianPackageHasLicenceChangelogAndDependenciesAndPassesLintian) {
  if (!OnPath("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is missing: not a Debian system";
  testing_support::TempDir out{"inkpost-package-e2e"};
  const CommandResult pack =
      RunCommand({INKPOST_CPACK, "-G", "DEB", "--config", BuildDirectory() + "/CPackConfig.cmake", "-B", out.Path()});
  ASSERT_EQ(pack.Status, 0) << pack.Out << pack.Err;
  // The package is found by its extension, so the test need not know the file name that cpack
  // chooses. If there is none, the string stays empty and cpack's output is shown.
  std::string deb;
  for (const auto& entry : std::filesystem::directory_iterator(out.Path()))
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  ASSERT_FALSE(deb.empty()) << pack.Out;

  const CommandResult contents = RunCommand({"dpkg-deb", "-c", deb});
  ASSERT_EQ(contents.Status, 0) << contents.Err;
  // The listing ends each line with the path, so the space before and the newline after pin the
  // whole name: "./usr/bin/inkpost" is not satisfied by the line for "./usr/bin/inkpost-mkdb".
  for (const char* name :
       {"./usr/bin/inkpost", "./usr/bin/inkpost-mkdb", "./usr/bin/inkpost-refresh", "./usr/share/doc/inkpost/copyright",
        "./usr/share/doc/inkpost/changelog.gz", "./usr/share/man/man1/inkpost.1.gz", "./usr/share/inkpost/PASMEN.DAT"})
    EXPECT_NE(contents.Out.find(std::string(" ") + name + "\n"), std::string::npos) << name << "\n" << contents.Out;

  // Asked for several fields, dpkg-deb prints each with its name, which is why the checks below
  // can look for "Version: " and the like.
  const CommandResult fields = RunCommand({"dpkg-deb", "-f", deb, "Version", "Maintainer", "Depends", "Recommends"});
  ASSERT_EQ(fields.Status, 0) << fields.Err;
  // The macro is joined to its neighbours by the compiler, so it must be defined as a string
  // literal.
  EXPECT_NE(fields.Out.find("Version: " INKPOST_PACKAGE_VERSION "\n"), std::string::npos) << fields.Out;
  EXPECT_NE(fields.Out.find("Maintainer: " INKPOST_PACKAGE_MAINTAINER "\n"), std::string::npos) << fields.Out;
  EXPECT_NE(fields.Out.find("Recommends: python3, python3-yaml\n"), std::string::npos) << fields.Out;
  // What the programs link: terminfo alone, not the rest of ncurses.
  for (const char* library : {"libc6", "libstdc++6", "libgcc-s1", "libtinfo6"})
    EXPECT_NE(fields.Out.find(library), std::string::npos) << library << "\n" << fields.Out;
  EXPECT_EQ(fields.Out.find("libncurses"), std::string::npos) << fields.Out;

  // Only extracts the files under out/root: nothing is installed on the system.
  const CommandResult unpack = RunCommand({"dpkg-deb", "-x", deb, out / "root"});
  ASSERT_EQ(unpack.Status, 0) << unpack.Err;
  const std::string doc = out / "root/usr/share/doc/inkpost/";
  const std::string copyright = ReadFile(doc + "copyright");
  EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
      << copyright.substr(0, 200);
  for (const char* paragraph :
       {"Files: *\nCopyright: 2026 The Inkpost developers\nLicense: Expat\n",
        "Files: data/congress-legislators/*.yaml\n", "Files: data/zip-districts.csv\n",
        "\nLicense: Expat\n Permission is hereby granted", "\nLicense: CC0-1.0\n Creative Commons"})
    EXPECT_NE(copyright.find(paragraph), std::string::npos) << paragraph;
  ExpectLicenceText(copyright, INKPOST_SOURCE_DIR "/LICENSE", "Permission is hereby granted");
  ExpectLicenceText(copyright, INKPOST_SOURCE_DIR "/data/congress-legislators/LICENSE", "Creative Commons");

  // gzip -9n: no name and no time stamp in the header, so the package is the
  // same from build to build.
  const std::string compressed = ReadFile(doc + "changelog.gz");
  // A gzip header is at least 10 bytes long; this guards the indexing below.
  ASSERT_GE(compressed.size(), 10u);
  // The two bytes that mark gzip, then the deflate method.
  EXPECT_EQ(compressed.substr(0, 3), std::string("\x1f\x8b\x08", 3));
  // Byte 3 holds the flags; bit 0x08 says that a file name follows the header.
  EXPECT_EQ(compressed[3] & 0x08, 0) << "the file name is stored";
  // Bytes 4 to 7 are the modification time, zero when none is stored.
  EXPECT_EQ(compressed.substr(4, 4), std::string(4, '\0')) << "a time stamp is stored";
  const CommandResult changelog = RunCommand({"gzip", "-dc", doc + "changelog.gz"});
  ASSERT_EQ(changelog.Status, 0) << changelog.Err;
  EXPECT_TRUE(changelog.Out.starts_with("inkpost (" INKPOST_PACKAGE_VERSION ") unstable; urgency=medium\n"))
      << changelog.Out;
  EXPECT_NE(changelog.Out.find("\n -- " INKPOST_PACKAGE_MAINTAINER "  "), std::string::npos) << changelog.Out;

  // Comes after the other checks, so a system without lintian has still run them.
  if (!OnPath("lintian"))
    GTEST_SKIP() << "lintian is not installed (apt-get install lintian); the rest of the package was checked";
  // Errors and warnings fail; lintian's notes as root go to stderr.
  const CommandResult lintian = RunCommand({"lintian", "--no-tag-display-limit", deb});
  std::string faults;
  for (const std::string& line : Lines(lintian.Out))
    if (line.starts_with("E: ") || line.starts_with("W: ")) faults += line + "\n";
  EXPECT_EQ(faults, "") << lintian.Out << lintian.Err;
  // Catches lintian itself failing: a non-zero status with no E: or W: line. When there are such
  // lines, the check above has already failed.
  EXPECT_TRUE(lintian.Status == 0 || !faults.empty()) << "lintian failed: " << lintian.Status << "\n"
                                                      << lintian.Out << lintian.Err;
}

// Built with the hardening Debian asks for: a position-independent
// executable, relro with bindnow, the stack protector and, in an optimised
// g++ build without the sanitizers, the fortified C library calls.
TEST(PackageE2E, ProgramsAreHardened) {
  if (!OnPath("readelf")) GTEST_SKIP() << "readelf is missing (binutils)";
  // The macro is wrapped in std::string so that both list elements have one type, as the range-for
  // needs.
  for (const std::string& program : {std::string(INKPOST_BINARY), BuildDirectory() + "/inkpost-mkdb"}) {
    SCOPED_TRACE(program);
    const CommandResult header = RunCommand({"readelf", "-hlW", program});
    ASSERT_EQ(header.Status, 0) << header.Err;
    EXPECT_NE(header.Out.find("DYN (Position-Independent Executable file)"), std::string::npos) << header.Out;
    EXPECT_NE(header.Out.find("GNU_RELRO"), std::string::npos) << header.Out;
    const CommandResult dynamic = RunCommand({"readelf", "-dW", program});
    ASSERT_EQ(dynamic.Status, 0) << dynamic.Err;
    // Together with GNU_RELRO this resolves all symbols at start-up, so the loader can then make
    // the whole offset table read-only.
    EXPECT_NE(dynamic.Out.find("BIND_NOW"), std::string::npos) << dynamic.Out;
    const CommandResult symbols = RunCommand({"readelf", "--dyn-syms", "-W", program});
    ASSERT_EQ(symbols.Status, 0) << symbols.Err;
    EXPECT_NE(symbols.Out.find(" __stack_chk_fail"), std::string::npos);
    // Fortified calls are imported under names such as __memcpy_chk, which readelf shows with "@"
    // and a version after them; one is enough.
    bool fortified = false;
    for (const std::string& line : Lines(symbols.Out))
      if (line.find("_chk@") != std::string::npos && line.find("__stack_chk_fail") == std::string::npos)
        fortified = true;
    // Checked both ways: a build set up without fortified calls must show none.
    EXPECT_EQ(fortified, INKPOST_FORTIFIED_CALLS != 0);
  }
}

}  // namespace
}  // namespace e2e
