// The record's names and font-wide values put into a compiled OpenType-CFF
// font (see SetRecordMetrics in conversion_pipeline.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "import/sfnt/sfnt_file.h"
#include "pipeline/font_info.h"
#include "pipeline/run/conversion_pipeline.h"

namespace {

// Big-endian read, the byte order of sfnt data. Nothing here checks `at`, so a caller must first
// know that at + 1 lies inside the table; the length tests in renamed and SetRecordMetrics serve
// that purpose.
std::uint16_t get16(const SfntTable* t, std::uint32_t at) {
  return static_cast<std::uint16_t>(t->data[at] << 8 | t->data[at + 1]);
}
// Keeps the low 16 bits, so signed and unsigned fields share this one writer: -200 becomes 0xFF38
// and is stored as FF 38. A value outside 16 bits would wrap, which is why the Win values are
// clamped before they come here.
void put16(SfntTable* t, std::uint32_t at, std::int32_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  t->data[at] = static_cast<std::uint8_t>(u >> 8);
  t->data[at + 1] = static_cast<std::uint8_t>(u & 0xFF);
}

// cp1252 bytes 0x80..0x9F as Unicode (0: the byte itself).
constexpr std::uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A name string in a record's encoding: UTF-16BE of the Windows text for
// platform 3 (and 0), the Macintosh bytes for platform 1.
std::vector<std::uint8_t> encoded(const FontInfoRecord& r, const CString& text, std::uint16_t platform) {
  std::vector<std::uint8_t> out;
  if (platform == 1) {
    const CString mac = r.ToMacCodes(text);
    for (char c : mac.str()) out.push_back(static_cast<std::uint8_t>(c));
    return out;
  }
  for (char ch : text.str()) {
    // The cast comes first because char may be signed, and a negative value would miss the
    // 0x80..0x9F test. Byte 0x80 becomes 0x20AC and is stored as 20 AC; 0x81 has a 0 in the table
    // and stays 00 81; 'A' becomes 00 41.
    const auto c = static_cast<std::uint8_t>(ch);
    const std::uint16_t u = c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] != 0 ? kCp1252High[c - 0x80] : c;
    out.push_back(static_cast<std::uint8_t>(u >> 8));
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  }
  return out;
}

// The name table with the strings of names 1, 2 and 4 of the English
// Windows (3, 1, 0x409) and Roman Macintosh (1, 0, 0) records replaced;
// empty when the table cannot be read.
std::vector<std::uint8_t> renamed(const SfntTable* t, const FontInfoRecord& r) {
  // Only format 0 is rebuilt. The length test comes first, as the two reads after it need the 6
  // header bytes.
  if (t->length < 6 || get16(t, 0) != 0) return {};
  const std::uint16_t count = get16(t, 2), strings = get16(t, 4);
  if (6u + 12u * count > t->length || strings > t->length) return {};
  // Indexed by name ID. A null entry marks an ID whose string is carried over as it is.
  const CString* by_id[5] = {nullptr, &r.FontFamilyName, &r.SubfamilyName, nullptr, &r.FullName};
  std::vector<std::uint8_t> head(6), pool;
  head[2] = static_cast<std::uint8_t>(count >> 8);
  head[3] = static_cast<std::uint8_t>(count & 0xFF);
  // The strings start right behind the records, wherever the old table had them.
  const std::uint32_t new_strings = 6u + 12u * count;
  head[4] = static_cast<std::uint8_t>(new_strings >> 8);
  head[5] = static_cast<std::uint8_t>(new_strings & 0xFF);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint32_t at = 6u + 12u * i;
    const std::uint16_t platform = get16(t, at), encoding = get16(t, at + 2), language = get16(t, at + 4),
                        id = get16(t, at + 6), length = get16(t, at + 8), offset = get16(t, at + 10);
    // Summed in 32 bits, so three large 16-bit values cannot wrap past the test. One record
    // pointing outside the table gives up the whole rebuild.
    if (static_cast<std::uint32_t>(strings) + offset + length > t->length) return {};
    std::vector<std::uint8_t> s(t->data + strings + offset, t->data + strings + offset + length);
    const bool english = (platform == 3 && encoding == 1 && language == 0x409) ||
                         (platform == 1 && encoding == 0 && language == 0);
    // The id < 5 test guards the array index. An empty record string leaves the font's own name in
    // place.
    if (english && id < 5 && by_id[id] != nullptr && !by_id[id]->IsEmpty()) s = encoded(r, *by_id[id], platform);
    // Lengths and offsets are 16-bit fields, so the pool may not outgrow them. Strings that
    // records shared in the old table are stored once per record here, which can make the pool
    // larger than before.
    if (pool.size() + s.size() > 0xFFFF) return {};
    // Platform, encoding, language and name ID are copied in the old order, so the records stay
    // sorted as they were; only length and offset are new.
    for (std::uint32_t k = 0; k < 8; ++k) head.push_back(t->data[at + k]);
    head.push_back(static_cast<std::uint8_t>(s.size() >> 8));
    head.push_back(static_cast<std::uint8_t>(s.size() & 0xFF));
    head.push_back(static_cast<std::uint8_t>(pool.size() >> 8));
    head.push_back(static_cast<std::uint8_t>(pool.size() & 0xFF));
    pool.insert(pool.end(), s.begin(), s.end());
  }
  head.insert(head.end(), pool.begin(), pool.end());
  return head;
}

}  // namespace

std::uint16_t SetRecordMetrics(const char* otf, const FontInfoRecord& record) {
  SfntFile* f = nullptr;
  TtStatus status = open_sfnt_file(&f, otf);
  // With no file object there is nothing to free; a failure that still left one goes through the
  // next branch.
  if (f == nullptr) return status;
  if (status != 0) {
    free_sfnt_file(&f);
    return status;
  }
  SfntTable *head = nullptr, *hhea = nullptr, *os2 = nullptr, *post = nullptr, *name = nullptr;
  // The lengths below are read only if all four tables were found. They cover the highest offset
  // used in each table, such as OS/2 bytes 76 and 77.
  const bool all = find_sfnt_table(f, sfnt_tag("head"), &head) && find_sfnt_table(f, sfnt_tag("hhea"), &hhea) &&
                   find_sfnt_table(f, sfnt_tag("OS/2"), &os2) && find_sfnt_table(f, sfnt_tag("post"), &post);
  if (!all || head->length < 54 || hhea->length < 36 || os2->length < 78 || post->length < 32) {
    free_sfnt_file(&f);
    return kTtBadValue;
  }
  // Scales from the record's body size to the font's units per em. With 1000 units and a body size
  // of 15000, 12000 becomes 800 and -3000 becomes -200. A body size below 1 counts as 15000, which
  // also avoids a division by zero.
  const double k = static_cast<double>(get16(head, 18)) / (record.Bodysize < 1 ? 15000 : record.Bodysize);
  auto len = [k](int v) { return static_cast<std::int32_t>(std::lround(v * k)); };
  const auto y_min = static_cast<std::int16_t>(get16(head, 38)), y_max = static_cast<std::int16_t>(get16(head, 42));
  put16(hhea, 4, len(record.AscenderHHEA));
  put16(hhea, 6, len(record.DescenderHHEA));
  put16(hhea, 8, len(record.LineGapHHEA));
  put16(os2, 26, len(record.StrikeOutWidth));
  put16(os2, 28, len(record.StrikeOutOffset));
  put16(os2, 68, len(record.TypoAscender));
  put16(os2, 70, len(record.TypoDescender));
  put16(os2, 72, len(record.TypoLineGap));
  // The Win values are unsigned and must reach at least the font's bounding box: a scaled ascent
  // of 900 with a yMax of 950 gives 950. The descent is positive downwards, hence the negated
  // yMin.
  put16(os2, 74, std::clamp<std::int32_t>(std::max<std::int32_t>(len(record.WinAscent), y_max), 0, 65535));
  put16(os2, 76, std::clamp<std::int32_t>(std::max<std::int32_t>(len(record.WinDescent), -y_min), 0, 65535));
  // USE_TYPO_METRICS, WWS and OBLIQUE of the source, which the compiler
  // does not know. They exist from version 4 on, whose layout is that of
  // versions 2 and 3: such a table becomes version 4 to carry them.
  if ((record.FsSelection & 0x0380) != 0 && get16(os2, 0) >= 2 && os2->length >= 96) {
    put16(os2, 0, std::max<std::int32_t>(get16(os2, 0), 4));
    put16(os2, 62, get16(os2, 62) | (record.FsSelection & 0x0380));
  }
  put16(post, 8, len(record.UnderlinePosition));
  put16(post, 10, len(record.UnderlineThickness));
  // The name table is optional: if it is absent or cannot be rebuilt, the metrics are still
  // written.
  if (find_sfnt_table(f, sfnt_tag("name"), &name)) {
    std::vector<std::uint8_t> bytes = renamed(name, record);
    if (!bytes.empty()) {
      // The buffer is rounded up to a multiple of 4, for example 130 to 132, while the table
      // length stays the true 130.
      std::uint8_t* data = tt_malloc((bytes.size() + 3) & ~std::size_t{3});
      if (data == nullptr) {
        free_sfnt_file(&f);
        return kTtNoMemory;
      }
      std::memcpy(data, bytes.data(), bytes.size());
      // The old data can go now, since renamed copied what it needed. The table takes over the new
      // buffer, so it is not freed here.
      tt_free(name->data);
      name->data = data;
      name->length = static_cast<std::uint32_t>(bytes.size());
    }
  }
  // The font is rewritten in place only at this point, so none of the earlier returns has changed
  // the file.
  status = write_sfnt_file(f, otf);
  free_sfnt_file(&f);
  return status;
}
