/*
 * Routes help requests to the viewer held in shell.ShowTopic and beeps when none is installed or
 * it reports failure. Pick lists come in through the PickListHelp closure and HelpHook, which
 * chooses the topic.
 */
#include "shell/help_display.h"

#include "help/help_topics.h"
#include "shell/messages.h"

void WriteHelpKeyLine(ui::Crt& crt) { ui::FastWrite(crt, HelpKeyLine, 1, 1, kHelpKeyLineAttr); }

void ShowHelpTopic(ui::Crt& crt, ShellState& shell, uint16_t topic, std::string_view lead) {
  WriteHelpKeyLine(crt);
  const bool shown = shell.ShowTopic && shell.ShowTopic(crt, topic, lead);
  if (!shown) ui::Sound(crt, kBeepHz, kBeepMs);
}

void HelpHook(ui::Crt& crt, ShellState& shell, uint8_t unit_code, const void* requester, uint16_t help_index) {
  if (help_index == 0) return;
  // A pick list passes its entry here, not a topic number, so beyond the zero test help_index goes
  // unused.
  if (unit_code == kHelpFromPickList) {
    if (requester != nullptr && requester == shell.StateListIdentity)
      ShowHelpTopic(crt, shell, kHelpStateList, kHelpStateListLead);
    return;
  }
  ShowHelpTopic(crt, shell, help_index);
}

std::function<void(ui::Crt&, uint8_t, const void*, uint16_t)> PickListHelp(ShellState& shell) {
  // The closure holds a reference: shell must outlive every copy of it.
  return [&shell](ui::Crt& crt, uint8_t unit, const void* list, uint16_t entry) {
    HelpHook(crt, shell, unit, list, entry);
  };
}
