// Fuzzes the vertical-forms reader: a 'mort' table (or a font's), parsed
// and its pairs collected.
#include <cstdint>

#include "import/sfnt/fuzz/sfnt_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SfntFile* f = nullptr;
  SfntTable* t = nullptr;
  if (open_sfnt_memory(&f, {data, size}) != kTtReadError && find_sfnt_table(f, sfnt_tag("mort"), &t))
    sfnt_fuzz::exercise_mort(t->data, t->length);
  else
    sfnt_fuzz::exercise_mort(data, static_cast<std::uint32_t>(size));
  free_sfnt_file(&f);
  return 0;
}
