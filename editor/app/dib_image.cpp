/*
 * Keeps one uncompressed bitmap as two heap blocks, the header with its colour table and the pixel
 * rows, plus a palette made from the table. LoadFile goes through Read to ReadMemory, which checks
 * the data before anything is stored; LoadFromResource goes through CreateFromBitmap, which has
 * GDI convert the pixels. The loaders fill the blocks, then build the palette, then mark the rows
 * as aligned, and the drawing methods refuse an image without that mark. Write accepts packed rows
 * too and first converts them in place.
 */
#include "editor/app/dib_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "editor/app/small_windows.h"

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kTableBytes = 1024;  // 256 entries, whatever the depth
constexpr std::size_t kMaxBits = std::size_t(256) << 20;

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void put16(std::vector<unsigned char>& v, std::uint32_t x) {
  v.push_back(static_cast<unsigned char>(x));
  v.push_back(static_cast<unsigned char>(x >> 8));
}
void put32(std::vector<unsigned char>& v, std::uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// A used-colour count of 0 stands for the full table: 16 entries at 4 bits, 256 at 8, none at 24.
// A nonzero count holds for 24 bits too, so such an image carries a table as well.
int colors_of(const BITMAPINFOHEADER& h) {
  if (h.biClrUsed != 0) return static_cast<int>(std::min<DWORD>(h.biClrUsed, 256));
  return h.biBitCount <= 8 ? 1 << h.biBitCount : 0;
}

std::size_t aligned_row(long width, int bits) {
  // The product is taken in 64 bits so that a large width cannot overflow. Five pixels at 24 bits
  // are 120 bits: (120 + 31) / 32 = 4 words, or 16 bytes.
  return static_cast<std::size_t>(((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4);
}

}  // namespace

CDibImage::CDibImage() = default;
CDibImage::~CDibImage() { Reset(); }

void CDibImage::Reset() {
  delete[] reinterpret_cast<std::uint8_t*>(m_pInfo);
  delete[] m_pBits;
  delete m_pPalette;
  m_pInfo = nullptr;
  m_pBits = nullptr;
  m_pPalette = nullptr;
  m_nBitsSize = 0;
  m_bAlignedRows = 0;
}

int CDibImage::ColorCount() const { return m_pInfo ? colors_of(m_pInfo->bmiHeader) : 0; }

int CDibImage::AlignedRowBytes() const {
  return m_pInfo ? static_cast<int>(aligned_row(m_pInfo->bmiHeader.biWidth, m_pInfo->bmiHeader.biBitCount)) : 0;
}

int CDibImage::PackedRowBytes() const {
  if (!m_pInfo) return 0;
  const std::uint64_t bits = static_cast<std::uint64_t>(m_pInfo->bmiHeader.biWidth) * m_pInfo->bmiHeader.biBitCount;
  return static_cast<int>((bits + 7) / 8);
}

void CDibImage::BuildPalette() {
  delete m_pPalette;
  m_pPalette = nullptr;
  // One palette entry a colour of the table (small_windows.h).
  auto* palette = new CDIBPalette;
  // Create works from this image, so m_pInfo has to be set before. When it fails the palette stays
  // null and drawing goes on without one.
  if (palette->Create(this)) m_pPalette = palette;
  else delete palette;
}

BOOL CDibImage::ReadMemory(const unsigned char* data, std::size_t size) {
  Reset();
  if (data == nullptr || size < kFileHeader + kInfoHeader) return FALSE;
  // "Error:Unexpected file type, not a DIB"
  if (le16(data) != 0x4D42) return FALSE;
  // The offset of the pixel rows stands at byte 10 of the file header; the size check above covers
  // this and the other fixed header reads.
  const std::uint32_t offBits = le32(data + 10);
  const unsigned char* ih = data + kFileHeader;
  // "Error:OS2 PM BMP Format not supported": only the 40-byte header.
  if (le32(ih) != kInfoHeader) return FALSE;
  BITMAPINFOHEADER h;
  h.biSize = le32(ih);
  h.biWidth = static_cast<LONG>(le32(ih + 4));
  h.biHeight = static_cast<LONG>(le32(ih + 8));
  h.biPlanes = le16(ih + 12);
  h.biBitCount = le16(ih + 14);
  h.biCompression = le32(ih + 16);
  h.biSizeImage = le32(ih + 20);
  h.biXPelsPerMeter = static_cast<LONG>(le32(ih + 24));
  h.biYPelsPerMeter = static_cast<LONG>(le32(ih + 28));
  h.biClrUsed = le32(ih + 32);
  h.biClrImportant = le32(ih + 36);
  const int bits = h.biBitCount;
  // In this format a negative height means rows stored top first, while the code here counts on
  // the bottom row first.
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > 65536 || h.biHeight > 65536) return FALSE;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return FALSE;
  if (h.biCompression != BI_RGB || h.biPlanes != 1 || h.biClrUsed > 256) return FALSE;
  if (bits <= 8 && h.biClrUsed > (1u << bits)) return FALSE;
  const int colors = colors_of(h);
  // The colour table lies between the headers and the rows; the rows in
  // the file.
  const std::size_t tableEnd = kFileHeader + kInfoHeader + 4 * static_cast<std::size_t>(colors);
  // A gap after the table is allowed, an overlap with it is not. The second test also keeps size -
  // offBits below from wrapping round.
  if (offBits < tableEnd || offBits > size) return FALSE;
  const std::size_t row = aligned_row(h.biWidth, bits);
  const std::size_t need = row * static_cast<std::size_t>(h.biHeight);
  if (need == 0 || need > kMaxBits || size - offBits < need) return FALSE;
  // The table has room for 256 entries at every depth and starts zeroed, so entries the file
  // leaves out are black.
  auto* info = new (std::nothrow) std::uint8_t[kInfoHeader + kTableBytes]();
  auto* rows = new (std::nothrow) std::uint8_t[need];
  if (info == nullptr || rows == nullptr) {
    delete[] info;
    delete[] rows;
    return FALSE;
  }
  std::memcpy(info, &h, kInfoHeader);
  std::memcpy(info + kInfoHeader, data + kFileHeader + kInfoHeader, 4 * static_cast<std::size_t>(colors));
  std::memcpy(rows, data + offBits, need);
  // The members are set after the last check and allocation, so a refusal leaves the image as
  // Reset left it.
  m_pInfo = reinterpret_cast<BITMAPINFO*>(info);
  m_pBits = rows;
  m_nBitsSize = need;
  BuildPalette();
  m_bAlignedRows = 1;
  return TRUE;
}

BOOL CDibImage::Read(CFile* file) {
  Reset();
  if (file == nullptr || !file->IsOpen()) return FALSE;
  // Reading starts at the file's current position, so a bitmap may follow other data, and runs to
  // the end of the file; offsets in the headers count from that start.
  const std::int64_t start = file->GetPosition();
  const std::int64_t length = file->GetLength();
  if (start < 0 || length < start) return FALSE;
  const std::int64_t rest = length - start;
  if (rest > static_cast<std::int64_t>(kMaxBits + 4096)) return FALSE;
  std::vector<unsigned char> data(static_cast<std::size_t>(rest));
  if (rest > 0 && file->Read(data.data(), static_cast<UINT>(rest)) != static_cast<UINT>(rest)) return FALSE;
  return ReadMemory(data.data(), data.size());
}

BOOL CDibImage::LoadFile(const char* path) {
  CFile f;
  if (!f.Open(path, CFile::modeRead)) {
    Reset();
    return FALSE;
  }
  return Read(&f);
}

BOOL CDibImage::Write(CFile* file) {
  if (file == nullptr || m_pInfo == nullptr || m_pBits == nullptr) return FALSE;
  const BITMAPINFOHEADER& h = m_pInfo->bmiHeader;
  const int colors = ColorCount();
  const std::size_t row = static_cast<std::size_t>(AlignedRowBytes());
  const std::size_t packed = static_cast<std::size_t>(PackedRowBytes());
  const std::size_t height = static_cast<std::size_t>(std::max<LONG>(h.biHeight, 0));
  if (!m_bAlignedRows) {
    // Spread packed rows to 4-byte boundaries, from the last row down.
    std::vector<std::uint8_t> grown(row * height, 0);
    // At 5 pixels of 24 bits a packed row has 15 bytes and an aligned one 16, so row 1 moves from
    // offset 15 to 16 and each row gains a zero byte. A row the buffer does not fully hold stays
    // zero.
    for (std::size_t r = height; r-- > 0;)
      if ((r + 1) * packed <= m_nBitsSize) std::memcpy(grown.data() + r * row, m_pBits + r * packed, packed);
    delete[] m_pBits;
    m_pBits = new std::uint8_t[grown.size() ? grown.size() : 1];
    std::memcpy(m_pBits, grown.data(), grown.size());
    m_nBitsSize = grown.size();
    m_bAlignedRows = 1;
  }
  const std::size_t bitsBytes = std::min(row * height, m_nBitsSize);
  // A full 8-bit table puts the rows at 54 + 1024 = 1078, a 1-bit one at 54 + 8 = 62.
  const std::uint32_t off = static_cast<std::uint32_t>(kFileHeader + kInfoHeader + 4 * static_cast<std::size_t>(colors));
  std::vector<unsigned char> out;
  out.reserve(off + bitsBytes);
  put16(out, 0x4D42);
  put32(out, static_cast<std::uint32_t>(off + row * height));
  put16(out, 0);
  put16(out, 0);
  put32(out, off);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(h.biWidth));
  put32(out, static_cast<std::uint32_t>(h.biHeight));
  put16(out, 1);
  put16(out, h.biBitCount);
  put32(out, BI_RGB);
  put32(out, static_cast<std::uint32_t>(row * height));
  put32(out, static_cast<std::uint32_t>(h.biXPelsPerMeter));
  put32(out, static_cast<std::uint32_t>(h.biYPelsPerMeter));
  put32(out, h.biClrUsed);
  put32(out, h.biClrImportant);
  const auto* table = reinterpret_cast<const unsigned char*>(m_pInfo->bmiColors);
  out.insert(out.end(), table, table + 4 * static_cast<std::size_t>(colors));
  out.insert(out.end(), m_pBits, m_pBits + bitsBytes);
  // Rows missing from the buffer are written as zeros, so the file has the length its header
  // states.
  out.resize(off + row * height, 0);
  return file->Write(out.data(), static_cast<UINT>(out.size())) ? TRUE : FALSE;
}

BOOL CDibImage::SaveFile(const char* path) {
  CFile f;
  if (!f.Open(path, CFile::modeCreate | CFile::modeWrite)) return FALSE;
  const BOOL ok = Write(&f);
  f.Close();
  return ok;
}

BOOL CDibImage::CreateFromMemory(const BITMAPFILEHEADER* fh, const BITMAPINFOHEADER* ih, const RGBQUAD* table,
                                 const void* bits, std::size_t length) {
  Reset();
  if (fh == nullptr || ih == nullptr || ih->biSize != kInfoHeader || fh->bfSize < fh->bfOffBits) return FALSE;
  const int depth = ih->biBitCount;
  if (ih->biWidth <= 0 || ih->biHeight <= 0 || (depth != 1 && depth != 4 && depth != 8 && depth != 24)) return FALSE;
  // The test above keeps this unsigned difference from wrapping. It sets the size of the pixel
  // block; when length is smaller, the remainder stays zero.
  const std::size_t room = fh->bfSize - fh->bfOffBits;
  if (room > kMaxBits || length > room || (length > 0 && bits == nullptr)) return FALSE;
  auto* info = new std::uint8_t[kInfoHeader + kTableBytes]();
  std::memcpy(info, ih, kInfoHeader);
  // The full 1024 bytes are copied whatever the depth, so a table passed here must have 256
  // entries. Without one the colours are black.
  if (table != nullptr) std::memcpy(info + kInfoHeader, table, kTableBytes);
  m_pInfo = reinterpret_cast<BITMAPINFO*>(info);
  m_pBits = new std::uint8_t[room ? room : 1]();
  m_nBitsSize = room;
  if (length > 0) std::memcpy(m_pBits, bits, length);
  BuildPalette();
  m_bAlignedRows = 1;
  return TRUE;
}

BOOL CDibImage::CreateFromBitmap(CDC* dc, CBitmap* bitmap) {
  Reset();
  if (dc == nullptr || bitmap == nullptr) return FALSE;
  BITMAP bm;
  if (!bitmap->GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return FALSE;
  // Depths map to one this class keeps: 1, 4 and 8 stay, 2 becomes 4, and 16 or 32 become 24.
  const int depth = bm.bmBitsPixel <= 8 ? (bm.bmBitsPixel <= 1 ? 1 : bm.bmBitsPixel <= 4 ? 4 : 8) : 24;
  const std::size_t row = aligned_row(bm.bmWidth, depth);
  const std::size_t size = row * static_cast<std::size_t>(bm.bmHeight);
  if (size > kMaxBits) return FALSE;
  const int colors = depth <= 8 ? 1 << depth : 0;
  auto* info = new (std::nothrow) std::uint8_t[kInfoHeader + kTableBytes]();
  auto* rows = new (std::nothrow) std::uint8_t[size];
  if (info == nullptr || rows == nullptr) {
    delete[] info;
    delete[] rows;
    return FALSE;
  }
  auto* bi = reinterpret_cast<BITMAPINFO*>(info);
  bi->bmiHeader.biSize = kInfoHeader;
  bi->bmiHeader.biWidth = bm.bmWidth;
  bi->bmiHeader.biHeight = bm.bmHeight;
  bi->bmiHeader.biPlanes = 1;
  bi->bmiHeader.biBitCount = static_cast<WORD>(depth);
  bi->bmiHeader.biCompression = BI_RGB;
  bi->bmiHeader.biSizeImage = static_cast<DWORD>(size);
  bi->bmiHeader.biClrUsed = static_cast<DWORD>(colors);
  const int got = GetDIBits(dc->GetSafeHdc(), static_cast<HBITMAP>(bitmap->GetSafeHandle()), 0,
                            static_cast<UINT>(bm.bmHeight), rows, bi, DIB_RGB_COLORS);
  if (got < bm.bmHeight) {
    delete[] info;
    delete[] rows;
    return FALSE;
  }
  m_pInfo = bi;
  m_pBits = rows;
  m_nBitsSize = size;
  BuildPalette();
  // GetDIBits delivers 4-byte aligned rows.
  m_bAlignedRows = 1;
  return TRUE;
}

BOOL CDibImage::LoadFromResource(UINT id) {
  CBitmap bmp;
  if (!bmp.LoadBitmap(id)) return FALSE;
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return FALSE;
  return CreateFromBitmap(&dc, &bmp);
}

BOOL CDibImage::StretchPaint(CDC* dc, int x, int y, int w, int h) {
  // The GDI call reads rows on 4-byte boundaries, so packed rows are turned away here.
  if (dc == nullptr || m_pInfo == nullptr || m_pBits == nullptr || !m_bAlignedRows) return FALSE;
  CPalette* old = nullptr;
  if (m_pPalette) {
    old = dc->SelectPalette(m_pPalette, FALSE);
    dc->RealizePalette();
    dc->SetStretchBltMode(COLORONCOLOR);
  }
  // SRCAND combines the picture with what is already there: white pixels leave the background as
  // it is and black ones turn it black.
  const int rows = StretchDIBits(dc->GetSafeHdc(), x, y, w, h, 0, 0, Width(), Height(), m_pBits, m_pInfo,
                                 DIB_RGB_COLORS, SRCAND);
  if (old) dc->SelectPalette(old, FALSE);
  return rows > 0;
}

// Drawn at its own size, the picture is still combined through SRCAND.
BOOL CDibImage::DrawAt(CDC* dc, int x, int y) { return StretchPaint(dc, x, y, Width(), Height()); }

BOOL CDibImage::Paint(CDC* dc, const CRect& dest, const CRect& source) {
  if (dc == nullptr || m_pInfo == nullptr || m_pBits == nullptr || !m_bAlignedRows) return FALSE;
  CPalette* old = nullptr;
  if (m_pPalette) {
    old = dc->SelectPalette(m_pPalette, FALSE);
    dc->RealizePalette();
  }
  // The source rectangle counts from the top; the rows from the bottom.
  const int ySrc = Height() - source.bottom;
  // With a height of 100 and a source from 10 to 30, ySrc is 70: the rectangle's lower edge
  // counted from the bottom. The size comes from dest, so nothing is scaled.
  const int rows = SetDIBitsToDevice(dc->GetSafeHdc(), dest.left, dest.top, static_cast<DWORD>(dest.Width()),
                                     static_cast<DWORD>(dest.Height()), source.left, ySrc, 0,
                                     static_cast<UINT>(Height()), m_pBits, m_pInfo, DIB_RGB_COLORS);
  if (old) dc->SelectPalette(old, FALSE);
  return rows > 0;
}
