// ZKCharData: one character of a ZK or BE font in memory.
//
// The record holds the character header (the first nineteen words of the
// stored character record), the positions of the two side-bearing lines, and
// the handles of global-memory blocks (platform/core/winmem.h) that hold its
// contour table and point arrays. It owns those blocks: every handle is 0 or
// owns one block allocated through GetMemory (memory/haspin/haspin.h). No
// block is locked while the record is at rest; whoever works on an array
// locks it for the time of the work, usually through a HandleClass with the
// unlock flag 1.
//
// Blocks and their sizes (n = point count, header word 7; m = m_nPoints2):
//   m_hContours  m_nContours entries of six 16-bit words (ContourEntry)
//   m_hKind      n 16-bit point kinds: 12 contour start, 13 corner, 14 curve,
//                15 tangent (negative: takes no part in the geometry)
//   m_hX, m_hY   n 32-bit floats, font units
//   m_hSelect    n 32-bit flags (nonzero: selected)
//   m_hKind2, m_hX2, m_hY2   the second point set: m entries (16, 32, 32 bits)
//
// Creation through the run-time class: RUNTIME_CLASS(ZKCharData)->CreateObject().
// Copies are deep: operator= gives the destination its own blocks.
#pragma once

#include <cstdint>

#include "platform/core/cobject.h"
#include "platform/core/winmem.h"

// One contour-table entry: the contour's first point's data position (block/
// word form), orientation, nesting level (number of enclosing contours), the
// colour index (high byte) and raster index (low byte), and its point count.
// The contours' points follow each other in the point arrays in table order.
struct ContourEntry {
  std::uint16_t positionBlock;
  std::uint16_t positionWord;
  std::int16_t orientation;
  std::int16_t level;
  std::uint16_t colorRaster;
  std::uint16_t points;
};
static_assert(sizeof(ContourEntry) == 12);

class ZKCharData : public CObject {
  DECLARE_DYNCREATE(ZKCharData)

 public:
  // Indices of the character header words.
  enum HeaderWord {
    kTotalLengthBlock = 0,   // total length of the stored record, block/word form
    kTotalLengthWord = 1,
    kFirstPartLength = 2,    // 3
    kCharNumber = 3,         // signed 16-bit (callers' preset 65535 reads as 0xFFFF)
    kCreationDate = 4,       // packed date
    kSecondPartLength = 5,   // 12
    kChangeDate = 6,         // packed date
    kPointCount = 7,         // unsigned: the entries of every per-point array
    kAdvanceWidth = 8,       // total width
    kLeftSideBearing = 9,
    kBlackWidth = 10,        // the outline's extent
    kRightSideBearing = 11,
    kXMin = 12,              // extrema, signed 16-bit
    kXMax = 13,
    kYMin = 14,
    kYMax = 15,
    kScale = 16,             // scale divisor of the stored coordinates
    kDirectoryBlock = 17,    // contour directory length 2 + 6 * contours,
    kDirectoryWord = 18,     //   block/word form
    kHeaderWords = 19
  };

  ZKCharData();             // empty: Reset(); the editor block is zeroed
  ~ZKCharData() override;   // releases every block and clears its handle
  ZKCharData(const ZKCharData& other);             // deep copy, as operator=
  ZKCharData& operator=(const ZKCharData& other);  // deep copy; self-assignment is a no-op

  // Clears every handle, both counts, both line positions and the header,
  // without freeing anything; the editor block keeps its bytes. Only for a
  // record whose blocks have been released or handed over.
  void Reset();
  // Unlocks the block once and frees it when `h` is nonzero; does not touch
  // any field (the caller clears or replaces the handle).
  static void ReleaseBlock(HGLOBAL h);
  // The destructor's step, usable on a live record that is to be filled
  // again: releases every block, clears each handle after its release and
  // sets the second point count to 0. Running it twice frees nothing more.
  void ReleaseAll();

  // Convenience readers of header words.
  unsigned PointCount() const { return m_header[kPointCount]; }
  int SignedWord(int index) const { return static_cast<std::int16_t>(m_header[index]); }

  std::uint8_t m_editorBlock[32];   // the character editor's view state, copied, never read
  std::int32_t m_rightLine;         // x of the right side-bearing line, font units
  std::int32_t m_leftLine;          // x of the left side-bearing line
  std::uint16_t m_header[kHeaderWords];
  HGLOBAL m_hContours;
  HGLOBAL m_hKind;
  HGLOBAL m_hX;
  HGLOBAL m_hY;
  HGLOBAL m_hSelect;
  std::int32_t m_nContours;
  HGLOBAL m_hKind2;
  HGLOBAL m_hX2;
  HGLOBAL m_hY2;
  std::int32_t m_nPoints2;
};
