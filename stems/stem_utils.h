// Small shared routines of the stem library: memory and byte copies, the two
// rounding routines that leave values as they are, integer rounding, packing of
// 16- and 32-bit values into byte buffers (machine byte order, little-endian
// here), the grouping of measured stem values into line lists, and sort and
// search callbacks.
//
// Rounding: round_to_int and round_to_long add 0.5 to a value that is not
// negative and subtract 0.5 from a negative one, then truncate toward zero;
// round_to_int keeps the low 16 bits of the result (40000.0 gives
// 40000 - 65536). A NaN gives 0 and values beyond the 64-bit range saturate
// before the low bits are kept.
//
// group_stem_values(values, lines, params, start, flag): groups the values from
// `start` on by steps of 25 units (value / 25 rounded) into entries of `lines`
// (first: centre, second: half range + 1, third: rounded centre). n = 1
// appends one entry without emptying `lines`; otherwise `lines` is emptied
// first. Returns 2010 when a group joined neighbouring steps, 0 otherwise, or
// 1004 when memory runs out (entries appended before stay). `params` and
// `flag` do not change the result.
//
// add_value_group(type, e, lines, v, a, s): appends the group of the e sorted
// values v (first run a values, second run s values); 0 or 1004.
// line_list_grow(lines): capacity + 50 and the three arrays grown; 1004 when an
// array cannot grow (the capacity then stays).
// equal_value_run(size, index, v, n, diff): extends the run of equal values
// from `index`; 101 when a different value follows (diff = next - current,
// index on the run's last value), 100 when the run reaches the last value.
// find_index_value(list, value, first, occurrences): the first position
// (0-based) whose index equals value (0 when none) and how many do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

void* stem_copy_bytes(const void* src, void* dst, std::size_t count);
int stem_compare_bytes(const void* a, const void* b, std::size_t count);

// Places where a length or centre could be snapped to a grid; no snapping
// happens, both return their argument.
inline double stem_round(double v) { return v; }
inline double stem_round_opt(double v) { return v; }

// The nearest whole number as a double, halves away from zero.
double round_half_away(double v);
int16_t round_to_int(double v);
int32_t round_to_long(double v);
int8_t to_signed_byte(int16_t v);

int16_t peek_short(const uint8_t* p);
int32_t read_long_bytes(const uint8_t* p);
const uint8_t* read_short(int16_t& out, const uint8_t* p);
const uint8_t* read_long(int32_t& out, const uint8_t* p);
uint8_t* put_short(int16_t v, uint8_t* p);
uint8_t* put_long(int32_t v, uint8_t* p);
uint8_t* put_float(double v, uint8_t* p);
uint8_t* scale_short(const uint8_t* src, double factor, uint8_t* dst);
void sort_bytes_tagged(int8_t* keys, uint8_t* tags, int16_t count);

int16_t group_stem_values(const StemValueList& values, StemLineList& lines, const void* params,
                          int32_t start, int32_t flag);
int16_t add_value_group(int16_t type, int32_t e, StemLineList& lines, const double* v, int32_t a,
                        int32_t s);
int16_t line_list_grow(StemLineList& lines);
int16_t equal_value_run(int32_t& size, int32_t& index, const int32_t* v, int32_t n, int32_t& diff);
int compare_doubles(const void* a, const void* b);
int compare_ints(const void* a, const void* b);
void find_index_value(const StemValueList& list, int32_t value, int32_t& first, int32_t& occurrences);

}  // namespace orl::stems
