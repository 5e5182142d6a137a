// The kit, the shell's colours and an empty letter of full size, as the
// letter commands find them after start-up, on a backend in memory.
#pragma once
#include "letter/letter_editor.h"
#include "letter/letter_state.h"
#include "shell/screen_setup.h"
#include "shell/shell_state.h"
#include "ui/memo.h"
#include "ui/memory_backend.h"

inline void SetUpLetterInMemory(ui::Crt& crt, ui::MemoryBackend& backend, ShellState& shell, LetterState& letter) {
  ui::InitCrt(crt, backend);
  SetUpScreen(shell, crt);
  crt.PromptOptions.WindowRelative = true;
  SetUpLetterEditor(crt, shell, letter);
}
