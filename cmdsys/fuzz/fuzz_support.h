// Shared pieces of the command system's fuzz targets: a private working
// folder (also the configuration root, so the registry store lands there)
// and whole-file writes, and the reader of a target's input bytes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orl::cmdsys::fuzz {

// A target's input read in order: bytes, then zeros once it is used up, and
// little-endian 16-bit words made of two of them.
struct ByteInput {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::int16_t word() { return static_cast<std::int16_t>(byte() | (byte() << 8)); }
};

// The folder, made once per process from the given mkdtemp template.
inline const std::string& work_dir(const char* name) {
  static std::string dir = [name] {
    std::string t = std::string("/tmp/") + name + "_XXXXXX";
    const char* d = mkdtemp(t.data());
    std::string s = d != nullptr ? d : "/tmp";
    setenv("ORL_CONFIG_ROOT", s.c_str(), 1);
    return s;
  }();
  return dir;
}

inline void write(const std::string& path, const std::string& data) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
}

// The text split at lines "%%" into at most n parts (the last takes the rest).
inline std::vector<std::string> split_parts(const std::string& text, int n) {
  std::vector<std::string> part(static_cast<std::size_t>(n));
  int k = 0;
  std::size_t start = 0;
  while (k < n - 1) {
    std::size_t sep = text.find("\n%%\n", start);
    if (sep == std::string::npos) break;
    part[static_cast<std::size_t>(k++)] = text.substr(start, sep + 1 - start);
    start = sep + 4;
  }
  part[static_cast<std::size_t>(k)] = text.substr(start);
  return part;
}

}  // namespace orl::cmdsys::fuzz
