/*
 * Finds which contours of two outlines correspond and how far one outline is shifted against the
 * other. afident copies both outlines into 1-based arrays, calls the one with more contours A, and
 * keeps only contours whose boxes resemble one of the other side. atmfil then assigns B contours
 * to A contours, running contour search, kind, measures, classification and plausibility in that
 * order inside the work area of af_work_area. Its numbers refer to the kept contours, so afident
 * translates them back to the full outlines before it returns a complete or partial map.
 */
#include "outline/afident.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "outline/afident_measures.h"

namespace orl::outline {

namespace {

struct ErrorText {
  int16_t code;
  const char* text;
};

// The texts are 37 characters; the 1023 text has one dash more, which the
// message field does not take.
constexpr ErrorText kErrorTexts[] = {
    {1002, "unknown kind of ZK1 contour ---------"}, {1003, "unknown kind of ZK2 contour ---------"},
    {1010, "buffer for contour-data too small ---"}, {1021, "too many digits in ZK-contour -------"},
    {1022, "khead-buffer too small --------------"}, {1023, "ZK-contour is not closed -------------"},
    {1024, "division by zero --------------------"}, {1030, "wrong zklage-data -------------------"},
    {1040, "buffer for contour-data too small ---"}, {1099, "unknown type-1 error ----------------"},
};

// Writes text into the blank-padded field (cut at its length).
void put_message(char* message, int32_t len, const char* text, size_t text_len) {
  if (!message || len <= 0) return;
  std::memset(message, ' ', static_cast<size_t>(len));
  std::memcpy(message, text, std::min(text_len, static_cast<size_t>(len)));
}

// The field gets 15 characters of prefix and 37 of text, 52 in all. The text is read at that fixed
// length, so an entry in the table must not be shorter.
void error_message(int16_t code, char* message, int32_t len) {
  const char* text = af_error_text(code);
  if (!*text) return;  // a code outside the table leaves the field blank
  char buf[64];
  std::snprintf(buf, sizeof buf, "af-error %4d: ", code);
  std::string full = std::string(buf, 15) + std::string(text, 37);
  put_message(message, len, full.data(), full.size());
}

}  // namespace

// Returns an empty string, not null, for a code outside the table; error_message tests for that.
const char* af_error_text(int16_t code) {
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code) return e.text;
  return "";
}

// The slot must be null or hold a malloc block, which is freed first, so its contents are lost
// even when the new request fails. A size of 0 still gets one byte, so that a null slot means
// failure only.
int af_alloc(void*& slot, const int64_t& size) {
  if (slot) {
    std::free(slot);
    slot = nullptr;
  }
  if (size < 0) return kAfNoMemory;
  slot = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
  return slot ? 1 : kAfNoMemory;
}

// A null slot is allowed, so cleanup code can call this for blocks that were never allocated.
int af_free(void*& slot) {
  std::free(slot);
  slot = nullptr;
  return 1;
}

// The arrays are 1-based, and map needs room up to index zk1.count. The return value is always 0;
// the outcome is in state: 0 complete, 1 some contours of the second outline unassigned, 2 contour
// counts that do not fit, 3 another error.
int atmfil(const int32_t& mode, const int16_t* codes1, const float* x1, const float* y1, const int32_t& n1,
           const int16_t* codes2, const float* x2, const float* y2, const int32_t& n2, int32_t* map,
           int32_t& count1, int32_t& state, char* message, const int32_t& message_len) {
  AfWorkArea& w = af_work_area();
  if (message && message_len > 0) std::memset(message, ' ', static_cast<size_t>(message_len));
  state = 0;
  // Mode 0 selects set 1, mode 1 set 3 and mode 2 set 4. An outline 1 with exactly two contours
  // replaces this with set 2 below.
  w.weight_set = mode > 0 ? mode + 2 : 1;
  int16_t error_code = 0, error_class = 0;
  AfOutline& zk1 = w.zk[0];
  AfOutline& zk2 = w.zk[1];
  const int32_t np1 = std::max(n1, 0), np2 = std::max(n2, 0);

  // Each step relies on the results of the one before, so the lambda returns at the first error it
  // tests. The block after the call turns error_code and error_class into state and message in one
  // place.
  auto run = [&]() {
    afncont(codes1, np1, zk1.contours, zk1.count, error_code, error_class);
    if (error_code) return;
    afncont(codes2, np2, zk2.contours, zk2.count, error_code, error_class);
    if (error_code) return;
    // Mode 0 needs equal counts; the other modes also accept fewer contours in the second outline,
    // but not more.
    if (zk1.count == 0 || zk2.count == 0 || (mode == 0 && zk1.count != zk2.count) ||
        (mode != 0 && zk2.count > zk1.count)) {
      error_code = kAfFailed;
      error_class = 1;
      return;
    }
    count1 = zk1.count;
    // Here both outlines have one contour, so the only possible pair is set without any measuring.
    if (zk1.count == 1) {
      map[1] = 1;
      return;
    }
    if (zk1.count == 2) w.weight_set = 2;
    for (int a = 1; a <= zk1.count; ++a) map[a] = 0;
    // Point copies sized to the outlines (element 0 unused).
    zk1.x.assign(x1, x1 + np1 + 1);
    zk1.y.assign(y1, y1 + np1 + 1);
    zk2.x.assign(x2, x2 + np2 + 1);
    zk2.y.assign(y2, y2 + np2 + 1);
    // afident passes modes 1 and 2 only, so its coordinates do not go through this step.
    if (mode == 0) {
      int32_t kind = 1;
      af_normalize(kind, np2, zk2.x.data(), zk2.y.data(), 0.0f, 15000.0f, 0.0f, 15000.0f);
      af_normalize(kind, np1, zk1.x.data(), zk1.y.data(), 0.0f, 15000.0f, 0.0f, 15000.0f);
    }
    afkcont(zk1.x.data(), zk1.y.data(), zk1.count, zk1.contours, zk1.kind, error_code);
    afkcont(zk2.x.data(), zk2.y.data(), zk2.count, zk2.contours, zk2.kind, error_code);
    if (zk1.kind == 'c')
      af_measure_closed(codes1, zk1, error_code, error_class);
    else if (zk1.kind == 'o')
      af_measure_open(codes1, zk1, np1, error_code, error_class);
    else {
      // Class 2 makes the closing block print the text of this code; class 1 would replace it with
      // the kAfUnknownType1 text.
      error_code = kAfUnknownKind1;
      error_class = 2;
    }
    if (error_code) return;
    if (zk2.kind == 'c')
      af_measure_closed(codes2, zk2, error_code, error_class);
    else if (zk2.kind == 'o')
      af_measure_open(codes2, zk2, np2, error_code, error_class);
    else {
      error_code = kAfUnknownKind2;
      error_class = 2;
    }
    if (error_code) return;
    afclass(mode, zk1, zk2, w.scores, map, error_code);
    if (error_code) return;
    afplaus(mode, zk1, zk2, w.scores, map, error_code, error_class);
    if (error_code) return;
    // The second outline sets the goal, since it may be the smaller one. With 5 contours against
    // 3, three nonzero entries are complete and two give state 1.
    int assigned = 0;
    for (int a = 1; a <= zk1.count; ++a)
      if (map[a] != 0) ++assigned;
    if (assigned < zk2.count) {
      state = 1;
      const char* text = " identification not completely possible !";
      put_message(message, message_len, text, std::strlen(text));
    }
  };
  run();

  if (error_code != 0) {
    if (error_class == 1) {
      if (error_code == kAfFailed) {
        state = 2;
        const char* text =
            mode == 0 ? "number of contours ZK1/ZK2 are not equal" : "number of contours ZK2 greater than ZK1 ";
        put_message(message, message_len, text, std::strlen(text));
      } else {
        state = 3;
        error_message(kAfUnknownType1, message, message_len);
      }
    } else {
      state = 3;
      error_message(error_code, message, message_len);
    }
  }
  return 0;
}

namespace {

// A's or B's part of afident's work: its points (1-based copies) and
// contour ranges (0-based point indices).
struct OutlineCopy {
  // Falls when compact drops contours, while the arrays keep their allocated size. The pointers
  // below are views into a block that afident owns and frees.
  int32_t n = 0;
  float* x = nullptr;
  float* y = nullptr;
  int16_t* codes = nullptr;
};

int32_t count_starts(const int16_t* codes, int32_t n) {
  int32_t c = 0;
  for (int32_t i = 0; i < n; ++i)
    if (codes[i] == 12) ++c;
  return c;
}

// Widens the box passed in instead of resetting it, so the caller must set start values and can
// gather several contours in one box. The range is 0-based and the arrays are 1-based, hence p +
// 1.
void contour_box(const OutlineCopy& o, int32_t first, int32_t last, float& xmin, float& xmax, float& ymin,
                 float& ymax) {
  for (int32_t p = first; p < last; ++p) {  // every point but the closing one
    xmin = std::fmin(xmin, o.x[p + 1]);
    xmax = std::fmax(xmax, o.x[p + 1]);
    ymin = std::fmin(ymin, o.y[p + 1]);
    ymax = std::fmax(ymax, o.y[p + 1]);
  }
}

// Measures against the larger value: 96 and 100 give 0.04, 94 and 100 give 0.06. A larger value of
// 0 gives 0 instead of a division by zero.
float relative_difference(float a, float b) {
  float m = std::fmax(a, b);
  return m != 0.0f ? std::fabs(a - b) / m : 0.0f;
}

}  // namespace

// Returns 0 for a complete match, 1 when the matched boxes differ too much, 2 for a partial match,
// 3 for none and 4 when memory runs out. The offsets are written only with 0. The old value of map
// is not freed, and the new block belongs to the caller. Entries are B contour numbers from 1,
// with 0 for no partner; only with 0 and 2 do nonzero entries count in the full outline.
int16_t afident(const int32_t& n1_in, const int16_t* codes1_in, const float* x1_in, const float* y1_in,
                const int32_t& n2_in, const int16_t* codes2_in, const float* x2_in, const float* y2_in,
                float& offset_x, float& offset_y, int32_t*& map, uint32_t& map_count) {
  // Points before an outline's first contour start take no part.
  auto skip_lead = [](int32_t n, const int16_t* codes, int32_t& skip) {
    // Without any code 12, skip reaches n and the outline counts as empty.
    skip = 0;
    while (skip < n && codes[skip] != 12) ++skip;
    return std::max(n - skip, 0);
  };
  int32_t s1 = 0, s2 = 0;
  const int32_t n1 = n1_in > 0 && codes1_in ? skip_lead(n1_in, codes1_in, s1) : 0;
  const int32_t n2 = n2_in > 0 && codes2_in ? skip_lead(n2_in, codes2_in, s2) : 0;
  const int16_t* codes1 = codes1_in ? codes1_in + s1 : nullptr;
  const int16_t* codes2 = codes2_in ? codes2_in + s2 : nullptr;
  const float* x1 = x1_in ? x1_in + s1 : nullptr;
  const float* y1 = y1_in ? y1_in + s1 : nullptr;
  const float* x2 = x2_in ? x2_in + s2 : nullptr;
  const float* y2 = y2_in ? y2_in + s2 : nullptr;

  const int32_t c1 = n1 > 0 ? count_starts(codes1, n1) : 0;
  const int32_t c2 = n2 > 0 ? count_starts(codes2, n2) : 0;
  // On a tie the second outline becomes A. The map is indexed by A's contours and the offset runs
  // from A to B, so both depend on this choice and not on the argument order.
  const bool a_is_2 = c2 >= c1;
  const int32_t nA = a_is_2 ? n2 : n1, nB = a_is_2 ? n1 : n2;
  const int32_t cA = a_is_2 ? c2 : c1, cB = a_is_2 ? c1 : c2;
  const int16_t* codesA = a_is_2 ? codes2 : codes1;
  const int16_t* codesB = a_is_2 ? codes1 : codes2;
  const float* xA = a_is_2 ? x2 : x1;
  const float* yA = a_is_2 ? y2 : y1;
  const float* xB = a_is_2 ? x1 : x2;
  const float* yB = a_is_2 ? y1 : y2;
  // This value stays when allocation fails or no contour is pre-matched; later exits replace it.
  map_count = static_cast<uint32_t>(cB);

  void* area1 = nullptr;
  void* area2 = nullptr;
  void* area3 = nullptr;
  int16_t status = 0;
  auto point_bytes = [](int32_t n) { return static_cast<int64_t>(n + 1) * (4 + 4 + 2); };
  // One block holds x, y and codes, with the 2-byte codes last so that the floats stay aligned.
  // For n = 4 it has 50 bytes: x at 0, y at 20, codes at 40.
  auto carve = [](void* block, int32_t n, OutlineCopy& o) {
    o.n = n;
    o.x = static_cast<float*>(block);
    o.y = o.x + (n + 1);
    o.codes = reinterpret_cast<int16_t*>(o.y + (n + 1));
  };
  void* map_slot = nullptr;
  // A failure skips the remaining allocations, whose slots are still null and can be freed all the
  // same. The factor 11 is the number of cap-sized arrays laid out in area3 below and must change
  // with them.
  if (af_alloc(area1, point_bytes(nA)) != 1 || af_alloc(area2, point_bytes(nB)) != 1 ||
      af_alloc(map_slot, static_cast<int64_t>(cA + 1) * 4) != 1 ||
      af_alloc(area3, static_cast<int64_t>(std::max(cA, 1)) * 11 * 4) != 1) {
    // Handed over on failure too, since the block may exist already and the caller must be able to
    // free it.
    map = static_cast<int32_t*>(map_slot);
    af_free(area1);
    af_free(area2);
    af_free(area3);
    return 4;
  }
  map = static_cast<int32_t*>(map_slot);
  OutlineCopy A, B;
  carve(area1, nA, A);
  carve(area2, nB, B);
  for (int32_t i = 0; i < nA; ++i) {
    A.x[i + 1] = xA[i];
    A.y[i + 1] = yA[i];
    A.codes[i + 1] = codesA[i];
  }
  for (int32_t i = 0; i < nB; ++i) {
    B.x[i + 1] = xB[i];
    B.y[i + 1] = yB[i];
    B.codes[i + 1] = codesB[i];
  }
  // A has at least as many contours as B, so one capacity serves the arrays of both.
  const int32_t cap = std::max(cA, 1);
  int32_t* pre = static_cast<int32_t*>(area3);
  int32_t* mark = pre + cap;
  int32_t* rank = mark + cap;
  float* areaA = reinterpret_cast<float*>(rank + cap);
  float* aspectA = areaA + cap;
  float* areaB = aspectA + cap;
  float* aspectB = areaB + cap;
  int32_t* firstA = reinterpret_cast<int32_t*>(aspectB + cap);
  int32_t* lastA = firstA + cap;
  int32_t* firstB = lastA + cap;
  int32_t* lastB = firstB + cap;

  // Contour ranges (0-based point indices); each outline starts with code 12.
  auto ranges = [](const OutlineCopy& o, int32_t* first, int32_t* last) {
    // Codes 12, 13, 14, 12, 13 give first 0 and 3, last 2 and 4, and a count of 2.
    int32_t c = 0;
    if (o.n <= 0) return 0;
    first[0] = 0;
    for (int32_t p = 1; p < o.n; ++p)
      if (o.codes[p + 1] == 12) {
        last[c] = p - 1;
        first[++c] = p;
      }
    last[c] = o.n - 1;
    return c + 1;
  };
  auto boxes = [&](const OutlineCopy& o, int32_t count, const int32_t* first, const int32_t* last, float* area,
                   float* aspect) {
    for (int32_t k = 0; k < count; ++k) {
      // The inverted start box takes on the first point's values as long as coordinates lie
      // between -15000 and 15000.
      float xmin = 15000.0f, ymin = 15000.0f, xmax = -15000.0f, ymax = -15000.0f;
      contour_box(o, first[k], last[k], xmin, xmax, ymin, ymax);
      float w = xmax - xmin + 1.0f, h = ymax - ymin + 1.0f;
      area[k] = w * h;
      aspect[k] = h != 0.0f ? w / h : 0.0f;
    }
  };

  auto finish = [&](int16_t st) {
    af_free(area1);
    af_free(area2);
    af_free(area3);
    return st;
  };

  const int32_t rangesA = ranges(A, firstA, lastA);
  const int32_t rangesB = ranges(B, firstB, lastB);
  boxes(A, rangesA, firstA, lastA, areaA, aspectA);
  boxes(B, rangesB, firstB, lastB, areaB, aspectB);
  // af_alloc does not clear its blocks, and 0 has to mean "no partner" in these arrays and in map.
  for (int32_t i = 0; i < cap; ++i) pre[i] = mark[i] = rank[i] = 0;
  for (int32_t i = 0; i < cA; ++i) map[i] = 0;

  // Pre-match contours of nearly the same box area and proportions.
  for (int32_t i = 0; i < rangesA; ++i)
    for (int32_t j = 0; j < rangesB; ++j)
      if (relative_difference(areaA[i], areaB[j]) < 0.05f && relative_difference(aspectA[i], aspectB[j]) < 0.1f) {
        // The last fitting B contour wins in pre, but every fitting one stays marked. If an A
        // contour fits B contours 1 and 3, pre holds 3 and both are kept for atmfil to decide.
        pre[i] = j + 1;
        mark[j] = 1;
      }
  int32_t mA = 0, mB = 0;
  for (int32_t i = 0; i < rangesA; ++i)
    if (pre[i] != 0) ++mA;
  for (int32_t j = 0; j < rangesB; ++j)
    if (mark[j] != 0) {
      // Marks 1, 0, 1 become 1, 0, 2 and rank becomes 1, 3, so the second kept B contour is known
      // to be number 3 of the full outline.
      mark[j] = ++mB;
      rank[mB - 1] = j + 1;  // full-outline number of the B contour of rank mB
    }
  if (mA == 0 || mB == 0) return finish(3);

  // Keep only the pre-matched contours, one after the other from point 1.
  auto compact = [](OutlineCopy& o, int32_t count, int32_t* first, int32_t* last, auto keep) {
    // Works in place, which is possible because the write position never passes the read position.
    // With ranges 0-2 and 3-4 and only the second kept, its points move to 1 and 2 and its range
    // becomes 0-1.
    int32_t n = 0, kept = 0;
    for (int32_t k = 0; k < count; ++k) {
      if (!keep(k)) continue;
      int32_t f = n;
      for (int32_t p = first[k]; p <= last[k]; ++p) {
        ++n;
        o.x[n] = o.x[p + 1];
        o.y[n] = o.y[p + 1];
        o.codes[n] = o.codes[p + 1];
      }
      first[kept] = f;
      last[kept] = n - 1;
      ++kept;
    }
    o.n = n;
    return kept;
  };
  const int32_t keptA = compact(A, rangesA, firstA, lastA, [&](int32_t k) { return pre[k] != 0; });
  compact(B, rangesB, firstB, lastB, [&](int32_t k) { return mark[k] != 0; });

  // The identification works on a 1-based map with one entry of room.
  std::vector<int32_t> work_map(static_cast<size_t>(cA) + 2, 0);
  int32_t state = 0, count1 = 0;
  char message[80];
  const int32_t message_len = 80;
  // Equal numbers are tried with mode 1 first; an incomplete result is replaced by a run with mode
  // 2. Unequal numbers go straight to mode 2, because only the assignment of a smaller B is left
  // to find.
  if (mA == mB) {
    atmfil(1, A.codes, A.x, A.y, A.n, B.codes, B.x, B.y, B.n, work_map.data(), count1, state, message, message_len);
    if (state == 2 || state == 3) return finish(3);
    if (state == 1) {
      atmfil(2, A.codes, A.x, A.y, A.n, B.codes, B.x, B.y, B.n, work_map.data(), count1, state, message, message_len);
      if (state == 2 || state == 3) return finish(3);
    }
  } else {
    atmfil(2, A.codes, A.x, A.y, A.n, B.codes, B.x, B.y, B.n, work_map.data(), count1, state, message, message_len);
    if (state == 2 || state == 3) return finish(3);
  }
  // Keeps the copy within the cA entries that map is sure to hold, and the loop after it shifts
  // the 1-based result to index 0.
  count1 = std::min(count1, cA);
  for (int32_t i = 0; i < count1; ++i) map[i] = work_map[i + 1];
  map_count = static_cast<uint32_t>(count1);

  int32_t assigned = 0;
  for (int32_t k = 0; k < count1; ++k)
    if (map[k] != 0) ++assigned;
  // Map back: the kept contours in order are the pre-matched A contours.
  int32_t k = keptA - 1;
  // Walks both lists from the end, and k moves only at pre-matched contours. With pre 3, 0, 3, map
  // 2, 1 and rank 1, 3, pre becomes 3, 0, 1. An entry outside 1 to mB becomes 0.
  for (int32_t i = rangesA - 1; i >= 0; --i) {
    if (pre[i] == 0) continue;
    int32_t entry = k >= 0 ? map[k] : 0;
    --k;
    pre[i] = (entry >= 1 && entry <= mB) ? rank[entry - 1] : 0;
  }

  // A partial result skips the box comparison below and leaves the offsets untouched.
  if (state == 1) {
    if (assigned > 0 && assigned <= mB) {
      for (int32_t i = 0; i < cA; ++i) map[i] = pre[i];
      map_count = static_cast<uint32_t>(cA);
      status = 2;
    } else {
      status = 3;
    }
    return finish(status);
  }

  // Complete: the boxes of all identified pairs must agree within 5 %.
  float axmin = 15000.0f, axmax = -15000.0f, aymin = 15000.0f, aymax = -15000.0f;
  float bxmin = 15000.0f, bxmax = -15000.0f, bymin = 15000.0f, bymax = -15000.0f;
  // Needs the shortened ranges together with the untranslated map, so it has to run before map is
  // overwritten from pre.
  for (int32_t kk = 0; kk < keptA && kk < count1; ++kk) {
    int32_t b = map[kk];
    if (b < 1 || b > mB) continue;
    contour_box(A, firstA[kk], lastA[kk], axmin, axmax, aymin, aymax);
    contour_box(B, firstB[b - 1], lastB[b - 1], bxmin, bxmax, bymin, bymax);
  }
  float area_a = (axmax - axmin) * (aymax - aymin);
  float area_b = (bxmax - bxmin) * (bymax - bymin);
  // Areas of 5000 and 4600 give 0.08 and end with status 1; 5000 and 4800 give 0.04 and go on. Two
  // empty areas count as equal.
  float larger = std::fmax(area_a, area_b), smaller = std::fmin(area_a, area_b);
  float rel = larger != 0.0f ? (larger - smaller) / larger : 0.0f;
  if (rel > 0.05f) return finish(1);
  for (int32_t i = 0; i < cA; ++i) map[i] = pre[i];
  map_count = static_cast<uint32_t>(cA);
  // The distance between the minimum corners: A at (100, 50) and B at (130, 40) give 30 and -10,
  // which added to A's points bring its corner onto B's.
  offset_x = bxmin - axmin;
  offset_y = bymin - aymin;
  return finish(0);
}

}  // namespace orl::outline
