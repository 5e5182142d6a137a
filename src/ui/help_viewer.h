// The help viewer: shows the topics of a "TPH2" help block held in memory in
// a framed window, with pages, highlights, cross-references, a topic index
// and a history of earlier topics.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/crt.h"
#include "ui/help_block_layout.h"

namespace ui {

// Frame, text, header, selected cross-reference, cross-reference,
// highlights 1 to 3.
using HelpColorSet = std::array<uint8_t, 8>;

// Results of OpenHelpBlock.
enum HelpOpenStatus : int {
  kHelpOpenOk = 0,
  kHelpOpenBadId = 1,      // not a "TPH2" block
  kHelpOpenTruncated = 2,  // the header or its tables run past the block
  kHelpOpenBadLayout = 3,  // sizes that make no window or no names
};

// A topic shown earlier: where Alt-F1 returns to.
struct HelpPlace {
  uint16_t Topic = 0;
  int Page = 0;       // 0-based
  int Selected = -1;  // cross-reference, -1 for none
};

inline constexpr int kHelpHistoryMax = 19;
inline constexpr int kHelpMaxPages = help_layout::kMaxPages;
inline constexpr int kHelpMaxRefs = help_layout::kMaxRefs;

struct HelpViewer {
  bool Open = false;
  std::span<const uint8_t> Block;
  // The window: its width comes from the block.
  int Left = 10, Top = 10, Bottom = 20;
  HelpColorSet Colors{};
  // From the block's header.
  uint16_t TopicCount = 0;
  uint16_t IndexCount = 0;
  uint8_t NameSize = 0;
  uint8_t Width = 0;
  std::array<uint8_t, help_layout::kCharTableSize> CharTable{};
  // Receives one unpacked topic; its size is the block's own figure.
  std::vector<uint8_t> UnpackBuffer;
  // Earlier topics, the latest last; kept across calls of ShowHelp.
  std::vector<HelpPlace> History;
};

// Opens a help block in memory (which must outlive the viewer) for a window
// from column left, rows top to bottom. 0 on success.
int OpenHelpBlock(HelpViewer& help, std::span<const uint8_t> block, int left, int top, int bottom,
                  const HelpColorSet& colors);
// Releases the buffer and forgets the block and the history.
void CloseHelpBlock(HelpViewer& help);

// Shows a topic and runs the window until the user leaves. False, with
// nothing drawn, when the topic cannot be shown (outside 1 to the topic
// count, without text, or help not open). With a lead, it opens at the first
// page whose first line starts with that text (the first page when none does).
bool ShowHelp(Crt& crt, HelpViewer& help, uint16_t topic, std::string_view lead = {});

// The name of a topic as the block stores it; empty when there is none.
std::string HelpTopicNameOf(const HelpViewer& help, uint16_t topic);
// A topic unpacked into the viewer's buffer, up to its end byte (or what
// the buffer holds); false when the topic cannot be had.
bool UnpackHelpTopic(HelpViewer& help, uint16_t topic, std::vector<uint8_t>& text);

}  // namespace ui
