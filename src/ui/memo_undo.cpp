#include "ui/memo_undo.h"

#include <algorithm>

namespace ui {
namespace {

// How far a change is slid back over equal bytes to meet the run before it.
constexpr uint32_t kMaxSlide = 128;

// A pure insertion or deletion can sit anywhere in a stretch of equal bytes
// ("ab|b" or "a|bb"): it is moved back toward target while that keeps it the
// same change, so that a run of typing is seen as one.
void SlideBack(MemoUndoStep& step, std::string_view before, uint32_t target) {
  const bool insert = step.Removed.empty() && !step.Inserted.empty();
  const bool remove = step.Inserted.empty() && !step.Removed.empty();
  if (!insert && !remove) return;
  std::string& bytes = insert ? step.Inserted : step.Removed;
  for (uint32_t n = 0; n < kMaxSlide && step.Pos > target && step.Pos <= before.size(); ++n) {
    const char prev = before[step.Pos - 1];
    if (prev != bytes.back()) break;
    bytes.pop_back();
    bytes.insert(bytes.begin(), prev);
    --step.Pos;
  }
}

// Folds next, a change of before (the text last leaves), into last when
// they touch. In place, so a long run costs what each change adds.
bool Join(MemoUndoStep& last, std::string_view before, MemoUndoStep& next) {
  SlideBack(next, before, static_cast<uint32_t>(last.Pos + last.Inserted.size()));
  size_t a0 = last.Pos, a1 = last.Pos + last.Inserted.size();
  const size_t b0 = next.Pos, b1 = next.Pos + next.Removed.size();
  if (b0 > a1 || b1 < a0 || b1 > before.size()) return false;
  if (b0 < a0) {
    const std::string_view head = before.substr(b0, a0 - b0);
    last.Removed.insert(0, head);
    last.Inserted.insert(0, head);
    last.Pos = static_cast<uint32_t>(b0);
    a0 = b0;
  }
  if (b1 > a1) {
    const std::string_view tail = before.substr(a1, b1 - a1);
    last.Removed.append(tail);
    last.Inserted.append(tail);
    a1 = b1;
  }
  last.Inserted.replace(b0 - a0, b1 - b0, next.Inserted);
  last.After = next.After;
  return true;
}

void DropOldest(MemoUndo& undo) {
  undo.Bytes -= MemoUndoStepBytes(undo.Steps.front());
  undo.BaseId = undo.Steps.front().Id;
  undo.Steps.pop_front();
  if (undo.Done > 0) --undo.Done;
}

}  // namespace

MemoTextDiff DiffMemoText(std::string_view was, std::string_view now) {
  MemoTextDiff diff;
  while (diff.Head < was.size() && diff.Head < now.size() && was[diff.Head] == now[diff.Head]) ++diff.Head;
  const size_t was_rest = was.size() - diff.Head, now_rest = now.size() - diff.Head;
  while (diff.Tail < was_rest && diff.Tail < now_rest &&
         was[was.size() - 1 - diff.Tail] == now[now.size() - 1 - diff.Tail])
    ++diff.Tail;
  diff.Same = diff.Tail == was_rest && diff.Tail == now_rest;
  return diff;
}

void ClearMemoUndo(MemoUndo& undo) {
  undo.Steps.clear();
  undo.Done = 0;
  undo.Bytes = 0;
  undo.BaseId = undo.NextId++;
  undo.SavedId = undo.BaseId;
  undo.RunOpen = false;
}

uint64_t MemoUndoState(const MemoUndo& undo) { return undo.Done == 0 ? undo.BaseId : undo.Steps[undo.Done - 1].Id; }

size_t MemoUndoStepBytes(const MemoUndoStep& step) {
  return sizeof(MemoUndoStep) + step.Removed.size() + step.Inserted.size();
}

void RecordMemoUndo(MemoUndo& undo, std::string_view before, MemoUndoStep step) {
  while (undo.Steps.size() > undo.Done) {
    undo.Bytes -= MemoUndoStepBytes(undo.Steps.back());
    undo.Steps.pop_back();
  }
  bool joined = false;
  if (step.Kind != MemoEditKind::Other && undo.RunOpen && undo.Done > 0) {
    MemoUndoStep& last = undo.Steps.back();
    if (last.Kind == step.Kind && last.Id != undo.SavedId) {
      const size_t old_bytes = MemoUndoStepBytes(last);
      joined = Join(last, before, step);
      if (joined) {
        last.Id = undo.NextId++;
        undo.Bytes = undo.Bytes - old_bytes + MemoUndoStepBytes(last);
      }
    }
  }
  if (!joined) {
    // Nothing to go with, or the saved text, which undo must stop at.
    if (undo.Done == 0 || undo.Steps.back().Id == undo.SavedId) step.Joined = false;
    step.Id = undo.NextId++;
    undo.Bytes += MemoUndoStepBytes(step);
    undo.RunOpen = step.Kind != MemoEditKind::Other;
    undo.Steps.push_back(std::move(step));
    undo.Done = undo.Steps.size();
  }
  // The newest step always stays; a step taken back with the one before it
  // goes with that one.
  while (undo.Bytes > undo.Limit && undo.Steps.size() > 1) {
    DropOldest(undo);
    while (undo.Steps.size() > 1 && undo.Steps.front().Joined) DropOldest(undo);
  }
  if (!undo.Steps.empty()) undo.Steps.front().Joined = false;
}

void ApplyMemoUndoStep(std::string& text, const MemoUndoStep& step, bool back) {
  const std::string& from = back ? step.Inserted : step.Removed;
  const std::string& to = back ? step.Removed : step.Inserted;
  text.replace(step.Pos, from.size(), to);
}

bool CanUndoMemo(const MemoUndo& undo) { return undo.Done > 0; }
bool CanRedoMemo(const MemoUndo& undo) { return undo.Done < undo.Steps.size(); }

const MemoUndoStep* TakeMemoUndo(MemoUndo& undo) {
  if (!CanUndoMemo(undo)) return nullptr;
  undo.RunOpen = false;
  return &undo.Steps[--undo.Done];
}

const MemoUndoStep* TakeMemoRedo(MemoUndo& undo) {
  if (!CanRedoMemo(undo)) return nullptr;
  undo.RunOpen = false;
  return &undo.Steps[undo.Done++];
}

}  // namespace ui
