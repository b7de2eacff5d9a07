// Random bytes as a compiled OpenType font: SetRecordMetrics reads its
// tables, puts a record's values and names into them and rewrites it.
#include <unistd.h>

#include <cstdint>

#include "pipeline/font_info.h"
#include "pipeline/run/conversion_pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FontInfoRecord record = [] {
    FontInfoRecord r(1000, "/nonexistent/glimret.cha");
    r.FontFamilyName = "Fuzz Family";
    r.SubfamilyName = "Book";
    r.FullName = "Fuzz Family Book \x80";
    return r;
  }();
  char path[] = "/tmp/record_metrics_fuzz_XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return 0;
  if (size > 0 && ::write(fd, data, size) < 0) {}
  ::close(fd);
  SetRecordMetrics(path, record);
  ::unlink(path);
  return 0;
}
