// The TrueType generators: one job of the command file becomes one font.
//
//   install_tt_job();                 // the command system's tt1/zbtt wrappers now run jobs
//   cmdsys::call_tt1(callback);       // or tt1(callback, nullptr) after the job is read
//
// tt1 takes a ZI or ZK typeface, zbtt a ZB typeface; both read the job,
// open the typeface and its VTM metrics, read the layout table, make the
// control values, convert every row of the layout table in three passes
// (plain characters, composites, variants) into the glyph store, build the
// tables, add vertical forms and kerning, write the name-to-GID file and
// then the font through the safe writer. Everything is reported on the
// standard output; per character also through the callback (level 0).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "fontfiles/cha_table.h"
#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "stems/width_check.h"
#include "truetype/hinting/control_values.h"
#include "truetype/job/glyph_store.h"
#include "truetype/job/tt_job.h"

namespace orl::truetype {

constexpr int kComponentCapacity = 100;  // entry 0 is the character itself

// The component arrays of one job (created on first use, kept to its end),
// and the store's records by source character, so that finding a glyph
// already made does not walk the whole store (rebuilt when the store is not
// the one it describes).
struct ComponentArrays {
  ZiChar* chars = nullptr;
  float* x_offsets = nullptr;
  float* y_offsets = nullptr;
  std::int16_t* selectors = nullptr;
  std::unordered_map<std::uint32_t, std::vector<int>> records_of;
  const GlyphStore* indexed_store = nullptr;
  int indexed = 0;  // records 0 .. indexed-1 are in records_of
};
void free_component_arrays(ComponentArrays& a);

// Reads the character and its `count` components into entries 0..count.
// 0; 17 when an array cannot be had; the read status of the character
// itself. A component that cannot be read or identified, or contour counts
// that do not add up, make the character plain (count 0, offsets 0).
// Offsets are the negated displacements of the components' contours.
int read_char_with_components(ZiFile& typeface, std::uint32_t character, const std::int32_t* components,
                              std::int16_t& count, ComponentArrays& arrays);

// The per-row values of one glyph.
struct GlyphCodes {
  std::int32_t mac_code = -1, second_code = -1, unicode = -1, glyph_index = -1;
  const char* ps_name = "";
  std::int32_t variant = 0;
  std::int16_t font_number = 0;
};

// One glyph into the store: a duplicate adds nothing (0), a plain
// character is converted and encoded, a composite gets its description.
// 0, 7002, or a status of the conversion or encoding.
int convert_glyph_tt(ComponentArrays& arrays, int count, float cto, float scale, ZiChar& work,
                     ControlValueLists& cv, const GlyphCodes& codes, bool editable, GlyphStore* store);
int convert_glyph_zbtt(ComponentArrays& arrays, int count, float cto, float scale, ZiChar& work,
                       ControlValueLists& cv, const GlyphCodes& codes, bool editable, GlyphStore* store);

// Creates and opens the typeface read-only (60000 bytes preloaded) and
// reads its VTM file over its information items. 0, 17, or the open
// status; a missing VTM file is no error.
int open_source_typeface(const char* source_path, const char* vtm_path, ZiFile*& typeface);
void close_source_typeface(ZiFile*& typeface);

// One line on the standard output naming the path and the kind of failure.
void report_tt_file_error(int status, const char* path);

// The VTM path of a typeface: an extension after the last '/' becomes
// ".vtm", appended when there is none.
std::string vtm_path_of(const char* source_path);

// One job whose files and settings are known (the part of tt1/zbtt after
// the job is read); everything is reported on the standard output.
void generate_tt_font(const TtJobFiles& files, const TtJobSettings& settings, MsgProcedure callback, bool zb);

// The standard stems, cut-ins and minimum distances of the plain mode: the
// job's settings over the statistics and the defaults (cut-ins 48, minimum
// distances 64); stems within a factor of two become the x stem.
struct PlainStemValues {
  int y_stem = 0, x_stem = 0, y_cut_in = 48, x_cut_in = 48, y_min_distance = 64, x_min_distance = 64;
};
PlainStemValues plain_stem_values(const TtJobSettings& settings, int y_stem, int x_stem);

// The jobs. No result is read; everything is reported.
int tt1(MsgProcedure callback, void* unused);
int zbtt(MsgProcedure callback, void* unused);

// Installs the loop, the reset and both jobs into the command system.
void install_tt_job();

}  // namespace orl::truetype
