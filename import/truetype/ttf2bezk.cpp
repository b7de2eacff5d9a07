// The TrueType import driver (see ttf2bezk.h).
#include "import/truetype/ttf2bezk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fontfiles/cha_table.h"
#include "fontfiles/char_record.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/record_font.h"
#include "fontfiles/rws_status.h"
#include "import/impimp.h"
#include "import/sfnt/cmap_table.h"
#include "import/sfnt/glyph_outline.h"
#include "import/sfnt/mort_table.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"
#include "import/truetype/contour_directory.h"
#include "import/truetype/quadratic.h"
#include "import/truetype/ttf2tfm.h"
#include "import/truetype/ttf2vtm.h"

namespace {

constexpr int kUnit = 67;
constexpr int kFontBufferWords = 200000;
constexpr int kPoints = 20000;
constexpr int kDirectoryWords = 15700;
constexpr int kMaxNumber = 65534;  // character numbers are 0..65534

struct Messages {
  MsgProcedure cb;
  void say(const std::string& text) const {
    if (cb) cb(0, text.c_str());
  }
};

// The tables one import reads, freed together.
struct Tables {
  MaxpRecord* maxp = nullptr;
  HeadRecord* head = nullptr;
  HheaRecord* hhea = nullptr;
  CmapTable* cmap = nullptr;
  HmtxEntry* hmtx = nullptr;
  PostRecord* post = nullptr;
  MortTable* mort = nullptr;
  SfntTable* loca = nullptr;
  SfntTable* glyf = nullptr;
  std::vector<std::int32_t> vbase, vform;  // vertical-form pairs
  ~Tables() {
    free_maxp_table(&maxp);
    free_head_table(&head);
    free_hhea_table(&hhea);
    free_cmap_table(&cmap);
    free_hmtx_table(&hmtx);
    free_post_table(&post);
    free_mort_table(&mort);
  }
};

// Finds and reads every table the import needs; 0 or the result code.
int read_tables(const SfntFile* f, Tables& t, const Messages& m) {
  auto find = [&](const char(&tag)[5], SfntTable** rec, int missing) {
    if (find_sfnt_table(f, sfnt_tag(tag), rec)) return 0;
    m.say(std::string("*** error : '") + tag + "' table missing ***");
    return missing;
  };
  auto invalid = [&](const char* tag, TtStatus st) {
    m.say(std::string("*** error : invalid or unknown '") + tag + "' table format ***");
    return static_cast<int>(st);
  };
  SfntTable* r = nullptr;
  if (int e = find("maxp", &r, 5)) return e;
  if (TtStatus st = parse_maxp_table(r->data, r->length, &t.maxp)) return invalid("maxp", st);
  if (int e = find("head", &r, 3)) return e;
  if (TtStatus st = parse_head_table(r->data, r->length, &t.head)) return invalid("head", st);
  if (int e = find("hhea", &r, 7)) return e;
  if (TtStatus st = parse_hhea_table(r->data, r->length, &t.hhea)) return invalid("hhea", st);
  if (int e = find("cmap", &r, 9)) return e;
  if (TtStatus st = parse_cmap_table(r->data, r->length, &t.cmap)) return invalid("cmap", st);
  if (int e = find("hmtx", &r, 6)) return e;
  if (TtStatus st = parse_hmtx_table(r->data, r->length, t.maxp->numGlyphs, t.hhea->numberOfHMetrics, &t.hmtx))
    return invalid("hmtx", st);
  if (int e = find("post", &r, 2)) return e;
  if (TtStatus st = parse_post_table(r->data, r->length, &t.post)) return invalid("post", st);
  if (int e = find("loca", &t.loca, 4)) return e;
  if (int e = find("glyf", &t.glyf, 8)) return e;
  if (find_sfnt_table(f, sfnt_tag("mort"), &r)) {
    if (TtStatus st = parse_mort_table(r->data, r->length, &t.mort)) return invalid("mort", st);
    std::int32_t *base = nullptr, *form = nullptr, n = 0;
    collect_vertical_pairs(t.mort, &base, &form, &n);
    if (n > 0) {
      t.vbase.assign(base, base + n);
      t.vform.assign(form, form + n);
    }
    std::free(base);
    std::free(form);
  }
  return 0;
}

struct Codes {
  std::uint16_t c0, c4, c2;
};
// The codes of each glyph in the three reverse lookups; the format-4 one
// through a map built once.
struct CodeLookup {
  const CmapTable* cmap;
  Cmap4Reverse c4;
  explicit CodeLookup(const CmapTable* t) : cmap(t), c4(t) {}
  Codes operator()(std::uint16_t g) const { return {cmap0_char_code(cmap, g), c4(g), cmap2_char_code(cmap, g)}; }
};

// The layout table's columns the numbering reads.
struct Layout {
  ChaTable cha{};
  bool loaded = false;
  int brenno = -1, qd = -1, uni = -1, sjis = -1, vnum = -1;
  ~Layout() {
    if (loaded) ChaFree(&cha);
  }
  // The single `dst` value of the row whose `src` column holds `value`.
  int lookup(int src, int dst, std::int32_t value) const {
    if (src < 0 || dst < 0) return 0;
    std::int16_t count = 0;
    std::int32_t results[2] = {0, 0};
    std::int16_t v16 = static_cast<std::int16_t>(value);
    const void* key = ChaGetKeyType(cha, src) == 1 ? static_cast<const void*>(&v16) : &value;
    ChaLookup(cha, src, dst, key, &count, results, 2);
    return count == 1 ? results[0] : 0;
  }
  // A number through the codes: UNINum, else QDNum, else SJISNum.
  int by_codes(const Codes& c, int dst) const {
    if (c.c4 != 0 && uni >= 0) return lookup(uni, dst, c.c4);
    if (c.c0 >= 1 && qd >= 0) return lookup(qd, dst, c.c0);
    if (c.c2 != 0) return lookup(sjis, dst, c.c2);
    return 0;
  }
};

int scaled_height(int value, int units, int upem) {
  return orl::ftn::nint(static_cast<double>(value) * units / upem);
}

}  // namespace

int ttf2bezk(const char* ttf_path, const char* target_path, const char* cha_path, const char* vtm_path,
             const char* tfm_path, int units, char* format, MsgProcedure cb) {
  const Messages m{cb};
  std::vector<std::int16_t> codes, dir;
  std::vector<float> x, y, header;
  try {
    codes.resize(kPoints);
    x.resize(kPoints);
    y.resize(kPoints);
    header.resize(600);
    dir.resize(kDirectoryWords);
  } catch (const std::bad_alloc&) {
    m.say("*** error : not enough memory ***");
    return 50;
  }
  SfntFile* f = nullptr;
  if (TtStatus st = open_sfnt_file(&f, ttf_path)) {
    m.say("*** error reading TrueType font file ***");
    free_sfnt_file(&f);
    return st;
  }
  struct Closer {
    SfntFile** f;
    ~Closer() { free_sfnt_file(f); }
  } closer{&f};
  if (!format || (std::strcmp(format, "zk") != 0 && std::strcmp(format, "be") != 0)) {
    if (format) std::strcpy(format, "be");
  }
  const char* fmt = format ? format : "be";
  const bool zk = std::strcmp(fmt, "zk") == 0;
  if (units < 1) units = 15000;

  // The tables first: a damaged font creates no target.
  Tables t;
  if (int r = read_tables(f, t, m)) return r;
  const int upem = t.head->unitsPerEm >= 1 ? t.head->unitsPerEm : 2048;
  const int num_glyphs = t.maxp->numGlyphs;

  orl::rws::RecordFont font(kUnit, kFontBufferWords, kPoints * 3);
  int st = font.open(target_path ? target_path : "");
  if (st == orl::rws::kMissing) {
    if (font.create(target_path ? target_path : "", "          ", fmt) != 0) {
      m.say("*** error creating new BE font file ***");
      return 10;
    }
    if (font.header()[66] == 0) font.header()[66] = 12;
  } else if (st != 0) {
    m.say("*** error opening existing BE font file ***");
    return 10;
  }

  // Header words 59..65: heights from the glyphs of 'H' and 'x', the body
  // size, the slant in tenths of a degree.
  std::int16_t bx0, bx1, by0, by1;
  int failed = 1;
  std::int16_t* hw = font.header();
  get_char_glyph_box(f, 'H', &bx0, &bx1, &by0, &by1, &failed);
  hw[59] = orl::ftn::to_word(failed ? units * 2 / 3 : scaled_height(by1, units, upem));
  hw[60] = orl::ftn::to_word(units);
  get_char_glyph_box(f, 'x', &bx0, &bx1, &by0, &by1, &failed);
  hw[61] = orl::ftn::to_word(failed ? hw[59] * 2 / 3 : scaled_height(by1, units, upem));
  hw[62] = orl::ftn::to_word(units / 4);
  hw[63] = orl::ftn::to_word(units);
  hw[64] = 0;
  hw[65] = orl::ftn::to_word(static_cast<int>(-(static_cast<double>(t.post->italicAngle) / 65536.0) * 10.0));

  int result = 0;
  Layout layout;
  ChaInit(&layout.cha);
  int cha_status = ChaRead(cha_path ? cha_path : "", &layout.cha);
  layout.loaded = true;
  int next_free = 0;
  if (cha_status != 0) {
    result = cha_status;
  } else {
    layout.brenno = ChaGetKeyId(layout.cha, "BrennoNum");
    layout.qd = ChaGetKeyId(layout.cha, "QDNum");
    layout.uni = ChaGetKeyId(layout.cha, "UNINum");
    layout.sjis = ChaGetKeyId(layout.cha, "SJISNum");
    layout.vnum = ChaGetKeyId(layout.cha, "BrennoVNum");
    if (layout.brenno < 0) {
      m.say("*** error : BrennoNum key missing in .cha file ***");
      result = 20;
    } else {
      next_free = ChaGetMaxValue(layout.cha, layout.brenno);
    }
  }
  const bool numbered_by_table = cha_status == 0;

  const CodeLookup codes_of(t.cmap);
  // Without a table, the numbers the codes give are taken first; made-up
  // numbers avoid them.
  std::vector<bool> used(kMaxNumber + 1, false);
  int highest = 0;
  if (!numbered_by_table) {
    for (int g = 0; g < num_glyphs; ++g) {
      Codes c = codes_of(static_cast<std::uint16_t>(g));
      int n = c.c4 >= 1 && c.c4 <= 0xFFFE ? c.c4 : c.c0 >= 1 ? c.c0 : c.c2;
      if (n > 0 && n <= kMaxNumber) {
        used[n] = true;
        highest = std::max(highest, n);
      }
    }
  }
  int made_up = highest, made_up_left = 0;
  for (int n = 1; n <= kMaxNumber; ++n) made_up_left += used[n] ? 0 : 1;

  int skipped = 0;
  auto skip = [&](int g, int status) {
    ++skipped;
    m.say("*** warning : glyph " + std::to_string(g) + " skipped (status " + std::to_string(status) + ") ***");
  };
  const orl::rws::Character blank;
  orl::rws::Character ch;
  for (int g = 0; g < num_glyphs && result != 20; ++g) {
    const std::uint16_t gid = static_cast<std::uint16_t>(g);
    std::uint32_t s = 0, e = 0;
    read_loca_entry(f, gid, t.maxp->numGlyphs, t.head->indexToLocFormat, &s, &e);
    const Codes c = codes_of(gid);
    int number = 0;
    if (numbered_by_table) {
      number = layout.by_codes(c, layout.brenno);
      if (number == 0 && layout.vnum >= 0) {
        for (std::size_t k = 0; k < t.vform.size(); ++k)
          if (t.vform[k] == g) {
            number = layout.by_codes(codes_of(static_cast<std::uint16_t>(t.vbase[k])), layout.vnum);
            break;
          }
      }
      if (number == 0) {
        if (next_free >= kMaxNumber) {
          m.say("*** warning : no character number left for glyph " + std::to_string(g) + " ***");
          ++skipped;
          continue;
        }
        number = ++next_free;
      }
    } else {
      number = c.c4 >= 1 && c.c4 <= 0xFFFE ? c.c4 : c.c0 >= 1 ? c.c0 : c.c2;
      if (number == 0 || number > kMaxNumber) {
        if (made_up_left == 0) {
          m.say("*** warning : no character number left for glyph " + std::to_string(g) + " ***");
          ++skipped;
          continue;
        }
        do {
          made_up = made_up >= kMaxNumber ? 1 : made_up + 1;
        } while (used[made_up]);
        used[made_up] = true;
        --made_up_left;
        number = made_up;
      }
    }
    const int nh = t.hhea->numberOfHMetrics;
    const float advance = static_cast<float>(t.hmtx[g < nh ? g : nh - 1].advanceWidth);

    int count = 1;
    if (s == e) {
      codes[0] = 12;
      x[0] = y[0] = 0;
    } else {
      int last = -1;
      TtStatus gs = read_glyph_outline({t.glyf->data, t.glyf->length}, s, e, {t.loca->data, t.loca->length},
                                       t.head->indexToLocFormat, kPoints, &last, codes.data(), x.data(), y.data());
      if (gs) {
        skip(g, gs);
        continue;
      }
      count = last + 1;
      if (count < 1) {
        count = 1;
        codes[0] = 12;
        x[0] = y[0] = 0;
      }
      for (int k = 0; k < count; ++k)
        if (codes[k] == 13) codes[k] = 15;
    }
    std::fill(header.begin(), header.end(), 0.0f);
    int dst = 0;
    int cs = convert_quadratic_outline(codes.data(), x.data(), y.data(), &count, kPoints, number, advance,
                                       header.data(), dir.data(), kDirectoryWords, fmt, units, upem, &dst,
                                       /*measured_directory=*/false);
    if (cs) {
      skip(g, cs);
      continue;
    }
    int cap = kDirectoryWords;
    if (zk) {
      // A ZK character is stored without a directory: only the status of
      // the ZK points' directory counts.
      start_contour_spans(codes.data(), count, dir.data(), cap, &dst);
    } else {
      be_contour_directory(codes.data(), x.data(), y.data(), &count, dir.data(), &cap, &dst);
    }
    if (dst) {
      skip(g, dst);
      continue;
    }
    impimp(dir.data(), kDirectoryWords, codes.data(), x.data(), y.data(), &count, kPoints, fmt, cb);
    header[orl::rws::kSlotPoints] = static_cast<float>(count);
    // One character object for the whole run: its arrays keep their room.
    ch.header = blank.header;
    for (int k = 0; k < orl::rws::kCharHeaderSlots - 1; ++k) ch.header[k] = header[k];
    ch.codes.assign(codes.begin(), codes.begin() + count);
    ch.x.assign(x.begin(), x.begin() + count);
    ch.y.assign(y.begin(), y.begin() + count);
    if (!zk) {
      long len = static_cast<long>(dir[0]) * 2048 + dir[1];
      ch.dir.assign(dir.begin(), dir.begin() + std::max<long>(2, std::min<long>(len, kDirectoryWords)));
    } else {
      ch.dir.assign(blank.dir.begin(), blank.dir.end());
    }
    int n = number;
    int ws = zk ? font.zk("WRITE", &n, ch, "ZK") : font.be("WRITE", &n, ch, true, static_cast<float>(units));
    if (ws) skip(g, ws);
  }
  if (skipped) m.say("*** warning : " + std::to_string(skipped) + " glyphs skipped ***");
  if (font.save() != 0) m.say("*** error : update BE file failed ***");
  font.close();
  // The metrics files, for a complete import only (a path left empty asks
  // for none).
  if (result == 0 && tfm_path && *tfm_path) {
    int ts = 0;
    ttf2tfm(f, tfm_path, cha_path, cb, &ts);
  }
  if (result == 0 && vtm_path && *vtm_path) {
    int vs = 0;
    ttf2vtm(f, vtm_path, units, cb, &vs);
  }
  return result;
}
