// The glyph set of one TrueType generator job and its name-to-GID file.
//
//   GlyphStore* store = nullptr;
//   if (new_glyph_store(store, capacity) != 0) { free_glyph_store(store); ... }
//   GlyphRecord& r = store->records[store->record_counter++];   // filled by the conversion
//   ...
//   write_n2g_file(store, "out/font.ttf");    // out/font.n2g
//   free_glyph_store(store);
//
// The store owns its records and each record its name, glyph data and talk
// text (allocated with std::malloc; free_glyph_store releases them). The
// placeholder record (glyph 0) is kept outside the array.
#pragma once

#include <cstdint>
#include <string>

namespace orl::truetype {

struct GlyphRecord {
  std::uint32_t source_char;     // character of the source typeface
  std::int32_t variant;          // "BrennoVNum", 0 when none
  std::int32_t mac_code;         // "QDNum", -1 when absent
  std::int32_t unicode;          // "UNINum", -1 when absent
  std::int32_t second_code;      // the job's second code column, -1 when absent
  std::int32_t glyph_index;      // "GlyInd", -1 when none; final after the glyph-data update
  char* ps_name;                 // "PSName", "" when the row has none
  std::int16_t component_selector;
  std::int32_t record_number;    // position in the array when created
  std::uint8_t* glyph_data;      // one 'glyf' entry, big-endian
  std::int32_t glyph_length;     // even
  std::uint16_t advance_width;
  std::int16_t lsb;
  std::int16_t x_min, y_min, x_max, y_max;
  std::uint16_t point_count;
  std::uint16_t contour_count;
  std::uint16_t stack_need;
  std::uint16_t instruction_size;
  std::uint16_t component_count;
  std::uint16_t component_depth;
  std::int16_t font_number;      // 0: every font
  char* talk;                    // editable hint text, null otherwise
  std::int32_t talk_length;      // rounded up to even
  std::int16_t char_class;       // 1, or the class of the Unicode value
};

struct GlyphStore {
  std::int32_t store_word = 1;
  std::int16_t prep_stack_depth = 0;
  std::int16_t max_zones = 0;
  std::int16_t max_twilight_points = 0;
  std::int16_t max_storage = 0;
  std::int16_t max_function_defs = 0;
  std::int16_t max_instruction_defs = 0;
  std::int16_t special_glyph = -1;          // takes the nonbreaking-space code
  std::int16_t special_advance = 0;
  std::int32_t record_counter = 0;          // records in use, later the highest glyph index
  GlyphRecord* placeholder = nullptr;       // glyph 0
  GlyphRecord* records = nullptr;           // `record_count` records, zero-filled
  std::int32_t record_count = 0;            // the capacity at creation
  std::int16_t font_number = 1;
};

// Allocates the store with `capacity` zero-filled records. 7002 when memory
// runs out; the header is then already in `store` (free it with
// free_glyph_store). A negative capacity counts as 0.
int new_glyph_store(GlyphStore*& store, int capacity);
// Frees the placeholder, every record's buffers, the array and the store;
// null is accepted. The pointer is cleared.
void free_glyph_store(GlyphStore*& store);

// The name-to-GID path of an output font: an extension after the last '/'
// is replaced by ".n2g", which is appended when there is none.
std::string n2g_path(const std::string& output_path);
// Writes the name-to-GID file beside the output font: one line "gid; name"
// per record with a name and a glyph index of 0 or more, in array order
// (the placeholder has none). The file replaces an existing one only when
// it was written completely. 0, 7003 when it cannot be made, 7002 when
// memory runs out.
int write_n2g_file(const GlyphStore* store, const char* output_path);

}  // namespace orl::truetype
