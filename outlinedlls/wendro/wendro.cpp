/*
 * Turns the flat argument list of the exported call into a FontPass, which run_font_pass uses to
 * go through the font, handing each character it delivers to check_character.
 */
#include "outlinedlls/wendro/wendro.h"

#include "outlinedlls/common/font_pass.h"
#include "outlinedlls/wendro/checks.h"

extern "C" void Wendroier(const char* source, const char* target, const char* name, float extreme_tolerance,
                          float straight_tolerance, float narrow_tolerance, float inflection_tolerance,
                          float peak_tolerance, int /*unused*/, int write, int* status, char** messages,
                          void (*progress)(int, const char*)) {
  using namespace orl::outlinedlls;
  // Filled by position, so the order must match the members of Tolerances.
  wendro::Tolerances tol{extreme_tolerance, straight_tolerance, narrow_tolerance, inflection_tolerance,
                         peak_tolerance};
  FontPass pass;
  pass.source = source;
  pass.target = target;
  pass.name = name;
  pass.write = write != 0;
  pass.messages = messages;
  pass.progress = progress;
  // The lambda refers to the local tol and pass, so it must not be used after this function
  // returns.
  const int st = run_font_pass(pass, [&](PassCharacter& c) { wendro::check_character(c, tol, pass.write); });
  if (status != nullptr) *status = st;
}
