// BE to ZK labelling for the font conversion, checked against its refit.
//
//   RefitLabelling lab;                       // scratch for 30000 points
//   int st = lab.label(dir, codes, x, y, zk_units_factor,
//                      zc, zx, zy, cap, count);
//
// The labelling of be_points_to_zk (fontfiles/be_to_zk.h), whose ZK outline
// is then fitted back to Bezier curves the way the ZK to BE conversion does
// it (fit_zk_character). Wherever a sample of a BE cubic lies farther than
// the fitting tolerance (15 units at 15000 per body) from that refit, the
// gap between the ZK curve points around it gets one more curve point, and
// the character is labelled again, round after round until no sample is
// off. Each round adds a curve point no earlier round asked for, and the
// rounds stop at kRefitRounds whatever happens, so the refinement cannot
// loop; on the fonts of the tests it settles within a dozen. Everything
// else is the labelling as be_points_to_zk gives it: anchors, labels and
// the curve points of every cubic that refits well stay as they are.
//
// BE points are at 15000 units per body and the ZK points come out at the
// same scale (factor 1). `zk_units_factor` is the factor that the ZK font's
// body size applies afterwards (target units / 15000): the refit sees the
// ZK coordinates rounded to whole units of that font, as they are stored,
// and fits them with x counted from their minimum, as the ZK to BE
// conversion reads them back.
// The BE arrays are changed in place as be_points_to_zk changes them. The
// status is that of be_points_to_zk (0, or 17 when the ZK arrays are full).
//
// The refit fits contour by contour where each contour's fit depends on its
// own points and the character's x minimum only, and remembers each fit by
// these, so that contours met again (accented letters, a relabelled
// character's unchanged contours) are not fitted again. The labelling goes
// contour by contour the same way where a contour's labelling depends on
// its own points and the extra parameters asked for on it only (see
// label_by_contours), and remembers it by these.
//
// fit_zk_character is the ZK to BE step of the conversion for one character
// (merge of near points, curve-run preparation, Bezier fitting at tolerance
// 15 keeping every contour): the header's slot 7 gives the point count, the
// character's x minimum is moved to 0 (slot 9 follows it), and the fitted
// form (bezier_fit.h) goes to the output arrays. Returns 0, 17 when a piece
// or the output does not fit, 19 when the directory cannot hold the
// contours.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fontfiles/be_to_zk.h"
#include "outline/run_smoothing.h"

namespace orl::outline {

// The most rounds of refinement after the first labelling: far more than
// any character needs, a bound that only stops a refinement that would not.
constexpr int kRefitRounds = 100;
constexpr float kRefitTolerance = 15.0f;

int fit_zk_character(float* header, std::int16_t* dir, int dir_capacity, std::int16_t* codes, float* x,
                     float* y, int capacity, std::int16_t* out_codes, float* out_x, float* out_y,
                     int out_capacity, int& out_count, const smoothing::RunWork& w);

class RefitLabelling {
 public:
  explicit RefitLabelling(int capacity = 30000, int dir_capacity = 10000);

  int label(const std::int16_t* dir, std::int16_t* codes, float* x, float* y, float zk_units_factor,
            std::int16_t* zk_codes, float* zk_x, float* zk_y, int zk_capacity, int& zk_count);

  // Another labelling in place of be_points_to_zk_sampled (the TrueType
  // import's, which labels the cubics of its quadratics itself): called as
  // it is (dir, BE codes/x/y, ZK codes/x/y, ZK capacity, count, status,
  // curve parameters), it honours the extra parameters asked for and
  // reports those it used the same way, and labels each contour from its
  // own points only (label_by_contours relies on that). `be_scale` is what
  // it scales the BE points by: the outline it is measured against is the
  // BE outline at that scale (at 15000 units per body, like its ZK points).
  // Unset, be_points_to_zk at scale 1. Setting it forgets the remembered
  // labellings.
  using Labeller = std::function<void(const std::int16_t* dir, std::int16_t* codes, float* x, float* y,
                                      std::int16_t* zk_codes, float* zk_x, float* zk_y, int zk_capacity,
                                      int* zk_count, int* status, rws::ZkCurveParams* params)>;
  void use_labeller(Labeller labeller, float be_scale) {
    labeller_ = std::move(labeller);
    be_scale_ = be_scale;
    labelled_.clear();
  }

  // Rounds the last label() needed beyond the first (0 when it refit well).
  int extra_rounds() const { return rounds_; }

  // The labelling and the refit go contour by contour and remember each
  // contour's result (the default), or, off, take every character whole;
  // both give the same labelling (for tests that compare them).
  void fit_by_contours(bool on) { by_contours_ = on; }
  // The pieces of the last refit, four coordinates each (from x, y to x, y).
  std::vector<float> refit_pieces() const;

 private:
  // A straight piece of an outline; for the source, the cubic it belongs
  // to (BE index of its first anchor, 0 for a straight segment) and its
  // parameter range.
  struct Seg {
    float ax, ay, bx, by;
    int segment = 0;
    float t0 = 0.0f, t1 = 0.0f;
  };
  // Pieces bucketed by square cells; a piece is in every cell its box,
  // widened by `reach` (the tolerance), touches. The cells over the pieces'
  // extent are kept as one dense table when it is small enough (each
  // cell's pieces from `start[cell]` to `start[cell + 1]` in `piece`),
  // else hashed. Either way a cell lists its pieces by falling index.
  struct Grid {
    std::vector<Seg> segs;
    bool dense = false;
    long gx0 = 0, gy0 = 0, width = 0, height = 0;
    std::vector<int> start, fill, seen, piece_cells, piece_first;
    // Hashed cells: entries chained by bucket, head[bucket] the first
    // entry of the bucket, next[entry] the one after (-1 ends a chain).
    std::vector<std::int64_t> keys;
    std::vector<int> piece, next, head;
    bool built = false;
    // Each piece's box widened by the tolerance, in the squares nearest()
    // reads (x0, x1, y0, y1), made when first needed.
    std::vector<std::array<long, 4>> squares;
    bool squares_made = false;
    // Each piece's box widened as near() rules pieces out by it (x0, x1, y0,
    // y1; unbounded for a piece that keeps nothing out), made when first
    // needed.
    std::vector<std::array<float, 4>> far;
    bool far_made = false;
    void make_far();
    int hint = 0;    // the piece that lay near the point asked for last
    long scanned = 0;  // pieces looked through for points the hint did not answer
    void build(float reach);
    // Calls f(piece index) for each piece of cell (gx, gy), by falling
    // index, until f returns true; true when it did.
    template <class F>
    bool each_in_cell(long gx, long gy, F f) const;
    // Forgets the cells of the pieces before (after `segs` changed).
    void reset();
    // Whether a piece lies within the tolerance; the cells (a reach of
    // the tolerance) are built when first needed.
    bool near(float px, float py);
    bool near_far(float px, float py);  // near() beyond the pieces tried first
    // Index of the nearest piece whose box, widened by the tolerance,
    // touches the squares of 128 units `cells_around` around, or -1.
    int nearest(float px, float py, int cells_around, float* distance);
  };
  void refit(int count, const std::int16_t* zc, const float* zx, const float* zy, float factor);
  void refit_whole(int count);
  bool refit_by_contours(int count);
  bool label_by_contours(const std::int16_t* dir, long n, std::int16_t* codes, float* x, float* y, std::int16_t* zc,
                         float* zx, float* zy, int zk_capacity, int& zk_count);
  smoothing::RunWork run_work();
  void source_pieces(const std::int16_t* dir, long n);
  bool ask(int segment, float t);
  int flag_far_samples();

  int capacity_, dir_capacity_;
  std::vector<std::int16_t> be_codes_, sim_codes_, fit_codes_, sim_dir_, one_codes_;
  std::vector<float> be_x_, be_y_, sim_x_, sim_y_, fit_x_, fit_y_, one_x_, one_y_;
  std::vector<float> work_[6];
  Grid refit_, source_;
  rws::ZkCurveParams params_;
  int rounds_ = 0;
  bool by_contours_ = true;
  Labeller labeller_;
  float be_scale_ = 1.0f;
  void run_labeller(const std::int16_t* dir, std::int16_t* codes, float* x, float* y, std::int16_t* zc, float* zx,
                    float* zy, int zk_capacity, int* zk_count, int* status, rws::ZkCurveParams* params);
  // Contours of the refit by their points: prepared (before the move to the
  // character's x minimum), and fitted (by their points and that minimum).
  struct Prepared {
    std::vector<std::int16_t> codes;
    std::vector<float> x, y;
    float xmin = 0.0f;
  };
  struct Fitted {
    std::vector<Seg> segs;
    long entries = 0;
  };
  std::unordered_map<std::string, Prepared> prepared_;
  std::unordered_map<std::string, Fitted> fitted_;
  std::vector<const std::pair<const std::string, Prepared>*> keys_;
  std::string key_;  // the key being looked up (its room kept between lookups)
  // Contours of the labelling by their BE points and the extra curve
  // parameters asked for on them: the BE points as the labelling leaves
  // them, its ZK points, and the parameters used: for the cubic at the
  // contour's point used_at[e] (counted from 1), used[used_start[e]] up to
  // used[used_start[e + 1]] (cubics without parameters not listed).
  struct Labelled {
    std::vector<std::int16_t> be_codes, zk_codes;
    std::vector<float> be_x, be_y, zk_x, zk_y, used;
    std::vector<int> used_at, used_start;
  };
  std::unordered_map<std::string, Labelled> labelled_;
  std::vector<std::int16_t> one_be_codes_;
  std::vector<float> one_be_x_, one_be_y_;
  rws::ZkCurveParams one_params_;
};

}  // namespace orl::outline
