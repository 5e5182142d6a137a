#include "database/address_block.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsSenator(const AddressRecord& record) { return record.Job() == 'S'; }

void AppendNameLine(const AddressRecord& record, std::string& line) {
  line.append(IsSenator(record) ? kSenateTitle : kHouseTitle);
  line.push_back(' ');
  line.append(record.FirstName());
  if (!record.MiddleName().empty()) {
    line.push_back(' ');
    line.append(record.MiddleName());
  }
  line.push_back(' ');
  line.append(record.LastName());
  if (!record.Suffix().empty()) {
    line.push_back(' ');
    line.append(record.Suffix());
  }
}

// The text from two bytes after a separator: the comma and the blank that
// normally follows it are dropped, whatever that second byte is.
std::string_view AfterSeparator(std::string_view text, size_t comma) {
  const size_t from = comma + 2;
  return from >= text.size() ? std::string_view() : text.substr(from);
}

// A number that is missing gives the label alone rather than half a number.
void AppendNumber(std::string& line, const char* prefix, std::string_view extension) {
  if (extension.empty()) return;
  line.append(prefix);
  line.append(extension);
}

}  // namespace

std::string NameLine(const AddressRecord& record) {
  std::string line;
  AppendNameLine(record, line);
  return line;
}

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

void BuildAddressBlock(const AddressRecord& record, uint16_t info_kind, AddressBlock& block) {
  // clear() keeps each line's storage, so a scan builds without allocating.
  for (std::string& line : block.Lines) line.clear();
  AppendNameLine(record, block.Lines[0]);
  const bool senator = IsSenator(record);
  switch (info_kind) {
    case 1: {
      std::string& city = block.Lines[static_cast<size_t>(SplitStreet(record, block))];
      city.append(record.City());
      city.append(", ");
      city.append(record.State());
      city.push_back(' ');
      city.append(record.Zip());
      break;
    }
    case 2: {
      block.Lines[1].append(senator ? kSenateBuilding : kHouseBuilding);
      std::string& city = block.Lines[2];
      city.append("Washington, D.C. ");
      city.append(senator ? kSenateZip : kHouseZip);
      if (!record.DcZipExt().empty()) {
        city.push_back('-');
        city.append(record.DcZipExt());
      }
      break;
    }
    case 3:
      block.Lines[1].append("DC Phone: ");
      AppendNumber(block.Lines[1], senator ? kSenatePhone : kHousePhone, record.PhoneExt());
      block.Lines[2].append("DC Fax: ");
      AppendNumber(block.Lines[2], senator ? kSenatePhone : kHousePhone, record.FaxExt());
      break;
    case 4: {
      block.Lines[1].append("   State: ");
      block.Lines[1].append(record.State());
      block.Lines[2].append("District: ");
      block.Lines[2].append(std::to_string(record.District()));
      break;
    }
    default:
      break;
  }
}

void ShowAddressBlock(ui::Crt& crt, const AddressRecord& record, uint16_t info_kind, AddressBlock& block) {
  BuildAddressBlock(record, info_kind, block);
  const ui::Rect area = ui::ActiveArea(crt);
  constexpr int kColumn = 2;
  const size_t room = area.Width() > kColumn - 1 ? static_cast<size_t>(area.Width() - (kColumn - 1)) : 0;
  // The phone and district lines leave an empty row under the name.
  const bool gap = info_kind == 3 || info_kind == 4;
  for (size_t k = 0; k < block.Lines.size(); ++k) {
    const std::string& line = block.Lines[k];
    if (line.empty()) continue;
    const int row = static_cast<int>(k) + 1 + (gap && k > 0 ? 1 : 0);
    if (row > area.Height()) break;
    ui::FastTextWindow(crt, std::string_view(line).substr(0, std::min(line.size(), room)), row, kColumn);
  }
}
