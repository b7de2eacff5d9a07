/*
 * Turns a character's hint lists into TrueType instructions. build_glyph_program marks the points,
 * runs emit_direction for x and then for y, and joins the results into one byte program. Within a
 * direction each collector fills a HintAnalysis that a matching emitter turns into values and
 * opcodes, and later collectors build on the edges found by earlier ones, so the pass order is
 * fixed. Values are listed in the order the instructions take them off the stack, and both lists
 * grow together through commit.
 */
#include "truetype/hinting/glyph_program.h"

#include <new>

#include "import/sfnt/sfnt_file.h"
#include "truetype/hinting/tt_asm.h"

namespace orl::truetype {

namespace {

// The values and opcodes of one emitter call, appended to the buffers only
// when both fit.
struct Pending {
  std::vector<std::int32_t> v;
  std::vector<std::uint8_t> o;
  Pending& val(std::int32_t x) { v.push_back(x); return *this; }
  Pending& op(Op x) { o.push_back(byte(x)); return *this; }
};

// Both limits are tested before either buffer grows, so a refused call leaves no values without
// their opcodes. When neither fits, the value store is the one reported.
int commit(const Pending& p, ProgramBuffers& b) {
  if (static_cast<long>(b.values.size() + p.v.size()) > b.value_limit) return kValueStoreFull;
  if (static_cast<long>(b.opcodes.size() + p.o.size()) > b.opcode_limit) return kOpcodeBufferFull;
  b.values.insert(b.values.end(), p.v.begin(), p.v.end());
  b.opcodes.insert(b.opcodes.end(), p.o.begin(), p.o.end());
  return 0;
}

// Keys in the order of their first entry.
template <class L, class K>
std::vector<std::int64_t> group_keys(const std::vector<L>& l, K key) {
  std::vector<std::int64_t> keys;
  for (const auto& e : l) {
    const std::int64_t k = key(e);
    bool seen = false;
    for (std::int64_t q : keys) seen = seen || q == k;
    if (!seen) keys.push_back(k);
  }
  return keys;
}

// The reference point of an edge: the twilight point of a zone (~z), or the
// first point of the EdgeNumber in the anchored, linked, then zone edges.
bool ref_point(const HintAnalysis& a, int ref, int& point, bool& height) {
  // The complement keeps zone 0 apart from edge 0: ref -1 is twilight point 0 and ref -4 is
  // twilight point 3.
  height = ref < 0;
  if (height) { point = ~ref; return true; }
  for (const auto& e : a.anchored)
    if (e.edge == ref) { point = e.point; return true; }
  for (const auto& e : a.linked)
    if (e.edge == ref) { point = e.point; return true; }
  for (const auto& e : a.zone_edges)
    if (e.edge == ref) { point = e.point; return true; }
  return false;
}

std::int64_t pair_key(int lower, int upper) {
  // The unsigned cast stops a negative upper reference from spreading its sign over the lower one
  // in the high half.
  return (static_cast<std::int64_t>(lower) << 32) ^ static_cast<std::uint32_t>(upper);
}

int emit_points_side(const HintAnalysis& a, const std::vector<RefPoint>& points, ProgramBuffers& b) {
  Pending p;
  for (std::int64_t key : group_keys(points, [](const RefPoint& r) { return std::int64_t{r.ref}; })) {
    int ref = 0;
    bool height = false;
    if (!ref_point(a, static_cast<int>(key), ref, height)) continue;
    std::vector<int> ext, other;
    for (const auto& r : points)
      if (r.ref == key) (r.cls == 1 ? ext : other).push_back(r.point);
    // MDRP finds its reference through zp0, so a zone reference needs zp0 switched to the twilight
    // zone for the group. The points themselves are moved through zp1, which is left alone.
    if (height) p.val(0).op(Op::SZP0);
    p.val(ref).op(Op::SRP0);
    // Points 4, 9 and 11 of class 1 give the values 12, 3, 4, 9, 11 and one LOOPCALL; two points
    // give just their numbers and two single opcodes.
    auto run = [&](const std::vector<int>& pts, int function, Op single) {
      const int n = static_cast<int>(pts.size());
      if (n > 2) p.val(function).val(n).op(Op::LOOPCALL);
      else for (int i = 0; i < n; ++i) p.op(single);
      for (int q : pts) p.val(q);
    };
    run(ext, 12, Op::MDRP_rnd_grey);
    run(other, 13, Op::MDRP);
    if (height) p.val(1).op(Op::SZP0);
  }
  return commit(p, b);
}

Op mdrp_for(int round) { return round == 1 ? Op::MDRP_min_rnd_black : round == 2 ? Op::MDRP_rnd_white : Op::MDRP_rnd_grey; }
Op mirp_for(int round) { return round == 1 ? Op::MIRP_min_rnd_black : round == 2 ? Op::MIRP_rnd_white : Op::MIRP_rnd_grey; }

}  // namespace

// The first point of an edge is set on its zone's control value, or rounded where it stands when
// there is no zone. That also makes it rp0, to which ALIGNRP brings the rest. Five points in zone
// 2 give the values 4, 2 and the five numbers with SLOOP, MIAP, ALIGNRP; three points give MIAP
// and two ALIGNRP.
int emit_zone_edges(const HintAnalysis& a, ProgramBuffers& b) {
  Pending p;
  for (std::int64_t key : group_keys(a.zone_edges, [](const ZoneEdge& e) { return std::int64_t{e.edge}; })) {
    std::vector<int> pts;
    int zone = -1;
    for (const auto& e : a.zone_edges)
      if (e.edge == key) {
        if (pts.empty()) zone = e.zone;
        pts.push_back(e.point);
      }
    const int n = static_cast<int>(pts.size());
    if (n > 3) p.val(n - 1).op(Op::SLOOP);
    if (zone >= 0) p.val(zone);
    for (int q : pts) p.val(q);
    p.op(zone >= 0 ? Op::MIAP_rnd : Op::MDAP_rnd);
    if (n > 3) p.op(Op::ALIGNRP);
    else for (int i = 1; i < n; ++i) p.op(Op::ALIGNRP);
  }
  return commit(p, b);
}

// Function 0 serves all edges, each described by its point count less 1 and its points. Edges {3,
// 8} and {5} give the values 0, 2, 1, 3, 8, 0, 5 and a LOOPCALL; a single edge drops the loop
// count and uses CALL.
int emit_anchored_edges(const HintAnalysis& a, ProgramBuffers& b) {
  const auto keys = group_keys(a.anchored, [](const AnchoredEdge& e) { return std::int64_t{e.edge}; });
  if (keys.empty()) return 0;
  Pending p;
  const int g = static_cast<int>(keys.size());
  p.val(0);
  if (g > 1) p.val(g);
  for (std::int64_t key : keys) {
    std::vector<int> pts;
    for (const auto& e : a.anchored)
      if (e.edge == key) pts.push_back(e.point);
    p.val(static_cast<int>(pts.size()) - 1);
    for (int q : pts) p.val(q);
  }
  p.op(g > 1 ? Op::LOOPCALL : Op::CALL);
  return commit(p, b);
}

int emit_linked_edges(const HintAnalysis& a, int single_width, int cut_in, ProgramBuffers& b) {
  if (a.anchored.empty() && a.zone_edges.empty()) return 0;
  Pending p;
  if (single_width > 0) p.val(single_width).val(cut_in).op(Op::SSW).op(Op::SSWCI);
  // Neighbouring edges that need the same function share one LOOPCALL, whose count is raised in
  // place at count_at. Functions 4, 4, 9 thus become a loop of 2 and a loop of 1.
  int last_function = -1;
  std::size_t count_at = 0;
  for (std::int64_t key : group_keys(a.linked, [](const LinkedEdge& e) { return std::int64_t{e.edge}; })) {
    std::vector<int> pts;
    const LinkedEdge* first = nullptr;
    for (const auto& e : a.linked)
      if (e.edge == key) {
        if (!first) first = &e;
        pts.push_back(e.point);
      }
    int ref = 0;
    bool height = false;
    if (!ref_point(a, first->ref, ref, height)) continue;
    const int n = static_cast<int>(pts.size());
    const bool cvt = first->cvt >= 0;
    const bool min_black = first->round == 1;
    // The function number packs three choices into 4 to 11: more than one point, a control value,
    // and round mode 1. Three points with a control value and mode 1 give 4; one point with
    // neither gives 8 + 2 + 1 = 11.
    const int function = (n >= 2 ? 4 : 8) + (cvt ? 0 : 2) + (min_black ? 0 : 1);
    if (function != last_function) {
      p.val(function);
      count_at = p.v.size();
      p.val(1).op(Op::LOOPCALL);
      last_function = function;
    } else {
      ++p.v[count_at];
    }
    p.val(ref);
    if (n > 1) p.val(n - 1);
    if (cvt) p.val(first->cvt);
    for (int q : pts) p.val(q);
  }
  if (single_width > 0) p.val(0).val(0).op(Op::SSW).op(Op::SSWCI);
  return commit(p, b);
}

int emit_points_below(const HintAnalysis& a, const std::vector<RefPoint>& points, ProgramBuffers& b) {
  return emit_points_side(a, points, b);
}
int emit_points_above(const HintAnalysis& a, const std::vector<RefPoint>& points, ProgramBuffers& b) {
  return emit_points_side(a, points, b);
}

int emit_points_between(const HintAnalysis& a, ProgramBuffers& b) {
  Pending p;
  for (std::int64_t key :
       group_keys(a.between, [](const BetweenPoint& e) { return pair_key(e.lower, e.upper); })) {
    std::vector<int> pts, ext;
    int lower = 0, upper = 0;
    for (const auto& e : a.between)
      if (pair_key(e.lower, e.upper) == key) {
        if (pts.empty()) { lower = e.lower; upper = e.upper; }
        pts.push_back(e.point);
        if (e.cls == 1) ext.push_back(e.point);
      }
    int lp = 0, up = 0;
    bool lh = false, uh = false;
    if (!ref_point(a, lower, lp, lh) || !ref_point(a, upper, up, uh)) continue;
    const int n = static_cast<int>(pts.size());
    if (lh) p.val(0).op(Op::SZP0);
    if (uh) p.val(0).op(Op::SZP1);
    // Function 2 takes one point and 3 a counted list: point 7 between 3 and 12 gives the values
    // 2, 3, 12, 7.
    p.val(n == 1 ? 2 : 3).val(lp).val(up);
    if (n > 1) p.val(n);
    for (int q : pts) p.val(q);
    p.op(Op::CALL);
    if (lh) p.val(1).op(Op::SZP0);
    if (uh) p.val(1).op(Op::SZP1);
    // MDAP moves points through zp0, so this rounding has to follow the return to zone 1 above.
    for (int q : ext) p.val(q).op(Op::MDAP_rnd);
  }
  return commit(p, b);
}

int emit_serifs(const HintAnalysis& a, ProgramBuffers& b) {
  Pending p;
  for (const auto& s : a.serifs) p.val(s.ref).val(s.moved).op(Op::SRP0).op(Op::MDRP);
  return commit(p, b);
}

int emit_free_points(const HintAnalysis& a, ProgramBuffers& b) {
  Pending p;
  // MDAP without rounding leaves the point where it is but marks it touched, so the closing IUP
  // keeps it fixed and interpolates untouched points around it.
  for (const auto& f : a.free_points) p.val(f.point).op(f.cls == 1 ? Op::MDAP_rnd : Op::MDAP);
  return commit(p, b);
}

int emit_curve_zone_points(const HintAnalysis& a, ProgramBuffers& b) {
  Pending p;
  // Heights come first in the control value table, so the zone number serves as the table index.
  for (const auto& z : a.zone_points) p.val(z.zone).val(z.point).op(Op::MIAP_rnd);
  return commit(p, b);
}

int emit_curve_stems(const HintAnalysis& a, int single_width, int cut_in, ProgramBuffers& b) {
  Pending p;
  if (single_width > 0) p.val(single_width).val(cut_in).op(Op::SSW).op(Op::SSWCI);
  for (const auto& s : a.curve_stems) {
    p.val(s.ref).op(Op::SRP0);
    if (s.cvt < 0) p.val(s.moved).op(mdrp_for(s.round));
    else p.val(s.cvt).val(s.moved).op(mirp_for(s.round));
  }
  if (single_width > 0) p.val(0).val(0).op(Op::SSW).op(Op::SSWCI);
  return commit(p, b);
}

int emit_direction(const ControlValueLists& cv, ZiChar& ch, int dir, int single_width, int cut_in,
                   ProgramBuffers& b) try {
  HintAnalysis a;
  int st = 0;
  // The collector is an argument and runs before pass looks at st, so the return after each pass
  // is what stops later collectors once an emitter has failed.
  auto pass = [&](int found, auto emit) {
    if (st == 0 && found > 0) st = emit();
  };
  pass(collect_zone_edges(ch, dir, cv, a), [&] { return emit_zone_edges(a, b); });
  if (st) return st;
  pass(collect_anchored_edges(ch, dir, a), [&] { return emit_anchored_edges(a, b); });
  if (st) return st;
  pass(collect_linked_edges(ch, dir, cv, a), [&] { return emit_linked_edges(a, single_width, cut_in, b); });
  if (st) return st;
  pass(collect_points_below(ch, dir, cv, a), [&] { return emit_points_below(a, a.below, b); });
  if (st) return st;
  pass(collect_points_above(ch, dir, cv, a), [&] { return emit_points_above(a, a.above, b); });
  if (st) return st;
  pass(collect_points_between(ch, dir, cv, a), [&] { return emit_points_between(a, b); });
  if (st) return st;
  pass(collect_serifs(ch, dir, a), [&] { return emit_serifs(a, b); });
  if (st) return st;
  pass(collect_free_points(ch, dir, cv, a), [&] { return emit_free_points(a, b); });
  if (st) return st;
  pass(collect_curve_zone_points(ch, dir, cv, a), [&] { return emit_curve_zone_points(a, b); });
  if (st) return st;
  pass(collect_curve_stems(ch, dir, cv, a), [&] { return emit_curve_stems(a, single_width, cut_in, b); });
  return st;
} catch (const std::bad_alloc&) {
  return kTtNoMemory;
}

int build_glyph_program(const ControlValueLists& cv, ZiChar& ch, std::vector<std::uint8_t>& program,
                        GlyphRecord& record) try {
  record.instruction_size = 0;
  record.stack_need = 0;
  program.clear();
  const int points = ch.points.count;
  if (!ch.hints || points <= 0 || !tt_contours_valid(ch)) return 0;
  mark_hint_points(ch);
  ProgramBuffers b;
  b.value_limit = 20 * points;
  b.opcode_limit = 20 * points;
  b.values.reserve(static_cast<std::size_t>(b.value_limit));
  b.opcodes.reserve(static_cast<std::size_t>(b.opcode_limit));
  const PlainTrailer t = plain_trailer(cv);
  const int heights = cv_heights(cv).count;
  auto fail = [&](int st) {
    clear_hint_marks(ch);
    program.clear();
    return st;
  };
  auto single = [&](std::initializer_list<std::int32_t> vals, std::initializer_list<Op> ops) {
    Pending p;
    for (auto v : vals) p.val(v);
    for (auto o : ops) p.op(o);
    return commit(p, b);
  };
  int st = 0;
  // 64 is one pixel in 26.6 units and the interpreter's default minimum distance, so it needs no
  // instruction.
  if (t.x_min_distance != 64 && (st = single({t.x_min_distance}, {Op::SMD}))) return fail(st);
  // x can go first without an SVTCA because the vectors start out along the x axis.
  if ((st = emit_direction(cv, ch, 0, t.x_single_width, t.x_cut_in, b))) return fail(st);
  if (heights != 0) st = single({14}, {Op::CALL});
  else st = single({}, {Op::SVTCA_y});
  if (st) return fail(st);
  // y must restore 64 when x changed it: with x at 32 and y at 64 an SMD is still needed.
  if ((t.x_min_distance != 64 || t.y_min_distance != 64) && (st = single({t.y_min_distance}, {Op::SMD})))
    return fail(st);
  if ((st = emit_direction(cv, ch, 1, t.y_single_width, t.y_cut_in, b))) return fail(st);
  if ((st = single({}, {Op::IUP_x, Op::IUP_y}))) return fail(st);
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(20 * points));
  int len = 0;
  const int limit = 20 * points;
  if ((st = emit_push(b.values.data(), static_cast<int>(b.values.size()), buf.data(), limit, len))) return fail(st);
  if ((st = emit_bytes(b.opcodes.data(), static_cast<int>(b.opcodes.size()), buf.data(), limit, len)))
    return fail(st);
  buf.resize(static_cast<std::size_t>(len));
  clear_hint_marks(ch);
  // With default distances, no heights and no hint code, the opcodes are just SVTCA, IUP, IUP,
  // which move nothing and fall under this test.
  if (len < 4) return 0;
  program = std::move(buf);
  record.instruction_size = static_cast<std::uint16_t>(len);
  // The values are all pushed before the first opcode runs, so the stack holds the whole list at
  // once.
  record.stack_need = static_cast<std::uint16_t>(b.values.size());
  return 0;
} catch (const std::bad_alloc&) {
  clear_hint_marks(ch);
  program.clear();
  return kTtNoMemory;
}

}  // namespace orl::truetype
