// Writes the two raster tables Glimret reads beside itself:
//   RasterColor.Tab  int32 count, then count COLORREF values (little-endian)
//   Raster.Tab       int16 n, 256 records of 12 bytes, n records of 14 bytes
// The colours: the 16 standard colours, a 6 × 6 × 6 cube, then greys. The
// grey-level record r holds 255 - r in its word 3 (record 0: 255, the
// colour itself), so raster index r lightens a colour by r / 255.
//
//   glimret_make_tables <folder>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void put16(std::vector<unsigned char>& v, int x) {
  v.push_back(static_cast<unsigned char>(x & 0xFF));
  v.push_back(static_cast<unsigned char>((x >> 8) & 0xFF));
}
void put32(std::vector<unsigned char>& v, std::uint32_t x) {
  put16(v, static_cast<int>(x & 0xFFFF));
  put16(v, static_cast<int>(x >> 16));
}
std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

bool write(const std::string& path, const std::vector<unsigned char>& data) {
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (std::fclose(f) != 0 || !ok) {
    std::remove(temp.c_str());
    return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<std::uint32_t> colors = {
      rgb(0, 0, 0),     rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0), rgb(0, 0, 128),   rgb(128, 0, 128),
      rgb(0, 128, 128), rgb(192, 192, 192), rgb(128, 128, 128), rgb(255, 0, 0), rgb(0, 255, 0),   rgb(255, 255, 0),
      rgb(0, 0, 255),   rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) colors.push_back(rgb(r * 51, g * 51, b * 51));
  while (colors.size() < 256) {
    const int v = static_cast<int>((colors.size() - 232) * 255 / 23);
    colors.push_back(rgb(v, v, v));
  }
  std::vector<unsigned char> ct;
  put32(ct, static_cast<std::uint32_t>(colors.size()));
  for (std::uint32_t c : colors) put32(ct, c);
  std::vector<unsigned char> rt;
  put16(rt, 0);  // no extra records
  for (int r = 0; r < 256; ++r) {
    for (int w = 0; w < 6; ++w) put16(rt, w == 3 ? (r == 0 ? 255 : 255 - r) : 0);
  }
  if (!write(dir + "/RasterColor.Tab", ct) || !write(dir + "/Raster.Tab", rt)) {
    std::fprintf(stderr, "cannot write the tables into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
