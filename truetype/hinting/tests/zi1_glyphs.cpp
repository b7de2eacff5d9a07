/*
 * Produces a hinted font for the tests by running the zi1 program in-process and reading its ZI
 * target into a RealFont. load_zi1_font takes the glyph dump, gets the target from zi_target, and
 * pairs each ZI character with its flattened source outline and its character code. zi_target
 * reuses a finished target when the key of its inputs matches, and otherwise builds one in a
 * private folder. A run changes the process's current folder and the front end's state, so two
 * runs must not overlap in one process.
 */
#include "truetype/hinting/tests/zi1_glyphs.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "cmdsys/hinting/tests/hint_run.h"

namespace orl::truetype::testing {
namespace {

namespace fs = std::filesystem;
namespace cst = orl::cmdsys::testing;

// A file that cannot be opened gives an empty string, not an error.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The source outline of a dump glyph (12 start, 13 line, 14 14 15 cubic),
// flattened and scaled to the ZK body.
std::vector<std::vector<Pt2>> flatten_be(const cst::NumberedGlyph& g, double f) {
  std::vector<std::vector<Pt2>> out;
  for (std::size_t k = 0; k < g.kinds.size(); ++k) {
    const Pt2 p{g.x[k] * f, g.y[k] * f};
    // The out.empty() test opens a contour even when the first point is not a start, so out.back()
    // below has something to refer to.
    if (g.kinds[k] == 12 || out.empty()) {
      out.push_back({p});
      continue;
    }
    // A cubic takes three entries: two control points and the end point, with the last point
    // already stored as its start. The bound on k + 2 keeps a cut-off curve from reading past the
    // arrays.
    if (g.kinds[k] == 14 && k + 2 < g.kinds.size()) {
      const Pt2 a = out.back().back(), c1 = p, c2{g.x[k + 1] * f, g.y[k + 1] * f}, e{g.x[k + 2] * f, g.y[k + 2] * f};
      // The start point is already stored, so i begins at 1; i = 16 gives t = 1, which lands on e.
      for (int i = 1; i <= 16; ++i) {
        const double t = i / 16.0, u = 1 - t;
        out.back().push_back({u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
                              u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y});
      }
      // With the loop's own ++k this steps over all three entries of the curve.
      k += 2;
      continue;
    }
    out.back().push_back(p);
  }
  // Contours that do not end where they began get their first point again, so each one with two or
  // more points is a closed polyline.
  for (auto& c : out)
    if (c.size() > 1 && (c.front().x != c.back().x || c.front().y != c.back().y)) c.push_back(c.front());
  return out;
}

// The ZI target of the font's zi1 run: kept under the build folder, made
// in a private folder and moved into place when complete.
std::string zi_target(const std::string& font, int body, const std::vector<cst::NumberedGlyph>& glyphs,
                      std::string& why) {
  // The same text goes into the key and into the run's command file, so a changed command gives a
  // new target name.
  const std::string command = cst::hint_command_file("wrxfont.zk", true, true);
  struct stat self {};
  // Size and modification time of the running test program stand for its code: after a relink the
  // key changes and zi1 runs again.
  stat("/proc/self/exe", &self);
  const std::string key = file_text(cst::ct::font_dump(font.c_str())) + "\n" + command + "\n" + std::to_string(body) +
                          "\n" + std::to_string(self.st_size) + "." + std::to_string(self.st_mtime);
  const fs::path dir = fs::path(ORL_BINARY_DIR) / "tthint_scratch";
  fs::create_directories(dir);
  char hex[32];
  std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(key));
  const fs::path cached = dir / ("zi1-" + font + "-" + hex + ".zi");
  // Existence is enough of a test, because a target gets this name only by a rename after a run
  // that succeeded.
  if (fs::exists(cached)) return cached.string();

  std::string tmpl = (dir / ("run-" + font + "-XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer that ends in a null byte.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return why = "no run folder", "";
  const fs::path run = buf.data();
  std::string made = cst::write_be_font((run / "source.be").string(), glyphs, body, cst::font_heights(glyphs), why);
  if (made.empty() || cst::convert_to_zk(made, (run / "wrxfont.zk").string(), why).empty()) return "";
  cst::write_group_files(run);
  cst::write_file(run / "wrxfont.bef", command);

  // The run as the front end starts it, in the run's folder.
  const fs::path old = fs::current_path();
  // The current folder belongs to the whole process; it is put back before the result is tested,
  // so a failed run leaves it as it was too.
  fs::current_path(run);
  cst::reset_front_end();
  std::string said;
  cmdsys::terminal_capture(&said);
  const cst::RunResult r = cst::run_program(false, (run / "wrxfont.bef").string(), false);
  cmdsys::unit_close_all();
  cmdsys::terminal_reset();
  fs::current_path(old);
  std::error_code ec;
  if (r.result != 0 || !fs::exists(run / "wrxfont.zi")) {
    why = "zi1 result " + std::to_string(r.result) + ": " + said.substr(0, 2000);
    fs::remove_all(run, ec);
    return "";
  }
  fs::rename(run / "wrxfont.zi", cached, ec);
  fs::remove_all(run, ec);
  if (ec) return why = "cannot keep the ZI target: " + ec.message(), "";
  return cached.string();
}

// The first character mapped to each glyph name of the font file.
std::map<std::string, int> characters_by_name(const std::string& path) {
  // FreeType walks the character map in rising code order and emplace keeps the first entry, so a
  // name used for several codes gets the lowest. A font that cannot be opened gives an empty map.
  std::map<std::string, int> out;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return out;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
    FT_UInt gid = 0;
    // Glyph index 0 marks the end of the map.
    for (FT_ULong code = FT_Get_First_Char(face, &gid); gid != 0; code = FT_Get_Next_Char(face, code, &gid)) {
      char name[64] = "";
      if (code <= 0xFFFF && FT_HAS_GLYPH_NAMES(face) && FT_Get_Glyph_Name(face, gid, name, sizeof name) == 0)
        out.emplace(name, static_cast<int>(code));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return out;
}

}  // namespace

// Glyphs are appended to out as they are read, so a false return can leave it partly filled.
bool load_zi1_font(const std::string& font, const std::string& path, int body, RealFont& out, std::string& why,
                   unsigned limit) {
  const std::vector<cst::NumberedGlyph> glyphs = cst::numbered_glyphs(font.c_str(), 100000);
  if (glyphs.empty()) return why = "no glyph dump of " + font, false;
  const std::string zi = zi_target(font, body, glyphs, why);
  if (zi.empty()) return false;
  cst::ZiReader z(zi);
  if (!z.ok() || !z.file().pairs) return why = "cannot read " + zi, false;
  out.upem = body;
  out.lists = *z.file().pairs;
  // Dump units to body units: at 15000 units a font of 1000 units per em gets the factor 15.
  const double f = kBody / body;
  const std::map<std::string, int> unicode = characters_by_name(path);
  std::map<int, int> uses[2];  // stem index -> entries naming it, y and x
  unsigned read = 0;
  for (const cst::NumberedGlyph& g : glyphs) {
    // The limit counts dump entries, including those skipped below for having no outline, so fewer
    // glyphs than that may be stored.
    if (read++ >= limit) break;
    if (g.kinds.empty()) continue;
    auto c = z.read(static_cast<std::uint32_t>(g.code));
    if (!c) return why = "character " + std::to_string(g.code) + " (" + g.name + ") missing from the ZI target", false;
    if (c->points.count == 0) {
      zi_char_free(*c);
      continue;
    }
    RealGlyph r;
    r.index = static_cast<unsigned>(g.code);
    r.name = g.name;
    if (auto it = unicode.find(g.name); it != unicode.end()) r.unicode = it->second;
    r.polylines = flatten_be(g, f);
    // The outline's anchors start at the glyph's left side bearing.
    double left = 1e30;
    // Control points (14) are passed over because a curve's handle may reach left of the outline
    // itself.
    for (std::size_t k = 0; k < g.kinds.size(); ++k)
      if (g.kinds[k] != 14) left = std::min(left, g.x[k] * f);
    r.zk = std::move(*c);
    // The right bearing is recomputed after the left one is replaced, so that lsb, extent and rsb
    // still add up to the advance.
    r.zk.lsb = static_cast<float>(std::round(left));
    r.zk.rsb = r.zk.advance - r.zk.lsb - r.zk.extent;
    r.advance = r.zk.advance;
    if (r.zk.hints)
      for (int kind : {RELHORIZLINE, RELVERTLINE}) {
        // Entries are triples whose third value is the stem index: entry e = 2 has it at position
        // 8. Horizontal lines count towards uses[0] (y), vertical ones towards uses[1] (x).
        const ZiHintList& l = (*r.zk.hints)[static_cast<std::size_t>(kind - 1)];
        for (int e = 0; e < l.count; ++e) ++uses[kind == RELVERTLINE][l.entries[static_cast<std::size_t>(e * 3 + 2)]];
      }
    out.glyphs.push_back(std::move(r));
  }
  // Picks the stem named most often. The map is ordered and the test is strict, so in a tie the
  // lowest index wins: 5 uses each of stems 3 and 7 give stem 3. Indices outside the fort list are
  // ignored, and 0 is returned when none is left.
  auto most = [&](const std::map<int, int>& m) {
    int best = -1, n = 0;
    for (auto [i, u] : m)
      if (u > n && i >= 0 && i < out.lists.fort.count) best = i, n = u;
    return best < 0 ? 0 : static_cast<int>(out.lists.fort.first[static_cast<std::size_t>(best)]);
  };
  out.y_stem = most(uses[0]);
  out.x_stem = most(uses[1]);
  return true;
}

}  // namespace orl::truetype::testing
