/*
 * Opens the built-in help block into a viewer and installs it in the shell as a closure, whose
 * shared pointer keeps the viewer alive until ShowTopic is cleared or replaced.
 */
#include "shell/help_open.h"

#include <memory>

#include "help/help_block.h"
#include "ui/help_viewer.h"

int OpenHelp(ShellState& shell) {
  // Cleared first, so a failed open leaves no earlier viewer installed.
  shell.ShowTopic = nullptr;
  // The viewer's history lives as long as the installed routine holds it.
  auto viewer = std::make_shared<ui::HelpViewer>();
  const int status = ui::OpenHelpBlock(*viewer, BuiltInHelpBlock(), kHelpWindowLeft, kHelpWindowTop, kHelpWindowBottom,
                                       shell.HelpColors);
  if (status != ui::kHelpOpenOk) return status;
  shell.ShowTopic = [viewer](ui::Crt& crt, uint16_t topic, std::string_view lead) {
    return ui::ShowHelp(crt, *viewer, topic, lead);
  };
  return status;
}

void CloseHelp(ShellState& shell) { shell.ShowTopic = nullptr; }
