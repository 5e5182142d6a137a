#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "app/version_text.h"
#include "letter/emergency_copy.h"
#include "letter/letter_files.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/search_path.h"
#include "ui/terminal_backend.h"

namespace {

// Says on standard error, the terminal given back, where the copy went.
void Tell(const EmergencyCopy& copy) {
  const std::string line = EmergencyCopyMessage(copy);
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

// Made to end (a hang-up, SIGTERM, SIGINT, SIGQUIT, the terminal gone): the
// terminal is already given back; keep a changed letter and say where it
// went. This runs outside the signal handler, at a wait for a key (the
// printer's waits on the spooler included).
void KeepUnsavedLetter(LetterState& letter) {
  const EmergencyCopy copy = WriteEmergencyCopy(letter);
  platform::AbandonPrintJob(letter.Printer);
  Tell(copy);
}

ui::CalendarDate Today() {
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr) return {};
  return ui::CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Text for standard output that ends the program: 0, or 1 when it could
// not all be written (a full disk, a closed pipe).
int WriteAndEnd(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "inkpost: write error: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args) {
  const char* format = std::getenv("INKPOST_FORMAT");
  const std::string directory = platform::CurrentDirectory();
  const CommandLine line =
      ParseCommandLine(args, {directory, format ? std::optional<std::string>(format) : std::nullopt});
  if (!line.Err.empty()) std::fputs(line.Err.c_str(), stderr);
  switch (line.Action) {
    case CommandLineAction::Help: return WriteAndEnd(line.Out);
    case CommandLineAction::Version: return WriteAndEnd(VersionText(platform::ProgramDirectory(), Today()));
    case CommandLineAction::Exit: return line.ExitCode;
    case CommandLineAction::Run: break;
  }
  // Letters are named from the current directory: without it a letter
  // would be saved somewhere the user did not start in.
  if (directory.empty()) {
    std::fprintf(stderr, "inkpost: the current directory cannot be told (removed?); change to one that exists\n");
    return 1;
  }
  // Nothing to load or to save into: said before the screen is taken.
  if (!line.File.empty() && platform::DirectoryExists(line.File)) {
    std::fprintf(stderr, "inkpost: %s: is a directory\n", line.File.c_str());
    return 1;
  }
  // A letter that cannot be loaded ends the run here, with nothing touched:
  // the scratch letter in its place would move the last run's to its backup.
  if (const std::string refusal = StartLetterRefusal(line.File, line.FileAsTyped); !refusal.empty()) {
    std::fprintf(stderr, "inkpost: %s\n", refusal.c_str());
    return 1;
  }

  std::string error;
  std::unique_ptr<ui::TerminalBackend> terminal =
      ui::TerminalBackend::Open(error, {.Mouse = line.Mouse, .Monochrome = line.Monochrome});
  if (!terminal) {
    std::fprintf(stderr, "inkpost: %s\n", error.c_str());
    return 1;
  }
  Program program;
  program.Crt.MousePresent = line.Mouse;
  program.Letter.StartLetterName = line.File;
  program.Letter.NewLettersUnix = line.NewLettersUnix;
  terminal->SetHangUpRoutine([&program](int /*signal*/) { KeepUnsavedLetter(program.Letter); });
  if (!StartUp(program, *terminal)) {
    terminal->Restore();
    if (!program.StartError.empty()) std::fprintf(stderr, "inkpost: %s\n", program.StartError.c_str());
    return 1;
  }
  MainLoop(program);
  ShutDown(program);
  // Quit asks nothing, and a slip of two keys must not cost the letter: a
  // changed one is kept as the emergency copy. Written before the terminal
  // is given back, while an end signal is still only noted.
  const EmergencyCopy copy = WriteEmergencyCopy(program.Letter);
  terminal->Restore();
  Tell(copy);
  return copy.Result == kEmergencyCopyFailed ? 1 : 0;
}
