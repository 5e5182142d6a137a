#include <cstdio>
#include <memory>
#include <string>

#include "app/program.h"
#include "ui/terminal_backend.h"

int RunProgram() {
  std::string error;
  std::unique_ptr<ui::TerminalBackend> terminal = ui::TerminalBackend::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "inkpost: %s\n", error.c_str());
    return 1;
  }
  Program program;
  StartUp(program, *terminal);
  MainLoop(program);
  ShutDown(program);
  terminal->Restore();
  return 0;
}
