// The data files of any bytes through what the program does with them: the
// criteria screen's set-up (which reads the database's label), the names
// of the committees in the criteria, and a search run over the members.
//
// Input: byte 0 the run (bits 0-1: 0 places every match in the output file,
// 1 in the merge file, 2 and 3 view each match in the result list, which
// gets Esc; bits 2-4: the information kind 1 to 5), byte 1 job, party and
// marital status (two bits each), byte 2 the district, bytes 3-8 three
// committee numbers (little-endian, any value), bytes 9-10 the length of
// PASCOM.DAT; then PASCOM.DAT, the rest is PASMEN.DAT. With bit 7 of byte 0
// set, bytes 11-12 are the length of a PASEXT.DAT part and byte 13 says
// what it is (bit 0: the entries after a header that fits the PASMEN.DAT,
// else the whole file; bit 1: the entries cut or padded to one per member;
// bits 2-7: the header's Congress / 4), and that part follows PASCOM.DAT.
// Each file is cut at 64 records and a part of one, so an input stays
// fast. Checked:
// - the label is bytes 1 and 2 of the last whole member record;
// - the rows of the committee names show the name of a committee inside
//   the file and nothing for a number outside it;
// - a run that places every match ends, and its output file holds the block
//   of every matching member once, in file order, with the member's entry
//   of the companion when there is one;
// - PASEXT.DAT is used exactly when a plain reading finds it whole and
//   belonging to the PASMEN.DAT, every value then within its field, and the
//   data's age is told exactly when its Congress has ended;
// - (ASan) nothing is read outside a record or the buffers.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "database/address_block.h"
#include "database/companion_file.h"
#include "database/criteria_screen.h"
#include "database/database_state.h"
#include "database/match.h"
#include "database/placements.h"
#include "database/records.h"
#include "database/search_run.h"
#include "letter/letter_editor.h"
#include "letter/letter_state.h"
#include "shell/screen_setup.h"
#include "shell/shell_state.h"
#include "ui/memo.h"
#include "ui/memory_backend.h"

namespace {

void Fail() { __builtin_trap(); }

constexpr size_t kMaxRecords = 64;
constexpr size_t kHeaderBytes = 11;
constexpr size_t kCompanionHeaderBytes = 14;

// One directory for the whole process; the files are rewritten per input.
const std::string& WorkDir() {
  static const std::string dir = [] {
    // The current directory is searched first: a data file there would be
    // read instead of the input's.
    if (std::filesystem::exists(kMemberFileName) || std::filesystem::exists(kCommitteeFileName)) {
      std::fprintf(stderr, "data_files_fuzz: run it where there is no %s or %s\n", kMemberFileName, kCommitteeFileName);
      std::abort();
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "inkpost-datafuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern + "/";
  }();
  return dir;
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file part of at most kMaxRecords records and a piece of one more.
std::string_view Capped(std::string_view bytes, size_t record_size) {
  return bytes.substr(0, std::min(bytes.size(), kMaxRecords * record_size + record_size / 2));
}

// The name of committee n as a plain reading of the file gives it.
std::string PlainCommitteeName(std::string_view file, int16_t n) {
  if (n < 0 || static_cast<size_t>(n) >= file.size() / kCommitteeRecordSize) return {};
  const std::string_view record = file.substr(static_cast<size_t>(n) * kCommitteeRecordSize, kCommitteeRecordSize);
  const size_t length = std::min<size_t>(static_cast<uint8_t>(record[0]), 80);
  return std::string(record.substr(1, length));
}

uint64_t Number(std::string_view bytes, size_t at, size_t size) {
  uint64_t v = 0;
  for (size_t i = size; i-- > 0;) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// PASEXT.DAT as a plain reading takes it: whole, of the format, of the
// member file's count and check.
bool CompanionFits(std::string_view extras, std::string_view members, size_t member_records) {
  if (member_records < 2) return false;
  const size_t count = member_records - 1;
  if (extras.size() != (count + 1) * kExtrasRecordSize) return false;
  return extras.substr(0, 8) == kExtrasMagic && Number(extras, 8, 2) == kExtrasVersion &&
         Number(extras, 10, 2) == kExtrasRecordSize && Number(extras, 12, 4) == count &&
         Number(extras, 16, 8) == Fnv1a64(reinterpret_cast<const uint8_t*>(members.data()), members.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = WorkDir();
  auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool with_companion = (byte(0) & 0x80) != 0;
  const size_t header_bytes = with_companion ? kCompanionHeaderBytes : kHeaderBytes;
  const std::string_view body = size > header_bytes ? input.substr(header_bytes) : std::string_view();
  const size_t committee_length = std::min<size_t>(body.size(), byte(9) | (byte(10) << 8));
  const std::string_view committees = Capped(body.substr(0, committee_length), kCommitteeRecordSize);
  const std::string_view after_committees = body.substr(committee_length);
  const size_t extras_length =
      with_companion ? std::min<size_t>(after_committees.size(), byte(11) | (byte(12) << 8)) : 0;
  const std::string_view extras_part = Capped(after_committees.substr(0, extras_length), kExtrasRecordSize);
  const std::string_view members = Capped(after_committees.substr(extras_length), kAddressRecordSize);
  WriteFile(dir + kCommitteeFileName, committees);
  WriteFile(dir + kMemberFileName, members);
  const size_t member_records = members.size() / kAddressRecordSize;
  std::string extras;
  if (with_companion && (byte(13) & 1) != 0) {
    // A header that fits, so that the entries are what is tried.
    const size_t count = member_records > 0 ? member_records - 1 : 0;
    extras.assign(kExtrasRecordSize, '\0');
    EncodeExtrasHeader(
        static_cast<uint32_t>(count), Fnv1a64(reinterpret_cast<const uint8_t*>(members.data()), members.size()),
        static_cast<uint16_t>((byte(13) >> 2) * 4), "2026-06-15", reinterpret_cast<uint8_t*>(extras.data()));
    extras += extras_part;
    if ((byte(13) & 2) != 0) extras.resize((count + 1) * kExtrasRecordSize, '\0');
  } else if (with_companion) {
    extras = extras_part;
  }
  if (with_companion) {
    WriteFile(dir + kExtrasFileName, extras);
  } else {
    std::remove((dir + kExtrasFileName).c_str());
  }
  const std::string output_name = dir + "IPINFO.DAT";
  const std::string merge_name = dir + "WP2ND.ASC";
  std::remove(output_name.c_str());
  std::remove(merge_name.c_str());

  ui::MemoryBackend backend;
  ui::Crt crt;
  ShellState shell;
  LetterState letter;
  DatabaseState db;
  ui::InitCrt(crt, backend);
  SetUpScreen(shell, crt);
  crt.PromptOptions.WindowRelative = true;
  SetUpLetterEditor(crt, shell, letter);
  letter.WorkDirectory = dir;
  letter.LetterFileName = dir + "letter.txt";
  shell.ShowTopic = [](ui::Crt&, uint16_t, std::string_view) { return true; };

  db.ProgramDirectory = dir;
  if (!SetUpSearchCriteria(crt, shell, db)) Fail();
  if (db.MemberFilePath != dir + kMemberFileName || db.CommitteeFilePath != dir + kCommitteeFileName) Fail();
  if (db.CommitteeCount != committees.size() / kCommitteeRecordSize) Fail();
  std::string label = "xx";
  if (member_records > 0) label = std::string(members.substr((member_records - 1) * kAddressRecordSize + 1, 2));
  if (db.CongressionalChoice != "Congressional " + label) Fail();

  SearchCriteria& c = db.Criteria;
  c.Job = byte(1) & 3;
  c.Party = (byte(1) >> 2) & 3;
  c.Married = (byte(1) >> 4) & 3;
  c.District = byte(2);
  for (size_t i = 0; i < 3; ++i) {
    c.Committees[i] = static_cast<int16_t>(static_cast<uint16_t>(byte(3 + 2 * i) | (byte(4 + 2 * i) << 8)));
    c.CommitteeUsed[i] = c.Committees[i] != kNoCommittee ? 1 : 0;
  }

  if (!ui::DisplayWindow(crt, db.CriteriaWindow)) Fail();
  ui::DrawEntryScreen(crt, db.Entry);
  ShowCommitteeNames(crt, shell, db);
  for (size_t i = 0; i < 3; ++i) {
    std::string expected = PlainCommitteeName(committees, c.Committees[i]).substr(0, 78);
    expected.resize(78, ' ');
    if (crt.Screen.RowText(15 + 2 * static_cast<int>(i)).substr(1, 78) != expected) Fail();
  }
  ui::EraseTopWindow(crt);

  const uint8_t run = byte(0) & 3;
  db.PlaceKind = run == 0 ? 6 : run == 1 ? 7 : static_cast<uint16_t>(1 + (byte(0) >> 5) % 4);
  db.InfoKind = static_cast<uint16_t>(1 + ((byte(0) >> 2) & 7) % 5);
  db.OutputFileName = output_name;
  db.MergeFileName = merge_name;
  if (db.PlaceKind < 5) backend.Script(ui::kKeyEsc);
  SearchCommand(crt, shell, letter, db);

  const bool companion = with_companion && CompanionFits(extras, members, member_records);
  if (db.Companion.Loaded != companion) Fail();
  if (companion) {
    if (db.Companion.Entries.size() != member_records - 1) Fail();
    for (const MemberExtras& e : db.Companion.Entries)
      if (e.LastName.size() > extras_field::LastName.Capacity ||
          e.MiddleName.size() > extras_field::MiddleName.Capacity ||
          e.OtherFirstName.size() > extras_field::OtherFirstName.Capacity ||
          e.DcOffice.size() > extras_field::DcOffice.Capacity ||
          e.MailState.size() > extras_field::MailState.Capacity || e.ZipExt.size() > extras_field::ZipExt.Capacity)
        Fail();
  }
  const ui::CalendarDate today = backend.Today();
  const bool ended =
      companion && CongressEnded(static_cast<uint16_t>(Number(extras, 24, 2)), today.Year, today.Month, today.Day);
  bool told = false;
  for (const auto& sleep : backend.Sleeps()) told = told || sleep.Screen.RowText(1).rfind("Data of the ", 0) == 0;
  if (told != ended) Fail();

  // Every member but the closing record, matched and placed in file order,
  // each with the entry of its place in a companion (decoded plainly).
  std::string expected_output;
  size_t matches = 0;
  AddressRecord record;
  AddressBlock block;
  for (size_t n = 0; n + 1 < member_records; ++n) {
    std::memcpy(record.Bytes.data(), members.data() + n * kAddressRecordSize, kAddressRecordSize);
    MemberExtras entry;
    if (companion)
      entry = DecodeExtrasEntry(reinterpret_cast<const uint8_t*>(extras.data()) + (n + 1) * kExtrasRecordSize);
    const MemberExtras* with = companion ? &entry : nullptr;
    if (!MatchRecord(record, with, c)) continue;
    ++matches;
    BuildAddressBlock(record, with, db.InfoKind, block);
    expected_output += BlockText(block);
  }
  if (db.PlaceKind == 6 && ReadFile(output_name) != expected_output) Fail();
  if (db.PlaceKind == 7) {
    const std::string merge = ReadFile(merge_name);
    if ((matches == 0) != merge.empty()) Fail();
    if (matches > 0 && merge.back() != kMergeRecordEnd) Fail();
    if (static_cast<size_t>(std::count(merge.begin(), merge.end(), kMergeRecordEnd)) < matches) Fail();
  }
  if (db.PlaceKind < 5 && backend.ScriptLeft() != (matches > 0 ? 0u : 1u)) Fail();
  return 0;
}
