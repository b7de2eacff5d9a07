#include <gtest/gtest.h>

#include <chrono>

#include "outlinedlls/sarvil/tests/sarvil_support.h"
#include "outside/contourcheck/tests/real_fonts.h"

TEST(Timing, Run) {
  for (const char* font : {"lmr10", "DejaVuSans"}) {
    std::string why;
    const std::string src = contourcheck::test::be_font(font, &why);
    ASSERT_FALSE(src.empty()) << why;
    auto t0 = std::chrono::steady_clock::now();
    auto r = sarvil::test::run_sarvil(src, contourcheck::test::ScratchFonts::get().file(std::string(font) + ".sarvil"));
    auto t1 = std::chrono::steady_clock::now();
    int errors = 0;
    for (auto& t : r.texts) if (t.rfind("Error", 0) == 0) { ++errors; if (errors < 20) printf("%s\n", t.c_str()); }
    printf("%s status %d texts %zu errors %d time %.1f s\n", font, r.status, r.texts.size(), errors,
           std::chrono::duration<double>(t1 - t0).count());
  }
}
