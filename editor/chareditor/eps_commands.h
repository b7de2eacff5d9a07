// EPS import and export of the edited character through the suite's two
// converters, loaded by name for each use (never linked): "Uldren.DLL"
// (Uldren_EPSBE, EPS outline -> character) and "Rakvin.DLL" (Rakvin_Convert,
// character -> EPS file). The editor's commands call these after their
// file dialogs; the messages go through the suite's message boxes.
//
// Import: a missing library does nothing (no message); a missing entry
// shows "No Function"; a file the converter cannot read, or one that holds
// no path it reads (text kept as fonts, images), is said and changes
// nothing; otherwise the converted contours are merged into the working
// character as one undo step, with "Data has reach to the limited" first
// when the converter cut the outline at its limit.
// Export: a missing library shows "EPS Export DLL not available!", a
// missing entry "Error during conversion into EPS !", and a character of
// more than 30000 points (the converter's work arrays) is refused with a
// message; nothing is written in these cases. The converter writes the EPS
// through the safe writer, so a failed write leaves no file behind.
#pragma once

#include <functional>
#include <string>

#include "fontfiles/zkchardata.h"
#include "outside/contourcheck/records.h"
#include "outside/rakvin/rakvin.h"

namespace chared {

constexpr int kEpsMaxPoints = 30000;

enum class EpsImportResult { kNoLibrary, kNoFunction, kImported, kImportedCut, kUnreadable, kNoOutline };

// The messages of an import that brings nothing.
inline constexpr const char* kEpsUnreadable = "The EPS file could not be read.";
inline constexpr const char* kEpsNoOutline =
    "The EPS file holds no outline that can be imported: only paths (moveto, lineto, curveto, closepath and "
    "their short forms) are read, not text kept as fonts or images.";
enum class EpsExportResult { kNoLibrary, kNoFunction, kTooManyPoints, kConverted };

// The dialog 521 values as the converter takes them (all floats).
EpsExportOptions MakeEpsExportOptions(float widthMm, float heightMm, unsigned dpi, int sizeMode, bool tiff,
                                      bool packBits, bool transparent);

// `documentBody`: word 60 of the document's header (the body size the
// converter maps the EPS bounding box to). `pushUndo` runs once before the
// merge. `library` names the converter (tests give others).
EpsImportResult ImportEpsFile(const std::string& epsPath, ZKCharData& work, int documentBody,
                              const std::function<void()>& pushUndo, const std::string& library = "Uldren.DLL");

struct EpsExportSource {
  const ZKCharData* work = nullptr;
  int documentBody = 1000;  // header word 60
  int depth = 0;            // header word 62 (0: a fifth of the body)
  // With "Transparent" the exported points are those of a copy improved by
  // the contour sequence and sense of rotation checks with these tolerances
  // (the document's six point-improvement tolerances).
  BECheckTolerances tolerances{15.0f, 15.0f, 15.0f, 15.0f, 5.0f, 3.0f};
  std::string rasterTab, rasterColorTab;
};

EpsExportResult ExportEpsFile(const EpsExportSource& src, const EpsExportOptions& options, const std::string& epsPath,
                              const std::string& library = "Rakvin.DLL");

}  // namespace chared
