// The memo editor's undo history. A step is one change of the text, kept as
// the bytes it removed and the bytes it put in their place, so a step costs
// what it changed, never the size of the text. Plain data and functions on
// strings: the editor records at one point and applies the steps itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace ui {

// Memory the history may hold: each step counts its removed and inserted
// bytes plus the size of its record. Past it the oldest steps are forgotten.
inline constexpr size_t kMemoUndoLimit = size_t{4} << 20;

// Where the cursor was: its line's offset in the text, line and column.
struct MemoCursor {
  uint32_t LinePos = 0;
  int Line = 1;
  int Column = 1;
  bool operator==(const MemoCursor&) const = default;
};

// What made a change. Changes of one kind that follow each other, each
// where the one before ended, are one step: a run of typing, of deleting
// or one paste.
enum class MemoEditKind : uint8_t { Other, Typing, Deleting, Pasting };

struct MemoUndoStep {
  uint32_t Pos = 0;
  std::string Removed;
  std::string Inserted;
  MemoCursor Before, After;
  uint64_t Id = 0;  // names the text this step leaves
  MemoEditKind Kind = MemoEditKind::Other;
  // Taken back and done again with the step before it: a change the user
  // did not ask for (the blanks dropped at the end of a line the cursor left).
  bool Joined = false;
};

struct MemoUndo {
  std::deque<MemoUndoStep> Steps;
  size_t Done = 0;  // Steps[0, Done) are in the text; the others can be redone
  size_t Bytes = 0;
  size_t Limit = kMemoUndoLimit;
  uint64_t BaseId = 0;  // names the text before Steps[0]
  uint64_t NextId = 1;
  uint64_t SavedId = 0;  // the text as it was loaded or last saved
  bool RunOpen = false;  // the last step may take in the next change of its kind
};

// Where two texts differ: the length of their common start and of their
// common end after it. Equal texts give Same.
struct MemoTextDiff {
  size_t Head = 0;
  size_t Tail = 0;
  bool Same = true;
};
MemoTextDiff DiffMemoText(std::string_view was, std::string_view now);

// Forgets every step; the text as it is counts as saved.
void ClearMemoUndo(MemoUndo& undo);
// Names the text as the history has it now.
uint64_t MemoUndoState(const MemoUndo& undo);
size_t MemoUndoStepBytes(const MemoUndoStep& step);
// Records step, a change of before (the text as it was). The steps that
// could be redone are dropped. A change of the kind of the last step, while
// its run is open, that touches what the last step put in, joins it, unless
// the last step's text is the saved one. Joined is dropped on a first step
// and after the saved text.
void RecordMemoUndo(MemoUndo& undo, std::string_view before, MemoUndoStep step);
// Applies a step to text: forward, or back (undo).
void ApplyMemoUndoStep(std::string& text, const MemoUndoStep& step, bool back);
bool CanUndoMemo(const MemoUndo& undo);
bool CanRedoMemo(const MemoUndo& undo);
// The step to take back (Done moves back over it), or null.
const MemoUndoStep* TakeMemoUndo(MemoUndo& undo);
// The step to do again (Done moves over it), or null.
const MemoUndoStep* TakeMemoRedo(MemoUndo& undo);

}  // namespace ui
