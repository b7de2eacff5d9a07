// Arbitrary bytes as the Batch menu's input files: the same bytes read as
// an AFM file (against a small layout), as a PAR file, and as a composite
// file and the composite dialog's lists. Every status is one of the
// reader's, the list is sorted with one entry a number, and every value
// stays in its range.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "editor/app/batch_commands.h"
#include "editor/app/metrics_file.h"

namespace {

std::string TempBase() {
  static const std::string base = "/tmp/glimret_metrics_fuzz_" + std::to_string(::getpid());
  return base;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

void Check(const MetricsList& list, int st) {
  if (st != 0 && st != 101 && st != 102 && st != 103 && st != 104 && st != 105) __builtin_trap();
  for (int i = 0; i < list.count; ++i) {
    const MetricsEntry& e = list.entries[i];
    if (i > 0 && list.entries[i - 1].number >= e.number) __builtin_trap();
    if (e.number < 0 || e.number > 65534 || e.lsb < -32768 || e.lsb > 32767 || e.rsb < -32768 || e.rsb > 32767)
      __builtin_trap();
    std::int32_t l, r, w;
    if (!FindMetrics(list, e.number, l, r, w) || l != e.lsb) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string layout = TempBase() + ".cha";
  static const bool made = [&] {
    const char* cha = "Version 002.000\nStarttable\nBrennoNum;PSName;ANNum\n65;A;65\n66;B;66\n1;space;32\nEndtable\n";
    WriteFile(layout, reinterpret_cast<const std::uint8_t*>(cha), std::char_traits<char>::length(cha));
    return true;
  }();
  (void)made;
  for (const char* ext : {".afm", ".par"}) {
    const std::string path = TempBase() + ext;
    WriteFile(path, data, size);
    MetricsList list;
    const int st = ReadMetricsFile(list, path.c_str(), layout.c_str());
    Check(list, st);
    FreeMetricsList(list);
    std::remove(path.c_str());
  }
  // Composite lines: every number a character number, three or more a line.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const glimret::CompositeInput in = glimret::ParseCompositeFile(bytes);
  for (const glimret::CompositeLine& l : in.lines) {
    if (l.composite < 0 || l.composite > 65534 || l.base < 0 || l.base > 65534 || l.components.empty())
      __builtin_trap();
    for (int c : l.components)
      if (c < 0 || c > 65534) __builtin_trap();
  }
  const std::size_t half = bytes.size() / 2;
  (void)glimret::ParseCompositeLists(bytes.substr(0, half), bytes.substr(half), 776);
  // The line walker over the bytes as text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* p = text.c_str(); p; p = NextTextLine(p)) {
  }
  return 0;
}
