#include "fontfiles/zkchardata.h"

#include <cstring>
#include <initializer_list>

#include "memory/haspin/haspin.h"

IMPLEMENT_DYNCREATE(ZKCharData, CObject)

namespace {

// Allocates a block of count * width bytes into `dst` and copies the first
// count entries of `src` into it. A failed allocation (the out-of-memory box
// is shown by GetMemory) leaves `dst` 0 and skips the copy; a source without
// a block leaves the new block zero-filled.
void copy_block(HGLOBAL& dst, HGLOBAL src, long long count, int width) {
  dst = nullptr;
  if (count < 0) count = 0;  // a damaged count copies nothing
  const long long bytes = count * width;
  if (bytes > 0x7FFFFFFF) {
    GetMemory(&dst, -1);  // reports the failure like any other
    return;
  }
  GetMemory(&dst, static_cast<int>(bytes));
  HandleClass to(dst, 1);
  HandleClass from(src, 1);
  void* d = to.Lock();
  const void* s = from.Lock();
  if (d == nullptr || s == nullptr) return;
  const std::size_t have = GlobalSize(src);
  std::memcpy(d, s, have < static_cast<std::size_t>(bytes) ? have : static_cast<std::size_t>(bytes));
}

}  // namespace

ZKCharData::ZKCharData() {
  std::memset(m_editorBlock, 0, sizeof m_editorBlock);
  Reset();
}

ZKCharData::ZKCharData(const ZKCharData& other) : ZKCharData() { *this = other; }

ZKCharData::~ZKCharData() { ReleaseAll(); }

void ZKCharData::Reset() {
  m_rightLine = 0;
  m_leftLine = 0;
  std::memset(m_header, 0, sizeof m_header);
  m_hContours = m_hKind = m_hX = m_hY = m_hSelect = nullptr;
  m_nContours = 0;
  m_hKind2 = m_hX2 = m_hY2 = nullptr;
  m_nPoints2 = 0;
}

void ZKCharData::ReleaseBlock(HGLOBAL h) {
  if (h == nullptr) return;
  GlobalUnlock(h);
  GlobalFree(h);
}

void ZKCharData::ReleaseAll() {
  // Each handle is cleared after its block is released, so that a record
  // released twice (destructor step run on a live record, then destruction)
  // frees nothing the second time.
  for (HGLOBAL* h : {&m_hContours, &m_hKind, &m_hX, &m_hY, &m_hSelect, &m_hKind2, &m_hX2, &m_hY2}) {
    ReleaseBlock(*h);
    *h = nullptr;
  }
  m_nPoints2 = 0;
}

ZKCharData& ZKCharData::operator=(const ZKCharData& other) {
  if (this == &other) return *this;
  ReleaseAll();
  Reset();
  std::memcpy(m_header, other.m_header, sizeof m_header);
  m_nContours = other.m_nContours;
  m_rightLine = other.m_rightLine;
  m_leftLine = other.m_leftLine;

  copy_block(m_hContours, other.m_hContours, m_nContours, sizeof(ContourEntry));
  const long long n = PointCount();
  copy_block(m_hX, other.m_hX, n, 4);
  copy_block(m_hY, other.m_hY, n, 4);
  copy_block(m_hKind, other.m_hKind, n, 2);
  copy_block(m_hSelect, other.m_hSelect, n, 4);
  if (other.m_nPoints2 != 0) {
    copy_block(m_hKind2, other.m_hKind2, other.m_nPoints2, 2);
    copy_block(m_hX2, other.m_hX2, other.m_nPoints2, 4);
    copy_block(m_hY2, other.m_hY2, other.m_nPoints2, 4);
    m_nPoints2 = other.m_nPoints2;
  }
  std::memcpy(m_editorBlock, other.m_editorBlock, sizeof m_editorBlock);
  return *this;
}
