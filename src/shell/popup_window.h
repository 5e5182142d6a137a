// The program's pop-up windows: framed, cleared, white text in a yellow frame
// with a green title, the screen beneath restored when they close.
#pragma once
#include <cstdint>
#include <string>

#include "ui/crt.h"
#include "ui/window.h"

inline constexpr uint8_t kPopUpWindowAttr = 0x0F;
inline constexpr uint8_t kPopUpFrameAttr = 0x0E;
inline constexpr uint8_t kPopUpTitleAttr = 0x02;

// Makes and shows the window; false when it cannot be made.
bool OpenPopUpWindow(ui::Crt& crt, ui::Window& window, const ui::Rect& rect, std::string title);
// Erases the window if it is shown and frees it.
void ClosePopUpWindow(ui::Crt& crt, ui::Window& window);
