// The address database's state for the whole run: the search criteria, the
// search settings, the data files' names and buffers, the address block and
// the criteria screen.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "database/companion_file.h"
#include "database/member_extras.h"
#include "database/records.h"
#include "ui/entry_screen.h"
#include "ui/window.h"

// What the next search looks for; empty texts, "NU" and 0 mean not used.
struct SearchCriteria {
  std::string FirstName;  // up to 25 characters
  std::string LastName;   // up to 25 characters
  std::string State = "NU";
  uint8_t Job = 0;    // 0 not used, 1 Senate, 2 House
  uint8_t Party = 0;  // 0 not used, 1 Republican, 2 Democrat
  uint8_t District = 0;
  uint8_t Married = 0;  // 0 not used, 1 single, 2 married
  std::array<int16_t, 3> Committees{kNoCommittee, kNoCommittee, kNoCommittee};
  std::array<uint8_t, 3> CommitteeUsed{0, 0, 0};
  // Set by F3: a senator of the state passes the district test as well, so
  // a district finds its member and the state's two senators.
  bool WithSenators = false;
};

// Up to five lines; line k is Lines[k - 1]. Empty lines are skipped by
// every output.
struct AddressBlock {
  std::array<std::string, 5> Lines;
};

inline constexpr size_t kOutputNameCapacity = 255;

struct DatabaseState {
  DatabaseState() = default;
  // The criteria screen's fields point into Criteria, and Extras to
  // RecordExtras: a copy would point into the original.
  DatabaseState(const DatabaseState&) = delete;
  DatabaseState& operator=(const DatabaseState&) = delete;

  SearchCriteria Criteria;

  uint16_t DatabaseKind = 1;  // 1 Congressional, 2 Fortune 500, 3 Personal
  uint16_t InfoKind = 1;      // 1 home address, 2 Washington, 3 phone & fax, 4 state & district
  uint16_t PlaceKind = 1;     // 1..4 view and select, 5..7 all
  std::string OutputFileName = "IPINFO.DAT";
  std::string MergeFileName = "WP2ND.ASC";
  // The first database choice; "xx" becomes the database's label.
  std::string CongressionalChoice = "Congressional xx";

  // Where the data files were last found (absolute paths).
  std::string MemberFilePath;
  std::string CommitteeFilePath;
  // The program's own directory, searched after the current one.
  std::string ProgramDirectory;
  bool CommitteeFileFound = false;
  uint32_t CommitteeCount = 0;

  AddressRecord Record;
  // PASEXT.DAT as the search run found it beside PASMEN.DAT, and the
  // entry of the record in Record (null without one), decoded into
  // RecordExtras. The cache keeps the companion checked for the run.
  MemberCompanion Companion;
  const MemberExtras* Extras = nullptr;
  MemberExtras RecordExtras;
  CompanionCache CompanionChecked;
  // The data's age has been told this program run.
  bool DataAgeTold = false;
  CommitteeRecord Committee;
  AddressBlock Block;

  // Shared by the search run and the placements.
  bool ReloadAfterSearch = false;
  bool FirstPlacement = true;
  // A printer failure is told once a search run.
  bool PrinterErrorShown = false;

  // The criteria screen, made once at start-up.
  ui::Window CriteriaWindow;
  ui::EntryScreen Entry;
  uint16_t StateChoice = 1;  // the state list opens where it was left
  // The committee number of the committee field being edited when it was
  // entered, so that undoing the field gives back mark and number together.
  int16_t CommitteeOnEntry = kNoCommittee;
  // The state and district F3 set with the senators: once either criterion
  // is changed, the senators are no longer added.
  std::string ZipSetState;
  uint8_t ZipSetDistrict = 0;
  // The screen could not be built: the program cannot go on.
  bool SetUpFailed = false;
};
