/*
 * Reads SC fonts through the record layer and hands single characters over as SCCharData. Opening
 * a font fills the caller's I/O buffer with its header and index, and the index and character
 * calls work from that same buffer, so it must stay untouched between open and close. The calls
 * lock the buffer afresh and consult a table of open units, which the open sets and the close
 * resets. A character passes through scratch vectors, where its lengths and contour positions are
 * checked before anything is copied into the result.
 */
#include "outside/drusk/drusk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fontfiles/char_access.h"
#include "fontfiles/char_record.h"
#include "fontfiles/font_header.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/record_file.h"
#include "memory/haspin/haspin.h"
#include "outside/zeprin/zeprin.h"

namespace {

constexpr int kNotOpen = 6, kNoBuffer = 7, kDamaged = 3, kNoRoom = 17;
constexpr int kHeaderWords = drusk::kHeaderBytes / 2;  // 79
constexpr int kRecordHeaderWords = 17;

// Indexed directly by unit number, so UnitOk has to pass first. The flag belongs to the unit, not
// to the access block: two blocks with the same unit share it.
bool g_open[100] = {};

// Keeps the returned status and the stored one equal; acc must already be known to be non-null.
int Done(BrennoFileAccessParam* acc, int status) {
  acc->m_nStatus = status;
  return status;
}

bool UnitOk(const BrennoFileAccessParam* acc) { return acc->m_nUnit >= 1 && acc->m_nUnit <= 99; }

// The I/O buffer locked for one call.
class Buffer {
 public:
  explicit Buffer(BrennoFileAccessParam* acc) : h_(acc->m_hIOBuffer, 1) {
    words = static_cast<std::int16_t*>(h_.Lock());
    // GlobalSize counts bytes, the record layer 16-bit words; the cap keeps the cast to int from
    // overflowing.
    capacity = words ? static_cast<int>(std::min<std::size_t>(GlobalSize(acc->m_hIOBuffer) / 2, 0x7FFFFFFF)) : 0;
  }
  std::int16_t* words = nullptr;
  int capacity = 0;

 private:
  HandleClass h_;
};

// Brings its own small buffer, so a unit can be closed when the caller's I/O buffer is gone. The
// last two arguments are the lengths of the path and mode strings.
void CloseUnit(int unit) {
  const int op = 5;
  std::int16_t dummy[2048] = {};
  const int cap = 2048;
  char mode = ' ';
  int status = 0;
  rws_file(&op, &unit, "", dummy, &cap, &mode, &status, 0, 1);
}

}  // namespace

extern "C" {

int Drusk_OpenFont(BrennoFileAccessParam* acc, void* header) {
  if (acc == nullptr) return kNotOpen;
  if (!UnitOk(acc)) return Done(acc, 5);
  if (acc->m_hIOBuffer == nullptr) return Done(acc, kNoBuffer);
  // A unit holds one font: the earlier one is closed even if the new open then fails.
  if (g_open[acc->m_nUnit]) Drusk_CloseFont(acc);
  Buffer b(acc);
  if (b.words == nullptr) return Done(acc, kNoBuffer);
  const int op = 4;
  char mode = ' ';
  int status = 0;
  const int unit = acc->m_nUnit;
  // The path may fill its array without a terminating zero.
  const int len = static_cast<int>(strnlen(acc->m_szFilePath, sizeof acc->m_szFilePath));
  rws_file(&op, &unit, acc->m_szFilePath, b.words, &b.capacity, &mode, &status, len, 1);
  if (status != 0) return Done(acc, status);
  orl::rws::HeaderLayout layout;
  const std::string_view format = orl::rws::header_format(b.words);
  if (!orl::rws::header_layout(b.words, &layout) || !(format == "SC" || format == "sc") ||
      layout.entries != kHeaderWords) {
    // The record layer has the unit open by now but g_open is not yet set, so Drusk_CloseFont
    // would return without closing it.
    CloseUnit(unit);
    return Done(acc, kDamaged);
  }
  acc->m_cAccess = mode;
  g_open[unit] = true;
  if (header != nullptr) std::memcpy(header, b.words, drusk::kHeaderBytes);
  return Done(acc, 0);
}

int Drusk_GetRecIndex(BrennoFileAccessParam* acc, void* header, HGLOBAL* index) {
  if (index != nullptr) *index = nullptr;
  if (acc == nullptr) return kNotOpen;
  if (!UnitOk(acc) || !g_open[acc->m_nUnit]) return Done(acc, kNotOpen);
  if (index == nullptr) return Done(acc, kNoRoom);
  Buffer b(acc);
  if (b.words == nullptr) return Done(acc, kNoBuffer);
  orl::rws::settle_index(b.words);
  orl::rws::HeaderLayout layout;
  if (!orl::rws::header_layout(b.words, &layout)) return Done(acc, kDamaged);
  // Takes no more entries than the buffer can hold behind the header: 1000 words leave room for
  // (1000 - 79) / 3 = 307.
  const long n = std::min<long>(layout.n, (b.capacity - layout.entries) / 3);
  HGLOBAL h = nullptr;
  // An empty font still gets a block of one entry, so the count in header word 58, not the block
  // size, tells how many entries are real.
  if (GetMemory(&h, static_cast<int>(std::max<long>(n, 1) * 6)) == 0) return Done(acc, kNoRoom);
  auto* e = static_cast<std::uint16_t*>(GlobalLock(h));
  for (long k = 0; k < n; ++k) {
    // A stored -25535 becomes 40000; a plain cast to unsigned would give 40001.
    const std::int16_t* w = b.words + layout.entries + 3 * k;
    // Numbers above 32767 are stored as the number minus 65535.
    e[3 * k] = static_cast<std::uint16_t>(w[0] < 0 ? w[0] + 65535 : w[0]);
    e[3 * k + 1] = static_cast<std::uint16_t>(w[1]);
    e[3 * k + 2] = static_cast<std::uint16_t>(w[2]);
  }
  GlobalUnlock(h);
  *index = h;
  if (header != nullptr) {
    const auto count = static_cast<std::int16_t>(n);
    std::memcpy(static_cast<std::uint8_t*>(header) + 58 * 2, &count, 2);
  }
  return Done(acc, 0);
}

int Drusk_GetChar(BrennoFileAccessParam* acc, int number, SCCharData* sc) {
  if (acc == nullptr) return kNotOpen;
  if (sc != nullptr) {
    // Emptied before any check, so that every later failure leaves no blocks and zero counts
    // behind.
    sc->Clear();
    sc->m_nPoints = sc->m_nContours = 0;
  }
  if (!UnitOk(acc) || !g_open[acc->m_nUnit]) return Done(acc, kNotOpen);
  if (sc == nullptr) return Done(acc, kNoRoom);
  Buffer b(acc);
  if (b.words == nullptr) return Done(acc, kNoBuffer);
  float header[kRecordHeaderWords] = {};
  // Directory: 2 + 6 words a contour; point area: 2 + 2 words a point.
  const int dirCap = 2 + 6 * SCCharData::kMaxContours, pointCap = 2 + 2 * SCCharData::kMaxPoints;
  // Scratch of the largest record, kept between calls (a font is read
  // character after character).
  static thread_local std::vector<std::int16_t> dir, area;
  // Shrinking to two zeros and growing again clears every word without giving up the allocation,
  // so nothing of the previous character remains.
  dir.assign(2, 0);
  area.assign(2, 0);
  dir.resize(static_cast<std::size_t>(dirCap));
  area.resize(static_cast<std::size_t>(pointCap));
  int n = number, status = 0;
  const int unit = acc->m_nUnit;
  char mode = acc->m_cAccess;
  rws_char("READ ", &unit, &n, &mode, b.words, &b.capacity, header, dir.data(), &dirCap, area.data(), &pointCap,
           &status, 5, 1);
  acc->m_cAccess = mode;
  if (status != 0) return Done(acc, status);
  // The directory and the point area as stored, checked before use.
  const long dLen = orl::ftn::from_block_word(dir[0], dir[1]);
  const long pLen = orl::ftn::from_block_word(area[0], area[1]);
  // Both lengths include their own two words: two contours with seven points give 14 and 16, hence
  // (14 - 2) / 6 = 2 and (16 - 2) / 2 = 7.
  const long contours = (dLen - 2) / 6, points = (pLen - 2) / 2;
  if (dLen < 2 || (dLen - 2) % 6 != 0 || pLen < 2 || pLen % 2 != 0 || contours > SCCharData::kMaxContours ||
      points > SCCharData::kMaxPoints)
    return Done(acc, kDamaged);
  std::vector<std::int16_t> ends;
  long at = 0;
  for (long c = 0; c < contours; ++c) {
    const std::int16_t* e = dir.data() + 2 + 6 * c;
    const long first = (orl::ftn::from_block_word(e[0], e[1]) - 1) / 2 - 1;  // data position 2f + 1, 1-based f
    const long count = e[5];
    // Contours must follow each other without gap or overlap. After a first contour of four points
    // the second must name position 11, since (11 - 1) / 2 - 1 = 4.
    if (first != at || count < 0 || at + count > points) return Done(acc, kDamaged);
    at += count;
    // Stores the running total, one past the contour's last point: contours of four and three
    // points give 4 and 7.
    ends.push_back(static_cast<std::int16_t>(at));
  }
  if (GetMemory(&sc->m_hPoints, SCCharData::kPointBlockBytes) == 0 ||
      GetMemory(&sc->m_hEnds, SCCharData::kEndBlockBytes) == 0) {
    sc->Clear();
    return Done(acc, kNoRoom);
  }
  {
    HandleClass ph(sc->m_hPoints, 1), eh(sc->m_hEnds, 1);
    std::memcpy(ph.Lock(), area.data() + 2, static_cast<std::size_t>(2 * at) * 2);
    if (!ends.empty()) std::memcpy(eh.Lock(), ends.data(), ends.size() * 2);
  }
  auto word = [&](int slot) { return static_cast<int>(std::lround(header[slot])); };
  sc->m_nPoints = static_cast<std::int32_t>(at);
  sc->m_nContours = static_cast<std::int32_t>(contours);
  std::memset(sc->m_header, 0, sizeof sc->m_header);
  // The plain copy comes first so that the named fields set below win where they share an offset.
  for (int k = 0; k < 16; ++k) sc->SetField(2 * k, word(k));
  sc->SetField(SCCharData::kNumberByte, n);
  // The minima are held one above the record's value: 10 in slot 12 becomes 11.
  sc->SetField(SCCharData::kXMinByte, word(12) + 1);
  sc->SetField(SCCharData::kYMinByte, word(14) + 1);
  sc->SetField(SCCharData::kPointsByte, static_cast<int>(at));
  sc->SetField(SCCharData::kContoursByte, static_cast<int>(contours));
  sc->m_nShort = static_cast<std::int16_t>(word(16));
  return Done(acc, 0);
}

int Drusk_CloseFont(BrennoFileAccessParam* acc) {
  if (acc == nullptr) return kNotOpen;
  // Closing a unit that is not open counts as success, so a repeated close does no harm.
  if (!UnitOk(acc) || !g_open[acc->m_nUnit]) return Done(acc, 0);
  CloseUnit(acc->m_nUnit);
  g_open[acc->m_nUnit] = false;
  return Done(acc, 0);
}

}  // extern "C"
