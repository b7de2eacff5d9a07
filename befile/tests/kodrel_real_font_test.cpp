// Whole real fonts written through Kodrel and through the record layer's own
// C++ access, then read both ways, byte-swapped and read by an independent
// reader.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "befile/tests/kodrel_support.h"
#include "fontfiles/record_font.h"
#include "fontfiles/tests/test_support.h"
#include "outside/contourcheck/tests/real_fonts.h"

namespace {

using kodrel::test::Font;
using kodrel::test::Points;
using orl::test::read_bytes;
using orl::test::ScratchDir;
using orl::test::write_bytes;

constexpr int kFontValues[8] = {700, 0, 500, 200, 1200, 80, 0, 0};  // word 60 set per font

Points points_of(const contourcheck::test::Glyph& g) {
  Points p;
  for (size_t k = 0; k < g.points.kinds.size(); ++k) p.add(g.points.kinds[k], g.points.x[k], g.points.y[k]);
  return p;
}

// The file as little- or big-endian words, the text words as stored.
std::vector<std::int16_t> file_words(const std::string& path, bool big = false) {
  auto b = read_bytes(path);
  std::vector<std::int16_t> w(b.size() / 2);
  for (size_t k = 0; k < w.size(); ++k)
    w[k] = static_cast<std::int16_t>(big && (k < 3 || k > 49) ? (b[2 * k] << 8) | b[2 * k + 1]
                                                              : b[2 * k] | (b[2 * k + 1] << 8));
  return w;
}

struct Parsed {
  std::vector<std::int16_t> header;
  std::map<int, std::pair<int, int>> index;  // number -> (block, word)
  std::map<int, std::vector<std::int16_t>> records;
};

Parsed parse(const std::vector<std::int16_t>& w) {
  Parsed p;
  const long h = static_cast<std::uint16_t>(w.at(0));
  p.header.assign(w.begin(), w.begin() + 72);
  for (long e = 72; e + 2 < h; e += 3) {
    int n = orl::rws::actual_number(w.at(e));
    p.index[n] = {w.at(e + 1), w.at(e + 2)};
    long start = (w.at(e + 1) - 1) * 2048L + w.at(e + 2) - 1;
    long len = w.at(start) * 2048L + w.at(start + 1);
    p.records[n].assign(w.begin() + start, w.begin() + start + len);
  }
  return p;
}

std::vector<std::int16_t> swapped(std::vector<unsigned char>* b) {
  for (std::size_t w = 0; 2 * w + 1 < b->size(); ++w)
    if (w < 3 || w > 49) std::swap((*b)[2 * w], (*b)[2 * w + 1]);
  return {};
}

// Every character of a font read through Kodrel, by "next".
std::map<int, Points> read_all_kodrel(const std::string& path, int unit, char* mode_out = nullptr) {
  Font f(unit);
  std::map<int, Points> out;
  if (f.open(path) != 0) return out;
  if (mode_out) *mode_out = f.mode;
  int n = -1;
  Points p;
  int st;
  while ((st = f.read(&n, &p, true)) == 0) out[n] = p;
  EXPECT_EQ(st, 18);
  return out;
}

std::map<int, Points> read_all_record_font(const std::string& path) {
  orl::rws::RecordFont f(45, 300000);
  std::map<int, Points> out;
  if (f.open(path, true) != 0) return out;
  int n = -1;
  orl::rws::Character c;
  while (f.be("next ", &n, c, true) == 0) {
    Points p;
    for (int k = 0; k < c.size(); ++k) p.add(c.codes[k], c.x[k], c.y[k]);
    out[n] = p;
  }
  f.close();
  return out;
}

class KodrelRealFont : public testing::TestWithParam<const char*> {};

TEST_P(KodrelRealFont, BothWritersMakeTheSameFontAndReadEachOthers) {
  const char* name = GetParam();
  const auto glyphs = contourcheck::test::load_dump(contourcheck::test::font_dump(name));
  ASSERT_FALSE(glyphs.empty());
  const int body = contourcheck::test::body_size(name);
  ScratchDir dir;
  const std::string kpath = dir.file("kodrel.be"), rpath = dir.file("record.be");
  char kodrel_mode = 0;
  {
    Font f(41);
    ASSERT_EQ(f.open(kpath), 0);
    f.init(name, body);
    for (const auto& g : glyphs) ASSERT_EQ(f.write(g.number(), points_of(g)), 0) << g.name;
    kodrel_mode = f.mode;
    ASSERT_EQ(f.update(), 0);
  }
  {
    orl::rws::RecordFont f(42, 300000);
    ASSERT_EQ(f.create(rpath, name, "be"), 0);
    for (int k = 0; k < 8; ++k) f.header()[59 + k] = static_cast<std::int16_t>(kFontValues[k]);
    f.header()[60] = static_cast<std::int16_t>(body);
    for (const auto& g : glyphs) {
      orl::rws::Character c;
      c.header[orl::rws::kSlotNumber] = static_cast<float>(g.number());
      for (size_t k = 0; k < g.points.kinds.size(); ++k) c.add(g.points.kinds[k], g.points.x[k], g.points.y[k]);
      int n = g.number();
      ASSERT_EQ(f.be("write", &n, c, true), 0) << g.name;
    }
    EXPECT_EQ(f.mode(), kodrel_mode);
    ASSERT_EQ(f.save(), 0);
    ASSERT_EQ(f.close(), 0);
  }
  // DejaVu Sans passes the whole-file buffer, the Latin Modern fonts fit it.
  EXPECT_EQ(kodrel_mode, std::string(name) == "DejaVuSans" ? 'b' : 's');

  const Parsed k = parse(file_words(kpath)), r = parse(file_words(rpath));
  EXPECT_EQ(k.index, r.index);
  EXPECT_EQ(k.index.size(), glyphs.size());
  EXPECT_TRUE(k.records == r.records);
  // The headers differ only in the words their builders set differently:
  // the name field (3..9), word 48, the format code's case (49) and the dates.
  const std::set<int> may_differ = {3, 4, 5, 6, 7, 8, 9, 48, 49, 50, 51, 52, 53, 54, 55};
  for (int w = 0; w < 72; ++w)
    if (!may_differ.count(w)) EXPECT_EQ(k.header[w], r.header[w]) << "header word " << w;
  for (int w = 50; w <= 55; ++w) EXPECT_EQ(k.header[w], 0) << "Kodrel writes no dates";
  long words = 0;
  for (const auto& [n, rec] : k.records) words += static_cast<long>(rec.size());
  if (std::string(name) == "DejaVuSans") EXPECT_GT(words, 800000);

  // Each reads the other's font alike, and both give the dump's points: the
  // plain BE coding stores whole units from the fractional minimum and reads
  // them back from its truncated (x) or rounded (y) stored form, so a
  // fractional coordinate comes back within 1.5 units in x and 1 in y.
  const auto kk = read_all_kodrel(kpath, 43), kr = read_all_kodrel(rpath, 44);
  const auto rk = read_all_record_font(kpath);
  ASSERT_EQ(kk.size(), glyphs.size());
  EXPECT_TRUE(kk == kr);
  EXPECT_TRUE(kk == rk);
  for (const auto& g : glyphs) {
    const Points& p = kk.at(g.number());
    ASSERT_EQ(p.kinds, g.points.kinds) << g.name;
    for (int i = 0; i < p.size(); ++i) {
      ASSERT_LE(std::fabs(p.x[i] - g.points.x[i]), 1.5f) << g.name << " point " << i + 1;
      ASSERT_LE(std::fabs(p.y[i] - g.points.y[i]), 1.0f) << g.name << " point " << i + 1;
    }
  }

  // A byte-swapped copy reads the same and is saved back big-endian.
  const std::string spath = dir.file("swapped.be");
  auto bytes = read_bytes(kpath);
  swapped(&bytes);
  write_bytes(spath, bytes);
  char smode = 0;
  EXPECT_TRUE(read_all_kodrel(spath, 46, &smode) == kk);
  EXPECT_EQ(smode, kodrel_mode == 's' ? 'S' : 'B');
  {
    Font f(47);
    ASSERT_EQ(f.open(spath), 0);
    ASSERT_EQ(f.write(65000, kodrel::test::square(0, 0, 100)), 0);
    ASSERT_EQ(f.update(), 0);
  }
  const Parsed s = parse(file_words(spath, true));
  EXPECT_EQ(s.index.size(), glyphs.size() + 1);
  for (const auto& [n, rec] : k.records) EXPECT_EQ(s.records.at(n), rec) << n;

  // An independent reader of the format gets fontTools' points back.
  std::string out;
  EXPECT_TRUE(orl::test::run_capture(
      {"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/be_reader.py", kpath, contourcheck::test::font_dump(name)},
      &out))
      << out;
  EXPECT_EQ(out, "ok " + std::to_string(glyphs.size()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Fonts, KodrelRealFont, testing::Values("lmr10", "DejaVuSans"));

}  // namespace
