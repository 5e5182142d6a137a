// Reading a data file record by record, read-only and buffered: a scan in
// either direction costs one read per buffer, not one per record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RecordFile {
  int Fd = -1;
  size_t RecordSize = 0;
  uint32_t Count = 0;  // whole records when it was opened
  // The buffered part of the file: records [first, first + held).
  std::vector<uint8_t> Buffer;
  uint32_t First = 0;
  uint32_t Held = 0;
};

// Opens an existing regular file for reading records of record_size bytes
// and counts them (file size / record size; a partial record at the end is
// not counted). False when it cannot be opened.
bool OpenRecordFile(RecordFile& file, const std::string& full_name, size_t record_size);
// Copies record n into out (record_size bytes). False past the counted end,
// on a read error or when the file has become shorter; out is then unchanged.
bool ReadRecord(RecordFile& file, uint32_t n, uint8_t* out);
// Record n where it lies in the buffer, without a copy: valid until the next
// read of the file; null where ReadRecord would be false. Inline for a
// record in the buffer (a scan asks for every record); RecordAfterFill is
// the rest, which reads the file.
const uint8_t* RecordAfterFill(RecordFile& file, uint32_t n);
inline const uint8_t* RecordAt(RecordFile& file, uint32_t n) {
  // Unsigned: an n below First is far above Held.
  if (n - file.First < file.Held) return file.Buffer.data() + static_cast<size_t>(n - file.First) * file.RecordSize;
  return RecordAfterFill(file, n);
}
void CloseRecordFile(RecordFile& file);
