// Runs Wendro on fonts made through Kodrel and collects its texts.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "befile/tests/kodrel_support.h"
#include "outlinedlls/common/tests/be_fonts.h"
#include "outlinedlls/wendro/wendro.h"

namespace wendro::test {

using kodrel::test::Points;

// The progress callback has no argument for user data, so the texts go through this one list
// shared by all runs.
inline std::vector<std::string>& texts() {
  static std::vector<std::string> t;
  return t;
}
inline void collect(int, const char* text) { texts().emplace_back(text); }

struct Options {
  float extreme = 3, straight = 1, narrow = 1, inflection = 5, peak = 10;
};

// Status starts at -1, so a run that never sets it cannot pass for a successful one.
struct Result {
  int status = -1;
  std::vector<std::string> texts;
};

// Empties the shared list first and returns a copy, so earlier results survive later runs. Runs
// must not overlap.
inline Result run_wendro(const std::string& source, const std::string& target, bool write, const Options& o = {},
                  char** messages = nullptr) {
  texts().clear();
  Result r;
  Wendroier(source.c_str(), target.c_str(), "Target", o.extreme, o.straight, o.narrow, o.inflection, o.peak, 0,
            write ? 1 : 0, &r.status, messages, collect);
  r.texts = texts();
  return r;
}

using outlinedlls::test::read_font;
using outlinedlls::test::write_font;

}  // namespace wendro::test
