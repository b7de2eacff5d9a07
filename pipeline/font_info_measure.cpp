// Header metrics of the record measured from the reference characters of a
// ZK or BE font.
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "fontfiles/cha_table.h"
#include "fontfiles/char_record.h"
#include "fontfiles/record_font.h"
#include "memory/haspin/haspin_data.h"
#include "pipeline/font_info.h"
#include "pipeline/font_info_internal.h"

namespace {

using orl::pipeline::round_half_away;
using orl::rws::Character;

// The reference characters: default number and the Unicode value by which
// the layout table gives the font's own number (-1: looked up by number only).
struct Reference {
  int number;
  std::int32_t unicode;
};
constexpr Reference kReferences[12] = {
    {304, 0x0064},   // d: Ascender
    {1154, 0x005F},  // low line: underline values
    {510, 0x0030},   // digit zero: FigureSize
    {1155, 0x2017},  // double low line: double underline values
    {1426, -1},      // strike-out values
    {596, 0x2080},   // subscript zero
    {584, 0x2070},   // superscript zero
    {701, 0xEA11},   // reference for AccentOffset
    {751, 0x00A8},   // diaeresis: AccentOffset
    {316, 0x0070},   // p: Descender, descender depth
    {108, 0x0048},   // H: cap height
    {324, 0x0078},   // x: x-height
};

// Record-file buffers of the measure, as a font of this system needs them.
constexpr int kFileBufferWords = 500000;
constexpr int kMaxPoints = 30000;
constexpr int kPreferredUnit = 10;

// The numbers of the reference characters in the font's own numbering.
void layout_numbers(const char* layout_path, int numbers[12]) {
  for (int i = 0; i < 12; ++i) numbers[i] = kReferences[i].number;
  if (layout_path == nullptr || *layout_path == '\0') return;
  ChaTable t;
  ChaInit(&t);
  if (ChaRead(layout_path, &t) == 0) {
    const int uni = ChaGetKeyId(t, "UNINum"), brenno = ChaGetKeyId(t, "BrennoNum");
    if (uni >= 0 && brenno >= 0) {
      for (int i = 0; i < 12; ++i) {
        if (kReferences[i].unicode < 0) continue;
        std::int16_t found = 0;
        std::int32_t value = 0;
        ChaLookup(t, uni, brenno, &kReferences[i].unicode, &found, &value, 1);
        if (found > 0) numbers[i] = value;
      }
    }
  }
  ChaFree(&t);
}

// A unit no record file of this process occupies, 10 when it is free.
int free_unit() {
  if (fp_rwsrwb[kPreferredUnit] == nullptr) return kPreferredUnit;
  for (int u = 99; u >= 1; --u)
    if (fp_rwsrwb[u] == nullptr) return u;
  return 0;
}

// The y range of the points first..last (1-based, inclusive).
void y_range(const Character& c, int first, int last, float& lo, float& hi) {
  const int n = last - first + 1;
  int count = n;
  if (first < 1 || n < 1 || last > c.size()) {
    lo = hi = 0;
    return;
  }
  coord_min_max(c.codes.data() + first - 1, c.y.data() + first - 1, &count, &lo, &hi);
}

}  // namespace

void FontInfoRecord::MeasureFont(const char* font_path, const char* layout_path) try {
  if (font_path == nullptr || *font_path == '\0') return;
  int numbers[12];
  layout_numbers(layout_path, numbers);
  const int unit = free_unit();
  if (unit == 0) return;
  auto font = std::make_unique<orl::rws::RecordFont>(unit, kFileBufferWords, kMaxPoints);
  if (font->open(font_path, true) != 0) return;

  const std::int16_t* h = font->header();
  int H = h[59], E = h[60], X = h[61], D = h[62];
  const int S = h[65];
  if (E < 1) E = orl::pipeline::kDefaultBodysize;
  Rescale(E);

  const std::string format = font->format();
  const bool zk = format == "zk" || format == "ZK";
  std::optional<float> sub_bottom, accent_ref;
  for (int i = 0; i < 12; ++i) {
    Character c;
    int number = numbers[i];
    const int st = zk ? font->zk("read ", &number, c) : font->be("read ", &number, c);
    if (st != 0) continue;
    const float lo = c.header[orl::rws::kSlotYMin], hi = c.header[orl::rws::kSlotYMax];
    const float w = c.header[orl::rws::kSlotAdvance];
    auto r = [](double v) { return round_half_away(v); };
    switch (i) {
      case 0: Ascender = r(hi); break;
      case 1:
        UnderlinePosition = r((lo + hi) / 2.0);
        UnderlineThickness = r(hi - lo);
        UnderlineOffset = r(hi);
        UnderlineWidth = r(hi - lo);
        break;
      case 2: FigureSize = r(hi); break;
      case 3: {
        if (orl::rws::directory_contours(c.dir.data()) != 2) break;
        float lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
        int k = 0;
        for (const orl::rws::ContourRange cr : orl::rws::ContourWalk(c.dir.data()))
          (k++ == 0 ? y_range(c, cr.first, cr.last, lo1, hi1) : y_range(c, cr.first, cr.last, lo2, hi2));
        DoubleUpperUnderlineOffset = r(hi);
        DoubleLowerUnderlineOffset = r(hi2 > hi1 ? hi1 : hi2);
        DoubleUpperUnderlineWidth = r(hi2 >= hi1 ? hi2 - lo2 : hi1 - lo1);
        DoubleLowerUnderlineWidth = r(hi2 > hi1 ? hi1 - lo1 : hi2 - lo2);
        break;
      }
      case 4:
        StrikeOutOffset = r(lo);
        StrikeOutWidth = r(hi - lo);
        break;
      case 5:
        sub_bottom = lo;
        SubscriptXSize = r(w);
        SuperScriptSize = SubScriptSize = r(lo < 0 ? hi + lo : hi);
        break;
      case 6:
        SuperscriptXSize = r(w);
        if (sub_bottom) SuperScript = r(lo - *sub_bottom);
        break;
      case 7: accent_ref = lo; break;
      case 8:
        if (accent_ref) AccentOffset = r(*accent_ref - lo);
        break;
      case 9:
        if (D == 0 && lo < 0) D = r(-lo);
        Descender = r(lo);
        break;
      case 10:
        if (H == 0) H = r(hi);
        break;
      case 11:
        if (X == 0) X = r(hi);
        break;
    }
  }
  if (H == 0) H = round_half_away(2.0 * E / 3.0);
  if (X == 0) X = round_half_away(E / 3.0);
  if (D == 0) D = round_half_away(E / 4.0);
  CapHeight = H;
  XHeight = X;
  Slant = -S;
  FondAscender = H;
  FondLeading = round_half_away(E * 0.2);
  FondDescender = -D;
  TypoDescender = -D;
  DescenderHHEA = -D;
  TypoAscender = E - D;
  AscenderHHEA = round_half_away(E * 1.2 - D);
  font->close();
} catch (const std::bad_alloc&) {
  // No memory for the buffers: the record stays as it was.
}
