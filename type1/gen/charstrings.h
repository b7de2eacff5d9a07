// Type 1 charstrings of the generator's glyphs: a glyph's packed hint byte
// stream (cmdsys/type1_hints/hint_stream.h) becomes HintPoint records, its stems,
// hint sets and outline become one encrypted charstring appended to the
// CharStrings text; the two parts of a composite become Subrs that the
// composite's charstring calls (a Subr per part and stem shift, see
// T1PartRecord).
//
//   T1CharstringState state;              // one per t1gen call
//   T1CharstringArgs a;  a.glyph = {stream, metrics, &href, &vref, number};
//   a.name = "A";  a.subrs = &subrs;  a.charstrings = &chars;  ...
//   if (t1_charstrings(state, a) != 0) ...   // -1: message 4332 (place 240)
//
// The first glyph of a job writes the standard Subrs 0 to 4; part Subrs
// follow from 5. Charstring numbers are divided by zones.units / 1000 (the
// font is written in 1000 units whatever the grid). Every charstring is
// encrypted as it is written with the process-wide key of
// cmdsys/type1_hints/charstring.h: nothing else may encrypt meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdsys/type1_hints/hint_stream.h"
#include "cmdsys/type1_hints/stem_hints.h"

namespace orl::type1 {

// The metrics of a glyph as the builder takes them (whole output units).
struct T1GlyphMetrics {
  std::int32_t points = 0;
  std::int32_t advance = 0, lsb = 0, extent = 0, ymin = 0, ymax = 0;
};

// One glyph or composite part: its packed stream, metrics and the stem
// references of get_hint_arrays.
struct T1GlyphInput {
  const std::uint8_t* stream = nullptr;
  std::size_t stream_size = 0;
  T1GlyphMetrics metrics;
  const StemRefList* href = nullptr;
  const StemRefList* vref = nullptr;
  std::int32_t number = 0;
};

// A part Subr of the job: its number, where its outline starts and ends
// (in the part's own coordinates), the character it was made of and the
// shift of its stem hints. Stems are declared relative to the side-bearing
// point of the calling charstring, so a part drawn elsewhere in a
// composite than in its own character needs its stems moved by the
// composite's coordinates minus the part's (shift_x, shift_y; the same
// units as the points). A part is shared by every charstring that needs
// the same shift; one at no shift is the part as its own character has it.
struct T1PartRecord {
  std::int32_t subr = 0;
  std::int32_t start_x = 0, start_y = 0, end_x = 0, end_y = 0;
  std::int32_t number = 0;
  std::int32_t shift_x = 0, shift_y = 0;
};

// What lives for a whole t1gen call: the part lists (one per variant), the
// Subrs counter (the number of the last Subr written) and the job-done mark.
struct T1CharstringState {
  std::vector<T1PartRecord> parts_zi, parts_zb;
  std::int32_t subrs_counter = 0;
  bool job_done = false;
};

struct T1CharstringArgs {
  T1GlyphInput glyph, part1, part2;
  HintZones zones{0, 0, 0, 1000};
  std::string* subrs = nullptr;
  std::string* charstrings = nullptr;
  std::string_view name;
  std::int16_t part2_dx = 0, part2_dy = 0, part1_dx = 0, part1_dy = 0;  // part minus composite
  bool composite = false;
  const std::int16_t* align = nullptr;  // the 13 alignment values
  std::int16_t hint_mode = 1;           // 0: no hints
  std::int16_t use_references = 1;
  std::int16_t fixed_zones = 0;         // no ghost stems
  std::int16_t counter_mode = 0;        // ZI variant: counter groups of the glyph
  std::vector<std::int16_t> counter_values;  // ZB variant: handed in
  std::int16_t len_iv = 4;
};

// ZI and ZB input. 0, or -1 on any failure (no memory, a stream without its
// first white vector (message 4343, place 700), more than 100 hint sets
// (4345)).
int t1_charstrings(T1CharstringState& state, const T1CharstringArgs& args);
int t1_charstrings_zb(T1CharstringState& state, const T1CharstringArgs& args);

// Subrs 0 to 4: the flex Subrs 0 to 2 (nothing calls them), 3 a bare
// return, 4 the hint replacement ("3 1 3 callothersubr pop callsubr").
int t1_standard_subrs(std::string& subrs, std::int16_t len_iv);

// ---- steps of the builder ----------------------------------------------------

// Reverses every contour (the start record stays first), recomputes the
// offsets (the first record of the first contour from the origin, of the
// others from the previous contour's current point), starts a contour that
// ends in a curve at its first line point after a line (or the start), and
// gives every end record the attributes of its start record.
void t1_prepare_contours(HintPoint* points, std::int32_t n);

// Drops the stems no flat segment lies on, and of overlapping stems all but
// the one with the longest flat segments. Dropped stems lose their point
// references (their numbers stay).
void t1_resolve_stems(HintPoint* points, std::int32_t n, const StemHintList& h, const StemHintList& v);

// The hint sets of one direction: stem numbers (1-based) of each set,
// ascending. Points with a stem get their set number (hset / vset).
using T1HintSets = std::vector<std::vector<std::int16_t>>;
// 0, or 4345 when a direction would need more than 100 sets.
int t1_hint_sets(HintPoint* points, std::int32_t n, const StemHintList& h, const StemHintList& v, T1HintSets& hsets,
                 T1HintSets& vsets);

// True when two stems share more than one point (their intervals from the
// lower to the upper edge overlap by more than a touch).
bool t1_stems_overlap(StemHint a, StemHint b);

}  // namespace orl::type1
