// The TFM metrics file of an imported TrueType font (see ttf2tfm.h).
#include "import/truetype/ttf2tfm.h"

#include <cstring>
#include <string>
#include <vector>

#include "fontfiles/cha_table.h"
#include "import/cha_index.h"
#include "import/sfnt/cmap_table.h"
#include "import/sfnt/glyph_outline.h"
#include "import/sfnt/tt_tables.h"
#include "import/truetype/metrics_text.h"
#include "import/truetype/ttf2vtm.h"
#include "platform/core/safe_write.h"

namespace {

using orl::ttimport::append_int;
using orl::ttimport::appendf;
using orl::ttimport::nearest;

bool g_has_copyright = false;
std::string g_copyright;
std::time_t (*g_clock)() = nullptr;

// Names of glyphs: the layout table's PSName of the row whose UNINum is the
// glyph's format-4 code, else "UNI%04x" of the code.
struct Namer {
  // Held by reference, so the lookup must outlive the Namer.
  const Cmap4Reverse& code_of;
  const ChaKeyIndex* cha;  // the layout's rows by UNINum; null: Unicode names
  int psname = -1;
  std::string operator()(std::uint16_t glyph) const {
    std::uint16_t code = code_of(glyph);
    if (cha) {
      std::int32_t value = code;
      std::int16_t count = 0;
      char* result[1] = {nullptr};
      cha->lookup(psname, &value, &count, result, 1);
      // Anything but exactly one match with a non-empty name falls through to the code-based name.
      // Names are cut to 255 characters.
      if (count == 1 && result[0] && *result[0]) return std::string(result[0]).substr(0, 255);
    }
    char buf[16];
    // Code 0x20AC gives "UNI20ac" and 0x41 gives "UNI0041". A 16-bit code never needs more than
    // four digits, so the buffer is ample. Glyphs whose code is 0 all share "UNI0000".
    std::snprintf(buf, sizeof buf, "UNI%04x", code);
    return buf;
  }
};

// A Namer's names, each glyph's made once (a glyph is named once in the
// character metrics and again in every kerning pair it is part of).
class KnownNames {
 public:
  explicit KnownNames(const Namer& namer) : namer_(namer) {}
  // The returned reference points into names_, and a later call with a higher glyph number may
  // resize that vector and invalidate it. Use or copy the name before asking for the next one.
  const std::string& operator()(std::uint16_t glyph) {
    if (glyph >= names_.size()) {
      // Both vectors grow together, so one size check covers the two.
      names_.resize(glyph + std::size_t{1});
      known_.resize(glyph + std::size_t{1}, false);
    }
    if (!known_[glyph]) {
      names_[glyph] = namer_(glyph);
      known_[glyph] = true;
    }
    return names_[glyph];
  }

 private:
  const Namer& namer_;
  std::vector<std::string> names_;
  std::vector<bool> known_;
};

}  // namespace

void ttf2tfm_set_copyright(const char* text) {
  g_has_copyright = text != nullptr;
  g_copyright = text ? text : "";
}
// Null restores the system time. A fixed clock makes the creation date line reproducible.
void ttf2tfm_set_clock(std::time_t (*now)()) { g_clock = now; }

void ttf2tfm(const SfntFile* f, const char* path, const char* cha_path, MsgProcedure cb, int* status) {
  *status = 0;
  auto say = [&](const std::string& s) {
    if (cb) cb(0, s.c_str());
  };
  std::time_t now = g_clock ? g_clock() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);

  ChaTable cha{};
  ChaInit(&cha);
  bool cha_names = false;
  int psname = -1, uni = -1;
  const std::string cha_file = cha_path ? cha_path : "";
  if (!cha_file.empty()) {
    if (ChaRead(cha_file.c_str(), &cha) != 0) {
      say("Error during read CHA file " + cha_file + ", using Unicode names in tfm file\n");
    } else {
      psname = ChaGetKeyId(cha, "PSName");
      uni = ChaGetKeyId(cha, "UNINum");
      if (psname < 0) say("Column PSName missing in CHA file " + cha_file + ", using Unicode names in tfm file.\n");
      if (uni < 0) say("Column UNINum missing in CHA file " + cha_file + ", using Unicode names in tfm file\n");
      // Both columns are needed: UNINum finds the row and PSName supplies the name. With either
      // one absent the table is not used for naming.
      cha_names = psname >= 0 && uni >= 0;
    }
  } else {
    say("Warning: no CHA file specified, using Unicode names in tfm file !!!\n");
  }

  const std::string target = orl::ttimport::metrics_target(path ? path : "", "ttf2tfm", cb);
  orl::SafeFileWriter w(target);
  if (target.empty() || !w.open()) {
    say(" ttf2tfm: failed to open " + target + "\n");
    *status = 1;
    // No font table has been parsed at this point, so the layout table is all this early return
    // has to release.
    ChaFree(&cha);
    return;
  }
  say("ttf2tfm: created tfm file " + target + "\n");

  HeadRecord* head = nullptr;
  Os2Record* os2 = nullptr;
  HheaRecord* hhea = nullptr;
  NameTable* name = nullptr;
  PostRecord* post = nullptr;
  KernTable* kern = nullptr;
  CmapTable* cmap = nullptr;
  MaxpRecord* maxp = nullptr;
  orl::ttimport::MetricsTableReader read{f, cb};
  // An alias of the reader's own status: a failure in one of the reads below shows up here, and a
  // later 'maxp' failure is stored in the same place.
  TtStatus& bad = read.bad;
  read.read_common(&head, &os2, &hhea, &name, &post);
  read("kern", "Warning: cannot get KERN Table !!!\n", parse_kern_table, &kern);
  read("cmap", nullptr, parse_cmap_table, &cmap);

  std::string out;
  bool has4 = false;
  // A null cmap leaves has4 false, so the reverse lookup further down is built only from a table
  // that exists.
  if (cmap)
    for (int i = 0; i < cmap->numTables; ++i) has4 = has4 || cmap->subtables[i].format == 4;
  if (!bad && !has4) {
    say("Warning: cannot find CMAP 4 Table !!!\n");
    *status = 1;
  } else if (!bad) {
    const int units = head && head->unitsPerEm > 0 ? head->unitsPerEm : 2048;
    const int loca_format = head ? head->indexToLocFormat : 0;
    // The header lengths stay in font units, like every other number here.
    auto height = [&](int code) {
      std::int16_t x0, x1, y0, y1;
      int failed = 1;
      get_char_glyph_box(f, static_cast<std::uint16_t>(code), &x0, &x1, &y0, &y1, &failed);
      // The box values are read only on success. Otherwise the height is two thirds of the em:
      // 2048 units give 1365.
      return failed ? nearest(units * 2.0 / 3.0) : static_cast<int>(y1);
    };
    std::string copyright = g_copyright;
    if (!g_has_copyright) {
      char buf[4096] = "";
      copy_name_entry(name, 0, buf, sizeof buf);
      copyright = buf;
    }
    for (char& c : copyright)
      if (c == '\n' || c == '\r') c = ' ';  // one comment line
    out += "StartFontMetrics 3.0\n";
    out += "Comment The following values apply to\n";
    appendf(out, "Comment UnitsPerEm %d\n", units);
    out += "Comment " + blanked_name_text(copyright.c_str()) + "\n";
    // tm_mon counts from 0 and tm_year from 1900, so 2 and 100 print as month 3 and year 2000.
    appendf(out, "Comment Creation Date: %d/%d/%d\n", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    write_name_entry(name, 6, "FontName", out);
    if (post) {
      appendf(out, "IsFixedPitch %s\n", post->isFixedPitch ? "true" : "false");
      appendf(out, "UnderlinePosition %d\n", post->underlinePosition);
      appendf(out, "UnderlineThickness %d\n", post->underlineThickness);
    }
    // The revision is 16.16 fixed point: 0x00018000 prints as 1.5000.
    if (head) appendf(out, "Version %6.4f\n", fixed_to_double(head->fontRevision));
    write_name_entry(name, 0, "Notice", out);
    appendf(out, "CapHeight %d\n", height('H'));
    appendf(out, "XHeight %d\n", height('x'));
    if (os2) appendf(out, "Descender %d\n", os2->sTypoDescender);
    appendf(out, "Ascender %d\n", height('H'));

    const Cmap4Reverse code_of(cmap);
    Namer unicode{code_of, nullptr};
    const ChaKeyIndex by_code(cha, uni);
    Namer by_table{code_of, cha_names ? &by_code : nullptr, psname};
    // The caches refer to the Namers, which refer to code_of and by_code. Keep this order of
    // declaration, so that each object is destroyed before what it refers to.
    KnownNames unicode_names(unicode), table_names(by_table);
    // Character metrics are written only with table names; otherwise the kerning follows the
    // header directly.
    if (cha_names) {
      SfntTable *mt = nullptr, *glyf = nullptr, *loca = nullptr;
      if (!find_sfnt_table(f, sfnt_tag("maxp"), &mt)) {
        say("Warning: cannot get MAXP Table !!!\n");
      } else if (TtStatus st = parse_maxp_table(mt->data, mt->length, &maxp)) {
        say(">>> ERROR: during processing ! (" + std::to_string(st) + ") \n");
        bad = st;
      } else {
        bool g_ok = find_sfnt_table(f, sfnt_tag("glyf"), &glyf);
        if (!g_ok) say("Warning: cannot get GLYPH_DATA_TABLE  !!!\n");
        bool l_ok = find_sfnt_table(f, sfnt_tag("loca"), &loca);
        if (!l_ok) say("Warning: cannot get LOCA Table !!!\n");
        if (g_ok && l_ok) {
          // The count stands ahead of the entries, hence a first pass. Its test must stay the
          // exact opposite of the skip test in the second loop, or the stated count would not
          // match the lines written.
          int n = 0;
          for (int g = 0; g < maxp->numGlyphs; ++g) {
            std::uint16_t c = code_of(static_cast<std::uint16_t>(g));
            n += c > 0 && c < 0xFFFF;
          }
          appendf(out, "StartCharMetrics %d \n", n);
          for (int g = 0; g < maxp->numGlyphs; ++g) {
            std::uint16_t c = code_of(static_cast<std::uint16_t>(g));
            if (c == 0 || c == 0xFFFF) continue;
            std::uint32_t s = 0, e = 0;
            read_loca_entry(f, static_cast<std::uint16_t>(g), maxp->numGlyphs, loca_format, &s, &e);
            std::int16_t b[4] = {0, 0, 0, 0};
            // The box fills bytes 2 to 9 of the glyph's data, hence the minimum of 10. A glyph
            // without an outline (s equal to e) keeps the zero box and still gets its line, as it
            // was counted.
            if (s != e && e <= glyf->length && e - s >= 10) {
              const std::uint8_t* p = glyf->data + s;
              // Big-endian words, made signed by the cast: bytes FF 38 become -200.
              for (int k = 0; k < 4; ++k) b[k] = static_cast<std::int16_t>((p[2 + 2 * k] << 8) | p[3 + 2 * k]);
            }
            // "C -1 ; WX %d ; N %s ; B %d %d %d %d;"
            out += "C -1 ; WX ";
            append_int(out, b[2] - b[0]);
            out += " ; N ";
            out += table_names(static_cast<std::uint16_t>(g));
            out += " ; B ";
            for (int k = 0; k < 4; ++k) {
              append_int(out, b[k]);
              out += k < 3 ? " " : ";\n";
            }
          }
          out += "EndCharMetrics\n";
        }
      }
    }
    // Tested again because reading 'maxp' above may have set bad since the first check.
    if (kern && !bad) {
      out += "StartKernData\n";
      if (kern->version == 0 || kern->version == 1) {
        for (std::uint32_t i = 0; i < kern->nTables; ++i) {
          const KernSubtable& s = kern->subtables[i];
          if (s.format != 0 || !s.body) {
            say("   Kerning Table Format " + std::to_string(s.format) + " not implemented yet\n");
            continue;
          }
          KnownNames& namer = cha_names ? table_names : unicode_names;
          appendf(out, "StartKernPairs %d\n", s.body[0]);
          for (int p = 0; p < s.body[0]; ++p) {
            // Four header words, the first being the pair count, precede triples of left glyph,
            // right glyph and value. Pair 2 therefore starts at word 10.
            const std::uint16_t* pr = s.body + 4 + 3 * p;
            // "KPX %s %s %d"
            out += "KPX ";
            out += namer(pr[0]);
            out += ' ';
            out += namer(pr[1]);
            out += ' ';
            // The value is stored unsigned but means a signed distance: 0xFFCE is written as -50.
            append_int(out, static_cast<std::int16_t>(pr[2]));
            out += '\n';
          }
        }
      }
      out += "EndKernPairs\nEndKernData\n";
    }
  }
  out += "EndFontMetrics\n";
  free_head_table(&head);
  free_os2_table(&os2);
  free_hhea_table(&hhea);
  free_name_table(&name);
  free_post_table(&post);
  free_kern_table(&kern);
  free_cmap_table(&cmap);
  free_maxp_table(&maxp);
  ChaFree(&cha);
  // The commit is attempted only after a complete write; a failure of either sets the status.
  if (!w.write(out.data(), out.size()) || !w.commit()) {
    say(" ttf2tfm: failed to open " + target + "\n");
    *status = 1;
  }
}
