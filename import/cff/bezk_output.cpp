// The output font of the import and the numbering of its characters through
// the layout table (see bezk.h).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "fontfiles/fortran_style.h"
#include "fontfiles/record_font.h"
#include "fontfiles/rws_status.h"
#include "import/cff/bezk.h"
#include "import/char_metrics.h"
#include "import/glyph_names.h"
#include "import/sfnt/cmap_table.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"

namespace {

// Numbers that bezk_number_of_glyph skips when it makes one up. Numbers found in the layout, and
// CIDs used as numbers, are not checked against this list.
constexpr std::array<int, 12> kReserved = {108, 304, 316, 324, 510, 584, 596, 701, 751, 1154, 1155, 1426};
// The largest value a signed 16-bit word holds; bezk_number_of_glyph refuses anything above it.
constexpr int kMaxNumber = 32767;

// Every format other than "zk" is treated as BE in this part of the import.
bool is_zk(const BezkContext* c) { return std::string_view(c->format) == "zk"; }
const char* kind(const BezkContext* c) { return is_zk(c) ? "ZK" : "BE"; }

// fmt must hold exactly one "%s", which receives "BE" or "ZK". The path is appended outside the
// fixed buffer, so a long one is not cut: "unable to open %s" gives: unable to open BE file
// "a.be".
std::string quoted_path(const char* fmt, const BezkContext* c, const std::string& path) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, kind(c));
  return std::string(buf) + " file \"" + path + "\"";
}

}  // namespace

bool bezk_reserved_number(int number) {
  return std::find(kReserved.begin(), kReserved.end(), number) != kReserved.end();
}

// Opens the font at path, or creates it when it is missing. Only a new font gets its header
// filled, and that needs the CFF reader, so bezk_open_cff must have succeeded before a new font
// can be made. A font still open is saved and closed first.
int open_bezk_font(BezkContext* c, const char* path) {
  if (!c) return kBezkInvalid;
  close_bezk_font(c);
  c->status = 0;
  if (!path) {
    bezk_message(c, "[ERROR] invalid input in open_bezk_font()\n");
    return c->status = kBezkInvalid;
  }
  try {
    c->output_path = path;
    c->out_font = std::make_unique<orl::rws::RecordFont>(kBezkUnit, kBezkFontBufferWords, 3 * kBezkPointBlock);
  } catch (const std::bad_alloc&) {
    c->out_font.reset();
    c->output_path.clear();
    return c->status = kBezkNoMemory;
  }
  int st = c->out_font->open(c->output_path);
  if (st == orl::rws::kMissing) {
    if (c->out_font->create(c->output_path, "          ", c->format) != 0) {
      bezk_message(c, "[ERROR] " + quoted_path("unable to create new %s", c, c->output_path) + "\n");
      c->out_font.reset();
      c->output_path.clear();
      return c->status = kBezkOutputCreate;
    }
    // Must be set before the header is filled, because bezk_fill_font_header takes a negative unit
    // to mean that no font is open.
    c->output_unit = kBezkUnit;
    c->access_mode = c->out_font->mode();
    if (bezk_fill_font_header(c)) {
      // close_bezk_font saves the font and may set a status of its own, so the one that explains
      // the failure is kept and put back.
      int keep = c->status;
      close_bezk_font(c);
      return c->status = keep;
    }
    return c->status = 0;
  }
  if (st != 0) {
    bezk_message(c, "[ERROR] " + quoted_path("unable to open %s", c, c->output_path) +
                        " (rws status = " + std::to_string(st) + ")\n");
    // output_unit is still -1 from the close at the top, so dropping the object is enough and no
    // save is attempted.
    c->out_font.reset();
    c->output_path.clear();
    return c->status = kBezkOutputOpen;
  }
  c->output_unit = kBezkUnit;
  c->access_mode = c->out_font->mode();
  return c->status = 0;
}

namespace {

// The font's descender in its own units as a magnitude: OS/2's typographic
// descender, else hhea's; false when the file holds neither (a bare CFF
// font, or tables that do not read).
bool sfnt_descender(const std::string& path, int* descender) {
  SfntFile* f = nullptr;
  if (open_sfnt_file(&f, path.c_str()) != 0) {
    free_sfnt_file(&f);
    return false;
  }
  bool found = false;
  SfntTable* t = nullptr;
  Os2Record* os2 = nullptr;
  HheaRecord* hhea = nullptr;
  // A typographic descender of 0 counts as absent and lets hhea decide. Descenders are normally
  // negative, hence the magnitude: -205 gives 205.
  if (find_sfnt_table(f, sfnt_tag("OS/2"), &t) && parse_os2_table(t->data, t->length, &os2) == 0 && os2 &&
      os2->sTypoDescender != 0) {
    *descender = std::abs(os2->sTypoDescender);
    found = true;
  } else if (find_sfnt_table(f, sfnt_tag("hhea"), &t) && parse_hhea_table(t->data, t->length, &hhea) == 0 && hhea &&
             hhea->descender != 0) {
    *descender = std::abs(hhea->descender);
    found = true;
  }
  // Both record pointers start as null, so these calls get a defined value even when a table was
  // not found or not parsed.
  free_os2_table(&os2);
  free_hhea_table(&hhea);
  free_sfnt_file(&f);
  return found;
}

}  // namespace

// Fills the header in two rounds: first proportions of the body size, then, for fonts with glyph
// names, heights measured on three glyphs. The second round runs bezk_load_glyph, so it replaces
// the outline and the current glyph of the context.
int bezk_fill_font_header(BezkContext* c) {
  if (!c) return kBezkInvalid;
  if (!c->reader) {
    bezk_message(c, "[ERROR] cannot fill BE/ZK header with CFF data missing\n");
    return c->status = kBezkInvalid;
  }
  // Word 66 is the highest one written below, so the header must hold more than 66 words.
  if (!c->out_font || c->output_unit < 0 || c->out_font->capacity() <= 66) {
    bezk_message(c, "[ERROR] cannot fill BE/ZK header without open BE/ZK font\n");
    return c->status = kBezkInvalid;
  }
  std::int16_t* hw = c->out_font->header();
  const int b = c->bodysize;
  // Estimates that stand unless something better is found. A body size of 1000 gives 667 in word
  // 59, 444 in word 61, 250 in word 62 and 100 in word 64.
  hw[59] = orl::ftn::to_word(orl::ftn::nint(2.0 * b / 3.0));
  hw[60] = orl::ftn::to_word(b);
  hw[61] = orl::ftn::to_word(orl::ftn::nint(4.0 * b / 9.0));
  hw[62] = orl::ftn::to_word(orl::ftn::nint(b / 4.0));
  if (int d = 0; sfnt_descender(c->font_path, &d)) {
    const int upem = c->reader->info.units_per_em ? c->reader->info.units_per_em : 1000;
    // Scales the descender from font units to the body size: 205 at 1000 units per em and a body
    // size of 15000 gives 3075.
    hw[62] = orl::ftn::to_word(orl::ftn::nint(static_cast<double>(d) * b / upem));
  }
  hw[63] = orl::ftn::to_word(b);
  hw[64] = orl::ftn::to_word(orl::ftn::nint(b / 10.0));
  // A value already in the header is kept.
  if (hw[66] == 0) hw[66] = 12;
  c->status = 0;
  // The glyph names of a CID font are made from numbers, so none of the three names below could
  // match and the estimates stay.
  if (bezk_is_cid_font(c)) return 0;

  bezk_message(c, "[NOTE] filling in some ZK/BE font header entries\n[NOTE] according to outline of particular glyphs:\n");
  static const char* const kNames[3] = {"H", "x", "underscore"};
  bool seen[3] = {false, false, false};
  const int n = static_cast<int>(c->reader->glyphs.size());
  for (int g = 0; g < n && c->status == 0 && !(seen[0] && seen[1] && seen[2]); ++g) {
    const std::string name = bezk_glyph_name(c, g);
    c->status = 0;  // a glyph without a name is not one of the three
    for (int k = 0; k < 3; ++k) {
      if (seen[k] || name != kNames[k]) continue;
      // Marked before the glyph is loaded, so a glyph that fails to load is not looked for again
      // under the same name and its estimate remains.
      seen[k] = true;
      if (!bezk_load_glyph(c, g) || !c->end_of_glyph) {
        c->status = 0;
        continue;
      }
      const float* h = c->char_header.data();
      // bezk_load_glyph has scaled the outline to the body size, so these are header units. The
      // underscore gives its thickness, ymax less ymin: from -125 to -75 is 50.
      const int v = orl::ftn::nint(k == 2 ? h[15] - h[14] : h[15]);
      hw[k == 0 ? 59 : k == 1 ? 61 : 64] = orl::ftn::to_word(v);
      static const char* const kText[3] = {"[NOTE] capheight = %d, ymax of glyph \"%s\"\n",
                                           "[NOTE] x-height = %d, ymax of glyph \"%s\"\n",
                                           "[NOTE] stem width = %d, (ymax - ymin) of glyph \"%s\"\n"};
      char buf[160];
      std::snprintf(buf, sizeof buf, kText[k], v, kNames[k]);
      bezk_message(c, buf);
    }
  }
  return c->status;
}

namespace {

// Stores one character: header words 0..16 (the number in word 3), n
// points, the contour directory's words (BE).
int write_character(BezkContext* c, int number, const float* header, const std::int16_t* codes, const float* x,
                    const float* y, std::size_t n, const std::int16_t* dir, std::size_t dir_words) {
  orl::rws::Character ch;
  std::copy(header, header + orl::rws::kCharHeaderSlots, ch.header.begin());
  // Rounds the copy only; the caller's header keeps its exact values.
  round_character_metrics(ch.header.data());
  ch.codes.assign(codes, codes + n);
  ch.x.assign(x, x + n);
  ch.y.assign(y, y + n);
  int num = number, st = 0;
  if (is_zk(c)) {
    st = c->out_font->zk("WRITE", &num, ch, "zk");
  } else {
    // The directory's first two words give its length in blocks of 2048 words plus a remainder: 1
    // and 10 mean 2058. The clamp keeps the copy within the words handed in.
    const long len = static_cast<long>(dir[0]) * 2048 + dir[1];
    const long words = std::clamp<long>(len, 2, static_cast<long>(dir_words));
    ch.dir.assign(dir, dir + words);
    st = c->out_font->be("WRITE", &num, ch, true, static_cast<float>(c->bodysize), "be");
  }
  c->access_mode = c->out_font->mode();
  if (st) bezk_message(c, "[ERROR] character not written (rws status = " + std::to_string(st) + ")\n");
  return c->status = st;
}

}  // namespace

// Writes the context's current outline under the given number. It needs an outline whose glyph has
// ended and whose last contour is closed.
int write_bezk_character(BezkContext* c, int number) {
  if (!c) return kBezkInvalid;
  if (!c->out_font || c->output_unit < 0 || c->x.empty() || c->char_header.size() <= 16 ||
      c->contour_header.size() < 2) {
    bezk_message(c, "[ERROR] invalid input in write_bezk_character()\n");
    return c->status = kBezkInvalid;
  }
  if (!c->end_of_glyph || c->open_contour_start >= 0) {
    bezk_message(c, "[ERROR] no valid BE/ZK outline to write\n");
    return c->status = kBezkNoOutline;
  }
  // update_character_header clears this word, so the number has to be set here, after the last
  // header update.
  c->char_header[3] = static_cast<float>(number);
  return write_character(c, number, c->char_header.data(), c->codes.data(), c->x.data(), c->y.data(),
                         static_cast<std::size_t>(c->point_count), c->contour_header.data(), c->contour_header.size());
}

// Copies the finished outline out of the context, so that another glyph can be loaded before this
// one is written with write_bezk_outline. The context must not be null.
void bezk_take_outline(const BezkContext* c, BezkOutline& o) {
  o.arrays = !c->x.empty() && c->char_header.size() > 16 && c->contour_header.size() >= 2;
  o.end_of_glyph = c->end_of_glyph;
  o.open_contour_start = c->open_contour_start;
  // The vectors of o keep their earlier contents here, so o.arrays has to be tested before they
  // are used, as write_bezk_outline does.
  if (!o.arrays) return;
  const auto n = static_cast<long>(std::clamp(c->point_count, 0, static_cast<int>(c->x.size())));
  o.header.assign(c->char_header.begin(), c->char_header.begin() + orl::rws::kCharHeaderSlots);
  o.codes.assign(c->codes.begin(), c->codes.begin() + n);
  o.x.assign(c->x.begin(), c->x.begin() + n);
  o.y.assign(c->y.begin(), c->y.begin() + n);
  // The directory as far as a BE write takes it.
  const long len = static_cast<long>(c->contour_header[0]) * 2048 + c->contour_header[1];
  const long words = std::clamp<long>(len, 2, static_cast<long>(c->contour_header.size()));
  o.dir.assign(c->contour_header.begin(), c->contour_header.begin() + words);
}

// Writes a copy made by bezk_take_outline. Format and body size come from the context, so they
// must still be those the outline was made with.
int write_bezk_outline(BezkContext* c, BezkOutline& o, int number) {
  if (!c) return kBezkInvalid;
  if (!c->out_font || c->output_unit < 0 || !o.arrays) {
    bezk_message(c, "[ERROR] invalid input in write_bezk_character()\n");
    return c->status = kBezkInvalid;
  }
  if (!o.end_of_glyph || o.open_contour_start >= 0) {
    bezk_message(c, "[ERROR] no valid BE/ZK outline to write\n");
    return c->status = kBezkNoOutline;
  }
  // Only the number changes in o, so one outline can be written several times, once for each
  // number of its glyph.
  o.header[3] = static_cast<float>(number);
  return write_character(c, number, o.header.data(), o.codes.data(), o.x.data(), o.y.data(), o.x.size(),
                         o.dir.data(), o.dir.size());
}

// Returns the context's status without clearing it first, so an earlier error is still reported
// when the save and close succeed. With no font open it only resets the fields.
int close_bezk_font(BezkContext* c) {
  if (!c) return kBezkInvalid;
  if (c->out_font && c->output_unit >= 0) {
    if (c->out_font->save() != 0) {
      bezk_message(c, std::string("[ERROR] unable to write ") + kind(c) + " file\n");
      c->status = kBezkOutputSave;
      // The result of this close is ignored, so that the failed save remains the reported error.
      c->out_font->close();
    } else if (c->out_font->close() != 0) {
      bezk_message(c, std::string("[ERROR] unable to close ") + kind(c) + " file\n");
      c->status = kBezkOutputClose;
    }
  }
  c->out_font.reset();
  c->output_path.clear();
  c->output_unit = -1;
  return c->status;
}

namespace {

// Row r's value of a numeric column (16 or 32 bits); 0 when absent.
int cha_row_value(ChaTable t, int key, std::int32_t r) {
  const void* v = ChaGetValueById(t, key);
  if (!v) return 0;
  // Read as unsigned so that code points above 32767 stay positive: a stored -4095 is 61441.
  if (ChaGetKeyType(t, key) == 1) return static_cast<std::uint16_t>(static_cast<const std::int16_t*>(v)[r]);
  return static_cast<const std::int32_t*>(v)[r];
}

// The numbers of the layout's code points for the glyphs the font's cmap
// (its format-4 map) reaches; nothing when the font has none.
void number_glyphs_by_cmap(BezkContext* c) {
  SfntFile* f = nullptr;
  if (open_sfnt_file(&f, c->font_path.c_str()) == 0) {
    SfntTable* t = nullptr;
    CmapTable* cmap = nullptr;
    if (find_sfnt_table(f, sfnt_tag("cmap"), &t) && parse_cmap_table(t->data, t->length, &cmap) == 0 && cmap) {
      // Codes are tried in ascending order, so the first number listed for a glyph belongs to its
      // lowest code that the layout knows. bezk_number_of_glyph takes that one as the main number.
      for (int code = 1; code < 0xFFFF; ++code) {
        const auto it = c->number_by_code.find(code);
        if (it == c->number_by_code.end()) continue;
        // Glyph 0 means the cmap has no glyph for the code, so it gets no number here.
        if (const int gid = cmap4_glyph_index(cmap, static_cast<std::uint16_t>(code))) {
          std::vector<int>& v = c->numbers_by_glyph[gid];
          // Two codes can share a row number; it is listed once so that the glyph is not written
          // twice under it.
          if (std::find(v.begin(), v.end(), it->second) == v.end()) v.push_back(it->second);
          c->cmap_numbers.insert(it->second);
        }
      }
    }
    free_cmap_table(&cmap);
  }
  free_sfnt_file(&f);
}

}  // namespace

// Reads the layout table and builds the lookups used for numbering. Open the CFF font first:
// whether it is a CID font, and the cmap of its file, decide which lookups are filled.
int open_cha_file(BezkContext* c, const char* path) {
  if (!c) return kBezkInvalid;
  close_cha_file(c);
  if (!path) {
    bezk_message(c, "[ERROR] invalid input in open_cha_file()\n");
    return c->status = kBezkInvalid;
  }
  ChaInit(&c->layout);
  const int st = ChaRead(path, &c->layout);
  // Set before the result is looked at, so that close_cha_file also frees what a failed read left
  // in the table.
  c->has_layout = true;
  if (st == 2) {
    bezk_message(c, "[ERROR] no memory for character layout list\n");
    close_cha_file(c);
    // Assigned after the close, because close_cha_file sets the status to 0.
    return c->status = kBezkNoMemory;
  }
  if (st != 0) {
    bezk_message(c, std::string("[ERROR] can't open character layout file \"") + path + "\"\n");
    close_cha_file(c);
    return c->status = kBezkLayoutOpen;
  }
  c->brenno_key = ChaGetKeyId(c->layout, "BrennoNum");
  c->psname_key = ChaGetKeyId(c->layout, "PSName");
  c->cid_key = ChaGetKeyId(c->layout, "CID");
  // Made-up numbers begin just above the highest in the layout: with 5000 as the maximum, both
  // counters start at 5001.
  if (c->brenno_key >= 0) c->first_made_up = c->next_made_up = ChaGetMaxValue(c->layout, c->brenno_key) + 1;
  // The BrennoNum of the first row holding each name and CID, as a lookup
  // would give it.
  if (c->brenno_key >= 0) {
    const std::int32_t rows = ChaGetNoOfEntries(c->layout);
    const auto* numbers = static_cast<const std::int32_t*>(ChaGetValueById(c->layout, c->brenno_key));
    const auto* names = c->psname_key >= 0 ? static_cast<char* const*>(ChaGetValueById(c->layout, c->psname_key)) : nullptr;
    const auto* cids = c->cid_key >= 0 ? static_cast<const std::int32_t*>(ChaGetValueById(c->layout, c->cid_key)) : nullptr;
    for (std::int32_t r = 0; numbers && r < rows; ++r) {
      if (numbers[r] < 0) continue;  // no number in this row
      // emplace keeps an existing entry, which is what makes the first row win over later
      // duplicates.
      if (names && names[r] && names[r][0]) c->number_by_name.emplace(names[r], numbers[r]);
      if (cids && cids[r] >= 0) c->number_by_cid.emplace(cids[r], numbers[r]);
    }
    const int uni = ChaGetKeyId(c->layout, "UNINum");
    if (uni >= 0 && !bezk_is_cid_font(c)) {
      for (std::int32_t r = 0; numbers && r < rows; ++r) {
        const int code = cha_row_value(c->layout, uni, r);
        if (numbers[r] > 0 && code > 0) c->number_by_code.emplace(code, numbers[r]);
      }
      // Has to follow the loop above, since it looks up each code in number_by_code.
      number_glyphs_by_cmap(c);
    }
  }
  return c->status = 0;
}

// Decides whether the layout numbers the characters; call it after open_cha_file and before asking
// for numbers. A CID font can do without the layout and falls back to its CIDs, while a font with
// glyph names needs both columns.
int bezk_check_layout(BezkContext* c) {
  if (!c) return kBezkInvalid;
  if (!c->has_font_info && bezk_font_info(c)) return c->status;
  const int n = static_cast<int>(c->reader->glyphs.size());
  if (bezk_is_cid_font(c)) {
    c->layout_numbering = c->has_layout;
    if (c->has_layout && c->brenno_key < 0) {
      bezk_message(c, "[WARNING] \"BrennoNum\" key missing in CHA file\n");
      c->layout_numbering = false;
    }
    if (c->has_layout && c->cid_key < 0) {
      bezk_message(c, "[WARNING] \"CID\" key missing in CHA file\n");
      c->layout_numbering = false;
    }
    if (!c->layout_numbering) {
      c->next_made_up = 1;
      // Without a layout, CIDs are the numbers and CID 0 needs another one: the last glyph's CID
      // plus one, so 8284 after 8283.
      c->first_made_up = (n > 0 ? bezk_glyph_cid(c, n - 1) : 0) + 1;
    }
  } else {
    c->status = 0;
    if (c->brenno_key < 0) {
      bezk_message(c, "[ERROR] \"BrennoNum\" key missing in CHA file\n");
      c->status = kBezkLayoutColumn;
    }
    if (c->psname_key < 0) {
      bezk_message(c, "[ERROR] \"PSName\" key missing in CHA file\n");
      c->status = kBezkLayoutColumn;
    }
    // Checked only here so that both missing columns are reported in one go.
    if (c->status) return c->status;
    c->layout_numbering = true;
  }
  // Moves the number of ".notdef" past those made up for other glyphs. From 5001 with 200 glyphs
  // it becomes 5212; the other 199 glyphs, with all 12 reserved numbers skipped, reach 5211 at
  // most. This holds when each glyph is numbered once. Every call adds the margin again.
  if (c->layout_numbering) c->first_made_up += n + 11;
  return c->status = 0;
}

// Numbers the glyph loaded last; 0 when none is loaded.
int bezk_character_number(BezkContext* c, std::string& name, std::vector<int>* more) {
  if (!c || !c->has_glyph_info) return 0;
  return bezk_number_of_glyph(c, c->glyph_info.id, name, c->current_glyph, more);
}

// Looks for a number by CID, or by cmap, then name, then the name's code point, and otherwise
// makes one up. It returns 0 when there is no usable number. Further numbers of the same glyph go
// to more, which may be null; a negative gid leaves the cmap out.
int bezk_number_of_glyph(BezkContext* c, int id, std::string& name, int gid, std::vector<int>* more) {
  if (!c) return 0;
  if (more) more->clear();
  const bool cid = bezk_is_cid_font(c);
  name = cid ? bezk_cid_name(id) : bezk_cff_string(c, id);
  int number = 0;
  bool found = false;
  if (c->layout_numbering) {
    if (cid) {
      auto it = c->number_by_cid.find(id);
      found = it != c->number_by_cid.end();
      if (found) number = it->second;
    } else if (auto g = c->numbers_by_glyph.find(gid); gid >= 0 && g != c->numbers_by_glyph.end()) {
      // The cmap's code points first: the glyph the font shows for a code
      // is that code's character, whatever its name.
      found = true;
      // The list is not empty, because number_glyphs_by_cmap adds a number whenever it creates an
      // entry.
      number = g->second.front();
      if (more) more->assign(g->second.begin() + 1, g->second.end());
    } else {
      auto it = c->number_by_name.find(name);
      // A number the cmap already gave to a glyph is refused here; otherwise two glyphs would be
      // written under the same number.
      found = it != c->number_by_name.end() && !c->cmap_numbers.count(it->second);
      if (found) number = it->second;
      // A name of the form uniXXXX or uXXXX, or any name the glyph list
      // gives a code point ("nonbreakingspace", "increment"), finds the row
      // of that code point.
      if (!found) {
        const int code = glyph_name_unicode(name);
        auto byc = code > 0 ? c->number_by_code.find(code) : c->number_by_code.end();
        found = byc != c->number_by_code.end() && !c->cmap_numbers.count(byc->second);
        if (found) number = byc->second;
      }
    }
  }
  if (!found) {
    if (cid) {
      number = id == 0 ? c->first_made_up : id;
    } else if (name == ".notdef") {
      // A fixed number that leaves the counter alone, so asking again gives the same result.
      number = c->first_made_up;
    } else {
      // Each call uses up a number, so asking twice for the same glyph gives two different ones.
      // With the counter at 1154, both 1154 and 1155 are reserved, so the result is 1156 and the
      // counter stands at 1157.
      number = c->next_made_up++;
      while (bezk_reserved_number(number)) number = c->next_made_up++;
    }
  }
  // Applies to numbers from the layout as well as to made-up ones and CIDs.
  if (number <= 0 || number > kMaxNumber) {
    bezk_message(c, "[ERROR] Brenno " + std::to_string(number) + " out of number range\n");
    return 0;
  }
  if (c->layout_numbering && !found)
    bezk_message(c, "[WARNING] \"" + name + "\" missing in layout list, BrennoNum " + std::to_string(number) +
                        " is made up\n");
  return number;
}

// Forgets the layout and all lookups made from it. It sets the status to 0, so a caller reporting
// an error must assign it afterwards.
int close_cha_file(BezkContext* c) {
  if (!c) return kBezkInvalid;
  if (c->has_layout) ChaFree(&c->layout);
  ChaInit(&c->layout);
  c->has_layout = false;
  c->layout_numbering = false;
  // A negative key marks a missing column, which bezk_check_layout tests for.
  c->brenno_key = c->psname_key = c->cid_key = -1;
  c->number_by_name.clear();
  c->number_by_cid.clear();
  c->number_by_code.clear();
  c->numbers_by_glyph.clear();
  c->cmap_numbers.clear();
  c->next_made_up = 1;
  return c->status = 0;
}
