/*
 * Manages the lifetime of the font access record and copies header data between callers'
 * structures and the font file's layout. The record owns its I/O buffer from allocation until
 * destruction, across any number of opens and closes. The font header helper edits that buffer in
 * place once the caller has locked it, while the two character helpers fill a block the caller
 * provides.
 */
#include "outside/plindo/plindo.h"

#include <algorithm>
#include <cstring>

#include "fontfiles/font_header.h"
#include "fontfiles/fortran_style.h"
#include "memory/haspin/haspin.h"
#include "outside/plindo/font_access.h"

BrennoFileAccessParam::BrennoFileAccessParam()
    : m_nFileKind(kFileKindBE),
      m_szFilePath{},
      m_szMode{'r', 'e', 'a', 'd', ' '},
      m_nUnit(0),
      m_cAccess(' '),
      m_nFlag(0),
      m_hIOBuffer(nullptr),
      m_nStatus(0),
      m_pOpen(nullptr) {}

BrennoFileAccessParam::~BrennoFileAccessParam() {
  // The close comes first because it may still have to save header words changed in the I/O
  // buffer, which the next line frees.
  if (m_pOpen) plindo::CloseFont(this, "Plindo");
  FreeHandle(&m_hIOBuffer);
}

int BrennoFileAccessParam::AllocIOBuffer() {
  if (m_hIOBuffer) return 1;
  return GetMemory(&m_hIOBuffer, kIOBufferWords * 2);
}

namespace {

// Header words the caller may change: the text area and creation date, and
// the metric words of the metrics block (which starts at word 56 with its
// length).
bool caller_word(int k, int metrics_len) {
  if (k >= 2 && k <= 48) return true;
  if (k >= 50 && k <= 52) return true;
  // A 12-word block ends at 56 + 12 - 1 = 67; a 19-word block would end at 74 and is cut to 71,
  // the last word of the caller's array.
  const int metrics_end = std::min(kFontHeaderWords - 1, 56 + metrics_len - 1);
  return k >= 59 && k <= metrics_end;
}

}  // namespace

int Plindo_UpdateFontHeader(const std::uint16_t* header, void* buffer) {
  if (!header || !buffer) return 1;
  auto* live = static_cast<std::int16_t*>(buffer);
  orl::rws::HeaderLayout layout;
  if (!orl::rws::header_layout(live, &layout) || layout.h < kFontHeaderWords) return 3;
  const int metrics_len = live[56];
  for (int k = 0; k < kFontHeaderWords; ++k)
    if (caller_word(k, metrics_len)) live[k] = static_cast<std::int16_t>(header[k]);
  return 0;
}

int Plindo_CopyContourHeader(const ZKCharData* ch, void* dest) {
  if (!ch || !dest) return -1;
  const int nc = std::max(0, static_cast<int>(ch->m_nContours));
  auto* out = static_cast<std::uint16_t*>(dest);
  const std::size_t bytes = static_cast<std::size_t>(nc) * sizeof(ContourEntry);
  if (nc > 0) {
    if (!ch->m_hContours || GlobalSize(ch->m_hContours) < bytes) return -1;
    HandleClass lock(ch->m_hContours, 1);
    const void* table = lock.Lock();
    if (!table) return -1;
    std::memcpy(out + 2, table, bytes);
  }
  // The length of the directory: 2 + 6n words in block/word form.
  const auto bw = orl::ftn::to_block_word(2 + 6L * nc);
  // For two contours the length is 14 words and the result 28 bytes. It is stored last, so a
  // failed size check or lock leaves dest untouched.
  out[0] = static_cast<std::uint16_t>(bw.block);
  out[1] = static_cast<std::uint16_t>(bw.word);
  return static_cast<int>(bytes + 4);
}

int Plindo_CopyCharHeader(const ZKCharData* ch, void* dest) {
  if (!ch || !dest) return -1;
  auto* out = static_cast<unsigned char*>(dest);
  std::memset(out, 0, kCharHeaderBlockBytes);
  std::memcpy(out, ch->m_header, sizeof ch->m_header);
  // The 19 header words take 38 bytes, so the lines start at an offset that is not a multiple of 4
  // and are copied bytewise.
  const std::int32_t lines[2] = {ch->m_leftLine, ch->m_rightLine};
  std::memcpy(out + sizeof ch->m_header, lines, sizeof lines);
  return kCharHeaderBlockBytes;
}
