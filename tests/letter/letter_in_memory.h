// The kit, the shell's colours and an empty letter of full size, as the
// letter commands find them after start-up, on a backend in memory.
#pragma once
#include "letter/letter_state.h"
#include "shell/screen_setup.h"
#include "shell/shell_state.h"
#include "ui/memo.h"
#include "ui/memory_backend.h"

inline void SetUpLetterInMemory(ui::Crt& crt, ui::MemoryBackend& backend, ShellState& shell, LetterState& letter) {
  ui::InitCrt(crt, backend);
  SetUpScreen(shell, crt);
  crt.prompt_options.window_relative = true;
  letter.LetterBufferSize = ui::kMemoMaxBufferSize;
  letter.LetterBuffer.assign(letter.LetterBufferSize, 0);
  ui::InitMemo(letter.LetterMemo, 1, 4, 80, 25, 0x0A, 0x1C, true, true, true, 8, 0, 78, 0x7FFF,
               letter.LetterBufferSize, letter.LetterBuffer.data());
}
