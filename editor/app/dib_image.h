// CDibImage: a device-independent bitmap in memory (the 40-byte info
// header with its colour table, the pixel rows bottom row first, and a
// palette for images of up to 8 bits a pixel), read from and written to BMP
// files and drawn on device contexts.
//
// Read takes BMP files with the 14-byte file header "BM" and the 40-byte
// info header, uncompressed, 1, 4, 8 or 24 bits a pixel; every count and
// offset is checked against the file's real length: a file that claims
// more than it holds, an odd header or a negative size is refused (FALSE,
// the image left empty), never read past. Write pads rows to 4 bytes and
// writes only the colours the image uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/cfile.h"
#include "platform/gui/gdi.h"

class CDibImage {
 public:
  CDibImage();
  virtual ~CDibImage();
  CDibImage(const CDibImage&) = delete;
  CDibImage& operator=(const CDibImage&) = delete;

  virtual BOOL Paint(CDC* dc, const CRect& dest, const CRect& source);
  virtual BOOL StretchPaint(CDC* dc, int x, int y, int w, int h);
  virtual BOOL DrawAt(CDC* dc, int x, int y);
  virtual BOOL LoadFile(const char* path);
  virtual BOOL Read(CFile* file);
  virtual BOOL SaveFile(const char* path);
  virtual BOOL Write(CFile* file);

  // From blocks in memory: the file header, the info header, a colour table
  // of 256 entries and `length` bytes of rows (at most the file header's
  // size less its offset of the bits). FALSE for inconsistent headers.
  BOOL CreateFromMemory(const BITMAPFILEHEADER* fileHeader, const BITMAPINFOHEADER* infoHeader,
                        const RGBQUAD* colorTable, const void* bits, std::size_t length);
  BOOL CreateFromBitmap(CDC* dc, CBitmap* bitmap);
  BOOL LoadFromResource(UINT id);
  void Reset();

  // Parses a whole BMP file in memory (the fuzz target's entry).
  BOOL ReadMemory(const unsigned char* data, std::size_t size);

  int Width() const { return m_pInfo ? m_pInfo->bmiHeader.biWidth : 0; }
  int Height() const { return m_pInfo ? m_pInfo->bmiHeader.biHeight : 0; }
  int BitCount() const { return m_pInfo ? m_pInfo->bmiHeader.biBitCount : 0; }
  // The colour count: the used-colour count, or 2 to the bit count for up
  // to 8 bits (0 above).
  int ColorCount() const;
  // Bytes of one stored row (4-byte aligned) and of one packed row.
  int AlignedRowBytes() const;
  int PackedRowBytes() const;

  BITMAPINFO* m_pInfo = nullptr;
  std::uint8_t* m_pBits = nullptr;
  CPalette* m_pPalette = nullptr;
  int m_bAlignedRows = 0;

 protected:
  void BuildPalette();
  std::size_t m_nBitsSize = 0;  // bytes in m_pBits
};
