// The lines shown for a match and placed by every output: the name line
// and, by the information kind, the home address, the Washington address,
// the telephone and fax, or the state and district.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "database/database_state.h"
#include "database/member_extras.h"
#include "database/records.h"
#include "ui/crt.h"

// Senate offices for a senator ("S"), House offices for anyone else.
inline constexpr const char* kSenateTitle = "Senator";
inline constexpr const char* kHouseTitle = "Representative";
inline constexpr const char* kSenateBuilding = "Dirksen Senate Office Building";
inline constexpr const char* kHouseBuilding = "Longworth House Office Building";
// The Washington line of a member whose office the data does not know.
inline constexpr const char* kSenateChamber = "United States Senate";
inline constexpr const char* kHouseChamber = "U.S. House of Representatives";
inline constexpr const char* kSenateZip = "20510";
inline constexpr const char* kHouseZip = "20515";
inline constexpr const char* kSenatePhone = "202-224-";
inline constexpr const char* kHousePhone = "202-225-";
// Senate faxes are on their own exchange, House faxes on the telephones'.
inline constexpr const char* kSenateFax = "202-228-";
inline constexpr const char* kHouseFax = "202-225-";

// Every function here takes the record's extras or null; null, and an empty
// value in them, leave the record's own field.

// "Senator" or "Representative".
const char* MemberTitle(const AddressRecord& record);
// What a member is called on paper: the whole surname of the extras with
// its middle name where the extras have one, else the record's names.
std::string_view PrintedLastName(const AddressRecord& record, const MemberExtras* extras);
std::string_view PrintedMiddleName(const AddressRecord& record, const MemberExtras* extras);
// The state of the home address's city line.
std::string_view MailingState(const AddressRecord& record, const MemberExtras* extras);
// The home ZIP, with "-" and the ZIP+4 digits where there are both.
std::string HomeZip(const AddressRecord& record, const MemberExtras* extras);
// The Washington office line: the extras' office, or the chamber where the
// extras know none; without extras the chamber's building.
std::string_view WashingtonOffice(const AddressRecord& record, const MemberExtras* extras);
// The same where an unknown office must stay empty (a CSV cell).
std::string_view KnownWashingtonOffice(const AddressRecord& record, const MemberExtras* extras);
// The Washington ZIP: 20510 or 20515, and the record's extension where set.
std::string WashingtonZip(const AddressRecord& record);
// The whole numbers, or empty where the record has no extension.
std::string PhoneNumber(const AddressRecord& record);
std::string FaxNumber(const AddressRecord& record);

// Title, first name, middle name (when any), last name, suffix (when any).
std::string NameLine(const AddressRecord& record, const MemberExtras* extras);
// Street parts into lines 2 to 4; returns the last line used (2, 3 or 4).
int SplitStreet(const AddressRecord& record, AddressBlock& block);
// Empties the block and builds it for info_kind (1 to 4; others: the name
// line only).
void BuildAddressBlock(const AddressRecord& record, const MemberExtras* extras, uint16_t info_kind,
                       AddressBlock& block);
// Builds the block and writes its lines into the active window's interior
// from column 2 (lines 2 and 3 of kinds 3 and 4 on rows 3 and 4), keeping
// the colours there; the shown copy stops at the interior's right edge.
void ShowAddressBlock(ui::Crt& crt, const AddressRecord& record, const MemberExtras* extras, uint16_t info_kind,
                      AddressBlock& block);
