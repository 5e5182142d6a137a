// What happens to each match: the result-action list, and the four
// placements of the address block (letter, output file, merge file, printer).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "database/database_state.h"
#include "database/member_extras.h"
#include "letter/letter_state.h"
#include "shell/shell_state.h"
#include "ui/crt.h"

// The bytes that end a field and a record in a merge file.
inline constexpr char kMergeFieldEnd = 0x12;
inline constexpr char kMergeRecordEnd = 0x05;

// Once per match, after the block is shown: with PlaceKind 1 to 4 the
// user's choice from the result-action list (step becomes +1 or -1 for
// next and previous), with 5 to 7 the placement at once. True to stop.
bool ResultAction(ui::Crt& crt, ShellState& shell, LetterState& letter, DatabaseState& db, int& step);

// Saves the letter, then puts the block, an empty line and the salutation
// in front of the letter file's lines, in the letter's format (without an
// end mark, which the letter in the editor keeps). The new file is written whole beside
// the letter first and moved over it by rename; on any failure the letter
// file stays as it was and the message line says what failed.
void PlaceInLetter(ui::Crt& crt, ShellState& shell, LetterState& letter, DatabaseState& db);
// The block's lines and an empty line; the first placement of a run
// creates the file, later ones append.
void PlaceInFile(ui::Crt& crt, DatabaseState& db);
// The block as one merge record (fields end in 0x12 CR LF, the record in
// 0x05), or as a CSV row below a header row for a ".csv" name.
void PlaceInMergeFile(ui::Crt& crt, DatabaseState& db);
// The block's lines and an empty line to the printer.
void PrintBlock(ui::Crt& crt, LetterState& letter, DatabaseState& db);

// The salutation line placed in the letter: "Dear Senator Smith,", with
// the whole surname of the extras (null allowed) where they have one.
std::string Salutation(const AddressRecord& record, const MemberExtras* extras);

// The bytes each placement writes, for the placements and their tests.
// The block's non-empty lines and one empty line, CR LF ends (output file
// and printer).
std::string BlockText(const AddressBlock& block);
// One merge record, ending in 0x05 without a line end (the CR LF before a
// later record is the placement's).
std::string MergeRecord(const AddressBlock& block, const AddressRecord& record, const MemberExtras* extras,
                        uint16_t info_kind);
// A merge file whose name ends in ".csv" (any case) is written as CSV for
// today's word processors instead: UTF-8, RFC 4180 quoting, CR LF ends.
bool IsCsvMergeName(std::string_view name);
// The CSV header row, the same for every layout, so that a mail merge can
// sort and filter by any column: title, the names, salutation ("Senator
// Smith"), the home address as street1 to street3, city, state and zip,
// the Washington office and ZIP, phone, fax, district, party, chamber and
// the state the member serves (member_state: the address's state is DC for
// a member mailed at the Washington office).
std::string MergeCsvHeader();
// One CSV row of the header's columns, each a bare value (no labels), an
// absent value an empty cell.
std::string MergeCsvRow(const AddressRecord& record, const MemberExtras* extras);
// The new letter file: the block's lines, an empty line, the salutation,
// then the old letter's lines whole (a line ends at CR or CR LF; byte 26
// ends the letter and is not copied), every line ended by CR LF.
std::string LetterWithAddress(const AddressBlock& block, const AddressRecord& record, const MemberExtras* extras,
                              std::string_view letter);
