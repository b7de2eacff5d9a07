// The stored character record, its in-memory companions and the contour
// directory routines.
//
// A character is seen through three companions:
//   RwsCharHeader   floats, slots counted from 0 (kCharHeaderSlots = 17 with
//                   m = 3): 0,1 total length (block/word); 2 m = 3;
//                   3 number; 4 first date; 5 12; 6 second date; 7 point
//                   count; 8 advance width; 9 left side bearing; 10 black
//                   width; 11 right side bearing; 12..15 x min, x max, y min,
//                   y max; 16 scale divisor. Slots m+5..m+12 are the eight
//                   character values, scaled together.
//   ContourDirectory  16-bit words counted from 0: 0,1 its length 2 + 6n
//                   (block/word); per contour c = 1..n the words 6c-4, 6c-3
//                   data position 2f + 1 of its first point f (block/word),
//                   6c-2 orientation +1/-1 (0 open or < 2 points), 6c-1
//                   nesting, 6c 0, 6c+1 point count. Empty: 0, 2.
//   point arrays    codes (PointKind, 16-bit), x, y (float), 1-based.
// The record on file: the header slots as words, the directory, then the
// point area (0,1 its length 2n + 2, then an X and a Y word a point).
//
// Routines (all by reference, arrays 1-based, statuses 32-bit):
//   coord_min_max(codes, values, n, min, max): over points of code >= 0;
//     starts at 0, or at values[1] when point 1 counts.
//   get_contour_entry(dir, c, orientation, nesting, first, last, status):
//     status 1 for c outside 1..n (outputs untouched).
//   pack_contour_directory(codes, x, y, n, dir, capacity, status): builds the
//     directory from the code-12 starts; 17 when the capacity holds fewer
//     contours than found (directory then incomplete).
//   set_contour_entry(nc, c, position, count, dir, capacity, status):
//     17 when the capacity cannot hold nc contours (nothing written).
#pragma once

#include <cstdint>
#include <vector>

namespace orl::rws {

constexpr int kCharHeaderSlots = 17;  // RwsCharHeader slots with m = 3

// Point codes of a stored character.
enum PointKind : std::int16_t {
  kStart = 12,    // contour start
  kCorner = 13,   // ZK corner / BE anchor after a straight segment
  kCurve = 14,    // ZK curve point / BE control point
  kTangent = 15,  // ZK tangent point / BE anchor after a cubic segment
};

// Slot numbers of RwsCharHeader for m = 3.
enum CharSlot : int {
  kSlotLenBlock = 0, kSlotLenWord = 1, kSlotM = 2, kSlotNumber = 3, kSlotDate1 = 4, kSlotPartB = 5,
  kSlotDate2 = 6, kSlotPoints = 7, kSlotAdvance = 8, kSlotLsb = 9, kSlotBlack = 10, kSlotRsb = 11,
  kSlotXMin = 12, kSlotXMax = 13, kSlotYMin = 14, kSlotYMax = 15, kSlotScale = 16,
};

// Number of contours of a directory (its length words read back).
inline long directory_contours(const std::int16_t* dir) {
  long len = static_cast<long>(dir[0]) * 2048 + dir[1];
  return len >= 2 ? (len - 2) / 6 : 0;
}

// Iterates the contours of a directory: for (auto c : contours(dir)) with
// c.first, c.last (1-based point indices), c.orientation, c.nesting.
struct ContourRange {
  int index, first, last, orientation, nesting;
};
class ContourWalk {
 public:
  explicit ContourWalk(const std::int16_t* dir) : dir_(dir), n_(directory_contours(dir)) {}
  struct It {
    const std::int16_t* dir;
    long c, n;
    int next_first;
    ContourRange operator*() const {
      int count = static_cast<std::uint16_t>(dir[6 * c + 1]);
      return {static_cast<int>(c), next_first, next_first + count - 1, dir[6 * c - 2], dir[6 * c - 1]};
    }
    It& operator++() {
      next_first += static_cast<std::uint16_t>(dir[6 * c + 1]);
      ++c;
      return *this;
    }
    bool operator!=(const It& o) const { return c != o.c; }
  };
  It begin() const { return {dir_, 1, n_, 1}; }
  It end() const { return {dir_, n_ + 1, n_, 0}; }

 private:
  const std::int16_t* dir_;
  long n_;
};
inline ContourWalk contours(const std::int16_t* dir) { return ContourWalk(dir); }

// One contour's first and last point, counted from 1.
struct ContourSpan {
  int s, e;
};

// The second half of building a contour directory, shared by
// pack_contour_directory and the import's builder: once words 1 to 6 of every
// entry hold the contour's count, box and closed flag, writes the length word
// (2 + 6n), the nesting counts (contour_nesting from the first start point
// `first_start`), and each entry's data position, orientation (1, -1, 0 when
// it cannot be told) and point count.
void finish_contour_directory(const std::int16_t* codes, const float* x, const float* y, int first_start,
                              const std::vector<ContourSpan>& spans, std::int16_t* dir);

}  // namespace orl::rws

extern "C" {

void coord_min_max(const std::int16_t* codes, const float* values, const int* n, float* vmin, float* vmax);
void get_contour_entry(const std::int16_t* dir, const int* c, int* orientation, int* nesting, int* first,
                       int* last, int* status);
void pack_contour_directory(const std::int16_t* codes, const float* x, const float* y, const int* n,
                            std::int16_t* dir, const int* capacity, int* status);
void set_contour_entry(const int* nc, const int* c, const int* position, const int* count, std::int16_t* dir,
                       const int* capacity, int* status);

}  // extern "C"
