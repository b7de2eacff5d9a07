/*
 * Moves outlines between EPS files and a character through converter functions looked up by name
 * at run time. Import lets the converter fill a scratch character and merges it into the caller's
 * only once the status and the point count are accepted. Export never changes its source: it picks
 * the character or an improved copy, flattens points, contours and header into plain arrays, and
 * hands those to the converter. Each refusal shows its message, if it has one, and returns its own
 * result code.
 */
#include "editor/chareditor/eps_commands.h"

#include <cstring>
#include <vector>

#include "outside/jastro/jastro.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/plindo/plindo.h"
#include "platform/core/msgbox.h"
#include "platform/core/winmem.h"
#include "platform/gui/dynlib.h"

namespace chared {

namespace {

using UldrenFn = int (*)(const char*, ZKCharData*);
using RakvinFn = void (*)(float*, float*, std::int16_t*, void*, void*, void*, void*, void*, void*, void*, void*,
                          void*, void*, EpsExportOptions*, void*, void*, const char*, const char*, const char*, int);

// Copies n kinds, x and y of a character into the first three work arrays.
bool CopyPoints(const ZKCharData& ch, std::int16_t* kinds, float* x, float* y) {
  const unsigned n = ch.PointCount();
  // No points is a success, decided before the handles are locked, so an empty character needs no
  // blocks.
  if (n == 0) return true;
  auto* k = static_cast<const std::int16_t*>(GlobalLock(ch.m_hKind));
  auto* px = static_cast<const float*>(GlobalLock(ch.m_hX));
  auto* py = static_cast<const float*>(GlobalLock(ch.m_hY));
  // The point count alone is not enough: each block must really hold n entries. For n = 100 that
  // is 200 bytes of kinds and 400 bytes for each coordinate.
  const bool ok = k && px && py && GlobalSize(ch.m_hKind) >= n * 2 && GlobalSize(ch.m_hX) >= n * 4 &&
                  GlobalSize(ch.m_hY) >= n * 4;
  if (ok) {
    std::memcpy(kinds, k, n * 2);
    std::memcpy(x, px, n * 4);
    std::memcpy(y, py, n * 4);
  }
  // Each block is unlocked only if its own lock succeeded, so a partial failure leaves no lock
  // behind.
  if (k) GlobalUnlock(ch.m_hKind);
  if (px) GlobalUnlock(ch.m_hX);
  if (py) GlobalUnlock(ch.m_hY);
  return ok;
}

}  // namespace

EpsExportOptions MakeEpsExportOptions(float widthMm, float heightMm, unsigned dpi, int sizeMode, bool tiff,
                                      bool packBits, bool transparent) {
  // Switches travel as 1.0 or 0.0, and only a sizeMode of exactly 1 sets its flag.
  return EpsExportOptions{widthMm, heightMm, static_cast<float>(dpi), sizeMode == 1 ? 1.0f : 0.0f,
                          tiff ? 1.0f : 0.0f, packBits ? 1.0f : 0.0f, transparent ? 1.0f : 0.0f};
}

EpsImportResult ImportEpsFile(const std::string& epsPath, ZKCharData& work, int documentBody,
                              const std::function<void()>& pushUndo, const std::string& library) {
  orl::gui::SuiteLibrary lib(library);
  if (!lib.loaded()) return EpsImportResult::kNoLibrary;
  // The cast is unchecked: a lookup by name carries no types, so UldrenFn must match the exported
  // function.
  auto convert = reinterpret_cast<UldrenFn>(lib.resolve("Uldren_EPSBE"));
  if (convert == nullptr) {
    MessageBox("No Function", nullptr, MB_OK);
    return EpsImportResult::kNoFunction;
  }
  ZKCharData scratch;
  // The body size reaches the converter through this header word, so it is set before the call;
  // the cast keeps its low 16 bits.
  scratch.m_header[ZKCharData::kXMax] = static_cast<std::uint16_t>(documentBody);
  const int status = convert(epsPath.c_str(), &scratch);
  // 2: the file could not be read at all; 0 or 1 without a point: it holds
  // nothing the converter reads as an outline (text kept as fonts, images).
  // Either is said, and the character stays as it was.
  if (status == 2) {
    MessageBox(kEpsUnreadable, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return EpsImportResult::kUnreadable;
  }
  if (scratch.PointCount() == 0) {
    MessageBox(kEpsNoOutline, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return EpsImportResult::kNoOutline;
  }
  // Status 2 has returned above, so a nonzero value here means a cut outline, whose points are
  // still merged.
  const int cut = status;
  if (cut != 0) MessageBox("Data has reach to the limited", nullptr, MB_OK);
  // The undo step is taken while work still holds its old outline; an empty function is skipped.
  if (pushUndo) pushUndo();
  Molvar_MergeChar(&work, &scratch, 0.0f, 0.0f, 0.0f, 1, 1);
  return cut != 0 ? EpsImportResult::kImportedCut : EpsImportResult::kImported;
}

EpsExportResult ExportEpsFile(const EpsExportSource& src, const EpsExportOptions& options, const std::string& epsPath,
                              const std::string& library) {
  orl::gui::SuiteLibrary lib(library);
  if (!lib.loaded()) {
    MessageBox("EPS Export DLL not available!", nullptr, MB_OK);
    return EpsExportResult::kNoLibrary;
  }
  auto convert = reinterpret_cast<RakvinFn>(lib.resolve("Rakvin_Convert"));
  if (convert == nullptr) {
    MessageBox("Error during conversion into EPS !", nullptr, MB_OK);
    return EpsExportResult::kNoFunction;
  }
  const ZKCharData& work = *src.work;
  // "Transparent": the points of an improved copy; the character itself
  // stays as it is.
  ZKCharData improved;
  // Everything below reads through source. The copy is declared outside the block so that the
  // pointer stays valid after it.
  const ZKCharData* source = &work;
  if (options.transparent != 0.0f) {
    improved = work;
    BECheckOptions opt;
    // Cleared first, so that options not set below are zero.
    std::memset(&opt, 0, sizeof opt);
    opt.CheckContourSequence = 1;
    opt.CheckSenseOfRotation = 1;
    // Neither these arrays nor count is read after the call; the export uses only the points of
    // the improved copy.
    std::vector<float> mx(1000), my(1000);
    std::vector<std::int32_t> mc(1000);
    std::int32_t count = 0;
    Jastro_ImproveBEPoints1(&improved, &src.tolerances, &opt, mx.data(), my.data(), mc.data(), &count, 1, nullptr);
    source = &improved;
  }
  // Tested on the character really exported, after any improvement, and ahead of CopyPoints, which
  // does not check the size of its target arrays. Exactly 30000 points still pass.
  if (source->PointCount() > static_cast<unsigned>(kEpsMaxPoints)) {
    MessageBox("The character has more than 30000 points and cannot be exported to EPS.", nullptr, MB_OK);
    return EpsExportResult::kTooManyPoints;
  }
  // 13 work arrays of 30000 entries: kinds, x, y and ten the converter may use.
  std::vector<std::int16_t> kinds(kEpsMaxPoints);
  std::vector<float> x(kEpsMaxPoints), y(kEpsMaxPoints);
  std::vector<std::vector<std::int32_t>> extra(10, std::vector<std::int32_t>(kEpsMaxPoints));
  if (!CopyPoints(*source, kinds.data(), x.data(), y.data())) {
    MessageBox("Error during conversion into EPS !", nullptr, MB_OK);
    return EpsExportResult::kNoFunction;
  }
  // Twelve bytes a contour and 4 more, so 3 contours take 40. A negative count is taken as 0,
  // since converting it to size_t would ask for a huge block.
  std::vector<std::uint8_t> contours(static_cast<std::size_t>(source->m_nContours > 0 ? source->m_nContours : 0) * 12 + 4);
  Plindo_CopyContourHeader(source, contours.data());
  std::uint8_t head[kCharHeaderBlockBytes] = {};
  Plindo_CopyCharHeader(source, head);
  // The em square the converter draws: the document's body and depth.
  const std::int32_t em[2] = {src.documentBody, src.depth};
  // Written after the header copy, so that the copy cannot overwrite bytes 48 to 55.
  std::memcpy(head + 48, em, sizeof em);
  // The converter takes a pointer to non-const options, so it gets a local copy.
  EpsExportOptions o = options;
  convert(x.data(), y.data(), kinds.data(), extra[0].data(), extra[1].data(), extra[2].data(), extra[3].data(),
          extra[4].data(), extra[5].data(), extra[6].data(), extra[7].data(), extra[8].data(), extra[9].data(), &o,
          contours.data(), head, epsPath.c_str(), src.rasterTab.c_str(), src.rasterColorTab.c_str(), 1);
  // The converter returns no status: this result says that it was called.
  return EpsExportResult::kConverted;
}

}  // namespace chared
