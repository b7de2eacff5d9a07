// Process-wide data exported by Haspin.
#pragma once

#include <cstdio>

// The open record file of each unit number 1 to 99; slot 0 is never used.
extern "C" std::FILE* fp_rwsrwb[100];
