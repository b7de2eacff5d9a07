// ZKCharData is declared with the memory library that manages its blocks
// (memory/haspin/zkchardata.h); its implementation is fontfiles/zkchardata.cpp.
#pragma once

#include "memory/haspin/zkchardata.h"
