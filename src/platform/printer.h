// The printer channel: INKPOST_PRINTER names a device or file the bytes are
// appended to; without it, each job goes to the print spooler as one raw job.
#pragma once
#include <string>
#include <string_view>

namespace platform {

struct PrinterChannel {
  // The device or file from INKPOST_PRINTER; empty: the spooler.
  std::string device;
  // The bytes of the job being printed (spooler jobs are sent at the end).
  std::string job;
  int fd = -1;
  bool in_job = false;
  bool failed = false;  // this job has failed; later bytes are dropped
  std::string error;    // what failed, for the one message
};

// Opens the channel once at start-up (from the environment).
void OpenPrinter(PrinterChannel& printer);
void ClosePrinter(PrinterChannel& printer);
// One command's bytes form one job.
void BeginPrintJob(PrinterChannel& printer);
// False once the job has failed.
bool PrintBytes(PrinterChannel& printer, std::string_view bytes);
// Ends the job; false (error set) when any of it failed.
bool EndPrintJob(PrinterChannel& printer);

}  // namespace platform
