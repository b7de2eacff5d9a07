// The values of one Type 1 job, taken from what the command loop stored in
// the command system's blocks (cmdsys/blocks.h) when it read the job's
// commands up to "run".
//
//   T1PrivateParams priv;  T1JobValues job;  // priv lives for a whole t1gen call
//   t1_job_params(job, priv, first_job);     // error mark set: skip the job
//   std::array<int32_t, 11> refs = kT1DefaultReferences;
//   t1_reference_chars(refs);                // a plain "chs" list replaces entries
//
// Private dictionary keys come from a block of 100 lines of 80 columns
// (t1_private_lines), one "Key values..." line each ("BlueScale 0.039625",
// "OtherBlues -250,-240"). No command of the command file fills it: a
// front end that wants to set Private keys writes them there before the
// run; a blank line is no key. Out-of-range values are reported on the
// terminal unit ("Incorrect BlueShift-value 20000 ignored !") and ignored.
//
// The typeface checks report through the command system (messages 28, 8,
// 5, 47; the last failing check only) and set the error mark.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orl::type1 {

// The "not given" mark of the Private parameters.
constexpr std::int32_t kT1NotGiven = 16384;
constexpr float kT1BlueScaleNotGiven = 16384.0f;

// The parameter block in the order the font program writer takes it (all
// 32-bit): isFixedPitch, BlueShift, BlueFuzz, OtherBlues (count, 10),
// FamilyBlues (count, 14), FamilyOtherBlues (count, 10), ForceBold, the
// baseline value. BlueScale travels beside it.
struct T1PrivateParams {
  std::int32_t is_fixed_pitch = kT1NotGiven;
  std::int32_t blue_shift = kT1NotGiven;
  std::int32_t blue_fuzz = kT1NotGiven;
  std::int32_t n_other_blues = 0;
  std::array<std::int32_t, 10> other_blues;
  std::int32_t n_family_blues = 0;
  std::array<std::int32_t, 14> family_blues;
  std::int32_t n_family_other_blues = 0;
  std::array<std::int32_t, 10> family_other_blues;
  std::int32_t force_bold = 0;
  std::int32_t baseline = 0;
  float blue_scale = kT1BlueScaleNotGiven;
  T1PrivateParams() {
    other_blues.fill(kT1NotGiven);
    family_blues.fill(kT1NotGiven);
    family_other_blues.fill(kT1NotGiven);
  }
};

struct T1JobFiles {
  std::string source, second, output, layout;
};

struct T1JobValues {
  T1JobFiles files;
  std::int16_t hint_mode = 1;       // 1 hints with replacement, 0 none, 3 with counter hints
  std::int16_t use_references = 1;  // 0: no partner passes, unused stems dropped
  float tolerance = 70.0f;          // curve tolerance of ZI input
  std::int16_t grid[2] = {1000, 1000};
  std::int16_t fixed_zones = 0;     // "fhl 1"
  std::string code_column = "ANNum";
  std::int16_t error = 0;           // 1: the job must not run
};

// The reference list: 11 character numbers; the generator takes entries
// 1, 8, 4, 9, 10 and 11 (1-based) as its six reference characters.
constexpr std::array<std::int32_t, 11> kT1DefaultReferences = {115, -1, -1, 315, -1, -1, -1, 115, 505, 510, 1154};

// When the character list was last given by a plain list command ("chs"),
// its first entries (at most 11) replace the reference entries at the same
// positions where the list value is 0 or more. The list's count is then 0.
void t1_reference_chars(std::array<std::int32_t, 11>& refs);

// Fills the job's values and the Private parameters (set to their defaults
// first when first_job is true). Always returns 0.
int t1_job_params(T1JobValues& job, T1PrivateParams& priv, bool first_job);

// The Private key lines: 100 lines of 80 columns, blank-padded.
using T1PrivateLines = std::array<std::array<char, 80>, 100>;
T1PrivateLines& t1_private_lines();
// Blanks every line.
void t1_clear_private_lines();
// Writes one line (cut to 80 columns) into line `index` (0..99).
void t1_set_private_line(int index, const std::string& text);

// The job's layout path field (cmdsys::kPathLength columns, NUL-terminated).
char* t1_layout_field();

}  // namespace orl::type1
