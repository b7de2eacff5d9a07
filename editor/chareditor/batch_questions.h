// The Batch menu's parameter dialogs: glimret::BatchQuestions() answered by
// the real dialogs (Scale 120, Contouring 186, Hidden Lines 172, Italic 195,
// Rotation 301, Merge Composites 520, ZKtoEPS 521 and Metrics 176).
//
// Each answer presets the dialog from the parameters, runs it modally and,
// on IDOK only, copies the dialog's values back; the modal result is
// returned. Called once at start-up by InstallEditorHostWithBars (the
// outline dialogs live here, the Batch menu below in editor/app).
#pragma once

namespace chared {

void InstallBatchQuestions();

}  // namespace chared
