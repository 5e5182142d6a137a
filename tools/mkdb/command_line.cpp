/*
 * Turns a command line into one of two jobs: building the data files of a database from CSV
 * tables, or dumping such files back to CSV. RunMkdb parses the arguments, judges the option
 * values and the output directory, reads and builds everything in memory, and writes last, so a
 * fault in a table is found before any output exists. Helpers print a message and mostly return
 * the exit status, which lets a caller report and leave in one statement. Option values stay plain
 * text while parsing, so a --help further along the line still wins over a bad date.
 */
#include "mkdb/command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "database/member_extras.h"
#include "database/records.h"
#include "mkdb/database_builder.h"
#include "mkdb/database_dumper.h"
#include "mkdb/zip_builder.h"
#include "platform/files.h"

#ifndef INKPOST_VERSION
#error "INKPOST_VERSION must be defined by the build"
#endif

namespace mkdb {
namespace {

constexpr const char* kUsage =
    "usage: inkpost-mkdb [--label XX] [--congress N] [--as-of YYYY-MM-DD] [--zip ZIPS.csv] [--cut]\n"
    "                    MEMBERS.csv COMMITTEES.csv OUTDIR\n"
    "       inkpost-mkdb --dump DIR OUTDIR\n"
    "       inkpost-mkdb --dump PASMEN.DAT PASCOM.DAT OUTDIR\n"
    "\n"
    "Builds OUTDIR/PASMEN.DAT (one record per member, then the information\n"
    "record with the label), OUTDIR/PASCOM.DAT (one record per committee) and\n"
    "OUTDIR/PASEXT.DAT (what a member record cannot hold, the Congress and the\n"
    "date) from the two CSV tables (UTF-8; inkpost-mkdb(1) gives their columns).\n"
    "\n"
    "  --label XX      the two-character label of the database (default 26)\n"
    "  --congress N    the Congress the data describes (1 to 999)\n"
    "  --as-of DATE    the date of the data's source, YYYY-MM-DD\n"
    "  --zip ZIPS.csv  also builds OUTDIR/PASZIP.DAT from the table of ZIP codes\n"
    "                  and their states and districts (zip,state,district)\n"
    "  --cut           cuts values longer than their field, with a warning each,\n"
    "                  instead of refusing them\n"
    "  --dump          writes the data files of DIR (or the two files named, with\n"
    "                  PASEXT.DAT beside PASMEN.DAT) back as OUTDIR/members.csv and\n"
    "                  OUTDIR/committees.csv, the Congress and date as edition.csv\n"
    "  -h, --help      shows this text\n"
    "  -V, --version   shows the version\n"
    "\n"
    "Exit status: 0 done, 1 a fault in a table or file (nothing written),\n"
    "2 a wrong command line.\n";

// Binary mode keeps CR LF and the bytes of the data files as they are. An empty file gives an
// empty text and true. False means that it could not be opened or the stream went bad, and callers
// go straight to CannotRead, which takes the reason from errno.
bool ReadWholeFile(const std::string& name, std::string& text) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Fail(std::FILE* err, const std::string& message) {
  std::fprintf(err, "inkpost-mkdb: %s\n", message.c_str());
  return kExitFailed;
}

// The fault, then where to read the usage, as GNU tools say it.
int Usage(std::FILE* err, const std::string& message) {
  std::fprintf(err, "inkpost-mkdb: %s\nTry 'inkpost-mkdb --help' for more information.\n", message.c_str());
  return kExitUsage;
}

// An option not taken, in getopt's words, as inkpost says it.
std::string OptionError(std::string_view arg) {
  // RunMkdb takes a lone hyphen as a name, so arg has at least two characters here and arg[1]
  // exists.
  if (!arg.starts_with("--")) return "invalid option -- '" + std::string(1, arg[1]) + "'";
  // With no = in arg, find gives npos and the length stays far past the end, so name runs to the
  // end of arg. For --cut=yes the = is at 5, the length is 3 and name is cut; 3 + 2 is less than
  // 9, so the complaint is about the argument and not the option.
  const std::string_view name = arg.substr(2, arg.find('=') - 2);
  for (std::string_view flag : {"help", "version", "cut", "dump"})
    if (name == flag && name.size() + 2 < arg.size())
      return "option '--" + std::string(name) + "' doesn't allow an argument";
  return "unrecognized option '" + std::string(arg) + "'";
}

int CannotRead(std::FILE* err, const std::string& name) {
  return Fail(err, name + ": cannot read: " + std::strerror(errno));
}

bool IsDirectory(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// OUTDIR must be there: it is not made, as a mistyped name would be.
bool CheckOutputDirectory(std::FILE* err, const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    Fail(err, name + ": not a directory");
    return false;
  }
  if (errno != ENOENT && errno != ENOTDIR) return true;  // the writer tells what else is wrong
  Fail(err, name + ": no such directory");
  return false;
}

// Takes the names left after the options: two mean a directory and OUTDIR, three mean the two
// files and OUTDIR. The last name is OUTDIR in both forms.
int Dump(const std::vector<std::string>& names, std::FILE* out, std::FILE* err) {
  // PASEXT.DAT is read, when there is one, from beside PASMEN.DAT.
  std::string members_name, committees_name, extras_name;
  if (names.size() == 2) {
    if (!IsDirectory(names[0])) return Usage(err, "--dump: " + names[0] + " is no directory");
    const std::string dir = names[0].back() == '/' ? names[0] : names[0] + "/";
    members_name = dir + kMemberFileName;
    committees_name = dir + kCommitteeFileName;
    extras_name = dir + kExtrasFileName;
  } else if (names.size() == 3) {
    members_name = names[0];
    committees_name = names[1];
    const std::string dir = platform::ContainingDirectory(members_name);
    extras_name = (dir.back() == '/' ? dir : dir + "/") + kExtrasFileName;
  } else {
    return Usage(err, "--dump needs DIR OUTDIR or PASMEN.DAT PASCOM.DAT OUTDIR");
  }
  if (!CheckOutputDirectory(err, names.back())) return kExitFailed;
  std::string members, committees, extras;
  if (!ReadWholeFile(members_name, members)) return CannotRead(err, members_name);
  if (!ReadWholeFile(committees_name, committees)) return CannotRead(err, committees_name);
  // Having no companion is a normal case, not a fault. DumpDatabase is told by a null pointer,
  // which keeps a missing file apart from an empty one.
  const bool has_extras = platform::FileExists(extras_name);
  if (has_extras && !ReadWholeFile(extras_name, extras)) return CannotRead(err, extras_name);
  DumpedTables tables;
  std::string error;
  if (!DumpDatabase(members_name, members, committees_name, committees, extras_name, has_extras ? &extras : nullptr,
                    tables, error) ||
      !WriteDump(tables, names.back(), error))
    return Fail(err, error);
  if (!tables.CompanionWarning.empty())
    std::fprintf(err, "inkpost-mkdb: warning: %s\n", tables.CompanionWarning.c_str());
  std::fprintf(out, "label %s, %zu members, %zu committees\n", tables.Label.c_str(), tables.Members, tables.Committees);
  if (tables.Companion)
    std::fprintf(out, "congress %s, as of %s\n",
                 tables.Congress == 0 ? "not known" : std::to_string(tables.Congress).c_str(),
                 tables.AsOf.empty() ? "not known" : tables.AsOf.c_str());
  return kExitOk;
}

// --congress: 1 to 999, digits only.
bool ParseCongress(std::string_view text, uint16_t& congress) {
  // At most three digits, so stoi cannot overflow. 007 is taken as 7, and 000 passes here but is
  // refused by the test for n below 1. congress is set only on success.
  if (text.empty() || text.size() > 3 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int n = std::stoi(std::string(text));
  if (n < 1) return false;
  congress = static_cast<uint16_t>(n);
  return true;
}

// --as-of: a day of the calendar written YYYY-MM-DD.
bool ValidDate(std::string_view text) {
  // The length is checked first because the fixed positions below rely on it, and the digits next
  // so that stoi cannot throw.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const int year = std::stoi(std::string(text.substr(0, 4)));
  const int month = std::stoi(std::string(text.substr(5, 2)));
  const int day = std::stoi(std::string(text.substr(8, 2)));
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 1900 is divisible by 100 but not by 400, so 1900-02-29 is refused; for 2000-02-29 the limit is
  // 28 + 1 and the day is accepted.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Over-long values: warnings when cut, else the reason nothing is written.
void ReportOverlong(const Overlong& overlong, std::FILE* err) {
  // Each value gets its own line in both cases; only the refused ones are followed by a count.
  for (const BuildError& value : overlong.Values) {
    if (overlong.Cut) {
      std::fprintf(err, "%s:%d:%d: warning: %s; cut\n", value.File.c_str(), value.Line, value.Column,
                   value.Message.c_str());
    } else {
      std::fprintf(err, "%s\n", FormatError(value).c_str());
    }
  }
  if (!overlong.Cut && !overlong.Values.empty())
    std::fprintf(err, "inkpost-mkdb: %zu value%s longer than %s field; nothing written (--cut cuts them)\n",
                 overlong.Values.size(), overlong.Values.size() == 1 ? " is" : "s are",
                 overlong.Values.size() == 1 ? "its" : "their");
}

}  // namespace

// The order matters: options, then names, then option values, then OUTDIR, then the inputs. Faults
// in the command line thus return kExitUsage before any table is opened, and no file is written
// until every table has been built. --dump leaves by its own path once the options are parsed.
int RunMkdb(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::string label = "26";
  bool label_given = false, dump = false;
  std::string zip_name;
  std::string congress_text, as_of;
  // These flags tell an absent option from one with an empty value: --as-of= must fail ValidDate,
  // while no --as-of at all leaves the date empty, which stands for not known.
  bool congress_given = false, as_of_given = false;
  Overlong overlong;
  std::vector<std::string> names;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Grouped short options act as getopt's do: the first one (-hV is -h).
    const bool short_options = arg.size() > 1 && arg[0] == '-' && arg[1] != '-';
    if (arg == "--help" || (short_options && arg[1] == 'h')) {
      std::fputs(kUsage, out);
      return kExitOk;
    }
    if (arg == "--version" || (short_options && arg[1] == 'V')) {
      std::fputs("inkpost-mkdb " INKPOST_VERSION "\nLicense: MIT\n", out);
      return kExitOk;
    }
    // The value is the next argument whatever it looks like: --label --cut takes --cut as the
    // label, which LabelToCp437 then refuses for its length. A repeated option replaces the
    // earlier value.
    if (arg == "--label") {
      if (i + 1 == args.size()) return Usage(err, "--label needs a value");
      label = args[++i];
      label_given = true;
    } else if (arg.substr(0, 8) == "--label=") {
      label = std::string(arg.substr(8));
      label_given = true;
    } else if (arg == "--congress" || arg.substr(0, 11) == "--congress=") {
      if (arg == "--congress" && i + 1 == args.size()) return Usage(err, "--congress needs a value");
      congress_text = arg == "--congress" ? args[++i] : std::string(arg.substr(11));
      congress_given = true;
    } else if (arg == "--as-of" || arg.substr(0, 8) == "--as-of=") {
      if (arg == "--as-of" && i + 1 == args.size()) return Usage(err, "--as-of needs a date");
      as_of = arg == "--as-of" ? args[++i] : std::string(arg.substr(8));
      as_of_given = true;
    } else if (arg == "--zip") {
      if (i + 1 == args.size()) return Usage(err, "--zip needs a file name");
      zip_name = args[++i];
    } else if (arg.substr(0, 6) == "--zip=") {
      zip_name = std::string(arg.substr(6));
    } else if (arg == "--cut") {
      overlong.Cut = true;
    } else if (arg == "--dump") {
      dump = true;
    } else if (arg == "--") {
      // Everything after -- is a name, even when it starts with a hyphen. With -- at index 2 the
      // copy starts at index 3; if -- is the last argument, nothing is copied.
      names.insert(names.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage(err, OptionError(arg));
    } else {
      names.emplace_back(arg);
    }
  }
  if (dump) {
    if (label_given || !zip_name.empty() || overlong.Cut) return Usage(err, "--dump takes no --label, --zip or --cut");
    if (congress_given || as_of_given) return Usage(err, "--dump takes no --congress or --as-of");
    return Dump(names, out, err);
  }
  if (names.size() != 3) return Usage(err, "three names are needed: MEMBERS.csv COMMITTEES.csv OUTDIR");

  // Done before any table is read, so a bad option value is reported as a usage fault even when
  // the tables have faults too.
  std::string label_cp437, why;
  if (!LabelToCp437(label, label_cp437, why)) return Usage(err, "--label: " + why);
  uint16_t congress = 0;
  if (congress_given && !ParseCongress(congress_text, congress))
    return Usage(err, "--congress: the Congress must be a number from 1 to 999, not '" + congress_text + "'");
  if (as_of_given && !ValidDate(as_of))
    return Usage(err, "--as-of: the date must be a day written YYYY-MM-DD, not '" + as_of + "'");
  if (!CheckOutputDirectory(err, names[2])) return kExitFailed;
  std::string members, committees;
  if (!ReadWholeFile(names[0], members)) return CannotRead(err, names[0]);
  if (!ReadWholeFile(names[1], committees)) return CannotRead(err, names[1]);

  // Every table is checked before anything is written.
  ZipTable zips;
  if (!zip_name.empty()) {
    std::string zip_csv;
    if (!ReadWholeFile(zip_name, zip_csv)) return CannotRead(err, zip_name);
    BuildError zip_error;
    if (!BuildZipTable(zip_name, zip_csv, zips, zip_error)) {
      std::fprintf(err, "%s\n", FormatError(zip_error).c_str());
      return kExitFailed;
    }
  }

  Database database;
  BuildError error;
  // overlong can hold values whether the build succeeds or stops on another fault, so it is
  // reported before built is looked at.
  const bool built = BuildDatabase(names[0], members, names[1], committees, label_cp437, database, error, overlong);
  ReportOverlong(overlong, err);
  if (!built) {
    // The over-long values are reported above; any other fault is its own.
    if (overlong.Cut || overlong.Values.empty() || FormatError(error) != FormatError(overlong.Values[0]))
      std::fprintf(err, "%s\n", FormatError(error).c_str());
    return kExitFailed;
  }
  // Neither of these is in the CSV tables. They must be set before WriteDatabase, which writes
  // PASEXT.DAT if either is known; 0 and an empty date mean not known.
  database.Congress = congress;
  database.AsOf = as_of;
  std::string write_error;
  if (!WriteDatabase(database, names[2], write_error)) return Fail(err, write_error);
  if (!zip_name.empty()) {
    if (!WriteZipFile(zips, names[2], write_error)) return Fail(err, write_error);
    // Rows left out do not fail the build; the status stays kExitOk.
    if (zips.SkippedRows > 0) {
      std::string states;
      for (const std::string& state : zips.SkippedStates) states += (states.empty() ? "" : ", ") + state;
      std::fprintf(err, "inkpost-mkdb: %s: %zu rows left out: %s not in the program's state list\n", zip_name.c_str(),
                   zips.SkippedRows, states.c_str());
    }
  }
  return kExitOk;
}

}  // namespace mkdb
