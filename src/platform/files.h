// Files and paths of the host system: what the letter commands need to know
// about names before they open anything.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// True for an existing regular file (links followed); false for a
// directory, a device, a missing file or an empty name.
bool FileExists(std::string_view name);
// True for an existing directory.
bool DirectoryExists(std::string_view path);
// Removes a file; true when it is gone afterwards (a missing file included).
bool DeleteFile(std::string_view name);
// Renames, replacing a file of the new name; false on failure.
bool RenameFile(std::string_view from, std::string_view to);

// The user's home directory without a trailing '/' ("" when unknown).
std::string HomeDirectory();
// "~" and a leading "~/" become the home directory; other paths stay.
std::string ExpandHome(std::string_view path);
// path with "~/" expanded, taken from base when relative (base ends in '/'
// or is a directory name).
std::string PathFrom(std::string_view base, std::string_view path);
// The full, resolved path of an existing directory with a trailing '/';
// false when it does not exist or is no directory.
bool FullDirectoryPath(std::string_view path, std::string& full);
// The name after the last '/' (all of it without one).
std::string_view NamePart(std::string_view name);
// The directory a file lives in, for creating files beside it: everything
// before the last '/', "/" for a file in the root, "." without any '/'.
std::string ContainingDirectory(std::string_view name);

// The file a name stands for: symbolic links at its end followed (relative
// ones from the directory of the link) to a name that is none, which need not
// exist. False for links that lead round in a circle.
bool FollowLinks(std::string_view name, std::string& file);

// The name with its extension replaced by BAK: after the last dot when no
// '/' follows it, otherwise ".BAK" is appended.
std::string BackupFileName(std::string_view name);

// Writes all the bytes to fd, going on after interrupted and partial writes.
// False on failure, with the reason in error (errno, or EIO for a write
// that took nothing).
bool WriteAll(int fd, std::string_view bytes, int& error);
inline bool WriteAll(int fd, std::string_view bytes) {
  int error = 0;
  return WriteAll(fd, bytes, error);
}
// The rights a new file gets here: 0666 less the umask.
unsigned NewFileMode();
// Opens an existing regular file read-only (a FIFO or device of that name
// is refused without hanging) and gives its size; -1 when it cannot.
int OpenRegularFile(const std::string& name, uint64_t& size);
// Reads as much of [offset, offset + size) as the file has: the number of
// bytes read (short at the end of the file), or -1 on an error.
long ReadAt(int fd, uint8_t* into, size_t size, uint64_t offset);
// Makes a rename in dir survive a crash; a directory that cannot be synced
// costs nothing but that.
void SyncDirectory(const std::string& dir);

// True for an existing regular file that may be written over: this user may
// write it and its mode gives write permission to someone. Root may write
// any file, so access() alone would let it replace a read-only one.
bool FileWritable(std::string_view name);
// Creates the directory and the missing ones above it with the given
// rights; true when it is a directory afterwards.
bool MakeDirectories(const std::string& path, unsigned mode);

}  // namespace platform
