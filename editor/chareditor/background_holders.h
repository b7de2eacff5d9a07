// Background characters of the character editor: a character of another
// font (ZK or ZI, SC, or BE) kept with its placement, drawn behind the
// character being edited.
//
// The holders keep what the view needs to draw them; BackgroundSet is the
// editor's part that owns the three holders with the state of the
// background commands (which kind the commands act on, whether the SC
// background goes with the others, the layer copies). Everything here works
// without a view, so the placement rules are testable on their own; the view
// draws the holders' characters after PrepareForPaint.
//
// Placement (alignment mode): 0 left side-bearing lines coincide, 1 right
// lines, 2 centres of the x extremes, 3 x minima, 4 x maxima. A ZK or BE
// background whose placement has been applied carries mode + 10; a reload
// or a save takes the 10 off again so the next paint places it anew.
//
// Scale: a ZK or BE background is brought once from its font's body size to
// the document's (x scale = y scale = document body / background body, a
// body of 0 counting as 1000), on the first paint after it was loaded. The
// side-bearing lines are scaled with the points (truncated toward zero), so
// the side bearings follow within a unit.
//
// Fonts are read on record unit 18 and closed again on every path, so the
// unit is free whenever no call of this file runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fontfiles/zkchardata.h"
#include "outside/drusk/scchardata.h"
#include "outside/plindo/plindo.h"
#include "platform/core/cobject.h"

namespace chared {

constexpr int kBackgroundUnit = 18;
constexpr int kSCHeaderBytes = 158;

// Background formats as the settings and dialog 129 number them.
enum BackgroundFormat { kFormatZK = 0, kFormatZI = 1, kFormatSC = 2, kFormatBE = 3 };
// m_bgKind: which of the ZK and BE backgrounds the commands act on.
enum BackgroundKind { kKindZK = 0, kKindBE = 1, kKindNone = 2 };

class CBackgroundChar : public CObject {
 public:
  CBackgroundChar() = default;
  ~CBackgroundChar() override = default;
  CBackgroundChar(const CBackgroundChar&) = delete;
  CBackgroundChar& operator=(const CBackgroundChar&) = delete;

  // Field by field copy of the placement and the name (the layers' copies).
  void CopyBaseFrom(const CBackgroundChar& o);

  int m_nAlignMode = 0;
  int m_bShown = 0;
  int m_bMarksShown = 0;
  float m_fXOffset = 0, m_fYOffset = 0;
  float m_fXScale = 1.0f, m_fYScale = 1.0f;
  float m_fAngle = 0;
  int m_nFrameSize = 0;
  std::string m_strFontFile;
};

// A ZK, ZI or BE background: its character (in the edited font's units once
// scaled) and the header of its font as read when it was chosen.
class COutlineBackgroundChar : public CBackgroundChar {
 public:
  COutlineBackgroundChar();
  void CopyFrom(const COutlineBackgroundChar& o);
  // Defined: the character has points.
  bool Defined() const { return m_char.PointCount() != 0; }
  int Number() const { return m_char.m_header[ZKCharData::kCharNumber]; }

  ZKCharData m_char;
  std::uint16_t m_fontHeader[kFontHeaderWords] = {};
};

class CZKBackgroundChar : public COutlineBackgroundChar {};
class CBEBackgroundChar : public COutlineBackgroundChar {};

class CSCBackgroundChar : public CBackgroundChar {
 public:
  void CopyFrom(const CSCBackgroundChar& o);
  bool Defined() const { return m_char.m_hPoints != 0; }
  int Number() const { return m_char.Field(SCCharData::kNumberByte); }
  // Word 60 of the SC font header: the SC body size.
  int Body() const;

  SCCharData m_char;
  std::uint8_t m_scHeader[kSCHeaderBytes] = {};
};

// Document body / background body, a background body of 0 counting as 1000.
float BodyScale(int documentBody, int backgroundBody);

// Horizontal shift d of a ZK or BE background B against the working
// character W (all from the characters' headers and lines); 0 for a mode of
// 10 or more and for modes that do not occur.
double OutlinePlacementShift(int mode, const ZKCharData& B, const ZKCharData& W);
// The shift d of an SC background at the document's body size.
double SCPlacementShift(const CSCBackgroundChar& sc, const ZKCharData& W, int documentBody);

// First paint of a ZK or BE background: when a scale is pending, scale the
// points and the side-bearing lines (truncated) and reset the scales to 1;
// then, when the mode is below 10, move the points by -d and add 10.
// Returns the shift applied.
double PlaceOutlineBackground(COutlineBackgroundChar& bg, const ZKCharData& W);

// Reads character `number` of the font at `path` (format as dialog 129
// numbers it) on unit 18 and closes the font again. Returns true when the
// font holds the number and the character was read; *header (may be null)
// gets the font's header words (72 for ZK/ZI/BE, 158 bytes for SC).
bool ReadOutlineBackground(const std::string& path, int format, int number, ZKCharData* ch,
                           std::uint16_t* header);
bool ReadSCBackground(const std::string& path, int number, SCCharData* sc, std::uint8_t* header);

// What the Background on/off dialog reports on OK.
struct ShowBackgroundValues {
  int beShown = 0, zkShown = 0, scShown = 0;
  int beMarks = 0, zkMarks = 0;
};

// What Select Background stores in the application's settings.
struct BackgroundSettingsRef {
  std::string* zkFile = nullptr;
  std::string* scFile = nullptr;
  std::string* beFile = nullptr;
  int* currentFormat = nullptr;
};

class BackgroundSet {
 public:
  BackgroundSet() = default;
  BackgroundSet(const BackgroundSet&) = delete;
  BackgroundSet& operator=(const BackgroundSet&) = delete;

  // Next and previous character: reload the shown backgrounds for `number`
  // from their fonts (a font lacking the number keeps its character) and
  // take the 10 off placed ZK and BE modes. `documentBody` is word 60 of the
  // document's header.
  void ReloadBackgrounds(int number, int documentBody);
  // Save of the character: the ZK and BE backgrounds are placed again.
  void ReleasePlacements();
  // The paint's preparation: the ZK and BE backgrounds shown are scaled
  // and placed once; returns the SC shift (0 when the SC one is hidden).
  double PrepareForPaint(const ZKCharData& W, int documentBody);

  // Select Background after dialog 129's OK, with the records it filled.
  void ApplySelection(int format, const ZKCharData& ch, const std::uint16_t* header, const SCCharData& sc,
                      const std::uint8_t* scHeader, const std::string& fileName, int documentBody,
                      const BackgroundSettingsRef& settings);
  // The Background on/off dialog's OK.
  void ApplyShowValues(const ShowBackgroundValues& v);
  // The initial values of that dialog: the checks only for defined and shown.
  ShowBackgroundValues CurrentShowValues() const;
  // Ctrl+B.
  void ToggleBackgrounds();
  // Copy into background: the working character becomes the BE background.
  void CopyIntoBackground(const ZKCharData& W, const std::uint16_t* documentHeader, const std::string& docPath);
  // Replace by / paste from the BE background; pushUndo runs first. Both
  // refuse (false, nothing changed) while the BE background has no points.
  bool ReplaceByBackground(ZKCharData& W, const std::function<void()>& pushUndo);
  bool PasteFromBackground(ZKCharData& W, const std::function<void()>& pushUndo);
  // Update handlers.
  static bool CanCopyInto(const ZKCharData& W) { return W.PointCount() != 0; }
  bool CanReplaceOrPaste() const { return m_beBackground.m_char.m_hX != 0; }

  CSCBackgroundChar m_scBackground;
  CZKBackgroundChar m_zkBackground;
  CBEBackgroundChar m_beBackground;
  int m_bgKind = kKindNone;
  int m_scWithOthers = 0;
  std::vector<std::unique_ptr<CBackgroundChar>> m_bgLayers;
};

}  // namespace chared
