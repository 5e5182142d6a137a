// Files and paths of the host system: what the letter commands need to know
// about names before they open anything.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// '/' follows it, otherwise ".BAK" is appended; so too to a name whose
// extension is BAK in any case (LETTER.BAK's is LETTER.BAK.BAK), which
// would otherwise be its own backup.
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
// A file that takes another's place (whose status is old) takes its owner
// and rights too, as far as this user may give them; with no old one, the
// mode of a new file.
void TakeOwnerAndMode(int fd, const struct stat* old);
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
// name in dir, with one '/' between them; name alone for an empty dir.
std::string InDirectory(const std::string& dir, std::string_view name);

// Creates the directory and the missing ones above it with the given
// rights; true when it is a directory afterwards.
bool MakeDirectories(const std::string& path, unsigned mode);

// The temporary files of this program are hidden and carry the process id of
// their writer: ".inkpo-PID-XXXXXX". The id tells a file of a running
// instance from one left by a run that crashed.
inline constexpr std::string_view kTempFilePrefix = ".inkpo-";
// Creates a new temporary file in dir, exclusive and 0600: the descriptor
// (close-on-exec, open for writing) with its name in temp, or -1 with errno.
int CreateTempFile(const std::string& dir, std::string& temp);

// Gives the regular file name a second, temporary name (kept) in its
// directory: a hard link, or a flushed copy where links cannot be made.
// False with errno on failure, with nothing left behind.
bool KeepAside(const std::string& name, std::string& kept);
// Makes backup hold what the regular file name holds, without taking name
// away: a hard link to it replaces the older backup in one step, or, where
// links cannot be made, a copy does. False on failure: backup is then as it
// was, and no temporary file is left.
bool KeepAsBackup(const std::string& name, const std::string& backup);

// Where a save stopped: the step that failed, or kDone.
enum class SaveStep { kDone, kCreate, kWrite, kClose, kBackup, kRename };
// Puts bytes under name (a regular file or none yet, links already followed)
// so that name holds the old or the new text at every moment: the text goes
// to a temporary file beside it, which is flushed, the old file is kept as
// backup (unless backup is "" or name itself) by KeepAsBackup, and the new
// file is renamed over name. The new file takes the old one's owner and
// mode, as far as this user may give them. On any failure name is untouched
// and no temporary file is left.
SaveStep SaveFileContents(const std::string& name, std::string_view bytes, const std::string& backup);

// A leftover of an earlier run that KeepLeftoverFiles kept.
struct Leftover {
  std::string From;  // the temporary file's name part
  std::string Kept;  // the name part it is kept under now
};
// Keeps each temporary file in dir that a run which is no longer running
// left behind as BASE.REC, BASE1.REC, BASE2.REC... (never replacing a file),
// oldest first, and removes empty ones and extra links of files that still
// have another name. Only regular files of this user with this program's
// temporary names are looked at. A file whose name carries the id of a
// process that is running and started before the file was last written is
// a running instance's and stays; so do names without an id (earlier
// versions' saves, the emergency copy's) written in the last ten minutes.
std::vector<Leftover> KeepLeftoverFiles(const std::string& dir, std::string_view base);

}  // namespace platform
