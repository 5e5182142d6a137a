#include "app/version_text.h"

#include "database/companion_file.h"
#include "database/data_files.h"
#include "database/records.h"
#include "platform/search_path.h"

#ifndef INKPOST_VERSION
#error "INKPOST_VERSION must be defined by the build"
#endif

namespace {

// The line about the data, without its end.
std::string DataLine(const std::string& program_directory, const ui::CalendarDate& today) {
  std::string path;
  if (!platform::LocateDataFile(kMemberFileName, program_directory, path))
    return std::string("Member data: no ") + kMemberFileName + " found (where it is looked for: FILES in inkpost(1))";
  RecordFile file;
  if (!OpenRecordFile(file, path, kAddressRecordSize)) return "Member data: " + path + " cannot be read";
  MemberCompanion companion;
  if (file.Count > 1) {
    CompanionCache cache;
    companion = LoadCompanion(path, file.Fd, file.Count - 1, cache);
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
  if (CongressEnded(companion.Congress, today.Year, today.Month, today.Day))
    line += "\nThat Congress ended on January 3, " + std::to_string(CongressEndYear(companion.Congress)) +
            ": see UPDATING THE DATA in inkpost(1).";
  return line;
}

}  // namespace

std::string VersionText(const std::string& program_directory, const ui::CalendarDate& today) {
  return "inkpost " INKPOST_VERSION "\n" + DataLine(program_directory, today) + "\nLicense: MIT\n";
}
