// The character editor's contour clipboard data: whole selected contours as
// one little-endian byte stream, and the paste of such a stream into the
// working character.
//
// The stream ("ZKCharacter" clipboard format), no header, nothing between
// the fields:
//   int32 n                      contours that follow
//   n times: int32 k             points of the contour
//            k times: float32 x  x + the character's left side bearing
//                     float32 y
//                     int16 kind 12 start, 13 corner, 14 curve, 15 tangent
// Contours in character order, points in point-array order. Storing x with
// the left side bearing added makes a paste keep the distance of the
// contours from the side-bearing line: from a character with LSB 50 into
// one with LSB 80 the contours land 30 units further left.
//
// The block may come from any program. Before anything changes, the whole
// stream is checked: every count against the bytes left (bytes after the
// stream are ignored: a clipboard block may be rounded up), at least one
// point a contour, at most kMaxClipboardPoints points in all, kinds 12..15,
// finite coordinates. A stream that fails changes nothing (no undo step,
// no selection change, the paste counter stays) and the caller shows string
// 114 "Failed to get Clipboard data!".
//
// Paste offsets: each paste that is not in place advances the editor's
// counter and moves the contours by counter x step (step = 2 % of the body
// size) up and to the right, so pastes after one Copy stand 2 %, 4 %, 6 %
// away; Copy sets the counter back to 0, Cut leaves it. With Shift held (or
// the in-place flag set) the contours keep their coordinates and the
// counter stays. The pasted contours are the only selected points after.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "editor/chareditor/undo_history.h"
#include "fontfiles/zkchardata.h"
#include "platform/core/archive.h"

namespace chared {

inline constexpr const char* kContourClipboardFormat = "ZKCharacter";
inline constexpr int kMaxClipboardPoints = 30000;
inline constexpr unsigned kStrClipboardOpenFailed = 113;  // "Failed to open Clipboard!"
inline constexpr unsigned kStrClipboardDataFailed = 114;  // "Failed to get Clipboard data!"

// The paste state of one editor.
struct PasteState {
  float step = 0.0f;      // body size x 0.02, set when the editor starts
  int count = 0;          // pastes since the last Copy
  bool inPlace = false;   // no offset for the paste under way
  // The step of a body size (a body of 0 or less counts as 1000).
  static float StepFor(int bodySize) { return static_cast<float>(bodySize > 0 ? bodySize : 1000) * 0.02f; }
};

// One contour of a checked stream.
struct ClipContour {
  std::vector<std::int16_t> kinds;
  std::vector<float> x, y;
};

enum class PasteStatus {
  kOk = 0,
  kBadData,      // the stream failed a check: nothing changed
  kEditFailed,   // the character could not take the contours: nothing changed
  kNoMemory,     // the undo snapshot or the working copy could not be made
};

// Number of contours of `ch` whose points are all selected.
int SelectedContourCount(ZKCharData& ch);

// Writes the selected contours of `ch` to a storing archive (the stream
// above). A character whose blocks are shorter than its counts says gives
// n = 0. Throws what the archive throws.
void SerializeSelection(CArchive& ar, ZKCharData& ch);
// The same into a byte vector.
std::vector<std::uint8_t> SelectionBytes(ZKCharData& ch);

// Reads and checks a whole stream; kOk and the contours (x with the left
// side bearing still added), or kBadData and `out` empty.
PasteStatus ReadClipboardContours(std::span<const std::uint8_t> bytes, std::vector<ClipContour>& out);

// The paste: checks the stream, then takes one undo snapshot, deselects
// every point, appends the contours (moved by the paste offset unless
// `shiftHeld` or state.inPlace, x less the working character's left side
// bearing) and selects them. state.inPlace is cleared at the end whatever
// the outcome. On any status but kOk nothing else has changed.
PasteStatus PasteContours(std::span<const std::uint8_t> bytes, ZKCharData& work, PasteState& state, bool shiftHeld,
                          CharUndoHistory& undo, const SelectionBox& box);

// Cut's second step, once the data is on the clipboard: one undo snapshot,
// the selected points deleted, nothing selected. False (nothing changed)
// when there is no selected contour or the snapshot was refused.
bool DeleteSelectedContours(ZKCharData& work, CharUndoHistory& undo, const SelectionBox& box);

}  // namespace chared
