/*
 * Turns lists of measured stem widths into a few representative widths, called channels, and
 * writes them as text files. stem_width_statistics counts widths in a histogram and repeatedly
 * takes the highest smoothed peak; the peak's bins are claimed for a new channel or added to
 * neighbouring ones, until no counted bin is left to claim. The Histogram carries the state
 * between passes, and the result list holds channel, tolerance and pixel value in parallel arrays.
 * The writers below format such lists; write_stem_statistics_file runs the whole path from raw
 * widths to file.
 */
#include "cmdsys/hinting/stem_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/safe_write.h"
#include "stems/list_ops.h"
#include "stems/point_routines.h"
#include "stems/stem_lists.h"
#include "stems/stem_utils.h"

namespace orl::cmdsys {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
long nearest(double v) { return v >= 0 ? static_cast<long>(v + 0.5) : static_cast<long>(v - 0.5); }

namespace {

constexpr double kBinWidth = 25.0;
constexpr int kSpareBins = 10;
// Widths that round to a higher bin are not counted: 7462.5 / 25 = 298.5 rounds to 299 and drops
// out.
constexpr int kLastCountedBin = 298;

// Outcomes of one pass. The rules return them through the same int as the memory status 1004, so
// the values must stay distinct.
enum PeakResult { kNoChannel = 103, kChannelAdded = 104, kBinMerged = 105 };

// The working record of one statistics run. Reads outside the bins give 0
// (an empty, unowned bin); writes outside them are dropped.
struct Histogram {
  int n = 0;
  // Window width in bins, at least 1; smoothing and peak rules must use the same window.
  int w = 4;
  // counts keeps the original tallies for comparing neighbours, while working loses the bins
  // already claimed. owner holds the 1-based channel number, 0 for a free bin.
  std::vector<int> counts, working, smoothed, owner;

  bool inside(long i) const { return i >= 0 && i < n; }
  int A(long i) const { return inside(i) ? counts[i] : 0; }
  int B(long i) const { return inside(i) ? working[i] : 0; }
  int S(long i) const { return inside(i) ? smoothed[i] : 0; }
  int O(long i) const { return inside(i) ? owner[i] : 0; }
  // Clearing the working count along with setting the owner keeps a claimed bin out of later
  // peaks, and lets the pass loop end.
  void claim(long i, int channel) {
    if (!inside(i)) return;
    owner[i] = channel;
    working[i] = 0;
  }
};

// Weights the window as a triangle. For w = 5 the weights are 1 2 3 2 1 around bin i; for w = 4
// they are 1 2 2 1 over i - 1 .. i + 2, so an even window's centre lies at i + 0.5. Sums are
// capped at the int maximum.
void smooth(Histogram& h) {
  std::fill(h.smoothed.begin(), h.smoothed.end(), 0);
  const int half = h.w / 2;
  if (h.w % 2 == 1) {
    for (long i = half; i <= h.n - 1 - half; ++i) {
      long s = static_cast<long>(half + 1) * h.B(i);
      for (int j = 1; j <= half; ++j) s += static_cast<long>(j) * (h.B(i - half - 1 + j) + h.B(i + half + 1 - j));
      h.smoothed[i] = static_cast<int>(std::min<long>(s, 0x7FFFFFFF));
    }
  } else {
    for (long i = half - 1; i <= h.n - 1 - half; ++i) {
      if (i < 0) continue;
      long s = 0;
      for (int j = 1; j <= half; ++j) s += static_cast<long>(j) * (h.B(i - half + j) + h.B(i + half + 1 - j));
      h.smoothed[i] = static_cast<int>(std::min<long>(s, 0x7FFFFFFF));
    }
  }
}

// A new channel (bin units) in the result; its 1-based number in `number`.
int new_channel(StemLineList& r, double channel, double tolerance, int& number) {
  if (line_list_push(r, channel, tolerance, 0) != 0) return 1004;
  number = r.count;
  return 0;
}

// Handles a window with two free bins. They form their own channel when the original counts fall
// off beside either of them; otherwise the lower bin goes to the left channel and the upper one to
// the right. An owner on p + 1 shifts the pair to p - 1, p.
int two_bin_rule(Histogram& h, StemLineList& r, long p) {
  long a = p, b = p + 1;
  if (h.O(p + 1) != 0) a = p - 1, b = p;
  bool fresh = h.A(a - 1) < h.A(a) || h.A(b + 1) < h.A(b);
  if (h.w > 4) fresh = fresh || h.A(a - 2) < h.A(a) || h.A(b + 2) < h.A(b);
  const int left = h.O(a - 1), right = h.O(b + 1);
  // A neighbour without owner cannot take its bin: the pair is a channel.
  if (fresh || left == 0 || right == 0) {
    int c = 0;
    if (new_channel(r, a + 0.5, 1.0, c)) return 1004;
    h.claim(a, c);
    h.claim(b, c);
    return kChannelAdded;
  }
  // Moving the centre and the half width by 0.5 each extends a channel by one bin while its far
  // edge stays put: 40.5 with 2.0 (bins 39 to 42) becomes 41 with 2.5 (bins 39 to 43).
  r.first[left - 1] += 0.5;
  r.second[left - 1] += 0.5;
  h.claim(a, left);
  r.first[right - 1] -= 0.5;
  r.second[right - 1] += 0.5;
  h.claim(b, right);
  return kBinMerged;
}

// Places a lone counted bin. With a window of 1 it is a channel by itself; otherwise it joins the
// channel on its left, failing that the one on its right, and with no owned neighbour it opens a
// channel that also takes the bins beside it.
int single_bin_rule(Histogram& h, StemLineList& r, long p, int f, int o) {
  const int L = h.O(p - 1), R = h.O(p + 1);
  const int SL = p > 1 ? h.A(p - 2) + h.A(p - 1) : 0;
  const int SR = p > 1 ? h.A(p + 1) + h.A(p + 2) : 0;
  int result = 0;
  if (f == 1 && o == 1 && h.w == 1) {
    int c = 0;
    if (new_channel(r, static_cast<double>(p), 0.5, c)) return 1004;
    h.claim(p, c);
    result = kChannelAdded;
  } else if (L != 0 && (o == 1 || (f == 1 && SL > SR))) {
    r.first[L - 1] += 0.5;
    r.second[L - 1] += 0.5;
    h.claim(p, L);
    result = kBinMerged;
  } else if (R != 0 && (o == 1 || (f == 1 && SR >= SL))) {
    r.first[R - 1] -= 0.5;
    r.second[R - 1] += 0.5;
    h.claim(p, R);
    result = kBinMerged;
  } else {
    int c = 0;
    if (new_channel(r, static_cast<double>(p), 1.5, c)) return 1004;
    h.claim(p, c);
    h.claim(p + 1, c);
    // An even window of two covers p and p + 1 only, so the centre moves up half a bin and p - 1
    // stays free.
    if (h.w == 2) {
      r.first[c - 1] = p + 0.5;
      r.second[c - 1] = 1.0;
    } else {
      h.claim(p - 1, c);
    }
    result = kChannelAdded;
  }
  if (h.inside(p)) h.working[p] = 0;
  return result;
}

// Claims three bins around p, or around the bin next to p on its free side when a neighbour is
// already owned.
int three_bin_rule(Histogram& h, StemLineList& r, long p) {
  long c = p;
  if (h.O(p - 1) != 0 || h.O(p + 1) != 0) c = h.O(p - 1) == 0 ? p - 1 : p + 1;
  int number = 0;
  if (new_channel(r, static_cast<double>(c), 1.5, number)) return 1004;
  for (long i = c - 1; i <= c + 1; ++i) h.claim(i, number);
  return kChannelAdded;
}

// Claims f bins in a row next to the nearest owned bin, looking downwards from p first and then
// upwards. With p = 40, f = 3 and only bin 42 owned, the run starts at 42 - 3 = 39, giving centre
// 40 and half width 1.5.
int run_rule(Histogram& h, StemLineList& r, long p, int f) {
  long start = p;
  bool found = false;
  for (int d = 0; d < f && !found; ++d)
    if (h.O(p - d) != 0) start = p - d + 1, found = true;
  for (int u = 0; u < f && !found; ++u)
    if (h.O(p + u) != 0) start = p + u - f, found = true;
  int c = 0;
  if (new_channel(r, start + f / 2.0 - 0.5, f / 2.0, c)) return 1004;
  for (long i = start; i < start + f; ++i) h.claim(i, c);
  return kChannelAdded;
}

// Finds the highest smoothed bin, the lowest one on a tie, and chooses a rule by f, the free bins
// in its window, and o, those still holding counts.
int next_peak(Histogram& h, StemLineList& r) {
  long p = 0;
  int best = 0;
  for (long i = 0; i < h.n; ++i)
    if (h.smoothed[i] > best) best = h.smoothed[i], p = i;
  if (best == 0) return kNoChannel;
  // On a plateau of three equal bins the middle one is the peak.
  if (p < h.n - 2 && h.S(p + 1) == best && h.S(p + 2) == best) ++p;
  // First bin of the window that smooth summed for p: p - 1 for w = 4, p - 2 for w = 5.
  const long from = p - (h.w + 1) / 2 + 1;
  int f = 0, o = 0;
  long last_counted = p;
  for (long i = from; i < from + h.w; ++i) {
    if (h.O(i) == 0) ++f;
    if (h.B(i) > 0) ++o, last_counted = i;
  }
  if (f == h.w && o != 1) {
    int c = 0;
    if (new_channel(r, h.w % 2 == 0 ? p + 0.5 : static_cast<double>(p), h.w / 2.0, c)) return 1004;
    for (long i = from; i < from + h.w; ++i) h.claim(i, c);
    return kChannelAdded;
  }
  // The smoothed peak can lie beside the only counted bin, so the rule must start from that bin
  // itself.
  if (o == 1) p = last_counted;
  if (f == 1 || o == 1) return single_bin_rule(h, r, p, f, o);
  if (f == 2) return two_bin_rule(h, r, p);
  if (f < h.w - 2) return f == 3 ? three_bin_rule(h, r, p) : kNoChannel;
  return run_rule(h, r, p, f);
}

}  // namespace

// Appends one channel, growing the list when it is full or has no arrays yet. On 1004 the count is
// unchanged.
int line_list_push(StemLineList& l, double channel, double tolerance, std::int32_t pixel) {
  if (l.count + 1 > l.capacity || !l.first || !l.second || !l.third) {
    if (stems::line_list_grow(l) != 0) return 1004;
  }
  ++l.count;
  l.first[l.count - 1] = channel;
  l.second[l.count - 1] = tolerance;
  l.third[l.count - 1] = pixel;
  return 0;
}

// Replaces the contents of result with the channels of values, in order of falling smoothed peak.
// Axis 1 takes the x grid step, any other value the y step. An empty list, or one whose largest
// width rounds to bin 0, gives an empty result and status 0.
int stem_width_statistics(const StemValueList& values, StemLineList& result, const StemParams& p, int axis) {
  result.count = 0;
  double lo = 0, hi = 0;
  if (values.values && values.count > 0) stems::min_max_doubles(values.values, values.count, lo, hi);
  const double step = axis == 1 ? p.x_grid_step : p.y_grid_step;
  const long K = nearest(hi / kBinWidth);
  if (K <= 0) return 0;
  Histogram h;
  h.n = static_cast<int>(std::min<long>(K, kLastCountedBin) + kSpareBins);
  h.w = std::max(1, p.job_value);
  try {
    h.counts.assign(h.n, 0);
    h.working.assign(h.n, 0);
    h.smoothed.assign(h.n, 0);
    h.owner.assign(h.n, 0);
  } catch (const std::bad_alloc&) {
    return 1004;
  }
  for (int k = 0; k < values.count; ++k) {
    const long b = nearest(values.values[k] / kBinWidth);
    if (b >= 1 && b <= kLastCountedBin && b < h.n) ++h.counts[b], ++h.working[b];
  }
  for (;;) {
    // Smoothing is repeated on every pass because the last one cleared the working counts of the
    // bins it claimed.
    smooth(h);
    const int st = next_peak(h, result);
    if (st == 1004) return 1004;
    if (st != kChannelAdded && st != kBinMerged) break;
  }
  for (int k = 0; k < result.count; ++k) {
    // Converts bins to hundredths of the input unit: channel 40.5 becomes 10.125, that is a width
    // of 1012.5. Its half width of 2 bins becomes (50 - 1) / 100 = 0.49, just under the exact
    // 0.50, so adjoining channels do not touch. The pixel value needs the already scaled channel,
    // hence the order.
    result.first[k] *= 0.25;
    result.second[k] = (nearest(result.second[k] * kBinWidth) - 1) / 100.0;
    result.third[k] = step > 0 ? static_cast<std::int32_t>(nearest(result.first[k] * 100.0 / step)) : 0;
  }
  return 0;
}

// Appends to both outputs without clearing them, and stops at the first failed push, leaving what
// was added so far. Entries from a list without indexes get index 0.
int collect_stem_widths(const StemValueList& xsm, const StemValueList& xcm, const StemValueList& ysm,
                        const StemValueList& ycm, const StemValueList& slm, const StemValueList& xbm,
                        const StemValueList& ybm, StemValueList& x_all, StemValueList& y_all) {
  (void)slm;
  auto add = [](const StemValueList& from, StemValueList& to) -> int {
    for (int k = 0; k < from.count; ++k)
      if (int st = stems::value_list_push(to, from.values[k], from.indexes ? from.indexes[k] : 0); st) return st;
    return 0;
  };
  for (const StemValueList* l : {&ycm, &ysm, &ybm})
    if (int st = add(*l, y_all)) return st;
  for (const StemValueList* l : {&xcm, &xsm, &xbm})
    if (int st = add(*l, x_all)) return st;
  return 0;
}

namespace {

// One command's values, ten on a line, each line starting with `head`.
template <class Value>
void value_lines(std::string& out, const char* head, int n, Value value) {
  // The line break comes before each head, so text already in `out` must not end in one.
  for (int k = 0; k < n; ++k) {
    if (k % 10 == 0) out += std::string("\n") + head;
    out += value(k);
  }
}

std::string real_field(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%6.2f,", v);
  return b;
}

std::string int_field(long v) {
  char b[64];
  std::snprintf(b, sizeof b, "%6ld,", v);
  return b;
}

void hint_parameter_group(std::string& out, const StemLineList& l, const char* channel, const char* tolerance,
                          const char* pixel) {
  if (l.count <= 0) return;
  value_lines(out, (std::string(channel) + " ").c_str(), l.count, [&](int k) { return real_field(l.first[k]); });
  value_lines(out, (std::string(tolerance) + " ").c_str(), l.count, [&](int k) { return real_field(l.second[k]); });
  value_lines(out, pixel, l.count, [&](int k) { return int_field(l.third[k]); });
}

void pixel_group(std::string& out, const StemLineList& l, const char* name) {
  if (l.count <= 0) return;
  value_lines(out, name, l.count, [&](int k) { return int_field(l.third[k]); });
}

int write_text(const std::string& path, const std::string& text) {
  SafeFileWriter w(path);
  if (!w.open()) return 1002;
  w.write(text.data(), text.size());
  return w.commit() ? 0 : 1005;
}

}  // namespace

std::string hint_parameter_text(const StemLineList& ysm, const StemLineList& ycm, const StemLineList& xsm,
                                const StemLineList& xcm, const StemLineList& slm, const StemLineList& ybm,
                                const StemLineList& xbm) {
  std::string out = "l\ntvx";
  hint_parameter_group(out, xsm, "xsm", "txs", "xss");
  hint_parameter_group(out, xcm, "xcm", "txc", "xcs");
  hint_parameter_group(out, ysm, "ysm", "tys", "yss");
  hint_parameter_group(out, ycm, "ycm", "tyc", "ycs");
  hint_parameter_group(out, slm, "slm", "pts", "sls");
  hint_parameter_group(out, xbm, "xbm", "txb", "xbs");
  hint_parameter_group(out, ybm, "ybm", "tyb", "ybs");
  out += "\nend\n";
  return out;
}

int write_hint_parameter_file(const StemLineList& ysm, const StemLineList& ycm, const StemLineList& xsm,
                              const StemLineList& xcm, const StemLineList& slm, const StemLineList& ybm,
                              const StemLineList& xbm, const std::string& path) {
  return write_text(path, hint_parameter_text(ysm, ycm, xsm, xcm, slm, ybm, xbm));
}

// Returns the channel pixel value nearest to `value`; the earlier channel wins a tie, and an empty
// list leaves `value` as it is. With channels 40 and 45, 42 becomes 40.
std::int32_t snap_to_channel_pixel(std::int32_t value, const StemLineList& channels) {
  long best = 16777215;
  std::int32_t out = value;
  for (int k = 0; k < channels.count; ++k) {
    if (channels.third[k] == value) return value;
    const long d = std::labs(static_cast<long>(channels.third[k]) - value);
    if (d < best) best = d, out = channels.third[k];
  }
  return out;
}

// The horizontal values come from y and the vertical ones from x. The stdvw line has no line break
// of its own because the groups that follow begin with one.
std::string stem_statistics_text(const StemLineList& x, const StemLineList& y, std::int32_t stdvw,
                                 std::int32_t stdhw) {
  char b[64];
  std::string out;
  std::snprintf(b, sizeof b, "stdhw%6ld,\n", static_cast<long>(stdhw));
  out += b;
  std::snprintf(b, sizeof b, "stdvw%6ld,", static_cast<long>(stdvw));
  out += b;
  pixel_group(out, y, "hstem");
  pixel_group(out, x, "vstem");
  return out;
}

// Cuts the path at the first NUL, drops trailing blanks and overwrites the last two characters:
// "font.be" becomes "font.st". A path shorter than two characters keeps its name.
std::string statistics_file_path(const std::string& path) {
  std::string p = path.substr(0, path.find('\0'));
  while (!p.empty() && p.back() == ' ') p.pop_back();
  if (p.size() >= 2) p.replace(p.size() - 2, 2, "st");
  return p;
}

int write_stem_statistics_file(const StemValueList& x_all, const StemValueList& y_all, const StemParams& p,
                               const std::string& path, std::int32_t stdvw, std::int32_t stdhw) {
  constexpr int kListed = 12;
  StemLineList x, y;
  // Both lists are initialised before either allocation, since the frees at the end run on every
  // outcome, including a failed first allocation.
  stems::line_list_init(x);
  stems::line_list_init(y);
  int st = stems::line_list_alloc(x);
  if (st == 0) st = stems::line_list_alloc(y);
  if (st == 0) st = stem_width_statistics(x_all, x, p, 1);
  if (st == 0) st = stem_width_statistics(y_all, y, p, 0);
  if (st == 0) {
    // Trimming comes before snapping, so that the standard widths can only take a value that is
    // also listed. The channels found first, from the highest peaks, are the ones kept.
    x.count = std::min(x.count, kListed);
    y.count = std::min(y.count, kListed);
    stdhw = snap_to_channel_pixel(stdhw, y);
    stdvw = snap_to_channel_pixel(stdvw, x);
    st = write_text(statistics_file_path(path), stem_statistics_text(x, y, stdvw, stdhw));
  }
  stems::line_list_free(x);
  stems::line_list_free(y);
  return st;
}

}  // namespace orl::cmdsys
