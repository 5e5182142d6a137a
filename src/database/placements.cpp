#include "database/placements.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "database/address_block.h"
#include "letter/letter_files.h"
#include "letter/printing.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "shell/help_display.h"
#include "shell/messages.h"
#include "ui/cp437.h"
#include "ui/memo_file.h"
#include "ui/pick_list.h"
#include "ui/text_format.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr const char* kLetterTempName = "T_INKPO.TMP";
constexpr uint8_t kEndOfFile = 26;

// The result-action lists of PlaceKind 1 to 4 and their right columns.
constexpr std::array<std::array<const char*, 4>, 4> kResultEntries = {{
    {"Search for Next       ", "Search for Previous   ", "Place in letter & QUIT", "Quit Search           "},
    {"Search for Next    ", "Search for Previous", "Place info in file ", "Quit Search        "},
    {"Search for Next           ", "Search for Previous       ", "Place info in WP secondary",
     "Quit Search               "},
    {"Search for Next    ", "Search for Previous", "Print info         ", "Quit Search        "},
}};
constexpr std::array<int, 4> kResultRight = {27, 24, 31, 24};

// Names are the host's (UTF-8); the message line shows them as it can.
void ShowFailure(ui::Crt& crt, std::string_view what, std::string_view name) {
  ShowHostMessage(crt, std::string(what) + std::string(name));
}

void AppendBlockLines(const AddressBlock& block, std::string& out) {
  for (const std::string& line : block.Lines) {
    if (line.empty()) continue;
    out.append(line);
    out.append(kLineEnd);
  }
}

// "Senator Smith": the salutation of the letter without "Dear" and comma.
std::string SalutationName(const AddressRecord& record, const MemberExtras* extras) {
  std::string name = MemberTitle(record);
  name.push_back(' ');
  name.append(PrintedLastName(record, extras));
  return name;
}

// Writes bytes to a file that the first placement of a run creates and
// later ones append to; says what failed. True when all went out.
bool WritePlacement(ui::Crt& crt, const std::string& name, bool create, std::string_view bytes) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (create ? O_TRUNC : O_APPEND);
  const int fd = open(name.c_str(), flags, platform::NewFileMode());
  if (fd < 0) {
    ShowFailure(crt, create ? "Error creating " : "Error opening ", name);
    return false;
  }
  if (!platform::WriteAll(fd, bytes)) {
    close(fd);
    ShowFailure(crt, "Error writing ", name);
    return false;
  }
  if (close(fd) != 0) {
    ShowFailure(crt, "Error closing ", name);
    return false;
  }
  return true;
}

// The whole file, or false on a read error; a missing file reads as empty.
bool ReadWholeFile(const std::string& name, std::string& bytes) {
  bytes.clear();
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

std::string TempNameBeside(const std::string& file) {
  const std::string dir = DirectoryPart(file);
  if (dir.empty()) return kLetterTempName;
  return dir + (dir.back() == '/' ? "" : "/") + kLetterTempName;
}

// One CSV field in UTF-8, quoted when it holds a separator, a quote or a
// line end, its quotes doubled.
void AppendCsvField(std::string& out, std::string_view cp437) {
  const std::string text = ui::ScreenNameToHost(cp437);
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char ch : text) {
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  out.push_back('"');
}

}  // namespace

std::string Salutation(const AddressRecord& record, const MemberExtras* extras) {
  return "Dear " + SalutationName(record, extras) + ",";
}

std::string BlockText(const AddressBlock& block) {
  std::string out;
  AppendBlockLines(block, out);
  out.append(kLineEnd);
  return out;
}

std::string MergeRecord(const AddressBlock& block, const AddressRecord& record, const MemberExtras* extras,
                        uint16_t info_kind) {
  std::string out;
  if (info_kind == 1 || info_kind == 2) {
    bool first = true;
    for (const std::string& line : block.Lines) {
      if (line.empty()) continue;
      if (!first) out.append(kLineEnd);
      out.append(line);
      first = false;
    }
    out.push_back(kMergeFieldEnd);
    out.append(kLineEnd);
    out.append(SalutationName(record, extras));
    out.push_back(kMergeFieldEnd);
    out.append(kLineEnd);
  } else if (info_kind == 3 || info_kind == 4) {
    for (const std::string& line : block.Lines) {
      if (line.empty()) continue;
      out.append(line);
      out.push_back(kMergeFieldEnd);
      out.append(kLineEnd);
    }
  }
  out.push_back(kMergeRecordEnd);
  return out;
}

bool IsCsvMergeName(std::string_view name) {
  constexpr std::string_view kSuffix = ".csv";
  if (name.size() < kSuffix.size()) return false;
  const std::string_view end = name.substr(name.size() - kSuffix.size());
  for (size_t k = 0; k < kSuffix.size(); ++k) {
    const char ch = end[k] >= 'A' && end[k] <= 'Z' ? static_cast<char>(end[k] - 'A' + 'a') : end[k];
    if (ch != kSuffix[k]) return false;
  }
  return true;
}

std::string MergeCsvHeader() {
  return "title,first_name,middle_name,last_name,suffix,salutation,street1,street2,street3,city,state,zip,"
         "dc_office,dc_zip,phone,fax,district,party,chamber,member_state\r\n";
}

std::string MergeCsvRow(const AddressRecord& record, const MemberExtras* extras) {
  AddressBlock street;
  SplitStreet(record, street);
  // A blank or missing party letter is no party.
  const uint8_t party = record.Party();
  const std::string party_text = party == ' ' || party == 0 ? std::string() : std::string(1, static_cast<char>(party));
  // The built values live here for the views below.
  const std::string salutation = SalutationName(record, extras), zip = HomeZip(record, extras),
                    dc_zip = WashingtonZip(record), phone = PhoneNumber(record), fax = FaxNumber(record),
                    district = std::to_string(record.District());
  const std::string_view fields[] = {
      MemberTitle(record),
      record.FirstName(),
      PrintedMiddleName(record, extras),
      PrintedLastName(record, extras),
      record.Suffix(),
      salutation,
      street.Lines[1],
      street.Lines[2],
      street.Lines[3],
      record.City(),
      MailingState(record, extras),
      zip,
      KnownWashingtonOffice(record, extras),
      dc_zip,
      phone,
      fax,
      district,
      party_text,
      record.Job() == 'S' ? "Senate" : "House",
      // The state the member serves, where `state` is the one of the address
      // to mail (DC for a member mailed at the Washington office).
      record.State(),
  };
  std::string out;
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) out.push_back(',');
    AppendCsvField(out, field);
    first = false;
  }
  out.append(kLineEnd);
  return out;
}

std::string LetterWithAddress(const AddressBlock& block, const AddressRecord& record, const MemberExtras* extras,
                              std::string_view letter) {
  std::string out;
  out.reserve(letter.size() + 512);
  AppendBlockLines(block, out);
  out.append(kLineEnd);
  out.append(Salutation(record, extras));
  out.append(kLineEnd);
  // Lines end at CR (CR LF is one end); the end mark closes the letter.
  // Each line goes over whole, however long.
  size_t pos = 0;
  while (pos < letter.size() && static_cast<uint8_t>(letter[pos]) != kEndOfFile) {
    size_t end = pos;
    while (end < letter.size() && letter[end] != '\r' && static_cast<uint8_t>(letter[end]) != kEndOfFile) ++end;
    out.append(letter.substr(pos, end - pos));
    out.append(kLineEnd);
    if (end < letter.size() && letter[end] == '\r') {
      ++end;
      if (end < letter.size() && letter[end] == '\n') ++end;
    }
    pos = end;
  }
  return out;
}

bool ResultAction(ui::Crt& crt, ShellState& shell, LetterState& letter, DatabaseState& db, int& step) {
  switch (db.PlaceKind) {
    case 1:
    case 2:
    case 3:
    case 4: {
      const size_t kind = db.PlaceKind - 1u;
      const auto& entries = kResultEntries[kind];
      ui::PickOptions options;
      options.EntriesAcross = 1;
      options.LetterSearch = true;
      // The common help routine, which has no topic for these lists.
      options.Help = PickListHelp(shell);
      const ui::PickText text = [&entries](uint16_t entry) {
        return entry >= 1 && entry <= entries.size() ? std::string(entries[entry - 1u]) : std::string();
      };
      uint16_t choice = 1;
      ui::PickExit exit = ui::PickExit::None;
      const ui::Rect rect{2, 9, kResultRight[kind], 14};
      // A list that cannot be shown counts as left without a choice.
      if (!ui::PickList(crt, options, text, &entries, static_cast<uint16_t>(entries.size()), rect, true,
                        shell.PickColors, " Select One ", choice, exit) ||
          exit != ui::PickExit::Chosen) {
        return true;
      }
      switch (choice) {
        case 1: step = 1; return false;
        case 2: step = -1; return false;
        case 3:
          if (db.PlaceKind == 1) {
            PlaceInLetter(crt, shell, letter, db);
            return true;
          }
          if (db.PlaceKind == 2) PlaceInFile(crt, db);
          if (db.PlaceKind == 3) PlaceInMergeFile(crt, db);
          if (db.PlaceKind == 4) PrintBlock(crt, letter, db);
          return false;
        default: return true;
      }
    }
    case 5: PrintBlock(crt, letter, db); return false;
    case 6: PlaceInFile(crt, db); return false;
    case 7: PlaceInMergeFile(crt, db); return false;
    default:
      // No kind to act by: stop rather than scan on with no way out.
      return true;
  }
}

void PlaceInLetter(ui::Crt& crt, ShellState& shell, LetterState& letter, DatabaseState& db) {
  if (letter.LetterFileName.empty()) return;
  // A letter file that Save would refuse is never replaced, not even by
  // root, and the editor keeps its text: refused before the save, as Save
  // refuses it.
  const std::string& shown_name = letter.LetterFileName;
  std::string target;
  if (ui::MemoFileRefusal(letter.LetterFileName, target) == ui::kMemoReadOnly) {
    ShowHostMessage(crt, ui::MemoFileMessage(ui::kMemoReadOnly, shown_name));
    return;
  }
  SaveLetter(crt, shell, letter);
  // The save said what failed; placing into the file on disk now would put
  // the address above an older letter, and the reload would drop the edits.
  if (letter.LetterMemo.Modified) return;
  // A letter that is a symbolic link is rewritten where it points, so the
  // link stays a link.
  std::string file;
  if (!platform::FollowLinks(letter.LetterFileName, file)) {
    ShowFailure(crt, "Error reading ", shown_name);
    return;
  }
  std::string old_text;
  struct stat old {};
  const bool had_old = stat(file.c_str(), &old) == 0;
  if ((had_old && !S_ISREG(old.st_mode)) || !ReadWholeFile(file, old_text)) {
    ShowFailure(crt, "Error reading ", shown_name);
    return;
  }
  // The file is in the letter's own format, and so is the new one.
  const ui::DecodedText old_letter = ui::DecodeTextFile(old_text, letter.LetterMemo.FileFormat);
  if (old_letter.Lacking != 0 || old_letter.TextAfterEnd) {
    ShowFailure(crt, "Error reading ", shown_name);
    return;
  }
  // No end mark, as placements always wrote it; the letter keeps its own.
  ui::TextFileFormat format = letter.LetterMemo.FileFormat;
  format.EndMark = false;
  std::string placed = LetterWithAddress(db.Block, db.Record, db.Extras, old_letter.Text);
  // Each line goes over with its line end; with a final newline the file's
  // last LF already ends the last line, and a second would add an empty one.
  const std::string_view body =
      std::string_view(old_letter.Text).substr(0, old_letter.Text.find(static_cast<char>(kEndOfFile)));
  if (format.LfEnds && format.FinalNewline && !body.ends_with("\r\n") && placed.ends_with("\r\n"))
    placed.resize(placed.size() - 2);
  const std::string text = ui::EncodeTextFile(placed, format);

  const std::string temp = TempNameBeside(file);
  // Whatever lay under the temporary name goes, links included, so the new
  // letter is written into a file of its own.
  platform::DeleteFile(temp);
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, platform::NewFileMode());
  if (fd < 0) {
    ShowFailure(crt, "Error creating ", temp);
    return;
  }
  // It takes the letter's place, so it takes its owner and rights as far as
  // this user may give them.
  if (had_old) platform::TakeOwnerAndMode(fd, &old);
  if (!platform::WriteAll(fd, text) || fsync(fd) != 0) {
    close(fd);
    platform::DeleteFile(temp);
    ShowFailure(crt, "Error writing ", temp);
    return;
  }
  if (close(fd) != 0) {
    platform::DeleteFile(temp);
    ShowFailure(crt, "Error writing ", temp);
    return;
  }
  // Only a whole new letter replaces the old one, in one step.
  if (!platform::RenameFile(temp, file)) {
    platform::DeleteFile(temp);
    ShowFailure(crt, "Error renaming ", shown_name);
    return;
  }
  platform::SyncDirectory(platform::ContainingDirectory(file));
  db.ReloadAfterSearch = true;
}

void PlaceInFile(ui::Crt& crt, DatabaseState& db) {
  // A first placement that could not create the file leaves the next one
  // to try again, so a run never appends to the file of an earlier run.
  if (WritePlacement(crt, db.OutputFileName, db.FirstPlacement, BlockText(db.Block))) db.FirstPlacement = false;
}

void PlaceInMergeFile(ui::Crt& crt, DatabaseState& db) {
  db.ReloadAfterSearch = true;
  std::string bytes;
  if (IsCsvMergeName(db.MergeFileName)) {
    // The file a run creates starts with the header; every layout gives
    // the same columns.
    if (db.FirstPlacement) bytes = MergeCsvHeader();
    bytes.append(MergeCsvRow(db.Record, db.Extras));
    if (WritePlacement(crt, db.MergeFileName, db.FirstPlacement, bytes)) db.FirstPlacement = false;
    return;
  }
  // Ends the line that holds the previous record's end mark.
  if (!db.FirstPlacement) bytes.append(kLineEnd);
  bytes.append(MergeRecord(db.Block, db.Record, db.Extras, db.InfoKind));
  if (WritePlacement(crt, db.MergeFileName, db.FirstPlacement, bytes)) db.FirstPlacement = false;
}

void PrintBlock(ui::Crt& crt, LetterState& letter, DatabaseState& db) {
  if (PrintPcBytes(letter.Printer, BlockText(db.Block)) || db.PrinterErrorShown) return;
  ShowPrinterError(crt, letter.Printer);
  db.PrinterErrorShown = true;
}
