/*
 * Pins down the string class by small worked cases: clamped substrings, searches, comparisons,
 * in-place edits, formatting, direct buffer access and loading from a string table. The edit tests
 * run as chains on one object, so an expected value often depends on the calls before it and their
 * order matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/cstring.h"
#include "platform/core/resources.h"

namespace {

TEST(CString, SubstringsClampLikeTheClassLibrary) {
  const CString s("Orlisk.prf");
  struct Case {
    CString got;
    const char* want;
  };
  // Out-of-range arguments are clamped: Mid(-3, 2) starts at 0 and gives "Or", while Mid(6, 99)
  // takes the four characters that remain.
  const Case cases[] = {
      {s.Left(6), "Orlisk"},     {s.Left(99), "Orlisk.prf"}, {s.Left(-1), ""},
      {s.Mid(7), "prf"},         {s.Mid(99), ""},            {s.Mid(-3, 2), "Or"},
      {s.Mid(6, 99), ".prf"},    {s.Mid(2, 0), ""},          {s.Right(3), "prf"},
      {s.Right(99), "Orlisk.prf"}, {s.Right(0), ""},
      {s.SpanIncluding("Orl"), "Orl"}, {s.SpanExcluding("."), "Orlisk"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got, c.want);
  EXPECT_EQ(s.GetLength(), 10);
  EXPECT_EQ(s[0], 'O');
  EXPECT_EQ(s[std::size_t{99}], '\0');
}

TEST(CString, FindAndCompare) {
  const CString s("a.b.c");
  EXPECT_EQ(s.Find('.'), 1);
  EXPECT_EQ(s.Find('.', 2), 3);
  EXPECT_EQ(s.Find('x'), -1);
  EXPECT_EQ(s.Find("b.c"), 2);
  // An empty pattern matches at the start position, even at 5, the end of the text.
  EXPECT_EQ(s.Find("", 5), 5);
  EXPECT_EQ(s.Find('.', 99), -1);
  EXPECT_EQ(s.ReverseFind('.'), 3);
  EXPECT_EQ(s.FindOneOf("cb"), 2);

  EXPECT_TRUE(CString("abc") == "abc");
  EXPECT_TRUE("abc" == CString("abc"));
  EXPECT_TRUE(CString("abc") != CString("abd"));
  EXPECT_TRUE(CString("abc") < "abd");
  EXPECT_TRUE(CString("b") > CString("a"));
  EXPECT_EQ(CString("Hello").CompareNoCase("hELLO"), 0);
  // Holds only with case folded, since as raw bytes 'a' (97) sorts after 'B' (66).
  EXPECT_LT(CString("a").CompareNoCase("B"), 0);
  EXPECT_EQ(std::strcmp(static_cast<LPCTSTR>(CString("x") + "y" + 'z'), "xyz"), 0);
}

TEST(CString, TrimCaseAndEdits) {
  CString s(" \t value \r\n");
  EXPECT_STREQ(s.TrimLeft(), "value \r\n");
  EXPECT_STREQ(s.TrimRight(), "value");
  CString z("000120");
  EXPECT_STREQ(z.TrimLeft('0'), "120");
  CString d("..x;;");
  EXPECT_STREQ(d.TrimRight(";.").TrimLeft("."), "x");
  CString up("Ab1z");
  EXPECT_STREQ(up.MakeUpper(), "AB1Z");
  EXPECT_STREQ(up.MakeLower(), "ab1z");
  CString r("a,b,,c");
  EXPECT_EQ(r.Replace(",", ";"), 3);
  EXPECT_STREQ(r, "a;b;;c");
  EXPECT_EQ(r.Replace("", "x"), 0);
  EXPECT_EQ(r.Remove(';'), 3);
  EXPECT_STREQ(r, "abc");
  // Insert and Delete return the new length: "abc" becomes "aXYbc" (5), then "Ybc" (3).
  EXPECT_EQ(r.Insert(1, "XY"), 5);
  EXPECT_EQ(r.Delete(0, 2), 3);
  EXPECT_STREQ(r, "Ybc");
}

TEST(CString, FormatAndBuffers) {
  CString s;
  // 1.005 has no exact binary form and is stored slightly below, so two decimals give 1.00.
  s.Format("%s=%5d|%-3s|%.2f", "count", 42, "a", 1.005);
  EXPECT_STREQ(s, "count=   42|a  |1.00");
  std::string big(5000, 'q');
  s.Format("%s!", big.c_str());  // longer than any fixed buffer
  EXPECT_EQ(s.GetLength(), 5001);
  s.AppendFormat("%d", 7);
  EXPECT_EQ(s.Right(2), "!7");

  CString b("ab");
  char* p = b.GetBuffer(16);
  std::strcpy(p, "written");
  // The text was written behind the object's back; without a length, ReleaseBuffer measures up to
  // the terminator.
  b.ReleaseBuffer();
  EXPECT_STREQ(b, "written");
  EXPECT_EQ(b.GetLength(), 7);
  p = b.GetBuffer(0);
  p[3] = '\0';
  b.ReleaseBuffer(-1);
  EXPECT_STREQ(b, "wri");
  b.GetBufferSetLength(2);
  b.ReleaseBuffer(2);
  EXPECT_STREQ(b, "wr");
}

TEST(CString, LoadsStringResources) {
  orl::StringTableRegistration t("CStringTestLib", orl::ModuleKind::Library, {{500, "five hundred"}});
  CString s("old");
  EXPECT_TRUE(s.LoadString(500));
  EXPECT_STREQ(s, "five hundred");
  // A failed load empties the string, so the text loaded before it does not linger.
  EXPECT_FALSE(s.LoadString(501));
  EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
