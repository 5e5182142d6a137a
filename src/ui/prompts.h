// One-line prompts: a text, a number, or a yes/no answer. Positions count
// from the active window when crt.PromptOptions.WindowRelative is on.
//
// Editing keys of the text and number fields: Left/Right (Ctrl-S/Ctrl-D),
// Home/End (Ctrl-Q S/Ctrl-Q D), Ctrl-Left/Ctrl-Right (Ctrl-A/Ctrl-F) by words,
// Backspace (Ctrl-H) and Ctrl-Backspace, Del (Ctrl-G), Ctrl-T deletes a word,
// Ctrl-Y clears the text, Ctrl-End (Ctrl-Q Y) deletes to the end, Ins (Ctrl-V)
// toggles insert mode, Ctrl-R (Ctrl-Q L) brings back the text the prompt
// started with, Ctrl-P takes the next key as a character even a control
// character. Enter accepts; Esc and the right mouse button cancel. Other keys
// do nothing. The cursor is the normal shape in overtype and the thick one in
// insert mode; every prompt puts back the cursor's position and shape as they
// were before it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/crt.h"

namespace ui {

// Edits text (at most max_length characters) after the prompt. Enter keeps
// the edit (escaped false); Esc leaves text unchanged (escaped true).
// The answer has its leading and trailing blanks removed. Characters below
// 32 show as the character 64 higher in ctrl_attr. The visible field is
// crt.PromptOptions.FieldWidth (0: max_length) wide, narrowed so that it ends
// at the right edge of the area the prompt counts from; a longer text
// scrolls sideways in it. When the prompt ends the field shows the answer
// (or, after Esc, the text as it was) from its start.
void ReadString(Crt& crt, std::string_view prompt, int row, int col, int max_length, uint8_t prompt_attr,
                uint8_t text_attr, uint8_t ctrl_attr, bool& escaped, std::string& text);

// Edits a whole number in a field of field_width; insists on lowest..highest
// (equal bounds: any 16-bit value). Only digits, '-' and blanks can be typed;
// a character typed first still empties the field when clear_on_first_char
// is on. A wrong entry rings the bell, or, when the prompt length plus
// field_width plus one exceeds 32, shows "Invalid number. Press any key..."
// over the prompt until a key is pressed; then editing starts again. When the
// prompt ends the field shows the value (the old one after Esc). A field_width
// below 1 is taken as 6, room for any 16-bit value.
void ReadInteger(Crt& crt, std::string_view prompt, int row, int col, int field_width, uint8_t prompt_attr,
                 uint8_t text_attr, int lowest, int highest, bool& escaped, int16_t& value);

// Y or N, with Enter giving a Y or N default. True for Y.
// Shows the prompt, then " [D] " when the default is Y or N (either case),
// then one more blank on which the normal cursor waits. Every other key,
// Esc included, is ignored.
bool YesOrNo(Crt& crt, std::string_view prompt, int row, int col, uint8_t attr, char default_char);

}  // namespace ui
