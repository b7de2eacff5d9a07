// Arbitrary bytes as a small glyph store (codes, glyph indices, fonts,
// variants, glyph data, composite references) through every table builder;
// each table is read back through the container's readers.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fontfiles/byte_cursor.h"
#include "truetype/tables/fuzz/build_all.h"

using namespace orl::truetype;

// Turns arbitrary bytes into at most 23 glyph records and runs the shared build and read-back pass
// over them. The first byte selects the options, the next two the record count and the largest
// glyph index, and the rest fills the records field by field. Values are hardly constrained, so
// duplicate indices and broken composite data reach the builders.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orl::ByteCursor c(data, size);
  static const char* const kLanguages[] = {"ENG", "JPN", "SYM", "CHT", "CHS", "DEU", "ARA", "THA"};
  // The bits of this byte: 0-2 language, 3-4 second key, 5-6 Macintosh order flags, 7 the OS/2
  // version passed on.
  const std::uint8_t head = c.u8();
  const char* language = kLanguages[head & 7];
  const int second_key = (head & 0x18) == 0x08 ? kKeyPCSJNum : (head & 0x18) == 0x10 ? kKeyMSB5 : ((head & 0x18) ? 1 : -1);
  const std::uint16_t mac_flags = static_cast<std::uint16_t>((head >> 5) & 3);
  const int records = c.u8() % 24;
  const std::int32_t largest = c.u8() % 64;
  GlyphStore* store = nullptr;
  if (new_glyph_store(store, records) != 0) {
    free_glyph_store(store);
    return 0;
  }
  for (int k = 0; k < records && c.ok(); ++k) {
    // record_counter counts the records filled; update_glyph_data later cuts record_count down to
    // it when the input ends early.
    GlyphRecord& r = store->records[store->record_counter];
    r.record_number = store->record_counter++;
    const std::uint8_t flags = c.u8();
    r.mac_code = (flags & 1) ? c.u8() : -1;
    // Bit 7 moves the value past 16 bits: 0x0041 becomes 0x10041.
    r.unicode = (flags & 2) ? static_cast<std::int32_t>(c.u16be()) + ((flags & 0x80) ? 0x10000 : 0) : -1;
    r.second_code = (flags & 4) ? c.u16be() : -1;
    r.glyph_index = (flags & 8) ? c.u8() : -1;
    r.font_number = static_cast<std::int16_t>((flags >> 4) & 3);
    r.source_char = c.u8();
    r.variant = (flags & 0x40) ? c.u8() : 0;
    r.advance_width = c.u16be();
    r.x_min = c.i16be();
    r.y_min = c.i16be();
    r.x_max = c.i16be();
    r.y_max = c.i16be();
    r.lsb = r.x_min;
    r.point_count = c.u8();
    r.contour_count = c.u8() % 8;
    r.instruction_size = c.u8();
    r.stack_need = c.u8();
    // A count of 1 or 2 makes patch_component_indices walk the bytes below as composite data.
    r.component_count = c.u8() % 3;
    // Clearing the low bit keeps lengths even, as short 'loca' offsets store half the byte offset.
    const std::size_t len = c.u8() & ~1u;
    const std::size_t have = std::min(len, c.remaining());
    auto body = c.view(have);
    const std::size_t name_len = c.u8() % 8;
    r.ps_name = static_cast<char*>(std::calloc(name_len + 1, 1));
    auto name = c.view(std::min(name_len, c.remaining()));
    // Setting bit 6 keeps every byte nonzero, so the name cannot end early.
    if (r.ps_name != nullptr)
      for (std::size_t i = 0; i < name.size(); ++i) r.ps_name[i] = static_cast<char>(name[i] | 0x40);
    if (have != 0) {
      r.glyph_data = static_cast<std::uint8_t*>(std::malloc(have));
      if (r.glyph_data != nullptr) std::memcpy(r.glyph_data, body.data(), have);
      r.glyph_length = static_cast<std::int32_t>(have);
    }
  }
  ZiFile zi;
  // The items must exist before one is indexed; item numbers start at 1, hence the - 1.
  zi_info_grow(zi.info, 285);
  FontInfoItem& fam = zi.info.items[item::FontFamilyName - 1];
  fam.kind = 1;
  fam.bytes = {'F', 'u', 'z', 'z'};
  fam.data_length = 4;
  fuzz::build_all(store, zi, language, second_key, mac_flags, largest, head >> 7);
  free_glyph_store(store);
  return 0;
}
