// Charstring bytes: number forms, scaled values, stem operators, hint
// replacement and the encryption, judged by decryption and by fontTools.
#include "cmdsys/type1_hints/charstring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stems/tests/program_output.h"

namespace orl::type1 {
namespace {

// Plain bytes of an encrypted run that began with `key`.
std::vector<int> decrypt(const std::uint8_t* b, const std::uint8_t* e, std::uint16_t key = kCharstringKey) {
  std::vector<int> out;
  for (; b < e; ++b) {
    out.push_back(*b ^ (key >> 8));
    key = static_cast<std::uint16_t>((*b + key) * 52845 + 22719);
  }
  return out;
}

template <typename F>
std::vector<int> plain_of(F write) {
  std::uint8_t buf[256];
  std::uint8_t* p = buf;
  cs_start_charstring();
  write(p);
  return decrypt(buf, p);
}

TEST(CharstringNumbers, EveryFormAtItsLimits) {
  struct Case {
    int v;
    std::vector<int> bytes;
  } cases[] = {
      {0, {139}},
      {-107, {32}},                           // one byte, lowest
      {107, {246}},                           // one byte, highest
      {108, {247, 0}},                        // two bytes, positive, lowest
      {1131, {250, 255}},                     // two bytes, positive, highest
      {-108, {251, 0}},                       // two bytes, negative
      {-1131, {254, 255}},
      {1132, {255, 0, 0, 4, 108}},            // five bytes from 1132 on
      {-1132, {255, 255, 255, 251, 148}},     // sign extension of a negative value
      {32767, {255, 0, 0, 127, 255}},
      {-32768, {255, 255, 255, 128, 0}},
  };
  for (const Case& c : cases) {
    auto got = plain_of([&](std::uint8_t*& p) { cs_put_number(static_cast<std::int16_t>(c.v), p); });
    EXPECT_EQ(got, c.bytes) << c.v;
  }
}

TEST(CharstringNumbers, ScaledValues) {
  // An exact multiple is divided, anything else written with div.
  EXPECT_EQ(plain_of([](std::uint8_t*& p) { cs_put_scaled(1500, p, 2); }), (std::vector<int>{249, 130}));
  EXPECT_EQ(plain_of([](std::uint8_t*& p) { cs_put_scaled(1501, p, 2); }),
            (std::vector<int>{255, 0, 0, 5, 221, 141, 12, 12}));
  EXPECT_EQ(plain_of([](std::uint8_t*& p) { cs_put_scaled(-7, p, 1); }), (std::vector<int>{132}));
  // A divisor of 0 would divide by zero: the value is written as it is.
  EXPECT_EQ(plain_of([](std::uint8_t*& p) { cs_put_scaled(5, p, 0); }), (std::vector<int>{144}));
}

struct Stems {
  std::vector<std::int16_t> e, w;
  CsStemList list() const { return {e, w}; }
};

TEST(CharstringStems, Stem3OnlyForEquallySpacedCentresAndEqualOuterWidths) {
  const Stems equal{{0, 200, 410}, {50, 60, 50}};     // centres 25, 230, 435
  const Stems off_by_one{{0, 200, 411}, {50, 60, 50}};
  const Stems two{{0, 200}, {50, 60}};
  const Stems outer_differ{{0, 200, 410}, {50, 60, 52}};
  auto h = [](const Stems& s) { return plain_of([&](std::uint8_t*& p) { cs_put_hstem_group(s.list(), p, 1); }); };
  auto v = [](const Stems& s) { return plain_of([&](std::uint8_t*& p) { cs_put_vstem_group(s.list(), p, 1); }); };
  EXPECT_EQ(h(equal), (std::vector<int>{139, 189, 247, 92, 199, 248, 46, 189, 12, 2}));
  EXPECT_EQ(v(equal), (std::vector<int>{139, 189, 247, 92, 199, 248, 46, 189, 12, 1}));
  EXPECT_EQ(h(off_by_one), (std::vector<int>{139, 189, 1, 247, 92, 199, 1, 248, 47, 189, 1}));
  EXPECT_EQ(v(two), (std::vector<int>{139, 189, 3, 247, 92, 199, 3}));
  EXPECT_EQ(h(outer_differ).back(), 1);  // per-stem hstem
  EXPECT_EQ(h(outer_differ).size(), 11u);
}

TEST(CharstringHints, ReplacementOnlyWhenASetChanges) {
  std::vector<HintPoint> pts(4, HintPoint{});
  pts[0].hset = 1;
  pts[0].vset = 1;
  pts[2].hset = 2;  // new horizontal set; the vertical set comes from a later record
  pts[3].vset = 3;
  std::vector<HintSetPair> sets;
  std::int16_t index = 0, h = 0, v = 0;
  std::uint8_t buf[64];
  std::uint8_t* p = buf;
  cs_start_charstring();
  cs_hint_replacement(pts.data(), &pts[0], sets, index, h, v, 4, p);
  EXPECT_EQ(decrypt(buf, p), (std::vector<int>{143, 10}));  // 4 callsubr
  EXPECT_EQ(index, 1);
  EXPECT_EQ(sets[0].h, 1);
  EXPECT_EQ(sets[0].v, 1);
  std::uint8_t* q = p;
  cs_hint_replacement(pts.data(), &pts[1], sets, index, h, v, 4, p);  // 0 and 0: nothing
  EXPECT_EQ(p, q);
  cs_hint_replacement(pts.data(), &pts[0], sets, index, h, v, 4, p);  // equal to the current sets
  EXPECT_EQ(p, q);
  cs_hint_replacement(pts.data(), &pts[2], sets, index, h, v, 4, p);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(sets[1].h, 2);
  EXPECT_EQ(sets[1].v, 3);  // first later record with a vertical set
  EXPECT_EQ(h, 2);
  EXPECT_EQ(v, 3);
}

std::string tool_output(const std::vector<std::string>& args) {
  std::string out;
  EXPECT_TRUE(orl::stems::test::program_output(args, out)) << args[1];
  return out;
}

std::string write_temp(const std::string& name, const std::uint8_t* b, const std::uint8_t* e) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b), e - b);
  return path;
}

TEST(CharstringOracle, FontToolsDecryptsAndDecompilesTheSameProgram) {
  std::uint8_t buf[512];
  std::uint8_t* p = buf;
  auto op = [&](std::initializer_list<int> bytes) {
    for (int b : bytes) *p++ = cs_encrypt_byte(static_cast<std::uint8_t>(b));
  };
  cs_start_charstring();
  op({0, 0, 0, 0});  // the leading bytes
  cs_put_number(40, p);
  cs_put_number(600, p);
  op({13});  // hsbw
  const Stems h3{{0, 200, 410}, {50, 60, 50}};
  cs_put_hstem_group(h3.list(), p, 1);
  const Stems v2{{-1132, 1132}, {108, -108}};
  cs_put_vstem_group(v2.list(), p, 1);
  cs_put_scaled(1501, p, 2);
  cs_put_scaled(-1131, p, 1);
  op({21});  // rmoveto
  op({14});  // endchar
  std::string path = write_temp("orl_t1_charstring.bin", buf, p);
  std::string got = tool_output({"/usr/bin/python3", T1_ORACLE, "charstring", path});
  std::filesystem::remove(path);
  EXPECT_EQ(got,
            "40\n600\nhsbw\n0\n50\n200\n60\n410\n50\nhstem3\n-1132\n108\nvstem\n1132\n-108\nvstem\n"
            "1501\n2\ndiv\n-1131\nrmoveto\nendchar\n");
}

TEST(CharstringOracle, EexecKeyDecryptsWithFontTools) {
  const std::uint8_t plain[] = {'d', 'u', 'p', ' ', 0, 255, 17, 128};
  std::uint8_t buf[16];
  std::uint8_t* p = buf;
  cs_start_eexec();
  for (std::uint8_t b : plain) *p++ = cs_encrypt_byte(b);
  std::string path = write_temp("orl_t1_eexec.bin", buf, p);
  std::string got = tool_output({"/usr/bin/python3", T1_ORACLE, "eexec", path});
  std::filesystem::remove(path);
  EXPECT_EQ(got, "6475702000ff1180\n");
  cs_start_charstring();  // leave the key as the charstring writers expect it
}

}  // namespace
}  // namespace orl::type1
