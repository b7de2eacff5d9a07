/*
 * Builds each missing sample font by running the TrueType or Type 1 import over the first source
 * file found, then renaming the result into place. MakeSampleFonts walks the table from
 * SampleFonts and hands each absent entry to import_into. The import callback has no context
 * argument, so keep_failures finds the current message list through g_import_messages, which is
 * set only around that call; runs must therefore not overlap within one process.
 */
#include "checker/samples/sample_fonts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "import/truetype/ttf2bezk.h"
#include "import/type1/type1_import.h"
#include "platform/core/paths.h"

namespace orlisk {
namespace {

// The suite's body size: the samples are stored in 15000 units per em.
constexpr int kSampleBodySize = 15000;

bool is_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The imports report through a plain callback; their failures are kept for
// the log, their progress lines ("Converting ...") are not.
std::vector<std::string>* g_import_messages = nullptr;

void keep_failures(int, const char* text) {
  if (g_import_messages == nullptr || text == nullptr) return;
  const std::string line = text;
  // rfind with position 0 matches only at the start, so a failure that mentions "Converting"
  // further on is kept.
  if (line.rfind("Converting", 0) == 0) return;
  g_import_messages->push_back(line);
}

// Imports `source` into `part` (removed first, it may be left from an
// interrupted run); the import's result, 0 on success.
int import_into(const SampleFont& sample, const std::string& source, const std::string& part,
                const std::string& layout) {
  std::remove(part.c_str());
  // Exactly two characters are taken, so a table entry's format needs at least two: "be" becomes
  // 'b', 'e', '\0'.
  char format[3] = {sample.format[0], sample.format[1], '\0'};
  if (sample.truetype) return ttf2bezk(source.c_str(), part.c_str(), layout.c_str(), "", "", kSampleBodySize, format,
                                       &keep_failures);
  return import_type1_font(source.c_str(), part.c_str(), layout.c_str(), "", kSampleBodySize, format, &keep_failures);
}

}  // namespace

const std::vector<SampleFont>& SampleFonts() {
  static const std::vector<std::string> dejavu{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  static const std::vector<std::string> lmr10{"/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb",
                                              "/usr/share/fonts/X11/Type1/lmr10.pfb"};
  // Every entry needs at least one source, because the "not found" message reads sources.front().
  static const std::vector<SampleFont> fonts{
      {"DejaVuSans.be", dejavu, true, "be"},
      {"DejaVuSans.zk", dejavu, true, "zk"},
      {"lmr10.be", lmr10, false, "be"},
      {"lmr10.zk", lmr10, false, "zk"},
  };
  return fonts;
}

int MakeSampleFonts(const std::string& dir, const std::string& layout, std::vector<std::string>* log) {
  std::vector<std::string> ignored;
  if (log == nullptr) log = &ignored;
  int missing = 0;
  for (const SampleFont& sample : SampleFonts()) {
    const std::string target = dir + "/" + sample.name;
    if (is_file(target)) continue;
    // Reached only once a sample is absent, so a complete set never touches the folder. A failure
    // ends the whole run and returns the table's size, 4.
    if (!orl::EnsureDirectory(dir)) {
      log->push_back("cannot create the folder " + dir);
      return static_cast<int>(SampleFonts().size());
    }
    std::string source;
    for (const std::string& candidate : sample.sources)
      if (is_file(candidate)) {
        source = candidate;
        break;
      }
    if (source.empty()) {
      log->push_back(std::string(sample.name) + ": source font " + sample.sources.front() + " not found (" +
                     (sample.truetype ? "fonts-dejavu-core" : "lmodern") + " not installed?)");
      ++missing;
      continue;
    }
    if (!is_file(layout)) {
      log->push_back(std::string(sample.name) + ": layout table " + layout + " not found");
      ++missing;
      continue;
    }
    // Lies in the target's own folder, so the rename stays on one file system: "lmr10.be" is built
    // as ".lmr10.be.part".
    const std::string part = dir + "/." + sample.name + ".part";
    std::vector<std::string> messages;
    g_import_messages = &messages;
    const int result = import_into(sample, source, part, layout);
    // Cleared before messages goes out of scope at the end of this pass, or the pointer would
    // dangle.
    g_import_messages = nullptr;
    // The rename runs only after a result of 0, so a logged "status 0" means that the rename
    // itself failed.
    if (result != 0 || std::rename(part.c_str(), target.c_str()) != 0) {
      std::remove(part.c_str());
      std::string line = std::string(sample.name) + ": import of " + source + " failed (status " +
                         std::to_string(result) + ")";
      if (!messages.empty()) line += ": " + messages.back();
      log->push_back(line);
      ++missing;
      continue;
    }
    log->push_back("made " + target + " from " + source);
  }
  return missing;
}

}  // namespace orlisk
