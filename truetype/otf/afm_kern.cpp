// AFM kerning to a feature file: see afm_kern.h.
#include "truetype/otf/afm_kern.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/safe_write.h"

namespace orl::truetype {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Halves away from zero.
long nearest(double x) { return x >= 0 ? static_cast<long>(x + 0.5) : static_cast<long>(x - 0.5); }

// The AFM as the pieces the scan sees: at most 255 characters each.
template <typename F>
void for_each_piece(const std::string& text, F&& f) {
  std::size_t pos = 0;
  std::string piece;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    if (end - pos > 255) end = pos + 255;
    piece.assign(text, pos, end - pos);
    // A NUL inside a piece ends it for the scan, as for a C string.
    f(piece.c_str());
    pos = end;
  }
}

}  // namespace

double afm_kern_scale(const std::string& afm_text, std::int32_t target_units_per_em) {
  double scale = 1.0;
  bool found = false;
  for_each_piece(afm_text, [&](const char* line) {
    int units = 0;
    if (found || std::sscanf(line, "Comment UnitsPerEm %d", &units) != 1) return;
    found = true;
    // 0 units give nothing to scale from: the values stay as they are.
    if (units != 0) scale = (target_units_per_em > 0 ? target_units_per_em : 1000) / static_cast<double>(units);
  });
  return scale;
}

std::string afm_kern_rule(const char* line, double scale) {
  char left[256], right[256];
  int value = 0;
  if (std::sscanf(line, "KPX %255s %255s %d", left, right, &value) != 3) return {};
  char buf[600];
  std::snprintf(buf, sizeof buf, "pos %s %s %ld;\n", left, right, nearest(value * scale));
  return buf;
}

int afm_kern_to_feature(const char* afm_path, const char* output_path, std::int32_t target_units_per_em) {
  std::string text;
  if (afm_path != nullptr) {
    std::unique_ptr<std::FILE, FileCloser> afm(std::fopen(afm_path, "rb"));
    if (!afm) return 1;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, afm.get())) > 0;) text.append(buf, n);
  }
  if (output_path == nullptr) return 2;
  std::string out;
  if (!text.empty()) {
    const double scale = afm_kern_scale(text, target_units_per_em);
    bool started = false;
    for_each_piece(text, [&](const char* line) {
      std::string rule = afm_kern_rule(line, scale);
      if (rule.empty()) return;
      if (!started) out = "feature kern {\n";
      started = true;
      out += rule;
    });
    if (started) out += "} kern;\n";
  }
  SafeFileWriter w(output_path);
  if (!w.open()) return 2;
  if (!out.empty()) w.write(out.data(), out.size());
  return w.commit() ? 0 : 2;
}

}  // namespace orl::truetype
