/*
 * Manages the two memory blocks of an SC character, its points and its contour ends, together with
 * a small header of 16-bit fields. Each object owns its blocks: copying makes new full-size ones
 * and destruction frees them. The copy constructor starts from an empty object and goes through
 * the assignment, so both follow the same path.
 */
#include "outside/drusk/scchardata.h"

#include <algorithm>
#include <cstring>

#include "memory/haspin/haspin.h"

IMPLEMENT_DYNCREATE(SCCharData, CObject)

SCCharData::SCCharData() : m_nPoints(0), m_nContours(0), m_nShort(0), m_hPoints(nullptr), m_hEnds(nullptr) {
  std::memset(m_header, 0, sizeof m_header);
}

SCCharData::~SCCharData() { Clear(); }

SCCharData::SCCharData(const SCCharData& other) : SCCharData() { *this = other; }

// Frees the blocks only; counts and header fields stay, so callers wanting an empty character must
// zero the counts themselves.
void SCCharData::Clear() {
  if (m_hPoints != nullptr) FreeHandle(&m_hPoints);
  if (m_hEnds != nullptr) FreeHandle(&m_hEnds);
  m_hPoints = m_hEnds = nullptr;
}

namespace {

// A new full-size block holding the first bytes of `src`; 0 when it cannot
// be had (GetMemory shows the out-of-memory box).
HGLOBAL CopyBlock(HGLOBAL src, int bytes) {
  HGLOBAL dst = nullptr;
  if (GetMemory(&dst, bytes) == 0 || dst == nullptr) return nullptr;
  HandleClass to(dst, 1), from(src, 1);
  auto* d = static_cast<std::uint8_t*>(to.Lock());
  const auto* s = static_cast<const std::uint8_t*>(from.Lock());
  // A source smaller than the full size is copied only up to its own end.
  if (d != nullptr && s != nullptr)
    std::memcpy(d, s, std::min<std::size_t>(static_cast<std::size_t>(bytes), GlobalSize(src)));
  return dst;
}

}  // namespace

SCCharData& SCCharData::operator=(const SCCharData& other) {
  if (this == &other) return *this;
  m_nPoints = other.m_nPoints;
  m_nContours = other.m_nContours;
  std::memcpy(m_header, other.m_header, sizeof m_header);
  m_nShort = other.m_nShort;
  Clear();
  if (other.m_hPoints == nullptr) return *this;
  m_hPoints = CopyBlock(other.m_hPoints, kPointBlockBytes);
  m_hEnds = CopyBlock(other.m_hEnds, kEndBlockBytes);
  if (m_hPoints == nullptr || m_hEnds == nullptr) {
    // Half a character is no character.
    Clear();
    m_nPoints = m_nContours = 0;
  }
  return *this;
}

int SCCharData::Field(int byte) const {
  // The last valid offset is the size minus 2; anything outside reads as 0.
  if (byte < 0 || byte + 2 > static_cast<int>(sizeof m_header)) return 0;
  std::int16_t v;
  std::memcpy(&v, m_header + byte, 2);
  return v;
}

void SCCharData::SetField(int byte, int value) {
  if (byte < 0 || byte + 2 > static_cast<int>(sizeof m_header)) return;
  // Only the low 16 bits are kept: 40000 reads back through Field as -25536.
  const auto v = static_cast<std::int16_t>(value);
  std::memcpy(m_header + byte, &v, 2);
}
