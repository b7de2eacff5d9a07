// Printing of a font window (CGlimretView's print steps, defined in
// print_proof.cpp): every character of the font, or the proof list, which
// may take characters from further BE fonts, the proof fonts.
//
// Krastel_PrintPos_mfm places the characters on pages (x from the left and
// y from the lower page edge in 1/10000 mm; y is turned into a distance from
// the upper edge at once). Each page gets a frame 20 mm from the left and
// 10 mm from the other edges, the font's path above, date, page number and
// paper size below, two rows of boxes with the print settings inside its
// bottom, and every placed character at trunc(character size) millimetres an
// em, with the marks, squares, boxes, side bearings and numbers the settings
// ask for. A character of a proof font with another em is scaled to the
// document's.
//
// Proof fonts open read-only (flag 4, never created) on a free unit of the
// unit pool; a path that names an open font document borrows its record
// and header; a path that cannot be opened is left out with a message, and
// its placements print nothing, as do placements naming a character the
// font lacks. A body size below 1 counts as 1000.
//
// The Printing Option command runs the dialog of runtime class
// s_pszPrintOptionsClass ("CPrintOptionsDlg") when one is registered and it
// implements glimret::PrintOptionsExchange.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/lists.h"

class CDC;
class CDialog;

namespace glimret {

// Every value the Printing Options dialog shows for a font window.
struct PrintOptionValues {
  float charSize = 30.0f;      // 1002, SeveralCharSize
  float charSpacing = 0.0f;    // 1090
  float lineSpacing = 3.0f;    // 1091
  int filled = 0;              // 1085
  int marks = 0;               // 1086
  int boundingBox = 0;         // 1087
  int emSquare = 0;            // 1088
  int lsbRsb = 1;              // 1126
  int vertical = 0;            // 1092
  int secondSquare = 0;        // 1093
  float secondPercent = 90.0f; // 1094
  int displayNumbers = 0;      // 1064
  int hex = 0;                 // 1105
  float textHeight = 0.0f;     // 1106
  int printRange = 0;          // 1102 / 1073: the proof flag
  // The proof text settings (no profile keys).
  int lineMode = 1;
  CString proofText;
  int textMode = 0;
  int textSource = 1;
  CString* textFile = nullptr;     // the application's, or one the dialog made
  CStringArray* proofFonts = nullptr;
  std::vector<int> numbers;        // the character list (-1: line break)
};

// Implemented by the Printing Options dialog: it takes the values before
// DoModal and gives them back after IDOK.
class PrintOptionsExchange {
 public:
  virtual ~PrintOptionsExchange();
  virtual void PutPrintOptions(const PrintOptionValues& values) = 0;
  virtual void TakePrintOptions(PrintOptionValues& values) = 0;
};

// The proof state the font windows print with: the application's members
// when the application is a CGlimretApp, else process-wide ones.
struct ProofState {
  int& printRange;          // the proof flag
  int& lineMode;
  CObject*& fonts;          // a CStringArray of font paths, or null
  int*& numbers;            // count, then the character numbers (new[]), or null
  CString*& textFile;
  CString& text;
  int& textMode;
  int& textSource;
};
ProofState Proof();
// Replaces the proof character list (count, then the numbers).
void SetProofNumbers(const std::vector<int>& numbers);
// Replaces the proof font list (the old one freed).
void SetProofFonts(const std::vector<std::string>& paths);

// Width and height in millimetres of the paper codes 1 to 41 (their
// published sizes; inch sizes times 25.4), swapped unless `portrait` is 1.
// FALSE (0 × 0) for any other code.
int PaperSizeMm(int portrait, int code, float* width, float* height);

// A printer context's page: its resolution (HORZRES, VERTRES) and size in
// millimetres (HORZSIZE, VERTSIZE), and device pixels a millimetre; valid
// when all four are positive.
struct PrintPageMeasures {
  int hr = 0, vr = 0, hs = 0, vs = 0;
  float px = 1, py = 1;
  bool valid = false;
};
PrintPageMeasures MeasurePrintPage(CDC* dc);

// The em a header gives: word 60, or 1000 when it is below 1.
int SafeBodySize(const std::uint16_t* header);

}  // namespace glimret
