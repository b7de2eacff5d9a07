// The TrueType import driver (see ttf2bezk.h).
#include "import/truetype/ttf2bezk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "fontfiles/be_codec.h"
#include "fontfiles/cha_table.h"
#include "fontfiles/char_access.h"
#include "fontfiles/char_record.h"
#include "fontfiles/font_header.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/record_file.h"
#include "fontfiles/record_font.h"
#include "fontfiles/rws_status.h"
#include "fontfiles/zk_codec.h"
#include "import/char_metrics.h"
#include "import/glyph_names.h"
#include "import/impimp.h"
#include "import/ordered_work.h"
#include "outside/molvar/molvar_improve.h"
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
  // The rows by the code columns, once the keys are known (every glyph is
  // looked up).
  std::unique_ptr<ChaKeyIndex> by_uni, by_qd, by_sjis;
  ~Layout() {
    by_uni.reset();
    by_qd.reset();
    by_sjis.reset();
    if (loaded) ChaFree(&cha);
  }
  void index_codes() {
    if (uni >= 0) by_uni = std::make_unique<ChaKeyIndex>(cha, uni);
    if (qd >= 0) by_qd = std::make_unique<ChaKeyIndex>(cha, qd);
    if (sjis >= 0) by_sjis = std::make_unique<ChaKeyIndex>(cha, sjis);
  }
  // The single `dst` value of the row whose `src` column holds `value`.
  int lookup(int src, int dst, std::int32_t value, const std::unique_ptr<ChaKeyIndex>& by_src) const {
    return cha_single_value(cha, src, dst, value, by_src.get());
  }
  // A number through the codes: UNINum, else QDNum, else SJISNum.
  int by_codes(const Codes& c, int dst) const {
    if (c.c4 != 0 && uni >= 0) return lookup(uni, dst, c.c4, by_uni);
    if (c.c0 >= 1 && qd >= 0) return lookup(qd, dst, c.c0, by_qd);
    if (c.c2 != 0) return lookup(sjis, dst, c.c2, by_sjis);
    return 0;
  }
};

int scaled_height(int value, int units, int upem) {
  return orl::ftn::nint(static_cast<double>(value) * units / upem);
}

// The target font: its unit, header buffer and mode letter, opened,
// created, saved and closed through the record layer as RecordFont does;
// the records are stored with rws_char directly.
struct FontUnit {
  int unit;
  orl::rws::ZeroedArray<std::int16_t> buffer;  // untouched pages cost nothing
  char mode = ' ';
  FontUnit(int u, int words) : unit(u), buffer(static_cast<std::size_t>(std::max(words, orl::rws::kRecordWords))) {}
  ~FontUnit() { close(); }
  int file(int op, const std::string& path) {
    int st = 0, cap = static_cast<int>(buffer.size());
    rws_file(&op, &unit, path.c_str(), buffer.data(), &cap, &mode, &st, static_cast<int>(path.size()), 1);
    return st;
  }
  int open(const std::string& path) {
    mode = ' ';
    return file(1, path);
  }
  int create(const std::string& path, std::string_view name, std::string_view format) {
    int st = file(2, path);
    if (st == orl::rws::kOk)
      rws_init_header(buffer.data(), name.data(), format.data(), static_cast<int>(name.size()),
                      static_cast<int>(format.size()));
    return st;
  }
  std::int16_t* header() {
    orl::rws::settle_index(buffer.data());
    return buffer.data();
  }
  int save() { return file(3, ""); }
  int close() { return file(5, ""); }
};

// The largest character the store takes (the point capacity the import
// has always opened its target with).
constexpr int kStorePoints = kPoints * 3;

// One thread's arrays: the glyph as read and converted, and the encoder's
// directory and point area. They are taken zeroed from the allocator, so
// that the pages no glyph reaches (most of them: they hold the largest
// character) are never touched, by each thread.
struct GlyphScratch {
  orl::rws::ZeroedArray<std::int16_t> codes, dir;
  orl::rws::ZeroedArray<float> x, y;
  std::vector<float> header;
  orl::rws::Character ch;
  orl::rws::ZeroedArray<std::int16_t> enc_dir, enc_area;
  GlyphScratch()
      : codes(kPoints),
        dir(kDirectoryWords),
        x(kPoints),
        y(kPoints),
        header(600),
        enc_dir(static_cast<std::size_t>(6 * kStorePoints + 2)),
        enc_area(static_cast<std::size_t>(2 * kStorePoints + 2)) {}
};

// A glyph ready to be stored: the encoded record, or why it is skipped.
struct PreparedGlyph {
  int number = 0;         // -1: no number left
  int skip_status = 0;    // the outline could not be read or converted
  int passes_result = 0;  // impimp's result (its message is told at the glyph's turn)
  int encode_status = 0;  // the encoder's status (the write fails with it)
  std::array<float, orl::rws::kCharHeaderSlots> header{};
  std::vector<std::int16_t> dir, area;
};

struct GlyphJob {
  const SfntFile* f;
  const Tables* t;
  const char* fmt;
  bool zk;
  int units, upem;
};

// The words of a directory or point area up to its stored length.
void take_words(const orl::rws::ZeroedArray<std::int16_t>& from, std::vector<std::int16_t>& to) {
  const long len = orl::ftn::from_block_word(from[0], from[1]);
  to.assign(from.begin(), from.begin() + std::clamp<long>(len, 2, static_cast<long>(from.size())));
}

// Reads, converts, improves and encodes glyph g (numbered out.number) as
// the store of the import writes it.
void prepare_glyph(const GlyphJob& j, int g, PreparedGlyph& out, GlyphScratch& w) {
  out.skip_status = out.passes_result = out.encode_status = 0;
  const Tables& t = *j.t;
  const std::uint16_t gid = static_cast<std::uint16_t>(g);
  std::uint32_t s = 0, e = 0;
  read_loca_entry(j.f, gid, t.maxp->numGlyphs, t.head->indexToLocFormat, &s, &e);
  const int nh = t.hhea->numberOfHMetrics;
  const float advance = static_cast<float>(t.hmtx[g < nh ? g : nh - 1].advanceWidth);
  int count = 1;
  if (s == e) {
    w.codes[0] = 12;
    w.x[0] = w.y[0] = 0;
  } else {
    int last = -1;
    TtStatus gs = read_glyph_outline({t.glyf->data, t.glyf->length}, s, e, {t.loca->data, t.loca->length},
                                     t.head->indexToLocFormat, kPoints, &last, w.codes.data(), w.x.data(), w.y.data());
    if (gs) {
      out.skip_status = gs;
      return;
    }
    count = last + 1;
    if (count < 1) {
      count = 1;
      w.codes[0] = 12;
      w.x[0] = w.y[0] = 0;
    }
    for (int k = 0; k < count; ++k)
      if (w.codes[k] == 13) w.codes[k] = 15;
    // The glyph stands where its side bearing in 'hmtx' puts it, as
    // rasterizers place it: a glyph whose box in 'glyf' begins elsewhere is
    // moved by the difference.
    if (s + 4 <= t.glyf->length) {
      const auto box_xmin = static_cast<std::int16_t>((t.glyf->data[s + 2] << 8) | t.glyf->data[s + 3]);
      const int shift = t.hmtx[g].lsb - box_xmin;
      if (shift != 0)
        for (int k = 0; k < count; ++k) w.x[k] += static_cast<float>(shift);
    }
  }
  std::fill(w.header.begin(), w.header.end(), 0.0f);
  int dst = 0;
  int cs = convert_quadratic_outline(w.codes.data(), w.x.data(), w.y.data(), &count, kPoints, out.number, advance,
                                     w.header.data(), w.dir.data(), kDirectoryWords, j.fmt, j.units, j.upem, &dst,
                                     /*measured_directory=*/false);
  if (cs) {
    out.skip_status = cs;
    return;
  }
  int cap = kDirectoryWords;
  if (j.zk) {
    // A ZK character is stored without a directory: only the status of
    // the ZK points' directory counts.
    start_contour_spans(w.codes.data(), count, w.dir.data(), cap, &dst);
  } else {
    // The contours joined and counted as the directory joins them; the
    // directory itself is measured after the passes, where they do not
    // write their own.
    be_contour_spans(w.codes.data(), w.x.data(), w.y.data(), &count, w.dir.data(), &cap, &dst);
  }
  if (dst) {
    out.skip_status = dst;
    return;
  }
  if (!j.zk) impimp_mark_unbuilt(w.dir.data());
  out.passes_result = impimp_passes(w.dir.data(), kDirectoryWords, w.codes.data(), w.x.data(), w.y.data(), &count,
                                    kPoints, j.fmt);
  if (!j.zk && !impimp_directory_built(w.dir.data())) {
    be_contour_directory(w.codes.data(), w.x.data(), w.y.data(), &count, w.dir.data(), &cap, &dst);
    if (dst) {
      out.skip_status = dst;
      return;
    }
  }
  w.header[orl::rws::kSlotPoints] = static_cast<float>(count);
  // The record places the points by their minimum: where the passes moved
  // it (a point added where contours meet), the side bearing follows, and
  // the points keep their place.
  if (count >= 2) {
    float xmin = 0, xmax = 0;
    coord_min_max(w.codes.data(), w.x.data(), &count, &xmin, &xmax);
    if (xmin != 0.0f) {
      for (int k = 0; k < count; ++k) w.x[k] -= xmin;
      w.header[orl::rws::kSlotLsb] += xmin;
      w.header[orl::rws::kSlotBlack] = xmax - xmin;
      w.header[orl::rws::kSlotRsb] =
          w.header[orl::rws::kSlotAdvance] - w.header[orl::rws::kSlotLsb] - w.header[orl::rws::kSlotBlack];
      w.header[orl::rws::kSlotXMin] = 0;
      w.header[orl::rws::kSlotXMax] = xmax - xmin;
    }
  }
  // The character as the record font's write takes it.
  orl::rws::Character& c = w.ch;
  static const orl::rws::Character blank;
  c.header = blank.header;
  for (int k = 0; k < orl::rws::kCharHeaderSlots - 1; ++k) c.header[k] = w.header[k];
  round_character_metrics(c.header.data());
  c.codes.assign(w.codes.begin(), w.codes.begin() + count);
  c.x.assign(w.x.begin(), w.x.begin() + count);
  c.y.assign(w.y.begin(), w.y.begin() + count);
  if (!j.zk) {
    long len = static_cast<long>(w.dir[0]) * 2048 + w.dir[1];
    c.dir.assign(w.dir.begin(), w.dir.begin() + std::max<long>(2, std::min<long>(len, kDirectoryWords)));
  } else {
    c.dir.assign(blank.dir.begin(), blank.dir.end());
  }
  // The encoding of the write (RecordFont's WRITE: rwbbe for BE with the
  // character's own directory, unless it has no contours; rws_char_zk's
  // codec for ZK), before the record is stored.
  if (c.size() > kStorePoints) {
    out.encode_status = orl::rws::kNoRoom;
    return;
  }
  c.header[orl::rws::kSlotPoints] = static_cast<float>(c.size());
  int dcap = static_cast<int>(w.enc_dir.size()), acap = static_cast<int>(w.enc_area.size()), pcap = c.size();
  int st = 0;
  if (j.zk) {
    rws_code_zk("WRITE", w.enc_area.data(), &acap, c.header.data(), w.enc_dir.data(), &dcap, c.codes.data(),
                c.x.data(), c.y.data(), &pcap, &st, 5);
  } else {
    if (orl::rws::directory_contours(c.dir.data()) == 0) {
      int n = c.size(), pst = 0;
      pack_contour_directory(c.codes.data(), c.x.data(), c.y.data(), &n, w.enc_dir.data(), &dcap, &pst);
    } else {
      std::copy(c.dir.begin(), c.dir.end(), w.enc_dir.begin());
    }
    rwbbe_code("WRITE", w.enc_area.data(), &acap, c.header.data(), w.enc_dir.data(), &dcap, c.codes.data(),
               c.x.data(), c.y.data(), &pcap, &st, 5);
  }
  if (st) {
    out.encode_status = st;
    return;
  }
  out.header = c.header;
  take_words(w.enc_dir, out.dir);
  take_words(w.enc_area, out.area);
}

}  // namespace

int ttf2bezk(const char* ttf_path, const char* target_path, const char* cha_path, const char* vtm_path,
             const char* tfm_path, int units, char* format, MsgProcedure cb) {
  const Messages m{cb};
  std::vector<GlyphScratch> scratch;
  try {
    scratch.resize(1);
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

  FontUnit font(kUnit, kFontBufferWords);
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
    layout.index_codes();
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
  // The numbers first, in glyph order (made-up numbers depend on the order);
  // -1 marks a glyph for which no number is left.
  std::vector<int> numbers(result == 20 ? 0 : static_cast<std::size_t>(num_glyphs), 0);
  for (int g = 0; g < static_cast<int>(numbers.size()); ++g) {
    const Codes c = codes_of(static_cast<std::uint16_t>(g));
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
      if (number == 0) number = next_free >= kMaxNumber ? -1 : ++next_free;
    } else {
      number = c.c4 >= 1 && c.c4 <= 0xFFFE ? c.c4 : c.c0 >= 1 ? c.c0 : c.c2;
      if (number == 0 || number > kMaxNumber) {
        if (made_up_left == 0) {
          number = -1;
        } else {
          do {
            made_up = made_up >= kMaxNumber ? 1 : made_up + 1;
          } while (used[made_up]);
          used[made_up] = true;
          --made_up_left;
          number = made_up;
        }
      }
    }
    numbers[static_cast<std::size_t>(g)] = number;
  }

  // Each glyph is converted, improved and encoded on its own (by several
  // threads for a large font); the records are stored in glyph order with
  // the messages each glyph would have given at its turn.
  const GlyphJob job{f, &t, fmt, zk, units, upem};
  // Small fonts are not worth a thread; more scratch than the first is
  // only an optimisation, so a shortage of memory keeps one.
  const int threads = std::min(orl::import::import_threads(), std::max(1, static_cast<int>(numbers.size()) / 64));
  try {
    scratch.resize(static_cast<std::size_t>(threads));
  } catch (const std::bad_alloc&) {
  }
  orl::import::for_each_in_order<PreparedGlyph>(static_cast<int>(numbers.size()), scratch,
                                                [&](int g, PreparedGlyph& out, GlyphScratch& w) {
    out.number = numbers[static_cast<std::size_t>(g)];
    if (out.number > 0) prepare_glyph(job, g, out, w);
  },
                                                [&](int g, PreparedGlyph& p) {
    if (p.number < 0) {
      m.say("*** warning : no character number left for glyph " + std::to_string(g) + " ***");
      ++skipped;
      return;
    }
    if (p.skip_status) {
      skip(g, p.skip_status);
      return;
    }
    p_msg_procedure = cb;  // as the passes would have stored it
    if (const char* text = impimp_message(p.passes_result)) m.say(text);
    if (p.encode_status) {
      skip(g, p.encode_status);
      return;
    }
    int n = p.number, ws = 0, dcap = static_cast<int>(p.dir.size()), acap = static_cast<int>(p.area.size());
    int cap = static_cast<int>(font.buffer.size());
    rws_char("WRITE", &font.unit, &n, &font.mode, font.buffer.data(), &cap, p.header.data(), p.dir.data(), &dcap,
             p.area.data(), &acap, &ws, 5, 1);
    if (ws) skip(g, ws);
  });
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
