/*
 * Builds hinted test typefaces from fonts on disk and keeps them in a cache folder, each named by
 * a hash of what went into it. Both entry points take the same path: compute the key and, if the
 * finished typeface is not there, write a layout table and a command file into a private run
 * folder, convert, hint, and let keep() move the results into the cache. The typeface file alone
 * decides whether a run is needed. The rows handed back are numbered in the same sequence as the
 * layout table, which ties them to the characters of the typeface.
 */
#include "truetype/job/generate/tests/chain_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "cmdsys/hinting/tests/hint_run.h"
#include "import/truetype/ttf2bezk.h"
#include "import/type1/type1_import.h"
#include "platform/core/child_process.h"

namespace orl::truetype::testing {
namespace {

namespace fs = std::filesystem;
namespace cst = orl::cmdsys::testing;

// A file that cannot be opened gives an empty string, not an error; a later step that reads the
// font has to report it.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The pipeline's numbering: the letters by their place in the alphabet,
// every other glyph from 2001 in the order given.
struct Numbering {
  std::uint32_t next_other = 2001;
  // The counter makes the result depend on the order of calls. 'C' gives 103 and 'b' gives 302,
  // but the first other code asked for gets 2001 and the next 2002, and asking twice for the same
  // one uses up two numbers. Code 0, for a glyph without a code, goes this way too.
  std::uint32_t of(int code) {
    if (code >= 'A' && code <= 'Z') return static_cast<std::uint32_t>(101 + (code - 'A'));
    if (code >= 'a' && code <= 'z') return static_cast<std::uint32_t>(301 + (code - 'a'));
    return next_other++;
  }
};

// Holds a FreeType library and one face opened with it. If either call fails, `face` stays null,
// so callers test it before anything else; name() needs a face that was opened.
struct Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit Face(const std::string& path) {
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path.c_str(), 0, &face) != 0) face = nullptr;
  }
  ~Face() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  std::string name(unsigned gid) const {
    char n[64] = "";
    if (FT_HAS_GLYPH_NAMES(face)) FT_Get_Glyph_Name(face, gid, n, sizeof n);
    return n;
  }
};

// The result is hex digits without a hyphen, which lets keep() cut a cached name at its last
// hyphen.
std::string key_hex(const std::string& key) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(key));
  return hex;
}

// Size and modification time of the running test program. Relinking it changes the key, so
// typefaces made by older converter code are not picked up again.
std::string program_stamp() {
  struct stat self {};
  stat("/proc/self/exe", &self);
  return std::to_string(self.st_size) + "." + std::to_string(self.st_mtime);
}

fs::path cache_dir() {
  const fs::path dir = fs::path(ORL_BINARY_DIR) / "ttgen_chain";
  fs::create_directories(dir);
  return dir;
}

// mkdtemp writes the unique ending over the six X's in place, hence the writable, terminated copy
// of the name. The folder lies inside the cache folder, so keep() can move files out by a plain
// rename. An empty path means failure, with the reason in `why`.
fs::path run_dir(const std::string& name, std::string& why) {
  std::string tmpl = (cache_dir() / ("run-" + name + "-XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return why = "no run folder", fs::path();
  return buf.data();
}

void write_layout(const fs::path& path, const std::string& rows) {
  std::ofstream(path) << "Version 002.000\nStarttable\n" << rows << "Endtable\n";
}

void quiet(int, const char*) {}

// zi1 or bezb on the command file in `run`, as the front end starts them,
// in the run's folder; the program's result.
int hint_run(const fs::path& run, bool zb, std::string& said) {
  // The working folder belongs to the whole process, so it is put back before returning; the
  // command file names its font without a folder and relies on the switch.
  const fs::path old = fs::current_path();
  fs::current_path(run);
  cst::reset_front_end();
  cmdsys::terminal_capture(&said);
  const cst::RunResult r = cst::run_program(zb, (run / "wrxfont.bef").string(), false);
  cmdsys::unit_close_all();
  cmdsys::terminal_reset();
  fs::current_path(old);
  return r.result;
}

// Moves the run's outputs into the cache (the typeface last: its presence
// says the set is complete).
bool keep(const fs::path& run, const std::vector<std::pair<std::string, fs::path>>& files, std::string& why) {
  std::error_code ec;
  // The outputs of earlier builds of this font go.
  const std::string stem = files.back().second.stem().string();
  // For the stem "lmr10-0123456789abcdef" the prefix is "lmr10-". Entries with this prefix and
  // another key are removed, while run folders start with "run-" and are left alone.
  const std::string prefix = stem.substr(0, stem.rfind('-') + 1);
  for (const auto& entry : fs::directory_iterator(cache_dir(), ec)) {
    const std::string n = entry.path().filename().string();
    if (n.rfind(prefix, 0) == 0 && entry.path().stem().string() != stem) fs::remove(entry.path(), ec);
  }
  // The first failed rename ends the loop. As the typeface is last in the list, it is then missing
  // from the cache and the next call makes the set again.
  for (const auto& [name, to] : files) {
    fs::rename(run / name, to, ec);
    if (ec) {
      why = "cannot keep " + name + ": " + ec.message();
      break;
    }
  }
  fs::remove_all(run, ec);
  // Success is read from `why`, so it must be empty when keep() is called.
  return why.empty();
}

// The rows of a TrueType font's character codes, in code order.
std::vector<ChainRow> code_rows(const Face& src) {
  std::vector<ChainRow> rows;
  Numbering numbers;
  FT_UInt gid = 0;
  // FreeType walks the codes upwards and reports glyph 0 at the end. Codes above 0xFFFF are passed
  // over before a number is drawn, so they leave no gap. A glyph with two codes gives two rows
  // with different numbers but the same gid.
  for (FT_ULong code = FT_Get_First_Char(src.face, &gid); gid != 0; code = FT_Get_Next_Char(src.face, code, &gid))
    if (code <= 0xFFFF) {
      const int c = static_cast<int>(code);
      rows.push_back({numbers.of(c), c, src.name(gid), gid});
    }
  return rows;
}

}  // namespace

bool truetype_chain(const std::string& name, const std::string& ttf, const std::string& unicodes, ChainFont& out,
                    std::string& why) {
  // The command text is made before the cache is looked at because it is part of the key: changed
  // hinting commands lead to a new run.
  const std::string command = cst::hint_command_file("wrxfont.zk", true, true);
  const std::string hex =
      key_hex(file_text(ttf) + "\n" + unicodes + "\n" + command + "\n" + program_stamp());
  const fs::path base = cache_dir() / (name + "-" + hex);
  const fs::path zi = base.string() + ".zi", vtm = base.string() + ".vtm", subset = base.string() + ".ttf";
  if (!fs::exists(zi)) {
    const fs::path run = run_dir(name, why);
    if (run.empty()) return false;
    // Glyph names are kept because the layout rows carry them. With no layout features left,
    // substitutions cannot pull in glyphs beyond the requested characters.
    const ChildRun sub = run_child({"/usr/bin/python3", "-m", "fontTools.subset", ttf, "--unicodes=" + unicodes,
                                    "--output-file=" + (run / "source.ttf").string(), "--glyph-names",
                                    "--notdef-outline", "--no-hinting", "--layout-features=", "--drop-tables+=kern"});
    if (!sub.ok()) return why = "fontTools' subsetter: " + sub.out + sub.err, false;
    Face src((run / "source.ttf").string());
    if (!src.face) return why = "cannot read the subset", false;
    std::string rows = "BrennoNum;UNINum;PSName\n";
    for (const ChainRow& row : code_rows(src))
      rows += std::to_string(row.number) + ";" + std::to_string(row.code) + ";" + row.name + "\n";
    write_layout(run / "import.cha", rows);
    char format[3] = "be";
    const int r = ttf2bezk((run / "source.ttf").c_str(), (run / "wrxfont.be").c_str(), (run / "import.cha").c_str(),
                           (run / "wrxfont.vtm").c_str(), "", 15000, format, quiet);
    if (r != 0) return why = "ttf2bezk result " + std::to_string(r), false;
    if (cst::convert_to_zk((run / "wrxfont.be").string(), (run / "wrxfont.zk").string(), why).empty()) return false;
    cst::write_group_files(run);
    cst::write_file(run / "wrxfont.bef", command);
    std::string said;
    const int result = hint_run(run, false, said);
    if (result != 0 || !fs::exists(run / "wrxfont.zi"))
      return why = "zi1 result " + std::to_string(result) + ": " + said.substr(0, 2000), false;
    // The typeface stands last on purpose; its stem also tells keep() which older files to remove.
    if (!keep(run, {{"source.ttf", subset}, {"wrxfont.vtm", vtm}, {"wrxfont.zi", zi}}, why)) return false;
  }
  // The rows are read from the cached subset whether or not a run was just made. The numbering
  // starts afresh on the same codes in the same order, so it repeats the numbers written to
  // import.cha.
  Face src(subset.string());
  if (!src.face) return why = "cannot read " + subset.string(), false;
  out = {};
  out.typeface = zi.string();
  out.vtm = vtm.string();
  out.source = subset.string();
  out.upem = src.face->units_per_EM;
  out.rows = code_rows(src);
  return true;
}

bool type1_chain(const std::string& name, const std::string& pfb, ChainFont& out, std::string& why) {
  const std::string command = cst::hint_command_file("wrxfont.be", false, true);
  const std::string hex = key_hex(file_text(pfb) + "\n" + command + "\n" + program_stamp());
  const fs::path zb = cache_dir() / (name + "-" + hex + ".zb");
  Face src(pfb);
  if (!src.face) return why = "cannot read " + pfb, false;
  // Glyph names in glyph order, each with its first character code.
  std::map<unsigned, int> code_of;
  FT_UInt gid = 0;
  // emplace leaves an existing entry alone, so a glyph with several codes keeps the lowest.
  for (FT_ULong code = FT_Get_First_Char(src.face, &gid); gid != 0; code = FT_Get_Next_Char(src.face, code, &gid))
    if (code <= 0xFFFF) code_of.emplace(gid, static_cast<int>(code));
  Numbering numbers;
  std::string rows = "BrennoNum;UNINum;PSName\n";
  std::set<std::string> named;
  out = {};
  for (FT_Long g = 0; g < src.face->num_glyphs; ++g) {
    const std::string n = src.name(static_cast<unsigned>(g));
    // Skipped glyphs draw no number. A repeated name keeps only its first glyph, so each name
    // stands in one row.
    if (n.empty() || n == ".notdef" || !named.insert(n).second) continue;
    const auto it = code_of.find(static_cast<unsigned>(g));
    const int code = it == code_of.end() ? 0 : it->second;
    // An uncoded glyph has code 0 here and an empty UNINum field in the table: the first such
    // glyph might give "2001;;name", while A gives "101;65;A".
    out.rows.push_back({numbers.of(code), code, n, static_cast<unsigned>(g)});
    rows += std::to_string(out.rows.back().number) + ";" + (code > 0 ? std::to_string(code) : "") + ";" + n + "\n";
  }
  out.typeface = zb.string();
  out.source = pfb;
  out.upem = src.face->units_per_EM;
  // The rows come from the source font and not from the cache, so `out` is complete before this
  // test. It is also filled when a later step fails; only the return value tells.
  if (fs::exists(zb)) return true;
  const fs::path run = run_dir(name, why);
  if (run.empty()) return false;
  write_layout(run / "import.cha", rows);
  char format[3] = "be";
  const int r = import_type1_font(pfb.c_str(), (run / "wrxfont.be").c_str(), (run / "import.cha").c_str(),
                                  (run / "wrxfont.afm").c_str(), 15000, format, quiet);
  if (r != 0) return why = "Type 1 import result " + std::to_string(r), false;
  cst::write_group_files(run);
  cst::write_file(run / "wrxfont.bef", command);
  std::string said;
  const int result = hint_run(run, true, said);
  if (result != 0 || !fs::exists(run / "wrxfont.zb"))
    return why = "bezb result " + std::to_string(result) + ": " + said.substr(0, 2000), false;
  return keep(run, {{"wrxfont.zb", zb}}, why);
}

}  // namespace orl::truetype::testing
