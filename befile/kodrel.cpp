/*
 * Opens, reads, writes and updates BE fonts that callers address by a unit number, leaving the
 * file format to the record layer. The caller owns the work buffers and passes them to each call;
 * what is kept here between calls is the stream and a small state for each unit. OpenBEFont fills
 * that state, reading and writing characters require it, and UpdateBEFont or BEReleaseMemory
 * clears it. The address of the font buffer ties a unit to its caller, so the same buffer has to
 * be used from the opening to the release.
 */
#include "befile/kodrel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fontfiles/be_codec.h"
#include "fontfiles/font_header.h"
#include "fontfiles/record_file.h"
#include "fontfiles/rws_status.h"
#include "platform/core/be_work_buffers.h"

// Kodrel's own table of open files by unit; the record layer built into this
// library works on it, never on the table the rest of the process shares.
std::FILE* rws_unit_files[100] = {};

namespace {

using namespace orl::rws;

// The first two are statuses of OpenBEFont, the third of UpdateBEFont; character calls report the
// record layer's codes instead.
constexpr int kOpenFailed = 101;
constexpr int kCreateFailed = 102;
constexpr int kUpdateFailed = 103;

// What Kodrel knows of each unit beyond the open stream.
struct UnitState {
  bool open = false;
  bool read_only = false;  // update access was denied
  bool written = false;    // a character was written since the open
  bool started = false;    // InitFontHeader started the font afresh
  // Not owned: compared by address only, to find the units that use a given buffer.
  const std::int16_t* buffer = nullptr;
};
// Indexed by the unit number itself, from 1, so entry 0 stays unused.
UnitState g_state[kMaxUnit + 1];

void use_own_table() { use_unit_table(rws_unit_files, false); }

bool valid_unit(const int* unit) { return unit != nullptr && *unit >= 1 && *unit <= kMaxUnit; }

// The record layer takes its arguments by address and the lengths of path and mode at the end. The
// operations used here are 1 to open for update, 2 to create, 3 to write the font back, 4 to open
// for reading and 5 to close.
int file_op(int op, int unit, const char* path, std::int16_t* buffer, int capacity, char* mode) {
  int st = 0;
  const int len = path != nullptr ? static_cast<int>(std::strlen(path)) : 0;
  rws_file(&op, &unit, path, buffer, &capacity, mode, &st, len, 1);
  return st;
}

// Closes without operation 3, so the font is not written back first. The scratch record serves as
// the buffer, which lets this work when the caller's own is not at hand. The state is cleared even
// if no stream was open.
void close_unit(int unit) {
  if (rws_unit_files[unit] != nullptr) {
    char m = ' ';
    std::int16_t scratch[kRecordWords];
    file_op(5, unit, nullptr, scratch, kRecordWords, &m);
  }
  g_state[unit] = UnitState{};
}

// The last position of `path` that ends a directory ('\', '/' or ':'), or npos.
std::size_t directory_end(const std::string& path) { return path.find_last_of("\\/:"); }

// The name of a new font: the file name without its extension, cut to 10
// characters and padded with blanks to 10.
std::string name_from_path(const std::string& path) {
  // For example "C:\fonts\mincho.be" gives "mincho" and four blanks. A path that ends in a
  // separator gives ten blanks.
  const std::size_t d = directory_end(path);
  std::string base = d == std::string::npos ? path : path.substr(d + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.resize(dot);
  if (base.size() > 10) base.resize(10);
  base.resize(10, ' ');
  return base;
}

// Body size, x-height and distance of an opened font get usable values.
void settle_font_values(std::int16_t* h) {
  // Only missing values are filled in. With h[60] at 0 and the others 0 too, the results are 1000,
  // 666 and 250, the same as a new font gets; with 600 they are 400 and 150.
  int body = 1000;
  if (h[60] <= 0)
    h[60] = 1000;
  else
    body = h[60];
  if (h[61] == 0) h[61] = static_cast<std::int16_t>(body * 2 / 3);
  if (h[62] == 0) h[62] = static_cast<std::int16_t>(body / 4);
}

// The position counts bytes, not words: byte 6 is the start of word 3. No terminator is written.
void set_text(std::int16_t* words, int byte, const char* text, std::size_t n) {
  std::memcpy(reinterpret_cast<char*>(words) + byte, text, n);
}

// Cuts the unit's file after the last record the header counts, so that a
// font started afresh keeps nothing of the old file behind its used space.
bool cut_at_end(int unit, const std::int16_t* h) {
  HeaderLayout l;
  std::FILE* f = rws_unit_files[unit];
  if (f == nullptr || !header_layout(h, &l)) return false;
  const long end_record = h[l.end];
  // The stream is flushed first, so that nothing still buffered is written behind the cut.
  if (end_record < 1 || std::fflush(f) != 0) return false;
  const off_t keep = static_cast<off_t>(end_record) * kRecordBytes;
  const long words = unit_file_words(unit);
  if (words < 0) return false;
  // The length comes in two-byte words. A file no longer than the used part is left alone, because
  // ftruncate would lengthen a shorter one.
  if (static_cast<off_t>(words) * 2 <= keep) return true;
  return ::ftruncate(::fileno(f), keep) == 0;
}

// The common path of reading and writing. The operation name is padded to five characters, the
// length passed to rwbbe. A read sets the count to 0 at once, so a failed one never leaves the
// count of the character before.
void character(const char* op, int* number, int* count, std::int16_t* kinds, float* x, float* y, int point_cap,
               char* mode, int* unit, int* status, std::int16_t* font, int font_cap, float* header,
               std::int16_t* dir, int dir_cap, std::int16_t* points, int points_cap) {
  use_own_table();
  *status = kOk;
  if (count != nullptr && std::strncmp(op, "write", 5) != 0) *count = 0;
  if (!valid_unit(unit) || !g_state[*unit].open || rws_unit_files[*unit] == nullptr) {
    *status = kReadError;
    return;
  }
  if (font == nullptr || header == nullptr || dir == nullptr || points == nullptr || kinds == nullptr ||
      x == nullptr || y == nullptr || mode == nullptr || number == nullptr) {
    *status = kNoRoom;
    return;
  }
  char format[2] = {'B', 'E'};
  rwbbe(op, unit, number, mode, format, nullptr, font, &font_cap, header, dir, &dir_cap, points, &points_cap, kinds,
        x, y, &point_cap, status, 5, 1, 2);
}

}  // namespace

extern "C" {

void BEAllocMemory(std::int16_t** font, int* font_cap, float** header, int* header_cap, std::int16_t** dir,
                   int* dir_cap, std::int16_t** points, int* points_cap, std::int16_t** kinds, float** x, float** y,
                   int* point_cap) {
  *font_cap = *header_cap = *dir_cap = *points_cap = *point_cap = 0;
  BeWorkBuffers b;
  allocate_be_work_buffers(&b);  // all seven or none
  *font = b.font;
  *header = b.char_header;
  *dir = b.directory;
  *points = b.point_data;
  *kinds = b.kinds;
  *x = b.x;
  *y = b.y;
  *font_cap = b.font_capacity;
  *header_cap = b.char_header_capacity;
  *dir_cap = b.directory_capacity;
  *points_cap = b.point_data_capacity;
  *point_cap = b.point_capacity;
}

// Closes each unit still open on this buffer before freeing it, so that no state keeps a pointer
// to released memory. A font not updated by then is closed without being written back.
void BEReleaseMemory(std::int16_t** font, int* font_cap, float** header, int* header_cap, std::int16_t** dir,
                     int* dir_cap, std::int16_t** points, int* points_cap, std::int16_t** kinds, float** x,
                     float** y, int* point_cap) {
  use_own_table();
  if (*font != nullptr)
    for (int u = 1; u <= kMaxUnit; ++u)
      if (g_state[u].open && g_state[u].buffer == *font) close_unit(u);
  BeWorkBuffers b;
  b.font = *font;
  b.char_header = *header;
  b.directory = *dir;
  b.point_data = *points;
  b.kinds = *kinds;
  b.x = *x;
  b.y = *y;
  release_be_work_buffers(&b);
  *font = nullptr;
  *header = nullptr;
  *dir = nullptr;
  *points = nullptr;
  *kinds = nullptr;
  *x = nullptr;
  *y = nullptr;
  *font_cap = *header_cap = *dir_cap = *points_cap = *point_cap = 0;
}

void OpenBEFont(const char* path, std::int16_t** font, int* font_cap, char* mode, int* unit, int* status) {
  use_own_table();
  if (path == nullptr || font == nullptr || *font == nullptr || font_cap == nullptr || *font_cap < kRecordWords ||
      !valid_unit(unit)) {
    *status = kOpenFailed;
    return;
  }
  const int u = *unit;
  // A unit that is still in use is given up first; its former font is not written back.
  if (g_state[u].open || rws_unit_files[u] != nullptr) close_unit(u);
  std::int16_t* h = *font;
  char m = ' ';
  int st = file_op(1, u, path, h, *font_cap, &m);
  bool read_only = false;
  // A file that can't be opened for update is tried again for reading only, and the unit remembers
  // it.
  if (st == kNoAccess) {
    m = ' ';
    st = file_op(4, u, path, h, *font_cap, &m);
    read_only = true;
  }
  if (st == kOk) {
    // A new font is made only when nothing exists at the path. A file that is there but is
    // reported missing ends in kOpenFailed, so it is not created over.
    settle_font_values(h);
  } else if (st == kMissing && ::access(path, F_OK) != 0) {
    m = ' ';
    if (file_op(2, u, path, h, *font_cap, &m) != kOk) {
      *status = kCreateFailed;
      return;
    }
    const std::string name = name_from_path(path);
    rws_init_header(h, name.data(), "be", 10, 2);
    std::fill(h + 50, h + 56, std::int16_t{0});
    h[60] = 1000;
    h[61] = 666;
    h[62] = 250;
    forget_index(h);
    m = 's';
  } else {
    *status = kOpenFailed;
    return;
  }
  // Reached only after success, so a failed opening leaves the unit closed and later calls on it
  // are refused.
  g_state[u] = UnitState{true, read_only, false, false, h};
  *mode = m;
  *status = kOk;
}

// Ends the use of the unit whether or not it succeeds, so more reading needs a new opening. The
// status is set only on failure; the caller has to clear it beforehand.
void UpdateBEFont(const char* path, std::int16_t** font, int* font_cap, char* mode, int* unit, int* status) {
  use_own_table();
  if (!valid_unit(unit)) {
    *status = kUpdateFailed;
    return;
  }
  const int u = *unit;
  const UnitState s = g_state[u];
  if (!s.open || rws_unit_files[u] == nullptr || font == nullptr || *font == nullptr || font_cap == nullptr ||
      mode == nullptr) {
    close_unit(u);
    *status = kUpdateFailed;
    return;
  }
  bool failed = false;
  if (s.read_only) {
    // Nothing can be saved to a read-only file, which is a failure only if a character was
    // written.
    failed = s.written;
  } else {
    failed = file_op(3, u, nullptr, *font, *font_cap, mode) != kOk;
    // The cut follows the writing back, when the file already has its new contents.
    if (!failed && s.started) failed = !cut_at_end(u, *font);
  }
  char m = *mode;
  if (rws_unit_files[u] != nullptr && file_op(5, u, nullptr, *font, *font_cap, &m) != kOk) failed = true;
  g_state[u] = UnitState{};
  if (failed) *status = kUpdateFailed;
}

void ReadBEChar(int* number, int* count, std::int16_t* kinds, float* x, float* y, int point_cap, char* mode,
                int* unit, int* status, std::int16_t* font, int font_cap, float* header, std::int16_t* dir,
                int dir_cap, std::int16_t* points, int points_cap) {
  character("read ", number, count, kinds, x, y, point_cap, mode, unit, status, font, font_cap, header, dir,
            dir_cap, points, points_cap);
  // The record layer leaves the number of points in header[7]; after a failure the count stays 0.
  if (*status == kOk) *count = static_cast<int>(header[7]);
}

void ReadNextBEChar(int* number, int* count, std::int16_t* kinds, float* x, float* y, int point_cap, char* mode,
                    int* unit, int* status, std::int16_t* font, int font_cap, float* header, std::int16_t* dir,
                    int dir_cap, std::int16_t* points, int points_cap) {
  // Goes on from the number passed in and replaces it with the one found. A walk starts with -1.
  character("next ", number, count, kinds, x, y, point_cap, mode, unit, status, font, font_cap, header, dir,
            dir_cap, points, points_cap);
  if (*status == kOk) *count = static_cast<int>(header[7]);
}

void WriteBEChar(int* number, int* count, std::int16_t* kinds, float* x, float* y, char* mode, int* unit,
                 int* status, std::int16_t* font, int font_cap, float* header, std::int16_t* dir, int dir_cap,
                 std::int16_t* points, int points_cap) {
  *status = kOk;
  // Numbers outside 1 to 65534 and negative counts are refused before the header is touched.
  if (number == nullptr || count == nullptr || header == nullptr || *number < 1 || *number > 65534 || *count < 0) {
    *status = kNoRoom;
    return;
  }
  header[2] = 3;
  header[3] = static_cast<float>(*number);
  header[5] = 12;
  header[7] = static_cast<float>(*count);
  // The record layer gets a copy, so the caller's number stays unchanged.
  int n = *number;
  character("write", &n, nullptr, kinds, x, y, *count, mode, unit, status, font, font_cap, header, dir, dir_cap,
            points, points_cap);
  if (*status == kOk && valid_unit(unit)) g_state[*unit].written = true;
}

// Needs room for 72 words. To restart a font, call it after OpenBEFont and with the same buffer,
// since opening resets the started mark.
void InitFontHeader(std::int16_t* header, const char* name, int w59, int w60, int w61, int w62, int w63, int w64,
                    int w65, int w66) {
  if (header == nullptr) return;
  std::fill(header, header + 72, std::int16_t{0});
  header[0] = 72;
  header[1] = 55;
  set_text(header, 6, "          ", 10);
  std::string n = name != nullptr ? name : "";
  if (const std::size_t d = directory_end(n); d != std::string::npos) n = n.substr(d + 1);
  if (n.size() > 12) n.resize(12);
  set_text(header, 6, n.data(), n.size());
  // Words 9 to 47 begin at byte 18, right behind the longest name of 12 bytes from byte 6.
  for (int w = 9; w <= 47; ++w) set_text(header, 2 * w, "  ", 2);
  set_text(header, 98, "BE", 2);
  header[56] = 12;
  header[57] = 1;
  const int values[8] = {w59, w60, w61, w62, w63, w64, w65, w66};
  // Keeps the low 16 bits, so 40000 is stored as -25536.
  for (int i = 0; i < 8; ++i) header[59 + i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(values[i]));
  header[68] = 1;
  header[69] = 3;
  header[70] = 1;
  header[71] = 1024;
  forget_index(header);
  // Marks the unit that uses this buffer, so that UpdateBEFont cuts off what the old file held
  // beyond the new end.
  for (int u = 1; u <= kMaxUnit; ++u)
    if (g_state[u].open && g_state[u].buffer == header) g_state[u].started = true;
}

}  // extern "C"
