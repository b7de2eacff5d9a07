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

// Moves a character between a ZI file and memory by function code:
// 1 read `code`, 2 read the next higher code, 7 the next lower one (the code
// is updated), 3 write replacing, 4 write new only, 5 append under the next
// free code (returned in `code`), 6 delete. Other codes do nothing (0).
int zi_char_access(int function, ZiFile& f, ZiChar& c, uint32_t& code);
