// VTM lines from the SFNT tables of an OpenType font (see otf_header_vtm.h).
#include "import/cff/otf_header_vtm.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "fontfiles/fortran_style.h"
#include "fontfiles/mac_names.h"
#include "import/sfnt/glyph_outline.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"

namespace {

// Turns up to five SFNT tables of one font into numbered text lines. otf_header_vtm_lines opens
// the file, has read_table parse each table into Records, then formats the lines with put, which
// stores each under its slot. A missing table leaves its pointer null, and the lines that need it
// test that pointer, so all reading must come before the formatting. Records owns the file and the
// parsed tables and releases them on each return path, the file last.
struct Records {
  SfntFile* f = nullptr;
  HeadRecord* head = nullptr;
  Os2Record* os2 = nullptr;
  HheaRecord* hhea = nullptr;
  NameTable* name = nullptr;
  PostRecord* post = nullptr;
  ~Records() {
    free_head_table(&head);
    free_os2_table(&os2);
    free_hhea_table(&hhea);
    free_name_table(&name);
    free_post_table(&post);
    free_sfnt_file(&f);
  }
};

// The attribute lets the compiler check the arguments against the format, which is the third
// parameter; the values begin at the fourth.
void put(VtmHeaderLines& b, int slot, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void put(VtmHeaderLines& b, int slot, const char* fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  // The first vsnprintf only measures and uses up its argument list, so the second pass needs a
  // copy made beforehand.
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string line(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // The size given is one more than the string's length because vsnprintf also writes a
  // terminator, which lands on the string's own. A length of zero or an error leaves the line
  // empty.
  if (n > 0) std::vsnprintf(line.data(), line.size() + 1, fmt, again);
  va_end(again);
  b.set(slot, std::move(line));
}

// The text of the last Windows English record of a name ID, as one line.
std::string name_text(const NameTable* t, int name_id) {
  std::string v;
  // With no table or no matching record the result is empty, and the caller then leaves the slot
  // unfilled.
  if (t)
    for (int i = 0; i < t->count; ++i)
      if (is_windows_english_name(t->records[i], name_id)) v = blanked_name_text(t->records[i].string);
  return v;
}

// Reads one table when present: 0 read or missing (with the warning), else
// the reader's status.
template <class R>
int read_table(const SfntFile* f, const char (&tag)[5], R** out, TtStatus (*parse)(const std::uint8_t*, std::uint32_t, R**),
               const char* warning) {
  SfntTable* t = nullptr;
  if (!find_sfnt_table(f, sfnt_tag(tag), &t)) {
    std::fputs(warning, stdout);
    // A missing table counts as success, so the caller goes on to the next one and the output
    // pointer stays null.
    return 0;
  }
  return parse(t->data, t->length, out);
}

}  // namespace

void get_name_entry(const NameTable* t, int name_id, char* dst, std::size_t dst_size) {
  if (!dst || !dst_size) return;
  // Ends the buffer before the copy, so that it holds a valid empty string from the start.
  dst[0] = '\0';
  copy_name_entry(t, name_id, dst, dst_size);
}

void free_vtm_header_lines(VtmHeaderLines* lines) { delete lines; }

VtmHeaderLines* otf_header_vtm_lines(const char* path, int body_size) {
  if (body_size < 1) body_size = 15000;
  auto* b = new (std::nothrow) VtmHeaderLines;
  if (!b) return nullptr;
  Records r;
  if (open_sfnt_file(&r.f, path ? path : "") != 0) {
    std::fputs("\n>>> ERROR: Cannot read OTF File\n", stdout);
    delete b;
    return nullptr;
  }
  // The chain stops at the first table whose reader gives a nonzero status; the tables after it
  // are neither read nor warned about. The lines must be deleted by hand here, while Records
  // cleans up after itself.
  if (read_table(r.f, "head", &r.head, parse_head_table, "Warning: cannot get Font Header Table !!!\n") ||
      read_table(r.f, "OS/2", &r.os2, parse_os2_table, "Warning: cannot get OS/2 Table !!!\n") ||
      read_table(r.f, "hhea", &r.hhea, parse_hhea_table, "Warning: cannot get HHEA Table !!!\n") ||
      read_table(r.f, "name", &r.name, parse_name_table, "Warning: cannot get NAME Table !!!\n") ||
      read_table(r.f, "post", &r.post, parse_post_table, "Warning: cannot get POST Table !!!\n")) {
    delete b;
    return nullptr;
  }
  // Font units to body units: 15000 over 2048 units per em is 7.32421875, so a value of 1000
  // becomes 7324.
  const float f = static_cast<float>(body_size) / (r.head && r.head->unitsPerEm ? r.head->unitsPerEm : 1000);
  auto sc = [&](double v) { return orl::ftn::nint(v * f); };
  const std::string s0 = name_text(r.name, 0), s1 = name_text(r.name, 1), s2 = name_text(r.name, 2),
                    s3 = name_text(r.name, 3), s6 = name_text(r.name, 6);
  // These pointers stay valid only while the strings above live unchanged; a first character of
  // zero marks an empty name.
  const char *n0 = s0.c_str(), *n1 = s1.c_str(), *n2 = s2.c_str(), *n3 = s3.c_str(), *n6 = s6.c_str();
  const Os2Record* o = r.os2;
  const HeadRecord* h = r.head;
  const PostRecord* p = r.post;
  if (*n0) put(*b, 0, "Copyright %s", n0);
  if (h) put(*b, 1, "Version %6.4f", fixed_to_double(h->fontRevision));
  if (*n6) put(*b, 2, "FontName %s", n6);
  if (*n1 && *n2) put(*b, 3, "FullName %s %s", n1, n2);
  if (*n2) put(*b, 4, "Weight %s", n2);
  if (p) put(*b, 5, "IsFixedPitch %s", p->isFixedPitch ? "true" : "false");
  if (o) put(*b, 6, "Descender %d", sc(o->sTypoDescender));
  if (p) put(*b, 7, "UnderlinePosition %d", sc(p->underlinePosition));
  if (p) put(*b, 8, "UnderlineThickness %d", sc(p->underlineThickness));
  // The temporary result lives until the whole put call is done, so its c_str() may be passed on
  // directly.
  if (*n6) put(*b, 9, "MacFileName %s", mac_printer_font_name(n6).c_str());
  if (*n1 && *n2) put(*b, 10, "FondName %s%s", n1, n2);
  if (h) put(*b, 11, "MacStyle %d", static_cast<int>(h->macStyle));
  if (o) {
    put(*b, 12, "FondAscender %d", sc(o->sTypoAscender));
    put(*b, 13, "FondDescender %d", sc(o->sTypoDescender));
    put(*b, 14, "FondLeading %d", sc(o->sTypoLineGap));
  }
  if (*n1) put(*b, 15, "FaceName %s", n1);
  // Integer division drops the remainder: 400 gives 4, 250 gives 2.
  if (o) put(*b, 16, "PCWeight %d", o->usWeightClass / 100);
  put(*b, 17, "PitchAndFamily Dontcare");
  if (o) {
    put(*b, 18, "SubScript %d", sc(o->ySubscriptYOffset));
    put(*b, 19, "SubScriptSize %d", sc(o->ySubscriptYSize));
    put(*b, 20, "SubscriptXSize %d", sc(o->ySubscriptXSize));
    put(*b, 21, "SuperScript %d", sc(o->ySuperscriptYOffset));
    put(*b, 22, "SuperScriptSize %d", sc(o->ySuperscriptYSize));
    put(*b, 23, "SuperscriptXSize %d", sc(o->ySuperscriptXSize));
    put(*b, 24, "StrikeOutOffset %d", sc(o->yStrikeoutPosition));
    put(*b, 25, "StrikeOutWidth %d", sc(o->yStrikeoutSize));
    put(*b, 26, "InternalLeading %d", sc(o->sTypoLineGap));
    put(*b, 27, "ExternalLeading %d", sc(o->sTypoLineGap));
  }
  // The Part's divisor is 65535, not 65536.
  if (p) put(*b, 28, "Slant %d", orl::ftn::nint(static_cast<double>(p->italicAngle) * 10.0 / 65535.0));
  if (*n1) put(*b, 29, "FontFamilyName %s", n1);
  if (*n1) put(*b, 30, "FamilyName %s", n1);
  if (*n2) put(*b, 31, "SubfamilyName %s", n2);
  if (*n3) put(*b, 32, "TrueTypeID %s", n3);
  if (o) {
    put(*b, 33, "WidthClass %d", static_cast<int>(o->usWidthClass));
    // Made unsigned before the split so that both halves print as 0 to 255; 0x0802 gives "8 2".
    const auto fc = static_cast<std::uint16_t>(o->sFamilyClass);
    put(*b, 34, "FamilyClass %d %d", fc >> 8, fc & 0xFF);
    const auto* pn = o->panose;
    // Reads each byte as signed, so 255 prints as -1.
    auto sb = [](std::uint8_t v) { return static_cast<int>(static_cast<std::int8_t>(v)); };
    put(*b, 35, "Panose %d %d %d %d %d %d %d %d %d %d", sb(pn[0]), sb(pn[1]), sb(pn[2]), sb(pn[3]), sb(pn[4]),
        sb(pn[5]), sb(pn[6]), sb(pn[7]), sb(pn[8]), sb(pn[9]));
    // The precision stops the read after four bytes, so the field needs no terminator.
    put(*b, 36, "VendID %.4s", reinterpret_cast<const char*>(o->achVendID));
    put(*b, 37, "TypoAscender %d", sc(o->sTypoAscender));
    put(*b, 38, "TypoDescender %d", sc(o->sTypoDescender));
    put(*b, 39, "TypoLineGap %d", sc(o->sTypoLineGap));
  }
  if (r.hhea) {
    put(*b, 40, "AscenderHHEA %d", sc(r.hhea->ascender));
    put(*b, 41, "DescenderHHEA %d", sc(r.hhea->descender));
    put(*b, 42, "LineGapHHEA %d", sc(r.hhea->lineGap));
  }
  if (h) put(*b, 43, "LowestRecPpem %d", static_cast<int>(h->lowestRecPPEM));
  if (o) {
    put(*b, 44, "XavgCharWidth %d", sc(o->xAvgCharWidth));
    put(*b, 45, "WinAscent %d", sc(o->usWinAscent));
    put(*b, 46, "WinDescent %d", sc(o->usWinDescent));
    // Printed as a signed 16-bit number: with the top bit alone set, the line shows -32768.
    put(*b, 47, "FsType %d", static_cast<int>(static_cast<std::int16_t>(o->fsType)));
    put(*b, 48, "FsSelection %d", static_cast<int>(o->fsSelection));
    if (o->version >= 2 && o->sxHeight > 0) put(*b, 49, "XHeight %d", sc(o->sxHeight));
    if (o->version >= 2 && o->sCapHeight > 0) put(*b, 50, "CapHeight %d", sc(o->sCapHeight));
  }
  std::uint16_t notdef = 0;
  // Read from the open file, not from the tables parsed above; on failure the slot stays empty.
  if (glyph0_advance(r.f, &notdef)) put(*b, 51, "NotdefWidth %d", sc(notdef));
  // The caller owns the result. The lines hold text of their own, so they outlive the tables
  // released here.
  return b;
}
