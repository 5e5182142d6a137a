/*
 * Builds the text for --version: a fixed first and last line around what DataLine finds out about
 * the member data. DataLine locates the member file, opens it, looks for damage, then loads the
 * companion file for the Congress and its date. Each step that fails ends in a sentence of its
 * own, so the text is complete whatever state the data is in.
 */
#include "app/version_text.h"

#include <sys/stat.h>

#include <cstdlib>

#include "database/companion_file.h"
#include "database/data_files.h"
#include "database/records.h"
#include "platform/search_path.h"

#ifndef INKPOST_VERSION
#error "INKPOST_VERSION must be defined by the build"
#endif

namespace {

// The path as found, e.g. /usr/bin/../share/inkpost/PASMEN.DAT, shown
// without its links and "..".
std::string ShownPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which is freed below once copied. When it
  // fails the path is shown as it was found.
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string shown = real;
  std::free(real);
  return shown;
}

// What the program's search would make of a file that is no member file:
// a piece of a record at its end, or not even the information record.
std::string Damage(const RecordFile& file) {
  struct stat info {};
  if (fstat(file.Fd, &info) != 0) return {};
  const auto size = static_cast<uint64_t>(info.st_size);
  // An empty file passes this test, as 0 leaves no remainder, and so needs the test after it.
  if (size % kAddressRecordSize != 0)
    return "damaged: " + std::to_string(size) + " bytes, no whole number of " + std::to_string(kAddressRecordSize) +
           "-byte records";
  if (size == 0) return "damaged: empty, without even the information record";
  return {};
}

// The line about the data, without its end.
std::string DataLine(const std::string& program_directory, const ui::CalendarDate& today) {
  std::string found;
  if (!platform::LocateDataFile(kMemberFileName, program_directory, found))
    return std::string("Member data: no ") + kMemberFileName + " found (where it is looked for: FILES in inkpost(1))";
  const std::string path = ShownPath(found);
  RecordFile file;
  if (!OpenRecordFile(file, found, kAddressRecordSize)) return "Member data: " + path + " cannot be read";
  if (const std::string damage = Damage(file); !damage.empty()) {
    CloseRecordFile(file);
    return "Member data: " + path + " is " + damage + " (see UPDATING THE DATA in inkpost(1))";
  }
  MemberCompanion companion;
  // The first record is the information record, so a Count of 536 means 535 members. With that
  // record alone there is no companion to look for, and the Congress is reported as not known.
  if (file.Count > 1) {
    CompanionCache cache;
    // LoadCompanion reads the member file through this descriptor for its check, so the file may
    // be closed only afterwards. The cache starts empty and therefore never answers here.
    companion = LoadCompanion(found, file.Fd, file.Count - 1, cache);
  }
  CloseRecordFile(file);
  if (!companion.Loaded)
    return "Member data: " + path + "; its Congress and date are not known (no " + kExtrasFileName +
           " belonging to it)";
  std::string line = "Member data: ";
  line += companion.Congress == 0 ? std::string("a Congress not known")
                                  : "the " + OrdinalNumber(companion.Congress) + " Congress";
  line += companion.AsOf.empty() ? std::string(", of a date not known") : ", as of " + companion.AsOf;
  line += ", in " + path;
  // An unknown Congress is 0, for which CongressEnded gives false, so no end date is worked out
  // from it.
  if (CongressEnded(companion.Congress, today.Year, today.Month, today.Day))
    line += "\nThat Congress ended on January 3, " + std::to_string(CongressEndYear(companion.Congress)) +
            ": see UPDATING THE DATA in inkpost(1).";
  return line;
}

}  // namespace

std::string VersionText(const std::string& program_directory, const ui::CalendarDate& today) {
  return "inkpost " INKPOST_VERSION "\n" + DataLine(program_directory, today) + "\nLicense: MIT\n";
}
