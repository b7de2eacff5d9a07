// The finishing step of a Type 1 job: the font metrics record from the VTM
// file, the kerning pairs, and the PFM, PFB and AFM files.
//
//   T1FinishInput in;  in.program_path = "Font.t1";  in.pfb_path = ...;
//   in.zi = &zi;  in.numbers = {...};  in.names = {...};  in.code_column = "PSNum";
//   int status = t1_finish(in);
//
// Every file is written through the safe writer: a file that cannot be
// written completely leaves the old one as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct ZiFile;
struct ChaTable;

struct T1CharMetric {
  std::string name = "undefined";
  int32_t code = -1;
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0, width = 0;
};

// Font-wide metrics in output units (1000 per em). Texts are never absent
// after t1_finish: the names get the defaults of t1_resolve_names.
struct FontMetricsRecord {
  std::string copyright, family_name, font_name, full_name, is_fixed_pitch, notice;
  float italic_angle = 0.0f;  // VTM Slant x 0.1, as in the font program's FontInfo
  int32_t units_per_em = 1000;
  int32_t underline_position = 0, underline_thickness = 0;
  std::optional<std::string> version;
  std::string weight, encoding_scheme;
  std::array<int32_t, 4> bbox{};  // x min, y min, x max, y max
  std::vector<T1CharMetric> chars;
  int32_t ascender = 0, bodysize = 15000, cap_height = 0;
  std::string comment;  // the last VTM Comment line; may hold line ends
  int32_t descender = 0;
  int32_t double_lower_underline_offset = 0, double_lower_underline_width = 0;
  int32_t double_upper_underline_offset = 0, double_upper_underline_width = 0;
  int32_t external_leading = -1;  // -1: absent
  std::string face_name;
  int32_t internal_leading = 0;
  int32_t weight_class = 0;  // VTM PCWeight x 100
  std::string pitch_and_family;
  int32_t italic = 0;  // VTM MacStyle when 2 or more
  int32_t strike_out_offset = 0, strike_out_width = 0;
  int32_t sub_script = 0, sub_script_size = 0, super_script = 0, super_script_size = 0;
  int32_t underline_offset = 0, underline_width = 0, x_height = 0;
  // The VTM texts as read (absent ones empty), before defaults.
  bool has_font_name = false, has_full_name = false, has_family_name = false, has_weight = false,
       has_fixed_pitch = false;
};

// Kerning pairs grouped by left character (values of the layout's code
// column), kerning values in output units.
struct KernLeft {
  int32_t code = 0;
  std::vector<int16_t> right, value;
};
struct KernPairTable {
  std::vector<KernLeft> lefts;
  int32_t pair_count() const;
};

// Reads the record from a VTM file: numbers (but MacStyle, PCWeight and
// Bodysize) scaled by 1000 / Bodysize (15000 when absent or below 1) and
// rounded half away from zero. 0, 3 no memory, 19 the VTM file is not
// readable.
int read_vtm_metrics(const std::string& vtm_path, FontMetricsRecord& r);

// Fills the absent names of the record with their defaults (FontName from
// the path's file name).
void t1_default_names(FontMetricsRecord& r, const std::string& path);

// Groups pairs sorted by left then right value; kerning values times
// 1000 / units, rounded half away from zero. A pair whose codes or value do
// not fit 16 bits is left out with a message on the standard error output.
KernPairTable t1_kern_table(const std::vector<int32_t>& left, const std::vector<int32_t>& right,
                            const std::vector<int32_t>& value, int32_t units);

// Messages of the writers (message number, place, text); by default
// written to the standard error output. The generator points it at its
// message table.
using T1MessageFn = void (*)(int number, int place, const std::string& text);
extern T1MessageFn t1_message_hook;

struct T1FinishInput {
  std::string program_path, pfb_path, pfm_path, afm_path;
  std::string kern_path;  // empty: no kerning
  int kern_kind = 1;      // 1 AFM, 2 TFM
  bool font_specific = false;
  std::string vtm_path, layout_path;
  std::vector<int32_t> numbers;     // encoding list: character numbers
  std::vector<std::string> names;   // and glyph names
  ZiFile* zi = nullptr;
  float scale = 1.0f;
  std::array<int32_t, 4> bbox{};
  std::string code_column = "PSNum";
  int32_t slant = 0;                // VTM Slant in tenths of a degree
  // Where the font program's clear text ends (t1_write_font_program's
  // clear_length); 0: at the first "eexec" of the file.
  std::size_t clear_length = 0;
};

// 0, or the first failure: 3 no memory or the font program not loadable,
// 7 or 8 layout not readable, 10 a layout column missing, 12 kerning file
// unreadable, 16 PFB not written or not readable by FreeType (2 no eexec
// or zero run), 19 VTM file,
// 20 PFM not written, 21 AFM not written, 4370 / 4371 no PFM for missing
// layout data (the PFB and AFM are still written). A failed PFB does not
// stop the AFM. Prints "nach sortieren: %d %d %d\n" per sorted pair.
int t1_finish(const T1FinishInput& in);

// The PFM file (packed little-endian, written field by field); fills the
// record's character metrics. 0; 1 not written completely; 3 no memory;
// 4370 layout unreadable, 4371 a layout column missing (no PFM written).
int write_pfm(const std::string& path, FontMetricsRecord& r, const std::string& layout_path,
              const std::vector<int32_t>& numbers, const std::vector<std::string>& names, ZiFile& zi,
              const std::string& code_column, float scale, const KernPairTable* kern);

// The AFM file (version 3.0). `layout` with the key identifiers of the code
// column and PSName names the kerning pairs (pairs need both above 0). 0, or
// 1 when the file cannot be written.
int write_afm(const std::string& path, const FontMetricsRecord& r, const KernPairTable* kern,
              const ChaTable* layout, int code_key, int ps_key, std::time_t now = 0);

// A text dump of a pair table for inspection; 0, or 1 when the dump file
// cannot be created.
int dump_kern_pairs(const std::string& path, const char* title, const KernPairTable& t);
