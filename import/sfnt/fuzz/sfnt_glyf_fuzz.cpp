// Fuzzes the glyph outline reader: a font's glyf/loca when the input is a
// font, else the input split into a long-format loca (its first byte says
// how many glyphs) and a glyf table; every glyph is decoded.
#include <cstdint>

#include "import/sfnt/fuzz/sfnt_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SfntFile* f = nullptr;
  SfntTable *glyf = nullptr, *loca = nullptr, *head = nullptr;
  open_sfnt_memory(&f, {data, size});
  if (f && find_sfnt_table(f, sfnt_tag("glyf"), &glyf) && find_sfnt_table(f, sfnt_tag("loca"), &loca) &&
      find_sfnt_table(f, sfnt_tag("head"), &head)) {
    std::int16_t format = head->length >= 52 ? static_cast<std::int16_t>((head->data[50] << 8) | head->data[51]) : 0;
    sfnt_fuzz::exercise_glyphs({glyf->data, glyf->length}, {loca->data, loca->length}, format, 1 << 16);
  } else if (size > 1) {
    std::size_t n = data[0] % 16 + 1, loca_bytes = 4 * (n + 1);
    if (size > 1 + loca_bytes)
      sfnt_fuzz::exercise_glyphs({data + 1 + loca_bytes, size - 1 - loca_bytes}, {data + 1, loca_bytes}, 1, 16);
  }
  free_sfnt_file(&f);
  return 0;
}
