// Arbitrary bytes as an AFM and as a TFM file through the kerning reader,
// against a small fixed layout.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fontfiles/kern_reader.h"

// Each input overwrites one scratch file, which the reader then parses twice, as format 1 and as
// format 2; results and status are ignored, so only a crash or abort counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = std::string(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") +
                                 "/kern_reader_fuzz_" + std::to_string(::getpid());
  // Constructed after dir, so destroyed before it at exit, while the path is still valid.
  static const struct Cleanup {
    ~Cleanup() { std::error_code ec; std::filesystem::remove_all(dir, ec); }
  } cleanup;
  // Runs on the first call only, and also creates the directory the fopen below needs.
  static const std::string layout = [] {
    std::filesystem::create_directories(dir);
    const std::string p = dir + "/k.cha";
    std::ofstream(p) << "Version 002.000\nStarttable\nPSName;PSNum;UNINum\nA;65;65\nV;86;86\nT;84;84\nEndtable\n";
    return p;
  }();
  const std::string path = dir + "/in.afm";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  int32_t l[8], r[8], v[8], count, units;
  int status;
  // The 8 must match the length of l, r and v.
  afmtfmgetkern(layout.c_str(), "PSNum", 1, path.c_str(), l, r, v, 8, count, units, status);
  afmtfmgetkern(layout.c_str(), "UNINum", 2, path.c_str(), l, r, v, 8, count, units, status);
  return 0;
}
