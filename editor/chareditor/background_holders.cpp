/*
 * Loads background characters from font files, places them against the character being edited and
 * keeps the state behind the background commands. A selection or reload puts raw points and a
 * pending scale into a holder; the next PrepareForPaint scales and shifts those points in place
 * and marks the mode as placed, so later paints leave them alone. The SC background works
 * differently: its points stay as read, and its shift is computed anew for each paint and handed
 * to the caller. The shown flags and m_bgKind link the on/off dialog's result with what
 * ToggleBackgrounds does later.
 */
#include "editor/chareditor/background_holders.h"

#include <cmath>
#include <cstring>

#include "outside/drusk/drusk.h"
#include "outside/krastel/krastel.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/outlinegeom/charedit.h"
#include "outside/plindo/plindo.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/winmem.h"

namespace chared {

namespace {

std::int16_t S16(std::uint16_t w) { return static_cast<std::int16_t>(w); }

// The buffer is cleared first and one byte is held back from the copy, so the path stays
// terminated even when it is too long and gets cut.
void PrepareAccess(BrennoFileAccessParam& acc, const std::string& path, int kind) {
  std::memset(acc.m_szFilePath, 0, sizeof acc.m_szFilePath);
  std::strncpy(acc.m_szFilePath, path.c_str(), sizeof acc.m_szFilePath - 1);
  acc.m_nFlag = 4;
  acc.m_nUnit = kBackgroundUnit;
  acc.m_nFileKind = kind;
  std::memcpy(acc.m_szMode, "read ", 5);
}

// Whether the record index (3-word entries) of `count` entries holds `number`.
bool IndexHolds(HGLOBAL index, int count, int number) {
  if (index == 0 || count <= 0) return false;
  // An entry takes 6 bytes, and the count comes from the font header, so it is limited to what the
  // block really holds: a count of 100 with a block of 300 bytes searches 50 entries.
  const std::size_t have = GlobalSize(index) / 6;
  if (static_cast<std::size_t>(count) > have) count = static_cast<int>(have);
  auto* words = static_cast<const std::uint16_t*>(GlobalLock(index));
  bool found = false;
  for (int i = 0; words != nullptr && i < count && !found; ++i) found = words[3 * i] == number;
  GlobalUnlock(index);
  return found;
}

// Zeroing the caller's handle makes a second call harmless.
void FreeIndex(HGLOBAL& index) {
  if (index != 0) GlobalFree(index);
  index = 0;
}

}  // namespace

// Copying is deleted for the class, so layers get their placement through this list alone; a new
// base field must be added here or the layer copies lose it.
void CBackgroundChar::CopyBaseFrom(const CBackgroundChar& o) {
  m_nAlignMode = o.m_nAlignMode;
  m_bShown = o.m_bShown;
  m_bMarksShown = o.m_bMarksShown;
  m_fXOffset = o.m_fXOffset, m_fYOffset = o.m_fYOffset;
  m_fXScale = o.m_fXScale, m_fYScale = o.m_fYScale;
  m_fAngle = o.m_fAngle;
  m_nFrameSize = o.m_nFrameSize;
  m_strFontFile = o.m_strFontFile;
}

COutlineBackgroundChar::COutlineBackgroundChar() { m_nFrameSize = 15000; }

void COutlineBackgroundChar::CopyFrom(const COutlineBackgroundChar& o) {
  CopyBaseFrom(o);
  m_char = o.m_char;
  std::memcpy(m_fontHeader, o.m_fontHeader, sizeof m_fontHeader);
}

void CSCBackgroundChar::CopyFrom(const CSCBackgroundChar& o) {
  CopyBaseFrom(o);
  m_char = o.m_char;
  std::memcpy(m_scHeader, o.m_scHeader, sizeof m_scHeader);
}

// The header is kept as bytes, so word 60 is copied out from byte 120 rather than read through a
// cast pointer.
int CSCBackgroundChar::Body() const {
  std::uint16_t w;
  std::memcpy(&w, m_scHeader + 2 * 60, 2);
  return w;
}

float BodyScale(int documentBody, int backgroundBody) {
  if (backgroundBody == 0) backgroundBody = 1000;
  return static_cast<float>(static_cast<double>(documentBody) / backgroundBody);
}

// A positive d means that B lies to the right of W, which is why the caller moves B by -d. In mode
// 2, B from 100 to 500 has its centre at 300 and W from 200 to 600 at 400, so d is -100 and B
// moves 100 to the right.
double OutlinePlacementShift(int mode, const ZKCharData& B, const ZKCharData& W) {
  auto h = [](const ZKCharData& c, int i) { return static_cast<double>(c.SignedWord(i)); };
  const int XMIN = ZKCharData::kXMin, XMAX = ZKCharData::kXMax;
  const int LSB = ZKCharData::kLeftSideBearing, RSB = ZKCharData::kRightSideBearing;
  switch (mode) {
    case 0: return (h(B, XMIN) - h(B, LSB)) - (h(W, XMIN) - h(W, LSB));
    case 1: return (h(B, RSB) + h(B, XMAX)) - (h(W, RSB) + h(W, XMAX));
    case 2: return (h(B, XMIN) + h(B, XMAX)) / 2.0 - (h(W, XMIN) + h(W, XMAX)) / 2.0;
    case 3: return h(B, XMIN) - h(W, XMIN);
    case 4: return h(B, XMAX) - h(W, XMAX);
    default: return 0;
  }
}

// W is already in document units, so only the SC terms are multiplied by r. In mode 3, with an
// xmin field of 101, r = 0.5 and W's minimum at 80, d is 100 * 0.5 - 80 = -30.
double SCPlacementShift(const CSCBackgroundChar& sc, const ZKCharData& W, int documentBody) {
  const double r = BodyScale(documentBody, sc.Body());
  const double xmin = sc.m_char.Field(SCCharData::kXMinByte) - 1, xmax = sc.m_char.Field(SCCharData::kXMaxByte);
  const double lsb = sc.m_char.Field(SCCharData::kLsbByte), rsb = sc.m_char.Field(SCCharData::kRsbByte);
  const double wmin = W.SignedWord(ZKCharData::kXMin), wmax = W.SignedWord(ZKCharData::kXMax);
  switch (sc.m_nAlignMode) {
    case 0: return (xmin - lsb) * r - W.m_leftLine;
    case 1: return (rsb + xmax + 1) * r - W.m_rightLine;
    case 2: return ((xmin + xmax) / 2.0) * r - (wmin + wmax) / 2.0;
    case 3: return xmin * r - wmin;
    case 4: return xmax * r - wmax;
    default: return 0;
  }
}

double PlaceOutlineBackground(COutlineBackgroundChar& bg, const ZKCharData& W) {
  ZKCharData& ch = bg.m_char;
  // Scaling must come before the shift, because the shift is measured in document units from the
  // scaled extremes and side bearings.
  if (bg.m_fXScale != 1.0f || bg.m_fYScale != 1.0f) {
    Molvar_ScaleChar(&ch, bg.m_fXScale, bg.m_fYScale, 0, 0);
    // The header's side bearings follow the lines: scale the lines.
    ch.m_leftLine = static_cast<std::int32_t>(std::trunc(ch.m_leftLine * static_cast<double>(bg.m_fXScale)));
    ch.m_rightLine = static_cast<std::int32_t>(std::trunc(ch.m_rightLine * static_cast<double>(bg.m_fXScale)));
    outlinegeom::update_side_bearings(ch);
    // Without this reset the next paint would scale the same points again.
    bg.m_fXScale = bg.m_fYScale = 1.0f;
  }
  ZKCharData copy = ch;
  const double d = bg.m_nAlignMode >= 10 ? 0.0 : OutlinePlacementShift(bg.m_nAlignMode, copy, W);
  if (d != 0) {
    Molvar_ShiftChar(&ch, static_cast<float>(-d), 0.0f);
    // The lines go with the points, so the side bearings stay and a later
    // placement (after a save) measures from where the background now is.
    if (ch.m_leftLine != 0 || ch.m_rightLine != 0) {
      ch.m_leftLine = static_cast<std::int32_t>(std::lround(ch.m_leftLine - d));
      ch.m_rightLine = static_cast<std::int32_t>(std::lround(ch.m_rightLine - d));
      outlinegeom::update_side_bearings(ch);
    }
  }
  // The mark is set even when d was 0. Mode 2 becomes 12, and the next call finds no pending scale
  // and a shift of 0, so edits to W do not drag the background along.
  if (bg.m_nAlignMode < 10) bg.m_nAlignMode += 10;
  return d;
}

bool ReadOutlineBackground(const std::string& path, int format, int number, ZKCharData* ch, std::uint16_t* header) {
  BrennoFileAccessParam acc;
  const bool be = format == kFormatBE;
  // The access block numbers its kinds differently from BackgroundFormat: BE is 2 here but 3
  // there, and SC is 3 here but 2 there.
  PrepareAccess(acc, path, be ? 2 : (format == kFormatZI ? 1 : 0));
  // This return leaves *ch and *header untouched.
  if (acc.AllocIOBuffer() == 0) return false;
  std::uint16_t local[kFontHeaderWords] = {};
  HGLOBAL index = 0;
  bool found = false;
  const int opened = be ? Zeprin_OpenFont(&acc, local) : Krastel_OpenFont(&acc, local);
  if (opened == 0) {
    if (be) Zeprin_GetRecIndex(&acc, local, &index);
    else Krastel_GetRecIndex(&acc, local, &index);
  }
  // The character is requested only after the index has confirmed its number; word 58 of the
  // header gives the count of index entries.
  if (opened == 0 && IndexHolds(index, local[58], number)) {
    found = (be ? Zeprin_GetCharKXY(&acc, number, ch) : Krastel_GetCharKXY(&acc, number, ch)) == 0;
  }
  FreeIndex(index);
  if (be) Zeprin_CloseFont(&acc); else Krastel_CloseFont(&acc);
  // The header is handed over even when the number was not found, so the return value alone tells
  // whether *ch was filled.
  if (header != nullptr) std::memcpy(header, local, sizeof local);
  return found;
}

bool ReadSCBackground(const std::string& path, int number, SCCharData* sc, std::uint8_t* header) {
  BrennoFileAccessParam acc;
  PrepareAccess(acc, path, 3);
  if (acc.AllocIOBuffer() == 0) return false;
  std::uint8_t local[kSCHeaderBytes] = {};
  HGLOBAL index = 0;
  const int opened = Drusk_OpenFont(&acc, local);
  if (opened == 0) Drusk_GetRecIndex(&acc, local, &index);
  std::uint16_t count;
  std::memcpy(&count, local + 2 * 58, 2);
  bool found = false;
  if (opened == 0 && IndexHolds(index, count, number)) found = Drusk_GetChar(&acc, number, sc) == 0;
  FreeIndex(index);
  Drusk_CloseFont(&acc);
  if (header != nullptr) std::memcpy(header, local, sizeof local);
  return found;
}

// Hidden backgrounds are skipped entirely and keep their old character and mode. A shown one that
// already has this number is not read again, but its mode is still released so that it is aligned
// to the new working character.
void BackgroundSet::ReloadBackgrounds(int number, int documentBody) {
  auto reloadOutline = [&](COutlineBackgroundChar& bg, int format) {
    if (!bg.m_bShown) return;
    if (bg.Number() != number) {
      ZKCharData fresh;
      std::uint16_t header[kFontHeaderWords];
      if (ReadOutlineBackground(bg.m_strFontFile, format, number, &fresh, header)) {
        bg.m_char = fresh;
        // The fresh points are in the font's own units; this leaves the scale pending for
        // PlaceOutlineBackground.
        bg.m_fXScale = bg.m_fYScale = BodyScale(documentBody, header[60]);
        Molvar_SelectAllPoints(&bg.m_char);
      }
    }
    if (bg.m_nAlignMode >= 10) bg.m_nAlignMode -= 10;
  };
  reloadOutline(m_beBackground, kFormatBE);
  // No scale or mode needs resetting here, since SCPlacementShift starts from the raw fields each
  // time. The null header leaves m_scHeader as it was, and Body() goes on reading it.
  if (m_scBackground.m_bShown && m_scBackground.Number() != number) {
    SCCharData fresh;
    if (ReadSCBackground(m_scBackground.m_strFontFile, number, &fresh, nullptr)) m_scBackground.m_char = fresh;
  }
  // The ZK holder serves both ZK and ZI fonts without storing which, so the file name decides.
  reloadOutline(m_zkBackground, m_zkBackground.m_strFontFile.find(".ZI") != std::string::npos ? kFormatZI : kFormatZK);
}

// Unlike a reload, this releases hidden backgrounds too, so one shown again later is aligned
// afresh.
void BackgroundSet::ReleasePlacements() {
  for (COutlineBackgroundChar* bg : {static_cast<COutlineBackgroundChar*>(&m_zkBackground),
                                     static_cast<COutlineBackgroundChar*>(&m_beBackground)})
    if (bg->m_nAlignMode >= 10) bg->m_nAlignMode -= 10;
}

double BackgroundSet::PrepareForPaint(const ZKCharData& W, int documentBody) {
  const double d = m_scBackground.m_bShown ? SCPlacementShift(m_scBackground, W, documentBody) : 0.0;
  if (m_zkBackground.m_bShown) PlaceOutlineBackground(m_zkBackground, W);
  if (m_beBackground.m_bShown) PlaceOutlineBackground(m_beBackground, W);
  return d;
}

void BackgroundSet::ApplySelection(int format, const ZKCharData& ch, const std::uint16_t* header, const SCCharData& sc,
                                   const std::uint8_t* scHeader, const std::string& fileName, int documentBody,
                                   const BackgroundSettingsRef& settings) {
  auto outline = [&](COutlineBackgroundChar& holder, std::unique_ptr<COutlineBackgroundChar> layer,
                     std::string* settingFile) {
    // Taking off the 10 keeps the user's alignment choice, 13 going back to 3, while the new
    // character still gets placed.
    if (holder.m_nAlignMode > 9) holder.m_nAlignMode -= 10;
    std::memcpy(holder.m_fontHeader, header, sizeof holder.m_fontHeader);
    holder.m_char = ch;
    holder.m_fXScale = holder.m_fYScale = BodyScale(documentBody, header[60]);
    holder.m_strFontFile = fileName;
    holder.m_bShown = 1;
    // The copy is taken once the holder is complete but before any paint, so the layer holds
    // unscaled points with their scale pending.
    layer->CopyFrom(holder);
    m_bgLayers.push_back(std::move(layer));
    if (settingFile != nullptr) *settingFile = fileName;
  };
  switch (format) {
    case kFormatZK:
    case kFormatZI:
      outline(m_zkBackground, std::make_unique<CZKBackgroundChar>(), settings.zkFile);
      break;
    case kFormatBE:
      outline(m_beBackground, std::make_unique<CBEBackgroundChar>(), settings.beFile);
      break;
    case kFormatSC: {
      std::memcpy(m_scBackground.m_scHeader, scHeader, kSCHeaderBytes);
      m_scBackground.m_char = sc;
      m_scBackground.m_strFontFile = fileName;
      m_scBackground.m_bShown = 1;
      auto layer = std::make_unique<CSCBackgroundChar>();
      layer->CopyFrom(m_scBackground);
      m_bgLayers.push_back(std::move(layer));
      if (settings.scFile != nullptr) *settings.scFile = fileName;
      break;
    }
    // An unknown format returns before the settings are written, so currentFormat keeps its value.
    default:
      return;
  }
  if (settings.currentFormat != nullptr) *settings.currentFormat = format;
}

// The marks flags are passed on as stored, even for a background that is hidden or undefined.
ShowBackgroundValues BackgroundSet::CurrentShowValues() const {
  ShowBackgroundValues v;
  v.beShown = m_beBackground.Defined() && m_beBackground.m_bShown;
  v.zkShown = m_zkBackground.Defined() && m_zkBackground.m_bShown;
  v.scShown = m_scBackground.Defined() && m_scBackground.m_bShown;
  v.beMarks = m_beBackground.m_bMarksShown;
  v.zkMarks = m_zkBackground.m_bMarksShown;
  return v;
}

void BackgroundSet::ApplyShowValues(const ShowBackgroundValues& v) {
  m_beBackground.m_bShown = v.beShown;
  m_zkBackground.m_bShown = v.zkShown;
  // m_scWithOthers remembers this choice after the SC background is hidden, so ToggleBackgrounds
  // knows whether to bring it back.
  m_scWithOthers = m_scBackground.m_bShown = v.scShown;
  m_beBackground.m_bMarksShown = v.beMarks;
  m_zkBackground.m_bMarksShown = v.zkMarks;
  // BE wins when both are shown. With SC alone the kind is none, and that is the case in which
  // ToggleBackgrounds switches SC by itself.
  m_bgKind = v.beShown ? kKindBE : (v.zkShown ? kKindZK : kKindNone);
}

void BackgroundSet::ToggleBackgrounds() {
  if (m_bgKind == kKindNone) {
    if (m_scBackground.m_bShown) m_scBackground.m_bShown = 0;
    else if (m_scBackground.Number() != 0) m_scBackground.m_bShown = 1;
  }
  auto outline = [&](COutlineBackgroundChar& bg) {
    // SC is hidden first and returns only along with the outline background. With both shown and
    // m_scWithOthers set, one call hides both and the next shows both.
    m_scBackground.m_bShown = 0;
    if (bg.m_bShown) {
      bg.m_bShown = 0;
    } else if (bg.Number() != 0) {
      bg.m_bShown = 1;
      if (m_scBackground.Number() != 0 && m_scWithOthers) m_scBackground.m_bShown = 1;
    }
  };
  if (m_bgKind == kKindZK) outline(m_zkBackground);
  if (m_bgKind == kKindBE) outline(m_beBackground);
}

void BackgroundSet::CopyIntoBackground(const ZKCharData& W, const std::uint16_t* documentHeader,
                                       const std::string& docPath) {
  m_beBackground.m_char = W;
  std::memcpy(m_beBackground.m_fontHeader, documentHeader, sizeof m_beBackground.m_fontHeader);
  m_beBackground.m_strFontFile = docPath;
  // ToggleBackgrounds acts on the BE background from here on; the ZK background's shown flag is
  // not changed.
  m_bgKind = kKindBE;
  m_beBackground.m_bShown = 1;
}

bool BackgroundSet::ReplaceByBackground(ZKCharData& W, const std::function<void()>& pushUndo) {
  // The check precedes pushUndo so that a refused command adds no undo step.
  if (!CanReplaceOrPaste()) return false;
  if (pushUndo) pushUndo();
  // W takes the points as they now stand, including any scale and shift that a paint has already
  // applied.
  W = m_beBackground.m_char;
  return true;
}

bool BackgroundSet::PasteFromBackground(ZKCharData& W, const std::function<void()>& pushUndo) {
  if (!CanReplaceOrPaste()) return false;
  if (pushUndo) pushUndo();
  Molvar_MergeChar(&W, &m_beBackground.m_char, 0.0f, 0.0f, 0.0f, 0, 0);
  return true;
}

}  // namespace chared
