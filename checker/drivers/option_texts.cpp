/*
 * Turns an option set into readable text in two shapes, a single string for the dialog and a list
 * of lines for the batch listing. Both shapes are driven by the same constant tables, which pair a
 * pointer to an option member with its two wordings, so one template serves the BE and the ZK set
 * alike. The public functions pick the set, its tables and its heading ids together; the templates
 * then walk the rows, reading values through the member pointers. Headings come from the string
 * table that a registration object at the top supplies, so they can be fetched only once that
 * object has been constructed.
 */
#include "checker/drivers/option_texts.h"

#include <cstdarg>
#include <cstdio>
#include <span>

#include "platform/core/resources.h"

namespace orlisk {
namespace {

// Namespace-scope object whose constructor hands over the texts during static initialisation;
// CheckerString looks them up by id afterwards. The placeholders belong to different schemes: %1
// and %2 are not printf conversions, while the %d of IDS_EM_SQUARE is, so a text must be filled in
// by the matching method.
const orl::StringTableRegistration kCheckerStrings(
    "Orlisk", orl::ModuleKind::Program,
    {
        {IDS_BE_TOLERANCES, "* BE tolerance values [metrics in em-square units]:"},
        {IDS_ABOUT_ORLISK, "&About TVX Orlisk ..."},
        {IDS_BE_STEMS, "* BE stem and serif parameters [metrics in em-square units]:"},
        {IDS_BE_CONTOURS, "* BE contour parameters:"},
        {IDS_ZK_STEMS, "* ZK stem and serif parameters [metrics in em-square units]:"},
        {IDS_ZK_CONTOURS, "* ZK contour parameters:"},
        {IDS_ZK_TOLERANCES, "* ZK tolerance values [metrics in em-square units]:"},
        {IDS_NOTE_GUIDELINES,
         "*** note: using font header guidelines instead of missing 'H', 'x', and/or 'p' data ***"},
        {IDS_EM_UNKNOWN, "unknown"},
        {IDS_EM_VARIOUS, "various"},
        {IDS_FILE_CORRECTING, "+ checking font file \"%1\"\n  and writing corrections to \"%2\""},
        {IDS_FILE_CHECKING, "+ checking font file \"%1\" without correcting"},
        {IDS_FILE_FINISHED, "- checking/correcting of font file \"%1\" has been finished"},
        {IDS_EM_SQUARE, "* em-square is %d, metrics data refer to this value"},
    });

// One on/off row. The member pointer is applied to whichever set object is passed in, so the table
// holds no option values and can stay constant.
template <class Set>
struct Switch {
  std::int32_t Set::*member;
  const char* line;  // batch listing
  const char* item;  // options text
};

// One tolerance row. Both texts are printf formats that must hold exactly one floating-point
// conversion, because format_value passes exactly one double.
template <class Set>
struct Tolerance {
  float Set::*member;
  const char* line;
  const char* item;
};

// Row order is output order, in the dialog and in the batch alike, and is independent of the order
// in which the members are declared. The stem and serif switches are left out because stem_rows
// prints them together with their measures.
const Switch<BEOptionSet> kBESwitches[] = {
    {&BEOptionSet::CheckOpenContours, "- Open contours", "Check open contours"},
    {&BEOptionSet::CheckDoubleContours, "- Double contours", "Check double contours"},
    {&BEOptionSet::CheckOverlappingContours, "- Overlapping contours", "Check overlapping contours"},
    {&BEOptionSet::CheckSelfOverlContours, "- Self-overlapping contours", "Check self-overlapping contours"},
    {&BEOptionSet::CheckContourSequence, "- Sequence of contours", "Check sequence of contours"},
    {&BEOptionSet::CheckEmptyContours, "- Empty contours", "Check empty contours"},
    {&BEOptionSet::CheckSenseOfRotation, "- Sense of rotation", "Check sense of rotation"},
    {&BEOptionSet::CheckAlignedLines, "- Aligned lines", "Check aligned lines"},
    {&BEOptionSet::CheckShortBezier, "- Short bezier sections", "Check short bezier sections"},
    {&BEOptionSet::CheckStraightSections, "- Straight section", "Check straight section"},
    {&BEOptionSet::CheckDoublePoints, "- Double points", "Check double points"},
    {&BEOptionSet::CheckDoubleCntAnc, "- Double points (control/anchor)", "Check double points (control/anchor)"},
    {&BEOptionSet::CheckExtremAdjust, "- Extrem points (adjust)", "Check extrem points (adjust)"},
    {&BEOptionSet::CheckExtremInsert, "- Extrem points (insert)", "Check extrem points (insert)"},
    {&BEOptionSet::CheckSingleStart, "- Single start points", "Check single start points"},
    {&BEOptionSet::CheckTangentContinuity, "- Tangent continuity", "Check tangent continuity"},
    {&BEOptionSet::CheckInflectionPoints, "- Inflection points", "Check inflection points"},
    {&BEOptionSet::CheckPeaks, "- Peaks", "Check peaks"},
    {&BEOptionSet::CheckZigZags, "- Zigzags", "Check zigzags"},
    {&BEOptionSet::CheckSnails, "- Snails", "Check snails"},
};

// A member belongs here only if it is a plain switch; a new one that gets no row still works as an
// option but shows up in neither text.
const Switch<ZKOptionSet> kZKSwitches[] = {
    {&ZKOptionSet::CheckOpenContours, "- Open contours", "Check open contours"},
    {&ZKOptionSet::CheckDoubleContours, "- Double contours", "Check double contours"},
    {&ZKOptionSet::CheckTinyContours, "- Tiny contours", "Check tiny contours"},
    {&ZKOptionSet::CheckOverlappingContours, "- Overlapping contours", "Check overlapping contours"},
    {&ZKOptionSet::CheckSelfOverlContours, "- Self-overlapping contours", "Check self-overlapping contours"},
    {&ZKOptionSet::CheckContourSequence, "- Sequence of contours", "Check sequence of contours"},
    {&ZKOptionSet::CheckEmptyContours, "- Empty contours", "Check empty contours"},
    {&ZKOptionSet::CheckSenseOfRotation, "- Sense of rotation", "Check sense of rotation"},
    {&ZKOptionSet::CheckAlignedLines, "- Aligned lines", "Check aligned lines"},
    {&ZKOptionSet::CheckFlatCurves, "- Flat curves", "Check flat curves"},
    {&ZKOptionSet::CheckCurvePoints, "- Redistribute curve points", "Redistribute curve points"},
    {&ZKOptionSet::CheckNarrowDiffLabel, "- Narrow points (different label)", "Check narrow points (different label)"},
    {&ZKOptionSet::CheckNarrowSameLabel, "- Narrow points (same label)", "Check narrow points (same label)"},
    {&ZKOptionSet::CheckExtremPoints, "- Extrem points", "Check extrem points"},
    {&ZKOptionSet::CheckSingleStart, "- Single start points", "Check single start points"},
    {&ZKOptionSet::CheckSingleTangent, "- Single tangent points", "Check single tangent points"},
    {&ZKOptionSet::CheckStartPoint, "- Start point positions", "Check start point position"},
    {&ZKOptionSet::CheckPeaks, "- Peaks", "Check peaks"},
    {&ZKOptionSet::CheckZigZags, "- Zigzags", "Check zigzags"},
    {&ZKOptionSet::CheckSnails, "- Snails", "Check snails"},
};

// The item texts carry their own ", " and are joined without a separator, so the last row must end
// without one. A row added after Loops means moving that comma.
const Tolerance<BEOptionSet> kBETolerances[] = {
    {&BEOptionSet::ExtremTol, "- Extrema: %.2f", "Extrema: %.2f, "},
    {&BEOptionSet::CurveTol, "- Curves: %.2f", "Curves: %.2f, "},
    {&BEOptionSet::DoubleTol, "- Double point: %.2f", "Double point: %.2f, "},
    {&BEOptionSet::InflectTol, "- Inflection: %.2f", "Inflection: %.2f, "},
    {&BEOptionSet::PeakTol, "- Peaks: %.2f", "Peaks: %.2f, "},
    {&BEOptionSet::LoopTol, "- Loops: %.2f", "Loops: %.2f"},
};

// Same comma rule as for BE: the Tiny contours row closes the line.
const Tolerance<ZKOptionSet> kZKTolerances[] = {
    {&ZKOptionSet::ExtremTol, "- Extrema: %.2f", "Extrema: %.2f, "},
    {&ZKOptionSet::Channeltol, "- Channel: %.2f", "Channel: %.2f, "},
    {&ZKOptionSet::DoubleTol, "- Double point: %.2f", "Double point: %.2f, "},
    {&ZKOptionSet::PeakTol, "- Peaks: %.2f", "Peaks: %.2f, "},
    {&ZKOptionSet::TinyTol, "- Tiny contours: %.2f", "Tiny contours: %.2f"},
};

// One stem or serif row, the same for both formats: shown only when its
// switch is on; the direction chooses the text.
struct StemRow {
  // Holds the switch already reduced from its nonzero form to a bool; rows that are off are still
  // built, and the callers skip them.
  bool on;
  bool vertical;
  float value;
  const char* line_h;
  const char* line_v;
  const char* item_h;
  const char* item_v;
};

// Takes a snapshot of the three measures in the fixed order stem width, serif width, serif length.
// With CheckSerifWidth on and the default HVSerifWidth of 1, the listing shows "- Serif width:
// 0.00" and the options text "Vertical serif width: 0.00".
template <class Set>
std::vector<StemRow> stem_rows(const Set& o) {
  // The listing names only the serif direction that differs from its default
  // (serif widths vertical, serif lengths horizontal); the options text
  // always names it.
  return {
      {o.CheckStemWidth != 0, o.HVStemWidth != 0, o.StemWidth, "- Horizontal stem width: %.2f",
       "- Vertical stem width: %.2f", "Horizontal stem width: %.2f", "Vertical stem width: %.2f"},
      {o.CheckSerifWidth != 0, o.HVSerifWidth != 0, o.SerifWidth, "- Horizontal serif width: %.2f",
       "- Serif width: %.2f", "Horizontal serif width: %.2f", "Vertical serif width: %.2f"},
      {o.CheckSerifLength != 0, o.HVSerifLength != 0, o.SerifLength, "- Serif length: %.2f",
       "- Vertical serif length: %.2f", "Horizontal serif length: %.2f", "Vertical serif length: %.2f"},
  };
}

// The buffer is ample for the table formats: the largest float takes 39 digits before the point,
// so about 43 characters with sign and decimals, plus a short label. Anything longer would be cut
// off by snprintf, not overrun.
std::string format_value(const char* fmt, float v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, static_cast<double>(v));
  return buf;
}

// The tables are taken by array reference so that their lengths are deduced and a new row needs no
// count changed.
template <class Set, std::size_t NS, std::size_t NT>
std::string options_text(const Set& o, const Switch<Set> (&switches)[NS], const Tolerance<Set> (&tols)[NT],
                         unsigned contour_id, unsigned stem_id, unsigned tol_id) {
  const char* eol = "\r\n";
  std::string text = CheckerString(contour_id) + eol;
  // Empty until the first item of a group is written, so it serves both as separator and as the
  // sign that the group has items.
  std::string sep;
  for (const auto& s : switches) {
    if (!(o.*s.member)) continue;
    text += sep + s.item;
    sep = ", ";
  }
  // A group without items leaves just its heading line, with no empty line after it.
  if (!sep.empty()) text += eol;
  // Reset only after the test above, so that the stem group starts without a leading comma.
  sep.clear();
  text += CheckerString(stem_id) + eol;
  for (const StemRow& r : stem_rows(o)) {
    if (!r.on) continue;
    text += sep + format_value(r.vertical ? r.item_v : r.item_h, r.value);
    sep = ", ";
  }
  if (!sep.empty()) text += eol;
  text += CheckerString(tol_id) + eol;
  // Tolerances are printed whether or not the checks that use them are on.
  for (const auto& t : tols) text += format_value(t.item, o.*t.member);
  return text;
}

// Reads the same rows as options_text but takes the line texts, and needs no separators since each
// entry is its own line. The three headings appear even when nothing under them is switched on.
template <class Set, std::size_t NS, std::size_t NT>
std::vector<std::string> batch_lines(const Set& o, const Switch<Set> (&switches)[NS],
                                     const Tolerance<Set> (&tols)[NT], unsigned contour_id, unsigned stem_id,
                                     unsigned tol_id) {
  std::vector<std::string> lines;
  lines.push_back(CheckerString(tol_id));
  for (const auto& t : tols) lines.push_back(format_value(t.line, o.*t.member));
  lines.push_back(CheckerString(stem_id));
  for (const StemRow& r : stem_rows(o))
    if (r.on) lines.push_back(format_value(r.vertical ? r.line_v : r.line_h, r.value));
  lines.push_back(CheckerString(contour_id));
  for (const auto& s : switches)
    if (o.*s.member) lines.push_back(s.line);
  return lines;
}

}  // namespace

// The text comes back with its placeholders unfilled, as only the id is passed on.
std::string CheckerString(unsigned id) {
  std::string s;
  orl::LoadResourceString(id, s);
  return s;
}

// Formats twice: a first pass with no buffer only measures, the second writes into a string of
// exactly that length. The list needs a copy because vsnprintf uses up the one it is given.
std::string FormatText(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // A formatting error gives a negative n and is treated like an empty result, which keeps it from
  // turning into a huge size.
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // The extra 1 makes room for the terminating zero, which lands on the string's own terminator;
  // without it the last character would be lost.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
  va_end(ap);
  return out;
}

// Only the set of the chosen format is read. Tables and heading ids must be switched together, or
// ZK values would stand under BE headings.
std::string OptionsText(CheckFormat f, const BEOptionSet& be, const ZKOptionSet& zk) {
  if (f == CheckFormat::ZK)
    return options_text(zk, kZKSwitches, kZKTolerances, IDS_ZK_CONTOURS, IDS_ZK_STEMS, IDS_ZK_TOLERANCES);
  return options_text(be, kBESwitches, kBETolerances, IDS_BE_CONTOURS, IDS_BE_STEMS, IDS_BE_TOLERANCES);
}

std::vector<std::string> BatchOptionLines(CheckFormat f, const BEOptionSet& be, const ZKOptionSet& zk) {
  if (f == CheckFormat::ZK)
    return batch_lines(zk, kZKSwitches, kZKTolerances, IDS_ZK_CONTOURS, IDS_ZK_STEMS, IDS_ZK_TOLERANCES);
  return batch_lines(be, kBESwitches, kBETolerances, IDS_BE_CONTOURS, IDS_BE_STEMS, IDS_BE_TOLERANCES);
}

}  // namespace orlisk
