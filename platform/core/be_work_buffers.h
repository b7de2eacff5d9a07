// The seven work blocks of one open BE font: movable, zero-filled global-
// memory blocks, each kept locked while the font is in use.
//
//   font buffer        int16  300000 words  header and index (whole file in mode s)
//   character header   float     100        RwsCharHeader slots
//   contour directory  int16    6000 words
//   point data         int16  300000 words  the point area as stored
//   point kinds        int16   30000        (point capacity)
//   x, y               float   30000 each   (the same capacity)
//
// allocate_be_work_buffers allocates all seven in this order or none: on any
// failure every block made so far is freed, every pointer is null and every
// capacity 0. release_be_work_buffers frees each block whose pointer is set
// (the handle is found again from the address), then clears pointers and
// capacities; addresses that are no block are only cleared.
#pragma once

#include <cstdint>

struct BeWorkBuffers {
  std::int16_t* font = nullptr;
  int font_capacity = 0;
  float* char_header = nullptr;
  int char_header_capacity = 0;
  std::int16_t* directory = nullptr;
  int directory_capacity = 0;
  std::int16_t* point_data = nullptr;
  int point_data_capacity = 0;
  std::int16_t* kinds = nullptr;
  float* x = nullptr;
  float* y = nullptr;
  int point_capacity = 0;
};

namespace orl::be_buffers {

constexpr int kFontWords = 300000;
constexpr int kHeaderSlots = 100;
constexpr int kDirectoryWords = 6000;
constexpr int kPointDataWords = 300000;
constexpr int kPoints = 30000;

}  // namespace orl::be_buffers

bool allocate_be_work_buffers(BeWorkBuffers* b);
void release_be_work_buffers(BeWorkBuffers* b);

// Frees one locked block by its address; false when the address is no block.
bool free_locked_block(const void* p);
