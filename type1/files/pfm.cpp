// The PFM writer (metrics.h): the printer-driver metrics of a Type 1 font,
// packed little-endian, every field put through a byte sink in layout
// order.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "fontfiles/byte_cursor.h"
#include "fontfiles/cha_table.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/kern_reader.h"
#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "platform/core/safe_write.h"
#include "type1/files/metrics.h"

namespace {

// Builds a PFM in memory and writes it in one go. write_pfm looks up each glyph's code in the
// layout, gathers widths by code and box extremes, and stores each glyph's metrics in the record
// for the AFM. It then fills gaps in the width table, packs the kerning pairs and computes all
// offsets before the first byte is put out, because the header already names where the later
// tables lie. The finished length is compared with the computed one before the output file is
// opened.
int pitch_and_family(const FontMetricsRecord& r) {
  struct Family { const char* name; int value; };
  static const Family kFamilies[] = {{"Dontcare", 1}, {"Roman", 17}, {"Swiss", 33},
                                     {"Modern", 49},  {"Script", 65}, {"Decorative", 81}};
  int v = 1;
  for (const auto& f : kFamilies)
    if (r.pitch_and_family == f.name) v = f.value;
  // The low bit marks variable pitch: "Modern" gives 49, or 48 when the font's text is exactly
  // "true". A family not in the table counts as "Dontcare".
  return r.is_fixed_pitch == "true" ? v - 1 : v;
}

}  // namespace

int write_pfm(const std::string& path, FontMetricsRecord& r, const std::string& layout_path,
              const std::vector<int32_t>& numbers, const std::vector<std::string>& names, ZiFile& zi,
              const std::string& code_column, float scale, const KernPairTable* kern) {
  ChaTable t;
  ChaInit(&t);
  // The guard frees the table on each way out, early returns and exceptions included.
  struct Free { ChaTable* t; ~Free() { ChaFree(t); } } free_table{&t};
  if (ChaRead(layout_path.c_str(), &t) != 0) {
    t1_message_hook(4370, 206, layout_path);
    return 4370;
  }
  const int code_key = ChaGetKeyId(t, code_column.c_str());
  if (code_key < 0) {
    // Both column checks come before r.chars is cleared, so a failure here leaves the record
    // unchanged.
    t1_message_hook(4371, 210, code_column);
    return 4371;
  }
  const int ps_key = ChaGetKeyId(t, "PSName");
  if (ps_key < 0) {
    t1_message_hook(4371, 212, "PSName");
    return 4371;
  }

  // Indexed by character code; 0 means that no width is known yet, and such gaps are filled
  // further down.
  std::array<int32_t, 256> width{};
  // `last` at -1 means that no encoded glyph was found. `first` starts at 32 and can only go down,
  // so 32 - first is never negative.
  int32_t first = 32, last = -1, default_code = 32;
  int32_t min_bottom = 1000, max_top = 0;
  long sum = 0, count = 0;
  int32_t max_width = 0;
  r.chars.clear();
  // The two lists run in parallel, so the shorter one sets the number of rows.
  const std::size_t rows = std::min(numbers.size(), names.size());
  auto ch = zi_char_new(16, 256);
  if (!ch) return 3;
  // Widths and boxes are rounded as the charstrings round them, so that
  // the PFM, the AFM and the font give one width per glyph.
  auto units = [scale](float v, float unit) { return static_cast<int32_t>(std::round(v * unit * scale)); };
  for (std::size_t i = 0; i < rows; ++i) {
    uint32_t num = static_cast<uint32_t>(numbers[i]);
    // A glyph that cannot be fetched is skipped entirely: it gets neither a width nor an entry in
    // r.chars.
    if (zi_char_access(1, zi, *ch, num) != 0) continue;
    // A glyph without a code in the layout's column, or with one beyond
    // 255, is unencoded: it has no width-table entry and is "C -1" in the AFM.
    int32_t code = -1;
    if (!cha_number_of_name(t, ps_key, code_key, names[i], code) || code < 0 || code > 255) code = -1;
    // A scale below 1 counts as 1, so that it cannot turn all measures into zero or flip their
    // sign.
    const float unit = static_cast<float>(std::max(ch->scale, 1));
    const int32_t w = units(ch->advance, unit);
    // Only encoded glyphs shape the width table, the averages and the extremes. Unencoded ones
    // still go into r.chars below.
    if (code >= 0) {
      width[static_cast<std::size_t>(code)] = w;
      first = std::min(first, code);
      last = std::max(last, code);
      min_bottom = std::min(min_bottom, units(ch->ymin, unit));
      max_top = std::max(max_top, units(ch->ymax, unit));
      // Code 149 takes over from 32 as the default character when the font has it.
      if (code == 149) default_code = 149;
      sum += w;
      ++count;
      max_width = std::max(max_width, w);
    }
    T1CharMetric m;
    m.name = names[i];
    m.code = code;
    // The side bearing shifts both x edges of the box; the y edges need no shift.
    m.xmin = units(ch->xmin + ch->lsb, unit);
    m.xmax = units(ch->xmax + ch->lsb, unit);
    m.ymin = units(ch->ymin, unit);
    m.ymax = units(ch->ymax, unit);
    m.width = w;
    r.chars.push_back(m);
  }
  zi_char_free(*ch);
  // With no encoded glyph the table gets the single entry 32. Left at -1, `last` would make the
  // table length computed below wrap around.
  if (last < 0) first = last = 32;
  // A default character without a width gets the mean of the encoded glyphs. With only code 65 at
  // 600 and code 67 at 500, code 32 gets 550.
  if (width[static_cast<std::size_t>(default_code)] == 0 && count > 0)
    width[static_cast<std::size_t>(default_code)] = static_cast<int32_t>(sum / count);
  for (int32_t c = first; c <= last; ++c) {
    auto& w = width[static_cast<std::size_t>(c)];
    // Codes without a glyph take the default character's width: in that example 33 to 64 and 66
    // become 550 as well.
    if (w == 0) w = width[static_cast<std::size_t>(default_code)];
    sum += w;
    ++count;
    max_width = std::max(max_width, w);
  }
  const int32_t avg = count > 0 ? static_cast<int32_t>(sum / count) : 0;

  // Pairs whose two codes fit a byte each, sorted by the pair value.
  struct Pair { uint16_t key; int16_t value; };
  std::vector<Pair> pairs;
  if (kern != nullptr) {
    for (const auto& l : kern->lefts)
      for (std::size_t j = 0; j < l.right.size(); ++j) {
        // Each code has one byte in the pair key, so a larger or negative one would spill into the
        // other half.
        if (l.code < 0 || l.code > 255 || l.right[j] < 0 || l.right[j] > 255) {
          std::fprintf(stderr, "write_pfm: pair %d %d has a code beyond 255, left out\n", l.code, l.right[j]);
          continue;
        }
        // The right code is the high byte: left 65 and right 86 give 86 * 256 + 65 = 22081, stored
        // in the file as 65, 86.
        pairs.push_back({static_cast<uint16_t>((l.right[j] << 8) | l.code), l.value[j]});
      }
    // The incoming pairs are ordered by left code first, but this key orders them by right code
    // first, so they must be sorted again.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
  }
  // Without a given leading, the amount by which the glyph boxes exceed 1000 units is used: top
  // 950 and bottom -250 give 200. Smaller boxes give 0.
  const int32_t external =
      r.external_leading >= 0 ? r.external_leading : std::max(0, max_top - min_bottom - 1000);

  // The fixed part is 147 bytes of header, 52 of extended text metrics and 11 for "PostScript"
  // with its zero byte: 210. A field added or resized below changes this and the offsets 147 and
  // 199.
  const uint32_t face_at = 210;
  // The extra 1 in this and the next offset is the zero byte that ends each name.
  const uint32_t font_at = face_at + static_cast<uint32_t>(r.face_name.size()) + 1;
  const uint32_t widths_at = font_at + static_cast<uint32_t>(r.font_name.size()) + 1;
  // Two bytes per code with both ends included: codes 32 to 126 take 2 * 94 + 2 = 190 bytes.
  const uint32_t kern_at = widths_at + 2u * static_cast<uint32_t>(last - first) + 2u;
  // A pair takes four bytes and the count before the pairs two. Without pairs the count is left
  // out too.
  const uint32_t size = kern_at + (pairs.empty() ? 0u : 4u * static_cast<uint32_t>(pairs.size()) + 2u);

  orl::ByteSink s;
  auto u8 = [&](int v) { s.u8(static_cast<uint8_t>(v)); };
  // Negative values keep their low 16 bits, which is their two's complement form in the file.
  auto u16 = [&](int v) { s.u16le(static_cast<uint16_t>(v)); };
  auto u32 = [&](uint32_t v) { s.u32le(v); };
  u16(256);                                   // dfVersion
  u32(size);                                  // dfSize
  std::string copyright = r.copyright.substr(0, 60);
  // The field has a fixed width: longer texts were cut to 60 bytes above, shorter ones are filled
  // with zero bytes.
  copyright.resize(60, '\0');
  s.append(copyright.data(), 60);             // dfCopyright
  u16(129);                                   // dfType
  u16(12);                                    // dfPoints
  u16(300);                                   // dfVertRes
  u16(300);                                   // dfHorizRes
  u16(r.internal_leading + r.cap_height);     // dfAscent
  u16(r.internal_leading);                    // dfInternalLeading
  u16(external);                              // dfExternalLeading
  u8(r.italic != 0 ? 1 : 0);                  // dfItalic
  u8(0);                                      // dfUnderline
  u8(0);                                      // dfStrikeOut
  // An absent weight arrives as 0 and is written as 400, like any value outside 1 to 999.
  u16(r.weight_class >= 1 && r.weight_class <= 999 ? r.weight_class : 400);  // dfWeight
  u8(0);                                      // dfCharSet
  u16(1000);                                  // dfPixWidth
  u16(1000);                                  // dfPixHeight
  u8(pitch_and_family(r));                    // dfPitchAndFamily
  u16(avg);                                   // dfAvgWidth
  u16(max_width);                             // dfMaxWidth
  u8(first);                                  // dfFirstChar
  u8(last);                                   // dfLastChar
  // This and the next field count from the first character, not from code 0: with first 32 and
  // default 149 the value is 117.
  u8(default_code - first);                   // dfDefaultChar
  u8(32 - first);                             // dfBreakChar
  u16(0);                                     // dfWidthBytes
  u32(199);                                   // dfDevice
  u32(face_at);                               // dfFace
  u32(0);                                     // dfBitsPointer
  u32(0);                                     // dfBitsOffset
  u16(30);                                    // dfSizeFields
  u32(147);                                   // dfExtMetricsOffset
  u32(widths_at);                             // dfExtentTable
  u32(0);                                     // dfOriginTable
  // An offset of 0 tells the reader that there is no pair table.
  u32(pairs.empty() ? 0u : kern_at);          // dfPairKernTable
  u32(0);                                     // dfTrackKernTable
  u32(font_at);                               // dfDriverInfo
  u32(0);                                     // dfReserved
  // EXTTEXTMETRIC.
  const int etm[26] = {52, 240, 0, 300, 3, 1000, 1000, r.cap_height, r.x_height, r.ascender,
                       std::abs(r.descender), orl::ftn::nint(r.italic_angle * -10.0), r.super_script, r.sub_script,
                       r.super_script_size, r.sub_script_size, std::abs(r.underline_offset), r.underline_width,
                       std::abs(r.double_upper_underline_offset), std::abs(r.double_lower_underline_offset),
                       r.double_upper_underline_width, r.double_lower_underline_width,
                       r.strike_out_offset + r.strike_out_width, r.strike_out_width,
                       static_cast<int>(pairs.size()), 0};
  // The 26 values make up the 52 bytes that the first one states, so their order and number are
  // fixed. The angle goes back to tenths with its sign turned: 12 degrees become -120.
  for (int v : etm) u16(v);
  // The length 11 takes in the zero byte that ends the literal.
  s.append("PostScript", 11);
  s.append(r.face_name.c_str(), r.face_name.size() + 1);
  s.append(r.font_name.c_str(), r.font_name.size() + 1);
  // The same range as in the computation of kern_at; changing one without the other makes the size
  // test below fail.
  for (int32_t c = first; c <= last; ++c) u16(width[static_cast<std::size_t>(c)]);
  if (!pairs.empty()) {
    u16(static_cast<int>(pairs.size()));
    for (const auto& p : pairs) {
      u16(p.key);
      u16(p.value);
    }
  }
  if (s.size() != size) return 1;  // the layout and the sizes disagree: never write a broken file

  orl::SafeFileWriter w(path);
  if (!w.open()) return 1;
  w.write(s.bytes().data(), s.size());
  return w.commit() ? 0 : 1;
}
