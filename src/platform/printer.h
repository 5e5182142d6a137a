// The printer channel: INKPOST_PRINTER names a device or file the bytes are
// appended to; without it, each job goes to the print spooler (lp) as one
// job. The channel passes bytes on as they come: a spooler job is text for
// the spooler's own filters, so its callers hand it text, not printer bytes,
// and lp is told so, or CUPS guesses the type from the first bytes (a letter
// beginning "P1 " would print as an image).
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PrinterChannel {
  // The device or file from INKPOST_PRINTER; empty: the spooler.
  std::string Device;
  // The spooler command, run without a shell with the job on its input and
  // these arguments: Spooler, the job's own options, then LpOptions.
  std::vector<std::string> Spooler = {"lp", "-o", "document-format=text/plain"};
  // The words of INKPOST_LP_OPTIONS: last, so that the user's options win.
  std::vector<std::string> LpOptions;
  // The spooler options of the job being printed (BeginPrintJob's).
  std::vector<std::string> JobOptions;
  // Why INKPOST_LP_OPTIONS was refused; set, every spooler job fails with it
  // rather than print with options the user did not mean.
  std::string SpoolerError;
  // The bytes of the job being printed (spooler jobs are sent at the end).
  std::string Job;
  int Fd = -1;
  bool InJob = false;
  bool Failed = false;  // this job has failed; later bytes are dropped
  std::string Error;    // what failed, for the one message
  // Asked about every 100 ms while a job waits on the spooler: false gives
  // the job up and stops the spooler. Unset, a job waits as long as it takes.
  std::function<bool()> KeepWaiting;
  // The spooler while it has a job, and whether all of the job reached it.
  pid_t SpoolerPid = -1;
  bool SpoolerFed = false;
};

// Opens the channel once at start-up (from the environment).
void OpenPrinter(PrinterChannel& printer);
// The lp options of INKPOST_LP_OPTIONS as separate words: split at blanks,
// with no quoting, globbing or shell. Only options lp documents are taken,
// each with its value (attached, "-dQUEUE", or the next word, "-d QUEUE");
// false, with the reason in error, for a word lp would print as a file, an
// option without its value, an unknown option, "-" and "--" (which end the
// options), and -i (which alters another job instead of printing).
bool LpOptionWords(std::string_view options, std::vector<std::string>& words, std::string& error);
// Sets the spooler to lp for text with these options, or the error that
// fails its jobs when they are refused.
void SetLpOptions(PrinterChannel& printer, std::string_view options);
// Opens the channel on a device or file (appended to); an empty name
// chooses the spooler. A device that cannot be opened fails every job.
void OpenPrinterDevice(PrinterChannel& printer, std::string_view device);
void ClosePrinter(PrinterChannel& printer);
// One command's bytes form one job. A spooler job is run with the spooler
// options given here (a device takes none).
void BeginPrintJob(PrinterChannel& printer, std::vector<std::string> spooler_options = {});
// The spooler's argv for the job being printed.
std::vector<std::string> SpoolerArgv(const PrinterChannel& printer);
// False once the job has failed. Bytes outside a job start one.
bool PrintBytes(PrinterChannel& printer, std::string_view bytes);
// Ends the job; false (error set) when any of it failed. An empty spooler
// job starts no spooler.
bool EndPrintJob(PrinterChannel& printer);
// The program ends while a job waits on the spooler: a spooler that has not
// had the whole job is stopped, so that it prints no part of it; one that
// has is left to finish.
void AbandonPrintJob(PrinterChannel& printer);

}  // namespace platform
