// Random text as a VTM file: vtm_read and FromInfoTable take it into a
// record, CountOverlongVtmLines scans it, and WriteVtm merges the record
// into it as an old file.
#include <unistd.h>

#include <cstdint>

#include "fontfiles/vtm_file.h"
#include "pipeline/font_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FontInfoRecord prototype(15000, "/nonexistent/glimret.cha");
  char path[] = "/tmp/vtm_record_fuzz_XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return 0;
  if (size > 0 && ::write(fd, data, size) < 0) {}
  ::close(fd);
  FontInfoRecord r = prototype;
  FontInfoTable t;
  vtm_read(path, 0, t);
  r.FromInfoTable(t);
  zi_info_free(t);
  FontInfoRecord::CountOverlongVtmLines(path);
  r.WriteVtm(path);
  FontInfoRecord back = prototype;
  back.ReadVtm(path);
  ::unlink(path);
  return 0;
}
