// A set of Kodrel work buffers with one open font, for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "befile/kodrel.h"
#include "fontfiles/char_record.h"

namespace kodrel::test {

// Three parallel arrays with one entry per point. They grow together in add, so size can go by
// kinds alone.
struct Points {
  std::vector<std::int16_t> kinds;
  std::vector<float> x, y;
  int size() const { return static_cast<int>(kinds.size()); }
  void add(int k, float px, float py) {
    kinds.push_back(static_cast<std::int16_t>(k));
    x.push_back(px);
    y.push_back(py);
  }
  // The coordinates are compared exactly, with no tolerance.
  bool operator==(const Points&) const = default;
};

struct Font {
  std::int16_t* buf = nullptr;
  float* hdr = nullptr;
  std::int16_t* dir = nullptr;
  std::int16_t* pts = nullptr;
  std::int16_t* kinds = nullptr;
  float *x = nullptr, *y = nullptr;
  int buf_cap = 0, hdr_cap = 0, dir_cap = 0, pts_cap = 0, point_cap = 0;
  // Passed by address to the library calls and kept here between them, so a read or write goes on
  // with the mode that the last call left.
  char mode = ' ';
  int unit;

  explicit Font(int u) : unit(u) { alloc(); }
  ~Font() { release(); }
  void alloc() { BEAllocMemory(&buf, &buf_cap, &hdr, &hdr_cap, &dir, &dir_cap, &pts, &pts_cap, &kinds, &x, &y, &point_cap); }
  void release() {
    BEReleaseMemory(&buf, &buf_cap, &hdr, &hdr_cap, &dir, &dir_cap, &pts, &pts_cap, &kinds, &x, &y, &point_cap);
  }
  int open(const std::string& path) {
    // Starts at -1, so a call that leaves the status alone cannot pass for a success.
    int st = -1;
    mode = ' ';
    OpenBEFont(path.c_str(), &buf, &buf_cap, &mode, &unit, &st);
    return st;
  }
  int update(const std::string& path = "") {
    int st = 0;
    UpdateBEFont(path.c_str(), &buf, &buf_cap, &mode, &unit, &st);
    return st;
  }
  // Reads a character by number ("read") or the next one; fills p.
  int read(int* number, Points* p, bool next = false) {
    int st = -1, n = -1;
    (next ? ReadNextBEChar : ReadBEChar)(number, &n, kinds, x, y, point_cap, &mode, &unit, &st, buf, buf_cap, hdr,
                                         dir, dir_cap, pts, pts_cap);
    // A null p is allowed when only the status or last_count matters. A count of -1 copies nothing
    // and leaves p empty.
    if (p != nullptr) {
      *p = Points{};
      for (int i = 0; i < n; ++i) p->add(kinds[i], x[i], y[i]);
    }
    last_count = n;
    return st;
  }
  // Writes the points under the number, with the directory built from them.
  int write(int number, const Points& p, float advance = 0) {
    for (int i = 0; i < p.size(); ++i) {
      kinds[i] = p.kinds[i];
      x[i] = p.x[i];
      y[i] = p.y[i];
    }
    int n = p.size(), st = 0, cap = dir_cap;
    // Must come before WriteBEChar, which takes the finished directory. The capacity goes in as a
    // copy, so dir_cap keeps its value.
    pack_contour_directory(kinds, x, y, &n, dir, &cap, &st);
    // Clears what an earlier read left in the header before the advance is set.
    for (int s = 0; s < 17; ++s) hdr[s] = 0;
    hdr[8] = advance;
    int num = number;
    WriteBEChar(&num, &n, kinds, x, y, &mode, &unit, &st, buf, buf_cap, hdr, dir, dir_cap, pts, pts_cap);
    return st;
  }
  void init(const char* name, int body = 1000) { InitFontHeader(buf, name, 700, body, 500, 200, 1200, 80, 0, 0); }
  int last_count = -1;
};

// A closed square contour of side s at (x0, y0), points 12, 13, 13, 13, 13.
inline Points square(float x0, float y0, float s) {
  // The first corner is repeated to close the contour: side 100 at (0, 0) gives (0, 0), (0, 100),
  // (100, 100), (100, 0), (0, 0).
  Points p;
  p.add(12, x0, y0);
  p.add(13, x0, y0 + s);
  p.add(13, x0 + s, y0 + s);
  p.add(13, x0 + s, y0);
  p.add(13, x0, y0);
  return p;
}

}  // namespace kodrel::test
