// The Batch menu of the font administration window: one outline operation
// applied to many characters, each written straight back into the font
// file (there is no undo).
//
// Scale, Contouring, Hidden Line, Italic, Rotate and the two Mirrors work on
// the characters of the selected cells in cell order, or on every character
// of the record index in index order when no cell is selected; cells
// without a number and numbers the font lacks are passed over. Merge
// Composites builds characters from a base and components named in its
// dialog or in a composite file; EPS Output hands the font file to the EPS
// converter library (loaded by name when the command runs).
//
// The parameter dialogs are reached through BatchQuestions, replaceable for
// tests and set by the program to the real dialogs. An answer other than
// IDOK ends the command with nothing changed. The overwrite confirmation of
// Merge Composites is glimret::Questions().confirm.
//
// Composite input is outside data: a field that is not a decimal number in
// 1..65535, a line with too few fields, or a base, component or accent the
// font lacks skips that composite; the skipped ones are listed in one
// message at the end ("/" lines and empty lines are comments, not faults).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/wnd.h"

class FontAdminFrm;
class CGlimretDoc;

namespace glimret::batch {

// Command ids of the Batch menu.
constexpr UINT kCmdScale = 32822, kCmdContouring = 32802, kCmdHiddenLine = 32801, kCmdItalic = 32823,
               kCmdRotate = 32824, kCmdMirrorX = 32818, kCmdMirrorY = 32814, kCmdMergeComposites = 520,
               kCmdEpsOutput = 32864;

// The Scale dialog: factors in per cent, origin as the radio index (0
// centre of the character or of its selected contours, 1 coordinate
// origin, 2 centre of the em square).
struct ScaleParams {
  float x = 100.0f, y = 100.0f;
  int origin = 0;
  int scaleSidebearings = 0;
};

// The Contouring dialog, filled from the document's words 0..17.
struct ContouringParams {
  float xDistance[6] = {}, yDistance[6] = {};
  float fx = 1.0f, fy = 1.0f;
  int cutCorners = 0, withOriginal = 0, removeOverlaps = 0, keepBaseLine = 1;
};

// The Merge Composites dialog. adjust: radio index of LSB / LSB, RSB / RSB,
// LSB / RSB, RSB / LSB, Center Width, Center Total Width, Numeric.
struct CompositeParams {
  float x = 0.0f, y = 0.0f;
  int keepWidth = 0;
  int adjust = 0;
  float yOffset = 0.0f;
  int accent = 701;
  std::string filePath, baseList, compositeList;
  int fromFile = 0;
};

// The EPS Output dialog. selection: radio index of Single, All, Group.
struct EpsParams {
  int sizeChoice = 0, compression = 0;
  float height = 200.0f, width = 300.0f;
  int tiff = 0;
  float resolution = 300.0f;
  int from = 101, allowOverwrite = 0, single = 0, selection = 1, oneFile = 0, to = 101, transparent = 0;
};

// Each returns IDOK (the values in its argument changed to what was
// entered) or IDCANCEL. Hidden Line's value is the radio index of Union,
// Intersection, "1 - 2", "2 - 1". Defaults: IDCANCEL (no dialog set).
struct BatchQuestions {
  std::function<int(ScaleParams*)> scale;
  std::function<int(ContouringParams*)> contouring;
  std::function<int(int* choice)> hiddenLine;
  std::function<int(float* angle)> italic;
  std::function<int(float* angle)> rotate;
  std::function<int(CWnd* parent, CompositeParams*)> composites;
  std::function<int(EpsParams*)> eps;
};
BatchQuestions& Questions();

// The values remembered for the rest of the program's run (angles as their
// entered value truncated).
struct Remembered {
  float scaleX = 100.0f, scaleY = 100.0f;
  int scaleOrigin = 1;  // 1..3
  int italicAngle = 0, rotationAngle = 0;
};
Remembered& Memory();

// The characters the loop commands work on, in loop order.
std::vector<int> LoopCharacters(FontAdminFrm* w);

// The dialog's contouring values from the document's words.
ContouringParams ContouringFromDocument(const CGlimretDoc* doc);
// The 20-float parameter block and the operation mode (11, 12, 31, 32).
void FillContouringBlock(const ContouringParams& p, int em, float block[20]);
int ContouringMode(const ContouringParams& p);
// Hidden Line's mode of a radio index (Union 3, Intersection 0, 1, 2); -1
// for an index out of range.
int HiddenLineMode(int choice);

// One composite of the input: its number, the base and the components in
// merge order; `where` names its line of the file ("line 3") or its pair
// of the lists ("pair 2") for the message.
struct Composite {
  std::string where;
  int number = 0, base = 0;
  std::vector<int> components;
};
struct CompositeInput {
  std::vector<Composite> composites;
  std::vector<std::string> skipped;  // "line 3: 197;A;776 (A is not a number)"
};
// The composite file's text: "composite;base;component[;component...]".
CompositeInput ParseCompositeFile(const std::string& text);
// The dialog's lists: bases and composites separated by ",", paired in
// order while both hold text, each with the one accent.
CompositeInput ParseCompositeLists(const std::string& bases, const std::string& composites, int accent);

// The commands (the administration window's Batch menu).
void RunCommand(FontAdminFrm* w, UINT id);

}  // namespace glimret::batch
