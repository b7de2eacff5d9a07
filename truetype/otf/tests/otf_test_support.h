// Helpers of the OpenType compiler tests: a scratch folder, small files,
// the real tools that judge the output, and a MsgProcedure that records.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/child_process.h"

namespace orl::truetype::testing {

inline constexpr const char* kLmr10Pfb = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
inline constexpr const char* kLmr10Afm = "/usr/share/texmf/fonts/afm/public/lm/lmr10.afm";
inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kPython = "/usr/bin/python3";

// A fresh folder, removed with its contents at the end of the test.
class Scratch {
 public:
  Scratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orl_otf_XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~Scratch() { std::filesystem::remove_all(path_); }
  // The folder with its trailing '/', as the front ends take directories.
  std::string dir() const { return path_ + "/"; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline bool have_file(const char* path) { return std::filesystem::exists(path); }

// The fact lines of tests/data/otf_probe.py for a font.
inline std::vector<std::string> probe(const std::string& font, int glyph_count = 0) {
  std::vector<std::string> argv{kPython, std::string(ORL_TEST_DIR) + "/data/otf_probe.py", font};
  if (glyph_count > 0) argv.push_back(std::to_string(glyph_count));
  ChildRun r = run_child(argv);
  EXPECT_TRUE(r.ok()) << r.err;
  return lines_of(r.out);
}

// ots-sanitize's verdict: exit status 0 and no WARNING line.
inline ::testing::AssertionResult sanitizes(const std::string& font) {
  ChildRun r = run_child({"ots-sanitize", font});
  if (!r.ok() || (r.out + r.err).find("WARNING") != std::string::npos)
    return ::testing::AssertionFailure() << "ots-sanitize: " << r.out << r.err;
  return ::testing::AssertionSuccess();
}

// What a MsgProcedure received, level and text.
struct Received {
  int level;
  std::string text;
};
inline std::vector<Received>& received() {
  static std::vector<Received> r;
  return r;
}
inline void record_message(int level, const char* text) { received().push_back({level, text}); }

}  // namespace orl::truetype::testing
