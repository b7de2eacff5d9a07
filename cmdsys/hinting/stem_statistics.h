// Stem width statistics of a hinting job and the two files made of them.
//
// The widths the stem analysis measured for one stem kind (a StemValueList
// in font units) are counted in bins of 25 units, the counts smoothed with a
// triangular window of `sgr` bins (StemParams::job_value) and the peaks
// taken one by one, strongest first, each claiming a window of bins: every
// peak becomes a channel of the result list (width and half range in
// hundreds of font units, pixels = width / grid step rounded).
//
//   StemLineList l; line_list_alloc(l);
//   stem_width_statistics(values, l, params, 1);      // 1 x grid step, 0 y
//   write_hint_parameter_file(ysm, ycm, xsm, xcm, slm, ybm, xbm, path);
//   write_stem_statistics_file(x_all, y_all, params, path, stdvw, stdhw);
//
// The hint parameter file is a command file of the command system setting
// the seven reference lists ("xsm"/"txs"/"xss" and their siblings); the
// statistics file (the path with its last two characters replaced by "st")
// holds "stdhw", "stdvw" and the pixel lines "hstem" and "vstem" of at most
// 12 channels each, without a final line break. Both files are written
// through a temporary file that replaces the old one only when complete.
//
// Every bin index stays inside the histogram whatever the window width; a
// window reaching past either end sees empty, unowned bins there.
//
// Statuses: 0, 1002 a file cannot be opened, 1004 no memory, 1005 a file
// cannot be completed.
#pragma once

#include <cstdint>
#include <string>

#include "stems/stem_records.h"

namespace orl::cmdsys {

using stems::StemLineList;
using stems::StemParams;
using stems::StemValueList;

// N(x): to the nearest integer, halves away from zero.
long nearest(double v);

int stem_width_statistics(const StemValueList& values, StemLineList& result, const StemParams& p, int axis);
// Appends ycm, ysm, ybm to y_all and xcm, xsm, xbm to x_all (slm unused).
int collect_stem_widths(const StemValueList& xsm, const StemValueList& xcm, const StemValueList& ysm,
                        const StemValueList& ycm, const StemValueList& slm, const StemValueList& xbm,
                        const StemValueList& ybm, StemValueList& x_all, StemValueList& y_all);
int line_list_push(StemLineList& l, double channel, double tolerance, std::int32_t pixel);

// The texts of the two files (what the writers below write).
std::string hint_parameter_text(const StemLineList& ysm, const StemLineList& ycm, const StemLineList& xsm,
                                const StemLineList& xcm, const StemLineList& slm, const StemLineList& ybm,
                                const StemLineList& xbm);
int write_hint_parameter_file(const StemLineList& ysm, const StemLineList& ycm, const StemLineList& xsm,
                              const StemLineList& xcm, const StemLineList& slm, const StemLineList& ybm,
                              const StemLineList& xbm, const std::string& path);
// The standard stem of a channel list: unchanged when it equals a channel's
// pixel, else the pixel of the nearest channel (the first of equally near
// ones); unchanged without channels.
std::int32_t snap_to_channel_pixel(std::int32_t value, const StemLineList& channels);
std::string stem_statistics_text(const StemLineList& x, const StemLineList& y, std::int32_t stdvw,
                                 std::int32_t stdhw);
// The path of the statistics file made of `path`.
std::string statistics_file_path(const std::string& path);
int write_stem_statistics_file(const StemValueList& x_all, const StemValueList& y_all, const StemParams& p,
                               const std::string& path, std::int32_t stdvw, std::int32_t stdhw);

}  // namespace orl::cmdsys
