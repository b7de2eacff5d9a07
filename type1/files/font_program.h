// The Type 1 font program (".t1"): clear-text part, eexec-encrypted part
// and the trailer of zeros (Adobe Type 1 Font Format).
//
//   T1ProgramInput in;
//   in.path = "out/Font.t1";  in.encoding = "/Encoding StandardEncoding def\n";
//   in.subrs = subrs_text;  in.charstrings = charstrings_text;  ...
//   int status = t1_write_font_program(in);      // 0, or 1002
//
// Texts from the VTM file go into PostScript strings escaped (ps_text.h);
// a FontName that is not a valid name gives way to one made from the output
// file's name; absent names get the defaults of t1_resolve_names. CDevProc
// is PostScript code by design and is written as it is: only trusted VTM
// files may carry it.
//
// The file is written through the safe writer: a failure leaves any old
// file untouched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// BlueScale not given (the job parameter's "unset" value).
constexpr float kT1BlueScaleUnset = 16384.0f;

// The default Copyright and Notice: "YEAR" at positions 25 to 28 becomes
// the current year.
extern const char* const kT1DefaultNotice;

struct T1ProgramInput {
  std::string path;
  std::string_view encoding;             // the /Encoding text as it is
  std::array<int32_t, 13> align{};       // the 13 alignment values
  // VTM numbers.
  int32_t slant = 0;                     // tenths of a degree
  int32_t unique_id = 0;
  std::array<int32_t, 4> bbox{};         // x min, y min, x max, y max
  int32_t language_group = 0;
  int32_t wmode = 0;
  // VTM texts, null when absent.
  const char* full_name = nullptr;
  const char* family_name = nullptr;
  const char* font_name = nullptr;
  const char* weight = nullptr;
  const char* is_fixed_pitch = nullptr;
  const char* copyright = nullptr;
  const char* notice = nullptr;
  const char* version = nullptr;
  const char* identifier = nullptr;
  std::vector<std::string> comments;     // up to 20
  const char* cdevproc = nullptr;        // raw PostScript code
  // Stem statistics, most frequent width first.
  std::vector<int32_t> snap_h, snap_v;
  // The two most frequent widths for the guard of a long array; without
  // them the guard takes the first two widths of the array.
  std::optional<std::array<int32_t, 2>> snap_h_frequent, snap_v_frequent;
  int32_t std_hw = 0, std_vw = 0;
  // Private parameters.
  float blue_scale = kT1BlueScaleUnset;
  std::optional<int32_t> blue_shift, blue_fuzz;
  std::vector<double> other_blues, family_blues, family_other_blues;  // body units
  double body_factor = 1.0;              // 1000 / body size for the three lists above
  int32_t force_bold = 0;
  std::optional<int32_t> fixed_pitch;    // the Private parameter, when given
  std::string notice_setting = kT1DefaultNotice;
  // Glyph programs.
  int32_t glyph_count = 0, subrs_count = 0;
  std::string_view subrs, charstrings;   // already charstring-encrypted
  std::optional<std::string> metrics, metrics2;
  int hint_mode = 1;                     // 0 no hints
  bool fixed_zones = false;
  bool counter_mode = false;
  int len_iv = 4;
  std::time_t now = 0;                   // 0: the current time
};

// 0, or 1002 when the output file cannot be created or written.
// `clear_length` (optional) gets the length of the clear-text part, up to
// and with the carriage return after "currentfile eexec": where the PFB's
// first segment ends, whatever the texts of the font hold.
int t1_write_font_program(const T1ProgramInput& in, std::size_t* clear_length = nullptr);

// The alignment zones of the 13 alignment values and their BlueValues
// entry. The x zone stays when the header's x-height is at or above the
// top of the round reference: it then reaches down from that top by the
// reference's own depth below the baseline (else by the baseline zone's
// depth). Pairs are written in ascending order; pairs that overlap or lie
// closer than 3 units are merged. max_height is the tallest zone written
// (0 for zones of no height, as the default zones).
struct T1ZonePair {
  int32_t bottom = 0, top = 0;
  bool baseline = false;  // the baseline zone (written first without a blank)
};
struct T1Zones {
  std::string blue_values;  // "/BlueValues [...] def\n"
  std::vector<T1ZonePair> zones;
  int32_t max_height = 0;
};
T1Zones t1_blue_values(const std::array<int32_t, 13>& align, bool fixed_zones);

// BlueScale by the Type 1 format's rule for a 300 dpi device from the
// tallest zone H: P = trunc(240 / H + 0.49), (P - 0.49) / 240, which lies
// between 1 / (2 H) and 1 / H (the range tx accepts). H 0 (zones of no
// height) counts as 25: 0.039625.
float t1_blue_scale(int32_t max_height);
