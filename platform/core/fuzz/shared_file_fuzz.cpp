// Random blocks through CSharedFile and CMemFile reads and seeks, and an
// archive load over them: every read stays inside the block, every load
// yields a value or raises CArchiveException, and no block is left behind.
#include <cstdint>
#include <cstring>

#include "platform/core/archive.h"
#include "platform/core/memfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t ops = data[0];
  ++data, --size;
  // Raw reads and seeks over a memory file.
  {
    CMemFile f(data, static_cast<UINT>(size));
    std::uint8_t buf[64];
    for (std::size_t i = 0; i < 16; ++i) {
      switch ((ops >> (i % 4)) % 3) {
        case 0: f.Read(buf, static_cast<UINT>(i * 7 % sizeof buf)); break;
        case 1: f.Seek(static_cast<std::int64_t>(i * 13) - 40, i % 3); break;
        default: f.Read(buf, sizeof buf); break;
      }
    }
  }
  // An archive load over a shared block holding the bytes.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return 0;
  if (size) {
    std::memcpy(GlobalLock(h), data, size);
    GlobalUnlock(h);
  }
  CSharedFile in;
  in.SetHandle(h, FALSE);
  try {
    CArchive ar(&in, CArchive::load);
    for (int i = 0;; ++i) {
      int n;
      CString s;
      double d;
      switch ((ops + i) % 3) {
        case 0: ar >> n; break;
        case 1: ar >> s; break;
        default: ar >> d; break;
      }
    }
  } catch (const CArchiveException&) {
  }
  return 0;  // the file frees the block
}
