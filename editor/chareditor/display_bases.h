// The ZK and SC drawers behind CCharDisplay. Their libraries (outside/vornic,
// outside/pelmo) provide the classes; until a build carries them, empty
// drawers on the same virtual base stand in, so the display object keeps its
// layout of bases and the editor builds.
#pragma once

#include "outside/plindo/display_routine.h"

#if __has_include("outside/pelmo/pelmo.h")
#include "outside/pelmo/pelmo.h"
#else
class Pelmo : public virtual DisplayRoutine {
 public:
  Pelmo() = default;
  ~Pelmo() override = default;
};
#endif

#if __has_include("outside/vornic/vornic.h")
#include "outside/vornic/vornic.h"
#else
class Vornic : public virtual DisplayRoutine {
 public:
  Vornic() = default;
  ~Vornic() override = default;
};
#endif
