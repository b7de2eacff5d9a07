/*
 * Wraps Zeprin's file functions so that a caller's access record, header and index stay in step.
 * Opening leaves the record in read mode; writing and deleting change the mode text for the length
 * of one call. The index handle lives in the caller's variable but is replaced and freed here, so
 * a copy of it goes stale after an open, a delete or a close. The index helpers stay within the
 * block's real size.
 */
#include "editor/app/window_protocol.h"

#include <algorithm>
#include <cstring>

#include "outside/zeprin/zeprin.h"

namespace glimret {

namespace {

// The mode text of the record, restored when the scope ends.
class ModeScope {
 public:
  // The mode is handled as five bytes without a terminator, so `mode` must supply at least five:
  // "del  " carries two blanks for that.
  ModeScope(BrennoFileAccessParam& rec, const char* mode) : rec_(rec) {
    std::memcpy(saved_, rec.m_szMode, 5);
    std::memcpy(rec.m_szMode, mode, 5);
  }
  ~ModeScope() { std::memcpy(rec_.m_szMode, saved_, 5); }
  ModeScope(const ModeScope&) = delete;
  ModeScope& operator=(const ModeScope&) = delete;

 private:
  BrennoFileAccessParam& rec_;
  char saved_[5];
};

// Releases outstanding locks first, the low byte of GlobalFlags being the lock count, and clears
// the caller's handle so that a second call does nothing.
void FreeIndex(HGLOBAL& index) {
  if (index != nullptr) {
    while (GlobalFlags(index) & 0xFF) GlobalUnlock(index);
    GlobalFree(index);
  }
  index = nullptr;
}

}  // namespace

int OpenFont(BrennoFileAccessParam& rec, std::uint16_t* header, HGLOBAL& index, int& count) {
  FreeIndex(index);
  count = 0;
  rec.m_nStatus = 0;
  rec.AllocIOBuffer();
  const int st = Zeprin_OpenFont(&rec, header);
  // Failure shows in the return value or in the record; the return value wins when both are set.
  // At this point count is 0 and index is null.
  if (st != 0 || rec.m_nStatus != 0) return st != 0 ? st : rec.m_nStatus;
  HGLOBAL h = nullptr;
  Zeprin_GetRecIndex(&rec, header, &h);
  index = h;
  count = header ? header[kHeaderCount] : IndexEntries(index);
  std::memcpy(rec.m_szMode, "read ", 5);
  return 0;
}

int ReopenFont(BrennoFileAccessParam& rec, std::uint16_t* header, HGLOBAL& index, int& count) {
  CloseFont(rec, index);
  return OpenFont(rec, header, index, count);
}

int ReadChar(BrennoFileAccessParam& rec, int number, ZKCharData& ch) {
  return Zeprin_GetCharKXY(&rec, number, &ch);
}

int WriteChar(BrennoFileAccessParam& rec, int number, const ZKCharData& ch) {
  ModeScope mode(rec, "write");
  return Zeprin_SaveCharKXY(&rec, number, &ch);
}

namespace {

// The first `bytes` bytes of two blocks are equal (both may be empty).
bool SameBlock(HGLOBAL a, HGLOBAL b, std::size_t bytes) {
  // Comes before the null tests, because a character without points or contours may have no
  // blocks.
  if (bytes == 0) return true;
  if (a == nullptr || b == nullptr || GlobalSize(a) < bytes || GlobalSize(b) < bytes) return false;
  const void* pa = GlobalLock(a);
  const void* pb = GlobalLock(b);
  const bool same = pa != nullptr && pb != nullptr && std::memcmp(pa, pb, bytes) == 0;
  if (pa != nullptr) GlobalUnlock(a);
  if (pb != nullptr) GlobalUnlock(b);
  return same;
}

}  // namespace

bool SameCharacterContent(const ZKCharData& a, const ZKCharData& b) {
  if (a.m_header[ZKCharData::kPointCount] != b.m_header[ZKCharData::kPointCount]) return false;
  if (a.m_leftLine != b.m_leftLine || a.m_rightLine != b.m_rightLine || a.m_nContours != b.m_nContours)
    return false;
  // With metric lines the width words follow the lines and the points (every
  // edit, and the paint, derive them anew); without, they are the widths.
  if (a.m_leftLine == 0 && a.m_rightLine == 0)
    for (int w : {ZKCharData::kAdvanceWidth, ZKCharData::kLeftSideBearing, ZKCharData::kBlackWidth,
                  ZKCharData::kRightSideBearing})
      if (a.m_header[w] != b.m_header[w]) return false;
  const std::size_t n = a.PointCount();
  const std::size_t contours = static_cast<std::size_t>(std::max(0, static_cast<int>(a.m_nContours)));
  // Kinds take 2 bytes a point and coordinates 4: with 10 points the first 20, 40 and 40 bytes are
  // compared. Whatever a block holds beyond that is ignored.
  return SameBlock(a.m_hKind, b.m_hKind, 2 * n) && SameBlock(a.m_hX, b.m_hX, 4 * n) &&
         SameBlock(a.m_hY, b.m_hY, 4 * n) && SameBlock(a.m_hContours, b.m_hContours, contours * sizeof(ContourEntry));
}

int AddChar(BrennoFileAccessParam& rec, int flag, int number, const ZKCharData& ch, bool* exists) {
  std::int32_t out1 = 0, out2 = 0;
  const int st = Zeprin_SaveCharKXY_New(flag, &rec, number, &ch, &out1, &out2);
  if (exists) *exists = out1 == 19;
  return st;
}

int DeleteChar(BrennoFileAccessParam& rec, std::uint16_t* header, HGLOBAL& index, int number) {
  int st = 0;
  {
    // The inner scope puts the old mode text back before the index is read again.
    ModeScope mode(rec, "del  ");
    ZKCharData scratch;
    st = Zeprin_DeleteChar(&rec, number, &scratch);
  }
  if (st != 0) return st;
  HGLOBAL h = nullptr;
  // The reload gives the header no count of its own: word 58 goes down by
  // the one character that left the index.
  Zeprin_GetRecIndex(&rec, nullptr, &h);
  FreeIndex(index);
  index = h;
  // The word is unsigned, so taking 1 from 0 would give 65535.
  if (header != nullptr && header[kHeaderCount] != 0) --header[kHeaderCount];
  return 0;
}

int UpdateHeader(BrennoFileAccessParam& rec, const std::uint16_t* header) {
  void* buffer = GlobalLock(rec.m_hIOBuffer);
  const int st = Plindo_UpdateFontHeader(header, buffer);
  if (buffer) GlobalUnlock(rec.m_hIOBuffer);
  return st;
}

int CloseFont(BrennoFileAccessParam& rec, HGLOBAL& index) {
  int st = 0;
  if (rec.m_pOpen != nullptr) st = Zeprin_CloseFont(&rec);
  // Freed whatever the close returned, and also when no font is open.
  FreeIndex(index);
  return st;
}

int IndexEntries(HGLOBAL index) {
  // A trailing partial entry is dropped: 20 bytes make 3 entries.
  return index ? static_cast<int>(GlobalSize(index) / kIndexEntryBytes) : 0;
}

int IndexWalkCount(HGLOBAL index, int count) { return std::clamp(count, 0, IndexEntries(index)); }

int IndexCharNumber(HGLOBAL index, int position) {
  if (position < 0 || position >= IndexEntries(index)) return -1;
  const auto* words = static_cast<const std::uint16_t*>(GlobalLock(index));
  if (words == nullptr) return -1;
  // Position 2 is word 6, byte 12 of the block.
  const int number = words[static_cast<std::size_t>(position) * 3];
  GlobalUnlock(index);
  return number;
}

std::string FontName(const std::uint16_t* header) {
  const auto* bytes = reinterpret_cast<const char*>(header) + kFontNameByte;
  return std::string(bytes, strnlen(bytes, kFontNameField));
}

void SetFontName(std::uint16_t* header, const std::string& name) {
  auto* bytes = reinterpret_cast<char*>(header) + kFontNameByte;
  // Clearing first removes the rest of a longer old name; of an 80-byte name 77 are copied and
  // byte 95 of the header stays 0.
  std::memset(bytes, 0, kFontNameField);
  std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), kFontNameField - 1));
}

}  // namespace glimret
