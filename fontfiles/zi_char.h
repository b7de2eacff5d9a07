// The hinted character ZiChar: metrics, contours, points and 26 lists of
// hint instructions, and its coding into and out of a ZI file.
//
// Coordinates are in font units. Point codes are 12 contour start,
// 13 corner, 14 curve point, 15 tangent point. Every status is a ZiStatus
// (zi_file.h): 0 success, 17 no memory, 61 a stored block whose lengths do
// not add up. No routine throws.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct ZiFile;
struct ZiPairsBlock;

// Contours of a character; the four arrays always have `capacity` entries.
struct ZiContours {
  int32_t count = 0;
  std::vector<int32_t> last;         // 0-based index of each contour's last point
  std::vector<int16_t> orientation;  // -1, +1, 0 open
  std::vector<int16_t> nesting;      // number of enclosing contours
  std::vector<int16_t> reserved;
  uint32_t capacity = 0;
};

// Points of a character; the three arrays always have `capacity` entries.
struct ZiPoints {
  int32_t count = 0;
  std::vector<int16_t> code;
  std::vector<float> x;
  std::vector<float> y;
  uint32_t capacity = 0;
};

// One list of hint instructions of one kind (1..26). Entries are
// `entry_size` bytes (entry_size / 2 words) each, one after another.
struct ZiHintList {
  uint16_t kind = 0;
  uint16_t entry_size = 0;
  int16_t count = 0;
  std::vector<int16_t> entries;  // capacity * entry_size / 2 words
  uint16_t capacity = 0;         // in entries
};

constexpr int kZiHintKinds = 26;
using ZiHintBlock = std::array<ZiHintList, kZiHintKinds>;  // list k-1 holds kind k

// Hint kinds (the names the generators print for them).
enum ZiHintKind : uint16_t {
  ABSHORIZLINE = 1, ABSVERTLINE, RELLINEFOGL, RELHORIZLINE, RELVERTLINE,
  HORCURVEXTR, VERTCURVEXTR, RELCURVFOGL, RELHORCURVE, RELVERTCURVE,
  RELHORPOINT, RELVERTPOINT, HORPEAK, VERTPEAK, HORIZSERIF, SPUR, FLEX,
  HORCOUNTER, VERTCOUNTER, LEFTSPOT, RIGHTSPOT, DIAGONAL, GENCUR,
  HORLGENCUR, VERTLGENCUR, DIAGLGENCUR
};

struct ZiChar {
  uint32_t code = 0;
  int32_t scale = 0;         // scale divisor; 1 after decoding
  int32_t point_count = 0;   // as stored in the coded head
  float advance = 0;         // set width
  float lsb = 0;             // left side bearing
  float extent = 0;          // x maximum - x minimum
  float rsb = 0;             // advance - lsb - extent
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  ZiContours contours;
  ZiPoints points;
  std::unique_ptr<ZiHintBlock> hints;  // null: no hint lists
  ZiPairsBlock* pairs = nullptr;       // borrowed: the FORT and FOGL lists the entries index
};

// Entry size in bytes of a hint kind; 1 for a code outside 1..26.
int zi_hint_entry_size(int kind);

// Empties a character without freeing anything it borrows.
void zi_char_init(ZiChar& c);
// Frees the contour, point and hint arrays; the hint block pointer becomes
// null. The pairs block belongs to the file and is not freed.
void zi_char_free(ZiChar& c);
void zi_contours_free(ZiContours& c);
void zi_points_free(ZiPoints& p);
void zi_hints_free(std::unique_ptr<ZiHintBlock>& h);

// A new character with room for the given contours and points and 26 empty
// hint lists; null when memory runs out (nothing is left allocated).
std::unique_ptr<ZiChar> zi_char_new(uint32_t contour_capacity, uint32_t point_capacity);
// Grow the arrays to at least `capacity` entries; 17 when memory runs out.
int zi_contours_grow(ZiContours& c, uint32_t capacity);
int zi_points_grow(ZiPoints& p, uint32_t capacity);
// 26 empty lists, kind k in list k-1, entry sizes by kind; null on no memory.
std::unique_ptr<ZiHintBlock> zi_hints_new();
// Appends one entry (entry_size / 2 words from `entry`); room grows by 8 entries.
int zi_hint_append(ZiHintList& list, const int16_t* entry);
// 1 when the character has hint lists and one of them has entries.
int zi_char_has_hints(const ZiChar& c);

// Scale divisor of a character: 1 while every metric (and every point's
// distance from the x and y minimum) stays below 32767.5.
int16_t zi_char_scale(const ZiChar& c);

// Codes a character into the four write parts of the file: head (FDBL header
// length), contours, points, hints. Shifts the character so that its
// smallest x is 0 and sets its point count. Hint pair indexes are
// translated into the file's pair lists when the character's lists are not
// the file's. 0 or 17.
int zi_char_encode(ZiChar& c, ZiFile& f);
// Decodes the four read parts left by zi_read_char_data into the
// character; 0, 17, or 61 when a length inside the block is inconsistent.
int zi_char_decode(ZiFile& f, ZiChar& c);
// Copies the 26 hint lists into `out` with their pair indexes translated
// into `file_pairs` (appending missing pairs); 0 or 17.
int zi_hints_remap(const ZiChar& c, std::unique_ptr<ZiHintBlock>& out, ZiPairsBlock& file_pairs);

// Two-file form of zi_char_access: 1, 2 and 7 read from `first` into the
// character held by `second`; 3 to 5 write the character held by `first`
// into `second`; 6 deletes in `first`. Other codes do nothing (0).
int zi_char_copy_access(int function, uint32_t& code, ZiFile& first, ZiFile& second);

// --- The same block from and into a ZK character record ----------------
// header: the 17 floats of a ZK record header ([7] point count, [8]
// advance, [9] lsb, [10] extent, [11] rsb, [12..15] x min, x max, y min,
// y max, [16] scale). directory: the contour directory words (own length
// in block/word form, then 6 words a contour: position (2), orientation,
// nesting, reserved, point count). The ZK form writes an empty hint part.

// Scale divisor of a ZK record: 1, or more when a metric (or a point's
// distance from the minimum) exceeds 32767.
void zk_form_scale(const float* header, int16_t& s);
// Codes a ZK record into the file's write parts. Shifts the points and the
// header so that x minimum is 0 (the caller's arrays change). 0, 17, or 61
// when the directory does not describe the points.
int zk_form_encode(ZiFile& f, uint32_t code, float* header, const int16_t* directory, const int16_t* codes, float* x,
                   float* y);
// Decodes the read parts into a ZK record; 30 when the directory (capacity
// in words) or the point arrays are too small (nothing decoded), 61 on a
// damaged block.
int zk_form_decode(ZiFile& f, float* header, int16_t* directory, int32_t directory_capacity, float* x, float* y,
                   int16_t* codes, int32_t point_capacity);
// 0 when the stored character of `code` equals the one in the write parts
// (heads from the point count on, contours and points; hints not
// compared), 1 otherwise.
int zk_form_unchanged(ZiFile& f, uint32_t code);

// Moves a character between a ZI file and memory by function code:
// 1 read `code`, 2 read the next higher code, 7 the next lower one (the code
// is updated), 3 write replacing, 4 write new only, 5 append under the next
// free code (returned in `code`), 6 delete. Other codes do nothing (0).
int zi_char_access(int function, ZiFile& f, ZiChar& c, uint32_t& code);
