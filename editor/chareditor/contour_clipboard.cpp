/*
 * Turns the selected contours of a character into a byte stream and merges such a stream into a
 * character. Writing walks the contour table and the point arrays side by side; reading builds the
 * contours in local storage and hands them over only after the last check. Paste then edits a copy
 * of the working character, takes the undo snapshot and swaps the copy in; that order keeps a
 * failed paste from altering the outline. Writing adds the source's left side bearing to x and
 * pasting subtracts the target's, so the two must change together.
 */
#include "editor/chareditor/contour_clipboard.h"

#include <cmath>
#include <utility>

#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/winmem.h"

namespace chared {

namespace {

// A block locked for the time of a read; null when it is missing or
// shorter than `bytes`.
class Locked {
 public:
  Locked(HGLOBAL h, std::size_t bytes) : h_(h) {
    if (h_ == nullptr || GlobalSize(h_) < bytes) return;
    p_ = GlobalLock(h_);
  }
  ~Locked() {
    if (p_ != nullptr) GlobalUnlock(h_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  template <class T>
  const T* as() const {
    return static_cast<const T*>(p_);
  }
  bool ok() const { return p_ != nullptr; }

 private:
  HGLOBAL h_;
  void* p_ = nullptr;
};

float LeftSideBearing(const ZKCharData& ch) { return static_cast<float>(ch.SignedWord(ZKCharData::kLeftSideBearing)); }

constexpr std::size_t kPointBytes = 4 + 4 + 2;

}  // namespace

int SelectedContourCount(ZKCharData& ch) {
  int n = 0;
  for (int c = 0; c < ch.m_nContours; ++c)
    if (Molvar_IsContourSelected(&ch, c) != 0) ++n;
  return n;
}

void SerializeSelection(CArchive& ar, ZKCharData& ch) {
  const std::size_t points = ch.PointCount();
  const std::size_t contours = ch.m_nContours > 0 ? static_cast<std::size_t>(ch.m_nContours) : 0;
  Locked table(ch.m_hContours, contours * sizeof(ContourEntry));
  Locked kinds(ch.m_hKind, points * 2);
  Locked xs(ch.m_hX, points * 4);
  Locked ys(ch.m_hY, points * 4);
  if (contours == 0 || !table.ok() || !kinds.ok() || !xs.ok() || !ys.ok()) {
    ar << 0;
    return;
  }
  // The table must cover exactly the point arrays, or the walk would read
  // past them.
  std::size_t sum = 0;
  for (std::size_t c = 0; c < contours; ++c) sum += table.as<ContourEntry>()[c].points;
  if (sum > points) {
    ar << 0;
    return;
  }
  // The count uses the same test as the loop below, so the number written matches the records that
  // follow.
  ar << SelectedContourCount(ch);
  const float xo = LeftSideBearing(ch);
  std::size_t first = 0;
  for (std::size_t c = 0; c < contours; ++c) {
    const int k = table.as<ContourEntry>()[c].points;
    if (Molvar_IsContourSelected(&ch, static_cast<int>(c)) != 0) {
      ar << k;
      for (int i = 0; i < k; ++i) {
        const std::size_t p = first + static_cast<std::size_t>(i);
        ar << (xs.as<float>()[p] + xo) << ys.as<float>()[p] << static_cast<short>(kinds.as<std::int16_t>()[p]);
      }
    }
    // Moves on for unselected contours too, since the arrays hold the points of all of them: with
    // 4, 3 and 5 points the third contour starts at 7.
    first += static_cast<std::size_t>(k);
  }
}

std::vector<std::uint8_t> SelectionBytes(ZKCharData& ch) {
  std::vector<std::uint8_t> out;
  CArchive ar(out);
  SerializeSelection(ar, ch);
  // Closed explicitly, because the archive's destructor would run only after the return value has
  // been formed.
  ar.Close();
  return out;
}

PasteStatus ReadClipboardContours(std::span<const std::uint8_t> bytes, std::vector<ClipContour>& out) {
  out.clear();
  std::vector<ClipContour> got;
  try {
    CArchive ar(bytes);
    std::size_t left = bytes.size();
    if (left < 4) return PasteStatus::kBadData;
    int n = 0;
    ar >> n;
    left -= 4;
    // Each contour needs its count and one point at least.
    if (n < 0 || static_cast<std::size_t>(n) > left / (4 + kPointBytes)) return PasteStatus::kBadData;
    long total = 0;
    got.reserve(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
      if (left < 4) return PasteStatus::kBadData;
      int k = 0;
      ar >> k;
      left -= 4;
      if (k < 1 || static_cast<std::size_t>(k) > left / kPointBytes) return PasteStatus::kBadData;
      total += k;
      // Checked before the vectors are sized, so the limit also holds down what is allocated.
      if (total > kMaxClipboardPoints) return PasteStatus::kBadData;
      ClipContour cc;
      cc.kinds.resize(static_cast<std::size_t>(k));
      cc.x.resize(static_cast<std::size_t>(k));
      cc.y.resize(static_cast<std::size_t>(k));
      for (int i = 0; i < k; ++i) {
        float x = 0, y = 0;
        short kind = 0;
        ar >> x >> y >> kind;
        if (!std::isfinite(x) || !std::isfinite(y) || kind < 12 || kind > 15) return PasteStatus::kBadData;
        cc.x[static_cast<std::size_t>(i)] = x;
        cc.y[static_cast<std::size_t>(i)] = y;
        cc.kinds[static_cast<std::size_t>(i)] = kind;
      }
      left -= static_cast<std::size_t>(k) * kPointBytes;
      got.push_back(std::move(cc));
    }
  } catch (const CArchiveException&) {
    return PasteStatus::kBadData;
  }
  out = std::move(got);
  return PasteStatus::kOk;
}

PasteStatus PasteContours(std::span<const std::uint8_t> bytes, ZKCharData& work, PasteState& state, bool shiftHeld,
                          CharUndoHistory& undo, const SelectionBox& box) {
  // Clears the flag on every return path, the early ones included; the flag is read below, before
  // this runs.
  struct ClearInPlace {
    PasteState& s;
    ~ClearInPlace() { s.inPlace = false; }
  } clear{state};

  std::vector<ClipContour> contours;
  if (ReadClipboardContours(bytes, contours) != PasteStatus::kOk) return PasteStatus::kBadData;
  long existing = work.PointCount();
  long added = 0;
  for (const auto& c : contours) added += static_cast<long>(c.x.size());
  if (existing + added > kMaxClipboardPoints) return PasteStatus::kEditFailed;

  const bool inPlace = state.inPlace || shiftHeld;
  const int count = inPlace ? state.count : state.count + 1;
  // With a step of 20 the first paste after Copy moves by 20 and the second by 40. The new count
  // reaches the state only after success.
  const float offset = inPlace ? 0.0f : static_cast<float>(count) * state.step;
  const float xo = LeftSideBearing(work);

  // The edit runs on a copy, so that a contour the character refuses
  // leaves the working character as it was.
  ZKCharData copy(work);
  if (!CharCopyComplete(copy)) return PasteStatus::kNoMemory;
  Molvar_DeSelectAllPoints(&copy);
  for (auto& c : contours) {
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      // An x stored as 150, pasted with offset 20 into a character whose left side bearing is 80,
      // becomes 90.
      c.x[i] = c.x[i] + offset - xo;
      c.y[i] = c.y[i] + offset;
      // Finite input can still overflow to infinity in these sums.
      if (!std::isfinite(c.x[i]) || !std::isfinite(c.y[i])) return PasteStatus::kEditFailed;
    }
    const int index = copy.m_nContours;
    if (Molvar_AddContour(&copy, c.kinds.data(), c.x.data(), c.y.data(), static_cast<int>(c.x.size())) == 0 ||
        copy.m_nContours != index + 1)
      return PasteStatus::kEditFailed;
    Molvar_SelectContour(&copy, index);
  }
  // Taken once every contour was accepted, so a refused one leaves no undo step, and before the
  // swap, so it records the character without the pasted contours.
  if (!undo.PushUndo(work, box)) return PasteStatus::kNoMemory;
  // The snapshot wrote the box into the working character's editor block.
  std::copy(std::begin(work.m_editorBlock), std::end(work.m_editorBlock), std::begin(copy.m_editorBlock));
  SwapCharData(work, copy);
  state.count = count;
  return PasteStatus::kOk;
}

bool DeleteSelectedContours(ZKCharData& work, CharUndoHistory& undo, const SelectionBox& box) {
  // Tested before the snapshot, so that a call with nothing selected adds no undo step.
  if (Molvar_HasContourSelected(&work) == 0) return false;
  if (!undo.PushUndo(work, box)) return false;
  int flag = 0;
  Jastro_DeletePoints(&work, &flag);
  Molvar_DeSelectAllPoints(&work);
  return true;
}

}  // namespace chared
