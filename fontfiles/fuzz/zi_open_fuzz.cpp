// Opens arbitrary bytes as a ZI file, read-only in file and memory mode,
// reads and decodes every character, then opens a copy for update (layout
// check, compaction, reorganisation) and reads it again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fontfiles/zi_file.h"

namespace {

std::string scratch_path() {
  static const std::string p = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                               "/zi_open_fuzz_" + std::to_string(::getpid()) + ".zi";
  return p;
}

void read_all(const std::string& path, int function, int32_t size) {
  ZiFile* f = nullptr;
  int32_t fn = function, st = 0;
  zi_file(fn, f, path.c_str(), size, st);
  if (f == nullptr) return;
  uint32_t code = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    if (zi_char_access(2, *f, f->chr, code) == zi_status::char_not_found) break;
  }
  code = 0xFFFFFFFDu;
  ZiCharEntry e;
  while (zi_prev_char(*f, code, e) == 0) {}
  if (function == 1) {
    // Writing into what was opened: append a small character, rewrite the
    // first one, delete one, save.
    ZiChar c;
    zi_char_init(c);
    zi_points_grow(c.points, 3);
    zi_contours_grow(c.contours, 1);
    c.points.count = 3;
    c.contours.count = 1;
    c.contours.last[0] = 2;
    for (int i = 0; i < 3; ++i) { c.points.code[i] = int16_t(12 + i); c.points.x[i] = float(10 * i); c.points.y[i] = float(5 * i); }
    c.xmax = 20;
    c.ymax = 10;
    c.advance = 30;
    uint32_t app = 0;
    zi_char_access(5, *f, c, app);
    uint32_t first = 0;
    if (zi_next_char(*f, first, e) == 0) {
      zi_char_access(3, *f, c, first);
      zi_char_access(6, *f, c, first);
    }
    zi_char_free(c);
    fn = 3;
    zi_file(fn, f, path.c_str(), size, st);
  }
  fn = 6;
  zi_file(fn, f, path.c_str(), size, st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scratch_path();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  read_all(path, 4, 0);
  read_all(path, 4, 1 << 16);
  read_all(path, 1, (size & 1) ? 1 << 16 : 0);
  read_all(path, 4, 0);
  std::remove(path.c_str());
  std::remove((path + "_REO").c_str());
  return 0;
}
