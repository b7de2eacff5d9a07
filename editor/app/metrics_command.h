// The Metrics command of the font administration (32798): side bearings of
// the chosen characters changed by a rule, imported from a metrics file or
// another BE font, or exported to a TXT or AFM file.
//
//   glimret::MetricsOptions o;          // what the Metrics dialog gave
//   o.mode = glimret::kMetricsAfm;
//   o.importPath = "/fonts/lmr10.afm";
//   o.layoutPath = "/layouts/lmr10.cha";
//   glimret::RunMetricsCommand(doc, selectedNumbers, o);
//
// The characters are the selected numbers in their order when any is
// given, else every entry of the font's record index; numbers the font does
// not hold (and -1, a cell without a number) are passed over. Each changed
// character is written straight back into the font with total width = LSB +
// width + RSB (the outline's width kept), left line = XMin - LSB, right line
// = XMax + RSB. Side bearings are kept in the 16-bit range.
//
// Messages (MB_OK): "Cha File has error" (a metrics file that cannot be
// read), "wrong by open file" (another BE font that cannot be opened; it is
// opened read-only, so nothing is ever made at a wrong path), "BrennoNum is
// not in the cha file", "PSName is not in the cha file", "ANSNum is not in
// the cha file" (AFM export), and "The file ... cannot be written." when an
// export file cannot be made. After a message the command ends; characters
// already written stay written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/plindo/plindo.h"

class CGlimretDoc;
class CWnd;

namespace glimret {

// The mode radio group of the Metrics dialog.
enum MetricsMode {
  kMetricsSetAbsolute = 0,
  kMetricsSetRelative = 1,
  kMetricsScale = 2,
  kMetricsSymmetrical = 3,
  kMetricsProportional = 4,
  kMetricsShift = 5,
  kMetricsAfm = 6,          // a file chosen with Browse: AFM, PAR, or a BE font by its extension
  kMetricsTxt = 7,          // a text file of PAR lines (the TXT export)
  kMetricsOtherFont = 8,    // another BE font
  kMetricsExport = 9        // "Metrics File": TXT or AFM export
};

struct MetricsOptions {
  int mode = kMetricsSetAbsolute;
  bool lsb = true, rsb = true;         // the "LSB" and "RSB" boxes
  float lsbValue = 0, rsbValue = 0;    // "Change Sidebearings"
  float width = 0;                     // "Change Width"
  float shiftX = 0, shiftY = 0;        // "Shift": horizontal, vertical
  std::string layoutPath;              // the layout (CHA) file
  std::string importPath;              // the file chosen with Browse
  std::string exportPath;              // mode 9; empty: the file-save dialog asks
  std::string notice;                  // AFM notice text; empty: the profile's (or the default)
  std::int64_t time = 0;               // AFM creation time; 0: now
};

// The font the command works on: its open record, 72-word header and
// record index (6-byte entries), as the document keeps them.
struct MetricsFont {
  BrennoFileAccessParam* rec;
  std::uint16_t* header;
  HGLOBAL index;
  int count;
};

// Results: 0 done (or nothing to do), 1 ended with a message, 2 cancelled.
int RunMetricsCommand(MetricsFont font, const std::vector<int>& selected, const MetricsOptions& o,
                      CWnd* parent = nullptr);
int RunMetricsCommand(CGlimretDoc* doc, const std::vector<int>& selected, const MetricsOptions& o,
                      CWnd* parent = nullptr);

// The side-bearing rule of modes 0 to 5 on one character's values (font
// units); shift mode's vertical move is the caller's. Exposed for tests.
void ApplyMetricsRule(const MetricsOptions& o, std::int32_t total, std::int32_t width, std::int32_t& lsb,
                      std::int32_t& rsb);

}  // namespace glimret
