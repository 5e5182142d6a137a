// Reading a file into the memo's buffer and writing its text back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/crt.h"
#include "ui/memo.h"
#include "ui/text_format.h"

namespace ui {

// Result codes of the memo load and store.
inline constexpr int kMemoFileOk = 0;
// Nothing read: a missing or empty file (text emptied), an empty name, or a
// file that exists but cannot be opened or is no regular file (text kept).
inline constexpr int kMemoNothingRead = 1;
inline constexpr int kMemoBadPath = 2;    // the directory does not exist
inline constexpr int kMemoReadError = 3;  // fewer bytes read than the file holds
inline constexpr int kMemoTooLarge = 4;   // more than buffer size - 3 bytes
inline constexpr int kMemoCut = 5;        // cut to buffer size - 3 (cutting allowed)
inline constexpr int kMemoCreateError = 6;
inline constexpr int kMemoWriteError = 7;  // a write error or a short write
inline constexpr int kMemoCloseError = 8;
inline constexpr int kMemoRenameError = 9;    // the backup or the move into place failed
inline constexpr int kMemoReadOnly = 10;      // the file's mode or owner lets nobody here write it
inline constexpr int kMemoNotPcText = 11;     // a UTF-8 file holds a character the PC set lacks
inline constexpr int kMemoTextAfterEnd = 12;  // a UTF-8 or LF file holds text after its end mark 26

// What a load found beyond its code.
struct MemoLoadNote {
  // The text came from a file (false: none, or a missing file emptied it).
  bool FromFile = false;
  // Typographic marks of a UTF-8 file that became their plain forms: the
  // text loaded counts as changed.
  size_t Plained = 0;
  // kMemoNotPcText: the first character the PC set lacks, its line and its
  // column in characters, both from 1 (kMemoTextAfterEnd: the end mark's).
  char32_t Lacking = 0;
  size_t Line = 0;
  size_t Column = 0;
  // kMemoNothingRead for a name that is there: it is no regular file (not
  // opened), or the error of its open.
  bool NotRegular = false;
  int OpenError = 0;
  // kMemoTooLarge: the PC text's size in bytes (or the file's, when
  // SizeOfFile: too large to be read at all), and the most the buffer holds.
  size_t Size = 0;
  bool SizeOfFile = false;
  size_t Limit = 0;
};

// A file read and judged as a load takes it, before the editor is touched.
struct MemoFileRead {
  int Code = kMemoNothingRead;
  MemoLoadNote Note;
  // The load replaces the editor's text with Text: the file was read, or it
  // is missing from a directory that exists (a new file: Note.FromFile off).
  bool Refills = false;
  // The PC text, what follows a 26 of a PC file included; cut to the limit
  // where cutting is allowed (kMemoCut).
  std::string Text;
  TextFileFormat Format;
  uint32_t FileSize = 0;  // in bytes
};

// Reads file_name and judges it, for a buffer of buffer_size bytes, as
// LoadMemoFile does: it is LoadMemoFile's own reading, so that a file judged
// here before a load is judged the same by it. A name that is no regular
// file is not opened, and a FIFO's open cannot block. known: read in that
// format (the memo's own file read again) instead of the one detected.
MemoFileRead ReadMemoFile(std::string_view file_name, uint16_t buffer_size, bool allow_cutting,
                          const TextFileFormat* known = nullptr);

// The message for a code ("" for none); name is the file's name.
std::string MemoFileMessage(int code, std::string_view name);
// The message after a load: the code's, where the character the PC set
// lacks or the text after the end mark is (the file's own name, the line,
// the column and the character), why a file there was not opened, the
// sizes of a text too large, or how many typographic marks became plain
// forms; "" for none.
std::string MemoLoadMessage(int code, const MemoLoadNote& note, std::string_view name);

// Reads file_name into buffer as PC text (DecodeTextFile), then an end
// mark; the text ends at its first 26. When the text is replaced
// (refilled), the memo is attached to the buffer at line 1, column 1,
// modified off (on when typographic marks were made plain), takes the
// file's format and its window is redrawn; a missing file leaves the format
// to the caller. A failed read (codes 2, 3, 4, 11, 12, an unreadable file
// or no regular file) leaves buffer and memo as they were. The size limit
// is on the PC text. The reading and judging is ReadMemoFile's.
// file_size: the file's size in bytes.
int LoadMemoFile(Crt& crt, Memo& memo, uint8_t* buffer, uint16_t buffer_size, std::string_view file_name,
                 bool allow_cutting, uint32_t& file_size, bool& refilled, MemoLoadNote* note = nullptr);
// The same for the file the memo holds, read again after it changed on
// disk: the new text replaces the old as one step that undo takes back
// (ReplaceMemoText), into the memo's own buffer. It is read in the memo's
// format, which stays: the program rewrote the file in it.
int ReloadMemoFile(Crt& crt, Memo& memo, std::string_view file_name, uint32_t& file_size, bool& refilled,
                   MemoLoadNote* note = nullptr);
// Empties the text (the end mark alone) and attaches and redraws the memo.
void ClearMemoFile(Crt& crt, Memo& memo, uint8_t* buffer, uint16_t buffer_size);

// Why a save to file_name is refused before anything is written, or 0:
// kMemoCreateError for no name, a link that cannot be followed or a name
// that is not a regular file; kMemoReadOnly for a file the user may not
// write. name gets the file a save writes (links followed).
int MemoFileRefusal(std::string_view file_name, std::string& name);

// The bytes of the memo's text in its file's format (EncodeTextFile).
std::string MemoFileBytes(const Memo& memo);

// Writes the memo's text to file_name in its file's format (MemoFileBytes).
// The name holds the old or the new text at every moment, whatever fails or
// crashes (platform::SaveFileContents); with make_backup the old file is
// kept as its backup. The new file takes the old one's permissions. A symbolic link is followed: the
// file it names is replaced, and backed up beside itself. A name MemoFileRefusal refuses gives
// its code. On 0 the modified flag goes off.
int StoreMemoFile(Memo& memo, std::string_view file_name, bool make_backup);

}  // namespace ui
