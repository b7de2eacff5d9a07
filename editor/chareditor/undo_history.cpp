#include "editor/chareditor/undo_history.h"

#include <cstring>
#include <utility>

#include "platform/core/msgbox.h"

bool CharCopyComplete(const ZKCharData& c) {
  if (c.m_hContours == nullptr || c.m_hKind == nullptr || c.m_hX == nullptr || c.m_hY == nullptr ||
      c.m_hSelect == nullptr)
    return false;
  if (c.m_nPoints2 != 0 && (c.m_hKind2 == nullptr || c.m_hX2 == nullptr || c.m_hY2 == nullptr)) return false;
  return true;
}

void SwapCharData(ZKCharData& a, ZKCharData& b) {
  using std::swap;
  swap(a.m_editorBlock, b.m_editorBlock);
  swap(a.m_rightLine, b.m_rightLine);
  swap(a.m_leftLine, b.m_leftLine);
  swap(a.m_header, b.m_header);
  swap(a.m_hContours, b.m_hContours);
  swap(a.m_hKind, b.m_hKind);
  swap(a.m_hX, b.m_hX);
  swap(a.m_hY, b.m_hY);
  swap(a.m_hSelect, b.m_hSelect);
  swap(a.m_nContours, b.m_nContours);
  swap(a.m_hKind2, b.m_hKind2);
  swap(a.m_hX2, b.m_hX2);
  swap(a.m_hY2, b.m_hY2);
  swap(a.m_nPoints2, b.m_nPoints2);
}

namespace {

// A deep copy of `src` in a record of its own; nullptr when a block could
// not be allocated (the partial copy is released).
ZKCharData* copy_of(const ZKCharData& src) {
  CObject* o = RUNTIME_CLASS(ZKCharData)->CreateObject();
  auto* ch = static_cast<ZKCharData*>(o);
  if (ch == nullptr) return nullptr;
  *ch = src;
  if (!CharCopyComplete(*ch)) {
    delete ch;
    return nullptr;
  }
  return ch;
}

}  // namespace

std::unique_ptr<UndoSnapshot> UndoSnapshot::Take(const ZKCharData& work, const SelectionBox& box) {
  ZKCharData* ch = copy_of(work);
  if (ch == nullptr) return nullptr;
  std::memcpy(ch->m_editorBlock, box.data(), sizeof ch->m_editorBlock);
  return std::unique_ptr<UndoSnapshot>(new UndoSnapshot(ch));
}

UndoSnapshot::~UndoSnapshot() { delete m_char; }

SelectionBox UndoSnapshot::Box() const { return ::Box(*m_char); }

SelectionBox Box(const ZKCharData& ch) {
  SelectionBox b;
  std::memcpy(b.data(), ch.m_editorBlock, sizeof ch.m_editorBlock);
  return b;
}

bool UndoSnapshot::Restore(ZKCharData& work, SelectionBox& box) const {
  ZKCharData* ch = copy_of(*m_char);
  if (ch == nullptr) return false;
  SwapCharData(work, *ch);  // the old state's blocks go with the temporary
  delete ch;
  box = Box();
  return true;
}

bool CharUndoHistory::PushUndo(ZKCharData& work, const SelectionBox& box) {
  // The snapshot is made before the oldest entry is dropped, so that a
  // refused snapshot leaves the history whole.
  std::unique_ptr<UndoSnapshot> s = UndoSnapshot::Take(work, box);
  if (!s) return false;
  if (Count() >= kMaxEntries) {
    m_list.erase(m_list.begin());
    --m_index;
  }
  std::memcpy(work.m_editorBlock, box.data(), sizeof work.m_editorBlock);
  m_list.push_back(std::move(s));
  m_index = Count();
  m_modified = true;
  return true;
}

bool CharUndoHistory::Undo(ZKCharData& work, SelectionBox& box) {
  if (m_index <= 0) return false;
  const UndoSnapshot& target = *m_list[static_cast<std::size_t>(m_index - 1)];
  if (m_index != Count()) {
    if (!target.Restore(work, box)) return false;
    --m_index;
    return true;
  }
  // The state on screen becomes the newest entry first, so that Redo can
  // come back to it. Both copies are made before anything changes: without
  // memory for either the undo is refused and the history stays whole.
  std::unique_ptr<UndoSnapshot> present = UndoSnapshot::Take(work, box);
  if (!present) return false;
  std::unique_ptr<UndoSnapshot> restored = UndoSnapshot::Take(target.Character(), target.Box());
  if (!restored) return false;
  if (Count() >= kMaxEntries) {
    m_list.erase(m_list.begin());
    --m_index;
  }
  m_list.push_back(std::move(present));
  m_modified = true;
  m_index = Count() - 2;
  // The copy's blocks pass to the working character without a further
  // allocation.
  SwapCharData(work, *restored->m_char);
  box = Box(work);
  return true;
}

bool CharUndoHistory::Redo(ZKCharData& work, SelectionBox& box) {
  if (!CanRedo()) return false;
  if (!m_list[static_cast<std::size_t>(m_index + 1)]->Restore(work, box)) return false;
  ++m_index;
  return true;
}

void CharUndoHistory::Clear() {
  m_list.clear();
  m_index = 0;
}

bool CharUndoHistory::UndoCharEditing(ZKCharData& work, const std::function<bool(ZKCharData&)>& reload) {
  if (AfxMessageBox("Do you want to reload the original data?", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  ZKCharData fresh;
  if (!reload || !reload(fresh)) return false;
  Clear();
  SwapCharData(work, fresh);
  m_modified = false;
  return true;
}
