// The lines shown for a match and placed by every output: the name line
// and, by the information kind, the home address, the Washington address,
// the telephone and fax, or the state and district.
#pragma once
#include <cstdint>
#include <string>

#include "database/database_state.h"
#include "database/records.h"
#include "ui/crt.h"

// Senate offices for a senator ("S"), House offices for anyone else.
inline constexpr const char* kSenateTitle = "Senator";
inline constexpr const char* kHouseTitle = "Representative";
inline constexpr const char* kSenateBuilding = "Dirksen Senate Office Building";
inline constexpr const char* kHouseBuilding = "Longworth House Office Building";
inline constexpr const char* kSenateZip = "20510";
inline constexpr const char* kHouseZip = "20515";
inline constexpr const char* kSenatePhone = "202-224-";
inline constexpr const char* kHousePhone = "202-225-";

// Title, first name, middle name (when any), last name, suffix (when any).
std::string NameLine(const AddressRecord& record);
// Street parts into lines 2 to 4; returns the last line used (2, 3 or 4).
int SplitStreet(const AddressRecord& record, AddressBlock& block);
// Empties the block and builds it for info_kind (1 to 4; others: the name
// line only).
void BuildAddressBlock(const AddressRecord& record, uint16_t info_kind, AddressBlock& block);
// Builds the block and writes its lines into the active window's interior
// from column 2 (lines 2 and 3 of kinds 3 and 4 on rows 3 and 4), keeping
// the colours there; the shown copy stops at the interior's right edge.
void ShowAddressBlock(ui::Crt& crt, const AddressRecord& record, uint16_t info_kind, AddressBlock& block);
