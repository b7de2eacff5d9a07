// orlisk-samples: leaves BE and ZK sample fonts of DejaVu Sans and Latin
// Modern Roman in Orlisk's per-user data folder, made by the suite's own
// imports, so that a new user has fonts to check. Samples that exist are
// kept. Status 0 when all samples are there afterwards, 1 otherwise.
#include <cstdio>
#include <string>
#include <vector>

#include "checker/samples/sample_folder.h"
#include "checker/samples/sample_fonts.h"
#include "outside/tesmor/tesmor.h"

int main() {
  // The standard layout table lies beside the programs.
  const std::string layout = Tesmor::GetExePath("brennootf.cha").GetString();
  std::vector<std::string> log;
  const int missing = orlisk::MakeSampleFonts(orlisk::SampleFontDir(), layout, &log);
  for (const std::string& line : log) std::fprintf(missing == 0 ? stdout : stderr, "orlisk-samples: %s\n", line.c_str());
  return missing == 0 ? 0 : 1;
}
