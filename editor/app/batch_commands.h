// The outline commands of the font administration's Batch menu, as
// functions of the font and the selected character numbers: Scale (32822),
// Contouring (32802), Hidden Line (32801), Italic (32823), Rotate (32824),
// the two Mirrors (32818, 32814) and Merge Composites (520). The parameter
// dialogs are the character editor's; their values come in as structs.
//
//   glimret::MetricsFont f{&doc->m_fileParam, doc->m_fontHeader, doc->m_hRecordIndex, doc->m_nCharacters};
//   glimret::RunItalic(f, selected, 12.5f);     // BatchMemory().italicAngle == 12
//   glimret::RunMirror(f, {}, true);            // every character, left <-> right
//
// The character loop: the selected numbers the font holds, in their order,
// else every index entry; each is read, changed and written straight back
// (no undo). The values the dialogs open with next time are kept in
// BatchMemory() for the run of the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/app/metrics_command.h"

class ZKCharData;
struct EpsExportOptions;  // outside/rakvin/rakvin.h

namespace glimret {

// Values remembered for the run of the program.
struct BatchRemembered {
  float scaleX = 100, scaleY = 100;
  int scaleOrigin = 1;   // 1 centre of the character or selection, 2 (0, 0), 3 centre of the em square
  int italicAngle = 0;   // the last entered angles, truncated
  int rotationAngle = 0;
};
BatchRemembered& BatchMemory();

// The characters of the loop (see above).
std::vector<int> BatchWorkList(const MetricsFont& font, const std::vector<int>& selected);
// Runs `op` on every character of the loop and writes each back; the
// number of characters written.
int ForEachBatchChar(const MetricsFont& font, const std::vector<int>& selected,
                     const std::function<void(ZKCharData&)>& op);

struct ScaleParams {
  float x = 100, y = 100;         // per cent
  int origin = 1;                 // as BatchRemembered::scaleOrigin
  bool scaleSidebearings = false;
};
// The centre a character is scaled about.
void ScaleCentre(ZKCharData& ch, int origin, int em, int& cx, int& cy);
int RunScale(const MetricsFont& font, const std::vector<int>& selected, const ScaleParams& p);

struct ContouringParams {
  float x[6] = {}, y[6] = {};     // distances of contours 1 to 6
  float fx = 1, fy = 1;
  bool cutCorners = false, withOriginal = false, removeOverlaps = false, keepBaseLine = false;
};
// The 20-float block (slot 16 the em, slot 17 the base-line switch) and the
// mode: 1 or 2 (cut corners) plus 10 (overlaps removed) or 30.
void ContouringBlock(const ContouringParams& p, int em, float block[20]);
int ContouringMode(const ContouringParams& p);
// The document's 18 contouring floats (x 1..6, y 1..6, fx, fy, Cut
// Corners, With Original Contour, Remove Overlaps, Keep Base Line) as the
// dialog opens with them.
ContouringParams ContouringFromDocument(const float values[18]);
int RunContouring(const MetricsFont& font, const std::vector<int>& selected, const ContouringParams& p);

// Hidden Line: the dialog's choice.
enum HiddenLineChoice { kHiddenUnion = 0, kHiddenIntersection = 1, kHiddenFirstMinusSecond = 2, kHiddenSecondMinusFirst = 3 };
int HiddenLineMode(int choice);
int RunHiddenLine(const MetricsFont& font, const std::vector<int>& selected, int choice, void* document);

int RunItalic(const MetricsFont& font, const std::vector<int>& selected, float angle);
int RunRotate(const MetricsFont& font, const std::vector<int>& selected, float angle);
// Left <-> right when `leftRight`, else top <-> bottom.
int RunMirror(const MetricsFont& font, const std::vector<int>& selected, bool leftRight);

// ---------------------------------------------------------------- composites

// One composite: the components merged into the base in order, written
// under the composite's number.
struct CompositeLine {
  int composite = -1, base = -1;
  std::vector<int> components;
  std::string source;  // the line as read, for the skipped list
};
struct CompositeInput {
  std::vector<CompositeLine> lines;
  std::vector<std::string> skipped;  // lines with a field that is not a character number
};
// A composite file: lines "composite;base;component[;component...]"; empty
// lines and lines beginning with "/" are passed over; a line with fewer
// than three fields or a field that is not a number 0..65534 is skipped.
CompositeInput ParseCompositeFile(const std::string& text);
// The dialog's lists: bases and composites separated by ",", taken in
// pairs while both hold text, each with the one accent.
CompositeInput ParseCompositeLists(const std::string& bases, const std::string& composites, int accent);

struct MergeParams {
  float x = 0, y = 0, yOffset = 0;
  bool keepWidth = false;
  int adjustment = 0;   // the radio index; merge mode = index + 1
  int accent = 701;
  bool fromFile = false;
  std::string filePath, bases, composites;
};
// The answer to "Do you really want to overwrite the character %d ?".
enum OverwriteAnswer { kOverwriteYes, kOverwriteAlways, kOverwriteNo, kOverwriteNever, kOverwriteCancel };
using OverwriteQuestion = std::function<OverwriteAnswer(int number)>;
// Builds and writes the composites; lines naming characters the font
// lacks, or with fields that are not numbers, are skipped and listed in one
// message at the end. A file that cannot be read gives a message. The font
// is reopened afterwards (font.index and font.count follow). The number of
// composites written; -1 when cancelled. Without a question the default asks
// with a Yes/No/Cancel message box.
int RunMergeComposites(MetricsFont& font, const MergeParams& p, OverwriteQuestion ask = {});

// ---------------------------------------------------------------- EPS Output

// The EPS Output dialog. selection: radio index of Single, All, Group.
struct EpsParams {
  int sizeChoice = 0, compression = 0;  // 0 "like ZK-Signet" / 1 "Numerical Input"; 0 none / 1 PackBits
  float height = 200.0f, width = 300.0f;  // millimetres
  int tiff = 0;
  float resolution = 300.0f;
  int from = 101, allowOverwrite = 0, single = 0, selection = 1, oneFile = 0, to = 101, transparent = 0;
};
using ZkToEpsFn = void (*)(const char*, int, int, int, int, int, const char*, const EpsExportOptions*, void*,
                           void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                           void*, int, int*);
// The converter's call: both paths copied, the ten work arrays made and
// freed around it; the converter's status.
int ExportFontToEps(ZkToEpsFn convert, const std::string& fontPath, const std::string& basePath,
                    const EpsExportOptions& o, int selection, int oneFile, int from, int to, int overwrite,
                    void* blocks[5]);
// EPS files of the font's characters through the converter library
// (loaded by name): "<font path without its last three characters><number>.eps"
// each, or one file for all. The single character number is not passed.
// A library that cannot be loaded gives a message and -1; otherwise the
// converter's status (not reported to the user).
int RunEpsOutput(const MetricsFont& font, const std::string& fontPath, const EpsParams& p);

}  // namespace glimret

