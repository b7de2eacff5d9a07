// Fuzz target: the input is a BE font file. A copy is opened through Kodrel,
// every character is read with ReadNextBEChar and again by number, one
// character is written, the font is updated and the buffers released; then
// the same once more with the font left open at the release.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "befile/kodrel.h"
#include "fontfiles/char_record.h"

namespace {

constexpr int kMaxWalk = 400;

struct Buffers {
  std::int16_t *buf = nullptr, *dir = nullptr, *pts = nullptr, *kinds = nullptr;
  float *hdr = nullptr, *x = nullptr, *y = nullptr;
  int bc = 0, hc = 0, dc = 0, pc = 0, nc = 0;
  Buffers() { BEAllocMemory(&buf, &bc, &hdr, &hc, &dir, &dc, &pts, &pc, &kinds, &x, &y, &nc); }
  ~Buffers() { BEReleaseMemory(&buf, &bc, &hdr, &hc, &dir, &dc, &pts, &pc, &kinds, &x, &y, &nc); }
};

void run(const std::string& path, bool update) {
  Buffers b;
  if (b.buf == nullptr) return;
  char mode = ' ';
  int unit = 61, st = 0;
  OpenBEFont(path.c_str(), &b.buf, &b.bc, &mode, &unit, &st);
  if (st != 0) return;
  std::vector<int> numbers;
  int n = -1, count = 0;
  for (int k = 0; k < kMaxWalk; ++k) {
    ReadNextBEChar(&n, &count, b.kinds, b.x, b.y, b.nc, &mode, &unit, &st, b.buf, b.bc, b.hdr, b.dir, b.dc, b.pts,
                   b.pc);
    if (st == 18) break;
    if (st == 0) numbers.push_back(n);
    if (st != 0 && (n < 0 || n > 65534)) break;
  }
  for (int num : numbers) {
    int m = num;
    ReadBEChar(&m, &count, b.kinds, b.x, b.y, b.nc, &mode, &unit, &st, b.buf, b.bc, b.hdr, b.dir, b.dc, b.pts, b.pc);
  }
  // One square, written under a number taken from the file when there is one.
  const float xs[] = {0, 0, 100, 100, 0}, ys[] = {0, 100, 100, 0, 0};
  const std::int16_t ks[] = {12, 13, 13, 13, 13};
  for (int i = 0; i < 5; ++i) {
    b.kinds[i] = ks[i];
    b.x[i] = xs[i];
    b.y[i] = ys[i];
  }
  int five = 5, cap = b.dc;
  pack_contour_directory(b.kinds, b.x, b.y, &five, b.dir, &cap, &st);
  int w = numbers.empty() ? 65 : numbers.front();
  WriteBEChar(&w, &five, b.kinds, b.x, b.y, &mode, &unit, &st, b.buf, b.bc, b.hdr, b.dir, b.dc, b.pts, b.pc);
  if (update) {
    st = 0;
    UpdateBEFont(path.c_str(), &b.buf, &b.bc, &mode, &unit, &st);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/orl_kodrel_fuzz_" + std::to_string(::getpid()) + ".be";
  for (bool update : {true, false}) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    run(path, update);
  }
  std::remove(path.c_str());
  return 0;
}
