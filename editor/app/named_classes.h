// The window classes the program creates by their run-time class names:
// the font window's FontAdminFrm, MetricsFrmWnd, CMetricsTableDlg and
// CPrintOptionsDlg, and the metrics frame's rows MetricsInputWnd,
// MetricsWnd and MetricsInfoWnd. A class that no code names is left out of
// the program by the linker, and its window then silently does not open:
// the list names each class's record, so that every program linking the
// application (which asks for the list at start-up) carries them all.
#pragma once

#include <cstdio>
#include <vector>

#include "platform/core/cobject.h"

namespace glimret {

struct NamedClass {
  const char* name;          // the name the program looks up (its current value)
  const CRuntimeClass* cls;  // the class that name must find
};

const std::vector<NamedClass>& ClassesCreatedByName();

// Looks each name up as the program does and creates an object of it;
// writes one line a class ("<name> created" or "<name> missing") to `out`
// and answers true when every class was found and created.
bool CreateEveryNamedClass(std::FILE* out);

}  // namespace glimret
