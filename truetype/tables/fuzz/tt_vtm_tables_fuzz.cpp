// Arbitrary bytes as a VTM text read through vtm_read, then every table
// builder over a fixed small glyph store; each table is read back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fontfiles/vtm_file.h"
#include "truetype/tables/fuzz/build_all.h"

using namespace orl::truetype;

// Feeds arbitrary bytes to the VTM reader through a scratch file and, when they are accepted,
// builds and reads back the tables of six fixed glyphs with the resulting font info. Only the
// info, slant, language and second key vary with the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = std::string(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") +
                                  "/tt_vtm_tables_fuzz_" + std::to_string(::getpid()) + ".vtm";
  // Constructed after path and so destroyed before it: the name is still valid when the file is
  // removed at exit.
  static const struct Cleanup {
    ~Cleanup() { std::remove(path.c_str()); }
  } cleanup;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  ZiFile zi;
  if (vtm_read(path.c_str(), 1, zi.info) != 0) return 0;
  // The slant follows the input size: 3 bytes give 111, which caret_slope turns into -11 degrees.
  zi.fohd.value_a = static_cast<std::int16_t>(size * 37);
  GlyphStore* store = nullptr;
  if (new_glyph_store(store, 6) == 0) {
    const int codes[6][3] = {{32, 32, 32}, {65, 65, 0x8140}, {97, 0xE9, 0x82A0}, {-1, 0x3042, 0x889F},
                             {202, 0xA0, 0xA4A1}, {-1, 0xF041, -1}};
    for (int k = 0; k < 6; ++k) {
      GlyphRecord& r = store->records[store->record_counter];
      r.record_number = store->record_counter++;
      r.mac_code = codes[k][0];
      r.unicode = codes[k][1];
      r.second_code = codes[k][2];
      // All six are numbered by update_glyph_data: g0, the space, gets 3, then g1, g2, g4, g3 and
      // g5 get 4 to 8 in code order.
      r.glyph_index = -1;
      r.source_char = static_cast<std::uint32_t>(k + 1);
      r.variant = k == 3 ? 5 : 0;
      r.advance_width = static_cast<std::uint16_t>(300 + 100 * k);
      r.x_max = static_cast<std::int16_t>(200 + 100 * k);
      r.y_max = 700;
      r.y_min = -200;
      r.ps_name = static_cast<char*>(std::calloc(8, 1));
      if (r.ps_name != nullptr) std::snprintf(r.ps_name, 8, "g%d", k);
    }
    static const char* const kLanguages[] = {"ENG", "JPN", "SYM", "CHT"};
    const char* language = kLanguages[size % 4];
    fuzz::build_all(store, zi, language, size % 3 == 0 ? kKeyPCSJNum : -1, 0, 0, 1);
  }
  free_glyph_store(store);
  return 0;
}
