// Process-wide data exported by Haspin.
//
// Besides the data both memory libraries export (memory/shared/work_data.h),
// Haspin carries the record-file table and the addresses of the editor's
// colour and raster tables. All start as null when the library is loaded.
#pragma once

#include <cstdio>

#include "memory/haspin/raster_tables.h"
#include "memory/shared/work_data.h"

// The open record file of each unit number 1 to 99; slot 0 is never used.
// One table serves every module of the process, so a unit number is one file
// for all of them.
extern "C" ORL_MEMORY_API std::FILE* fp_rwsrwb[100];

// The editor's colour table and raster table (null until it loads them).
extern "C" ORL_MEMORY_API RasterColorTable* pColTable;
extern "C" ORL_MEMORY_API RasterTable* pRasterFile;
