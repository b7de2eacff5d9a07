/*
 * Packs the caller's arguments into a font pass and runs it with a callback that converts each
 * character using one shared set of work arrays.
 */
#include "outlinedlls/sarvil/sarvil.h"

#include <memory>
#include <new>

#include "outlinedlls/common/font_pass.h"
#include "outlinedlls/sarvil/character.h"

extern "C" void Sarvilier(const char* source, const char* target, const char* name, int* status, char** messages,
                          void (*progress)(int, const char*)) {
  using namespace orl::outlinedlls;
  // A failed allocation becomes a status here rather than an exception crossing the C interface.
  std::unique_ptr<orl::sarvil::RunArrays> arrays(new (std::nothrow) orl::sarvil::RunArrays);
  if (!arrays) {
    if (status != nullptr) *status = kNoBuffers;
    return;
  }
  FontPass pass;
  pass.source = source;
  pass.target = target;
  pass.name = name;
  pass.write = true;
  pass.messages = messages;
  pass.progress = progress;
  const int st = run_font_pass(pass, [&](PassCharacter& c) { orl::sarvil::convert_character(c, *arrays); });
  if (status != nullptr) *status = st;
}
