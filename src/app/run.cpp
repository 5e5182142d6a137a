#include <cstdio>
#include <memory>
#include <string>

#include "app/program.h"
#include "letter/emergency_copy.h"
#include "ui/terminal_backend.h"

namespace {

// Made to end (a hang-up, SIGTERM, SIGINT, the terminal gone): the terminal
// is already given back; keep a changed letter and say where it went.
void KeepUnsavedLetter(LetterState& letter) {
  std::string copy_name;
  const int result = WriteEmergencyCopy(letter, copy_name);
  if (result == kEmergencyCopyWritten)
    std::fprintf(stderr, "inkpost: the unsaved letter was written to %s\n", copy_name.c_str());
  if (result == kEmergencyCopyFailed)
    std::fprintf(stderr, "inkpost: the unsaved letter could not be written to %s\n", copy_name.c_str());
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
  terminal->Restore();
  return 0;
}
