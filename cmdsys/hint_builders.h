// Hint lists of a hinted character from the stem analysis: metrics,
// contours and points copied from the analysed StemOutline into a ZiChar,
// and hint entries from the outline's two hint index lists and from the
// marks the analysis left in the point flags.
//
// Before the character loop a program grows the target file's FORT and FOGL
// lists and runs fogl_fill; for each analysed character: zi_char_new, the
// character's pairs set to the target file's, hint_char_header,
// hint_char_contours, hint_char_points, hints_from_index_lists,
// hints_from_point_flags (and for BE sources hint_char_be_points), then
// zi_char_access 3. A non-zero builder status gives the character up.
//
// FORT (value-pair list 1) holds pairs of a stem width and its tolerance,
// FOGL (list 2) the font's heights: first the grid values of y zones 1, 2, 0
// and 3 (cap height, x-height, baseline, descender), then every further
// zone's grid value not already listed. Stem widths are matched against the
// seven reference lists of the job (xsm, xcm, xbm, ysm, ycm, ybm, slm:
// first = width, second = tolerance; a list loaded from a job holds one more
// width behind its last entry, taken as a ceiling by the limit modes).
//
// Statuses: 0, or 17 when a list cannot grow (the first failure ends the
// builder). A width that matches nothing still gives its entry, with FORT
// index -1.
#pragma once

#include <cstdint>

#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "stems/stem_records.h"

namespace orl::cmdsys {

using stems::StemLineList;
using stems::StemOutline;
using stems::StemParams;

// Marks of the point flags the builders read beyond the StemPointFlags
// names (stems::pf): the serif pair and every hint mark (bits 16 to 22 and
// 28 to 31).
namespace hm {
constexpr uint32_t kSerifBits = stems::pf::kSerifStart | stems::pf::kSerifEnd;
constexpr uint32_t kHintMarks = 0x7F0000 | 0xF0000000;
}  // namespace hm

// FOGL pairs from the y zones; the list is grown to the zone count (at
// least 4) when it is smaller. 0 or 17.
int fogl_fill(ZiValuePairs& fogl, const StemParams& p);
int fogl_index_of_zone(int32_t j);
// Index of the pair (width * round(em / 15000), tolerance), appended when
// new (the list grows by 8 pairs). 0 or 17.
int fort_add_pair(ZiValuePairs& fort, int32_t width, int32_t tolerance, int32_t& index, const StemParams& p);
// 0 with `distance` replaced by the matched width and its tolerance; 18
// when nothing matches.
int hint_match_width(const StemLineList& ref, double& distance, double& tolerance);
// {point, reference, FORT index} appended to the list of `kind`.
int hint_add_measured(int32_t point, int32_t reference, double distance, ZiValuePairs& fort,
                      const StemLineList& ref, int kind, const StemParams& p, ZiHintBlock& lists);
int hint_add_spot(uint32_t flags, int32_t point, ZiHintBlock& lists);
int hint_add_serif(ZiValuePairs& fort, const StemLineList& slm, const StemParams& p, ZiHintBlock& lists,
                   const stems::StemPointSet& points, int32_t point, int32_t partner);
int hint_from_index_item(const StemLineList& line_list, const StemLineList& extremum_list, const StemParams& p,
                         const StemOutline& o, ZiHintBlock& lists, int32_t item, ZiValuePairs& fort,
                         int32_t reference, int32_t point, bool vertical);
int hints_from_index_lists(const StemOutline& o, ZiValuePairs& fort, ZiValuePairs& fogl, ZiHintBlock& lists,
                           const StemParams& p, const StemLineList& ysm, const StemLineList& xsm,
                           const StemLineList& ybm, const StemLineList& xbm);
// Clears stale marks on the contours' first and closing points first.
int hints_from_point_flags(StemOutline& o, ZiHintBlock& lists, ZiValuePairs& fort, ZiValuePairs& fogl,
                           const StemParams& p, const StemLineList& ycm, const StemLineList& xcm,
                           const StemLineList& slm);

int hint_char_header(ZiChar& c, const StemOutline& o);
// 17 when the character's arrays cannot grow.
int hint_char_contours(ZiChar& c, const StemOutline& o);
int hint_char_points(ZiChar& c, const StemOutline& o);
// BE points (codes, x, y of the source character, the outline's point
// count) replacing the analysed points: every cubic section stretched so
// that its end points land on the analysed positions.
int hint_char_be_points(ZiChar& c, const StemOutline& o, const int16_t* be_codes, const float* be_x,
                        const float* be_y);

}  // namespace orl::cmdsys
