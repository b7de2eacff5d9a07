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
  static const std::string p = "/tmp/zi_open_fuzz_" + std::to_string(::getpid()) + ".zi";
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
  read_all(path, 1, 0);
  read_all(path, 4, 0);
  std::remove(path.c_str());
  std::remove((path + "_REO").c_str());
  return 0;
}
