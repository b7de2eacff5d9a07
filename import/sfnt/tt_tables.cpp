// TrueType table readers (see tt_tables.h).
#include "import/sfnt/tt_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "fontfiles/byte_cursor.h"
#include "import/sfnt/cmap_table.h"

namespace {

// The zero fill is what lets a parser stop early: counts start at 0 and pointers at null, so the
// matching free function can run on a half-filled record. The memory comes from calloc, so it must
// go back through std::free, not delete.
template <class T>
T* zero_record() {
  return static_cast<T*>(std::calloc(1, sizeof(T)));
}
// Takes the address of the caller's pointer so it can be cleared, which makes a second call
// harmless. It releases only the block itself; records that own strings or bodies must free those
// first.
template <class T>
void free_record(T** p) {
  if (!p) return;
  std::free(*p);
  *p = nullptr;
}

orl::ByteCursor cursor(const std::uint8_t* data, std::uint32_t length) {
  return data ? orl::ByteCursor(data, length) : orl::ByteCursor();
}

// Allocates the zero record and checks the table holds `need` bytes.
template <class T>
TtStatus start(const std::uint8_t* data, std::uint32_t length, std::uint32_t need, T** out) {
  *out = zero_record<T>();
  if (!*out) return kTtNoMemory;
  // On a short or null table the zeroed record stays in *out along with the error, so the caller
  // must free it after a failure too.
  return data && length >= need ? 0 : kTtBadValue;
}

}  // namespace

// Reads run in file order because the cursor only moves forward, so fields cannot be reordered
// here. Each 8-byte date is cut to its low four bytes: a modified date of 0x00000012CAFEBABE is
// stored as 0xCAFEBABE.
TtStatus parse_head_table(const std::uint8_t* data, std::uint32_t length, HeadRecord** out) {
  if (TtStatus st = start(data, length, 54, out)) return st;
  HeadRecord& r = **out;
  auto c = cursor(data, length);
  r.version = c.u32be();
  r.fontRevision = c.u32be();
  r.checkSumAdjustment = c.u32be();
  r.magicNumber = c.u32be();
  r.flags = c.u16be();
  r.unitsPerEm = c.u16be();
  c.skip(4);  // high half of created
  r.created = c.u32be();
  c.skip(4);  // high half of modified
  r.modified = c.u32be();
  r.xMin = c.i16be();
  r.yMin = c.i16be();
  r.xMax = c.i16be();
  r.yMax = c.i16be();
  r.macStyle = c.u16be();
  r.lowestRecPPEM = c.u16be();
  r.fontDirectionHint = c.i16be();
  r.indexToLocFormat = c.i16be();
  r.glyphDataFormat = c.i16be();
  return 0;
}

// The 36 bytes are a 4-byte version and sixteen 16-bit fields. The last of them, numberOfHMetrics,
// is the count that parse_hmtx_table needs to split its table.
TtStatus parse_hhea_table(const std::uint8_t* data, std::uint32_t length, HheaRecord** out) {
  if (TtStatus st = start(data, length, 36, out)) return st;
  HheaRecord& r = **out;
  auto c = cursor(data, length);
  r.version = c.u32be();
  r.ascender = c.i16be();
  r.descender = c.i16be();
  r.lineGap = c.i16be();
  r.advanceWidthMax = c.u16be();
  r.minLeftSideBearing = c.i16be();
  r.minRightSideBearing = c.i16be();
  r.xMaxExtent = c.i16be();
  r.caretSlopeRise = c.i16be();
  r.caretSlopeRun = c.i16be();
  r.caretOffset = c.i16be();
  for (auto& v : r.reserved) v = c.i16be();
  r.metricDataFormat = c.i16be();
  r.numberOfHMetrics = c.u16be();
  return 0;
}

// The 32 bytes are the version and fourteen words. A 6-byte version 0.5 table is therefore
// refused, and its numGlyphs stays 0.
TtStatus parse_maxp_table(const std::uint8_t* data, std::uint32_t length, MaxpRecord** out) {
  if (TtStatus st = start(data, length, 32, out)) return st;
  MaxpRecord& r = **out;
  auto c = cursor(data, length);
  r.version = c.u32be();
  // The order of this list is the file layout: each listed field takes the next word.
  for (std::uint16_t* v : {&r.numGlyphs, &r.maxPoints, &r.maxContours, &r.maxCompositePoints,
                           &r.maxCompositeContours, &r.maxZones, &r.maxTwilightPoints, &r.maxStorage,
                           &r.maxFunctionDefs, &r.maxInstructionDefs, &r.maxStackElements,
                           &r.maxSizeOfInstructions, &r.maxComponentElements, &r.maxComponentDepth})
    *v = c.u16be();
  return 0;
}

// Only the fixed 32-byte header is read; anything after it in a longer table, such as glyph names,
// is ignored.
TtStatus parse_post_table(const std::uint8_t* data, std::uint32_t length, PostRecord** out) {
  if (TtStatus st = start(data, length, 32, out)) return st;
  PostRecord& r = **out;
  auto c = cursor(data, length);
  r.version = c.u32be();
  r.italicAngle = c.i32be();
  r.underlinePosition = c.i16be();
  r.underlineThickness = c.i16be();
  r.isFixedPitch = c.u32be();
  r.minMemType42 = c.u32be();
  r.maxMemType42 = c.u32be();
  r.minMemType1 = c.u32be();
  r.maxMemType1 = c.u32be();
  return 0;
}

// The length is checked in two stages, since the version is known only after the first read: 78
// bytes for any version, then 86 for version 1, whose two code page fields fill bytes 78 to 85.
TtStatus parse_os2_table(const std::uint8_t* data, std::uint32_t length, Os2Record** out) {
  if (TtStatus st = start(data, length, 78, out)) return st;
  Os2Record& r = **out;
  auto c = cursor(data, length);
  r.version = c.u16be();
  if (r.version == 1 && length < 86) return kTtBadValue;
  r.xAvgCharWidth = c.i16be();
  r.usWeightClass = c.u16be();
  r.usWidthClass = c.u16be();
  r.fsType = c.u16be();
  for (std::int16_t* v : {&r.ySubscriptXSize, &r.ySubscriptYSize, &r.ySubscriptXOffset, &r.ySubscriptYOffset,
                          &r.ySuperscriptXSize, &r.ySuperscriptYSize, &r.ySuperscriptXOffset,
                          &r.ySuperscriptYOffset, &r.yStrikeoutSize, &r.yStrikeoutPosition, &r.sFamilyClass})
    *v = c.i16be();
  c.bytes(r.panose, 10);
  r.ulUnicodeRange1 = c.u32be();
  r.ulUnicodeRange2 = c.u32be();
  r.ulUnicodeRange3 = c.u32be();
  r.ulUnicodeRange4 = c.u32be();
  c.bytes(r.achVendID, 4);
  r.fsSelection = c.u16be();
  r.usFirstCharIndex = c.u16be();
  r.usLastCharIndex = c.u16be();
  r.sTypoAscender = c.i16be();
  r.sTypoDescender = c.i16be();
  r.sTypoLineGap = c.i16be();
  r.usWinAscent = c.u16be();
  r.usWinDescent = c.u16be();
  // Only version 1 takes the code page ranges from the table. Every other version gets 1 in both
  // fields, even when the table has bytes there.
  if (r.version == 1) {
    r.ulCodePageRange1 = c.u32be();
    r.ulCodePageRange2 = c.u32be();
  } else {
    r.ulCodePageRange1 = 1;
    r.ulCodePageRange2 = 1;
  }
  // The main cursor still stands at 78 here, because the code page fields were not read for these
  // versions. A second cursor starts at 86, past those 8 bytes. A version 2 table shorter than 90
  // bytes is accepted with both heights left at 0.
  if (r.version >= 2 && length >= 90) {
    auto h = cursor(data + 86, 4);
    r.sxHeight = h.i16be();
    r.sCapHeight = h.i16be();
  }
  return 0;
}

void free_head_table(HeadRecord** p) { free_record(p); }
void free_hhea_table(HheaRecord** p) { free_record(p); }
void free_maxp_table(MaxpRecord** p) { free_record(p); }
void free_post_table(PostRecord** p) { free_record(p); }
void free_os2_table(Os2Record** p) { free_record(p); }

// Unlike the fixed-layout readers, this one checks everything before it allocates, so *out stays
// null on every failure. On success the array has one entry per glyph.
TtStatus parse_hmtx_table(const std::uint8_t* data, std::uint32_t length, std::uint16_t numGlyphs,
                          std::uint16_t numberOfHMetrics, HmtxEntry** out) {
  *out = nullptr;
  if (numberOfHMetrics == 0 || numberOfHMetrics > numGlyphs) return kTtBadValue;
  // Long metrics take 4 bytes and the remaining glyphs 2 bytes each: five glyphs with one long
  // metric need 4 + 2 * 4 = 12 bytes.
  std::uint64_t need = 4ull * numberOfHMetrics + 2ull * (numGlyphs - numberOfHMetrics);
  if (!data || length < need) return kTtBadValue;
  *out = static_cast<HmtxEntry*>(std::calloc(numGlyphs, sizeof(HmtxEntry)));
  if (!*out) return kTtNoMemory;
  auto c = cursor(data, length);
  HmtxEntry* e = *out;
  for (int i = 0; i < numberOfHMetrics; ++i) {
    e[i].advanceWidth = c.u16be();
    e[i].lsb = c.i16be();
  }
  // Glyphs past the long metrics share the last advance width and store only their own side
  // bearing. The index numberOfHMetrics - 1 is valid because zero was refused above.
  for (int i = numberOfHMetrics; i < numGlyphs; ++i) {
    e[i].advanceWidth = e[numberOfHMetrics - 1].advanceWidth;
    e[i].lsb = c.i16be();
  }
  return 0;
}
void free_hmtx_table(HmtxEntry** p) { free_record(p); }

// Returns kTtBadName for a null table or a format other than 0. A record count too large for the
// table gives kTtBadValue, but the records that fit are still delivered, and get_name_string uses
// them.
TtStatus parse_name_table(const std::uint8_t* data, std::uint32_t length, NameTable** out) {
  *out = zero_record<NameTable>();
  if (!*out) return kTtNoMemory;
  NameTable& t = **out;
  auto c = cursor(data, length);
  if (!data || c.u16be() != 0 || !c.ok()) return kTtBadName;
  std::uint16_t count = c.u16be();
  std::uint16_t string_offset = c.u16be();
  // Past this check the table has at least 6 bytes, so length - 6 below cannot wrap.
  if (!c.ok()) return kTtBadValue;
  // Only as many records as the table can hold are allocated.
  std::uint32_t fit = (length - 6) / 12;
  // With 57 bytes, (57 - 6) / 12 gives room for 4 records, so a claimed count of 500 is cut to 4.
  std::uint32_t n = count < fit ? count : fit;
  t.records = static_cast<NameRecord*>(std::calloc(n ? n : 1, sizeof(NameRecord)));
  if (!t.records) return kTtNoMemory;
  for (std::uint32_t i = 0; i < n; ++i) {
    NameRecord r{};
    r.platformID = c.i16be();
    r.encodingID = c.i16be();
    r.languageID = c.u16be();
    r.nameID = c.u16be();
    std::uint16_t len = c.u16be();
    std::uint16_t off = c.u16be();
    std::uint32_t at = std::uint32_t(string_offset) + off;
    // The first test keeps length - at from wrapping. In a 57-byte table a 40-byte string at 52 is
    // dropped, since only 5 bytes remain. The cursor has already passed the whole record, so
    // continue lands on the next one.
    if (at > length || len > length - at) continue;  // the string lies outside the table
    const std::uint8_t* s = data + at;
    // Platform 3 strings are 16-bit big-endian units and shrink to one byte each; an odd last byte
    // is dropped. Other platforms keep their bytes unchanged.
    std::uint32_t chars = r.platformID == 3 ? len / 2u : len;
    r.string = static_cast<char*>(std::malloc(chars + 1));
    if (!r.string) return kTtNoMemory;
    for (std::uint32_t k = 0; k < chars; ++k)
      r.string[k] = static_cast<char>(r.platformID == 3
                                          ? unicode_to_cp1252(static_cast<std::uint16_t>((s[2 * k] << 8) | s[2 * k + 1]))
                                          : s[k]);
    r.string[chars] = '\0';
    // The count rises only once the string is owned by the record, so free_name_table never meets
    // an unfilled entry, and skipped records leave no gaps.
    t.records[t.count++] = r;
  }
  return count > fit ? kTtBadValue : 0;
}

void free_name_table(NameTable** p) {
  if (!p || !*p) return;
  for (std::uint16_t i = 0; i < (*p)->count; ++i) std::free((*p)->records[i].string);
  std::free((*p)->records);
  free_record(p);
}

namespace {

// Copies `bytes` bytes of big-endian words into a fresh host-order body.
bool words_body(const std::uint8_t* p, std::uint32_t bytes, KernSubtable& s) {
  // An odd last byte is dropped. At least one word is allocated because calloc of zero bytes may
  // return null, which would look like a lack of memory.
  s.bodyWords = bytes / 2;
  s.body = static_cast<std::uint16_t*>(std::calloc(s.bodyWords ? s.bodyWords : 1, 2));
  if (!s.body) return false;
  for (std::uint32_t i = 0; i < s.bodyWords; ++i) s.body[i] = static_cast<std::uint16_t>((p[2 * i] << 8) | p[2 * i + 1]);
  return true;
}

// The state-table body of a version-1 format-1 subtable: the five header
// words, firstGlyph, nGlyphs and the class bytes, the state bytes, the
// entry table as words and the value table as words, packed one after the
// other into a body of `bytes` bytes. False (7006) when an offset lies
// outside the body.
TtStatus state_body(const std::uint8_t* p, std::uint32_t bytes, KernSubtable& s) {
  s.bodyWords = (bytes + 1) / 2;
  s.body = static_cast<std::uint16_t*>(std::calloc(s.bodyWords ? s.bodyWords : 1, 2));
  if (!s.body) return kTtNoMemory;
  auto* out = reinterpret_cast<std::uint8_t*>(s.body);
  std::size_t w = 0;
  // Words may land on an odd offset after an odd number of class bytes, hence memcpy rather than a
  // 16-bit store. Past the end nothing is written, but w still advances, so the final check sees
  // the overrun.
  auto put_word = [&](std::uint16_t v) {
    if (w + 2 <= 2u * s.bodyWords) std::memcpy(out + w, &v, 2);
    w += 2;
  };
  auto put_byte = [&](std::uint8_t v) {
    if (w < 2u * s.bodyWords) out[w] = v;
    ++w;
  };
  orl::ByteCursor c(p, bytes);
  std::uint16_t stateSize = c.u16be(), classTable = c.u16be(), stateArray = c.u16be(), entryTable = c.u16be(),
                valueTable = c.u16be();
  // A zero stateSize would divide by zero below, and the ordering of the last three offsets keeps
  // the section sizes from going negative.
  if (!c.ok() || stateSize == 0 || entryTable < stateArray || valueTable < entryTable || valueTable > bytes)
    return kTtBadValue;
  for (std::uint16_t v : {stateSize, classTable, stateArray, entryTable, valueTable}) put_word(v);
  c.seek(classTable);
  std::uint16_t firstGlyph = c.u16be(), nGlyphs = c.u16be();
  put_word(firstGlyph);
  put_word(nGlyphs);
  for (int i = 0; i < nGlyphs; ++i) put_byte(c.u8());
  c.seek(stateArray);
  // Only whole state rows are copied: with a stateSize of 4 and a gap of 10 bytes, 8 bytes are
  // taken.
  std::uint32_t states = std::uint32_t(stateSize) * ((entryTable - stateArray) / stateSize);
  for (std::uint32_t i = 0; i < states; ++i) put_byte(c.u8());
  c.seek(entryTable);
  for (int i = 0; i < (valueTable - entryTable) / 2; ++i) put_word(c.u16be());
  c.seek(valueTable);
  while (c.has(2)) put_word(c.u16be());
  // Overlapping sections can add up to more than the body although each offset is in range; w then
  // exceeds the buffer size and the subtable is refused.
  return c.ok() && w <= 2u * s.bodyWords ? 0 : kTtBadValue;
}

}  // namespace

// Version 0 has a 16-bit count and 6-byte subtable headers; other versions have a minor word, a
// 32-bit count and 8-byte headers. After an error the table may hold the subtables reached so far
// and must still be freed.
TtStatus parse_kern_table(const std::uint8_t* data, std::uint32_t length, KernTable** out) {
  *out = zero_record<KernTable>();
  if (!*out) return kTtNoMemory;
  KernTable& t = **out;
  auto c = cursor(data, length);
  t.version = c.u16be();
  std::uint32_t n;
  if (t.version == 0) {
    n = c.u16be();
  } else {
    t.minor = c.u16be();
    n = c.u32be();
  }
  if (!c.ok()) return kTtBadValue;
  const std::uint32_t header = t.version == 0 ? 6 : 8;
  // Every subtable takes at least its header: a larger count cannot be right.
  if (n > c.remaining() / header) return kTtBadValue;
  t.subtables = static_cast<KernSubtable*>(std::calloc(n ? n : 1, sizeof(KernSubtable)));
  if (!t.subtables) return kTtNoMemory;
  std::size_t at = c.pos();
  for (std::uint32_t i = 0; i < n; ++i) {
    // The position comes from the subtable lengths, not from the cursor, which may have read a
    // pair count and never reads the bodies.
    c.seek(at);
    KernSubtable& s = t.subtables[i];
    if (t.version == 0) {
      s.version = c.u16be();
      s.length = c.u16be();
      s.coverage = c.u16be();
      // Version 0 keeps the format in the high byte of coverage, so 0x0201 is format 2; the other
      // layout keeps it in the low byte.
      s.format = static_cast<std::uint16_t>(s.coverage >> 8);
    } else {
      s.length = c.u32be();
      s.coverage = c.u16be();
      s.tupleIndex = c.u16be();
      s.format = static_cast<std::uint16_t>(s.coverage & 0xFF);
    }
    if (!c.ok()) return kTtBadValue;
    if (t.version == 0 && s.format == 0 && c.has(2)) {
      // A format-0 subtable of more than 10,920 pairs does not fit its
      // 16-bit length, which then holds the extent modulo 65536: the pair
      // count gives the extent, as far as the table reaches.
      const std::uint32_t pairs = c.u16be();
      // For 10,920 pairs this gives 14 + 65,520 = 65,534, which still fits. For 10,921 it gives
      // 65,540, stored as 4, and the length is restored only if the stored value matches and the
      // table is long enough.
      const std::uint32_t extent = header + 8 + 6 * pairs;
      if (extent > 0xFFFF && (extent & 0xFFFF) == s.length && extent <= length - at) s.length = extent;
    }
    if (s.length < header || s.length > length - at) return kTtBadValue;
    // Counted before the body is allocated, so free_kern_table also releases the body of a
    // subtable that fails below. A format with no reader here is counted too, with a null body.
    t.nTables = i + 1;
    const std::uint8_t* body = data + at + header;
    const std::uint32_t bytes = s.length - header;
    if (s.format == 0) {
      // A body of 13 words leaves (13 - 4) / 3 = 3 pairs, the largest pair count accepted for it.
      if (!words_body(body, bytes, s)) return kTtNoMemory;
      // nPairs triples after the four header words must lie in the body.
      if (s.bodyWords < 4 || s.body[0] > (s.bodyWords - 4) / 3) return kTtBadValue;
    } else if (s.format == 2 && t.version == 0) {
      if (!words_body(body, bytes, s)) return kTtNoMemory;
    } else if (s.format == 1 && t.version != 0) {
      if (TtStatus st = state_body(body, bytes, s)) return st;
    }
    at += s.length;
  }
  return 0;
}

void free_kern_table(KernTable** p) {
  if (!p || !*p) return;
  for (std::uint32_t i = 0; i < (*p)->nTables; ++i) std::free((*p)->subtables[i].body);
  std::free((*p)->subtables);
  free_record(p);
}

// Takes the first record with this ID, whatever its platform or language, while copy_name_entry
// takes the last Windows English one. Returns 11 without a name table, otherwise the parse status;
// an ID that is not found leaves an empty string and does not change the status.
int get_name_string(const SfntFile* f, std::uint16_t nameID, char* out, std::size_t out_size) {
  if (out && out_size) out[0] = '\0';
  SfntTable* t = nullptr;
  if (!find_sfnt_table(f, sfnt_tag("name"), &t)) return 11;
  NameTable* name = nullptr;
  TtStatus st = parse_name_table(t->data, t->length, &name);
  // Other statuses skip the loop, which matters when memory ran out, as name may then be null.
  if (st == 0 || st == kTtBadValue) {
    for (std::uint16_t i = 0; i < name->count; ++i) {
      if (name->records[i].nameID != nameID) continue;
      std::size_t k = 0;
      for (const char* s = name->records[i].string; *s && k + 1 < out_size; ++s, ++k)
        out[k] = (static_cast<unsigned char>(*s) >= 128) ? ' ' : *s;
      if (out && out_size) out[k] = '\0';
      break;
    }
  }
  free_name_table(&name);
  return st;
}

// Platform 3, encoding 1 and language 1033 stand for Windows, Unicode BMP and US English.
bool is_windows_english_name(const NameRecord& r, int name_id) {
  return r.platformID == 3 && r.encodingID == 1 && r.languageID == 1033 && r.nameID == name_id;
}

// Replaces bytes one for one except in line breaks, and gives an empty string for null.
std::string blanked_name_text(const char* s) {
  std::string r;
  for (const char* p = s ? s : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n') {
      // A line break (CR, LF or CR LF, or several) is one blank, none at
      // the end: the metrics files hold a value a line.
      if (p[1] != '\r' && p[1] != '\n' && p[1] != '\0') r += ' ';
    } else {
      r += c >= 0x80 || c < 0x20 ? ' ' : static_cast<char>(c);
    }
  }
  return r;
}

void copy_name_entry(const NameTable* t, int name_id, char* dst, std::size_t dst_size) {
  if (!t || !dst || !dst_size) return;
  // The loop does not stop at a match, so a later record overwrites an earlier one. Without a
  // match dst keeps its old text, which lets callers set a default first.
  for (int i = 0; i < t->count; ++i)
    if (is_windows_english_name(t->records[i], name_id)) {
      const std::string s = blanked_name_text(t->records[i].string);
      // One byte is kept for the terminator: a 5-byte buffer receives "ABCD" from "ABCDEFGHIJ".
      const std::size_t n = std::min(s.size(), dst_size - 1);
      std::memcpy(dst, s.data(), n);
      dst[n] = '\0';
    }
}

// Only the high half is signed and the fraction is always added, so 0xFFFF8000 is -1 + 0.5 = -0.5.
double fixed_to_double(std::uint32_t v) {
  return static_cast<double>(static_cast<std::int16_t>(v >> 16)) + static_cast<double>(v & 0xFFFF) / 65536.0;
}

// Changes the caller's count in place as well as returning it: 5 becomes 8, and 8 stays 8.
std::uint32_t round_up4(std::uint32_t* count) {
  *count = (*count + 3u) & ~3u;
  return *count;
}
