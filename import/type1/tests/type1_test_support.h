// Helpers of the Type 1 tests: Latin Modern fonts, small fonts assembled
// from text with t1asm, and the oracles (t1utils, fontTools, tx).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "import/type1/type1_charstring.h"
#include "import/type1/type1_reader.h"

namespace orl::t1test {

using orl::test::read_bytes;
using orl::test::run_capture;
using orl::test::ScratchDir;
using orl::test::write_bytes;

inline const char* kLmDir = "/usr/share/texmf/fonts/type1/public/lm/";
inline const char* kPython = "/usr/bin/python3";
inline const char* kTx = "/usr/libexec/afdko/tx";

inline std::string lm_font(const std::string& name) { return std::string(kLmDir) + name + ".pfb"; }
inline bool exists(const std::string& p) { return std::filesystem::exists(p); }

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A font in t1asm's text form. Subrs and glyph bodies are charstring
// programs in t1disasm's notation; `private_extra` goes into the Private
// dict before /Subrs; `font_info` lines into FontInfo.
struct FixtureFont {
  std::string font_info =
      "/version (001.000) readonly def\n/FullName (Test Regular) readonly def\n"
      "/FamilyName (Test) readonly def\n/Weight (Medium) readonly def\n/ItalicAngle -12 def\n"
      "/isFixedPitch false def\n/UnderlinePosition -100 def\n/UnderlineThickness 50 def\n";
  std::string matrix = "[0.001 0 0 0.001 0 0]";
  std::string private_extra;
  std::vector<std::string> subrs = {"3 0 callothersubr pop pop setcurrentpoint return", "0 1 callothersubr return",
                                    "0 2 callothersubr return", "return"};
  int subrs_declared = -1;  // -1: the number of subrs
  std::vector<std::pair<std::string, std::string>> glyphs;
  int glyphs_declared = -1;  // -1: the number of glyphs plus .notdef
  std::string extra_clear;   // text after FontInfo in the clear part
  std::string tail;          // text after the CharStrings dictionary (inside eexec)

  std::string text() const {
    std::ostringstream s;
    s << "%!PS-AdobeFont-1.0: Test-Regular 001.000\n11 dict begin\n/FontInfo 9 dict dup begin\n"
      << font_info << "end readonly def\n/FontName /Test-Regular def\n/PaintType 0 def\n/FontType 1 def\n"
      << "/FontMatrix " << matrix << " readonly def\n/Encoding StandardEncoding def\n"
      << "/FontBBox {0 0 1000 1000} readonly def\n"
      << extra_clear << "currentdict end\ncurrentfile eexec\n"
      << "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
      << "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/MinFeature{16 16} def\n"
      << "/password 5839 def\n"
      << private_extra;
    if (!subrs.empty()) {
      s << "/Subrs " << (subrs_declared < 0 ? static_cast<int>(subrs.size()) : subrs_declared) << " array\n";
      for (std::size_t i = 0; i < subrs.size(); ++i) s << "dup " << i << " {\n\t" << subrs[i] << "\n\t} NP\n";
      s << "ND\n";
    }
    s << "2 index /CharStrings " << (glyphs_declared < 0 ? static_cast<int>(glyphs.size()) + 1 : glyphs_declared)
      << " dict dup begin\n/.notdef {\n\t0 250 hsbw\n\tendchar\n\t} ND\n";
    for (auto& g : glyphs) s << "/" << g.first << " {\n\t" << g.second << "\n\t} ND\n";
    s << "end\n" << tail << "end\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\n"
      << "mark currentfile closefile\ncleartomark\n";
    return s.str();
  }
};

// Assembles t1asm text into a PFB (binary) or a PFA (hexadecimal eexec).
inline bool assemble(const std::string& text, const std::string& out, bool pfb = true) {
  std::string src = out + ".txt";
  write_text(src, text);
  std::string ignored;
  return run_capture({"/usr/bin/t1asm", pfb ? "-b" : "-a", src, out}, &ignored);
}

// The segment bodies of a PFB joined: the raw form of the same font.
inline std::vector<unsigned char> pfb_bodies(const std::vector<unsigned char>& pfb) {
  std::vector<unsigned char> out;
  std::size_t p = 0;
  while (p + 6 <= pfb.size() && pfb[p] == 128 && (pfb[p + 1] == 1 || pfb[p + 1] == 2)) {
    std::size_t len = pfb[p + 2] | pfb[p + 3] << 8 | pfb[p + 4] << 16 | static_cast<std::size_t>(pfb[p + 5]) << 24;
    out.insert(out.end(), pfb.begin() + static_cast<long>(p) + 6, pfb.begin() + static_cast<long>(p + 6 + len));
    p += 6 + len;
  }
  return out;
}

// Decrypts the eexec part of a PFB assembled by t1asm into plain text,
// lets `edit` change it, encrypts it again and returns the whole font in
// its raw (unsegmented) form.
template <class Edit>
inline std::vector<unsigned char> edited_raw(const std::string& pfb, Edit edit) {
  auto bytes = read_bytes(pfb);
  std::vector<std::vector<unsigned char>> seg;
  std::size_t p = 0;
  while (p + 6 <= bytes.size() && bytes[p] == 128 && bytes[p + 1] != 3) {
    std::size_t len = bytes[p + 2] | bytes[p + 3] << 8 | bytes[p + 4] << 16;
    seg.emplace_back(bytes.begin() + static_cast<long>(p + 6), bytes.begin() + static_cast<long>(p + 6 + len));
    p += 6 + len;
  }
  std::string plain;
  std::uint16_t r = 55665;
  for (unsigned char ch : seg.at(1)) {
    plain += static_cast<char>(ch ^ (r >> 8));
    r = static_cast<std::uint16_t>((static_cast<std::uint32_t>(ch) + r) * 52845u + 22719u);
  }
  edit(plain);
  std::vector<unsigned char> out(seg[0]);
  r = 55665;
  for (char pc : plain) {
    unsigned char ch = static_cast<unsigned char>(static_cast<unsigned char>(pc) ^ (r >> 8));
    r = static_cast<std::uint16_t>((static_cast<std::uint32_t>(ch) + r) * 52845u + 22719u);
    out.push_back(ch);
  }
  out.insert(out.end(), seg[2].begin(), seg[2].end());
  return out;
}

inline void replace_once(std::string& s, const std::string& from, const std::string& to) {
  auto k = s.find(from);
  if (k == std::string::npos) {
    ADD_FAILURE() << "not found: " << from;
    return;
  }
  s.replace(k, from.size(), to);
}

// A font file read as the import driver reads it: loaded, last byte NUL,
// dictionaries read.
struct LoadedFont {
  std::vector<std::uint8_t> data;
  long length = 0;
  Type1Font font;
  int load_status = -1, read_status = -1;

  explicit LoadedFont(const std::string& path) {
    load_status = load_type1_file(path.c_str(), &data, &length);
    if (load_status != 0) return;
    data[static_cast<std::size_t>(length) - 1] = 0;
    read_status = read_type1_dictionaries(data.data(), length, &font);
  }
  bool ok() const { return load_status == 0 && read_status == 0; }

  // Interprets glyph g into `points` (contours in outline.contours), as the
  // import driver does.
  std::vector<ImportPoint> points;
  ImportOutline outline;
  int interpret(int g) {
    if (points.empty()) {
      points.resize(kImportGlyphPoints);
      font.points = points.data();
      font.point_capacity = kImportGlyphPoints;
    }
    reset_import_char_header(outline);
    return run_type1_charstring(g, outline, font, 1);
  }
};

}  // namespace orl::t1test
