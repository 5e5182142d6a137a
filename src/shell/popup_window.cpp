/*
 * Joins the window kit's separate make and display steps into one call with fixed colours, and its
 * erase and dispose steps into another.
 */
#include "shell/popup_window.h"

#include <utility>

bool OpenPopUpWindow(ui::Crt& crt, ui::Window& window, const ui::Rect& rect, std::string title) {
  return ui::MakeWindow(window, rect,
                        {.WindowAttr = kPopUpWindowAttr,
                         .FrameAttr = kPopUpFrameAttr,
                         .HeaderAttr = kPopUpTitleAttr,
                         .Header = std::move(title)}) &&
         ui::DisplayWindow(crt, window);
}

void ClosePopUpWindow(ui::Crt& crt, ui::Window& window) {
  // EraseTopWindow is not told which window to erase, so this one must be the topmost when it is
  // closed.
  if (window.OnScreen) ui::EraseTopWindow(crt);
  ui::DisposeWindow(window);
}
