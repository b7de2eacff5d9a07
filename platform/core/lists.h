// CObList, CPtrList and CStringList: doubly linked lists walked by POSITION;
// CStringArray: a growable array of strings by index.
//
//   CStringList names;
//   names.AddTail("Regular");
//   for (POSITION p = names.GetHeadPosition(); p;) {
//     CString& n = names.GetNext(p);   // p moves on; null after the last
//     ...
//   }
//
// A POSITION is an element's node: it stays valid while that element is in
// the list, whatever else is added or removed (RemoveAt may therefore run
// while walking, with the position taken before GetNext moved on). A null
// POSITION stands for "none": GetHeadPosition of an empty list, the end of
// a walk, Find and FindIndex without a match. Passing a null or foreign
// position to GetAt, SetAt, RemoveAt or GetNext is a programming error
// (checked with assert).
//
// CObList and CPtrList hold pointers they do not own: RemoveAll and the
// destructor never delete the objects. Find compares pointers (CStringList:
// the strings, case-sensitively).
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

#include "platform/core/cobject.h"
#include "platform/core/cstring.h"

using POSITION = void*;

namespace orl::core {

// The list under the three classes; T is the element type, A how an
// element is passed in, Self the list class (for appending whole lists).
template <class T, class A, class Self>
class ListOf {
  struct Node {
    Node* next;
    Node* prev;
    T data;
  };
  static Node* N(POSITION p) {
    assert(p != nullptr);
    return static_cast<Node*>(p);
  }

 public:
  ListOf() = default;
  ~ListOf() { RemoveAll(); }
  ListOf(const ListOf&) = delete;
  ListOf& operator=(const ListOf&) = delete;

  int GetCount() const { return count_; }
  int GetSize() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }

  T& GetHead() { return N(head_)->data; }
  const T& GetHead() const { return N(head_)->data; }
  T& GetTail() { return N(tail_)->data; }
  const T& GetTail() const { return N(tail_)->data; }

  T RemoveHead() {
    Node* n = N(head_);
    T v = n->data;
    Unlink(n);
    return v;
  }
  T RemoveTail() {
    Node* n = N(tail_);
    T v = n->data;
    Unlink(n);
    return v;
  }

  POSITION AddHead(A v) { return InsertBefore(head_, v); }
  POSITION AddTail(A v) { return InsertAfter(tail_, v); }
  // Appends (prepends) a copy of every element of `other`, in its order.
  void AddTail(const Self* other) {
    const ListOf* o = other;
    for (Node* n = o->head_; n; n = n->next) AddTail(n->data);
  }
  void AddHead(const Self* other) {
    const ListOf* o = other;
    for (Node* n = o->tail_; n; n = n->prev) AddHead(n->data);
  }
  void RemoveAll() {
    for (Node* n = head_; n;) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
  }

  POSITION GetHeadPosition() const { return head_; }
  POSITION GetTailPosition() const { return tail_; }
  // The element at pos; pos moves to the next (previous) one.
  T& GetNext(POSITION& pos) {
    Node* n = N(pos);
    pos = n->next;
    return n->data;
  }
  const T& GetNext(POSITION& pos) const {
    Node* n = N(pos);
    pos = n->next;
    return n->data;
  }
  T& GetPrev(POSITION& pos) {
    Node* n = N(pos);
    pos = n->prev;
    return n->data;
  }
  const T& GetPrev(POSITION& pos) const {
    Node* n = N(pos);
    pos = n->prev;
    return n->data;
  }
  T& GetAt(POSITION pos) { return N(pos)->data; }
  const T& GetAt(POSITION pos) const { return N(pos)->data; }
  void SetAt(POSITION pos, A v) { N(pos)->data = v; }
  void RemoveAt(POSITION pos) { Unlink(N(pos)); }

  // A null position inserts at the head (InsertBefore) or tail (InsertAfter).
  POSITION InsertBefore(POSITION pos, A v) {
    Node* at = static_cast<Node*>(pos);
    Node* n = new Node{nullptr, nullptr, T(v)};
    if (!at) {
      n->next = head_;
      if (head_) head_->prev = n;
      head_ = n;
      if (!tail_) tail_ = n;
    } else {
      n->next = at;
      n->prev = at->prev;
      if (at->prev) at->prev->next = n; else head_ = n;
      at->prev = n;
    }
    ++count_;
    return n;
  }
  POSITION InsertAfter(POSITION pos, A v) {
    Node* at = static_cast<Node*>(pos);
    Node* n = new Node{nullptr, nullptr, T(v)};
    if (!at) {
      n->prev = tail_;
      if (tail_) tail_->next = n;
      tail_ = n;
      if (!head_) head_ = n;
    } else {
      n->prev = at;
      n->next = at->next;
      if (at->next) at->next->prev = n; else tail_ = n;
      at->next = n;
    }
    ++count_;
    return n;
  }

  // The first element equal to v after startAfter (null: from the head).
  POSITION Find(A v, POSITION startAfter = nullptr) const {
    Node* n = startAfter ? N(startAfter)->next : head_;
    for (; n; n = n->next)
      if (n->data == v) return n;
    return nullptr;
  }
  // The position of the index-th element (0-based), null when out of range.
  POSITION FindIndex(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index-- > 0) n = n->next;
    return n;
  }

 private:
  void Unlink(Node* n) {
    if (n->prev) n->prev->next = n->next; else head_ = n->next;
    if (n->next) n->next->prev = n->prev; else tail_ = n->prev;
    delete n;
    --count_;
  }
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
};

}  // namespace orl::core

class CObList : public CObject, public orl::core::ListOf<CObject*, CObject*, CObList> {
  ORL_DECLARE_DYNAMIC(CObList)
};

class CPtrList : public CObject, public orl::core::ListOf<void*, void*, CPtrList> {
  ORL_DECLARE_DYNAMIC(CPtrList)
};

class CStringList : public CObject, public orl::core::ListOf<CString, const CString&, CStringList> {
  ORL_DECLARE_DYNAMIC(CStringList)
 public:
  POSITION AddHead(const char* s) { return ListOf::AddHead(CString(s)); }
  POSITION AddTail(const char* s) { return ListOf::AddTail(CString(s)); }
  using ListOf::AddHead;
  using ListOf::AddTail;
  POSITION Find(const char* s, POSITION startAfter = nullptr) const {
    return ListOf::Find(CString(s), startAfter);
  }
  using ListOf::Find;
};

// A growable array of strings, indexed from 0. An index outside the array
// reads as an empty string, and writing there changes nothing (SetAtGrow
// and SetSize grow it); InsertAt past the end appends.
class CStringArray : public CObject {
  ORL_DECLARE_DYNAMIC(CStringArray)
 public:
  int GetSize() const { return static_cast<int>(items_.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return items_.empty(); }
  void SetSize(int size, int growBy = -1);
  const CString& GetAt(int i) const { return Valid(i) ? items_[static_cast<std::size_t>(i)] : Empty(); }
  CString& ElementAt(int i) { return Valid(i) ? items_[static_cast<std::size_t>(i)] : Scratch(); }
  void SetAt(int i, const CString& s) {
    if (Valid(i)) items_[static_cast<std::size_t>(i)] = s;
  }
  void SetAt(int i, const char* s) { SetAt(i, CString(s)); }
  void SetAtGrow(int i, const CString& s);
  int Add(const CString& s) {
    items_.push_back(s);
    return GetUpperBound();
  }
  int Add(const char* s) { return Add(CString(s)); }
  void InsertAt(int i, const CString& s, int count = 1);
  void RemoveAt(int i, int count = 1);
  void RemoveAll() { items_.clear(); }
  int Append(const CStringArray& other);
  void Copy(const CStringArray& other) { items_ = other.items_; }
  void FreeExtra() { items_.shrink_to_fit(); }
  CString& operator[](int i) { return ElementAt(i); }
  const CString& operator[](int i) const { return GetAt(i); }

 private:
  bool Valid(int i) const { return i >= 0 && i < GetSize(); }
  static const CString& Empty();
  static CString& Scratch();
  std::vector<CString> items_;
};
