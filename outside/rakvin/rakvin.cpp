/*
 * Turns character outlines into EPS bytes, with an optional TIFF preview, and writes them to disk.
 * Both C entry points reduce their input to Outline and EmSquare values and pass them to WriteEps,
 * which has EpsBytes build the whole file in memory before anything is opened. EpsBytes walks each
 * outline once, emitting the PostScript path and collecting the same shape as straight edges in
 * font units; Rasterize fills those edges later, once the preview resolution is settled.
 * Rakvin_Convert leaves its result in a per-thread status, while zktoeps_interface reports through
 * its status pointer.
 */
#include "outside/rakvin/rakvin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "fontfiles/zkchardata.h"
#include "memory/haspin/haspin.h"
#include "outside/plindo/plindo.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/core/safe_write.h"

namespace rakvin {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// One byte is held for each preview pixel, so this also caps the raster at 64 MiB. It is tested
// together with the side limit, since a long thin grid can break one without the other.
constexpr long kMaxPreviewPixels = 64L << 20;
constexpr int kMaxPreviewSide = 30000;

// One value per thread: LastConvertStatus must be called on the thread that ran Rakvin_Convert.
thread_local int g_lastStatus = 0;

// Nine significant digits are enough for a float coordinate to read back as the same float.
std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

// Guards the indexing in Walk: the three arrays must be equally long and the contours must not
// claim more points than exist. A smaller sum is accepted, and the points after the last contour
// are then not drawn.
bool Valid(const Outline& o) {
  if (o.kinds.size() != o.x.size() || o.x.size() != o.y.size()) return false;
  long sum = 0;
  for (int c : o.counts) {
    if (c < 0) return false;
    sum += c;
  }
  if (sum > static_cast<long>(o.kinds.size())) return false;
  for (std::size_t i = 0; i < o.x.size(); ++i)
    if (!std::isfinite(o.x[i]) || !std::isfinite(o.y[i])) return false;
  return std::isfinite(o.leftLine);
}

// Visits every section of every contour: move(x, y), line(x, y),
// curve(x1, y1, x2, y2, x3, y3), close().
template <typename Move, typename Line, typename Curve, typename Close>
void Walk(const Outline& o, Move move, Line line, Curve curve, Close close) {
  // Index of the contour's first point. It moves on by the full count even when a contour of 0 or
  // 1 points is skipped, so later contours stay aligned with their points.
  std::size_t first = 0;
  for (int count : o.counts) {
    const std::size_t end = first + static_cast<std::size_t>(count);
    if (count >= 2) {
      move(o.x[first], o.y[first]);
      for (std::size_t i = first + 1; i < end; ++i) {
        // Two controls in a row form a curve only if the end point after them is still in this
        // contour. A control that fails this is drawn as an ordinary line point instead of reading
        // into the next contour.
        if (o.kinds[i] == 14 && i + 2 < end && o.kinds[i + 1] == 14) {
          curve(o.x[i], o.y[i], o.x[i + 1], o.y[i + 1], o.x[i + 2], o.y[i + 2]);
          // The loop's own increment supplies the third step, past the curve's end point.
          i += 2;
          continue;
        }
        line(o.x[i], o.y[i]);
      }
      close();
    }
    first = end;
  }
}

// ---- the preview --------------------------------------------------------------

struct Edge {
  double x0, y0, x1, y1;
};

// Non-zero fill of the edges, pixel centres, rows from the top: 1 inside.
std::vector<std::uint8_t> Rasterize(const std::vector<Edge>& edges, int w, int h) {
  std::vector<std::uint8_t> inside(static_cast<std::size_t>(w) * h, 0);
  std::vector<std::pair<double, int>> cross;
  for (int r = 0; r < h; ++r) {
    const double yc = r + 0.5;
    cross.clear();
    for (const Edge& e : edges) {
      // A horizontal edge has no single crossing and would divide by zero below.
      if (e.y0 == e.y1) continue;
      const double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
      // The range is half open, so a vertex shared by two stacked edges is counted once when it
      // falls exactly on a row centre. Counting it twice would upset the winding sum for the rest
      // of the row.
      if (yc < lo || yc >= hi) continue;
      const double t = (yc - e.y0) / (e.y1 - e.y0);
      cross.push_back({e.x0 + t * (e.x1 - e.x0), e.y1 > e.y0 ? 1 : -1});
    }
    std::sort(cross.begin(), cross.end());
    int wind = 0;
    for (std::size_t k = 0; k + 1 <= cross.size(); ++k) {
      wind += cross[k].second;
      // The last crossing has no right-hand neighbour and so opens no span.
      if (wind == 0 || k + 1 >= cross.size()) continue;
      const double a = cross[k].first, b = cross[k + 1].first;
      // Fills the pixels whose centres lie in [a, b). With a = 1.2 and b = 3.5, c0 is 1 and c1 is
      // 3: centres 1.5 and 2.5 are filled, and 3.5 is left to the next span.
      const int c0 = std::max(0, static_cast<int>(std::ceil(a - 0.5))), c1 = std::min(w, static_cast<int>(std::ceil(b - 0.5)));
      for (int c = c0; c < c1; ++c) inside[static_cast<std::size_t>(r) * w + c] = 1;
    }
  }
  return inside;
}

// Encodes one row as repeats and literal stretches. Rows are packed one at a time because TIFF
// does not let a PackBits run cross a row boundary.
void PackBitsRow(const std::uint8_t* row, int n, std::string& out) {
  int i = 0;
  while (i < n) {
    int run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      // A repeat of n bytes is stored as 1 - n: five equal bytes give -4 and then the value. The
      // cap of 128 keeps this at -127 or above, since -128 is a no-op in PackBits.
      out.push_back(static_cast<char>(1 - run));
      out.push_back(static_cast<char>(row[i]));
      i += run;
      continue;
    }
    // The literal stretch stops just before two equal bytes, so that the next round can store them
    // as a repeat. For 1 2 3 3 the literal is 1 2, stored with the count byte 1.
    int lit = 1;
    while (i + lit < n && lit < 128 && !(i + lit + 1 < n && row[i + lit] == row[i + lit + 1])) ++lit;
    out.push_back(static_cast<char>(lit - 1));
    out.append(reinterpret_cast<const char*>(row + i), static_cast<std::size_t>(lit));
    i += lit;
  }
}

// Integers are split by shifting, so the little-endian output does not depend on the host's byte
// order.
void Put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// Lays the file out as an 8-byte header, the tag directory, two resolution fractions and then the
// single strip of pixels. The inside array must hold w * h entries, rows from the top.
std::string Tiff(const std::vector<std::uint8_t>& inside, int w, int h, double dpi, bool packbits, bool alpha) {
  const int spp = alpha ? 2 : 1;
  std::string pixels;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * spp);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const bool in = inside[static_cast<std::size_t>(r) * w + c] != 0;
      row[static_cast<std::size_t>(c) * spp] = in ? 0 : 255;
      if (alpha) row[static_cast<std::size_t>(c) * spp + 1] = in ? 255 : 0;
    }
    if (packbits) PackBitsRow(row.data(), static_cast<int>(row.size()), pixels);
    else pixels.append(reinterpret_cast<const char*>(row.data()), row.size());
  }
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  // Must equal the final size of e, because the offsets below are computed before the list is
  // built: 12 listed tags plus FillOrder, plus one for alpha.
  const int entries = alpha ? 14 : 13;
  // The directory takes a 2-byte count, 12 bytes a tag and a 4-byte end mark. With 13 tags the
  // fractions start at 8 + 2 + 156 + 4 = 170 and the pixels at 186.
  const std::uint32_t ifd = 8, rational = ifd + 2 + 12 * entries + 4, data = rational + 16;
  // Two 16-bit values fit in a tag's 4-byte value field, so both sample depths are stored in place
  // rather than by offset.
  const std::uint32_t bits = alpha ? (8u | (8u << 16)) : 8u;
  std::vector<Entry> e = {{256, 4, 1, static_cast<std::uint32_t>(w)},
                          {257, 4, 1, static_cast<std::uint32_t>(h)},
                          {258, 3, static_cast<std::uint32_t>(spp), bits},
                          {259, 3, 1, packbits ? 32773u : 1u},
                          {262, 3, 1, 1},
                          {273, 4, 1, data},
                          {277, 3, 1, static_cast<std::uint32_t>(spp)},
                          {278, 4, 1, static_cast<std::uint32_t>(h)},
                          {279, 4, 1, static_cast<std::uint32_t>(pixels.size())},
                          {282, 5, 1, rational},
                          {283, 5, 1, rational + 8},
                          {296, 3, 1, 2}};
  // Value 2 declares unassociated alpha: the grey sample is not multiplied by it, which is why
  // transparent pixels can keep grey 255.
  if (alpha) e.push_back({338, 3, 1, 2});
  e.insert(e.begin() + 5, Entry{266, 3, 1, 1});  // FillOrder, keeps the tags ascending
  std::string t = "II";
  Put16(t, 42);
  Put32(t, ifd);
  Put16(t, static_cast<std::uint16_t>(e.size()));
  for (const Entry& x : e) {
    Put16(t, x.tag);
    Put16(t, x.type);
    Put32(t, x.count);
    Put32(t, x.value);
  }
  Put32(t, 0);
  // The resolution is stored as a fraction over 100, so two decimals survive: 216 dpi becomes
  // 21600/100.
  const auto d = static_cast<std::uint32_t>(std::lround(dpi * 100));
  for (int k = 0; k < 2; ++k) Put32(t, d), Put32(t, 100);
  t += pixels;
  return t;
}

}  // namespace

// The counts give the size of the grid in em squares, and each must be above zero because the
// scale is divided by them. The point limit applies to each outline separately, not to their sum,
// and is tested before Valid so that an oversized outline gets its own status.
std::string EpsBytes(const std::vector<Outline>& outlines, const std::vector<double>& shifts, const EmSquare& em,
                     double emCountX, double emCountY, const EpsExportOptions& o, int* status) {
  *status = kBadInput;
  if (outlines.size() != shifts.size() || !(em.body > 0) || !std::isfinite(em.body) || !std::isfinite(em.depth))
    return "";
  for (const Outline& ol : outlines) {
    if (ol.kinds.size() > static_cast<std::size_t>(kMaxPoints)) {
      *status = kTooManyPoints;
      return "";
    }
    if (!Valid(ol)) return "";
  }
  const double wmm = o.width, hmm = o.height;
  if (!std::isfinite(wmm) || !(wmm > 0) || wmm > 1e5) return "";
  double s;  // points per font unit
  if (o.sizeMode >= 0.5f) {
    if (!std::isfinite(hmm) || !(hmm > 0) || hmm > 1e5) return "";
    // The tighter direction decides. One em of 1000 units in 100 x 50 mm gets 0.05 mm a unit, so
    // the box is 141.73 points each way and is declared as 142.
    s = std::min(wmm / (em.body * emCountX), hmm / (em.body * emCountY)) * kPointsPerMm;
  } else {
    // Here the width is that of one em, not of the whole grid: three ems at 100 mm make a box
    // 850.39 points wide, declared as 851.
    s = wmm * kPointsPerMm / em.body;
  }
  const double W = em.body * emCountX * s, H = em.body * emCountY * s;
  std::string ps;
  ps += "%!PS-Adobe-3.0 EPSF-3.0\n";
  ps += "%%BoundingBox: 0 0 " + std::to_string(static_cast<long>(std::ceil(W))) + " " +
        std::to_string(static_cast<long>(std::ceil(H))) + "\n";
  char hires[80];
  std::snprintf(hires, sizeof hires, "%%%%HiResBoundingBox: 0 0 %.6g %.6g\n", W, H);
  ps += hires;
  ps += "%%Creator: Rakvin\n%%LanguageLevel: 2\n%%EndComments\n";
  std::vector<Edge> edges;
  for (std::size_t k = 0; k < outlines.size(); ++k) {
    const Outline& ol = outlines[k];
    // Puts the side-bearing line on the left edge of the outline's own em and the base line at the
    // depth. With a left line of 50, the second outline of a 1000-unit body gets tx = 950.
    const double tx = shifts[k] - ol.leftLine, ty = em.depth;
    ps += "gsave\n" + Num(s) + " " + Num(s) + " scale\n" + Num(tx) + " " + Num(ty) + " translate\nnewpath\n";
    // The current point and the contour's start. The edges need both, whereas PostScript tracks
    // them itself.
    double cx = 0, cy = 0, sx = 0, sy = 0;
    Walk(
        ol,
        [&](double x, double y) {
          ps += Num(x) + " " + Num(y) + " moveto\n";
          cx = sx = x, cy = sy = y;
        },
        [&](double x, double y) {
          ps += Num(x) + " " + Num(y) + " lineto\n";
          edges.push_back({cx + tx, cy + ty, x + tx, y + ty});
          cx = x, cy = y;
        },
        [&](double x1, double y1, double x2, double y2, double x3, double y3) {
          ps += Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2) + " " + Num(x3) + " " + Num(y3) + " curveto\n";
          double px = cx, py = cy;
          // The preview takes 32 chords for each curve; the PostScript keeps the true curve.
          for (int i = 1; i <= 32; ++i) {
            const double t = i / 32.0, u = 1 - t;
            const double qx = u * u * u * cx + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3;
            const double qy = u * u * u * cy + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3;
            edges.push_back({px + tx, py + ty, qx + tx, qy + ty});
            px = qx, py = qy;
          }
          // Updated only after the loop, because every chord is computed from the curve's original
          // start point.
          cx = x3, cy = y3;
        },
        [&] {
          ps += "closepath\n";
          // Closes the contour for the fill. If the last point already repeats the first, this
          // edge has no length and Rasterize skips it.
          edges.push_back({cx + tx, cy + ty, sx + tx, sy + ty});
          cx = sx, cy = sy;
        });
    ps += "fill\ngrestore\n";
  }
  ps += "%%EOF\n";
  // The options are floats used as switches, so each is split at 0.5 rather than compared for
  // equality.
  if (o.tiff < 0.5f) {
    *status = kOk;
    return ps;
  }
  // The preview: the em square at the resolution asked, made smaller when
  // it would not fit the raster limits.
  double dpi = std::isfinite(o.resolution) && o.resolution > 0 ? std::min<double>(o.resolution, 4800) : 300;
  auto side = [&](double pt) { return std::max(1L, std::lround(pt / 72.0 * dpi)); };
  // Halves the resolution until both limits hold. An em of 254 mm at 4800 dpi is 48000 pixels a
  // side; 2400 and 1200 dpi still give too many pixels, and 600 dpi, at 6000 x 6000, fits.
  while ((side(W) > kMaxPreviewSide || side(H) > kMaxPreviewSide || side(W) * side(H) > kMaxPreviewPixels) && dpi > 1)
    dpi /= 2;
  const int w = static_cast<int>(side(W)), h = static_cast<int>(side(H));
  const double k = s * dpi / 72.0;  // preview pixels per font unit
  for (Edge& e : edges) {
    e.x0 *= k, e.x1 *= k;
    // PostScript's y runs up and the raster's rows run down, hence the flip.
    e.y0 = h - e.y0 * k, e.y1 = h - e.y1 * k;
  }
  const std::string tiff = Tiff(Rasterize(edges, w, h), w, h, dpi, o.compression >= 0.5f, o.transparent >= 0.5f);
  std::string out;
  // Put32 stores the low byte first, which gives the order C5 D0 D3 C6 in the file. Seven 32-bit
  // fields and the 16-bit checksum make up the 30 bytes that the offsets count on.
  Put32(out, 0xC6D3D0C5u);
  Put32(out, 30);
  Put32(out, static_cast<std::uint32_t>(ps.size()));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(30 + ps.size()));
  Put32(out, static_cast<std::uint32_t>(tiff.size()));
  Put16(out, 0xFFFF);
  out += ps;
  out += tiff;
  *status = kOk;
  return out;
}

// Places the outlines side by side, one body width apart. An empty list still counts as one em,
// which avoids a division by zero and gives a blank page.
int WriteEps(const std::string& path, const std::vector<Outline>& outlines, const EmSquare& em,
             const EpsExportOptions& o) {
  if (path.empty()) return kBadInput;
  std::vector<double> shifts;
  for (std::size_t k = 0; k < outlines.size(); ++k) shifts.push_back(static_cast<double>(k) * em.body);
  int status = kOk;
  const std::string bytes =
      EpsBytes(outlines, shifts, em, std::max<double>(1, static_cast<double>(outlines.size())), 1, o, &status);
  if (status != kOk) return status;
  orl::SafeFileWriter w(path);
  // Commit comes last, after the complete write, and a failure at any of the three steps gives the
  // same status.
  if (!w.open() || !w.write(bytes.data(), bytes.size()) || !w.commit()) return kWriteFailed;
  return kOk;
}

int LastConvertStatus() { return g_lastStatus; }

namespace {

// Copies a character out of its memory blocks, trusting no count beyond the size of the block
// behind it. If a block cannot be locked, the outline has no points, which still passes Valid and
// draws nothing.
Outline FromChar(ZKCharData& ch) {
  Outline o;
  HandleClass kh(ch.m_hKind, 1), xh(ch.m_hX, 1), yh(ch.m_hY, 1), th(ch.m_hContours, 1);
  const auto* kinds = static_cast<const std::int16_t*>(kh.Lock());
  const auto* x = static_cast<const float*>(xh.Lock());
  const auto* y = static_cast<const float*>(yh.Lock());
  const auto* table = static_cast<const ContourEntry*>(th.Lock());
  o.leftLine = ch.m_leftLine;
  if (kinds == nullptr || x == nullptr || y == nullptr || table == nullptr) return o;
  // Block sizes are turned into element counts, 2 bytes a kind and 4 a coordinate, and the
  // smallest one wins.
  std::size_t n = std::min({static_cast<std::size_t>(ch.PointCount()), GlobalSize(ch.m_hKind) / 2,
                            GlobalSize(ch.m_hX) / 4, GlobalSize(ch.m_hY) / 4});
  const std::size_t entries = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, ch.m_nContours)),
                                                    GlobalSize(ch.m_hContours) / sizeof(ContourEntry));
  std::size_t first = 0;
  for (std::size_t c = 0; c < entries; ++c) {
    // The first contour that overruns the points ends the list, and the arrays are then cut to the
    // contours kept.
    if (first + table[c].points > n) break;
    o.counts.push_back(table[c].points);
    first += table[c].points;
  }
  o.kinds.assign(kinds, kinds + first);
  o.x.assign(x, x + first);
  o.y.assign(y, y + first);
  return o;
}

}  // namespace

}  // namespace rakvin

extern "C" {

// The arrays must hold as many entries as the header's point count, and charHeader must be
// readable up to byte 56 even when the optional body and depth are zero.
void Rakvin_Convert(float* x, float* y, std::int16_t* kinds, void*, void*, void*, void*, void*, void*, void*, void*,
                    void*, void*, EpsExportOptions* options, void* contourHeaders, void* charHeader, const char* epsPath,
                    const char*, const char*, int) {
  using namespace rakvin;
  int& st = g_lastStatus;
  // Set first, so that the early return for missing arguments leaves a failure and not the
  // previous call's result.
  st = kBadInput;
  if (x == nullptr || y == nullptr || kinds == nullptr || options == nullptr || contourHeaders == nullptr ||
      charHeader == nullptr || epsPath == nullptr)
    return;
  const auto* head = static_cast<const std::uint8_t*>(charHeader);
  std::uint16_t words[19];
  std::memcpy(words, head, sizeof words);
  const long n = words[ZKCharData::kPointCount];
  if (n > kMaxPoints) {
    st = kTooManyPoints;
    AfxMessageBox("The character has more than 30000 points and cannot be exported to EPS.");
    return;
  }
  std::int32_t lines[2], extra[2];
  // Offset 38 is not a multiple of four, so the integers are copied out instead of being read
  // through a cast pointer.
  std::memcpy(lines, head + 38, sizeof lines);
  std::memcpy(extra, head + 48, sizeof extra);
  Outline o;
  o.leftLine = lines[0];
  o.kinds.assign(kinds, kinds + n);
  o.x.assign(x, x + n);
  o.y.assign(y, y + n);
  const auto* dir = static_cast<const std::uint16_t*>(contourHeaders);
  // The length counts 16-bit words, with the first word worth 2048 each. Two words are the length
  // itself and each contour takes six: a length of 20 gives (20 - 2) / 6 = 3 contours, at bytes 4,
  // 16 and 28.
  const long len = static_cast<long>(dir[0]) * 2048 + dir[1];
  const long contours = len >= 2 ? (len - 2) / 6 : 0;
  long used = 0;
  for (long c = 0; c < contours; ++c) {
    ContourEntry e;
    std::memcpy(&e, static_cast<const std::uint8_t*>(contourHeaders) + 4 + 12 * c, sizeof e);
    // Points beyond the last contour that fits stay in the arrays but are not drawn.
    if (used + e.points > n) break;
    o.counts.push_back(e.points);
    used += e.points;
  }
  EmSquare em;
  double reach = 0;
  // Non-finite coordinates are left out of the size estimate only; EpsBytes still refuses the
  // outline because of them.
  for (long i = 0; i < n; ++i)
    if (std::isfinite(x[i]) && std::isfinite(y[i])) reach = std::max({reach, std::fabs(double(x[i])), std::fabs(double(y[i]))});
  em.body = extra[0] > 0 ? extra[0] : (reach > 2000 ? 15000 : 1000);
  em.depth = extra[1] > 0 ? extra[1] : em.body / 5;
  st = WriteEps(epsPath, {o}, em, *options);
}

void zktoeps_interface(const char* fontPath, int selection, int oneFile, int from, int to, int allowOverwrite,
                       const char* basePath, const EpsExportOptions* options, void*, void*, void*, void*, void*, void*,
                       void*, void*, void*, void*, void*, void*, void*, void*, void*, int, int* status) {
  using namespace rakvin;
  int result = kOk;
  // The status pointer may be null, so every exit reports through this helper.
  auto done = [&](int s) {
    if (status != nullptr) *status = s;
  };
  if (fontPath == nullptr || basePath == nullptr || options == nullptr) return done(kBadInput);
  BrennoFileAccessParam acc;
  acc.m_nFileKind = 2;
  std::strncpy(acc.m_szFilePath, fontPath, sizeof acc.m_szFilePath - 1);
  acc.m_nUnit = 31;
  acc.m_nFlag = 4;
  std::memcpy(acc.m_szMode, "read ", 5);
  if (!acc.AllocIOBuffer()) return done(kBadInput);
  if (!std::filesystem::exists(fontPath)) return done(kBadInput);  // the open would make a new font
  std::uint16_t header[72] = {};
  if (Zeprin_OpenFont(&acc, header) != 0) return done(kBadInput);
  HGLOBAL index = nullptr;
  Zeprin_GetRecIndex(&acc, header, &index);
  std::vector<int> numbers;
  if (index != nullptr) {
    const auto* e = static_cast<const std::uint16_t*>(GlobalLock(index));
    // An index entry is three 16-bit words, the first being the character number. The header's
    // count is limited to what the block can hold.
    const std::size_t count = std::min<std::size_t>(header[58], GlobalSize(index) / 6);
    for (std::size_t k = 0; k < count; ++k) {
      const int num = e[3 * k];
      if (selection == 0 || (selection == 1 && num == from) || (selection == 2 && num >= from && num <= to))
        numbers.push_back(num);
    }
    GlobalUnlock(index);
    FreeHandle(&index);
  }
  // Ascending numbers fix the order of the ems in the combined file.
  std::sort(numbers.begin(), numbers.end());
  EmSquare em;
  em.body = header[60] > 0 ? header[60] : 1000;
  // Word 62 is read as signed, so a negative depth falls back to a fifth of the body just as zero
  // does.
  em.depth = static_cast<std::int16_t>(header[62]) > 0 ? static_cast<std::int16_t>(header[62]) : em.body / 5;
  std::vector<Outline> all;
  // A failure does not stop the loop: the character is skipped, and the last failure is what gets
  // reported. In the combined file the later characters move up, since their place follows from
  // their position in the list and not from their number. If nothing matches the selection, no
  // file is written and the status is kOk.
  for (int num : numbers) {
    ZKCharData ch;
    if (Zeprin_GetCharKXY(&acc, num, &ch) != 0) {
      result = kBadInput;
      continue;
    }
    Outline o = FromChar(ch);
    if (oneFile != 0) {
      all.push_back(std::move(o));
      continue;
    }
    const std::string path = std::string(basePath) + std::to_string(num) + ".eps";
    if (allowOverwrite == 0 && std::filesystem::exists(path)) {
      result = kExists;
      continue;
    }
    if (int s = WriteEps(path, {o}, em, *options); s != kOk) result = s;
  }
  // The outlines are copies by now, so the font can be closed before the combined file is written.
  Zeprin_CloseFont(&acc);
  if (oneFile != 0 && !all.empty()) {
    // The base path brings its own dot: "whole." gives "whole.eps" here and "whole.65.eps" for a
    // single character.
    const std::string path = std::string(basePath) + "eps";
    if (allowOverwrite == 0 && std::filesystem::exists(path)) result = kExists;
    else if (int s = WriteEps(path, all, em, *options); s != kOk) result = s;
  }
  done(result);
}

}  // extern "C"
