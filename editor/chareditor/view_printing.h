// The printed page of a character editor (ViewCharEditor's printing steps,
// defined in view_printing.cpp).
//
// The page, in millimetres of the printer (px, py device pixels a
// millimetre, from HORZRES / HORZSIZE and VERTRES / VERTSIZE):
//   - an outer frame 20 mm from the left edge and 10 mm from the others, an
//     inner frame 20 mm from the top and the bottom; the band between their
//     tops holds the font's path, centred; the band between their bottoms the
//     date (left), "Char Code: %d" (centred) and the paper size (right);
//   - a tick at the left edge in the middle of the inner frame's height and
//     two clip marks 40 mm above and below the middle of the page;
//   - six metric cells, two rows of 5 mm inside the inner frame's bottom;
//   - the character with its em CharSize mm wide, centred in the outer frame
//     and moved 10 mm right, its base line three quarters down the em box.
// Printer contexts have no raster operations: the page is drawn in copy
// mode. The texts are 8-point Arial.
#pragma once

class CDC;

namespace chared {

// The outline of a rectangle as four lines with the context's pen: from
// (left, bottom) up to (left, top), across to (right, top), down to
// (right, bottom) and back to (left, bottom).
void DrawFrameLines(CDC* dc, int left, int top, int right, int bottom);

// The command ids of printing (the platform's view handles the first three).
constexpr unsigned kCmdFilePrint = 57607;
constexpr unsigned kCmdFilePrintDirect = 57608;
constexpr unsigned kCmdFilePrintPreview = 57609;
constexpr unsigned kCmdPrintingOption = 32849;

}  // namespace chared
