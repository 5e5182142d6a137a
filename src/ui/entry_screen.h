// Data-entry screens: text, number and choice fields with prompts, edited
// one after another with the cursor keys, checked when they are left.
//
// Positions are screen rows and columns counted from 1. Keys while a field
// is edited:
//   printable character   typed into a text or number field when its picture
//                         accepts it, else refused with the error beep; typing
//                         into the last position goes on to the next field as
//                         Enter does. In a choice field the blank and '+' step
//                         forward and '-' back; other characters are refused.
//   Enter, Tab, Down, ^X, centre button   next field
//   Shift-Tab, Up, ^E                      previous field
//   Ctrl-PgUp, ^Q^R / Ctrl-PgDn, ^Q^C      first / last field
//   Left ^S, Right ^D, Home ^Q^S, End ^Q^D, Ctrl-Left ^A, Ctrl-Right ^F
//                         move in the field; Left before the first position and
//                         Right past the last go to the previous / next field
//   Backspace, Del ^G, ^Y (the whole entry), Ctrl-End ^Q^Y (to the end),
//   Ctrl-Home (to the start), ^T (a word), Ins ^V (insert / overtype)
//   ^P                    the next key as a character, even a control one
//   ^R, ^Q^L              the field's contents as they were when it was entered
//   F1, both buttons      the help routine with the field's topic
//   a command key         leaves the field and ends the edit with Command
//   left button           on another field: go there; on the choice field being
//                         edited: step forward; on a field with click_is_command
//                         being edited: ends the edit with Command (the key kept
//                         is kMouseLeft); on the text field being edited: the
//                         cursor goes to that position
//   PgUp, PgDn            the field is checked and stored, the edit ends with
//                         PageUp / PageDown and the current field stays
//   ^J, ^K^D, ^K^Q        the field is checked and stored, the edit ends with Done
//   Esc, right button     the edit ends with Escaped; the field being edited
//                         keeps the value it had when it was entered
// Moving from the last field goes to the first and back from the first to
// the last when wrap is on; otherwise the edit stays in the end field.
// A field is entered with the cursor on its first position in overtype. When
// its check or number test rejects the entry, the field starts over the same
// way, the rejected entry still in it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/crt.h"
#include "ui/keys.h"

namespace ui {

enum class EntryFieldKind : uint8_t { Text, Number, Choice };

// How an edit of the screen ended.
enum class EntryExit : uint8_t { Done, Escaped, Command, PageUp, PageDown };

// Error codes handed to the error routine by the screen itself.
inline constexpr uint8_t kEntryInvalidNumber = 4;  // "Invalid number format."
inline constexpr uint8_t kEntryOutOfRange = 5;     // "Enter a number from L to H."

struct EntryScreen;

// A field's check when it is left other than by Esc: the entry as shown
// (width positions, blanks included) and how it is left (Done for every way
// of moving on; Command for a command key or the command click). False
// rejects it with code and message; the cursor stays in the field.
using EntryCheck = std::function<bool(const std::string& entry, EntryExit how, uint8_t& code, std::string& message)>;
// A choice field's text for its value; step is +1 or -1 to change the value
// first, 0 to only give the text.
using EntryStep = std::function<std::string(uint8_t& value, int field, int step)>;

struct EntryField {
  EntryFieldKind Kind = EntryFieldKind::Text;
  std::string Prompt;
  int PromptRow = 1, PromptCol = 1;
  // Text fields: empty means width positions of any character; otherwise
  // one character a position: 'A' a letter (also blank , - . and the
  // accented letters 128-154, 160-167), turned into a capital as typed;
  // '9' a digit or blank; 'X' (or any other character, or a position past
  // the picture) any character. Number fields: '9's, one a digit; the width
  // is the picture's length (3 when it is empty). Choice fields: only the
  // width counts.
  std::string Picture;
  int Row = 1, Col = 1, Width = 1;
  uint16_t HelpTopic = 0;  // 0: no help
  EntryCheck Check;        // text fields; may be empty

  // Targets (one of them, by kind).
  std::string* Text = nullptr;
  uint8_t* Number = nullptr;
  int Lowest = 0, Highest = 0;  // equal: 0 to 255
  uint8_t* Choice = nullptr;
  EntryStep Step;

  // A left click on this field while it is edited ends the edit with Command.
  bool ClickIsCommand = false;
};

struct EntryScreen {
  std::vector<EntryField> Fields;
  // The field edited now, and where the next edit starts.
  int Current = 0;

  // Called before each field is edited and after an error was shown.
  std::function<void(Crt&, EntryScreen&)> BeforeField;
  // Shows a rejection (code and message) and waits for the user.
  std::function<void(Crt&, EntryScreen&, uint8_t code, std::string_view message)> Error;
  // F1 and both buttons: unit code 4, the screen, the field's topic.
  std::function<void(Crt&, uint8_t unit, const void* screen, uint16_t topic)> Help;

  // Keys that end the edit with Command; the one that ended it is kept.
  std::vector<KeyCode> CommandKeys;
  KeyCode LastCommandKey = 0;

  bool Wrap = true;
  bool BeepOnError = true;
  // The first character typed after a text or number field is entered
  // replaces its old contents.
  bool ClearOnFirstChar = true;
  // Leading and trailing blanks go when a text field is left (trailing ones
  // always: they are the field's padding; leading ones stay where dropping
  // them would shift a character of a mixed picture to a position that
  // refuses it).
  bool TrimBlanks = true;
  // Moving past the last position (also by typing) goes on to the next
  // field, and before the first back to the previous one.
  bool AutoAdvance = true;

  uint8_t PromptAttr = 0x07;
  uint8_t FieldAttr = 0x07;
  uint8_t SelectedAttr = 0x70;
  uint8_t CtrlAttr = 0x07;  // control characters show as code + 64 in this
};

// The unit code the screen hands to its help routine.
inline constexpr uint8_t kEntryHelpUnit = 4;

// Adds fields. Returns false (and adds nothing) for a field that does not
// fit the screen or has a width below 1.
// Where a field and its prompt go and what they take; rows and columns
// count from 1 on the screen. The picture holds one character a position:
// "A" a letter (turned into a capital), "9" a digit, anything else any byte.
struct TextFieldOptions {
  std::string Prompt{};
  int PromptRow = 1, PromptCol = 1;
  std::string Picture{};  // empty: any byte in every position
  int Row = 1, Col = 1;
  int Width = 1;
  uint16_t HelpTopic = 0;
  EntryCheck Check = nullptr;  // run when the field is left
};
struct NumberFieldOptions {
  std::string Prompt{};
  int PromptRow = 1, PromptCol = 1;
  std::string Picture{};  // its length is the field's width
  int Row = 1, Col = 1;
  uint16_t HelpTopic = 0;
  int Lowest = 0, Highest = 0;  // both 0: no range
};
struct ChoiceFieldOptions {
  std::string Prompt{};
  int PromptRow = 1, PromptCol = 1;
  int Width = 1;
  int Row = 1, Col = 1;
  uint16_t HelpTopic = 0;
  EntryStep Step = nullptr;  // moves the choice and draws it
};

bool AddTextField(EntryScreen& screen, TextFieldOptions options, std::string& target);
bool AddNumberField(EntryScreen& screen, NumberFieldOptions options, uint8_t& target);
bool AddChoiceField(EntryScreen& screen, ChoiceFieldOptions options, uint8_t& target);

// Draws every prompt and field as they stand (choice fields through their
// step routine with step 0).
void DrawEntryScreen(Crt& crt, EntryScreen& screen);

// Edits the screen from field start (out of range: 0). Returns how it
// ended; screen.Current is the field where it ended. A text field's entry
// goes to its target when the field is left (checked, blanks trimmed); a
// number's when it is a valid number ("Invalid number format." otherwise).
// After Esc or ^R gives a choice field back its old value, its step routine
// is called with step 0, so its owner can put related values back.
// read_only: the fields are shown and can be moved between, not changed;
// nothing is checked or stored. A screen without fields returns Done at once.
EntryExit EditEntryScreen(Crt& crt, EntryScreen& screen, int start, bool read_only = false);

}  // namespace ui
