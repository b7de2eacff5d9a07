// Fuzzes the character map reader: the input is a 'cmap' table (or a font,
// whose 'cmap' is then used), looked up both ways.
#include <cstdint>

#include "import/sfnt/fuzz/sfnt_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SfntFile* f = nullptr;
  SfntTable* t = nullptr;
  if (open_sfnt_memory(&f, {data, size}) != kTtReadError && find_sfnt_table(f, sfnt_tag("cmap"), &t))
    sfnt_fuzz::exercise_cmap(t->data, t->length);
  else
    sfnt_fuzz::exercise_cmap(data, static_cast<std::uint32_t>(size));
  free_sfnt_file(&f);
  return 0;
}
