// POSITION walks over CObList, CPtrList and CStringList.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/lists.h"

namespace {

std::vector<std::string> Forward(const CStringList& l) {
  std::vector<std::string> out;
  for (POSITION p = l.GetHeadPosition(); p;) out.push_back(l.GetNext(p).GetString());
  return out;
}
std::vector<std::string> Backward(const CStringList& l) {
  std::vector<std::string> out;
  for (POSITION p = l.GetTailPosition(); p;) out.push_back(l.GetPrev(p).GetString());
  return out;
}
using V = std::vector<std::string>;

TEST(Lists, EditsKeepBothDirectionsConsistent) {
  CStringList l;
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(l.GetHeadPosition(), nullptr);  // empty: no position at all
  POSITION b = l.AddTail("b");
  l.AddHead("a");
  POSITION d = l.AddTail("d");
  l.InsertBefore(d, CString("c"));   // between b and d
  l.InsertAfter(d, CString("e"));    // new tail
  l.InsertBefore(nullptr, CString("0"));  // null: at the head
  EXPECT_EQ(Forward(l), (V{"0", "a", "b", "c", "d", "e"}));
  EXPECT_EQ(Backward(l), (V{"e", "d", "c", "b", "a", "0"}));
  EXPECT_EQ(l.GetCount(), 6);
  l.RemoveAt(b);  // positions of other elements survive
  l.SetAt(d, CString("D"));
  EXPECT_EQ(l.RemoveHead(), CString("0"));
  EXPECT_EQ(l.RemoveTail(), CString("e"));
  EXPECT_EQ(Forward(l), (V{"a", "c", "D"}));
  EXPECT_EQ(Backward(l), (V{"D", "c", "a"}));
  EXPECT_EQ(l.GetHead(), CString("a"));
  EXPECT_EQ(l.GetTail(), CString("D"));
  l.RemoveAll();
  EXPECT_EQ(l.GetCount(), 0);
  EXPECT_EQ(l.GetTailPosition(), nullptr);
  l.AddTail("again");  // usable after RemoveAll
  EXPECT_EQ(Forward(l), (V{"again"}));
}

TEST(Lists, FindAndFindIndex) {
  CStringList l;
  for (const char* s : {"x", "y", "x", "z"}) l.AddTail(s);
  POSITION first = l.Find("x");
  ASSERT_NE(first, nullptr);
  POSITION second = l.Find("x", first);  // searches after the given position
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(second, l.FindIndex(2));
  EXPECT_EQ(l.Find("x", second), nullptr);
  EXPECT_EQ(l.Find("X"), nullptr);  // case-sensitive
  EXPECT_EQ(l.FindIndex(-1), nullptr);
  EXPECT_EQ(l.FindIndex(4), nullptr);
  EXPECT_EQ(l.GetAt(l.FindIndex(3)), CString("z"));
}

TEST(Lists, RemovingWhileWalking) {
  CPtrList l;
  int v[6];
  for (int& x : v) l.AddTail(&x);
  for (POSITION p = l.GetHeadPosition(); p;) {
    POSITION here = p;
    void* item = l.GetNext(p);
    if ((static_cast<int*>(item) - v) % 2 == 0) l.RemoveAt(here);
  }
  std::vector<void*> left;
  for (POSITION p = l.GetHeadPosition(); p;) left.push_back(l.GetNext(p));
  EXPECT_EQ(left, (std::vector<void*>{&v[1], &v[3], &v[5]}));
}

TEST(Lists, ObjectListsHoldWithoutOwning) {
  struct Item : CObject {
    explicit Item(int* c) : count(c) {}
    ~Item() override { ++*count; }
    int* count;
  };
  int destroyed = 0;
  Item a(&destroyed), b(&destroyed);
  {
    CObList l, other;
    l.AddTail(&a);
    other.AddTail(&b);
    other.AddTail(&a);
    l.AddTail(&other);  // appends a copy of other's elements
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.Find(&a, l.GetHeadPosition()), l.FindIndex(2));
    EXPECT_TRUE(l.IsKindOf(RUNTIME_CLASS(CObList)));
  }
  EXPECT_EQ(destroyed, 0);  // the lists never delete their objects
}

// The array a dialog hands its caller: grows, inserts, removes, copies,
// and treats indexes outside it safely.
TEST(StringArray, GrowsInsertsRemovesAndStaysInBounds) {
  CStringArray fonts;
  EXPECT_TRUE(fonts.IsEmpty());
  EXPECT_EQ(fonts.Add("a.be"), 0);
  EXPECT_EQ(fonts.Add(CString("c.be")), 1);
  fonts.InsertAt(1, "b.be");
  fonts.InsertAt(99, "z.be");  // past the end: appended
  ASSERT_EQ(fonts.GetSize(), 4);
  const char* want[] = {"a.be", "b.be", "c.be", "z.be"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(fonts[i].GetString(), want[i]);
  fonts.RemoveAt(1, 2);
  EXPECT_EQ(fonts.GetSize(), 2);
  EXPECT_STREQ(fonts.GetAt(1).GetString(), "z.be");
  fonts.RemoveAt(5);  // nothing there: nothing removed
  EXPECT_EQ(fonts.GetUpperBound(), 1);

  // Outside: reads are empty, writes go nowhere, SetAtGrow grows.
  EXPECT_TRUE(fonts.GetAt(7).IsEmpty());
  EXPECT_TRUE(fonts.GetAt(-1).IsEmpty());
  fonts.SetAt(7, "lost");
  fonts[9] = "lost too";
  EXPECT_EQ(fonts.GetSize(), 2);
  EXPECT_TRUE(fonts[9].IsEmpty());
  fonts.SetAtGrow(4, "e.be");
  EXPECT_EQ(fonts.GetSize(), 5);
  EXPECT_TRUE(fonts[3].IsEmpty());
  EXPECT_STREQ(fonts[4].GetString(), "e.be");

  CStringArray copy;
  copy.Copy(fonts);
  EXPECT_EQ(copy.Append(fonts), 5);
  EXPECT_EQ(copy.GetSize(), 10);
  copy.SetSize(1);
  EXPECT_STREQ(copy[0].GetString(), "a.be");
  copy.RemoveAll();
  EXPECT_EQ(copy.GetCount(), 0);
}

}  // namespace
