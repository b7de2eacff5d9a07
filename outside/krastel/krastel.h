// Krastel: ZK font files through a BrennoFileAccessParam (outside/plindo),
// with the calls and statuses of Zeprin (outside/zeprin/zeprin.h): open,
// index, read by number or "next ", save, close.
//
// ZK points carry the codes 12 contour start, 13 corner, 14 curve and 15
// tangent. The ZK record keeps x relative to the character's x minimum, so a
// character reads back with its x minimum at 0 and its left side bearing as
// written. A path where no font is yet gives a new, empty ZK font (body size
// 15000). A record of kind 1 opens a ZI tagged font, read only: the header
// has its body size (word 60), heights (59, 61, 62) and character count
// (58); the index lists its characters; writes give status 1.
#pragma once

#include <cstdint>

#include "fontfiles/zkchardata.h"
#include "outside/plindo/plindo.h"

#define KRASTEL_API __attribute__((visibility("default")))

KRASTEL_API int Krastel_OpenFont(BrennoFileAccessParam* acc, std::uint16_t* header);
KRASTEL_API int Krastel_GetRecIndex(BrennoFileAccessParam* acc, std::uint16_t* header, HGLOBAL* index);
KRASTEL_API int Krastel_GetCharKXY(BrennoFileAccessParam* acc, std::int32_t number, ZKCharData* ch);
KRASTEL_API int Krastel_SaveCharKXY(BrennoFileAccessParam* acc, std::int32_t number, const ZKCharData* ch);
KRASTEL_API int Krastel_CloseFont(BrennoFileAccessParam* acc);
