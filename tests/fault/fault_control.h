// The control of the fault-injection library (libinkpost_fault.so), loaded
// with LD_PRELOAD. A process is set up from its environment at start:
//   FAULT_CALL   the kind of call that fails: open (open, openat, creat,
//                mkstemp, mkostemp), write (write, pwrite, writev), fsync
//                (fsync, fdatasync), close, rename (rename, renameat,
//                renameat2), link (link, linkat), or any
//   FAULT_AT     the number of the call of that kind that fails, from 1;
//                0 or unset: none fails, the calls are only counted
//   FAULT_ERRNO  the error it fails with: EIO (the default), ENOSPC, EDQUOT,
//                EROFS, EACCES, EPERM, EMLINK, EXDEV, ENOENT, EINTR or a number
//   FAULT_ACTION fail (the default), or kill: the process is killed with
//                SIGKILL at that call, before it is made, as by a crash
//   FAULT_PATH   only calls on files whose absolute name starts with this
//                count (descriptors by the name they were opened with)
//   FAULT_ALWAYS every call of this kind fails (with FAULT_ALWAYS_ERRNO,
//                EPERM by default), as on a file system that has no such
//                call: link, for one without hard links
//   FAULT_LOG    a file each counted call is appended to, one line each:
//                "N kind function w|- name [new-name]", w for a call that
//                changes a file (an open for writing, a write, a sync or
//                close of a file open for writing, a rename, a link)
// Tests in the same process use the functions below, found with dlsym so
// that a test run without the library can tell and skip.
#pragma once

extern "C" {
// Starts a new count with these settings (call and prefix may be "").
typedef void (*InkpostFaultSet)(const char* call, long at, int error, int kill, const char* prefix);
// Makes every call of that kind fail ("" for none), until changed.
typedef void (*InkpostFaultAlways)(const char* call, int error);
// The calls counted since, and their log (the lines above, in memory).
typedef long (*InkpostFaultCount)();
typedef const char* (*InkpostFaultLog)();
}
