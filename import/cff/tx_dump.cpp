// Parsers of tx's dumps and the three tx runs (see tx_dump.h).
#include "import/cff/tx_dump.h"

#include "import/ordered_work.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <future>
#include <limits>

#include "fontfiles/fortran_style.h"
#include "platform/core/child_process.h"

namespace orl::cff {
namespace {

int g_time_limit_ms = 60000;

// Walks a text line by line (LF, an optional CR before it dropped),
// counting lines from 1.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

std::string at_line(const char* what, int number, std::string_view line) {
  std::string shown(line.substr(0, 200));
  return std::string(what) + " in line " + std::to_string(number) + ": \"" + shown + "\"";
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A decimal number filling the whole token.
bool to_double(std::string_view token, double& v) {
  if (token.empty() || token.size() > 64) return false;
  // Most of what tx writes are whole numbers of a few digits: read here,
  // exactly as from_chars reads them (every integer of up to 15 digits is
  // a double, and "-0" is minus zero).
  {
    const bool minus = token[0] == '-';
    const std::size_t from = minus ? 1 : 0;
    if (token.size() > from && token.size() - from <= 15) {
      std::int64_t n = 0;
      std::size_t k = from;
      for (; k < token.size() && token[k] >= '0' && token[k] <= '9'; ++k) n = n * 10 + (token[k] - '0');
      if (k == token.size()) {
        const double d = static_cast<double>(n);
        v = minus ? -d : d;
        return true;
      }
    }
  }
  // The plain decimals tx writes are read without a copy (correctly
  // rounded, as strtod reads them); anything else, down to how a value
  // below the normal range is judged, is left to strtod.
  double d = 0;
  const auto [end_of_number, ec] = std::from_chars(token.data(), token.data() + token.size(), d);
  if (ec == std::errc() && end_of_number == token.data() + token.size() && (d == 0 || std::isnormal(d))) {
    v = d;
    return true;
  }
  std::string s(token);
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && errno == 0 && std::isfinite(v);
}

bool to_int(std::string_view token, long lo, long hi, int& v) {
  double d;
  if (!to_double(token, d) || d != std::floor(d) || d < lo || d > hi) return false;
  v = static_cast<int>(d);
  return true;
}

// A coordinate as 16.16, rounded half away from zero; charstring values lie
// well within +-32768.
bool to_fixed(std::string_view token, std::int32_t& v) {
  double d;
  if (!to_double(token, d) || std::fabs(d) >= 32768.0) return false;
  v = orl::ftn::nint(d * 65536.0);
  return true;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t p = s.find(sep, start);
    if (p == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, p - start));
    start = p + 1;
  }
}

// The blank-separated words of s into out (its room kept from line to line).
void words(std::string_view s, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
}

int add_string(TxFontInfo& info, std::string_view s) {
  info.strings.emplace_back(s.substr(0, kMaxStringLength));
  return static_cast<int>(info.strings.size()) - 1;
}

// "glyph[N] {" at the start of a line: N within the font and not yet seen;
// the rest of the line after the brace into `rest`.
std::string glyph_start(std::string_view line, int number, const TxFont& font, bool paths, int& gid,
                        std::string_view& rest) {
  std::size_t close = line.find("] {");
  if (!starts_with(line, "glyph[") || close == std::string_view::npos ||
      !to_int(line.substr(6, close - 6), 0, static_cast<long>(font.glyphs.size()) - 1, gid))
    return at_line("unexpected glyph record", number, line);
  const TxGlyph& g = font.glyphs[static_cast<std::size_t>(gid)];
  if (paths ? g.has_path : g.has_metrics) return at_line("repeated glyph record", number, line);
  rest = line.substr(close + 3);
  return {};
}

// The glyph's name (name-keyed) or CID from the record's first field.
std::string glyph_id(std::string_view field, int number, std::string_view line, TxFont& font, TxGlyph& g) {
  if (font.info.cid_keyed) {
    int cid;
    if (!to_int(field, 0, 65535, cid)) return at_line("invalid CID", number, line);
    g.id = cid;
  } else {
    if (field.empty()) return at_line("empty glyph name", number, line);
    if (g.id < 0) g.id = add_string(font.info, field);
  }
  return {};
}

// The left edge of a path's bounding box, rounded down: the least x of its
// points and of its curves' horizontal extremes (where dx/dt is 0 inside
// the curve). tx -mtx gives the same but for an extreme a hair below a
// whole unit, which it takes up to that unit.
int path_left_edge(const std::vector<TxPathOp>& ops) {
  constexpr double kUnit = 1.0 / 65536;
  double left = std::numeric_limits<double>::infinity();
  double x0 = 0;
  for (const TxPathOp& p : ops) {
    if (p.op == 'm' || p.op == 'l') {
      x0 = p.v[0] * kUnit;
      left = std::min(left, x0);
    } else if (p.op == 'c') {
      const double x1 = p.v[0] * kUnit, x2 = p.v[2] * kUnit, x3 = p.v[4] * kUnit;
      left = std::min(left, x3);
      if (std::min(x1, x2) < left) {
        // dx/dt / 3 = a t^2 + b t + c
        const double a = -x0 + 3 * x1 - 3 * x2 + x3, b = 2 * (x0 - 2 * x1 + x2), c = x1 - x0;
        auto try_t = [&](double t) {
          if (!(t > 0 && t < 1)) return;
          const double u = 1 - t;
          left = std::min(left, u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3);
        };
        if (std::fabs(a) < 1e-12) {
          if (std::fabs(b) > 1e-12) try_t(-c / b);
        } else if (const double disc = b * b - 4 * a * c; disc >= 0) {
          const double r = std::sqrt(disc);
          try_t((-b + r) / (2 * a));
          try_t((-b - r) / (2 * a));
        }
      }
      x0 = x3;
    }
  }
  return std::isfinite(left) ? static_cast<int>(std::floor(left)) : 0;
}

}  // namespace

void set_tx_time_limit(int ms) { g_time_limit_ms = ms < 0 ? 0 : ms; }
int tx_time_limit() { return g_time_limit_ms; }

std::string parse_tx_info(std::string_view text, TxFontInfo& info) {
  info = TxFontInfo{};
  enum { kNone, kTop, kFontDict0, kOther } section = kNone;
  bool saw_type = false;
  int dict_name = -1, cid_name = -1;
  Lines lines(text);
  std::string_view line;
  while (lines.next(line)) {
    const int number = lines.number();
    if (line.empty()) continue;
    if (starts_with(line, "## ")) {
      std::string_view name = line.substr(3);
      if (name == "Top Dict") section = kTop;
      else if (name == "FontDict[0]") section = kFontDict0;
      else if (!starts_with(name, "Filename")) section = kOther;
      continue;
    }
    std::size_t blank = line.find(' ');
    std::size_t value_at = line.find_first_not_of(' ', blank);
    if (blank == 0 || blank == std::string_view::npos || value_at == std::string_view::npos)
      return at_line("unexpected line", number, line);
    const std::string_view key = line.substr(0, blank);
    std::string_view value = line.substr(value_at);
    std::string quoted;
    const bool is_string = value.front() == '"';
    if (is_string) {
      // Up to a quote that ends a line (not the opening one).
      quoted.assign(value.substr(1));
      const int first = number;
      while (quoted.empty() || quoted.back() != '"') {
        std::string_view more;
        if (!lines.next(more)) return at_line("unterminated string", first, line);
        quoted += '\n';
        quoted.append(more);
      }
      quoted.pop_back();
    }
    auto string_key = [&](int& slot) -> std::string {
      if (!is_string) return at_line("string expected", number, line);
      slot = add_string(info, quoted);
      return {};
    };
    auto number_key = [&](double& v) -> std::string {
      if (is_string || !to_double(value, v)) return at_line("number expected", number, line);
      return {};
    };
    std::string err;
    if (section == kFontDict0 && key == "FontName") {
      err = string_key(dict_name);
    } else if (section != kTop) {
      continue;  // private dictionaries and further font dictionaries
    } else if (key == "version") {
      err = string_key(info.version);
    } else if (key == "Notice") {
      err = string_key(info.notice);
    } else if (key == "Copyright") {
      err = string_key(info.copyright);
    } else if (key == "FamilyName") {
      err = string_key(info.family_name);
    } else if (key == "FullName") {
      err = string_key(info.full_name);
    } else if (key == "cid.CIDFontName") {
      err = string_key(cid_name);
    } else if (key == "isFixedPitch") {
      if (value == "true") info.is_fixed_pitch = true;
      else if (value == "false") info.is_fixed_pitch = false;
      else err = at_line("true or false expected", number, line);
    } else if (key == "ItalicAngle") {
      double deg = 0;
      err = number_key(deg);
      if (err.empty() && std::fabs(deg) >= 32768.0) err = at_line("angle out of range", number, line);
      if (err.empty()) info.italic_angle = orl::ftn::nint(deg * 65536.0);
    } else if (key == "UnderlinePosition") {
      err = number_key(info.underline_position);
    } else if (key == "UnderlineThickness") {
      err = number_key(info.underline_thickness);
    } else if (key == "sup.UnitsPerEm") {
      if (!to_int(value, 0, 65535, info.units_per_em)) err = at_line("units per em expected", number, line);
    } else if (key == "sup.nGlyphs") {
      if (!to_int(value, 0, 65536, info.n_glyphs)) err = at_line("glyph count expected", number, line);
    } else if (key == "sup.srcFontType") {
      saw_type = true;
      if (value == "CFF (name-keyed)") {
        info.cid_keyed = false;
      } else if (value == "CFF (cid-keyed)") {
        info.cid_keyed = true;
      } else {
        err = at_line("not a CFF font", number, line);
      }
    }
    if (!err.empty()) return err;
  }
  if (!saw_type) return "no source font type in the font information";
  info.font_name = info.cid_keyed ? cid_name : dict_name;
  return {};
}

std::string parse_tx_paths(std::string_view text, TxFont& font) {
  font.glyphs.resize(static_cast<std::size_t>(font.info.n_glyphs < 0 ? 0 : font.info.n_glyphs));
  Lines lines(text);
  std::string_view line;
  TxGlyph* g = nullptr;
  int gid = -1;
  std::vector<std::string_view> w;
  while (lines.next(line)) {
    const int number = lines.number();
    if (!g) {
      if (line.empty() || starts_with(line, "## ")) continue;
      std::string_view rest;
      if (std::string e = glyph_start(line, number, font, true, gid, rest); !e.empty()) return e;
      auto fields = split(rest, ',');
      if (fields.size() != 3 || !fields[2].empty()) return at_line("unexpected glyph record", number, line);
      g = &font.glyphs[static_cast<std::size_t>(gid)];
      if (std::string e = glyph_id(fields[0], number, line, font, *g); !e.empty()) return e;
      g->has_path = true;
      continue;
    }
    if (!starts_with(line, "  ")) return at_line("unexpected line in a glyph", number, line);
    words(line, w);
    if (w.size() == 1 && w[0] == "endchar}") {
      g->ops.push_back({'e', {}});
      g->left = path_left_edge(g->ops);
      g = nullptr;
      continue;
    }
    if (w.empty()) return at_line("unexpected line in a glyph", number, line);
    const std::string_view op = w.back();
    std::size_t want = op == "width" ? 1 : op == "move" || op == "line" ? 2 : op == "curve" ? 6 : 0;
    if (want == 0 || w.size() != want + 1) return at_line("unexpected path operator", number, line);
    if (op == "width") {
      double d;
      if (!g->ops.empty() || !to_double(w[0], d)) return at_line("misplaced width", number, line);
      if (std::fabs(d) >= 2147483647.0) return at_line("width out of range", number, line);
      g->width = orl::ftn::nint(d);
      g->has_metrics = true;
      continue;
    }
    TxPathOp p{op == "move" ? 'm' : op == "line" ? 'l' : 'c', {}};
    for (std::size_t k = 0; k < want; ++k)
      if (!to_fixed(w[k], p.v[k])) return at_line("invalid coordinate", number, line);
    g->ops.push_back(p);
  }
  if (g) return "glyph " + std::to_string(gid) + " has no endchar";
  return {};
}

std::string parse_tx_metrics(std::string_view text, TxFont& font) {
  font.glyphs.resize(static_cast<std::size_t>(font.info.n_glyphs < 0 ? 0 : font.info.n_glyphs));
  Lines lines(text);
  std::string_view line;
  while (lines.next(line)) {
    const int number = lines.number();
    if (line.empty() || starts_with(line, "### ") || starts_with(line, "## ")) continue;
    int gid;
    std::string_view rest;
    if (std::string e = glyph_start(line, number, font, false, gid, rest); !e.empty()) return e;
    // NAME,ENC,W,{L,B,R,T}}
    std::size_t brace = rest.find('{');
    if (brace == std::string_view::npos || rest.size() < brace + 3 || rest.substr(rest.size() - 2) != "}}")
      return at_line("unexpected metrics record", number, line);
    auto head = split(rest.substr(0, brace), ',');
    auto box = split(rest.substr(brace + 1, rest.size() - brace - 3), ',');
    double width, box_v[4];
    if (head.size() != 4 || !head[3].empty() || box.size() != 4 || !to_double(head[2], width) ||
        std::fabs(width) >= 2147483647.0)
      return at_line("unexpected metrics record", number, line);
    for (int k = 0; k < 4; ++k)
      if (!to_double(box[static_cast<std::size_t>(k)], box_v[k]) || std::fabs(box_v[k]) >= 2147483647.0)
        return at_line("unexpected metrics record", number, line);
    TxGlyph& g = font.glyphs[static_cast<std::size_t>(gid)];
    if (std::string e = glyph_id(head[0], number, line, font, g); !e.empty()) return e;
    g.has_metrics = true;
    g.width = orl::ftn::nint(width);
    g.left = static_cast<int>(std::floor(box_v[0]));
  }
  return {};
}

namespace {

// The failure of a run, as read_tx_font reports it; 0 when it went well.
int run_failure(const orl::ChildRun& run, std::vector<std::string>& fatal_lines, std::string& why) {
  if (!run.started) {
    why = run.error;
    return kTxNotStarted;
  }
  if (run.ok()) return kTxOk;
  Lines lines(run.err);
  std::string_view line;
  while (lines.next(line)) {
    if (line.empty() || starts_with(line, "tx: --- ")) continue;
    if (starts_with(line, "tx: ")) line.remove_prefix(4);
    fatal_lines.emplace_back(line);
  }
  if (run.timed_out) why = "tx did not finish within " + std::to_string(g_time_limit_ms / 1000) + " s";
  else if (run.signal) why = "tx ended by signal " + std::to_string(run.signal);
  else why = "tx ended with exit code " + std::to_string(run.exit_code);
  return kTxFatal;
}

// Glyphs per range of the path runs: each tx run reads the whole font but
// writes only its range, so a few runs side by side finish sooner than one;
// every further run reads the font once more (Cantarell's 1322 glyphs:
// 46 ms of processor time in one run, 59 in two or four, 74 in eight, the
// wall time no shorter beyond two). There are at most as many ranges as
// the imports use threads (import/ordered_work.h).
constexpr int kGlyphsPerRange = 500;

}  // namespace

int read_tx_font(const std::string& path, TxFont& font, std::vector<std::string>& fatal_lines, std::string& why) {
  font = TxFont{};
  fatal_lines.clear();
  why.clear();
  // A path that begins with '-' would read as an option.
  const std::string file = !path.empty() && path[0] == '-' ? "./" + path : path;
  const std::string tx = orl::afdko_tool("tx");
  orl::ChildOptions options;
  options.time_limit_ms = g_time_limit_ms;

  // The font information first: it gives the glyph count the ranges need.
  const orl::ChildRun info = orl::run_child({tx, "-dump", "-0", file}, options);
  if (int st = run_failure(info, fatal_lines, why)) return st;
  if (why = parse_tx_info(info.out, font.info); !why.empty()) return kTxFatal;
  if (font.info.n_glyphs < 0 || font.info.font_name < 0) {
    why = font.info.n_glyphs < 0 ? "no glyph count in the font information" : "no FontName in the font information";
    return kTxNoInfo;
  }
  const int n = font.info.n_glyphs;
  const int ranges = std::clamp((n + kGlyphsPerRange - 1) / kGlyphsPerRange, 1, orl::import::import_threads());
  std::vector<std::future<orl::ChildRun>> paths;
  for (int k = 0; k < ranges; ++k) {
    const int first = n * k / ranges, last = n * (k + 1) / ranges - 1;
    std::vector<std::string> p = {tx, "-dump", "-6", "-n", "-d"};
    if (ranges > 1 && last >= first) p.insert(p.end(), {"-g", std::to_string(first) + "-" + std::to_string(last)});
    p.push_back(file);
    paths.push_back(std::async(std::launch::async, orl::run_child, p, options));
  }
  std::vector<orl::ChildRun> runs;
  for (auto& f : paths) runs.push_back(f.get());
  for (const orl::ChildRun& run : runs)
    if (!run.started) return run_failure(run, fatal_lines, why);
  for (const orl::ChildRun& run : runs)
    if (int st = run_failure(run, fatal_lines, why)) return st;
  for (const orl::ChildRun& run : runs)
    if (why = parse_tx_paths(run.out, font); !why.empty()) return kTxFatal;
  return kTxOk;
}

}  // namespace orl::cff
