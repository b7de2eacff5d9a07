/*
 * Changes the size of the string array's one vector, and supplies the strings that GetAt and
 * ElementAt return for an index outside it. Negative indexes are ignored; one past the end grows,
 * clamps or does nothing, depending on the method.
 */
#include "platform/core/lists.h"

#include <algorithm>

ORL_IMPLEMENT_DYNAMIC(CObList, CObject)
ORL_IMPLEMENT_DYNAMIC(CPtrList, CObject)
ORL_IMPLEMENT_DYNAMIC(CStringList, CObject)

ORL_IMPLEMENT_DYNAMIC(CStringArray, CObject)

const CString& CStringArray::Empty() {
  static const CString empty;
  return empty;
}

CString& CStringArray::Scratch() {
  static CString scratch;
  scratch = CString();  // what was written to a bad index is gone
  return scratch;
}

void CStringArray::SetSize(int size, int) { items_.resize(static_cast<std::size_t>(size < 0 ? 0 : size)); }

void CStringArray::SetAtGrow(int i, const CString& s) {
  if (i < 0) return;
  // An array of 2 strings written at index 5 becomes 6 long, with 2 to 4 left empty.
  if (i >= GetSize()) items_.resize(static_cast<std::size_t>(i) + 1);
  items_[static_cast<std::size_t>(i)] = s;
}

void CStringArray::InsertAt(int i, const CString& s, int count) {
  if (i < 0 || count <= 0) return;
  if (i > GetSize()) i = GetSize();
  items_.insert(items_.begin() + i, static_cast<std::size_t>(count), s);
}

void CStringArray::RemoveAt(int i, int count) {
  if (!Valid(i) || count <= 0) return;
  const int end = std::min(GetSize(), i + count);
  items_.erase(items_.begin() + i, items_.begin() + end);
}

int CStringArray::Append(const CStringArray& other) {
  // The old size is the index of the first string added.
  const int first = GetSize();
  items_.insert(items_.end(), other.items_.begin(), other.items_.end());
  return first;
}
