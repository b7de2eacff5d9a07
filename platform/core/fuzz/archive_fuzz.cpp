// Random bytes through every load of CArchive, from memory and from a file:
// each load either yields a value or raises CArchiveException, never reads
// past the data or allocates beyond it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <span>

#include "platform/core/archive.h"

namespace {

void load_all(CArchive& ar, const std::uint8_t* ops, std::size_t n_ops) {
  for (std::size_t i = 0;; ++i) {
    BYTE b; WORD w; short s; int v; UINT u; float f; double d; CString t;
    switch (n_ops ? ops[i % n_ops] % 9 : i % 9) {
      case 0: ar >> b; break;
      case 1: ar >> w; break;
      case 2: ar >> s; break;
      case 3: ar >> v; break;
      case 4: ar >> u; break;
      case 5: ar >> f; break;
      case 6: ar >> d; break;
      case 7: ar >> t; break;
      default: {
        std::uint8_t buf[16];
        if (ar.Read(buf, sizeof buf) == 0) return;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks how many of the next bytes choose the load order.
  const std::size_t n_ops = size ? data[0] % 8 : 0;
  const std::size_t skip = size ? 1 + std::min(n_ops, size - 1) : 0;
  const std::uint8_t* ops = data + (size ? 1 : 0);
  std::span<const std::uint8_t> body(data + skip, size - skip);
  try {
    CArchive ar(body);
    load_all(ar, ops, std::min(n_ops, size ? size - 1 : 0));
  } catch (const CArchiveException&) {
  }
  char path[] = "/tmp/archive_fuzz_XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return 0;
  if (!body.empty() && ::write(fd, body.data(), body.size()) < 0) {}
  ::close(fd);
  {
    CFile f;
    if (f.Open(path, CFile::modeRead)) {
      try {
        CArchive ar(&f, CArchive::load, 3);
        load_all(ar, ops, std::min(n_ops, size ? size - 1 : 0));
      } catch (const CArchiveException&) {
      }
    }
  }
  ::unlink(path);
  return 0;
}
