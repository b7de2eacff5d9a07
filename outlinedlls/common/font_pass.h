// The pass over every character of a BE font that the outline libraries
// make: allocate Kodrel's buffers, open the source on unit 97 and, when
// writing, the target on unit 98 started empty by InitFontHeader (name and
// source header words 59..66); read every character in ascending number,
// let the library's step work on it in the source buffers and, when
// writing, write it to the target; update the target; release.
//
// Statuses: 0; 101 the source does not exist (nothing is created) or cannot
// be opened; 102 the target cannot be created; 104 the buffers cannot be
// allocated; 103 the target cannot be saved. A character that cannot be
// read (3, 17) is reported as "Error reading character %d: %d" and the pass
// goes on; the run then ends with that status. A failed write is reported
// through message-table entry 1 (a format with one %d; our "Error writing
// character: %d" when the table or entry is missing or is not such a
// format) and the pass goes on. A null progress callback is silent.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/be_work_buffers.h"

namespace orl::outlinedlls {

using ProgressFn = void (*)(int, const char*);

constexpr int kSourceUnit = 97;
constexpr int kTargetUnit = 98;
constexpr int kNoBuffers = 104;

struct FontPass {
  const char* source = nullptr;
  const char* target = nullptr;
  const char* name = nullptr;
  bool write = false;
  char** messages = nullptr;
  ProgressFn progress = nullptr;
};

// One character as read, in the source buffers: count points in
// buffers.kinds / x / y, its header slots and its contour directory. The
// step may change the points and count and must leave the directory
// packed for them.
struct PassCharacter {
  int number = 0;
  int count = 0;
  BeWorkBuffers* buffers = nullptr;
  const std::int16_t* source_header = nullptr;
  ProgressFn progress = nullptr;
};

int run_font_pass(const FontPass& pass, const std::function<void(PassCharacter&)>& step);

// printf-style report through the callback (nothing when it is null).
void report(ProgressFn progress, const char* format, ...) __attribute__((format(printf, 2, 3)));

// True when `format` is a text with exactly one conversion, %d.
bool one_int_format(const char* format);

}  // namespace orl::outlinedlls

// File type and creator of the target: the platform has none, so nothing.
void set_mac_file_type(const char* path, const char* type, const char* creator);
