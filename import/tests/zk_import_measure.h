// A font imported straight to ZK measured against the same font imported
// to BE at 15000 units an em: each ZK font, converted to BE as a user
// converts it (the font conversion ZK -> BE, at 15000), keeps every
// contour of the BE import's characters and lies within 2 units of their
// cubics, sampled both ways at 1000 units an em. The import itself is the
// caller's (TrueType, OpenType CFF or Type 1), run once to BE at 15000 and
// once to ZK at each body size asked for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "outline/bezk_convert.h"
#include "outline/tests/conv_test_support.h"

namespace zk_import {

constexpr int kUnits = 15000;          // units per em of the BE import and of the ZK -> BE conversion
constexpr double kMaxDeviation = 2.0;  // at 1000 units an em

struct Measured {
  int number = 0;
  double max = 0;  // both ways, at 1000 an em
  conv_test::Pt where{0, 0};
  bool contours_kept = true;
};

struct FontResult {
  int characters = 0, over = 0, lost = 0;
  Measured worst;
  std::vector<Measured> all;
};

// Imports the font into `out` in `format` ("be" or "zk") at `units` units an
// em; true when the import reports success.
using Importer = std::function<bool(const std::string& out, const char* format, int units)>;

// Every character of `converted` against the character of `source` of its
// number, both ways, at 1000 units an em.
inline FontResult compare(const std::vector<conv_test::Character>& source,
                          const std::vector<conv_test::Character>& converted) {
  using conv_test::Character;
  FontResult r;
  EXPECT_EQ(converted.size(), source.size()) << "every character converted";
  std::map<int, const Character*> by_number;
  for (const Character& c : converted) by_number[c.number()] = &c;
  std::vector<std::pair<const Character*, const Character*>> pairs;
  for (const Character& c : source) {
    auto it = by_number.find(c.number());
    EXPECT_NE(it, by_number.end()) << "character " << c.number() << " converted";
    if (it != by_number.end() && c.size() > 1) pairs.push_back({&c, it->second});
  }
  r.all.resize(pairs.size());
  const double scale = 1000.0 / kUnits;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < pairs.size();) {
      const auto a = conv_test::drawn(conv_test::be_polylines(*pairs[i].first, scale, 16, 4));
      const auto b = conv_test::drawn(conv_test::be_polylines(*pairs[i].second, scale, 16, 4));
      conv_test::Deviation d;
      conv_test::one_way(a, b, d);
      conv_test::one_way(b, a, d);
      r.all[i] = {pairs[i].first->number(), d.max, d.worst, a.size() == b.size()};
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  for (const Measured& m : r.all) {
    ++r.characters;
    r.over += m.max > kMaxDeviation;
    r.lost += !m.contours_kept;
    if (m.max > r.worst.max) r.worst = m;
  }
  return r;
}

// Imports to BE at kUnits and to ZK at each of `zk_units`, converts each ZK
// font to BE at kUnits, and measures every character of each conversion
// against the BE import both ways: one result for each ZK body size.
inline std::vector<FontResult> measure(const Importer& import, const orl::test::ScratchDir& dir,
                                       const std::vector<int>& zk_units) {
  const std::string be = dir.file("import.be");
  EXPECT_TRUE(import(be, "be", kUnits)) << "BE import";
  int st = 0;
  const std::vector<conv_test::Character> source = conv_test::read_font(be, &st);
  EXPECT_EQ(st, 0);
  std::vector<FontResult> out;
  for (int units : zk_units) {
    const std::string zk = dir.file("import" + std::to_string(units) + ".zk"),
                      back = dir.file("back" + std::to_string(units) + ".be");
    EXPECT_TRUE(import(zk, "zk", units)) << "ZK import at " << units;
    std::int32_t status = -1;
    EXPECT_EQ(orl::outline::convert_bezk_font({zk.c_str(), back.c_str(), "zk", "be", kUnits, 1, &status, nullptr}),
              0);
    const std::vector<conv_test::Character> converted = conv_test::read_font(back, &st);
    EXPECT_EQ(st, 0);
    out.push_back(compare(source, converted));
  }
  return out;
}

// Every character within kMaxDeviation, every contour kept; the count and
// the worst character printed.
inline void expect_within(const FontResult& r, const std::string& what) {
  for (const Measured& m : r.all) {
    EXPECT_LE(m.max, kMaxDeviation) << what << ": character " << m.number << " near (" << m.where.x << ", "
                                    << m.where.y << ")";
    EXPECT_TRUE(m.contours_kept) << what << ": character " << m.number << " keeps every contour";
  }
  std::printf("[ zk import ] %s: %d characters, %d over %.0f units, %d with a contour lost; worst %.3f (character %d)\n",
              what.c_str(), r.characters, r.over, kMaxDeviation, r.lost, r.worst.max, r.worst.number);
}

}  // namespace zk_import
