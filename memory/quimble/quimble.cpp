/*
 * Supplies this library's message text and clearing flag, and passes a record's point count to the
 * shared allocator.
 */
#include "memory/quimble/quimble.h"

#include <cstring>

#include "memory/shared/work_data_impl.h"

namespace orl::memory {

std::string OutOfMemoryText() { return "No Enough Memory"; }

const bool kFreeHandleAlwaysClears = true;

}  // namespace orl::memory

extern "C" void AllocTempArray(const void* beRecord) {
  std::uint16_t n = 0;
  // Copying bytes 18 and 19 needs no 2-byte alignment of the record.
  if (beRecord != nullptr) std::memcpy(&n, static_cast<const unsigned char*>(beRecord) + 9 * 2, 2);
  orl::memory::AllocWorkArrays(n);
}
