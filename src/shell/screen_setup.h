// Choosing the colour set by display type.
#pragma once
#include "shell/shell_state.h"
#include "ui/crt.h"

// Colours of the colour display (video mode 3) and the monochrome one (mode 7).
inline constexpr ui::MenuColorSet kColorMenuColors = {0x0E, 0x0F, 0x01, 0x0F, 0x0E, 0x0C, 0x00, 0x7E};
inline constexpr ui::MenuColorSet kMonoMenuColors = {0x0F, 0x0F, 0x0F, 0x70, 0x70, 0x70, 0x70, 0x70};
inline constexpr std::array<uint8_t, 8> kColorHelpColors = {0x70, 0x70, 0x70, 0x6F, 0x70, 0x70, 0x70, 0x70};
inline constexpr std::array<uint8_t, 8> kMonoHelpColors = {0x0F, 0x07, 0x70, 0x70, 0x09, 0x0F, 0x0F, 0x0F};

// Fixes the text screen and chooses the colour set by the video mode; sets
// the kit's text attribute to the prompt colour and derives PickColors.
void SetUpScreen(ShellState& shell, ui::Crt& crt);
