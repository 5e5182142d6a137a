#include "shell/popup_window.h"

#include <utility>

bool OpenPopUpWindow(ui::Crt& crt, ui::Window& window, const ui::Rect& rect, std::string title) {
  return ui::MakeWindow(window, rect, {.window_attr = kPopUpWindowAttr, .frame_attr = kPopUpFrameAttr, .header_attr = kPopUpTitleAttr, .header = std::move(title)}) &&
         ui::DisplayWindow(crt, window);
}

void ClosePopUpWindow(ui::Crt& crt, ui::Window& window) {
  if (window.on_screen) ui::EraseTopWindow(crt);
  ui::DisposeWindow(window);
}
