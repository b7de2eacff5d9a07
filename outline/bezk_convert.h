// Conversion of a whole BE or ZK font file: ZK to BE (curve preparation and
// Bezier fitting), BE to ZK (point labelling), and ZK to ZK or BE to BE at
// another body size (rescaling and rounding only).
//
// convert_bezk_font reads every character of the input font in number order
// (or only the characters the arguments list, in their order) and writes it under the same number into the output font, through the
// record files on units 10 (input) and 11 (output), which belong to the run
// from its open to its close: no other code of the process may use them
// meanwhile. It reports each failure and warning through the callback with
// level 0 and returns the status (also stored through args.status):
//
//   1001 "*** error: not enough memory ***"                  nothing opened
//   1002 "*** error while opening input font ***"            no output touched
//   1003 "*** error: unable to open output font ***"         input closed
//   1004 "*** error : unable to create output font ***"      input closed
//   1005 "*** error while reading next character after %d ***"  loop ends
//   1006 "*** error : conversion of character %d failed ***"    skipped
//   1007 "*** error : not enough memory for character %d ***"   skipped
//   1008 "*** error : invalid character %d data ***"            skipped
//   1009 "*** error when writing character %d to output font ***" loop ends
//   (none) "*** warning : refused to override existing character %d ***"
//   1010 "*** error closing input font ***"
//   1011 "*** error writing output font ***"
//   1012 "*** error closing output font ***"
// The status keeps the last failure; skipped characters do not stop the
// run. Whatever fails, the output, once created, is saved and closed and
// both units are free again when the call returns.
//
// The output font: with the overwrite flag set (the conversion pipeline's
// use) a new font replaces any file at the output path (the old file stays
// until the first successful save). With the flag 0 an existing output font
// is kept, with its header and body size, and the converted characters are
// added to it; a character number it already holds is refused with the
// warning above and its character stays (an existing font of the other
// format gives 1003). A missing output is created in
// both cases.
//
// Units: the output body size is the target units, or the input's body size
// when they are 0 (a body size of 0 or less counts as 15000). ZK to BE
// fitting works at 15000 units per body with a tolerance of 15 units and
// keeps every contour as it is oriented (open contours included).
//
// Metrics: the advance width is kept in both directions. BE to ZK measures
// the side bearings to the ZK outline (a BE character's extents include its
// control points); ZK to BE stores whole side bearings and black width that
// add up to the whole advance width after the scaling.
#pragma once

#include <cstdint>

// The system's message callback: a level and a NUL-terminated text.
typedef void (*MsgProcedure)(int level, const char* text);

namespace orl::outline {

struct BezkConvertArgs {
  const char* input_path;     // input font file
  const char* output_path;    // output font file
  const char* input_format;   // "zk" (first letter 'z') for ZK, else BE
  const char* output_format;  // the same for the output
  std::int32_t target_units;  // output body size; 0: that of the input
  std::int32_t overwrite;     // 0: "new  " (keep existing characters); else "write"
  std::int32_t* status;       // set to the returned status; may be null
  MsgProcedure message;       // null suppresses the messages
  // Only these characters (in this order, each read by its number; one the
  // input lacks is passed over); null: every character in number order.
  const std::int32_t* characters = nullptr;
  std::int32_t character_count = 0;
};

std::int32_t convert_bezk_font(BezkConvertArgs args);

// Copies the font values of the input header into the output header with
// unit scaling: words 10..48 unchanged, the five words from index+4 (59..63
// for a 55-word identification block; the body size is the second) scaled
// and rounded, index+9..index+12 unchanged; an output body size of 0 or less
// becomes the target, and a descender (index+7) of 0 or less a quarter of the
// body size. Target 0 on entry becomes the input body size (0 or less counts
// as 15000).
void copy_font_header(float& target_units, const std::int16_t* in_header,
                      std::int16_t* out_header);

}  // namespace orl::outline
