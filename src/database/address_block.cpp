/*
 * Turns a member's record, and the extras where there are some, into the lines of an address block
 * and into single values such as a ZIP or a telephone number. The Append helpers write onto the
 * end of a line that the caller supplies; the functions for single values and BuildAddressBlock
 * share them, so both spell a value the same way. BuildAddressBlock puts the name in the first
 * line and lets info_kind choose the rest. ShowAddressBlock builds the block first and then draws
 * it, clipped to the active window.
 */
#include "database/address_block.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsSenator(const AddressRecord& record) { return record.Job() == 'S'; }

// Decides for the last and the middle name together. Extras with a surname but no middle name
// therefore print no middle name, even if the record has one; mixing the two sources could show
// part of a surname twice.
bool HasSurname(const MemberExtras* extras) { return extras != nullptr && !extras->LastName.empty(); }

void AppendNameLine(const AddressRecord& record, const MemberExtras* extras, std::string& line) {
  line.append(MemberTitle(record));
  line.push_back(' ');
  line.append(record.FirstName());
  const std::string_view middle = PrintedMiddleName(record, extras);
  if (!middle.empty()) {
    line.push_back(' ');
    line.append(middle);
  }
  line.push_back(' ');
  line.append(PrintedLastName(record, extras));
  if (!record.Suffix().empty()) {
    line.push_back(' ');
    line.append(record.Suffix());
  }
}

// A ZIP+4 extension without the ZIP it extends is left out.
void AppendHomeZip(const AddressRecord& record, const MemberExtras* extras, std::string& line) {
  line.append(record.Zip());
  if (extras != nullptr && !extras->ZipExt.empty() && !record.Zip().empty()) {
    line.push_back('-');
    line.append(extras->ZipExt);
  }
}

// A senator with the extension 1234 gets "20510-1234", and without an extension "20510".
void AppendWashingtonZip(const AddressRecord& record, std::string& line) {
  line.append(IsSenator(record) ? kSenateZip : kHouseZip);
  if (!record.DcZipExt().empty()) {
    line.push_back('-');
    line.append(record.DcZipExt());
  }
}

// The text from two bytes after a separator: the comma and the blank that
// normally follows it are dropped, whatever that second byte is.
std::string_view AfterSeparator(std::string_view text, size_t comma) {
  // In "12 Main St, Suite 4" the comma is at 10, so the rest starts at 12 with "Suite 4". For a
  // comma at the very end, from lies past the text and the result is empty; substr would throw
  // there.
  const size_t from = comma + 2;
  return from >= text.size() ? std::string_view() : text.substr(from);
}

// A number that is missing gives the label alone rather than half a number.
void AppendNumber(std::string& line, const char* prefix, std::string_view extension) {
  if (extension.empty()) return;
  line.append(prefix);
  line.append(extension);
}

const char* PhonePrefix(const AddressRecord& record) { return IsSenator(record) ? kSenatePhone : kHousePhone; }
const char* FaxPrefix(const AddressRecord& record) { return IsSenator(record) ? kSenateFax : kHouseFax; }

}  // namespace

const char* MemberTitle(const AddressRecord& record) { return IsSenator(record) ? kSenateTitle : kHouseTitle; }

std::string_view PrintedLastName(const AddressRecord& record, const MemberExtras* extras) {
  // The view points into the extras when their surname is used, so it must not outlive them.
  return HasSurname(extras) ? std::string_view(extras->LastName) : record.LastName();
}

std::string_view PrintedMiddleName(const AddressRecord& record, const MemberExtras* extras) {
  return HasSurname(extras) ? std::string_view(extras->MiddleName) : record.MiddleName();
}

std::string_view MailingState(const AddressRecord& record, const MemberExtras* extras) {
  return extras != nullptr && !extras->MailState.empty() ? std::string_view(extras->MailState) : record.State();
}

std::string HomeZip(const AddressRecord& record, const MemberExtras* extras) {
  std::string zip;
  AppendHomeZip(record, extras, zip);
  return zip;
}

std::string_view KnownWashingtonOffice(const AddressRecord& record, const MemberExtras* extras) {
  // Extras that are present decide even when their office is empty: that means not known, and the
  // usual building is used only when there are no extras at all.
  if (extras != nullptr) return extras->DcOffice;
  return IsSenator(record) ? kSenateBuilding : kHouseBuilding;
}

std::string_view WashingtonOffice(const AddressRecord& record, const MemberExtras* extras) {
  // The data knows where its members sit; where it does not know, the
  // chamber itself is the address, not a building guessed for them.
  const std::string_view office = KnownWashingtonOffice(record, extras);
  if (!office.empty()) return office;
  return IsSenator(record) ? kSenateChamber : kHouseChamber;
}

std::string WashingtonZip(const AddressRecord& record) {
  std::string zip;
  AppendWashingtonZip(record, zip);
  return zip;
}

std::string PhoneNumber(const AddressRecord& record) {
  std::string number;
  AppendNumber(number, PhonePrefix(record), record.PhoneExt());
  return number;
}

std::string FaxNumber(const AddressRecord& record) {
  std::string number;
  AppendNumber(number, FaxPrefix(record), record.FaxExt());
  return number;
}

std::string NameLine(const AddressRecord& record, const MemberExtras* extras) {
  std::string line;
  AppendNameLine(record, extras, line);
  return line;
}

// Splits at the first two commas only: "A, B, C, D" gives "A", "B" and "C, D" in Lines[1] to
// Lines[3] and returns 4. Counted from 0, the returned number is the index of the next free line,
// which is how BuildAddressBlock uses it.
int SplitStreet(const AddressRecord& record, AddressBlock& block) {
  const std::string_view street = record.Street();
  const size_t first = street.find(',');
  if (first == std::string_view::npos) {
    block.Lines[1].assign(street);
    return 2;
  }
  block.Lines[1].assign(street.substr(0, first));
  const std::string_view rest = AfterSeparator(street, first);
  const size_t second = rest.find(',');
  if (second == std::string_view::npos) {
    block.Lines[2].assign(rest);
    return 3;
  }
  block.Lines[2].assign(rest.substr(0, second));
  block.Lines[3].assign(AfterSeparator(rest, second));
  return 4;
}

void BuildAddressBlock(const AddressRecord& record, const MemberExtras* extras, uint16_t info_kind,
                       AddressBlock& block) {
  // clear() keeps each line's storage, so a scan builds without allocating.
  for (std::string& line : block.Lines) line.clear();
  AppendNameLine(record, extras, block.Lines[0]);
  switch (info_kind) {
    case 1: {
      // The city goes directly under the last street part: Lines[2] for a street without a comma,
      // Lines[4] for one with two or more. The block must therefore have at least five lines.
      std::string& city = block.Lines[static_cast<size_t>(SplitStreet(record, block))];
      city.append(record.City());
      city.append(", ");
      city.append(MailingState(record, extras));
      city.push_back(' ');
      AppendHomeZip(record, extras, city);
      break;
    }
    case 2: {
      block.Lines[1].append(WashingtonOffice(record, extras));
      std::string& city = block.Lines[2];
      city.append("Washington, D.C. ");
      AppendWashingtonZip(record, city);
      break;
    }
    case 3:
      // The label is written even when the number is missing, so the line is never empty and still
      // gets drawn.
      block.Lines[1].append("DC Phone: ");
      AppendNumber(block.Lines[1], PhonePrefix(record), record.PhoneExt());
      block.Lines[2].append("DC Fax: ");
      AppendNumber(block.Lines[2], FaxPrefix(record), record.FaxExt());
      break;
    case 4: {
      block.Lines[1].append("   State: ");
      // The record's own state, not the extras' mailing state that kind 1 prints.
      block.Lines[1].append(record.State());
      block.Lines[2].append("District: ");
      block.Lines[2].append(std::to_string(record.District()));
      break;
    }
    default: break;
  }
}

void ShowAddressBlock(ui::Crt& crt, const AddressRecord& record, const MemberExtras* extras, uint16_t info_kind,
                      AddressBlock& block) {
  // The block keeps the full lines for the caller; only the text drawn below is cut.
  BuildAddressBlock(record, extras, info_kind, block);
  const ui::Rect area = ui::ActiveArea(crt);
  constexpr int kColumn = 2;
  // Columns left from column 2 on: a width of 20 leaves 19. The test keeps a width of 0 from
  // becoming a huge unsigned number.
  const size_t room = area.Width() > kColumn - 1 ? static_cast<size_t>(area.Width() - (kColumn - 1)) : 0;
  // The phone and district lines leave an empty row under the name.
  const bool gap = info_kind == 3 || info_kind == 4;
  for (size_t k = 0; k < block.Lines.size(); ++k) {
    const std::string& line = block.Lines[k];
    // An empty line is not drawn but still keeps its row, since the row comes from k.
    if (line.empty()) continue;
    // Lines[1] goes to row 2, or to row 3 with the gap; the name stays on row 1 either way.
    const int row = static_cast<int>(k) + 1 + (gap && k > 0 ? 1 : 0);
    // Rows only grow with k, so no later line could fit either.
    if (row > area.Height()) break;
    ui::FastTextWindow(crt, std::string_view(line).substr(0, std::min(line.size(), room)), row, kColumn);
  }
}
