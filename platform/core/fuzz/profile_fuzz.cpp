// Random profile files through every reader: the section list, each
// section's lines, single keys and numbers, and a section rewritten and
// read back. Every answer stays inside its buffer and ends with its 0s.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/profile.h"

namespace {

const std::string& Path() {
  static const std::string p = "/tmp/orl_profile_fuzz_" + std::to_string(::getpid()) + ".ini";
  return p;
}

// The strings of a 0-separated list that ends with a second 0.
template <class F>
void EachListed(const char* list, DWORD n, F f) {
  for (DWORD at = 0; at < n && list[at];) {
    std::string item(list + at);
    f(item);
    at += static_cast<DWORD>(item.size()) + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(Path().c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const char* file = Path().c_str();
  char names[512], lines[512], value[64];
  const DWORD n = GetPrivateProfileSectionNames(names, sizeof names, file);
  if (n >= sizeof names - 1 && n != 0) std::abort();  // room for the two final 0s
  EachListed(names, n, [&](const std::string& section) {
    DWORD m = GetPrivateProfileSection(section.c_str(), lines, sizeof lines, file);
    if (m > sizeof lines - 2) std::abort();
    EachListed(lines, m, [&](const std::string& line) {
      const std::string key = line.substr(0, line.find('='));
      GetPrivateProfileString(section.c_str(), key.c_str(), "", value, sizeof value, file);
      if (std::memchr(value, 0, sizeof value) == nullptr) std::abort();
      GetPrivateProfileInt(section.c_str(), key.c_str(), 0, file);
    });
    // Rewrite the section with one line and read it back.
    if (WritePrivateProfileSection(section.c_str(), "k=v\0", file) &&
        GetPrivateProfileString(section.c_str(), "k", "", value, sizeof value, file) != 1)
      std::abort();
  });
  std::remove(Path().c_str());
  return 0;
}
