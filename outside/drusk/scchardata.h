// SCCharData: one character of an SC font in memory, as Drusk_GetChar fills
// it and Pelmo draws it.
//
// SC characters are polygon outlines in whole font units. The record:
//   m_nPoints, m_nContours   32-bit counts of the character (as header
//                            bytes 32 and 34)
//   m_header   36 bytes, signed 16-bit words by byte position:
//                0, 2 record length (block/word form) as stored
//                4   3;   6 character number;   8 creation date
//               10  12;  12 change date;       14 point count (as stored)
//               16 advance width;  18 left side bearing;  20 black width
//               22 right side bearing;  24 x minimum + 1;  26 x maximum
//               28 y minimum + 1;  30 y maximum;  32 point count;
//               34 contour count
//   m_nShort   the stored scale divisor (1)
//   m_hPoints  kPointBlockBytes: x, y as int16 pairs, point after point
//   m_hEnds    kEndBlockBytes: for every contour the index of its last
//              point + 1 (int16, ascending)
// A non-zero m_hPoints means a character is loaded. Copies always allocate
// the full block sizes and copy them whole.
#pragma once

#include <cstdint>

#include "platform/core/cobject.h"
#include "platform/core/winmem.h"

#define DRUSK_API __attribute__((visibility("default")))

class DRUSK_API SCCharData : public CObject {
  DECLARE_DYNCREATE(SCCharData)

 public:
  static constexpr int kPointBlockBytes = 200000;
  static constexpr int kEndBlockBytes = 60000;
  static constexpr int kMaxPoints = kPointBlockBytes / 4;  // 50000
  static constexpr int kMaxContours = kEndBlockBytes / 2;  // 30000
  // Byte positions of the header fields the editor and Pelmo read.
  enum HeaderByte {
    kNumberByte = 6,
    kAdvanceByte = 16,
    kLsbByte = 18,
    kBlackByte = 20,
    kRsbByte = 22,
    kXMinByte = 24,  // x minimum + 1
    kXMaxByte = 26,
    kYMinByte = 28,  // y minimum + 1
    kYMaxByte = 30,
    kPointsByte = 32,
    kContoursByte = 34
  };

  SCCharData();            // header, counts and handles cleared
  ~SCCharData() override;  // frees both blocks
  SCCharData(const SCCharData& other);
  // Copies the counts, header and short word, frees this record's blocks,
  // allocates full-size blocks and copies the source's blocks whole (a
  // source block shorter than the full size is copied as far as it goes).
  // A source without a character gives a record without one.
  SCCharData& operator=(const SCCharData& other);

  // Releases both blocks and clears the handles.
  void Clear();
  // A signed 16-bit header word by byte position (0 outside the header).
  int Field(int byte) const;
  void SetField(int byte, int value);

  std::int32_t m_nPoints;
  std::int32_t m_nContours;
  std::uint8_t m_header[36];
  std::int16_t m_nShort;
  HGLOBAL m_hPoints;
  HGLOBAL m_hEnds;
};
