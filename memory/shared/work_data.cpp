// Built into both Haspin and Quimble; each library's own source supplies the
// points where they differ (work_data_impl.h).
#include "memory/shared/work_data.h"

#include <initializer_list>

#include "memory/shared/work_data_impl.h"
#include "platform/core/msgbox.h"

extern "C" {

HGLOBAL hc = nullptr, hs = nullptr, hg = nullptr, hc0 = nullptr, hs0 = nullptr, hds = nullptr;
std::int32_t *pc = nullptr, *ps = nullptr, *pg = nullptr, *pc0 = nullptr, *ps0 = nullptr,
             *pds = nullptr;
float* pfx = nullptr;
float* pfy = nullptr;
std::int16_t* pk = nullptr;
std::int32_t* pbSelect = nullptr;
std::uint16_t* pCharHeader = nullptr;
COLORREF colStartColor = 0, colCornerColor = 0, colCurveColor = 0, colTangentColor = 0;
int iCountOfPoints = 0;
int ixka = 0;

// Overwrites *handle without freeing what it held, so a caller must release an old block first.
int GetMemory(HGLOBAL* handle, int bytes) {
  if (handle == nullptr) return 0;
  *handle = bytes >= 0 ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<std::size_t>(bytes))
                       : nullptr;
  if (*handle != nullptr) return 1;
  const std::string text = orl::memory::OutOfMemoryText();
  MessageBox(text.c_str(), nullptr, MB_OK);
  return 0;
}

HGLOBAL* FreeHandle(HGLOBAL* handle) {
  if (handle == nullptr) return handle;
  if (*handle != nullptr) {
    // Gives back one lock, the one AllocWorkArrays takes. Clearing the handle afterwards makes a
    // second release harmless.
    GlobalUnlock(*handle);
    GlobalFree(*handle);
    *handle = nullptr;
  } else if (orl::memory::kFreeHandleAlwaysClears) {
    *handle = nullptr;
  }
  return handle;
}

void FreeTempArray() {
  for (HGLOBAL* h : {&hc, &hs, &hg, &hc0, &hs0, &hds})
    if (*h != nullptr) FreeHandle(h);
}

}  // extern "C"

namespace orl::memory {

void AllocWorkArrays(unsigned n) {
  // Must come first: GetMemory would overwrite the handles of arrays still held, and those blocks
  // could then no longer be freed.
  FreeTempArray();
  struct Pair {
    HGLOBAL* handle;
    std::int32_t** address;
  };
  const Pair pairs[] = {{&hc, &pc}, {&hs, &ps}, {&hg, &pg}, {&hc0, &pc0}, {&hs0, &ps0}, {&hds, &pds}};
  for (const Pair& p : pairs) {
    // The loop goes on when a block fails, so one missing array does not stop the others. For n =
    // 5 each request is 20 bytes.
    GetMemory(p.handle, static_cast<int>(n * 4));
    *p.address = static_cast<std::int32_t*>(GlobalLock(*p.handle));
  }
}

}  // namespace orl::memory
