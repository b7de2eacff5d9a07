// Small helpers for the ZI file tests: whole-file bytes, little-endian
// peeks and a ZI file builder that lays records out at will.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "fontfiles/zi_file.h"

namespace zitest {

using Bytes = std::vector<uint8_t>;

// Whole-file bytes, through the shared test helpers.
inline Bytes slurp(const std::string& p) { return orl::test::read_bytes(p); }
inline void spit(const std::string& p, const Bytes& b) { orl::test::write_bytes(p, b); }

inline uint32_t le32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint16_t le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
inline void put_le32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void put_le16(Bytes& b, size_t at, uint16_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); }

inline const char* const kTags[8] = {"FDBL", "FOHD", "SCAL", "FINF", "FORT", "FOGL", "ZKDR", "ZKDT"};

// The records of a little-endian ZI file, by tag.
inline std::map<std::string, Bytes> records_of(const Bytes& file) {
  std::map<std::string, Bytes> r;
  for (int i = 0; i < 8; ++i) {
    uint32_t off = le32(file, 20 + 12 * i), len = le32(file, 24 + 12 * i);
    r[kTags[i]] = Bytes(file.begin() + off, file.begin() + off + len);
  }
  return r;
}

// Writes a little-endian ZI file with the records in the given order
// (missing tags absent), `gap` bytes of dead space before ZKDT.
inline Bytes build_file(const std::map<std::string, Bytes>& recs, const std::vector<std::string>& order,
                        size_t gap = 0, const std::vector<std::string>& extra_tags = {}) {
  const size_t nentries = 8 + extra_tags.size();
  Bytes out(16 + 12 * nentries, 0);
  out[0] = 'Z'; out[1] = 'I'; out[2] = 1; out[3] = 1;
  put_le32(out, 12, uint32_t(12 * nentries));
  std::map<std::string, std::pair<uint32_t, uint32_t>> where;
  for (const std::string& t : order) {
    if (t == "ZKDT") out.resize(out.size() + gap, 0xEE);
    where[t] = {uint32_t(out.size()), uint32_t(recs.at(t).size())};
    out.insert(out.end(), recs.at(t).begin(), recs.at(t).end());
  }
  size_t p = 16;
  for (const std::string& t : extra_tags) {
    std::memcpy(out.data() + p, t.data(), 4);
    put_le32(out, p + 4, 16);
    put_le32(out, p + 8, 4);
    p += 12;
  }
  for (int i = 0; i < 8; ++i) {
    std::memcpy(out.data() + p, kTags[i], 4);
    auto it = where.find(kTags[i]);
    if (it != where.end()) {
      put_le32(out, p + 4, it->second.first);
      put_le32(out, p + 8, it->second.second);
    }
    p += 12;
  }
  put_le32(out, 8, where.at("ZKDT").first + where.at("ZKDT").second);
  return out;
}

// Opens or creates through the command-system entry; returns the status.
inline int zi_call(int function, ZiFile*& h, const std::string& path, int32_t size = 0) {
  int32_t fn = function, st = -1, sz = size;
  zi_file(fn, h, path.c_str(), sz, st);
  return st;
}

// A character with `contours` square-ish contours of 4 + code % 3 points,
// all four point codes, and one entry in every hint list when `hints`.
// Its metrics are already in the form decoding gives back (x minimum 0,
// scale 1), so an encode/decode round trip must return it unchanged.
inline ZiChar make_char(uint32_t code, int contours = 2, bool hints = true) {
  ZiChar c;
  zi_char_init(c);
  c.code = code;
  const int per = 4 + int(code % 3);
  const int n = contours * per;
  zi_contours_grow(c.contours, uint32_t(contours));
  zi_points_grow(c.points, uint32_t(n));
  float ymin = 1e9f, ymax = -1e9f, xmax = 0;
  for (int k = 0; k < contours; ++k) {
    c.contours.last[k] = (k + 1) * per - 1;
    c.contours.orientation[k] = int16_t(k == 0 ? 1 : -1);
    c.contours.nesting[k] = int16_t(k);
    c.contours.reserved[k] = int16_t(7 * k);
    for (int j = 0; j < per; ++j) {
      const int i = k * per + j;
      c.points.code[i] = int16_t(j == 0 ? 12 : 13 + (j + int(code)) % 3);
      c.points.x[i] = float((i * 37 + int(code) * 11) % 900);
      c.points.y[i] = float((i * 53 + int(code) * 7) % 700) - 200;
      ymin = std::min(ymin, c.points.y[i]);
      ymax = std::max(ymax, c.points.y[i]);
      xmax = std::max(xmax, c.points.x[i]);
    }
  }
  c.points.x[1] = 0;  // the smallest x is 0: nothing to shift
  c.contours.count = contours;
  c.points.count = n;
  c.point_count = n;
  c.advance = 1000 + float(code % 50);
  c.lsb = 20;
  c.xmin = 0;
  c.xmax = xmax;
  c.ymin = ymin;
  c.ymax = ymax;
  c.extent = c.xmax - c.xmin;
  c.rsb = c.advance - c.lsb - c.extent;
  c.scale = 1;
  if (hints) {
    c.hints = zi_hints_new();
    for (int k = 1; k <= kZiHintKinds; ++k) {
      int16_t e[4] = {int16_t(k % n), int16_t((k + 1) % n), int16_t(0xFFFF), int16_t(k % 4)};
      zi_hint_append((*c.hints)[k - 1], e);
    }
  }
  return c;
}

inline void expect_same_char(const ZiChar& a, const ZiChar& b) {
  EXPECT_EQ(a.code, b.code);
  EXPECT_EQ(a.point_count, b.point_count);
  EXPECT_EQ(a.advance, b.advance);
  EXPECT_EQ(a.lsb, b.lsb);
  EXPECT_EQ(a.extent, b.extent);
  EXPECT_EQ(a.rsb, b.rsb);
  EXPECT_EQ(a.xmin, b.xmin);
  EXPECT_EQ(a.xmax, b.xmax);
  EXPECT_EQ(a.ymin, b.ymin);
  EXPECT_EQ(a.ymax, b.ymax);
  ASSERT_EQ(a.contours.count, b.contours.count);
  for (int i = 0; i < a.contours.count; ++i) {
    EXPECT_EQ(a.contours.last[i], b.contours.last[i]);
    EXPECT_EQ(a.contours.orientation[i], b.contours.orientation[i]);
    EXPECT_EQ(a.contours.nesting[i], b.contours.nesting[i]);
    EXPECT_EQ(a.contours.reserved[i], b.contours.reserved[i]);
  }
  ASSERT_EQ(a.points.count, b.points.count);
  for (int i = 0; i < a.points.count; ++i) {
    EXPECT_EQ(a.points.code[i], b.points.code[i]) << i;
    EXPECT_EQ(a.points.x[i], b.points.x[i]) << i;
    EXPECT_EQ(a.points.y[i], b.points.y[i]) << i;
  }
  ASSERT_EQ(bool(a.hints), bool(b.hints));
  if (!a.hints) return;
  for (int k = 0; k < kZiHintKinds; ++k) {
    const ZiHintList &x = (*a.hints)[k], &y = (*b.hints)[k];
    EXPECT_EQ(x.kind, y.kind);
    ASSERT_EQ(x.count, y.count) << "kind " << k + 1;
    for (int i = 0; i < x.count * x.entry_size / 2; ++i) EXPECT_EQ(x.entries[i], y.entries[i]);
  }
}

}  // namespace zitest
