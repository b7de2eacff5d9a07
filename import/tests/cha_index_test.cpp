// The layout index of the imports gives for every value what ChaLookup
// gives: the same count, values and order, the same result code, on the
// standard layouts and on a small table with repeated, missing and
// negative values and a key in two columns.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "import/cha_index.h"

namespace {

struct Answer {
  std::int16_t status = 0, count = 0;
  std::vector<std::string> values;  // texts, or numbers written out
};

Answer ask(bool indexed, const ChaKeyIndex& index, ChaTable t, int key, int dst, const void* value,
           std::int16_t limit) {
  Answer a;
  union {
    char* text[8];
    std::int16_t s[8];
    std::int32_t l[8];
  } out{};
  a.status = indexed ? index.lookup(dst, value, &a.count, &out, limit) : ChaLookup(t, key, dst, value, &a.count, &out, limit);
  const int type = dst == 0 ? 2 : ChaGetKeyType(t, dst);
  for (int i = 0; i < a.count; ++i)
    a.values.push_back(type == 0 ? std::string(out.text[i]) : std::to_string(type == 1 ? out.s[i] : out.l[i]));
  return a;
}

// Every value the key column holds (and a few it does not), against every
// destination column and INDEX, with limits 1, 2 and 8.
void expect_same_answers(ChaTable t, const char* key_name, const std::vector<std::string>& extra_texts) {
  const int key = ChaGetKeyId(t, key_name);
  ASSERT_GT(key, 0) << key_name;
  const ChaKeyIndex index(t, key);
  const int type = ChaGetKeyType(t, key);
  std::vector<int> dsts = {0};
  for (int c = 0; c < ChaGetNoOfKeys(t); ++c) dsts.push_back(t.pChaColomn[c].key);
  auto compare = [&](const void* value, const std::string& shown) {
    for (int dst : dsts)
      for (std::int16_t limit : {1, 2, 8}) {
        const Answer want = ask(false, index, t, key, dst, value, limit);
        const Answer got = ask(true, index, t, key, dst, value, limit);
        EXPECT_EQ(got.status, want.status) << key_name << " " << shown << " -> " << dst << " limit " << limit;
        EXPECT_EQ(got.values, want.values) << key_name << " " << shown << " -> " << dst << " limit " << limit;
      }
  };
  const std::int32_t rows = ChaGetNoOfEntries(t);
  for (std::int32_t r = 0; r < rows; ++r) {
    for (int c = 0; c < ChaGetNoOfKeys(t); ++c) {
      const ChaColumn& col = t.pChaColomn[c];
      if (col.key != key) continue;
      if (type == 0) {
        const char* s = static_cast<char**>(col.values)[r];
        compare(s != nullptr ? s : "", s != nullptr ? s : "(null)");
      } else if (type == 1) {
        const std::int16_t v = static_cast<std::int16_t*>(col.values)[r];
        compare(&v, std::to_string(v));
      } else {
        const std::int32_t v = static_cast<std::int32_t*>(col.values)[r];
        compare(&v, std::to_string(v));
      }
    }
  }
  for (const std::string& s : extra_texts) {
    if (type == 0) {
      compare(s.c_str(), s);
    } else {
      const std::int32_t v = std::stoi(s);
      const std::int16_t v16 = static_cast<std::int16_t>(v);
      compare(type == 1 ? static_cast<const void*>(&v16) : &v, s);
    }
  }
}

TEST(ChaKeyIndex, AnswersAsChaLookupOnTheStandardLayouts) {
  for (const char* file : {"brennootf.cha", "glimret.cha"}) {
    ChaTable t;
    ChaInit(&t);
    ASSERT_EQ(ChaRead((std::string(ORL_SOURCE_DIR) + "/pipeline/data/" + file).c_str(), &t), 0) << file;
    SCOPED_TRACE(file);
    expect_same_answers(t, "PSName", {"", "no such glyph", "A "});
    expect_same_answers(t, "UNINum", {"-1", "0", "1114111"});
    expect_same_answers(t, "ANNum", {"-1", "0", "32767"});
    ChaFree(&t);
  }
}

TEST(ChaKeyIndex, RepeatedMissingAndTwoColumnKeys) {
  orl::test::ScratchDir dir;
  const std::string path = dir.file("small.cha");
  // Repeated names and code points, rows without a number or a name, a
  // negative number, and PSNum in two columns (indexed by neither: the
  // lookups go to ChaLookup itself).
  orl::test::write_bytes(path, [] {
    const std::string text =
        "Version 002.000\nStarttable\n"
        "BrennoNum;PSName;UNINum;PSNum;PSNum;KernClass\n"
        "10;A;65;65;1;k1\n"
        "-1;A;65;66;2;\n"
        "12;B;;67;3;k1\n"
        "13;;66;-1;4;k2\n"
        "14;A;65;68;5;k1\n"
        "-1;C;-5;69;6;\n"
        "Endtable\n";
    return std::vector<unsigned char>(text.begin(), text.end());
  }());
  ChaTable t;
  ChaInit(&t);
  ASSERT_EQ(ChaRead(path.c_str(), &t), 0);
  expect_same_answers(t, "PSName", {"D", ""});
  expect_same_answers(t, "UNINum", {"-1", "-5", "67"});
  expect_same_answers(t, "PSNum", {"-1", "7"});
  expect_same_answers(t, "KernClass", {"k3"});
  ChaFree(&t);
}

}  // namespace
