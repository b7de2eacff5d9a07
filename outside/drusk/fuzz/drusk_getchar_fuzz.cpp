// Drusk over damaged SC fonts: a small valid SC font is written once; each
// input overwrites bytes of a copy of it (positions and values from the
// input, so that headers, index entries, directories and point areas are
// hit), then the copy is opened and every indexed character read. Nothing
// may crash, hang or read outside a block.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "memory/haspin/haspin.h"
#include "outside/drusk/drusk.h"

namespace {

std::string Base() {
  static std::string path;
  if (!path.empty()) return path;
  path = "/tmp/drusk_fuzz_base_" + std::to_string(getpid()) + ".sc";
  std::vector<drusk::Glyph> glyphs;
  for (int n = 60; n < 70; ++n) {
    drusk::Glyph g;
    g.number = n;
    g.lsb = 10, g.rsb = 20, g.advance = 300;
    g.contours.push_back({{10, 0}, {200, 0}, {200, 300}, {10, 300}});
    g.contours.push_back({{50, 50}, {100, 50}, {n, 100}});
    glyphs.push_back(g);
  }
  drusk::WriteSCFont(path, "FUZZ", 1000, glyphs, 70);
  std::atexit([] { std::remove(path.c_str()); });
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ifstream in(Base(), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return 0;
  for (std::size_t i = 0; i + 3 <= size; i += 3) {
    const std::size_t at = (data[i] | (data[i + 1] << 8)) % bytes.size();
    bytes[at] = static_cast<char>(data[i + 2]);
  }
  if (size % 7 == 3) bytes.resize(bytes.size() * (data[0] % 16) / 16);  // truncated
  const std::string path = "/tmp/drusk_fuzz_" + std::to_string(getpid()) + ".sc";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  BrennoFileAccessParam acc;
  acc.m_nFileKind = 3;
  std::strncpy(acc.m_szFilePath, path.c_str(), sizeof acc.m_szFilePath - 1);
  acc.m_nUnit = 18;
  acc.m_nFlag = 4;
  if (!acc.AllocIOBuffer()) return 0;
  std::uint8_t header[drusk::kHeaderBytes] = {};
  if (Drusk_OpenFont(&acc, header) == 0) {
    HGLOBAL index = nullptr;
    Drusk_GetRecIndex(&acc, header, &index);
    if (index != nullptr) {
      const auto* e = static_cast<const std::uint16_t*>(GlobalLock(index));
      const std::size_t n = GlobalSize(index) / 6;
      std::vector<int> numbers;
      for (std::size_t k = 0; k < n && k < 64; ++k) numbers.push_back(e[3 * k]);
      GlobalUnlock(index);
      FreeHandle(&index);
      for (int number : numbers) {
        SCCharData sc;
        Drusk_GetChar(&acc, number, &sc);
      }
    }
    Drusk_CloseFont(&acc);
  }
  std::remove(path.c_str());
  return 0;
}
