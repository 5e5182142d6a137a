// The help packer's core: reads the help markup (data/help/README.md) and
// builds the "TPH2" help block the viewer reads. Shared by the build tool
// and its tests.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/help_block_layout.h"

// The block's fixed values.
inline constexpr int kHelpPackNameSize = 37;  // one length byte and up to 36 characters
inline constexpr int kHelpPackWindowWidth = 55;
inline constexpr int kHelpPackPageLines = 9;
inline constexpr int kHelpPackMaxPages = help_layout::kMaxPages;
inline constexpr int kHelpPackMaxRefs = help_layout::kMaxRefs;
inline constexpr int kHelpPackLineWidth = 51;

struct HelpPackError {
  int Line = 0;  // 1-based; 0 for the file as a whole
  std::string Message;
};

struct HelpSourceTopic {
  bool Present = false;
  int Line = 0;      // of its @topic line
  std::string Name;  // CP437
  std::string Text;  // the unpacked bytes, without the closing 0
};

// Names the topics must have, by number; an empty result means any name.
using HelpRequiredName = std::string_view (*)(uint16_t topic);

// Parses the source into topics[0..topic_count-1] (topic k at k - 1).
// Returns false, with every problem found in errors, when it breaks a rule.
bool ParseHelpSource(std::string_view source, uint16_t topic_count, HelpRequiredName required_name,
                     std::vector<HelpSourceTopic>& topics, std::vector<HelpPackError>& errors);

// Builds the block from parsed topics (topic k at k - 1).
std::vector<uint8_t> BuildHelpBlock(const std::vector<HelpSourceTopic>& topics);

// The C++ source that defines BuiltInHelpBlock() (src/help/help_block.h).
std::string HelpBlockSource(std::span<const uint8_t> block, std::string_view origin);
