// The ZK and SC drawers behind CCharDisplay (outside/vornic, outside/pelmo),
// each on the shared virtual base DisplayRoutine.
#pragma once

#include "outside/pelmo/pelmo.h"
#include "outside/vornic/vornic.h"
