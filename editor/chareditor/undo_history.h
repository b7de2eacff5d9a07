// Undo history of the character editor.
//
// Each editor keeps up to 50 states of its working character. An editing
// step takes a snapshot of the state before its change (PushUndo); Undo and
// Redo move through the snapshots; UndoCharEditing throws the history away
// and reads the character again.
//
// A snapshot is a ZKCharData made through its run-time class and filled by a
// deep copy of the working character, with the editor's selection box (eight
// floats: the four corners) in its 32-byte editor block, so that a restored
// state brings back the box that was shown with it.
//
// The list is never cut: an edit after some undos appends the state before
// the edit and moves the index to the end, so the undone states stay in the
// history and Undo walks back through the states in the order they were on
// screen. Example: edits S0 -> S1 -> S2 leave [S0, S1], index 2; Undo stores
// S2 and shows S1 (index 1); an edit to S3 stores S1 ([S0, S1, S2, S1],
// index 4); Undo then stores S3 and shows S1, then S2, S1, S0.
//
// Memory: a snapshot whose blocks cannot all be allocated is refused
// (GetMemory has shown the out-of-memory box): PushUndo returns false, the
// list, the index, the modified flag and the working character stay as they
// were, and the caller must not make its edit. No entry is ever empty.
// A restore that cannot copy its snapshot changes nothing either.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "fontfiles/zkchardata.h"

// The editor's selection box: (x-min, y-min), (x-max, y-min), (x-max, y-max),
// (x-min, y-max); empty while its first x is the largest float.
using SelectionBox = std::array<float, 8>;
static_assert(sizeof(SelectionBox) == sizeof(ZKCharData::m_editorBlock));

class UndoSnapshot {
 public:
  // A snapshot of `work` carrying `box`; nullptr when its memory cannot be
  // allocated. `work` is not changed.
  static std::unique_ptr<UndoSnapshot> Take(const ZKCharData& work, const SelectionBox& box);
  ~UndoSnapshot();
  UndoSnapshot(const UndoSnapshot&) = delete;
  UndoSnapshot& operator=(const UndoSnapshot&) = delete;

  // Puts the kept state into `work` and `box`; false (nothing changed) when
  // the copy cannot be allocated.
  bool Restore(ZKCharData& work, SelectionBox& box) const;

  const ZKCharData& Character() const { return *m_char; }
  SelectionBox Box() const;

 private:
  friend class CharUndoHistory;
  explicit UndoSnapshot(ZKCharData* ch) : m_char(ch) {}
  ZKCharData* m_char;  // made through RUNTIME_CLASS(ZKCharData)
};

// The selection box kept in a character's editor block.
SelectionBox Box(const ZKCharData& ch);

// True when a deep copy made by ZKCharData::operator= got every block it
// needs (the copy leaves a handle 0 where an allocation failed).
bool CharCopyComplete(const ZKCharData& copy);

// Exchanges every field of two characters (blocks change owner, nothing is
// allocated or freed).
void SwapCharData(ZKCharData& a, ZKCharData& b);

class CharUndoHistory {
 public:
  static constexpr int kMaxEntries = 50;

  CharUndoHistory() = default;
  CharUndoHistory(const CharUndoHistory&) = delete;
  CharUndoHistory& operator=(const CharUndoHistory&) = delete;

  // Takes a snapshot of the state before an edit: drops the oldest entry
  // when the list is full, appends the snapshot (the box stored into the
  // working character's editor block too), index := count, modified := 1.
  // False when refused for want of memory: then nothing has changed.
  bool PushUndo(ZKCharData& work, const SelectionBox& box);

  // Undo: when the present state is not yet in the list it is stored first;
  // then the entry before the index is restored. False when nothing was
  // restored (index 0, or no memory for either copy: then nothing changed).
  bool Undo(ZKCharData& work, SelectionBox& box);
  // Redo: restores the entry after the index while there is one.
  bool Redo(ZKCharData& work, SelectionBox& box);

  bool CanUndo() const { return !m_list.empty() && m_index >= 1; }
  bool CanRedo() const {
    return !m_list.empty() && m_index < kMaxEntries && m_index + 1 < Count();
  }

  // Undo Char Editing: asks "Do you want to reload the original data?" (Yes,
  // No). On Yes `reload` reads the character again into a fresh record; when
  // it succeeds the history is emptied, the working character replaced and
  // the editor counts as not modified. On No, or when the reload fails,
  // nothing changes. Returns whether the character was reloaded.
  bool UndoCharEditing(ZKCharData& work, const std::function<bool(ZKCharData&)>& reload);

  void Clear();
  int Count() const { return static_cast<int>(m_list.size()); }
  int Index() const { return m_index; }
  bool Modified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }
  const UndoSnapshot& Entry(int i) const { return *m_list[static_cast<std::size_t>(i)]; }

 private:
  std::vector<std::unique_ptr<UndoSnapshot>> m_list;  // oldest first
  int m_index = 0;
  bool m_modified = false;
};
