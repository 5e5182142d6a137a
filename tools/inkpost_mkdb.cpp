// inkpost-mkdb: builds the address database (PASMEN.DAT and PASCOM.DAT)
// from the member and committee tables, and the ZIP file (PASZIP.DAT) from
// the ZIP table.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "mkdb/database_builder.h"
#include "mkdb/zip_builder.h"

namespace {

constexpr const char* kUsage =
    "usage: inkpost-mkdb [--label XX] [--zip ZIPS.csv] MEMBERS.csv COMMITTEES.csv OUTDIR\n"
    "\n"
    "Builds OUTDIR/PASMEN.DAT (one record per member, then the information\n"
    "record with the label) and OUTDIR/PASCOM.DAT (one record per committee)\n"
    "from the two CSV tables (UTF-8; data/README.md gives their columns).\n"
    "\n"
    "  --label XX      the two-character label of the database (default 26)\n"
    "  --zip ZIPS.csv  also builds OUTDIR/PASZIP.DAT from the table of ZIP codes\n"
    "                  and their states and districts (zip,state,district)\n"
    "  --help          shows this text\n";

bool ReadWholeFile(const std::string& name, std::string& text) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "inkpost-mkdb: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string label = "26";
  std::string zip_name;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--label") {
      if (i + 1 == argc) return Fail("--label needs a value\n" + std::string(kUsage));
      label = argv[++i];
    } else if (arg.substr(0, 8) == "--label=") {
      label = std::string(arg.substr(8));
    } else if (arg == "--zip") {
      if (i + 1 == argc) return Fail("--zip needs a file name\n" + std::string(kUsage));
      zip_name = argv[++i];
    } else if (arg.substr(0, 6) == "--zip=") {
      zip_name = std::string(arg.substr(6));
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option " + std::string(arg) + "\n" + kUsage);
    } else {
      names.emplace_back(arg);
    }
  }
  if (names.size() != 3) return Fail("three names are needed\n" + std::string(kUsage));

  std::string label_cp437, why;
  if (!mkdb::LabelToCp437(label, label_cp437, why)) return Fail("--label: " + why);
  std::string members, committees;
  if (!ReadWholeFile(names[0], members)) return Fail(names[0] + ": cannot read: " + std::strerror(errno));
  if (!ReadWholeFile(names[1], committees)) return Fail(names[1] + ": cannot read: " + std::strerror(errno));

  // Every table is checked before anything is written.
  mkdb::ZipTable zips;
  if (!zip_name.empty()) {
    std::string zip_csv;
    if (!ReadWholeFile(zip_name, zip_csv)) return Fail(zip_name + ": cannot read: " + std::strerror(errno));
    mkdb::BuildError zip_error;
    if (!mkdb::BuildZipTable(zip_name, zip_csv, zips, zip_error)) {
      std::fprintf(stderr, "%s\n", mkdb::FormatError(zip_error).c_str());
      return 1;
    }
  }

  mkdb::Database database;
  mkdb::BuildError error;
  if (!mkdb::BuildDatabase(names[0], members, names[1], committees, label_cp437, database, error)) {
    std::fprintf(stderr, "%s\n", mkdb::FormatError(error).c_str());
    return 1;
  }
  std::string write_error;
  if (!mkdb::WriteDatabase(database, names[2], write_error)) return Fail(write_error);
  if (!zip_name.empty()) {
    if (!mkdb::WriteZipFile(zips, names[2], write_error)) return Fail(write_error);
    if (zips.skipped_rows > 0) {
      std::string states;
      for (const std::string& state : zips.skipped_states) states += (states.empty() ? "" : ", ") + state;
      std::fprintf(stderr, "inkpost-mkdb: %s: %zu rows left out: %s not in the program's state list\n",
                   zip_name.c_str(), zips.skipped_rows, states.c_str());
    }
  }
  return 0;
}
