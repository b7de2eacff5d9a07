// Kerning pairs of a metrics file, AFM or TFM (the system's own
// keyword-per-line text metrics written by the font import), mapped
// through a character layout table to the values of one of its columns.
// Both generators read their kerning through it.
//
//   std::vector<int32_t> l(n), r(n), v(n);
//   int32_t count, units; int status;
//   afmtfmgetkern("t1.cha", "PSNum", 1, "font.afm", l.data(), r.data(), v.data(), n,
//                 count, units, status);
//
// Kerning line (both kinds): "KPX left right value", words separated by
// blanks, tabs, CR or LF; other lines are skipped. Lines and names may be
// of any length.
//
// Messages go to the standard error output; the two column errors and the
// line "status %d \n" (the reader's last result) to the standard output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// kind 1 AFM (units 1000), 2 TFM (units from tfm_units, 0 meaning 2048).
// Each pair whose two names are found in the layout's PSName column is
// stored as (left column value, right column value, kerning value rounded
// to the nearest integer, halves away from zero) while
// count < capacity; later pairs are dropped. A kerning value outside the
// 16-bit range is left out with a message on the standard error output.
// status: 0 success; 3 metric file missing; 4 no metric path, no read
// permission, cannot open, layout file not readable, or a bad KPX line
// (the pairs before it are kept); 6 no layout path; 10 a layout column
// (PSName or `column`) missing. count holds the pairs stored in every case.
void afmtfmgetkern(const char* layout_path, const char* column, int kind, const char* metric_path,
                   int32_t* left, int32_t* right, int32_t* value, int32_t capacity,
                   int32_t& count, int32_t& units, int& status);

struct ChaTable;

// The number in column `col_key` of the first layout row whose column
// `name_key` (a text column such as PSName) equals `name`: 16-bit columns
// (PSNum, QDNum, ANNum) read as 16-bit, INDEX gives the row. False when no
// row has a present value or the column holds texts.
bool cha_number_of_name(const ChaTable& t, int name_key, int col_key, const std::string& name, int32_t& out);

// Reads lines until a "KPX" line: 0 a pair (names and value set), 1 end of
// file, 2 a word missing, 3 the value is not a decimal number. A fraction
// is allowed ("-18.5", as in lmodern's AFM files) and kept.
int read_kpx_line(std::FILE* f, std::string& left, std::string& right, double& value);

// Units of a TFM file, read from the current position: "Comment UnitsPerEm
// n" (n > 0) when the file has it (the import writes the header in font
// units and says so), else from the first "CapHeight c" line:
// u = nint(1.5 c) snapped to 256, 512, ... 8192 (u below 384 → 256, below
// 768 → 512, ... below 12288 → 8192), u itself from 12288 on. 0 when
// neither line gives a usable number.
int32_t tfm_units(std::FILE* f);
