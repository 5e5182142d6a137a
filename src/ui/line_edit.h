// The edits inside one line that the prompts, the entry screen's fields and
// the memo editor share: cursor and word moves, the deletions and typing.
// Pure: a line is a string and a cursor, a position from 0 (the character
// the cursor stands on; positions from text.size() on stand after the
// text). Each user keeps its own keys, its own line and what happens at the
// ends of a line (the entry screen goes to another field, the memo editor to
// another line, a prompt stays).
#pragma once
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// Which characters make up the words of the word moves and of Ctrl-T.
enum class WordChars : uint8_t {
  LettersAndDigits,  // ASCII letters, digits and the bytes from 128 up: a path's separators end its words
  NonBlank,          // every byte above the blank (the memo editor's words)
};

bool IsWordChar(uint8_t ch, WordChars words);

enum class LineEdit : uint8_t {
  CharLeft,
  CharRight,
  LineStart,
  LineEnd,
  WordLeft,       // to the start of the word before the cursor
  WordRight,      // to the start of the next word
  DeleteLeft,     // the character before the cursor (Backspace)
  DeleteChar,     // the character at the cursor (Del)
  DeleteWord,     // Ctrl-T: the word (or one other non-blank) at the cursor and the blanks after it
  DeleteToEnd,    // from the cursor to the end
  DeleteToStart,  // from the start up to the cursor
  DeleteAll,      // the whole text
};

// How the line is edited by one user.
struct LineRules {
  WordChars Words = WordChars::LettersAndDigits;
  // The last position the cursor may take: a prompt's is its text's length,
  // a fixed-width field's its last cell, the memo editor's the line limit.
  int LastPos = 0;
  // The text is a fixed-width field whose trailing blanks are padding:
  // LineEnd goes just past its last other character.
  bool TrailingBlanksPad = false;
};

enum class LineEditResult : uint8_t {
  Changed,       // the text changed (the cursor may have moved too)
  Kept,          // the text stayed; the cursor may have moved
  NothingLeft,   // CharLeft and DeleteLeft at position 0, WordLeft with no word before the cursor
                 // (the cursor goes to 0): the line has nothing more that way; the text stayed
  NothingRight,  // CharRight at last_pos, WordRight with no word after the cursor within last_pos
                 // (the cursor goes to the line's end, within last_pos), DeleteChar and
                 // DeleteWord at or past the end; the text stayed
};

// Applies one edit to text and cursor. A cursor past the text (the memo
// editor's) stands on virtual blanks: deleting there changes nothing.
LineEditResult EditLine(std::string& text, int& cursor, LineEdit edit, const LineRules& rules);

// Types ch at the cursor: over the character there in overtype, else
// inserted, the text first padded with blanks up to a cursor past its end.
// The cursor moves on by one. Limits (length, pictures, room) are the
// caller's to check.
void TypeIntoLine(std::string& text, int& cursor, uint8_t ch, bool insert);

// The blanks a line starts with; a blank line is blanks only.
size_t LeadingBlanks(std::string_view line);
bool IsBlankLine(std::string_view line);

}  // namespace ui
