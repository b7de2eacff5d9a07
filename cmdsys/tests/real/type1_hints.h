// The stem hints of glyphs of lmr10's Type 1 font, as fontTools reads them
// (the stem tests' glyph dump).
#pragma once

#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stems/tests/program_output.h"

namespace orl::cmdsys::testing {

constexpr const char* kLmr10Type1 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
constexpr const char* kDebianPython = "/usr/bin/python3";

struct Type1Hint {
  char dir;  // 'v' vertical stem (x edges), 'h' horizontal (y edges)
  double a, b;
};

// By glyph name; empty when the font or fontTools is missing.
inline std::map<std::string, std::vector<Type1Hint>> type1_hints(const std::vector<std::string>& names) {
  std::map<std::string, std::vector<Type1Hint>> out;
  if (access(kLmr10Type1, R_OK) != 0 || access(kDebianPython, X_OK) != 0) return out;
  std::vector<std::string> args = {kDebianPython, std::string(ORL_SOURCE_DIR) + "/stems/tests/glyph_dump.py",
                                   kLmr10Type1};
  args.insert(args.end(), names.begin(), names.end());
  std::string text;
  if (!stems::test::program_output(args, text)) return out;
  std::istringstream in(text);
  std::string word, glyph;
  while (in >> word) {
    if (word == "glyph") {
      in >> glyph;
      out[glyph];
    } else if (word == "hint") {
      Type1Hint h;
      in >> h.dir >> h.a >> h.b;
      out[glyph].push_back(h);
    }
  }
  return out;
}

}  // namespace orl::cmdsys::testing
