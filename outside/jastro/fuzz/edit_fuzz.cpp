// Random characters and call sequences through Molvar's and Jastro's
// editing exports. After every call that reports a change, the character
// must be consistent: blocks as long as the point count, extrema and
// contour count matching the points. A character read as bad (a header
// count larger than its blocks) must never change.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "outside/contourcheck/chardata.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_contouring.h"
#include "outside/molvar/molvar_edit.h"

namespace {

// Decodes the fuzzer's bytes into call arguments. Reading past the end yields zeros, so decoding
// cannot fail and a short input still gives a complete set of arguments. The bytes are borrowed,
// not copied.
struct Input {
  const std::uint8_t* d;
  std::size_t n, i = 0;
  std::uint8_t byte() { return i < n ? d[i++] : 0; }
  // Gives 0 to m - 1; m must not be zero.
  int small(int m) { return byte() % m; }
  // A first byte of 0xff gives NaN and uses up one byte. Otherwise two bytes are used: the second,
  // signed, counts steps of 4 and the low two bits of the first add quarters, so 0x02 then 0x0a
  // gives 40.5. The range is -512 to 508.75.
  float coord() {
    std::uint8_t b = byte();
    if (b == 0xff) return NAN;
    return static_cast<float>(static_cast<std::int8_t>(byte())) * 4.0f + (b & 3) * 0.25f;
  }
};

// Traps on a broken rule, which stops the process so that the fuzzer records the input as a crash.
void consistent(const ZKCharData& ch) {
  contourcheck::PointArrays a;
  if (!contourcheck::load_points(ch, a)) __builtin_trap();
  if (a.kinds.size() != ch.PointCount()) __builtin_trap();
  // An empty character has no first point or minimum to look at, so the checks below need this
  // exit.
  if (a.kinds.empty()) return;
  if (a.kinds[0] != 12) __builtin_trap();
  int starts = static_cast<int>(std::count(a.kinds.begin(), a.kinds.end(), 12));
  if (starts != ch.m_nContours) __builtin_trap();
  for (size_t i = 0; i < a.kinds.size(); ++i)
    if (!std::isfinite(a.x[i]) || !std::isfinite(a.y[i]) || a.kinds[i] < 12 || a.kinds[i] > 15) __builtin_trap();
  float x0 = *std::min_element(a.x.begin(), a.x.end());
  // The header holds the minimum as a 16-bit whole number, hence the clamp. The tolerance of just
  // over a half accepts rounding either way: 10.5 may be stored as 10 or 11.
  if (std::fabs(ch.SignedWord(ZKCharData::kXMin) - std::clamp(x0, -32768.0f, 32767.0f)) > 0.51f) __builtin_trap();
}

}  // namespace

// Builds one character of 0 to 39 points from the input, then applies up to 24 calls to it in
// turn, so that each call works on what the earlier ones left behind.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  contourcheck::PointArrays a;
  int n = in.small(40);
  for (int k = 0; k < n; ++k) {
    // The first point is forced to kind 12 because consistent() demands it; the others take any
    // kind from 12 to 15.
    a.kinds.push_back(static_cast<std::int16_t>(k == 0 ? 12 : 12 + in.small(4)));
    a.x.push_back(in.coord());
    a.y.push_back(in.coord());
  }
  ZKCharData ch;
  ch.m_leftLine = in.small(3) == 0 ? 0 : -10;
  ch.m_rightLine = ch.m_leftLine ? 400 : 0;
  if (!contourcheck::store_points(ch, contourcheck::Format::BE, a)) return 0;
  bool bad = in.small(8) == 0;
  // Raised only after the blocks were stored for n points, so the header promises five more than
  // were written.
  if (bad) ch.m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(n + 5);
  // Worked out once from the starting points: a character that begins with a NaN is held to the
  // no-change rule for the whole run.
  bool finite = std::all_of(a.x.begin(), a.x.end(), [](float v) { return std::isfinite(v); }) &&
                std::all_of(a.y.begin(), a.y.end(), [](float v) { return std::isfinite(v); });
  ZKCharData other;
  contourcheck::store_points(other, contourcheck::Format::BE, a);
  for (int step = 0; step < 24 && in.i < in.n; ++step) {
    // The ranges overshoot on purpose of coverage: p runs from -4 to 43 while the starting
    // character has at most 39 points, and c from -1 to 4, so negative and too large indices reach
    // the calls as well.
    int p = in.small(48) - 4, c = in.small(6) - 1;
    float x = in.coord(), y = in.coord(), x2 = in.coord(), y2 = in.coord();
    int flag = in.small(2), mode = in.small(5), ov = in.small(10);
    float tol = 3;
    std::int16_t kinds[3] = {static_cast<std::int16_t>(12 + in.small(4)), 13, 13};
    float xs[3] = {x, x2, x}, ys[3] = {y, y2, y2};
    float block[20] = {};
    block[0] = block[6] = static_cast<float>(in.small(5)) - 2;
    block[12] = block[13] = 1;
    block[16] = 1000;
    int changed = 0;
    // Values 0 to 34 have their own case and 35 lands in default. Calls whose result is not stored
    // leave changed at 0 and are not followed by a check.
    switch (in.small(36)) {
      case 0: Molvar_SelectPoint(&ch, p); break;
      case 1: Molvar_ToggolSelectPointsOfContour(&ch, c); break;
      case 2: Molvar_SelectPointsInRect(&ch, x, y, x2, y2); break;
      case 3: changed = Molvar_SetZKPoint(&ch, &x, &y, kinds, p); break;
      // The count is 1 to 3, which must not exceed the three entries of kinds, xs and ys.
      case 4: changed = Molvar_InsertPoints(&ch, kinds, xs, ys, p, 1 + in.small(3)); break;
      case 5: changed = Molvar_AddContour(&ch, kinds, xs, ys, 1 + in.small(3)); break;
      case 6: changed = Molvar_SetStartPoint(&ch, p); break;
      case 7: changed = Molvar_ChangeSenseOfRotation(&ch, c); break;
      case 8: changed = Molvar_AdjustBaseLine(&ch, p, in.small(40)); break;
      case 9: changed = Molvar_ShiftChar(&ch, x, y); break;
      case 10: changed = Molvar_ShiftSelectedPoints(&ch, x, y); break;
      case 11: changed = Molvar_ScaleChar(&ch, x / 100, y / 100, p, c); break;
      case 12: changed = Molvar_ScaleShiftSelection(&ch, 1.5f, 0.5f, x, y, x, y, x2, y2); break;
      case 13: changed = Molvar_MirrorX(&ch); break;
      case 14: changed = Molvar_MirrorY(&ch); break;
      case 15: changed = Molvar_ItalicContour(&ch, c, x / 4); break;
      case 16: changed = Molvar_RotateChar(&ch, x); break;
      case 17: changed = Molvar_RotateContourWithAxis(&ch, c, x, p, c); break;
      case 18: changed = Molvar_MergeChar(&ch, &other, x, y, y2, mode + 2, flag); break;
      case 19: changed = Jastro_DeletePoints(&ch, &flag); break;
      case 20: changed = Jastro_ShiftSelectedPoints(&ch, p, c); break;
      case 21: changed = Jastro_ShiftPointsTangential(&ch, p, c); break;
      case 22: changed = Jastro_ShiftSelectedPointsSmooth(&ch, p, c); break;
      case 23: changed = Jastro_ShiftSelectedSmooth(&ch, p, c, in.small(40)); break;
      case 24: changed = Jastro_CheckBESel(&ch); break;
      case 25: changed = Jastro_InsertPoints(&ch, &x, &y); break;
      case 26: changed = Jastro_ToggolPoint(&ch, &x, &y); break;
      case 27: changed = Jastro_ToggleAnchorPointLabel(&ch, p, 1); break;
      case 28: {
        float b[6] = {x, y, x2, y2, y, x};
        changed = Jastro_LgbShiftContour(&ch, b, &p);
        break;
      }
      // These arguments go in by address, but they are declared inside the loop, so anything
      // written to them is gone before the next step.
      case 29: changed = Jastro_IDisconnector(&ch, &mode, &x, &y, &x2, &y2, &ov); break;
      case 30: changed = Jastro_HiddenLine(&ch, mode, nullptr); break;
      // The last argument comes out as 11, 12, 31 or 32: flag 0 with an odd mode gives 11, flag 1
      // with an even mode gives 32.
      case 31: changed = Jastro_Contouring(&ch, block, flag, (1 + flag) + 10 * (mode % 2 ? 1 : 3)); break;
      case 32: {
        float io[2] = {x, y};
        Jastro_FindIndex(&ch, io);
        break;
      }
      case 33: {
        // Left unset because they are passed only to receive results, and nothing reads them
        // afterwards.
        int cc, pp;
        Molvar_IsClickOnPoint(&tol, &ch, x, y, &cc, &pp);
        Molvar_FindZKPoint(&ch, x, y, &cc, &pp);
        break;
      }
      case 34: changed = Jastro_Fill_Contour_Header(&ch); break;
      default: Molvar_SelectAllPoints(&ch); break;
    }
    // Non-finite starting points count as bad too, so one NaN coordinate obliges every editing
    // call to report no change.
    if (bad || !finite) {
      if (changed) __builtin_trap();  // a bad character never changes
      continue;
    }
    if (changed) consistent(ch);
  }
  return 0;
}
