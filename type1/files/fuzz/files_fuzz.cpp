// Arbitrary bytes as a font program image through the PFB scan and as a
// VTM file through the metrics reader and the name defaults.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "type1/files/metrics.h"
#include "type1/files/pfb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = std::string(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") +
                                 "/type1_files_fuzz_" + std::to_string(::getpid());
  static const struct Cleanup {
    ~Cleanup() { std::error_code ec; std::filesystem::remove_all(dir, ec); }
  } cleanup;
  std::filesystem::create_directories(dir);
  PfbSegments s;
  if (pfb_scan(data, size, s) == 0 && (s.text_end > s.zeros || s.zeros > s.end || s.end > size)) __builtin_trap();
  write_pfb(dir + "/out.pfb", data, size);
  const std::string vtm = dir + "/in.vtm";
  if (std::FILE* f = std::fopen(vtm.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    FontMetricsRecord r;
    if (read_vtm_metrics(vtm, r) == 0) t1_default_names(r, vtm);
  }
  return 0;
}
