// The Batch menu of the font administration window: the outline commands
// of batch_commands.h and the Metrics command of metrics_command.h run on
// the window's font and the numbers of its selected cells (every character
// when none is selected), with their parameter dialogs reached through
// BatchDialogs (replaceable for tests; the program sets the real dialogs).
// A dialog answer other than IDOK ends the command with nothing changed; a
// dialog that is not set counts as cancelled.
//
// The dialogs open with the values remembered for the run (BatchMemory())
// or kept by the document (the contouring parameters, which the command
// does not write back). After Merge Composites and Metrics the font is
// reopened and the font window's cells rebuilt; after the Mirrors the
// window is repainted.
#pragma once

#include <functional>
#include <vector>

#include "editor/app/batch_commands.h"
#include "editor/app/metrics_command.h"

class CWnd;
class FontAdminFrm;

namespace glimret {

// Command ids of the Batch menu.
constexpr UINT kCmdBatchScale = 32822, kCmdBatchContouring = 32802, kCmdBatchHiddenLine = 32801,
               kCmdBatchItalic = 32823, kCmdBatchRotate = 32824, kCmdBatchMirrorX = 32818,
               kCmdBatchMirrorY = 32814, kCmdBatchMergeComposites = 520, kCmdBatchEpsOutput = 32864,
               kCmdBatchMetrics = 32798;

struct BatchDialogs {
  std::function<int(ScaleParams*)> scale;              // dialog 120
  std::function<int(ContouringParams*)> contouring;    // dialog 186
  std::function<int(int* choice)> hiddenLine;          // dialog 172, HiddenLineChoice
  std::function<int(float* angle)> italic;             // dialog 195
  std::function<int(float* angle)> rotate;             // dialog 301
  std::function<int(CWnd* parent, MergeParams*)> merge;  // dialog 520, parent the window
  std::function<int(EpsParams*)> eps;                  // dialog 521
  std::function<int(CWnd* parent, MetricsOptions*)> metrics;
};
BatchDialogs& BatchQuestions();

// The selected cells' numbers in cell order (cells without a number left out).
std::vector<int> SelectedNumbers(const FontAdminFrm* w);
// Runs one command of the menu on the window.
void RunBatchMenu(FontAdminFrm* w, UINT id);

}  // namespace glimret
