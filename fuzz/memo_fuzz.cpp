// The letter: a file loaded into the editor, then keys and clicks in it,
// with the buffer's form checked before every key (from the status
// routine, which the editor calls just before it waits for one) and each
// time the editor returns.
//
// Input: byte 0 flags (bit 0: a small buffer and window from bytes 1-3
// instead of the letter's own; bit 1: monochrome; bit 2: a file too large
// is cut), byte 1 the small buffer's size, byte 2 its line limit, byte 3
// the right margin and window height, bytes 4-5 the file's length, then the
// file, then the keys. The form:
// - the text ends with the end mark 26 and holds no other 26;
// - text_length, and the length with the line being edited, are at most
//   buffer_size - 2;
// - line_count is the CR LF pairs + 1, at most 32,767;
// - the cursor's line and the window's top line start where their numbers
//   say, the cursor is inside the window, the column is 1 to 128 and the
//   line being edited is no longer than the editor keeps (or, in a text too
//   full to split it, than it was loaded);
// - the status row shows the cursor's line and column and a free share of
//   0 to 100 percent;
// - a file loaded without a change (no typographic mark made plain) saves
//   back byte for byte up to its end mark, in whichever format it came.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "letter/letter_editor.h"
#include "letter/letter_state.h"
#include "letter/status_line.h"
#include "shell/shell_state.h"
#include "ui/crt.h"
#include "ui/keys.h"
#include "ui/memo.h"
#include "ui/memo_file.h"
#include "fuzz_keys.h"
#include "ui/memory_backend.h"

namespace {

void Fail() { __builtin_trap(); }

// Commands of the editor and of the letter, and characters the decoder
// delivers that have no key of their own.
constexpr ui::KeyCode kCommandKeys[] = {
    ui::kKeyEnter,
    ui::kKeyTab,
    ui::kKeyBackspace,
    ui::kKeyCtrlBackspace,
    ui::kKeyDel,
    ui::kKeyIns,
    ui::kKeyHome,
    ui::kKeyEnd,
    ui::kKeyLeft,
    ui::kKeyRight,
    ui::kKeyUp,
    ui::kKeyDown,
    ui::kKeyPgUp,
    ui::kKeyPgDn,
    ui::kKeyCtrlHome,
    ui::kKeyCtrlEnd,
    ui::kKeyCtrlPgUp,
    ui::kKeyCtrlPgDn,
    ui::kKeyCtrlLeft,
    ui::kKeyCtrlRight,
    ui::kKeyAltR,
    ui::kKeyF1,
    ui::kKeyF2,
    ui::kKeyCtrlF2,
    ui::kKeyAltA,
    ui::kKeyAltS,
    ui::kKeyAltL,
    ui::kKeyAltQ,
    ui::kKeyEsc,
    ui::kKeyShiftTab,
    0x1910,  // Ctrl-P: the next key as a character
    0x1011,  // Ctrl-Q, a prefix
    0x180F,  // Ctrl-O, a prefix
    0x250B,  // Ctrl-K, the letter's prefix
    0x3002,  // Ctrl-B: reformat the paragraph
    0x1519,  // Ctrl-Y: delete the line
    0x1414,  // Ctrl-T: delete the word
    0x240A,  // Ctrl-J: a line feed as Ctrl-P's character
    0x320D,  // Ctrl-M: a carriage return as Ctrl-P's character
    0x2C1A,  // Ctrl-Z: scroll, or the end mark as Ctrl-P's character
    0x007F,  // the house character from UTF-8
    0x0082,
    0x00E1,
    0x00FE,
    ui::kKeySpace,  // characters of the PC set above ASCII
    ui::kMouseLeft,
    ui::kMouseRight,
    ui::kMouseBoth,
};

void ScriptKeys(ui::MemoryBackend& backend, std::span<const uint8_t> keys) {
  ScriptFuzzKeys(backend, keys, kCommandKeys, 1, ui::kScreenRows);
}

int CountPairs(std::string_view text) {
  int pairs = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') ++pairs;
  return pairs;
}

// The line number at which a position starts a line, or 0 when it starts none.
int LineAt(std::string_view text, uint32_t pos) {
  if (pos >= text.size()) return 0;
  if (pos != 0 && (pos < 2 || text[pos - 2] != '\r' || text[pos - 1] != '\n')) return 0;
  return CountPairs(text.substr(0, pos)) + 1;
}

// The block alone: valid whether or not a line is being edited.
void CheckBlock(const ui::Memo& memo) {
  const std::string_view text = ui::MemoText(memo);
  if (text.size() != memo.TextLength || text.empty()) Fail();
  if (static_cast<uint8_t>(text.back()) != ui::kEndMark) Fail();
  if (std::memchr(text.data(), ui::kEndMark, text.size() - 1) != nullptr) Fail();
  if (memo.BufferSize < 2 || memo.TextLength > memo.BufferSize - 2u) Fail();
  // int16_t: a count past 32,767 would wrap and show here as below 1 or as a mismatch.
  if (memo.LineCount < 1) Fail();
  if (memo.LineCount != CountPairs(text.substr(0, text.size() - 1)) + 1) Fail();
}

int Number(std::string_view field) {
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  if (field.empty() || field.size() > 5) return -1;
  int n = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Before a key: the block, the cursor and the window, and the status row.
void CheckBeforeKey(const ui::Crt& crt, const ui::Memo& memo, const ui::MemoStatus& status) {
  CheckBlock(memo);
  const std::string_view text = ui::MemoText(memo);
  if (status.TextLength > memo.BufferSize - 2u || status.BufferSize != memo.BufferSize) Fail();
  if (status.Line != memo.CurrentLine || status.Column != memo.CurrentColumn) Fail();
  if (memo.CurrentLine < 1 || memo.CurrentLine > memo.LineCount) Fail();
  if (memo.CurrentColumn < 1 || memo.CurrentColumn > ui::kMemoLineLimit + 1) Fail();
  if (LineAt(text, memo.CurrentPos) != memo.CurrentLine) Fail();
  if (LineAt(text, memo.TopPos) != memo.TopLine) Fail();
  const int height = memo.Bottom - memo.Top + 1;
  if (memo.CurrentLine < memo.TopLine || memo.CurrentLine > memo.TopLine + height - 1) Fail();
  if (!memo.LineLoaded) Fail();
  // A loaded line over the limit is split when the cursor reaches it, unless
  // the text is too full for the line end; then it stays whole and cannot grow.
  if (memo.Line.size() > static_cast<size_t>(ui::kMemoLineLimit) && memo.Line.size() > memo.LineStoredLength) Fail();
  if (memo.LineStoredLength != ui::MemoLineLength(memo, memo.CurrentPos)) Fail();

  const std::string row = crt.Screen.RowText(kStatusRow);
  if (row.compare(0, 5, "Line:") != 0 || row.compare(11, 4, "Col:") != 0) Fail();
  if (Number(std::string_view(row).substr(5, 5)) != memo.CurrentLine) Fail();
  if (Number(std::string_view(row).substr(15, 3)) != memo.CurrentColumn) Fail();
  std::string_view percent = std::string_view(row).substr(19, 3);
  while (!percent.empty() && percent.front() == ' ') percent.remove_prefix(1);
  const int free_percent = Number(percent);
  if (free_percent < 0 || free_percent > 100) Fail();
}

// One file the loads read, rewritten for each input and removed at exit.
struct LetterFile {
  std::string Path;
  LetterFile() {
    const char* dir = std::getenv("TMPDIR");
    Path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/inkpost-memo-fuzz-XXXXXX";
    const int fd = mkstemp(Path.data());
    if (fd < 0) std::abort();
    close(fd);
  }
  ~LetterFile() { unlink(Path.c_str()); }
};

const std::string& WriteLetterFile(std::span<const uint8_t> bytes) {
  static const LetterFile file;
  const int fd = open(file.Path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) std::abort();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  close(fd);
  return file.Path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const uint8_t flags = data[0];
  const size_t file_size = std::min<size_t>(data[4] | (data[5] << 8), size - 6);
  const std::span<const uint8_t> file(data + 6, file_size);
  const std::span<const uint8_t> keys(data + 6 + file_size, size - 6 - file_size);

  ui::MemoryBackend backend(!(flags & 2));
  ui::Crt crt;
  ui::InitCrt(crt, backend);
  ShellState shell;
  shell.MonochromeFlag = (flags & 2) != 0;
  LetterState letter;
  SetUpLetterEditor(crt, shell, letter);
  ui::Memo& memo = letter.LetterMemo;

  uint8_t* buffer = letter.LetterBuffer.data();
  uint16_t buffer_size = letter.LetterBufferSize;
  std::vector<uint8_t> small;
  if (flags & 1) {
    // Room for a few lines only, so that the limits are reached.
    buffer_size = static_cast<uint16_t>(4 + data[1] * 4);
    small.assign(buffer_size, 0);
    buffer = small.data();
    const int margin = 1 + data[3] % 127;
    const int bottom = 4 + data[3] % 22;
    ui::InitMemo(memo,
                 {.Left = 1,
                  .Top = 4,
                  .Right = ui::kScreenCols,
                  .Bottom = bottom,
                  .TextAttr = memo.TextAttr,
                  .CtrlAttr = memo.CtrlAttr,
                  .RightMargin = margin,
                  .MaxLines = data[2] == 0 ? 0 : data[2] % 40},
                 buffer_size, buffer);
    buffer[0] = ui::kEndMark;
    ui::AttachMemoText(memo, buffer, buffer_size);
  }

  const std::string& path = WriteLetterFile(file);
  uint32_t bytes_in_file = 0;
  bool refilled = false;
  ui::MemoLoadNote note;
  const int loaded =
      ui::LoadMemoFile(crt, memo, buffer, buffer_size, path, (flags & 4) != 0, bytes_in_file, refilled, &note);
  CheckBlock(memo);
  // A file loaded without a change, in either format, saves back as it
  // was up to its end mark.
  if (loaded == ui::kMemoFileOk && note.Plained == 0) {
    const std::string_view in(reinterpret_cast<const char*>(file.data()), file.size());
    const size_t end = in.find(static_cast<char>(ui::kEndMark));
    if (ui::MemoFileBytes(memo) != std::string(in.substr(0, end)) + (end == std::string_view::npos ? "" : "\x1a"))
      Fail();
  }

  const auto draw_status = memo.StatusRoutine;
  const ui::Memo* edited = &memo;
  memo.StatusRoutine = [&draw_status, edited](ui::Crt& c, const ui::MemoStatus& status, std::string_view name,
                                              bool short_form) {
    draw_status(c, status, name, short_form);
    if (!short_form) CheckBeforeKey(c, *edited, status);
  };

  ScriptKeys(backend, keys);
  try {
    // The letter's commands leave the editor; Write comes back to it.
    while (backend.ScriptLeft() > 0) {
      ui::EditMemo(crt, memo, false, {}, kScratchLetterName);
      CheckBlock(memo);
      if (memo.LineLoaded) Fail();
    }
  } catch (const ui::ScriptExhausted&) {
    // A prefix or a message took the last Esc.
    CheckBlock(memo);
  }
  return 0;
}
