// A member record of any bytes through the search's per-record work: the
// match test, the address block of every layout shown in the search window,
// and the bytes of the output file, the merge file and the letter.
//
// Input: bytes 0-234 the record (a shorter input is padded with zeros);
// then the criteria: job, party, district, marital status, three committee
// numbers (two bytes each, little-endian), then the state, the first name
// and the last name, each a length byte (taken modulo 26) and its bytes;
// then a byte whose lowest bit says whether the record has extras and, if
// so, their surname, middle name, other first name, Washington office,
// mailing state and ZIP+4, each a length byte (modulo 64) and its bytes;
// the rest is a letter file. Checked:
// - the record is read only inside its 235 bytes (it lies alone on the heap);
// - MatchRecord agrees with a plain reading of the rules, and a record
//   always matches criteria made of its own fields (or the names of its
//   extras), in changed case;
// - every line is at most 255 characters; the name line, the city line,
//   the Washington office and the fax number are as a plain reading of
//   the rules builds them;
// - showing the block changes nothing outside the window's interior;
// - the output text ends in an empty line, the merge record in 0x05, the
//   CSV row has the header's 20 cells; the new letter starts with the block
//   and the salutation, and the copied letter has CR LF line ends, no byte
//   26 and every byte of the old lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "database/address_block.h"
#include "database/database_state.h"
#include "database/match.h"
#include "database/placements.h"
#include "database/records.h"
#include "ui/memory_backend.h"
#include "ui/window.h"

namespace {

void Fail() { __builtin_trap(); }

struct Reader {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
  uint8_t Byte() { return At < Size ? Data[At++] : 0; }
  std::string Text(size_t modulo = 26) {
    const size_t length = Byte() % modulo;
    const size_t n = std::min(length, Size - std::min(At, Size));
    std::string text(reinterpret_cast<const char*>(Data + At), n);
    At += n;
    return text;
  }
  std::string_view Rest() const {
    return At < Size ? std::string_view(reinterpret_cast<const char*>(Data + At), Size - At) : std::string_view();
  }
};

// The capitals written out again as the rule reads: a-z, then the accented pairs.
uint8_t PlainCapital(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 32);
  static constexpr uint8_t kFrom[] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
                                      0x8A, 0x8B, 0x8C, 0x8D, 0x91, 0x93, 0x94, 0x95, 0x96,
                                      0x97, 0x98, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA6, 0xA7};
  static constexpr uint8_t kTo[] = {0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49, 0x49, 0x92,
                                    0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0x41, 0x4F};
  for (size_t i = 0; i < sizeof kFrom; ++i)
    if (kFrom[i] == ch) return kTo[i];
  return ch;
}

bool PlainSameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (PlainCapital(static_cast<uint8_t>(a[i])) != PlainCapital(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

bool PlainMatch(const AddressFields& f, const MemberExtras* x, const SearchCriteria& c) {
  for (int16_t committee : c.Committees) {
    if (committee == kNoCommittee) continue;
    if (std::find(f.Committees.begin(), f.Committees.end(), committee) == f.Committees.end()) return false;
  }
  if ((c.Married == 1 && f.Married == 'Y') || (c.Married == 2 && f.Married == 'N')) return false;
  if (c.District != 0 && c.District != f.District) return false;
  if ((c.Party == 1 && f.Party == 'D') || (c.Party == 2 && f.Party == 'R')) return false;
  if ((c.Job == 1 && f.Job == 'H') || (c.Job == 2 && f.Job == 'S')) return false;
  if (c.State != "NU" && c.State != f.State) return false;
  if (!c.LastName.empty() && !PlainSameName(c.LastName, f.LastName) && !(x && PlainSameName(c.LastName, x->LastName)))
    return false;
  if (!c.FirstName.empty() && !PlainSameName(c.FirstName, f.FirstName) &&
      !(x && PlainSameName(c.FirstName, x->OtherFirstName)))
    return false;
  return true;
}

// The name line and the lines of the layouts, read again from the rules.
std::string PlainLastName(const AddressFields& f, const MemberExtras* x) {
  return x && !x->LastName.empty() ? x->LastName : f.LastName;
}

std::string PlainNameLine(const AddressFields& f, const MemberExtras* x) {
  const bool whole = x && !x->LastName.empty();
  const std::string middle = whole ? x->MiddleName : f.MiddleName;
  std::string line = f.Job == 'S' ? "Senator " : "Representative ";
  line += f.FirstName + (middle.empty() ? "" : " " + middle) + " " + PlainLastName(f, x);
  if (!f.Suffix.empty()) line += " " + f.Suffix;
  return line;
}

std::string PlainCityEnd(const AddressFields& f, const MemberExtras* x) {
  std::string end = ", ";
  end += x && !x->MailState.empty() ? x->MailState : f.State;
  end += " " + f.Zip;
  if (x && !x->ZipExt.empty() && !f.Zip.empty()) end += "-" + x->ZipExt;
  return end;
}

std::string PlainOffice(const AddressFields& f, const MemberExtras* x) {
  if (x)
    return !x->DcOffice.empty() ? x->DcOffice : f.Job == 'S' ? "United States Senate" : "U.S. House of Representatives";
  return f.Job == 'S' ? "Dirksen Senate Office Building" : "Longworth House Office Building";
}

std::string PlainFaxLine(const AddressFields& f) {
  if (f.FaxExt.empty()) return "DC Fax: ";
  return (f.Job == 'S' ? "DC Fax: 202-228-" : "DC Fax: 202-225-") + f.FaxExt;
}

// The cells of one CSV row ended by CR LF, read as RFC 4180 does; 0 when
// the row is not one.
size_t CsvCells(std::string_view row) {
  size_t cells = 1;
  bool quoted = false;
  for (size_t i = 0; i < row.size(); ++i) {
    const char ch = row[i];
    if (quoted) {
      if (ch == '"' && i + 1 < row.size() && row[i + 1] == '"') {
        ++i;
      } else if (ch == '"') {
        quoted = false;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      ++cells;
    } else if (ch == '\r') {
      return i + 2 == row.size() && row[i + 1] == '\n' ? cells : 0;
    }
  }
  return 0;
}

// Small letters to capitals and back where the byte says so.
std::string ChangeCase(std::string text, uint8_t pattern) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t ch = static_cast<uint8_t>(text[i]);
    if (((pattern >> (i % 8)) & 1) == 0) continue;
    if (ch >= 'a' && ch <= 'z') text[i] = static_cast<char>(ch - 32);
    if (ch >= 'A' && ch <= 'Z') text[i] = static_cast<char>(ch + 32);
  }
  return text;
}

void CheckLineEnds(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) Fail();
}

void CheckBlock(const AddressRecord& record, const AddressBlock& block) {
  for (const std::string& line : block.Lines)
    if (line.size() > 255) Fail();
  const std::string_view title = record.Job() == 'S' ? "Senator " : "Representative ";
  if (block.Lines[0].compare(0, title.size(), title) != 0) Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Alone on the heap, so a read past its end is a sanitizer report.
  auto record = std::make_unique<AddressRecord>();
  std::memcpy(record->Bytes.data(), data, std::min(size, kAddressRecordSize));

  Reader in{data, size, std::min(size, kAddressRecordSize)};
  SearchCriteria criteria;
  criteria.Job = in.Byte() % 4;
  criteria.Party = in.Byte() % 4;
  criteria.District = in.Byte();
  criteria.Married = in.Byte() % 4;
  for (int16_t& committee : criteria.Committees) {
    const uint8_t low = in.Byte();
    committee = static_cast<int16_t>(static_cast<uint16_t>(low | (in.Byte() << 8)));
  }
  criteria.State = in.Text();
  if (criteria.State.empty()) criteria.State = "NU";
  criteria.FirstName = in.Text();
  criteria.LastName = in.Text();
  std::unique_ptr<MemberExtras> extras;
  if (in.Byte() & 1) {
    extras = std::make_unique<MemberExtras>();
    extras->LastName = in.Text(64);
    extras->MiddleName = in.Text(64);
    extras->OtherFirstName = in.Text(64);
    extras->DcOffice = in.Text(64);
    extras->MailState = in.Text(64);
    extras->ZipExt = in.Text(64);
  }
  const MemberExtras* x = extras.get();
  const std::string_view letter = in.Rest();

  const AddressFields fields = DecodeAddressRecord(*record);
  if (MatchRecord(*record, x, criteria) != PlainMatch(fields, x, criteria)) Fail();

  SearchCriteria own;
  own.FirstName = ChangeCase(fields.FirstName, criteria.District);
  own.LastName = ChangeCase(fields.LastName, static_cast<uint8_t>(~criteria.District));
  own.State = fields.State;
  own.District = fields.District;
  own.Job = fields.Job == 'S' ? 1 : fields.Job == 'H' ? 2 : 0;
  own.Party = fields.Party == 'R' ? 1 : fields.Party == 'D' ? 2 : 0;
  own.Married = fields.Married == 'N' ? 1 : fields.Married == 'Y' ? 2 : 0;
  for (size_t i = 0; i < own.Committees.size(); ++i) own.Committees[i] = fields.Committees[i * 7 % kCommitteeSlots];
  if (!MatchRecord(*record, x, own)) Fail();
  if (x) {
    SearchCriteria by_extras = own;
    if (!x->LastName.empty()) by_extras.LastName = ChangeCase(x->LastName, criteria.Party);
    if (!x->OtherFirstName.empty()) by_extras.FirstName = ChangeCase(x->OtherFirstName, criteria.Married);
    if (!MatchRecord(*record, x, by_extras)) Fail();
  }

  ui::MemoryBackend backend;
  ui::Crt crt;
  ui::InitCrt(crt, backend);
  ui::Window window;
  if (!ui::MakeWindow(window, ui::Rect{1, 15, 60, 24},
                      {.WindowAttr = 0x0F, .FrameAttr = 0x0E, .HeaderAttr = 0x02, .Header = " DataBase Info "}) ||
      !ui::DisplayWindow(crt, window))
    Fail();
  const ui::Rect interior = ui::WindowInterior(window);

  AddressBlock block;
  for (uint16_t kind = 0; kind <= 5; ++kind) {
    const ui::Screen before = crt.Screen;
    ui::ClearWindow(crt);
    ShowAddressBlock(crt, *record, x, kind, block);
    CheckBlock(*record, block);
    if (block.Lines[0] != PlainNameLine(fields, x)) Fail();
    if (kind == 1) {
      // The city line is the last one the block uses.
      const auto last =
          std::find_if(block.Lines.rbegin(), block.Lines.rend(), [](const std::string& l) { return !l.empty(); });
      const std::string end = PlainCityEnd(fields, x);
      if (last->size() < end.size() || last->compare(last->size() - end.size(), end.size(), end) != 0) Fail();
    }
    if (kind == 2 && block.Lines[1] != PlainOffice(fields, x)) Fail();
    if (kind == 3 && block.Lines[2] != PlainFaxLine(fields)) Fail();
    for (int row = 1; row <= ui::kScreenRows; ++row)
      for (int col = 1; col <= ui::kScreenCols; ++col)
        if (!interior.Contains(col, row) && !(crt.Screen.At(col, row) == before.At(col, row))) Fail();

    const std::string text = BlockText(block);
    if (text.size() < 4 || text.compare(text.size() - 4, 4, "\r\n\r\n") != 0) Fail();

    const std::string merge = MergeRecord(block, *record, x, kind);
    if (merge.empty() || merge.back() != kMergeRecordEnd) Fail();
    const size_t fields_ends = static_cast<size_t>(std::count(merge.begin(), merge.end(), kMergeFieldEnd));
    const size_t used = static_cast<size_t>(
        std::count_if(block.Lines.begin(), block.Lines.end(), [](const std::string& l) { return !l.empty(); }));
    // Record bytes may hold 0x12 too; at least the field ends are there.
    if ((kind == 1 || kind == 2) && fields_ends < 2) Fail();
    if ((kind == 3 || kind == 4) && fields_ends < used) Fail();
  }

  if (CsvCells(MergeCsvRow(*record, x)) != 20 || CsvCells(MergeCsvHeader()) != 20) Fail();

  BuildAddressBlock(*record, x, 1, block);
  const std::string salutation = Salutation(*record, x);
  if (salutation !=
      std::string(fields.Job == 'S' ? "Dear Senator " : "Dear Representative ") + PlainLastName(fields, x) + ",")
    Fail();
  const std::string new_letter = LetterWithAddress(block, *record, x, letter);
  const size_t head = BlockText(block).size() + salutation.size() + 2;
  if (new_letter.compare(0, head, BlockText(block) + salutation + "\r\n") != 0) Fail();
  // The record's own bytes may hold anything; the letter's part is checked.
  const std::string_view copied = std::string_view(new_letter).substr(head);
  CheckLineEnds(copied);
  if (copied.find('\x1a') != std::string_view::npos) Fail();
  if (!copied.empty() && (copied.size() < 2 || copied.substr(copied.size() - 2) != "\r\n")) Fail();
  // Every byte of the letter before its end mark, less the line ends, goes over.
  std::string_view body = letter.substr(0, std::min(letter.find('\x1a'), letter.size()));
  size_t text_bytes = 0;
  for (char ch : body) text_bytes += ch != '\r' ? 1 : 0;
  const size_t crs = static_cast<size_t>(std::count(body.begin(), body.end(), '\r'));
  size_t lfs_after_cr = 0;
  for (size_t i = 1; i < body.size(); ++i) lfs_after_cr += body[i] == '\n' && body[i - 1] == '\r' ? 1 : 0;
  // A line after the last line end counts when it holds anything.
  size_t last_end = body.rfind('\r');
  last_end = last_end == std::string_view::npos ? 0 : last_end + 1;
  if (last_end < body.size() && last_end > 0 && body[last_end] == '\n') ++last_end;
  const size_t lines = crs + (last_end < body.size() ? 1 : 0);
  if (new_letter.size() != head + (text_bytes - lfs_after_cr) + 2 * lines) Fail();
  return 0;
}
