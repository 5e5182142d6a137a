#include <cstdio>
#include <memory>
#include <string>

#include "app/program.h"
#include "letter/emergency_copy.h"
#include "platform/printer.h"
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

}  // namespace

int RunProgram() {
  std::string error;
  std::unique_ptr<ui::TerminalBackend> terminal = ui::TerminalBackend::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "inkpost: %s\n", error.c_str());
    return 1;
  }
  Program program;
  terminal->SetHangUpRoutine([&program](int /*signal*/) { KeepUnsavedLetter(program.Letter); });
  if (!StartUp(program, *terminal)) {
    terminal->Restore();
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
