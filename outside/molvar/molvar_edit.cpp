// Molvar's point, contour and character operations (see molvar_edit.h).
#include "outside/molvar/molvar_edit.h"

#include <algorithm>
#include <cmath>

#include "outside/contourcheck/geometry.h"
#include "outside/outlinegeom/charedit.h"

using outlinegeom::Affine;
using outlinegeom::ContourSpans;
using outlinegeom::Session;

namespace {

// Answers questions about a character's points and contours and edits them. Every entry point
// works through a Session on the character: questions read its arrays and drop it, while changes
// run inside change, which stores the arrays only when the callback returns true. A View, computed
// from those arrays, gives the contour ranges and pairs a closed contour's start with its closing
// copy, so it goes stale once points are added, removed or reordered. Transforms combine an Affine
// matrix with a mask of the points to move. Some calls open one Session just to look something up
// and leave the storing to a second one.
bool ok_num(double v) { return std::isfinite(v); }

// The session's contour spans and whether each contour closes.
struct View {
  // Contour c covers the points from first[c] up to but not including end[c], so its last point is
  // end[c] - 1.
  ContourSpans sp;
  std::vector<char> closed;
  explicit View(const outlinegeom::PointArrays& a) : sp(outlinegeom::spans(a)) {
    for (size_t c = 0; c < sp.first.size(); ++c) closed.push_back(outlinegeom::closes(a, sp.first[c], sp.end[c]));
  }
  int contours() const { return static_cast<int>(sp.first.size()); }
  bool has(int c) const { return c >= 0 && c < contours(); }
  // The closing copy's start, or the point itself.
  int canonical(int p) const {
    // For a closed contour over points 0..4, point 4 repeats the start, so 4 gives 0 and 2 stays
    // 2. A point in no contour comes back unchanged.
    int c = sp.of(p);
    if (c >= 0 && closed[c] && p == sp.end[c] - 1) return sp.first[c];
    return p;
  }
  // Selection and coordinate changes use this to keep both ends of a closed contour alike; if only
  // one end were written, the two copies would disagree.
  int partner(int p) const {  // the start's closing copy and back, or -1
    int c = sp.of(p);
    if (c < 0 || !closed[c]) return -1;
    if (p == sp.first[c]) return sp.end[c] - 1;
    if (p == sp.end[c] - 1) return sp.first[c];
    return -1;
  }
};

// Opens the character, lets f edit the session's arrays and stores them. Returns 0 for an invalid
// session, a refusal by f or a failed store. Because a false from f skips the store, a callback
// may refuse after it has already altered the session's arrays.
template <typename F>
int change(ZKCharData* ch, F&& f) {
  Session s(ch);
  if (!s.valid()) return 0;
  if (!f(s)) return 0;
  return s.store() ? 1 : 0;
}

int set_selection(ZKCharData* ch, int from, int to, int mode) {  // mode 1 select, 0 clear, 2 toggle
  return change(ch, [&](Session& s) {
    // The range is half open and must not be empty, so a single point p is passed as p, p + 1.
    if (from < 0 || to > s.count() || from >= to) return false;
    View v(s.a);
    for (int i = from; i < to; ++i) {
      int32_t& f = s.a.sel[i];
      f = mode == 2 ? !f : mode;
      int p = v.partner(i);
      // Only a partner outside the range is written here; one inside gets its value on its own
      // turn. Toggling just the closing copy 4 of a contour 0..4 thus gives point 0 the same new
      // flag, and toggling both in one range does not undo itself.
      if (p >= 0 && (p < from || p >= to)) s.a.sel[p] = f;
    }
    return true;
  });
}

bool contour_selected(const Session& s, const View& v, int c) {
  if (!v.has(c)) return false;
  for (int i = v.sp.first[c]; i < v.sp.end[c]; ++i)
    if (!s.a.sel[i]) return false;
  return true;
}

// An empty mask means every point, whereas a full-length mask of zeros gives an empty box. Control
// points count too, so the box may be larger than the drawn curve.
contourcheck::Box box_of(const Session& s, const std::vector<char>& which) {
  contourcheck::Box b;
  for (int i = 0; i < s.count(); ++i)
    if (which.empty() || which[i]) b.add({s.a.x[i], s.a.y[i]});
  return b;
}

// The points of the given contours.
std::vector<char> points_of(const Session& s, const View& v, const std::vector<int>& contours) {
  // The mask has one entry per point even when no contour is given, so for a character with points
  // "nothing chosen" cannot be mistaken for the empty mask that means everything.
  std::vector<char> m(s.count(), 0);
  for (int c : contours)
    for (int i = v.sp.first[c]; i < v.sp.end[c]; ++i) m[i] = 1;
  return m;
}

std::vector<int> selected_contours(const Session& s, const View& v) {
  std::vector<int> out;
  for (int c = 0; c < v.contours(); ++c)
    if (contour_selected(s, v, c)) out.push_back(c);
  return out;
}

// The mask is chosen by a function rather than passed in, since it depends on the session that
// change opens. Without one the empty mask moves the whole outline. A mask that selects nothing
// still counts as success: the points stay put and the character is stored.
int transform(ZKCharData* ch, const Affine& m, std::vector<char> (*which)(const Session&, const View&) = nullptr) {
  if (!ok_num(m.a) || !ok_num(m.b) || !ok_num(m.c) || !ok_num(m.d) || !ok_num(m.e) || !ok_num(m.f)) return 0;
  return change(ch, [&](Session& s) {
    View v(s.a);
    outlinegeom::apply(s.a, m, which ? which(s, v) : std::vector<char>{});
    return true;
  });
}

// Guards the callers that divide or report box edges, which mean nothing when no point was added.
bool boxed(const contourcheck::Box& b) { return !b.empty(); }

// Reverses every contour: a mirror keeps the sense of rotation so.
void reverse_all(Session& s) {
  contourcheck::Outline o = s.outline();
  for (auto& c : o.contours) outlinegeom::reverse(c);
  contourcheck::PointArrays b = contourcheck::write_outline(o);
  // The outline is written to fresh arrays, so the contour colours are carried over by hand. They
  // still match because the contours keep their order.
  b.colours = s.a.colours;
  s.a = std::move(b);
}

}  // namespace

extern "C" {

int Molvar_HasSelectedPoint(ZKCharData* ch) {
  Session s(ch);
  return s.valid() && std::any_of(s.a.sel.begin(), s.a.sel.end(), [](int32_t f) { return f != 0; });
}

int Molvar_HasContourSelected(ZKCharData* ch) {
  Session s(ch);
  if (!s.valid()) return 0;
  View v(s.a);
  for (int c = 0; c < v.contours(); ++c)
    if (contour_selected(s, v, c)) return 1;
  return 0;
}

int Molvar_IsPointSelected(ZKCharData* ch, int point) {
  Session s(ch);
  return s.valid() && point >= 0 && point < s.count() && s.a.sel[point] != 0;
}

int Molvar_IsContourSelected(ZKCharData* ch, int contour) {
  Session s(ch);
  return s.valid() && contour_selected(s, View(s.a), contour);
}

int Molvar_HasSelectedPointInContour(ZKCharData* ch, int contour) {
  Session s(ch);
  if (!s.valid()) return 0;
  View v(s.a);
  if (!v.has(contour)) return 0;
  for (int i = v.sp.first[contour]; i < v.sp.end[contour]; ++i)
    if (s.a.sel[i]) return 1;
  return 0;
}

void Molvar_SelectAllPoints(ZKCharData* ch) {
  Session s(ch);
  // The session here only supplies the point count; set_selection opens its own and stores that.
  // The count test skips a character without points, which has nothing to store.
  if (s.valid() && s.count()) set_selection(ch, 0, s.count(), 1);
}

void Molvar_DeSelectAllPoints(ZKCharData* ch) {
  Session s(ch);
  if (s.valid() && s.count()) set_selection(ch, 0, s.count(), 0);
}

void Molvar_SelectPoint(ZKCharData* ch, int point) { set_selection(ch, point, point + 1, 1); }
void Molvar_ToggolSelectPoint(ZKCharData* ch, int point) { set_selection(ch, point, point + 1, 2); }

static void contour_selection(ZKCharData* ch, int contour, int mode) {
  Session s(ch);
  if (!s.valid()) return;
  View v(s.a);
  if (!v.has(contour)) return;
  // Passing the contour's whole range includes the closing copy, so no point outside it is
  // touched.
  set_selection(ch, v.sp.first[contour], v.sp.end[contour], mode);
}

void Molvar_SelectContour(ZKCharData* ch, int contour) { contour_selection(ch, contour, 1); }
void Molvar_DeSelectContour(ZKCharData* ch, int contour) { contour_selection(ch, contour, 0); }
void Molvar_ToggolSelectPointsOfContour(ZKCharData* ch, int contour) {
  // The contour as a whole: selected when it was not wholly selected.
  Session s(ch);
  if (!s.valid()) return;
  View v(s.a);
  if (!v.has(contour)) return;
  // With 3 of 5 points selected the first call selects all 5, and the next one clears them.
  contour_selection(ch, contour, contour_selected(s, v, contour) ? 0 : 1);
}

void Molvar_SelectPointsInRect(ZKCharData* ch, float left, float top, float right, float bottom) {
  if (!ok_num(left) || !ok_num(top) || !ok_num(right) || !ok_num(bottom)) return;
  // The corners are sorted so that the rectangle may be dragged in any direction; points lying
  // exactly on an edge are inside.
  float x0 = std::min(left, right), x1 = std::max(left, right);
  float y0 = std::min(top, bottom), y1 = std::max(top, bottom);
  change(ch, [&](Session& s) {
    View v(s.a);
    for (int i = 0; i < s.count(); ++i)
      if (s.a.x[i] >= x0 && s.a.x[i] <= x1 && s.a.y[i] >= y0 && s.a.y[i] <= y1) {
        // Flags are only set here, so points selected earlier outside the rectangle stay selected.
        s.a.sel[i] = 1;
        if (int p = v.partner(i); p >= 0) s.a.sel[p] = 1;
      }
    return true;
  });
}

int Molvar_GetZKPoint(ZKCharData* ch, float* x, float* y, std::int16_t* kind, int point) {
  Session s(ch);
  if (!s.valid() || point < 0 || point >= s.count()) return 0;
  if (x) *x = s.a.x[point];
  if (y) *y = s.a.y[point];
  if (kind) *kind = s.a.kinds[point];
  return 1;
}

int Molvar_SetZKPoint(ZKCharData* ch, float* x, float* y, std::int16_t* kind, int point) {
  if ((x && !ok_num(*x)) || (y && !ok_num(*y))) return 0;
  // Only the point codes 12 to 15 are accepted. A null x, y or kind leaves that property of the
  // point as it is.
  if (kind && (*kind < 12 || *kind > 15)) return 0;
  return change(ch, [&](Session& s) {
    if (point < 0 || point >= s.count()) return false;
    View v(s.a);
    int p = v.partner(point);
    // The coordinates go to the point and its partner alike, so a closed contour stays closed; the
    // partner is -1 for other points and is skipped.
    for (int i : {point, p}) {
      if (i < 0) continue;
      if (x) s.a.x[i] = *x;
      if (y) s.a.y[i] = *y;
    }
    if (kind) {
      // The first point stays a start.
      if (point == 0 && *kind != contourcheck::kStart) return false;
      // The kind is written to the named point alone, since a start and its closing copy carry
      // different roles.
      s.a.kinds[point] = *kind;
    }
    return true;
  });
}

int Molvar_FindContour(ZKCharData* ch, int point, int* contour) {
  Session s(ch);
  if (contour) *contour = -1;
  if (!s.valid()) return 0;
  int c = View(s.a).sp.of(point);
  if (contour) *contour = c;
  return c >= 0;
}

int Molvar_FindStartPoint(ZKCharData* ch, int contour) {
  Session s(ch);
  if (!s.valid()) return -1;
  View v(s.a);
  // The start's index is the name that the nearest-point searches also use for a closed contour's
  // two end points.
  return v.has(contour) ? v.sp.first[contour] : -1;
}

int Molvar_FindEndPoint(ZKCharData* ch, int contour) {
  Session s(ch);
  if (!s.valid()) return -1;
  View v(s.a);
  // On a closed contour this is the closing copy, not the last distinct point: for points 0..4 it
  // returns 4, which lies on point 0.
  return v.has(contour) ? v.sp.end[contour] - 1 : -1;
}

int Molvar_IsStartPoint(ZKCharData* ch, int* contour, int point) {
  Session s(ch);
  if (!s.valid()) return 0;
  View v(s.a);
  int c = v.sp.of(point);
  if (contour) *contour = c;
  return c >= 0 && v.sp.first[c] == point;
}

// Nearest point to (x, y) among the contours [c0, c1): contour and point,
// the distance; anchors before controls at equal distance.
static double nearest(const Session& s, const View& v, float x, float y, int c0, int c1, int& contour, int& point) {
  // Starts above any real distance, so the first point examined is taken. With no point to
  // examine, contour and point stay -1 and this value is returned.
  double best = 1e300;
  bool best_anchor = false;
  contour = point = -1;
  const bool be = s.format() == contourcheck::Format::BE;
  for (int c = c0; c < c1; ++c)
    for (int i = v.sp.first[c]; i < v.sp.end[c]; ++i) {
      if (v.closed[c] && i == v.sp.end[c] - 1) continue;  // named by its start
      double d = std::hypot(s.a.x[i] - static_cast<double>(x), s.a.y[i] - static_cast<double>(y));
      // Only a curve point of a BE outline is a control point; in ZK outlines the curve points
      // count as anchors.
      bool anchor = !(be && s.a.kinds[i] == contourcheck::kCurve);
      // At equal distance an anchor replaces a control point found earlier, but not another
      // anchor. With a control point and then an anchor both 3 units away the anchor wins, and in
      // the reverse order it is kept.
      if (d < best || (d == best && anchor && !best_anchor)) {
        best = d;
        best_anchor = anchor;
        contour = c;
        point = i;
      }
    }
  return best;
}

int Molvar_FindZKPoint(ZKCharData* ch, float x, float y, int* contour, int* point) {
  Session s(ch);
  if (!s.valid() || !ok_num(x) || !ok_num(y)) return 0;
  View v(s.a);
  int c, p;
  nearest(s, v, x, y, 0, v.contours(), c, p);
  if (p < 0) return 0;
  if (contour) *contour = c + 1;
  if (point) *point = p + 1;
  return 1;
}

int Molvar_FindZKPointFromContour(ZKCharData* ch, float x, float y, int* contour, int* point) {
  Session s(ch);
  if (!s.valid() || !ok_num(x) || !ok_num(y)) return 0;
  View v(s.a);
  // contour is both input and output: its 1-based value is read before the search overwrites it.
  // Null or 0 becomes -1, which is no contour, so the whole character is searched.
  int want = contour ? *contour - 1 : -1;
  int c, p;
  if (v.has(want))
    nearest(s, v, x, y, want, want + 1, c, p);
  else
    nearest(s, v, x, y, 0, v.contours(), c, p);
  if (p < 0) return 0;
  if (contour) *contour = c + 1;
  if (point) *point = p + 1;
  return 1;
}

int Molvar_IsClickOnPoint(float* tolerance, ZKCharData* ch, float x, float y, int* contour, int* point) {
  Session s(ch);
  if (contour) *contour = -1;
  if (point) *point = -1;
  if (!s.valid() || !ok_num(x) || !ok_num(y)) return 0;
  View v(s.a);
  int c, p;
  double d = nearest(s, v, x, y, 0, v.contours(), c, p);
  if (contour) *contour = c;
  if (point) *point = p;
  // The limit is inclusive: a point at (3, 4) is 5 away from a click at (0, 0), so a tolerance of
  // 5 hits it and 4.9 misses. A null tolerance never hits.
  return p >= 0 && tolerance && ok_num(*tolerance) && d <= *tolerance;
}

int Molvar_FindContourXYMinMax(ZKCharData* ch, int contour, float* x_min, float* x_max, float* y_min, float* y_max) {
  Session s(ch);
  if (!s.valid()) return 0;
  View v(s.a);
  if (!v.has(contour)) return 0;
  // The mask holds just this contour, so other contours do not widen the box.
  contourcheck::Box b = box_of(s, points_of(s, v, {contour}));
  if (!boxed(b)) return 0;
  if (x_min) *x_min = static_cast<float>(b.x0);
  if (x_max) *x_max = static_cast<float>(b.x1);
  if (y_min) *y_min = static_cast<float>(b.y0);
  if (y_max) *y_max = static_cast<float>(b.y1);
  return 1;
}

int Molvar_FindSelectionXYMinMax(ZKCharData* ch, float* x_min, float* x_max, float* y_min, float* y_max) {
  Session s(ch);
  if (!s.valid()) return 0;
  std::vector<char> m(s.count());
  // Single selected points count here, even where their contour is not wholly selected, unlike in
  // the rotation of selected contours.
  for (int i = 0; i < s.count(); ++i) m[i] = s.a.sel[i] != 0;
  contourcheck::Box b = box_of(s, m);
  if (!boxed(b)) return 0;
  if (x_min) *x_min = static_cast<float>(b.x0);
  if (x_max) *x_max = static_cast<float>(b.x1);
  if (y_min) *y_min = static_cast<float>(b.y0);
  if (y_max) *y_max = static_cast<float>(b.y1);
  return 1;
}

int Molvar_InsertPoints(ZKCharData* ch, std::int16_t* kinds, float* x, float* y, int index, int count) {
  // The limit on count comes first, which also keeps the sum with the present point count below
  // from overflowing.
  if (!kinds || !x || !y || count < 1 || count > 65535) return 0;
  for (int i = 0; i < count; ++i)
    if (!ok_num(x[i]) || !ok_num(y[i]) || kinds[i] < 12 || kinds[i] > 15) return 0;
  return change(ch, [&](Session& s) {
    if (index < 0 || index > s.count() || s.count() + count > 65535) return false;
    // At the start of an empty character the first point starts a contour.
    std::vector<std::int16_t> k(kinds, kinds + count);
    // The codes are changed in a copy, so the caller's array stays as it was.
    if (s.count() == 0) k[0] = contourcheck::kStart;
    // Nothing may come before the first contour's start.
    if (index == 0 && k[0] != contourcheck::kStart) return false;
    s.a.kinds.insert(s.a.kinds.begin() + index, k.begin(), k.end());
    s.a.x.insert(s.a.x.begin() + index, x, x + count);
    s.a.y.insert(s.a.y.begin() + index, y, y + count);
    // The kinds, coordinates and selection flags are parallel arrays and must grow at the same
    // index by the same count. New points start unselected.
    s.a.sel.insert(s.a.sel.begin() + index, count, 0);
    return true;
  });
}

int Molvar_AddContour(ZKCharData* ch, std::int16_t* kinds, float* x, float* y, int count) {
  if (!kinds || !x || !y || count < 1) return 0;
  std::vector<std::int16_t> k(kinds, kinds + count);
  k[0] = contourcheck::kStart;
  Session s(ch);
  if (!s.valid()) return 0;
  // Inserting at the point count appends, and the leading start code forced above makes the points
  // a contour of their own. InsertPoints does the remaining checks and the storing.
  return Molvar_InsertPoints(ch, k.data(), x, y, s.count(), count);
}

int Molvar_SetStartPoint(ZKCharData* ch, int point) {
  return change(ch, [&](Session& s) {
    View v(s.a);
    int c = v.sp.of(point);
    if (c < 0 || !v.closed[c]) return false;
    contourcheck::Outline o = s.outline();
    // The node of the point.
    auto& ct = o.contours[c];
    int node = -1;
    // Nodes are matched by their 1-based point number, less 1. The canonical index is compared so
    // that naming the closing copy finds the start node. A control point matches no node and is
    // refused below.
    for (int i = 0; i < static_cast<int>(ct.nodes.size()); ++i)
      if (o.point_number(c, i) - 1 == v.canonical(point)) node = i;
    if (node < 0) return false;  // a control point
    // Turning the node list keeps the cyclic order, so shape and sense stay the same: nodes A B C
    // D started at C become C D A B.
    std::rotate(ct.nodes.begin(), ct.nodes.begin() + node, ct.nodes.end());
    contourcheck::PointArrays b = contourcheck::write_outline(o);
    b.colours = s.a.colours;
    s.a = std::move(b);
    return true;
  });
}

int Molvar_ChangeSenseOfRotation(ZKCharData* ch, int contour) {
  return change(ch, [&](Session& s) {
    contourcheck::Outline o = s.outline();
    if (contour < 0 || contour >= static_cast<int>(o.contours.size())) return false;
    // Only this contour is reversed, but the whole outline is written again, so the colours are
    // carried over as in reverse_all.
    outlinegeom::reverse(o.contours[contour]);
    contourcheck::PointArrays b = contourcheck::write_outline(o);
    b.colours = s.a.colours;
    s.a = std::move(b);
    return true;
  });
}

int Molvar_AdjustBaseLine(ZKCharData* ch, int p1, int p2) {
  return change(ch, [&](Session& s) {
    if (p1 < 0 || p2 < 0 || p1 >= s.count() || p2 >= s.count()) return false;
    double dx = s.a.x[p2] - s.a.x[p1], dy = s.a.y[p2] - s.a.y[p1];
    // Two points in the same place give no direction to level.
    if (dx == 0 && dy == 0) return false;
    double deg = std::atan2(dy, dx) * 180 / M_PI;
    // The smaller turn that levels the line.
    if (deg > 90) deg -= 180;
    // Turning by half a turn leaves a line level, so the angle can be brought within -90..90. From
    // (0, 0) to (-100, 100) it is 135 degrees, which becomes -45, and the outline turns by +45
    // instead of -135.
    if (deg < -90) deg += 180;
    Affine r = Affine::rotate(-deg, s.a.x[p1], s.a.y[p1]);
    // The rotation leaves p1 in place, so subtracting its old height puts the line on y = 0. The
    // height must be read before the transform is applied.
    r.f -= s.a.y[p1];
    outlinegeom::apply(s.a, r);
    // Set exactly, since the rotation can leave a small rounding remainder.
    s.a.y[p1] = 0;
    s.a.y[p2] = 0;
    return true;
  });
}

int Molvar_ShiftChar(ZKCharData* ch, float dx, float dy) { return transform(ch, Affine::shift(dx, dy)); }

static std::vector<char> selected_points(const Session& s, const View&) {
  std::vector<char> m(s.count());
  for (int i = 0; i < s.count(); ++i) m[i] = s.a.sel[i] != 0;
  return m;
}

// Contours that are only partly selected contribute no points at all.
static std::vector<char> selected_contour_points(const Session& s, const View& v) {
  return points_of(s, v, selected_contours(s, v));
}

int Molvar_ShiftSelectedPoints(ZKCharData* ch, float dx, float dy) {
  return transform(ch, Affine::shift(dx, dy), selected_points);
}

int Molvar_ScaleChar(ZKCharData* ch, float sx, float sy, int cx, int cy) {
  return transform(ch, Affine::scale(sx, sy, cx, cy));
}

static int on_contour(ZKCharData* ch, int contour, const Affine& m) {
  if (!ok_num(m.a) || !ok_num(m.b) || !ok_num(m.e) || !ok_num(m.f)) return 0;
  return change(ch, [&](Session& s) {
    View v(s.a);
    if (!v.has(contour)) return false;
    // The mask includes the closing copy, so the contour moves as one and stays closed.
    outlinegeom::apply(s.a, m, points_of(s, v, {contour}));
    return true;
  });
}

int Molvar_ScaleContour(ZKCharData* ch, int contour, float sx, float sy, int cx, int cy) {
  return on_contour(ch, contour, Affine::scale(sx, sy, cx, cy));
}

int Molvar_ScaleShiftSelection(ZKCharData* ch, float sx, float sy, float dx, float dy, float left, float top,
                               float right, float bottom) {
  (void)right;
  // The fixed corner is the left edge and the lower of top and bottom; the right edge is not
  // needed because the scale factors already carry the change of size.
  double x0 = left, y0 = std::min(top, bottom);
  Affine m = Affine::scale(sx, sy, x0, y0);
  // Added after the scaling, so the shift itself is not scaled. With left 100, sx 2 and dx 10, x =
  // 150 goes to 100 + 2 * 50 + 10 = 210.
  m.e += dx;
  m.f += dy;
  return transform(ch, m, selected_points);
}

int Molvar_MirrorX(ZKCharData* ch) {
  return change(ch, [&](Session& s) {
    if (s.count() == 0) return false;
    double mid;
    if (ch->m_leftLine != 0 || ch->m_rightLine != 0) {
      // Summed as doubles, so two large line positions cannot overflow an integer.
      mid = (static_cast<double>(ch->m_leftLine) + ch->m_rightLine) / 2;
    } else {
      contourcheck::Box b = box_of(s, {});
      mid = (b.x0 + b.x1) / 2;
    }
    // Maps x to 2 * mid - x: with lines at 0 and 600, x = 100 becomes 500. The flip turns every
    // contour's sense round, which reverse_all then restores.
    outlinegeom::apply(s.a, {-1, 0, 0, 1, 2 * mid, 0});
    reverse_all(s);
    return true;
  });
}

int Molvar_MirrorY(ZKCharData* ch) {
  return change(ch, [&](Session& s) {
    if (s.count() == 0) return false;
    contourcheck::Box b = box_of(s, {});
    // Maps y to y0 + y1 - y, which swaps the extremes: between -100 and 700, -100 becomes 700 and
    // 700 becomes -100.
    outlinegeom::apply(s.a, {1, 0, 0, -1, 0, b.y0 + b.y1});
    reverse_all(s);
    return true;
  });
}

int Molvar_ItalicCharacter(ZKCharData* ch, float angle) {
  // Written as a negated comparison so that NaN is refused too. The limit stays short of 90
  // degrees, where a slant grows without bound.
  if (!(std::fabs(angle) < 89)) return 0;
  return transform(ch, Affine::slant(angle));
}

int Molvar_ItalicContour(ZKCharData* ch, int contour, float angle) {
  if (!(std::fabs(angle) < 89)) return 0;
  return on_contour(ch, contour, Affine::slant(angle));
}

int Molvar_RotateChar(ZKCharData* ch, float angle) {
  if (!ok_num(angle)) return 0;
  return change(ch, [&](Session& s) {
    contourcheck::Box b = box_of(s, {});
    if (!boxed(b)) return false;
    outlinegeom::apply(s.a, Affine::rotate(angle, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2));
    return true;
  });
}

int Molvar_RotateContour(ZKCharData* ch, int, float angle) {
  if (!ok_num(angle)) return 0;
  return change(ch, [&](Session& s) {
    View v(s.a);
    // The unnamed argument has no effect; the selection alone decides. If no contour is wholly
    // selected the box is empty and the call returns 0.
    std::vector<char> m = selected_contour_points(s, v);
    contourcheck::Box b = box_of(s, m);
    if (!boxed(b)) return false;
    outlinegeom::apply(s.a, Affine::rotate(angle, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2), m);
    return true;
  });
}

int Molvar_RotateContourWithAxis(ZKCharData* ch, int contour, float degrees, int cx, int cy) {
  if (!ok_num(degrees)) return 0;
  Affine r = Affine::rotate(-degrees, cx, cy);
  // An index from 0 up must name an existing contour or the call fails; a negative one succeeds
  // even if no contour is selected.
  if (contour >= 0) return on_contour(ch, contour, r);
  return transform(ch, r, selected_contour_points);
}

int Molvar_MergeChar(ZKCharData* target, ZKCharData* source, float x, float y, float y_offset, int mode,
                     int keep_width) {
  // A character cannot be merged into itself, since source and target are opened as two separate
  // sessions.
  if (!ok_num(x) || !ok_num(y) || !ok_num(y_offset) || mode < 0 || mode > 7 || target == source) return 0;
  Session src(source);
  if (!src.valid()) return 0;
  return change(target, [&](Session& t) {
    // An empty source is a success that adds nothing and leaves the target's lines alone.
    if (src.count() == 0) return true;
    auto refs = [](ZKCharData* c, const Session& s, double& l, double& r, double& b0, double& b1) {
      contourcheck::Box b = box_of(s, {});
      b0 = b.empty() ? 0 : b.x0;
      b1 = b.empty() ? 0 : b.x1;
      // One nonzero line is enough for both to count as set, so a left line at 0 beside a right
      // line at 500 is used as it stands. An empty box measures 0 to 0.
      bool lines = c->m_leftLine != 0 || c->m_rightLine != 0;
      l = lines ? c->m_leftLine : b0;
      r = lines ? c->m_rightLine : b1;
    };
    double sl, sr, sb0, sb1, tl, tr, tb0, tb1;
    refs(source, src, sl, sr, sb0, sb1);
    refs(target, t, tl, tr, tb0, tb1);
    if (t.count() == 0 && target->m_leftLine == 0 && target->m_rightLine == 0) tl = tr = tb0 = tb1 = 0;
    double dx = 0, dy = y_offset;
    switch (mode) {
      case 0: dy = 0; break;
      case 1: dx = tl - sl; break;
      case 2: dx = tr - sr; break;
      case 3: dx = tr - sl; break;
      case 4: dx = tl - sr; break;
      case 5: dx = (tb0 + tb1) / 2 - (sb0 + sb1) / 2; break;
      case 6: dx = (tl + tr) / 2 - (sl + sr) / 2; break;
      case 7: dx = x - sl; dy = y + y_offset; break;
    }
    contourcheck::PointArrays add = src.a;
    outlinegeom::apply(add, Affine::shift(dx, dy));
    // The appended points arrive unselected, so the target's own selection is all that remains
    // selected.
    std::fill(add.sel.begin(), add.sel.end(), 0);
    // A target of the other format takes the source's points as they are.
    t.a.kinds.insert(t.a.kinds.end(), add.kinds.begin(), add.kinds.end());
    t.a.x.insert(t.a.x.end(), add.x.begin(), add.x.end());
    t.a.y.insert(t.a.y.end(), add.y.begin(), add.y.end());
    t.a.sel.insert(t.a.sel.end(), add.sel.begin(), add.sel.end());
    // There is one colour per contour. The target's list is first brought to its own contour
    // count, filled with 0, so that the source's colours land on the appended contours.
    t.a.colours.resize(outlinegeom::spans(t.a).first.size() - outlinegeom::spans(add).first.size(), 0);
    t.a.colours.insert(t.a.colours.end(), add.colours.begin(), add.colours.end());
    if (!keep_width) {
      // The lines only move outwards: target 0 to 500 with a source 0 to 300 placed at dx = 500
      // gives 0 to 800. They are set before change stores the character, as the side bearings and
      // total width depend on them.
      double nl = std::min(tl, sl + dx), nr = std::max(tr, sr + dx);
      target->m_leftLine = static_cast<std::int32_t>(std::floor(nl + 0.5));
      target->m_rightLine = static_cast<std::int32_t>(std::floor(nr + 0.5));
    }
    return true;
  });
}

}  // extern "C"
