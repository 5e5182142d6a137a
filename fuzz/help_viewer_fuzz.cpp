// The help viewer over any help block, driven by keys and clicks.
//
// Input: byte 0 flags (bit 7: the window's place from bytes 1-3, else the
// program's own help window), bytes 4-5 the first topic, byte 6 the length
// of the key script that follows, then the script, then the block. Checked:
// a block that opens gives topic names within their entries and topic texts
// within the unpack buffer; each ShowHelp leaves the screen (cursor
// included) exactly as it found it, with no window left open, and keeps
// its history within bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ui/crt.h"
#include "ui/help_viewer.h"
#include "ui/keys.h"
#include "ui/memory_backend.h"

namespace {

void Fail() { __builtin_trap(); }

constexpr ui::HelpColorSet kColors = {0x1F, 0x17, 0x1E, 0x4F, 0x1B, 0x1A, 0x1C, 0x1D};

// The keys the viewer and its topic index react to, and a few it does not.
constexpr ui::KeyCode kKeys[] = {
    ui::kKeyEsc,    ui::kKeyF1,      ui::kKeyAltF1,  ui::kKeyPgUp,     ui::kKeyPgDn,  ui::kKeyHome,
    ui::kKeyEnd,    ui::kKeyUp,      ui::kKeyDown,   ui::kKeyLeft,     ui::kKeyRight, ui::kKeyEnter,
    0x1011,                  // Ctrl-Q, then a second key
    0x1372,         0x2E63,  // r, c
    0x1312,         0x2E03,          0x1205,         0x1117,           0x2D18,        0x2C1A,
    0x1F13,         0x2004,  // Ctrl-R C E W X Z S D
    ui::kKeyTab,    ui::kKeySpace,   0x1E61,         0x1F73,           0x3062,        ui::kKeyCtrlPgDn,
    ui::kMouseLeft, ui::kMouseRight, ui::kMouseBoth, ui::kMouseCentre,
};

// Script bytes to keys; a mouse button takes the next two bytes as its cell.
void ScriptKeys(ui::MemoryBackend& backend, std::span<const uint8_t> script) {
  for (size_t i = 0; i < script.size(); ++i) {
    const ui::KeyCode key = kKeys[script[i] % std::size(kKeys)];
    if (ui::IsMouseKey(key)) {
      const int col = i + 1 < script.size() ? 1 + script[i + 1] % ui::kScreenCols : 1;
      const int row = i + 2 < script.size() ? 1 + script[i + 2] % ui::kScreenRows : 1;
      backend.ScriptMouse(key, col, row);
      i += 2;
    } else {
      backend.Script(key);
    }
  }
  backend.Script({ui::kKeyEsc, ui::kKeyEsc});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  int left = 10, top = 10, bottom = 20;
  if (data[0] & 0x80) {
    left = data[1] % 82;
    top = data[2] % 27;
    bottom = data[3] % 27;
  }
  uint16_t topic = static_cast<uint16_t>(data[4] | (data[5] << 8));
  const size_t script_size = std::min<size_t>(data[6], size - 7);
  const std::span<const uint8_t> script(data + 7, script_size);
  // The block lives in a buffer of its own size, so a read past it is seen.
  const std::vector<uint8_t> block(data + 7 + script_size, data + size);

  ui::HelpViewer help;
  if (ui::OpenHelpBlock(help, block, left, top, bottom, kColors) != ui::kHelpOpenOk) {
    if (help.Open) Fail();
    return 0;
  }

  const uint16_t names = std::min<uint16_t>(help.TopicCount, 64);
  std::vector<uint8_t> text;
  for (uint16_t t = 0; t <= names + 1u; ++t) {
    if (ui::HelpTopicNameOf(help, t).size() >= help.NameSize) Fail();
    if (ui::UnpackHelpTopic(help, t, text) && text.size() > help.UnpackBuffer.size()) Fail();
  }

  ui::MemoryBackend backend;
  ui::Crt crt;
  ui::InitCrt(crt, backend);
  ui::FastWrite(crt, "Under the help window", 12, 20, 0x1E);
  ScriptKeys(backend, script);
  try {
    for (int call = 0; call < 4 && backend.ScriptLeft() > 0; ++call) {
      const ui::Screen before = crt.Screen;
      ui::ShowHelp(crt, help, topic);
      if (!(crt.Screen == before) || !crt.Windows.empty()) Fail();
      if (help.History.size() > static_cast<size_t>(ui::kHelpHistoryMax)) Fail();
      topic = static_cast<uint16_t>(topic + 1);
    }
  } catch (const ui::ScriptExhausted&) {
    // The keys ran out inside the window: nothing more to check.
  }
  return 0;
}
