// The topics of the built-in help: their numbers and the names the help
// block stores for them.
#pragma once
#include <cstdint>
#include <string_view>

inline constexpr uint16_t kHelpTopicCount = 30;
// A name holds at most this many characters (the entries are one byte longer).
inline constexpr int kHelpTopicNameMax = 36;

// A menu item's topic is its MenuCommand (1 to 19).
// The state list of the criteria screen shows the criteria topic's page on
// the state field, as that field does.
inline constexpr uint16_t kHelpStateList = 3;
inline constexpr std::string_view kHelpStateListLead = "State";
inline constexpr uint16_t kHelpEditor = 20;
// Entry e of the database list shows topic e + 20, of the placement list e + 23.
inline constexpr uint16_t kHelpDatabaseListBase = 20;
inline constexpr uint16_t kHelpPlacementListBase = 23;

// The name of topic 1..kHelpTopicCount; empty for any other number.
std::string_view HelpTopicName(uint16_t topic);
