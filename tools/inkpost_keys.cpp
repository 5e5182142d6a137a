// inkpost-keys: shows the PC key code of every key and mouse button as the
// program receives it, and the 256 characters of the PC character set, to
// check what a terminal sends and shows. Ctrl-C three times in a row ends it.
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "ui/crt.h"
#include "ui/terminal_backend.h"

namespace {

std::string Describe(const ui::InputEvent& e) {
  char text[64];
  if (e.LeftOut > 0) {
    std::snprintf(text, sizeof text, "left out: %d character(s) the PC set lacks", e.LeftOut);
  } else if (ui::IsMouseKey(e.Key)) {
    std::snprintf(text, sizeof text, "%04X mouse at column %d, row %d", e.Key, e.Col, e.Row);
  } else {
    std::snprintf(text, sizeof text, "%04X scan %02X char %02X", e.Key, ui::KeyScan(e.Key), ui::KeyChar(e.Key));
  }
  return text;
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<ui::TerminalBackend> terminal = ui::TerminalBackend::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "inkpost-keys: %s\n", error.c_str());
    return 1;
  }
  ui::Crt crt;
  ui::InitCrt(crt, *terminal);
  ui::HiddenCursor(crt);
  std::deque<std::string> lines;
  int interrupts = 0;
  int count = 0;
  while (interrupts < 3) {
    ui::ClearScreen(crt);
    ui::FastWrite(crt, "Press keys to see their codes; Ctrl-C three times ends.", 1, 1, 0x0F);
    int row = 3;
    for (const std::string& line : lines) ui::FastWrite(crt, line, row++, 1, 0x07);
    // The whole character set, so a terminal's font can be checked too.
    ui::FastWrite(crt, "Character set:", 21, 1, 0x0F);
    for (int block = 0; block < 4; ++block) {
      char label[16];
      std::snprintf(label, sizeof label, "%02X-%02X: ", block * 64, block * 64 + 63);
      std::string glyphs;
      for (int b = block * 64; b < block * 64 + 64; ++b) glyphs += static_cast<char>(b);
      ui::FastWrite(crt, label, 22 + block, 1, 0x07);
      ui::FastWrite(crt, glyphs, 22 + block, 8, 0x07);
    }
    ui::InputEvent event;
    ui::Present(crt);
    if (!terminal->ReadEvent(-1, event)) continue;
    interrupts = event.Key == ui::CtrlKey('c') ? interrupts + 1 : 0;
    lines.push_back(std::to_string(++count) + ": " + Describe(event));
    if (lines.size() > 17) lines.pop_front();
  }
  terminal->Restore();
  return 0;
}
