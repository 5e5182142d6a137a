// Writing a data file atomically: the records go to a temporary file beside
// the target, which replaces the target by rename only once it is complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mkdb {

struct RecordWriter {
  std::string Path;      // the file it becomes
  std::string TempPath;  // where it is written meanwhile
  int Fd = -1;
  std::vector<uint8_t> Pending;  // bytes not yet written
  bool Finished = false;
};

// Creates the temporary file in the target's directory.
bool BeginRecords(RecordWriter& writer, const std::string& path, std::string& error);
bool AppendRecord(RecordWriter& writer, const uint8_t* bytes, size_t size, std::string& error);
// Writes what is pending and makes it durable; the target is not touched yet.
bool FinishRecords(RecordWriter& writer, std::string& error);
// Puts a finished file in place of the target.
bool CommitRecords(RecordWriter& writer, std::string& error);
// Removes the temporary file of a writer that was not committed.
void AbandonRecords(RecordWriter& writer);

}  // namespace mkdb
