/*
 * Runs a caller's step over the characters of a BE font, optionally writing the results to a
 * second font. run_font_pass holds two sets of work buffers: characters are read into the source
 * set, changed there by the step and written from there, while the target set supplies only the
 * font and point-data blocks. Once the buffers are requested, each way out goes through one
 * release path. Messages leave through the progress callback, and a format taken from the caller's
 * table is checked before it is used.
 */
#include "outlinedlls/common/font_pass.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "befile/kodrel.h"

namespace orl::outlinedlls {

namespace {

void alloc(BeWorkBuffers* b) {
  BEAllocMemory(&b->font, &b->font_capacity, &b->char_header, &b->char_header_capacity, &b->directory,
                &b->directory_capacity, &b->point_data, &b->point_data_capacity, &b->kinds, &b->x, &b->y,
                &b->point_capacity);
}

void release(BeWorkBuffers* b) {
  BEReleaseMemory(&b->font, &b->font_capacity, &b->char_header, &b->char_header_capacity, &b->directory,
                  &b->directory_capacity, &b->point_data, &b->point_data_capacity, &b->kinds, &b->x, &b->y,
                  &b->point_capacity);
}

// Judged from the first block and the point capacity, as alloc passes on no status of its own.
bool allocated(const BeWorkBuffers& b) { return b.font != nullptr && b.point_capacity > 0; }

// The table entry becomes snprintf's format with a single int behind it, so another conversion
// would read an argument that was never passed.
void write_failed(const FontPass& pass, int status) {
  const char* entry = pass.messages != nullptr ? pass.messages[1] : nullptr;
  if (entry == nullptr || !one_int_format(entry)) entry = "Error writing character: %d";
  char text[1024];
  std::snprintf(text, sizeof text, entry, status);
  if (pass.progress != nullptr) pass.progress(0, text);
}

}  // namespace

void report(ProgressFn progress, const char* format, ...) {
  if (progress == nullptr) return;
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  progress(0, text);
}

// The d must follow the percent sign directly, so "%5d" and "%ld" are refused. "100%% sure: %d"
// passes: the doubled sign is skipped as a pair and one conversion is counted. A trailing percent
// sign meets the terminating zero and is refused.
bool one_int_format(const char* format) {
  int conversions = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    if (p[1] != 'd') return false;
    ++conversions;
    ++p;
  }
  return conversions == 1;
}

int run_font_pass(const FontPass& pass, const std::function<void(PassCharacter&)>& step) {
  if (pass.source == nullptr || ::access(pass.source, F_OK) != 0) return 101;
  if (pass.write && pass.target == nullptr) return 102;
  BeWorkBuffers src, tgt;
  alloc(&src);
  if (pass.write) alloc(&tgt);
  auto finish = [&](int status) {
    release(&src);
    if (pass.write) release(&tgt);
    return status;
  };
  // A partly filled set also goes through finish, which gives back the blocks that were obtained.
  if (!allocated(src) || (pass.write && !allocated(tgt))) return finish(kNoBuffers);

  char src_mode = ' ', tgt_mode = ' ';
  int src_unit = kSourceUnit, tgt_unit = kTargetUnit, st = 0;
  OpenBEFont(pass.source, &src.font, &src.font_capacity, &src_mode, &src_unit, &st);
  if (st != 0) return finish(st);
  if (pass.write) {
    OpenBEFont(pass.target, &tgt.font, &tgt.font_capacity, &tgt_mode, &tgt_unit, &st);
    if (st != 0) return finish(st);
    // The source must already be open here, since its header words are copied into the new target
    // header.
    const std::int16_t* h = src.font;
    InitFontHeader(tgt.font, pass.name != nullptr ? pass.name : "", h[59], h[60], h[61], h[62], h[63], h[64], h[65],
                   h[66]);
  }

  int read_error = 0;
  // n carries the position between reads: each call starts from the last number and replaces it
  // with the one found.
  int n = -1;
  for (;;) {
    const int before = n;
    int count = 0;
    ReadNextBEChar(&n, &count, src.kinds, src.x, src.y, src.point_capacity, &src_mode, &src_unit, &st, src.font,
                   src.font_capacity, src.char_header, src.directory, src.directory_capacity, src.point_data,
                   src.point_data_capacity);
    // Status 18 marks the end of the font and is not kept as an error.
    if (st == 18) break;
    if (st != 0) {
      report(pass.progress, "Error reading character %d: %d", n, st);
      read_error = st;
      // Going on is possible only if n has grown; with n unchanged the next read would start from
      // the same place and the loop might not end.
      if (n <= before) break;  // the index gives no way on
      continue;
    }
    PassCharacter c{n, count, &src, src.font, pass.progress};
    step(c);
    if (!pass.write) continue;
    // The step may have changed the count, so the header slot is brought into line before writing.
    src.char_header[7] = static_cast<float>(c.count);
    // A copy is passed so that the write cannot disturb n, which steers the reading.
    int number = n, ws = 0;
    WriteBEChar(&number, &c.count, src.kinds, src.x, src.y, &tgt_mode, &tgt_unit, &ws, tgt.font, tgt.font_capacity,
                src.char_header, src.directory, src.directory_capacity, tgt.point_data, tgt.point_data_capacity);
    if (ws != 0) write_failed(pass, ws);
  }

  // Failed writes are only reported and do not reach the status; a failed save replaces an earlier
  // read error with 103.
  int status = read_error;
  if (pass.write) {
    int us = 0;
    UpdateBEFont(pass.target, &tgt.font, &tgt.font_capacity, &tgt_mode, &tgt_unit, &us);
    if (us != 0) status = 103;
    set_mac_file_type(pass.target, "BEFO", "QOVA");
  }
  return finish(status);
}

}  // namespace orl::outlinedlls

void set_mac_file_type(const char*, const char*, const char*) {}
