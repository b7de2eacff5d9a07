// The texts that show the contour checker's options: the "Selected Options"
// box of the dialog and the option lines at the head of every batch, and
// the string table of the checker (headings, per-file lines, notes).
//
// Numbers are printed with "%.2f". The options text lists the groups in the
// order contour switches, stem and serif, tolerances, lines ended by "\r\n"
// and the tolerance line without an end; the batch lines hold the groups in
// the order tolerances, stem and serif, contour switches, one line each.
#pragma once

#include <string>
#include <vector>

#include "checker/drivers/check_options.h"

namespace orlisk {

// String ids of the checker's texts (registered with the program's string
// table when this library is loaded).
enum CheckerStringId : unsigned {
  IDS_BE_TOLERANCES = 116,     // "* BE tolerance values [metrics in em-square units]:"
  IDS_ABOUT_ORLISK = 138,      // "&About TVX Orlisk ..."
  IDS_BE_STEMS = 139,          // "* BE stem and serif parameters [...]:"
  IDS_BE_CONTOURS = 140,       // "* BE contour parameters:"
  IDS_ZK_STEMS = 142,
  IDS_ZK_CONTOURS = 143,
  IDS_ZK_TOLERANCES = 144,
  IDS_NOTE_GUIDELINES = 194,   // header guide lines stand in for missing H, x, p
  IDS_EM_UNKNOWN = 195,        // "unknown"
  IDS_EM_VARIOUS = 196,        // "various"
  IDS_FILE_CORRECTING = 199,   // "+ checking font file \"%1\"\n  and writing corrections to \"%2\""
  IDS_FILE_CHECKING = 200,     // "+ checking font file \"%1\" without correcting"
  IDS_FILE_FINISHED = 201,     // "- checking/correcting of font file \"%1\" has been finished"
  IDS_EM_SQUARE = 202,         // "* em-square is %d, metrics data refer to this value"
};

// The text of one of the ids above (from the string table).
std::string CheckerString(unsigned id);

// The "Selected Options" text of the chosen format.
std::string OptionsText(CheckFormat f, const BEOptionSet& be, const ZKOptionSet& zk);

// The option lines that follow the base's batch-start lines.
std::vector<std::string> BatchOptionLines(CheckFormat f, const BEOptionSet& be, const ZKOptionSet& zk);

// printf-style formatting into a std::string.
std::string FormatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orlisk
