// Test support of the curve conversion and contour identification tests:
// outlines read from real fonts through the fontTools helper, ZK labelling of
// their segments, sampled deviation between outlines, fonts built from
// converted points, and FreeType loading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orl::outline::testing {

// One segment of a source outline: a line, a quadratic or a cubic from the
// previous end point to `p[n-1]`.
struct Pt {
  double x = 0.0;
  double y = 0.0;
};

struct Segment {
  char kind = 'L';  // 'L', 'Q' or 'C'
  std::vector<Pt> p;  // control points and the end point
};

struct SourceContour {
  Pt start;
  std::vector<Segment> segments;
};

struct SourceGlyph {
  std::string name;
  int advance = 0;
  std::vector<SourceContour> contours;
};

// ZK-labelled points of a character (codes 12..15, indexed from 0) with the
// contour end array.
struct ZkOutline {
  std::vector<int16_t> codes;
  std::vector<float> x;
  std::vector<float> y;
  std::vector<int32_t> ends;
};

// A converted outline: codes 12 / 15 / 14 and the points.
struct ConvertedGlyph {
  std::string name;
  int advance = 0;
  std::vector<int16_t> codes;
  std::vector<float> x;
  std::vector<float> y;
};

// Runs a program with an argument vector (no shell); stdout and stderr go to
// `log`. Returns the exit status, or -1 when it could not run.
int run_program(const std::vector<std::string>& argv, const std::string& log);

// A fresh scratch folder under the test binary's folder.
std::string scratch_dir(const std::string& name);

// Path of the fontTools helper script.
std::string helper_script();

// Reads glyphs through the helper ("dump"); an empty list when it fails.
std::vector<SourceGlyph> read_font_glyphs(const std::string& font, const std::vector<std::string>& names,
                                          const std::string& dir);

struct CompositeInfo {
  std::string name;
  std::vector<std::string> components;
  std::vector<int> dx, dy;
  bool transformed = false;  // a component is scaled or turned
};
std::vector<CompositeInfo> read_composites(const std::string& font, const std::string& dir);

// Labels a source glyph with ZK codes: curve segments get interior curve
// points about `spacing` units apart (at least one); smooth joins of two curves are curve points, of a
// curve and a line tangent points, all others corners. Each contour starts
// at a corner (or at a tangent point followed by a line) when it has one and
// ends with a closing point at its start.
ZkOutline label_zk(const SourceGlyph& g, double spacing);

// Polyline of a source glyph (every contour closed), `steps` per curve.
std::vector<std::vector<Pt>> flatten(const SourceGlyph& g, int steps);

// Polyline of a FreeType-loaded glyph outline (font units), or false.
struct LoadedFont;
LoadedFont* open_face(const std::string& path);
void close_face(LoadedFont* f);
int glyph_count(LoadedFont* f);
bool load_glyph_polyline(LoadedFont* f, const std::string& name, int steps,
                         std::vector<std::vector<Pt>>& out, int& points);

// Symmetric maximum distance between two sets of closed polylines, measured
// from the vertices of each to the segments of the other.
// `where`, when given, receives the vertex of the largest distance.
double max_deviation(const std::vector<std::vector<Pt>>& a, const std::vector<std::vector<Pt>>& b,
                     Pt* where = nullptr);

// Distance from a point to the nearest segment of the polylines.
double distance_to(Pt p, const std::vector<std::vector<Pt>>& polylines);

// Builds a font ("tt" glyf or "cff") from converted glyphs through the helper.
bool build_font(const std::string& kind, int upem, const std::vector<ConvertedGlyph>& glyphs,
                const std::string& out_path, const std::string& dir);

// ots-sanitize accepts the font.
bool ots_accepts(const std::string& font, const std::string& dir);

}  // namespace orl::outline::testing
