// The sample fonts a new user starts with: DejaVu Sans and Latin Modern
// Roman 10, each imported by the suite's own TrueType and Type 1 imports
// into one BE and one ZK font.
//
//   std::vector<std::string> log;
//   int failed = orlisk::MakeSampleFonts(orlisk::SampleFontDir(), layout, &log);
//
// A sample that already exists is left as it is. Each import writes to a
// temporary file in the folder that is renamed to the sample's name only
// when the import succeeded, so an interrupted or failed import leaves no
// partial font behind.
#pragma once

#include <string>
#include <vector>

namespace orlisk {

struct SampleFont {
  const char* name;                 // file name in the samples folder
  std::vector<std::string> sources;  // candidate source files, first found wins
  bool truetype;                    // TrueType (else Type 1) source
  const char* format;               // "be" or "zk"
};

// DejaVuSans.be, DejaVuSans.zk, lmr10.be and lmr10.zk with their sources.
const std::vector<SampleFont>& SampleFonts();

// Makes the missing samples in `dir` (created when missing), characters
// numbered through the layout table `layout` (brennootf.cha). Appends one
// line per sample made and one per failure to `log`. Returns the number of
// samples that are still missing afterwards (0: all four are there).
int MakeSampleFonts(const std::string& dir, const std::string& layout, std::vector<std::string>* log);

}  // namespace orlisk
