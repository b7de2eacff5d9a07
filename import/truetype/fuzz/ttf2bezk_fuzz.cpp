// Fuzzes the TrueType import: the input is written as a font file and
// imported into a BE and a ZK font (no layout table) in a scratch folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "import/truetype/ttf2bezk.h"

namespace {
std::string scratch() {
  static std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / ("ttf2bezk_fuzz_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string font = scratch() + "/in.ttf";
  if (std::FILE* f = std::fopen(font.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  for (const char* fmt : {"be", "zk"}) {
    std::string target = scratch() + "/out." + fmt;
    std::filesystem::remove(target);
    char format[3] = {fmt[0], fmt[1], 0};
    ttf2bezk(font.c_str(), target.c_str(), "", "", "", 1000, format, nullptr);
  }
  return 0;
}
