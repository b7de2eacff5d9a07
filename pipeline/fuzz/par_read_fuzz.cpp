// Random PAR files through ReadPar: a status, never a crash, a hang or an
// exception; a stream that fails leaves the record as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "pipeline/font_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FontInfoRecord prototype(15000, "/nonexistent/glimret.cha");
  char path[] = "/tmp/par_fuzz_XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return 0;
  if (size > 0 && ::write(fd, data, size) < 0) {}
  ::close(fd);
  FontInfoRecord r = prototype;
  const int st = r.ReadPar(path);
  if (st != 0 && (r.RasterSize != prototype.RasterSize || r.FeatureFile != prototype.FeatureFile)) std::abort();
  ::unlink(path);
  return 0;
}
