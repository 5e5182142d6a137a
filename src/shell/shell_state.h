// The shell's state: colours chosen by display type and the main loop's flags.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "ui/menu.h"

struct ShellState {
  // The attribute under the cursor when the program started.
  uint8_t StartUpAttr = 0x07;

  uint8_t FrameColor = 0;
  uint8_t WindowColor = 0;
  ui::MenuColorSet MenuColors{};
  // Frame, text, header, selected cross-reference, cross-reference,
  // highlights 1 to 3.
  std::array<uint8_t, 8> HelpColors{};
  // Window, frame, header, selected item, alternate normal, alternate selected.
  std::array<uint8_t, 6> PickColors{};
  // Data-entry colours.
  uint8_t PromptColor = 0;
  uint8_t FieldColor = 0;
  uint8_t SelectedFieldColor = 0;
  uint8_t CtrlCharColor = 0;
  // Video mode 7: the editor takes its monochrome colour pairs.
  bool MonochromeFlag = false;

  bool QuitRequested = false;
  uint8_t SelectKey = 0;

  // The help viewer, installed once the built-in help is open: shows a
  // topic, false when it cannot. Unset, every help request beeps. A lead
  // opens the topic at the page whose first line starts with it.
  std::function<bool(ui::Crt&, uint16_t topic, std::string_view lead)> ShowTopic;
  // The state list of the criteria screen, the one pick list HelpHook
  // shows a topic for (identified by its entry text operation).
  const void* StateListIdentity = nullptr;

  ui::Menu Menu;
};
