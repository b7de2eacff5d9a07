// Fuzzes the SFNT container (opened from memory, and its damage told in
// words) and every table reader on the tables it finds.
#include <cstdint>
#include <cstdio>

#include "import/sfnt/fuzz/sfnt_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SfntFile* f = nullptr;
  (void)sfnt_damage({data, size});
  open_sfnt_memory(&f, {data, size});
  if (f) sfnt_fuzz::exercise_font(f, 64);
  free_sfnt_file(&f);
  return 0;
}
