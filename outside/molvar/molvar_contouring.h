// Contouring: the outline replaced by outlines drawn at given distances
// around it (exported by Molvar under Jastro's name, as the editor calls it).
//
// block, 20 floats: slots 0..5 the x distances and 6..11 the y distances of
// up to six outlines, in per cent of the body size (slot 16) and multiplied
// by fx (slot 12) and fy (slot 13); an outline is made for each k whose x
// or y distance is not 0. Positive distances lie outside the filled area
// (outer contours grow, counters shrink; which is which the nesting
// tells: contours at an even depth fill, whatever their sense). Slot 17 nonzero keeps the points
// that lie on the base line (y = 0) on it. Slot 19 := 0.0 on success,
// 1.0 on failure (the character then unchanged).
//
// keep_source nonzero keeps the original contours beside the new ones.
// mode: units digit 1 mitred corners, 2 cut (bevelled) corners; tens digit
// 1 overlaps removed (all new contours united), 3 each new contour only
// cleaned of its own loops. Curves are refitted to the offset polygons
// within a quarter unit. Open contours take no part and are kept. BE
// characters only: a ZK outline (curve points) fails.
#pragma once

#include "outside/molvar/molvar.h"

extern "C" {

MOLVAR_API int Jastro_Contouring(ZKCharData* ch, float* block, int keep_source, int mode);
}
