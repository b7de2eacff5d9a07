// Every finding on every glyph of the test fonts, held against a recorded
// digest: any change of the checks' behaviour (a message, a mark, a
// corrected point) on a real outline shows up here, glyph by glyph.
//
// For each glyph the BE checks (Jastro) and, on the converted ZK fonts, the
// ZK checks (Molvar) run with every switch on, once checking only and once
// correcting. The digest line of a glyph is
//     <index> <input hash> <findings hash>
// where the input hash covers the points the checks were given and the
// findings hash every message, every mark and the corrected points, all in
// order (32-bit FNV-1a). A glyph whose input differs from the recorded one
// (the record or conversion layer changed) is not compared but counted.
//
// To record the digest again after a deliberate change of the checks:
//     CONTOURCHECK_DIGEST_WRITE=outside/contourcheck/tests/findings.digest
//     contourcheck_tests --gtest_filter='FindingsDigest.*'
// (the variable set for the run of the test program).
// CONTOURCHECK_DIGEST_LISTING=<file> writes the findings themselves as text,
// for a line-by-line comparison of two versions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/fixture.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/jastro/jastro.h"
#include "outside/molvar/molvar.h"

namespace contourcheck::test {
namespace {

struct Hash {
  std::uint32_t h = 2166136261u;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  }
  void text(const std::string& s) { bytes(s.data(), s.size() + 1); }
  void points(const PointArrays& a) {
    std::uint32_t n = static_cast<std::uint32_t>(a.kinds.size());
    bytes(&n, sizeof n);
    bytes(a.kinds.data(), a.kinds.size() * sizeof(std::int16_t));
    bytes(a.x.data(), a.x.size() * sizeof(float));
    bytes(a.y.data(), a.y.size() * sizeof(float));
  }
};

std::string hex(std::uint32_t v) {
  char b[9];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

struct Entry {
  std::string in, out;
};
// Section ("BE DejaVuSans") -> glyph index -> entry.
using Digest = std::map<std::string, std::map<int, Entry>>;

Digest read_digest(const std::string& path) {
  Digest d;
  std::ifstream f(path);
  std::string line, section;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '=') {
      section = line.substr(2);
      continue;
    }
    std::istringstream s(line);
    int index;
    Entry e;
    if (s >> index >> e.in >> e.out) d[section][index] = e;
  }
  return d;
}

std::string text_of(const Collected& r, const PointArrays& out) {
  std::string s;
  for (const std::string& m : r.messages) s += "  " + m + "\n";
  for (int i = 0; i < r.count; ++i)
    s += "  mark " + std::to_string(r.mc[i]) + " " + format_coord(r.mx[i]) + " " + format_coord(r.my[i]) + "\n";
  s += "  points " + dump(out) + "\n";
  return s;
}

// Runs one check entry point on every glyph of a font; returns the section.
template <class Tol, class Opt>
std::map<int, Entry> run_section(const char* font, bool zk, const Tol& tol, const Opt& opt,
                                 int (*check)(ZKCharData*, const Tol*, const Opt*, float*, float*, std::int32_t*,
                                              std::int32_t*, std::int32_t, MsgProcedure),
                                 std::string* listing) {
  std::map<int, Entry> out;
  std::string why;
  auto glyphs = font_glyphs(font, zk, nullptr, &why);
  EXPECT_FALSE(glyphs.empty()) << font << ": " << why;
  FontReader reader(zk ? zk_font(font) : be_font(font), zk);
  for (const Glyph& g : glyphs) {
    Hash in, found;
    in.points(g.points);
    if (listing) *listing += (zk ? "ZK " : "BE ") + std::string(font) + " " + g.name + "\n";
    for (int correct = 0; correct < 2; ++correct) {
      ZKCharData ch;
      if (reader.read(g.number(), ch) != 0) {
        ADD_FAILURE() << font << " " << g.name << ": not read";
        continue;
      }
      Collected r;
      g_run = &r;
      check(&ch, &tol, &opt, r.mx.data(), r.my.data(), r.mc.data(), &r.count, correct, collect);
      g_run = nullptr;
      PointArrays after;
      load_points(ch, after);
      for (const std::string& m : r.messages) found.text(m);
      found.bytes(&r.count, sizeof r.count);
      found.bytes(r.mx.data(), r.count * sizeof(float));
      found.bytes(r.my.data(), r.count * sizeof(float));
      found.bytes(r.mc.data(), r.count * sizeof(std::int32_t));
      found.points(after);
      if (listing) *listing += (correct ? " correct\n" : " check\n") + text_of(r, after);
    }
    out[g.index] = {hex(in.h), hex(found.h)};
  }
  return out;
}

template <class Opt>
Opt every_check() {
  Opt o;
  auto* slot = reinterpret_cast<std::int32_t*>(&o);
  for (int i = 0; i < 20; ++i) slot[i] = 1;
  return o;
}

Digest run_all(std::string* listing) {
  Digest d;
  for (const char* font : {"DejaVuSans", "lmr10", "lmbx10", "lmri10"})
    d["BE " + std::string(font)] =
        run_section(font, false, be_tol(), every_check<BECheckOptions>(), Jastro_ImproveBEPoints1, listing);
  for (const char* font : {"DejaVuSans", "lmr10"})
    d["ZK " + std::string(font)] =
        run_section(font, true, zk_tol(), every_check<ZKCheckOptions>(), Molvar_ImproveBEPoints1, listing);
  return d;
}

TEST(FindingsDigest, EveryGlyphFindsWhatWasRecorded) {
  const char* listing_path = std::getenv("CONTOURCHECK_DIGEST_LISTING");
  std::string listing;
  Digest now = run_all(listing_path ? &listing : nullptr);
  if (listing_path) std::ofstream(listing_path) << listing;
  if (const char* write = std::getenv("CONTOURCHECK_DIGEST_WRITE")) {
    std::ofstream f(write);
    f << "# Findings of every check on every glyph of the test fonts: see findings_digest_test.cpp.\n";
    for (auto& [section, glyphs] : now) {
      f << "= " << section << "\n";
      for (auto& [index, e] : glyphs) f << index << " " << e.in << " " << e.out << "\n";
    }
    GTEST_SKIP() << "digest written to " << write;
  }
  Digest recorded = read_digest(std::string(ORL_TEST_DIR) + "/findings.digest");
  ASSERT_FALSE(recorded.empty()) << "no recorded digest";
  for (auto& [section, glyphs] : recorded) {
    ASSERT_TRUE(now.count(section)) << section;
    int compared = 0, input_changed = 0, differ = 0;
    std::string first;
    for (auto& [index, e] : glyphs) {
      auto it = now[section].find(index);
      if (it == now[section].end() || it->second.in != e.in) {
        ++input_changed;
        continue;
      }
      ++compared;
      if (it->second.out != e.out) {
        if (differ++ < 10) first += " " + std::to_string(index);
      }
    }
    EXPECT_EQ(differ, 0) << section << ": findings differ in " << differ << " glyphs, first indices" << first;
    std::printf("%s: %d glyphs compared, %d with another input than recorded\n", section.c_str(), compared,
                input_changed);
  }
}

}  // namespace
}  // namespace contourcheck::test
