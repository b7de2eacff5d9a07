// Reads arbitrary bytes as a VTM file and as a character layout table,
// writes the VTM items back into the same text and makes the feature-file
// fragments from it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fontfiles/cha_table.h"
#include "fontfiles/vtm2feat.h"
#include "fontfiles/vtm_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Memory-backed when possible: every rewrite is synced to disk.
  static const std::string dir = std::string(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") +
                                 "/vtm_text_fuzz_" + std::to_string(::getpid());
  static const struct Cleanup {
    ~Cleanup() { std::error_code ec; std::filesystem::remove_all(dir, ec); }
  } cleanup;
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/in.vtm";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  ChaTable t;
  ChaInit(&t);
  if (ChaRead(path.c_str(), &t) == 0) {
    int16_t count = 0;
    const char* found[4];
    ChaLookup(t, 4, 4, "A", &count, found, 4);
    ChaGetMaxValue(t, 1);
  }
  ChaFree(&t);

  FontInfoTable info;
  vtm_read(path.c_str(), 0, info);
  vtm_write(info, 1, path.c_str());
  zi_info_free(info);
  vtm2feat(path.c_str(), dir.c_str());
  return 0;
}
