// The import tests' small fonts (fb_fonts.py, built with fontTools'
// FontBuilder) written into a test's scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fontfiles/tests/test_support.h"

namespace orl::test {

// Builds font `name` (a case of fb_fonts.py) as dir/file; the path, or ""
// when fontTools could not build it (the test fails then).
inline std::string build_fb_font(const ScratchDir& dir, const std::string& name, const std::string& file) {
  const std::string path = dir.file(file);
  std::string out;
  const bool ok = run_capture({"/usr/bin/python3", std::string(ORL_SOURCE_DIR) + "/import/tests/fb_fonts.py", name, path},
                              &out);
  EXPECT_TRUE(ok) << "fb_fonts.py " << name << ": " << out;
  return ok ? path : std::string();
}

}  // namespace orl::test
