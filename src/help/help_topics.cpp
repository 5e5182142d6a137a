/*
 * Turns a help topic number into its name through a fixed table. The order of the table is the
 * numbering, which the menu commands and the list bases in the header rely on, so an entry put in
 * the middle would shift every topic after it.
 */
#include "help/help_topics.h"

#include <array>

namespace {

constexpr std::array<std::string_view, kHelpTopicCount> kNames = {
    "Address",
    "Select a Database",
    "Set Search Criteria",
    "Select what info to get",
    "Select info place",
    "Search",
    "Write",
    "Save",
    "Save File",
    "Save to...",
    "Print",
    "Set Page",
    "Load",
    "Load File",
    "New edit",
    "New DIR",
    "Quit",  // the bar item that opens the quit menu
    "Quit",  // the item that ends the program
    "Orvan info",
    "Editor Help",
    "CONGRESSIONAL Database",
    "Fortune 500 Database",
    "Personal Database",
    "PLACE: view, select, place in letter",
    "PLACE: view, select, place in file",
    "PLACE: view, select, WP secondary",
    "PLACE: view, select, print out",
    "PLACE: print out",
    "PLACE: place in file",
    "PLACE: WP secondary",
};

}  // namespace

std::string_view HelpTopicName(uint16_t topic) {
  // Topic 0 must stop here, since topic - 1 would index outside the table.
  if (topic < 1 || topic > kHelpTopicCount) return {};
  return kNames[topic - 1];
}
