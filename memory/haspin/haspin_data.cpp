/*
 * Defines the single storage behind Haspin's exported file and table pointers.
 */
#include "memory/haspin/haspin_data.h"

extern "C" {
// Unit numbers index directly, so unit 99 needs 100 slots.
std::FILE* fp_rwsrwb[100] = {};
RasterColorTable* pColTable = nullptr;
RasterTable* pRasterFile = nullptr;
}
